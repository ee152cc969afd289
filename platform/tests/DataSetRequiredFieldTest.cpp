// A required field that is NULL refuses the post: nothing is written and the row
// stays in edit or insert with what the user typed, until the value is given.
#include "platform/tests/DataSetFixture.h"

#include <functional>

namespace datasettest {
namespace {

using platform::DataSet;

struct RequiredCase {
    const char* name;
    bool cachedUpdates;
    const char* label;                          // display label given to NAVN; none when null
    std::function<void(DataSet&)> change;       // leaves NAVN NULL and ID at 9
    std::function<void(DataSet&)> refusedStep;  // the step that must post and be refused
    platform::DataSetState stateAfterRefusal;
    const char* committed;                      // the table once the value is given and posted
};
void PrintTo(const RequiredCase& c, std::ostream* os) { *os << c.name; }

class DataSetRequiredField : public DataSetFixture, public ::testing::WithParamInterface<RequiredCase> {};

void editFirstClearingNavn(DataSet& d) {
    d.edit();
    d.fieldByName("ID")->setAsInteger(9);
    d.fieldByName("NAVN")->setAsString(QString());   // empty text is NULL, as on the old server
}

void appendWithoutNavn(DataSet& d) {
    d.append();
    d.fieldByName("ID")->setAsInteger(9);
}

TEST_P(DataSetRequiredField, RefusesThePostNamingTheLabelAndKeepsTheUsersRow) {
    const RequiredCase& c = GetParam();
    const QString t = table("ds_required", "id int, navn text", "(id, navn) values (1, 'a'), (2, 'b')");
    const QString ids = QStringLiteral("select id, navn from %1 order by id").arg(t);
    auto d = dataSet(QStringLiteral("select rowid, t.* from %1 t order by id").arg(t));
    d->setCommitOnPost(false);
    d->setCachedUpdates(c.cachedUpdates);
    d->fieldByName("NAVN")->setRequired(true);
    if (c.label) d->fieldByName("NAVN")->setDisplayLabel(QString::fromUtf8(c.label));

    c.change(*d);
    try {
        c.refusedStep(*d);
        FAIL() << "the post was not refused";
    } catch (const platform::Exception& e) {
        const QString label = c.label ? QString::fromUtf8(c.label) : QStringLiteral("NAVN");
        EXPECT_EQ(e.message(), QStringLiteral("Feltet «%1» må ha en verdi.").arg(label));
    }
    EXPECT_EQ(d->state(), c.stateAfterRefusal);
    EXPECT_EQ(d->fieldByName("ID")->asInteger(), 9);
    EXPECT_TRUE(d->fieldByName("NAVN")->isNull());
    EXPECT_FALSE(d->updatesPending());
    EXPECT_EQ(rows(*session, ids), "1|a,2|b");

    d->fieldByName("NAVN")->setAsString("z");
    d->post();
    if (c.cachedUpdates) d->applyUpdates();
    EXPECT_EQ(rows(*session, ids), c.committed);
}

INSTANTIATE_TEST_SUITE_P(
    Posts, DataSetRequiredField,
    ::testing::Values(
        RequiredCase{"EditNamedByFieldName", false, nullptr, editFirstClearingNavn, [](DataSet& d) { d.post(); },
                     platform::dsEdit, "2|b,9|z"},
        RequiredCase{"InsertNamedByLabel", false, "Oppslagsord", appendWithoutNavn, [](DataSet& d) { d.post(); },
                     platform::dsInsert, "1|a,2|b,9|z"},
        RequiredCase{"MovingPostsFirst", false, "Namn", editFirstClearingNavn, [](DataSet& d) { d.next(); },
                     platform::dsEdit, "2|b,9|z"},
        RequiredCase{"CachedInsert", true, "Namn", appendWithoutNavn, [](DataSet& d) { d.post(); },
                     platform::dsInsert, "1|a,2|b,9|z"}),
    [](const auto& info) { return std::string(info.param.name); });

// The server fills the ROWID of a new row, so a required flag on it must not block.
TEST_F(DataSetFixture, RequiredRowidDoesNotBlockAnInsertAndALabelDefaultsToTheName) {
    const QString t = table("ds_required_rowid", "id int");
    auto d = dataSet(QStringLiteral("select rowid, t.* from %1 t").arg(t));
    d->setCommitOnPost(false);
    EXPECT_EQ(d->fieldByName("ROWID")->displayLabel(), "ROWID");
    d->fieldByName("ROWID")->setRequired(true);
    d->append();
    d->fieldByName("ID")->setAsInteger(1);
    d->post();
    EXPECT_EQ(rows(*session, QStringLiteral("select id from %1").arg(t)), "1");
    EXPECT_FALSE(d->fieldByName("ROWID")->isNull());
}

} // namespace
} // namespace datasettest
