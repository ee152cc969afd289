// Posted rows reach the relation the dataset updates, found by ROWID or a unique
// key, inside the session's transaction; a failed post keeps the user's values.
#include "platform/tests/DataSetFixture.h"

#include "platform/DatabaseError.h"

#include <functional>

namespace datasettest {
namespace {

using platform::DataSet;

// ---------------------------------------------------------------- edit, insert, delete, cancel

struct ChangeCase {
    const char* name;
    // Gets an open dataset over rows 1 to 3 and must leave the commit to the test, which compares
    // both sessions before and after it.
    std::function<void(DataSet&)> change;
    const char* after;   // id|navn of the table once the change is committed
};
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }


class DataSetChange : public DataSetFixture, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(DataSetChange, IsWrittenByRowidAndSeenByOthersOnlyAfterCommit) {
    const QString t = table("ds_change", "id int, navn text", "(id, navn) values (1, 'a'), (2, 'b'), (3, 'c')");
    auto d = dataSet(QStringLiteral("select rowid, t.* from %1 t order by id").arg(t));
    // Keeps the write inside the session's transaction; with commit on post, the observer would
    // see it too early.
    d->setCommitOnPost(false);
    const QString ids = QStringLiteral("select id, navn from %1 order by id").arg(t);

    GetParam().change(*d);

    // The writing session reads its own uncommitted change while the observer still sees the three
    // original rows. After the commit both must agree.
    EXPECT_EQ(rows(*session, ids), GetParam().after);
    EXPECT_EQ(rows(*observer, ids), "1|a,2|b,3|c");
    session->commit();
    EXPECT_EQ(rows(*observer, ids), GetParam().after);
    // The dataset is not refreshed in between, so its rows in memory must have followed the write
    // by themselves.
    EXPECT_EQ(shown(*d, {"ID", "NAVN"}), GetParam().after);
    // Every row the dataset shows carries the ROWID the table gave it.
    EXPECT_EQ(shown(*d, {"ROWID", "ID"}), rows(*observer, QStringLiteral("select rowid, id from %1 order by id").arg(t)));
}

void editSecond(DataSet& d, const QString& navn) {
    // A failed ASSERT leaves only this helper, not the test that called it, so the caller's next
    // step would still run.
    ASSERT_TRUE(d.locate("ID", 2));
    d.edit();
    d.fieldByName("NAVN")->setAsString(navn);
}

// Most cases post explicitly, but MovingPostsTheEdit never calls post(): next() has to write the
// edit before it leaves the row. Cancel expects the original rows, since nothing was sent.
INSTANTIATE_TEST_SUITE_P(
    Rows, DataSetChange,
    ::testing::Values(
        ChangeCase{"Edit", [](DataSet& d) { editSecond(d, "B"); d.post(); }, "1|a,2|B,3|c"},
        ChangeCase{"Insert",
                   [](DataSet& d) {
                       d.append();
                       d.fieldByName("ID")->setAsInteger(4);
                       d.fieldByName("NAVN")->setAsString("d");
                       d.post();
                   },
                   "1|a,2|b,3|c,4|d"},
        ChangeCase{"Delete", [](DataSet& d) { ASSERT_TRUE(d.locate("ID", 2)); d.deleteRecord(); }, "1|a,3|c"},
        ChangeCase{"Cancel",
                   [](DataSet& d) {
                       editSecond(d, "X");
                       d.cancel();
                       // Before the commit and without a new read, the field must be back at the
                       // value it had when the edit began.
                       EXPECT_EQ(d.fieldByName("NAVN")->asString(), "b");
                   },
                   "1|a,2|b,3|c"},
        ChangeCase{"MovingPostsTheEdit", [](DataSet& d) { editSecond(d, "B"); d.next(); }, "1|a,2|B,3|c"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataSetFixture, RowidSelectedTwiceIsOneFieldAndCommitOnPostCommits) {
    const QString t = table("ds_twice", "id int, navn varchar(30)", "(id, navn) values (1, 'a')");
    auto d = dataSet(QStringLiteral("select rowid, t.* from %1 t").arg(t));
    // The statement returns four columns, ROWID, ROWID, ID and NAVN; the repeated one is dropped,
    // which leaves three fields.
    ASSERT_EQ(d->fieldCount(), 3);
    EXPECT_EQ(d->field(0)->fieldName(), "ROWID");
    // The size comes from the column's declared varchar(30), not from the one-letter value in it.
    EXPECT_EQ(d->fieldByName("NAVN")->size(), 30);
    EXPECT_TRUE(d->field(0)->readOnly());
    EXPECT_THROW(d->field(0)->setValue(5), platform::Exception);   // not editing
    d->edit();
    EXPECT_THROW(d->field(0)->setValue(5), platform::Exception);   // never written
    d->fieldByName("NAVN")->setAsString("A");
    d->post();
    // No commit is called here: post() did it by default, so the observer sees "A" and the session
    // has no transaction open afterwards.
    EXPECT_EQ(rows(*observer, QStringLiteral("select navn from %1").arg(t)), "A");
    EXPECT_FALSE(session->inTransaction());
}

// ---------------------------------------------------------------- which relation, which row

struct RelationCase {
    const char* name;
    const char* script;   // %1: the base name; objects %1, %1_v, %1_o
    const char* sql;      // the dataset
    const char* after;    // id|navn of %1 after NAVN (and TEKST) of id 2 were changed and id 3 added
    // Exactly one of after and error is set in each case. A non-null error ends the test at the
    // refused post, so after is not read then.
    const char* error;    // instead: part of the refusal
};
void PrintTo(const RelationCase& c, std::ostream* os) { *os << c.name; }


class DataSetRelation : public DataSetFixture, public ::testing::WithParamInterface<RelationCase> {};

TEST_P(DataSetRelation, WritesOnlyTheUpdatingRelation) {
    const RelationCase& c = GetParam();
    const QString base = testsupport::uniqueName("ds_rel");
    // Both names are registered for each shape, though only two of the scripts create the second
    // table.
    dropAfter("table", base + "_o");
    dropAfter("table", base);
    session->executeScript(QString::fromLatin1(c.script).arg(base));
    // The observer reads these tables later, so they have to be committed before the dataset
    // starts its own work.
    session->commit();
    auto d = dataSet(QString::fromLatin1(c.sql).arg(base));

    ASSERT_TRUE(d->locate("ID", 2));
    d->edit();
    d->fieldByName("NAVN")->setAsString("B");
    // Where TEKST exists, it comes from the second table. The change is made on purpose, to show
    // that the post leaves it out instead of failing or writing it.
    if (platform::Field* tekst = d->findField("TEKST")) tekst->setAsString("Y");
    if (c.error) {
        try {
            d->post();
            ADD_FAILURE() << "post was not refused";
        } catch (const platform::Exception& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.error))) << e.message().toStdString();
        }
        // A refusal because no relation or key can be found is treated like a server error: the
        // row stays in edit with the user's value.
        EXPECT_EQ(d->state(), platform::dsEdit);
        EXPECT_EQ(d->fieldByName("NAVN")->asString(), "B");
        return;
    }
    d->post();
    d->append();
    d->fieldByName("ID")->setAsInteger(3);
    d->fieldByName("NAVN")->setAsString("c");
    if (platform::Field* tekst = d->findField("TEKST")) tekst->setAsString("q");
    d->post();
    EXPECT_EQ(rows(*observer, QStringLiteral("select id, navn from %1 order by id").arg(base)), c.after);
    if (platform::Field* rowId = d->findField("ROWID")) {
        // The server generates the ROWID on insert. The current row must already carry it after
        // the post, though the dataset was not refreshed.
        EXPECT_EQ(rowId->asString(), rows(*observer, QStringLiteral("select rowid from %1 where id = 3").arg(base)));
    }
    if (d->findField("TEKST")) {
        // Neither the "Y" typed for row 2 nor the "q" of the new row may reach the second table,
        // which keeps its two rows as created.
        EXPECT_EQ(rows(*observer, QStringLiteral("select tekst from %1_o order by id").arg(base)), "x,y");
    }
}

// Used by the case whose statement reads nothing from the table; the table exists only so that the
// script has something to run.
constexpr char kTable[] =
    "create table %1 (rowid bigint generated always as identity unique, id int, navn text);"
    "insert into %1 (id, navn) values (1, 'a'), (2, 'b');";

// The shapes vary how the target is found. In the join, TEKST comes first, but the table that
// supplies ROWID is the one written. Without ROWID, the primary key in the selected fields finds
// the row, and the constant column is ignored. With neither, or with no column from a table, the
// post is refused.
INSTANTIATE_TEST_SUITE_P(
    Shapes, DataSetRelation,
    ::testing::Values(
        RelationCase{"ViewWithRowid",
                     "create table %1 (rowid bigint generated always as identity unique, id int, navn text);"
                     "insert into %1 (id, navn) values (1, 'a'), (2, 'b');"
                     "create view %1_v as select rowid, id, navn from %1;",
                     "select * from %1_v order by id", "1|a,2|B,3|c", nullptr},
        RelationCase{"ViewsComputedColumnIsNotWritten",
                     "create table %1 (rowid bigint generated always as identity unique, id int, navn text);"
                     "insert into %1 (id, navn) values (1, 'a'), (2, 'b');"
                     "create table %1_o (id int, tekst text); insert into %1_o values (1, 'x'), (2, 'y');"
                     "create view %1_v as select rowid, id, navn,"
                     " (select o.tekst from %1_o o where o.id = t.id) as tekst from %1 t;",
                     "select * from %1_v order by id", "1|a,2|B,3|c", nullptr},
        RelationCase{"JoinWritesTheRowidTableOnly",
                     "create table %1 (rowid bigint generated always as identity unique, id int, navn text);"
                     "insert into %1 (id, navn) values (1, 'a'), (2, 'b');"
                     "create table %1_o (id int, tekst text); insert into %1_o values (1, 'x'), (2, 'y');",
                     "select o.tekst, t.rowid, t.id, t.navn from %1_o o join %1 t on t.id = o.id order by t.id",
                     "1|a,2|B,3|c", nullptr},
        RelationCase{"UniqueKeyWithoutRowid",
                     "create table %1 (id int primary key, navn text); insert into %1 values (1, 'a'), (2, 'b');",
                     "select 'k'::text as konst, navn, id from %1 order by id", "1|a,2|B,3|c", nullptr},
        RelationCase{"NoRowidNoUniqueKey",
                     "create table %1 (id int, navn text); insert into %1 values (1, 'a'), (2, 'b');",
                     "select id, navn from %1 order by id", nullptr, "verken ROWID eller unike felt"},
        RelationCase{"NoFieldFromATable", kTable, "select 2 as id, 'b'::text as navn, '%1' as kilde", nullptr,
                     "ingen av feltene kommer fra en tabell"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- failed posts

struct FailureCase {
    const char* name;
    bool inserting;
    const char* badNavn;   // violates the table's constraints (null for NULL)
    // What errorCode() must give: 1 for the two duplicates, 0 for the NULL.
    int errorCode;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }


class DataSetFailedPost : public DataSetFixture, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DataSetFailedPost, KeepsTheUsersValuesAndTheTransaction) {
    const FailureCase& c = GetParam();
    const QString t = table("ds_fail", "id int, navn text not null unique", "(id, navn) values (1, 'a'), (2, 'b')");
    auto d = dataSet(QStringLiteral("select rowid, id, navn from %1 order by id").arg(t));
    d->setCommitOnPost(false);
    // An earlier write in the same transaction. PostgreSQL normally aborts the whole transaction
    // when a statement fails, so this row survives only if the failed post is undone on its own.
    session->execute(QStringLiteral("insert into %1 (id, navn) values (9, 'earlier')").arg(t));

    if (c.inserting) {
        d->append();
        d->fieldByName("ID")->setAsInteger(3);
    } else {
        ASSERT_TRUE(d->locate("ID", 2));
        d->edit();
    }
    // NAVN is not marked as required here, so even the NULL goes to the server and is refused by
    // the table's constraint.
    d->fieldByName("NAVN")->setValue(c.badNavn ? QVariant(QString::fromLatin1(c.badNavn)) : QVariant());
    try {
        d->post();
        ADD_FAILURE() << "post succeeded";
    } catch (const platform::DatabaseError& e) {
        EXPECT_EQ(e.errorCode(), c.errorCode) << e.message().toStdString();
    }
    EXPECT_EQ(d->state(), c.inserting ? platform::dsInsert : platform::dsEdit);
    EXPECT_EQ(d->fieldByName("NAVN")->value(), c.badNavn ? QVariant(QString::fromLatin1(c.badNavn)) : QVariant());
    // The row must still count as changed after the failure, or the second post would have nothing
    // to write.
    EXPECT_TRUE(d->isModified());

    d->fieldByName("NAVN")->setAsString("fixed");
    d->post();
    session->commit();
    // Row 9 from before the failure is committed together with the corrected row: 3 was added in
    // the insert cases, and 2 was changed in the edit case.
    EXPECT_EQ(rows(*observer, QStringLiteral("select id, navn from %1 order by id").arg(t)),
              c.inserting ? "1|a,2|b,3|fixed,9|earlier" : "1|a,2|fixed,9|earlier");
}

// "a" collides with row 1 when row 2 is edited, and "b" collides with row 2 when row 3 is
// inserted.
INSTANTIATE_TEST_SUITE_P(Constraints, DataSetFailedPost,
                         ::testing::Values(FailureCase{"EditToDuplicate", false, "a", 1},
                                           FailureCase{"InsertDuplicate", true, "b", 1},
                                           FailureCase{"InsertNull", true, nullptr, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace datasettest

namespace datasettest {
namespace {

// A UNION gives its columns no origin: the named updating table is written, its columns
// matched by name; a field that is none of them is never written; the row is read again
// by its ROWID.
TEST_F(DataSetFixture, AUnionWritesTheNamedUpdatingTableByColumnName) {
    const QString t = table("ds_union", "id int, navn text", "(id, navn) values (1, 'a'), (2, 'b')");
    // ORDNING is computed in the statement and is no column of the table: it is -1 for ID 1 and
    // the ID itself for the others, so row 1 sorts first.
    auto d = dataSet(QStringLiteral("select id, navn, rowid, -1 ordning from %1 where id = 1 union "
                                    "select id, navn, rowid, id ordning from %1 where id > 1 order by ordning")
                         .arg(t));
    d->setCommitOnPost(false);
    // Without reading back, ORDNING would stay empty on a new row, as only the statement can
    // compute it.
    d->setRefreshOptions(platform::RefreshAfterInsert | platform::RefreshAfterUpdate);
    const QString all = QStringLiteral("select id, navn from %1 order by id").arg(t);
    EXPECT_THROW(
        {
            d->append();
            d->fieldByName("ID")->setAsInteger(9);
            d->post();
        },
        platform::Exception)
        << "without a named table nothing can be written";
    // The refused post leaves the new row in insert with ID 9; it must be dropped before a fresh
    // row is added.
    d->cancel();

    // From here the target is known by name, and the fields ID and NAVN are matched to its
    // columns.
    d->setUpdatingTable(t);
    d->append();
    d->fieldByName("ID")->setAsInteger(3);
    d->fieldByName("NAVN")->setAsString("c");
    d->post();
    // Nobody typed this value: the new row has ID 3, falls in the second half of the union, and so
    // gets 3.
    EXPECT_EQ(d->fieldByName("ORDNING")->asInteger(), 3) << "read again by its ROWID";
    ASSERT_TRUE(d->locate("ID", 2));
    d->edit();
    d->fieldByName("NAVN")->setAsString("B");
    d->post();
    ASSERT_TRUE(d->locate("ID", 1));
    d->deleteRecord();
    // Read through the writing session because commit on post is off and nothing has been
    // committed: row 1 is deleted, row 2 changed and row 3 added.
    EXPECT_EQ(rows(*session, all), "2|B,3|c");
}

} // namespace
} // namespace datasettest
