// A check box bound to a text field with one value for checked and one for unchecked,
// over a temporary table: other values and none show unchecked, and only a click writes.
#include "foundation/ZylDataSource.h"
#include "foundation/ZylFieldBinding.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/Query.h"
#include "platform/Session.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"

#include <gtest/gtest.h>

#include <QCheckBox>

#include <memory>

namespace {

// The members are destroyed in reverse order, so the session outlives the dataset that uses it.
class FieldBindingCheckBox : public ::testing::Test {
protected:
    void SetUp() override {
        session = testsupport::connectedSession();
        run("create temp table kommentar (rowid bigint generated always as identity unique, id int primary key, "
            "lesetilgang varchar(1))");
        // The four rows hold the checked value, the unchecked value, a value that is neither, and
        // null.
        run("insert into kommentar (id, lesetilgang) values (1, 'N'), (2, 'Y'), (3, 'X'), (4, null)");
        rows.setSession(session.get());
        rows.setSql(QStringLiteral("select id, lesetilgang, rowid from kommentar order by id"));
        rows.setCommitOnPost(false);
        source.setDataSet(&rows);
        // Here N is the value for checked and Y the one for unchecked. The box is bound while the
        // dataset is still closed.
        ZylBindCheckBox(&box, &source, QStringLiteral("LESETILGANG"), QStringLiteral("N"), QStringLiteral("Y"));
        rows.open();
    }
    void run(const char* sql) { testsupport::runQuery(*session, QString::fromUtf8(sql)); }

    std::unique_ptr<platform::Session> session;
    platform::DataSet rows;
    TZylDataSource source;
    QCheckBox box;
};

TEST_F(FieldBindingCheckBox, ChecksForItsValueOnlyAndWritesNothingWhenShown) {
    const struct {
        int id;
        bool checked;
    } cases[] = {{1, true}, {2, false}, {3, false}, {4, false}};
    for (const auto& c : cases) {
        ASSERT_TRUE(rows.locate(QStringLiteral("ID"), c.id));
        EXPECT_EQ(box.isChecked(), c.checked) << c.id;
        // Still browsing after each move: setting the box from the field must not count as a
        // change by the user.
        EXPECT_EQ(rows.state(), platform::dsBrowse) << c.id;
    }
}

TEST_F(FieldBindingCheckBox, AClickWritesTheCheckedOrUncheckedValue) {
    // A click flips what is shown: row 1 is checked and becomes Y; the others show unchecked and
    // become N, which also replaces the X and the null.
    const struct {
        int id;
        const char* after;
    } cases[] = {{1, "Y"}, {2, "N"}, {3, "N"}, {4, "N"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(rows.locate(QStringLiteral("ID"), c.id));
        // click() acts as the user would and emits clicked, which setChecked() does not.
        box.click();
        EXPECT_EQ(rows.fieldByName(QStringLiteral("LESETILGANG"))->asString(), QString::fromLatin1(c.after)) << c.id;
        rows.post();
    }
    platform::Query stored;
    stored.setSession(session.get());
    // string_agg skips nulls, so a row 4 left unwritten would give three letters instead of four.
    // The query runs on the same session because a temporary table is visible only there.
    stored.setSql(QStringLiteral("select string_agg(lesetilgang, '' order by id) from kommentar"));
    stored.execute();
    EXPECT_EQ(stored.field(0).toString(), QStringLiteral("YNNN"));
}

} // namespace
