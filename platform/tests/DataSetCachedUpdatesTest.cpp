// Cached updates: posts stay in the dataset until applied; applied rows are never
// written twice; a rollback (or a rollback to a savepoint set before the apply)
// makes them pending again; commit makes them final.
#include "platform/tests/DataSetFixture.h"

#include "platform/DatabaseError.h"

namespace datasettest {
namespace {

using platform::DataSet;

// A table whose every write is logged, so that a row written twice shows.
class CachedUpdates : public DataSetFixture {
protected:
    // The base SetUp must come first, because table() runs its script through the session opened
    // there. The trigger is created after the three starting rows, so the log begins empty and
    // counts just what a test writes.
    void SetUp() override {
        DataSetFixture::SetUp();
        t = table("ds_cache", "id int, navn text unique", "(id, navn) values (1, 'a'), (2, 'b'), (3, 'c')");
        log = t + "_log";
        // Drops run in the reverse of the order they are noted: the function goes first, and its
        // cascade takes the trigger along, then the log, then the table. Both can be noted before
        // the script creates them, since each drop says "if exists".
        dropAfter("table", log);
        dropAfter("function", log + "_f");
        session->executeScript(QStringLiteral(
            "create table %1_log (op text);"
            "create function %1_log_f() returns trigger language plpgsql as "
            "$$ begin insert into %1_log values (tg_op); return null; end $$;"
            "create trigger %1_log_t after insert or update or delete on %1 for each row execute function %1_log_f();")
                                   .arg(t));
        // make() committed only the table itself. Without this commit a test's session->rollback()
        // would also undo the log table, the function and the trigger.
        session->commit();
        d = dataSet(QStringLiteral("select rowid, t.* from %1 t order by id").arg(t), false);
        d->setCachedUpdates(true);
        d->open();
    }

    // One edit, one insert and one delete, posted to the cache.
    void changeThreeRows() {
        // ASSERT_TRUE returns from the function it stands in, so this helper has to return void,
        // and a failure here ends the helper but not the test that called it.
        ASSERT_TRUE(d->locate("ID", 1));
        d->edit();
        d->fieldByName("NAVN")->setAsString("A");
        d->post();
        d->append();
        d->fieldByName("ID")->setAsInteger(4);
        d->fieldByName("NAVN")->setAsString("d");
        d->post();
        ASSERT_TRUE(d->locate("ID", 3));
        d->deleteRecord();
    }

    // Leaves out ROWID, whose values the database generates. Through session it shows uncommitted
    // work as well; through observer only what is committed.
    QString tableRows(platform::Session& s) { return rows(s, QStringLiteral("select id, navn from %1 order by id").arg(t)); }
    // Counted through the session that writes, so uncommitted log rows count, and those of a
    // rolled-back apply vanish together with the writes they record.
    int writes() { return accesstest::selectValue(*session, QStringLiteral("select count(*) from %1").arg(log)).toInt(); }

    QString t, log;
    std::unique_ptr<DataSet> d;
};

constexpr char kBefore[] = "1|a,2|b,3|c";
constexpr char kAfter[] = "1|A,2|b,4|d";

TEST_F(CachedUpdates, AppliedRowsAreNotWrittenTwiceAndCommitMakesThemFinal) {
    changeThreeRows();
    EXPECT_TRUE(d->updatesPending());
    EXPECT_EQ(tableRows(*session), kBefore);
    EXPECT_EQ(shown(*d, {"ID", "NAVN"}), kAfter);

    // With false the writes stay in the open transaction: session reads the new rows while
    // observer still reads the old ones.
    session->applyUpdates({d.get()}, false);
    EXPECT_FALSE(d->updatesPending());
    EXPECT_EQ(tableRows(*session), kAfter);
    EXPECT_EQ(tableRows(*observer), kBefore);
    EXPECT_EQ(writes(), 3);
    // Row 4 was posted without a ROWID; the apply has to bring back the one the database
    // generated. Read through session, since nothing is committed yet.
    EXPECT_EQ(shown(*d, {"ROWID", "ID"}), rows(*session, QStringLiteral("select rowid, id from %1 order by id").arg(t)));

    d->applyUpdates();
    EXPECT_EQ(writes(), 3);

    session->commit();
    EXPECT_FALSE(d->updatesPending());
    EXPECT_EQ(tableRows(*observer), kAfter);
    session->rollback();   // nothing left to undo
    EXPECT_FALSE(d->updatesPending());
}

TEST_F(CachedUpdates, RollbackMakesAppliedRowsPendingAgain) {
    changeThreeRows();
    session->applyUpdates({d.get()}, false);
    // Takes the three log rows back along with the table rows, so the count of 3 at the end stands
    // for the second apply alone.
    session->rollback();
    EXPECT_TRUE(d->updatesPending());
    EXPECT_EQ(tableRows(*session), kBefore);

    session->applyUpdates({d.get()}, true);
    EXPECT_FALSE(d->updatesPending());
    EXPECT_EQ(tableRows(*observer), kAfter);
    EXPECT_EQ(rows(*observer, QStringLiteral("select count(*) from %1").arg(log)), "3");
}

struct SavepointCase {
    const char* name;
    bool savepointBeforeApply;
    bool pendingAfterRollback;
    const char* tableAfterRollback;
};
void PrintTo(const SavepointCase& c, std::ostream* os) { *os << c.name; }


class CachedUpdatesSavepoint : public CachedUpdates, public ::testing::WithParamInterface<SavepointCase> {};

// With the mark set before the apply, rolling back undoes the three writes and the second apply
// makes them again. With the mark set after it, the writes stand and the second apply has only the
// commit left to do. The log ends at 3 either way.
TEST_P(CachedUpdatesSavepoint, RollbackToItDecidesWhetherTheApplyStands) {
    changeThreeRows();
    if (GetParam().savepointBeforeApply) session->savepoint("mark");
    session->applyUpdates({d.get()}, false);
    if (!GetParam().savepointBeforeApply) session->savepoint("mark");
    session->rollbackToSavepoint("mark");
    EXPECT_EQ(d->updatesPending(), GetParam().pendingAfterRollback);
    EXPECT_EQ(tableRows(*session), GetParam().tableAfterRollback);

    session->applyUpdates({d.get()}, true);
    EXPECT_EQ(tableRows(*observer), kAfter);
    EXPECT_EQ(writes(), 3);
}

INSTANTIATE_TEST_SUITE_P(Order, CachedUpdatesSavepoint,
                         ::testing::Values(SavepointCase{"SetBeforeApply", true, true, kBefore},
                                           SavepointCase{"SetAfterApply", false, false, kAfter}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CachedUpdates, FailedApplyWritesNothingAndKeepsEverythingPending) {
    changeThreeRows();
    ASSERT_TRUE(d->locate("ID", 2));
    d->edit();
    d->fieldByName("NAVN")->setAsString("A");   // same as the edited row 1: unique violation
    d->post();

    try {
        session->applyUpdates({d.get()}, true);
        ADD_FAILURE() << "apply succeeded";
    } catch (const platform::DatabaseError& e) {
        EXPECT_EQ(e.errorCode(), 1);
    }
    EXPECT_TRUE(d->updatesPending());
    // Writes made before the failing one are undone too, and no transaction is left open behind
    // the error.
    EXPECT_EQ(tableRows(*session), kBefore);
    EXPECT_FALSE(session->inTransaction());

    ASSERT_TRUE(d->locate("ID", 2));
    d->edit();
    d->fieldByName("NAVN")->setAsString("B");
    d->post();
    session->applyUpdates({d.get()}, true);
    EXPECT_EQ(tableRows(*observer), "1|A,2|B,4|d");
    // Updates of rows 1 and 2, the insert of 4 and the delete of 3. Row 2 was posted twice but is
    // written once, with its last value.
    EXPECT_EQ(writes(), 4);
}

TEST_F(CachedUpdates, CancelUpdatesRestoresTheRowsTheDatabaseHolds) {
    changeThreeRows();
    d->cancelUpdates();
    EXPECT_FALSE(d->updatesPending());
    EXPECT_EQ(shown(*d, {"ID", "NAVN"}), kBefore);
    EXPECT_EQ(writes(), 0);
}

// ---------------------------------------------------------------- apply-record handler

struct HandlerCase {
    const char* name;
    bool cached;
    bool applied;           // what the handler answers
    const char* tableAfter;
};
void PrintTo(const HandlerCase& c, std::ostream* os) { *os << c.name; }


class ApplyRecordHandler : public DataSetFixture, public ::testing::WithParamInterface<HandlerCase> {};

TEST_P(ApplyRecordHandler, ReplacesTheWriteWhenItAppliesTheRow) {
    const HandlerCase& c = GetParam();
    const QString t = table("ds_handler", "id int, navn text", "(id, navn) values (1, 'a'), (2, 'b')");
    auto d = dataSet(QStringLiteral("select rowid, id, navn from %1 order by id").arg(t), false);
    QStringList seen;   // action and the NAVN the handler saw
    d->setApplyRecordHandler([&](DataSet* ds, char action, bool& applied) {
        seen.append(QString(QChar(action)) + ds->fieldByName("NAVN")->asString());
        // A handler that takes over the insert supplies the ROWID as well, as there is no database
        // row to give one. 4711 cannot be mistaken for a value generated in this small table.
        if (action == 'I' && c.applied) ds->setAppliedRowId(4711);
        applied = c.applied;
    });
    d->setCachedUpdates(c.cached);
    d->open();

    ASSERT_TRUE(d->locate("ID", 1));
    d->edit();
    d->fieldByName("NAVN")->setAsString("A");
    d->post();
    d->append();
    d->fieldByName("ID")->setAsInteger(3);
    d->fieldByName("NAVN")->setAsString("c");
    d->post();
    const DataSet::Bookmark inserted = d->bookmark();
    ASSERT_TRUE(d->locate("ID", 2));
    d->deleteRecord();
    if (c.cached) d->applyUpdates();
    session->commit();

    // The same four calls are expected with and without the cache. For the delete, the fields show
    // the row being deleted.
    EXPECT_EQ(seen, QStringList({"La", "UA", "Ic", "Db"}));   // asked to lock on edit first
    EXPECT_EQ(rows(*observer, QStringLiteral("select id, navn from %1 order by id").arg(t)), c.tableAfter);
    d->gotoBookmark(inserted);
    // Only one branch is evaluated: when the handler applied the row, the table holds no row with
    // id 3 to ask for.
    const QVariant expectedRowId =
        c.applied ? QVariant(4711) : accesstest::selectValue(*observer, QStringLiteral("select rowid from %1 where id = 3").arg(t));
    EXPECT_EQ(d->fieldByName("ROWID")->asInteger(), expectedRowId.toLongLong());
}

INSTANTIATE_TEST_SUITE_P(Modes, ApplyRecordHandler,
                         ::testing::Values(HandlerCase{"AppliedWritesNothing", false, true, "1|a,2|b"},
                                           HandlerCase{"AppliedFromCacheWritesNothing", true, true, "1|a,2|b"},
                                           HandlerCase{"NotAppliedLetsTheDatasetWrite", false, false, "1|A,3|c"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace datasettest
