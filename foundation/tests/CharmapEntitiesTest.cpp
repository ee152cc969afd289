// The character map's named entities over a zyltest session whose rows are rolled back:
// replaced in name order, each value as it stands, without any window of the program.
#include "foundation/ZYL_Charmap.h"
#include "foundation/ZYL_DOABasis.h"
#include "platform/Session.h"
#include "tests/support/TestSession.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

class CharmapEntities : public ::testing::Test {
protected:
    void SetUp() override {
        session = testsupport::connectedSession(QStringLiteral("zyltest"));
        session->execute(QStringLiteral("set lock_timeout = '5s'"));
        services = zyl::Ref<IZylDBServices>(new TZYLDOADBServices(session.get(), false));
    }
    void TearDown() override {
        if (session) session->rollback();
        services.reset();
        session.reset();
    }
    void plant(const QString& name, const QString& value) {
        session->execute(QStringLiteral("insert into zyl_metadata.tegnkart__entitet (entitet, verdi) values ($1, $2)"),
                         {platform::BoundValue(name), platform::BoundValue(value.isNull() ? QVariant() : QVariant(value))});
    }

    std::unique_ptr<platform::Session> session;
    zyl::Ref<IZylDBServices> services;
};

TEST_F(CharmapEntities, ReferencesAreReplacedInNameOrderWithValuesAsTheyStand) {
    // zz_b comes after zz_a: a value that is itself a reference is replaced once more
    // only when its name follows; the value of zz_c is not decoded. The "&" of zz_g joins
    // the text after it into a reference of zz_h, which follows and is replaced too.
    plant(QStringLiteral("zz_b"), QStringLiteral("B"));
    plant(QStringLiteral("zz_a"), QStringLiteral("&zz_b;"));
    plant(QStringLiteral("zz_c"), QStringLiteral("&zz_a;"));
    plant(QStringLiteral("zz_e"), QString());
    plant(QStringLiteral("zz_g"), QStringLiteral("&"));
    plant(QStringLiteral("zz_h"), QStringLiteral("H"));
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"&zz_a;", "B"},
        {"&zz_c;", "&zz_a;"},
        {"x&zz_b;y&zz_b;", "xByB"},
        {"&zz_e;", "zz_e"},
        {"&zz_unknown; &#229; zz_b", "&zz_unknown; &#229; zz_b"},
        {"&aring;", "å"},
        {"&zz_g;zz_h;", "H"},
        {"&zz_g;zz_b;", "&zz_b;"},
        {"&lt;a&zz_x&zz_b;;&amp;&zz_b", "&lt;a&zz_xB;&amp;&zz_b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceCharmapEntities(QString::fromUtf8(c.text), services), QString::fromUtf8(c.expected)) << c.text;
    // No main form, nor any window, was needed.
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
}

TEST_F(CharmapEntities, EntitiesAreSortedByNameAndWithoutServicesTheLastLoadedServe) {
    plant(QStringLiteral("zz_y"), QStringLiteral("Y"));
    plant(QStringLiteral("zz_x"), QStringLiteral("X"));
    const QList<TZylCharmapEntity> entities = LoadCharmapEntities(services);
    QStringList names;
    for (const TZylCharmapEntity& e : entities)
        names << e.name;
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(names, sorted);
    EXPECT_EQ(names.removeDuplicates(), 0);
    EXPECT_EQ(ReplaceCharmapEntities(QStringLiteral("&zz_x;"), services), QStringLiteral("X"));
    session->rollback();
    EXPECT_EQ(ReplaceCharmapEntities(QStringLiteral("&zz_x;&zz_y;"), {}), QStringLiteral("XY"));
}

} // namespace
