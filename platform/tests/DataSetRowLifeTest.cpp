// New rows take their sequence value and the new-record handler's values; editing
// locks the row without waiting and starts from what the database holds; written
// rows are read back when asked; refresh runs the statement again and keeps the row.
#include "platform/tests/DataSetFixture.h"

#include "platform/DatabaseError.h"

namespace datasettest {
namespace {

using platform::DataSet;

// ---------------------------------------------------------------- sequence field and events

TEST_F(DataSetFixture, NewRowTakesTheSequenceValueThenTheNewRecordHandlerRuns) {
    const QString t = table("ds_seq", "id int, navn text, kilde text");
    const QString seq = make("sequence", "ds_seq_s", "create sequence %1 start with 41");
    // The dataset is left closed here, so that the sequence field and both handlers are in place
    // before open().
    auto d = dataSet(QStringLiteral("select rowid, id, navn, kilde from %1 order by id").arg(t), false);
    d->setSequenceField("ID", seq.toUpper());   // the name is found as an unquoted name is
    QStringList calls;
    d->events().onNewRecord = [&](DataSet* ds) {
        // Reading ID inside the handler proves the order: the sequence value is already in the row
        // when the handler starts.
        calls.append("new " + ds->fieldByName("ID")->asString());
        ds->fieldByName("KILDE")->setAsString("ny");
    };
    d->events().afterPost = [&](DataSet* ds) {
        // The post is complete when this handler runs: the dataset has already gone back to
        // browse, and the row is still the current one.
        EXPECT_EQ(ds->state(), platform::dsBrowse);
        calls.append("posted " + ds->fieldByName("ID")->asString());
    };
    d->open();

    d->append();
    EXPECT_FALSE(d->isModified());   // what the row was given is not the user's change
    d->fieldByName("NAVN")->setAsString("a");
    d->post();
    d->append();   // untouched: dropped on the move, its number spent
    d->first();
    d->append();
    d->fieldByName("NAVN")->setAsString("c");
    d->post();

    // The sequence starts at 41, and each append takes a number: 41 is posted, 42 belongs to the
    // untouched row that first() drops, and 43 is posted. There is therefore no "posted 42", and
    // the table has a gap between 41 and 43.
    EXPECT_EQ(calls, QStringList({"new 41", "posted 41", "new 42", "new 43", "posted 43"}));
    // The handler's KILDE is written along with the user's NAVN. The observer sees the rows
    // without an explicit commit because commit on post has not been turned off.
    EXPECT_EQ(rows(*observer, QStringLiteral("select id, navn, kilde from %1 order by id").arg(t)), "41|a|ny,43|c|ny");
}

TEST_F(DataSetFixture, FailingNewRecordHandlerOrUnknownSequenceLeavesTheDatasetInBrowse) {
    const QString t = table("ds_seqfail", "id int, navn text", "(id, navn) values (1, 'a')");
    auto d = dataSet(QStringLiteral("select rowid, id, navn from %1").arg(t));
    d->events().onNewRecord = [](DataSet*) { throw platform::Exception(QStringLiteral("nei")); };
    EXPECT_THROW(d->append(), platform::Exception);
    // An exception from the handler must undo the half-made row: the dataset returns to browse on
    // the row it stood on, which still reads "a".
    EXPECT_EQ(d->state(), platform::dsBrowse);
    EXPECT_EQ(d->fieldByName("NAVN")->asString(), "a");

    d->events().onNewRecord = nullptr;
    // Three ways to fail: an unknown sequence, an unknown field, and a sequence name with a drop
    // statement inside it. If that last name were run as SQL, the table would be gone and the row
    // check after the loop would fail.
    const QList<std::pair<QString, QString>> bad = {
        {"ID", "finnes_ikke_seq"}, {"MANGLER", "finnes_ikke_seq"}, {"ID", "x'); drop table " + t + "; --"}};
    for (const auto& [field, sequence] : bad) {
        d->setSequenceField(field, sequence);
        EXPECT_THROW(d->append(), platform::Exception) << field.toStdString() << " " << sequence.toStdString();
        EXPECT_EQ(d->state(), platform::dsBrowse);
    }
    EXPECT_EQ(rows(*observer, QStringLiteral("select id, navn from %1").arg(t)), "1|a");
}

// ---------------------------------------------------------------- lock on edit

TEST_F(DataSetFixture, EditLocksTheRowWithoutWaitingAndStartsFromTheCommittedValues) {
    const QString t = table("ds_lock", "id int primary key, navn text", "(id, navn) values (1, 'a'), (2, 'b')");
    auto d = dataSet(QStringLiteral("select rowid, id, navn from %1 order by id").arg(t));
    d->setCommitOnPost(false);
    // Committed after the dataset read its rows, so the dataset still shows 'b' for row 2 while
    // the database holds 'B'.
    observer->execute(QStringLiteral("update %1 set navn = 'B' where id = 2").arg(t));
    observer->commit();
    // The open transaction keeps the lock on row 1 until the rollback further down, which is what
    // the first edit runs into.
    observer->execute(QStringLiteral("update %1 set navn = 'x' where id = 1").arg(t));   // held, not committed

    ASSERT_TRUE(d->locate("ID", 1));
    try {
        d->edit();
        ADD_FAILURE() << "edit of a row another session holds did not fail";
    } catch (const platform::DatabaseError& e) {
        // PostgreSQL's code for a lock that is not available. It shows that the edit gave up at
        // once instead of waiting for the other session.
        EXPECT_EQ(e.sqlState(), "55P03");
        EXPECT_EQ(e.errorCode(), 54);
    }
    EXPECT_EQ(d->state(), platform::dsBrowse);
    EXPECT_EQ(d->fieldByName("NAVN")->asString(), "a");

    ASSERT_TRUE(d->locate("ID", 2));
    d->edit();
    // The dataset read 'b' when it opened; 'B' can only come from reading the row again as part of
    // taking the lock.
    EXPECT_EQ(d->fieldByName("NAVN")->asString(), "B");
    // Discards the uncommitted 'x', so row 1 reads 'a' in the last check.
    observer->rollback();
    // The dataset's session holds row 2 now: the other session cannot take it.
    EXPECT_THROW(observer->execute(QStringLiteral("select 1 from %1 where id = 2 for update nowait").arg(t)),
                 platform::DatabaseError);
    d->fieldByName("NAVN")->setAsString("BB");
    d->post();
    session->commit();
    EXPECT_EQ(rows(*observer, QStringLiteral("select id, navn from %1 order by id").arg(t)), "1|a,2|BB");
}

struct LockCase {
    const char* name;
    // Runs before open(), so the locking mode or the handler is in place when edit() is called.
    std::function<void(DataSet&)> setUp;
    bool rowLocked;   // whether edit took the row lock
};
void PrintTo(const LockCase& c, std::ostream* os) { *os << c.name; }

class DataSetLockMode : public DataSetFixture, public ::testing::WithParamInterface<LockCase> {};

TEST_P(DataSetLockMode, DecidesWhetherEditTakesTheRowLock) {
    const QString t = table("ds_lockmode", "id int, navn text", "(id, navn) values (1, 'a')");
    auto d = dataSet(QStringLiteral("select rowid, id, navn from %1").arg(t), false);
    d->setCommitOnPost(false);
    GetParam().setUp(*d);
    d->open();
    d->edit();
    bool refused = false;
    try {
        // A probe from the other session: nowait makes it fail at once with 55P03 if edit() holds
        // the row, and succeed if the row is free. Another error code leaves refused at false.
        observer->execute(QStringLiteral("select 1 from %1 for update nowait").arg(t));
    } catch (const platform::DatabaseError& e) {
        refused = e.sqlState() == "55P03";
    }
    EXPECT_EQ(refused, GetParam().rowLocked);
}

// The LockOnEdit case sets nothing and so pins the default mode. CachedUpdates shows that
// postponing the writes does not postpone the lock.
INSTANTIATE_TEST_SUITE_P(
    Modes, DataSetLockMode,
    ::testing::Values(LockCase{"LockOnEdit", [](DataSet&) {}, true},
                      LockCase{"None", [](DataSet& d) { d.setLockingMode(platform::LockingMode::None); }, false},
                      LockCase{"HandlerTakesTheLock",
                               [](DataSet& d) {
                                   // Answering true for action 'L' tells the dataset that the
                                   // handler has dealt with the lock. This one takes none, so the
                                   // dataset skips its own and the probe finds the row free.
                                   d.setApplyRecordHandler([](DataSet*, char action, bool& applied) { applied = action == 'L'; });
                               },
                               false},
                      LockCase{"HandlerLeavesTheLock",
                               [](DataSet& d) { d.setApplyRecordHandler([](DataSet*, char, bool& applied) { applied = false; }); },
                               true},
                      LockCase{"CachedUpdates", [](DataSet& d) { d.setCachedUpdates(true); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A view over an outer join has no rows the server can lock: edit refuses rather than
// go on unlocked, unless the apply-record handler locks the row, after which the edit
// starts from what another session committed since the open.
TEST_F(DataSetFixture, AViewWithoutLockableRowsNeedsTheHandlersLockAndIsReadAgainAfterIt) {
    const QString t = table("ds_ytre", "id int primary key, navn text", "(id, navn) values (1, 'a')");
    // The two-argument arg() fills both places in one pass: %1 is replaced by the text "%1", left
    // for make() to fill with the view's name, and %2 by the table's name.
    const QString v = make("view", "ds_ytre_v",
                           QStringLiteral("create view %1 as select t.rowid, t.id, t.navn, o.navn as namn_ut from %2 t "
                                          "left join %2 o on o.id = t.id + 1")
                               .arg(QStringLiteral("%1"), t));
    auto d = dataSet(QStringLiteral("select rowid, id, navn from %1").arg(v));
    d->setCommitOnPost(false);
    try {
        d->edit();
        ADD_FAILURE() << "edit of an unlockable view went on without a lock";
    } catch (const platform::DatabaseError& e) {
        // The refusal must come as the dataset's own message about the view, not as the server's
        // error for the failed lock statement.
        ADD_FAILURE() << "the server's error came through: " << e.what();
    } catch (const platform::Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Radene i %1 kan ikke låses, og datasettet har ingen egen låsemåte").arg(v));
    }
    EXPECT_EQ(d->state(), platform::dsBrowse);

    observer->execute(QStringLiteral("update %1 set navn = 'fra andre' where id = 1").arg(t));
    observer->commit();
    // The handler is called for other actions too, so it leaves those alone. For 'L' it locks the
    // base table's row through the dataset's own session, which puts the lock in the same
    // transaction as the edit, and then reports it as taken.
    d->setApplyRecordHandler([t](DataSet* self, char action, bool& applied) {
        if (action != 'L') return;
        self->session()->execute(QStringLiteral("select 1 from %1 where id = $1 for update nowait").arg(t),
                                 {{self->fieldByName("ID")->value()}});
        applied = true;
    });
    d->edit();
    EXPECT_EQ(d->state(), platform::dsEdit);
    // This value was committed after the dataset was opened, so the row was read again once the
    // handler had its lock.
    EXPECT_EQ(d->fieldByName("NAVN")->asString(), "fra andre");
    EXPECT_THROW(observer->execute(QStringLiteral("select 1 from %1 for update nowait").arg(t)), platform::DatabaseError);
    d->cancel();
}

// The old value is the row as the database holds it: while editing, in the write's
// handler and after the post; null for a new row.
TEST_F(DataSetFixture, AFieldsOldValueIsTheRowAsTheDatabaseHoldsIt) {
    const QString t = table("ds_old", "id int, navn text", "(id, navn) values (1, 'a')");
    auto d = dataSet(QStringLiteral("select rowid, id, navn from %1").arg(t), false);
    QStringList seen;
    // Only records what it sees and leaves the applied flag alone, so the dataset does the writing
    // itself. Locking also passes through this handler, hence the filter on 'U' and 'I'.
    d->setApplyRecordHandler([&](DataSet* self, char action, bool&) {
        if (action == 'U' || action == 'I')
            seen << QString(QChar::fromLatin1(action)) + ' ' + self->fieldByName("NAVN")->oldValue().toString() + '>'
                        + self->fieldByName("NAVN")->asString() + (self->fieldByName("NAVN")->oldValue().isNull() ? " null" : "");
    });
    d->open();
    d->edit();
    d->fieldByName("NAVN")->setAsString("b");
    EXPECT_EQ(d->fieldByName("NAVN")->oldValue().toString(), "a");
    d->post();
    // The post moves the old value forward: the database now holds "b", so that is what a later
    // edit would be compared with.
    EXPECT_EQ(d->fieldByName("NAVN")->oldValue().toString(), "b");
    d->append();
    d->fieldByName("NAVN")->setAsString("c");
    EXPECT_TRUE(d->fieldByName("NAVN")->oldValue().isNull());
    d->post();
    // The update shows old "a" and new "b". The insert has nothing before '>', and the suffix
    // "null" tells a missing old value from an empty text.
    EXPECT_EQ(seen, QStringList({"U a>b", "I >c null"}));
}

// ---------------------------------------------------------------- reading back and refresh

TEST_F(DataSetFixture, WrittenRowsAreReadBackOnlyWhenAsked) {
    // ROWID, STANDARD and STOR are filled by the server through an identity, a default and a
    // trigger, so the dataset can only know them by reading the row back.
    const QString t = make("table", "ds_readback",
                           "create table %1 (rowid bigint generated always as identity unique, id int, navn text,"
                           "  standard text default 'std', stor text);"
                           "create function %1_f() returns trigger language plpgsql as"
                           "  $$begin new.stor := upper(new.navn); return new; end$$;"
                           "create trigger %1_t before insert or update on %1 for each row execute function %1_f();");
    // Dropping a table takes its trigger along but leaves the trigger's function, which therefore
    // needs a drop of its own.
    dropAfter("function", t + "_f()");
    for (const int options : {0, platform::RefreshAfterInsert | platform::RefreshAfterUpdate}) {
        auto d = dataSet(QStringLiteral("select rowid, id, navn, standard, stor from %1 order by id").arg(t), false);
        d->setRefreshOptions(options);
        d->open();
        d->append();
        // The options value doubles as the row's ID, so each round can locate its own row in the
        // table both rounds share.
        d->fieldByName("ID")->setAsInteger(options);
        d->fieldByName("NAVN")->setAsString("ny");
        d->post();
        const QString afterInsert = shown(*d, {"NAVN", "STANDARD", "STOR"});
        ASSERT_TRUE(d->locate("ID", options));
        d->edit();
        d->fieldByName("NAVN")->setAsString("endret");
        d->post();
        const QString afterUpdate = d->fieldByName("STOR")->isNull() ? "-" : d->fieldByName("STOR")->asString();
        if (options == 0) {
            // With no reading back, the default and the trigger's value are still unknown to the
            // dataset and show as "-".
            EXPECT_EQ(afterInsert, "ny|-|-");
            EXPECT_EQ(afterUpdate, "NY");   // as read by the lock on edit, not after the write
        } else {
            // The table still holds the first round's row here, so only the last row shown is
            // compared.
            EXPECT_EQ(afterInsert.section(u',', -1), "ny|std|NY");
            EXPECT_EQ(afterUpdate, "ENDRET");
        }
    }
}

TEST_F(DataSetFixture, RefreshPostsRunsAgainAndKeepsTheRow) {
    const QString t = table("ds_refresh", "id int, navn text", "(id, navn) values (1, 'a'), (2, 'b'), (3, 'c')");
    auto d = dataSet(QStringLiteral("select rowid, id, navn from %1 order by id").arg(t));
    d->setReadBuffer(1);
    ASSERT_TRUE(d->locate("ID", 3));
    d->edit();
    d->fieldByName("NAVN")->setAsString("C");
    // ID 0 sorts first and pushes row 3 one place down, so a refresh that kept the position
    // instead of the row would land on the wrong one. The name is the text 'null', not a NULL.
    observer->execute(QStringLiteral("insert into %1 (id, navn) values (0, 'null')").arg(t));
    observer->commit();

    // Row 3 is still being edited here; refresh() has to post "C" before it runs the statement
    // again, or the change would be lost.
    d->refresh();
    EXPECT_EQ(d->state(), platform::dsBrowse);
    EXPECT_EQ(d->fieldByName("ID")->asInteger(), 3);
    EXPECT_EQ(shown(*d, {"ID", "NAVN"}), "0|null,1|a,2|b,3|C");

    ASSERT_TRUE(d->locate("ID", 2));
    observer->execute(QStringLiteral("delete from %1 where id = 2").arg(t));
    observer->commit();
    d->refresh();
    EXPECT_EQ(d->fieldByName("ID")->asInteger(), 0);   // gone: the first row

    d->setCachedUpdates(true);
    d->edit();
    d->fieldByName("NAVN")->setAsString("pending");
    d->post();
    // The change is posted only to the dataset's cache. Running the statement again would throw it
    // away, so refresh() refuses and the pending value stays.
    EXPECT_THROW(d->refresh(), platform::Exception);
    EXPECT_EQ(d->fieldByName("NAVN")->asString(), "pending");
}

} // namespace
} // namespace datasettest
