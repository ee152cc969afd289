// The session against the real server: logon, the implicit transaction with
// statement-level rollback, pending changes, savepoints, settings that outlive a
// rollback, cancel from another thread, shared use by two threads, a lost connection
// and a new logon after it, statement timeouts, the log of what was sent; a connection
// opened ahead of the logon.
#include "AccessTestSession.h"

#include "platform/DatabaseError.h"
#include "platform/PgConnect.h"
#include "tests/support/Patience.h"
#include "tests/support/QtPrinters.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMap>
#include <QTest>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <chrono>
#include <future>
#include <optional>
#include <thread>
#include <vector>

using namespace platform;
using accesstest::connectedSession;
using accesstest::selectValue;

namespace {

class SessionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto s = connectedSession();
        s->execute(QStringLiteral("drop table if exists %1").arg(table()));
        s->execute(QStringLiteral("drop sequence if exists %1").arg(sequence()));
        s->execute(QStringLiteral("create table %1 (id integer primary key, note text)").arg(table()));
        s->execute(QStringLiteral("create sequence %1").arg(sequence()));
        s->commit();
    }
    static void TearDownTestSuite() {
        auto s = connectedSession();
        s->execute(QStringLiteral("drop table if exists %1").arg(table()));
        s->execute(QStringLiteral("drop sequence if exists %1").arg(sequence()));
        s->commit();
    }
    void SetUp() override {
        session = connectedSession();
        session->execute(QStringLiteral("delete from %1").arg(table()));
        session->commit();
    }
    static QString table() { return QStringLiteral("demo.") + testsupport::uniqueName(QStringLiteral("acc_session")); }
    static QString sequence() { return QStringLiteral("demo.") + testsupport::uniqueName(QStringLiteral("acc_session_seq")); }

    void insert(int id) {
        session->execute(QStringLiteral("insert into %1 (id) values ($1)").arg(table()), {{id, otInteger}});
    }
    // Rows as a second session sees them (committed only).
    long long committedRows() {
        auto other = connectedSession();
        return selectValue(*other, QStringLiteral("select count(*) from %1").arg(table())).toLongLong();
    }

    // Ends the session's server process and waits until it is gone.
    static void endBackend(Session& s) {
        auto killer = connectedSession();
        killer->execute(QStringLiteral("select pg_terminate_backend($1, 10000)"), {{s.backendPid(), otInteger}});
    }

    std::unique_ptr<Session> session;
};

TEST_F(SessionTest, WrongPasswordFailsWithTheServersMessageAndTheRightOneConnects) {
    auto s = accesstest::newSession(QStringLiteral("wrong"));
    try {
        s->logOn();
        FAIL() << "logged on with a wrong password";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(u"password authentication failed for user \"demo\"")) << e.what();
    }
    EXPECT_FALSE(s->isConnected());

    int afterLogOnCalls = 0;
    s->afterLogOn = [&](Session* sender) { EXPECT_EQ(sender, s.get()); ++afterLogOnCalls; };
    s->setLogonPassword(QStringLiteral("demo"));
    s->logOn();
    EXPECT_TRUE(s->isConnected());
    EXPECT_EQ(afterLogOnCalls, 1);
    EXPECT_EQ(selectValue(*s, QStringLiteral("select pg_backend_pid()")).toInt(), s->backendPid());
    EXPECT_EQ(selectValue(*s, QStringLiteral("select session_user")).toString(), QStringLiteral("demo"));
}

TEST_F(SessionTest, AFailedStatementUndoesOnlyItself) {
    insert(1);
    try {
        insert(1);
        FAIL() << "duplicate accepted";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.errorCode(), 1);
        EXPECT_EQ(e.sqlState(), QStringLiteral("23505"));
    }
    insert(2);
    session->commit();
    EXPECT_EQ(committedRows(), 2);
}

TEST_F(SessionTest, ErrorsCarryTheOracleCodeAndLeaveTheTransactionUsable) {
    insert(1);
    auto locker = connectedSession();
    locker->execute(QStringLiteral("insert into %1 (id) values (50)").arg(table()));
    locker->commit();
    locker->execute(QStringLiteral("select * from %1 where id = 50 for update").arg(table()));

    const struct { const char* label; QString sql; int code; } cases[] = {
        {"duplicate", QStringLiteral("insert into %1 (id) values (1)").arg(table()), 1},
        {"missing table", QStringLiteral("select * from no_such_table_here"), 942},
        {"missing column", QStringLiteral("select no_such_column from %1").arg(table()), 904},
        {"no row", QStringLiteral("do $$ declare n int; begin select id into strict n from %1 where id < 0; end $$").arg(table()), 1403},
        {"two rows", QStringLiteral("do $$ declare n int; begin select 1 into strict n from generate_series(1, 2); end $$"), 1422},
        {"row locked", QStringLiteral("select * from %1 where id = 50 for update nowait").arg(table()), 54},
        {"other error", QStringLiteral("select 1 / 0"), 0},
    };
    for (const auto& c : cases) {
        try {
            session->execute(c.sql);
            ADD_FAILURE() << c.label << ": no error";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.errorCode(), c.code) << c.label << ": " << e.what();
            EXPECT_FALSE(e.message().isEmpty()) << c.label;
        }
    }
    EXPECT_EQ(selectValue(*session, QStringLiteral("select count(*) from %1 where id = 1").arg(table())).toInt(), 1);
    EXPECT_TRUE(session->inTransaction());
}

struct PendingCase {
    const char* label;
    QStringList statements;   // "%T" is the table, "%S" the sequence
    bool pending;
};

// Makes the function the cases call: a catalog write, no row of a user table.
const char kWriter[] = "create or replace function pg_temp.zyl_probe_write() returns integer language sql as "
                       "'insert into %T (id) values (5) returning id'";

TEST_F(SessionTest, InTransactionMeansChangesArePending) {
    const PendingCase cases[] = {
        {"nothing ran", {}, false},
        {"select", {"select count(*) from %T"}, false},
        {"nextval", {"select nextval('%S')"}, false},
        {"session setting", {"select set_config('zyl.probe', 'x', false)"}, false},
        {"insert", {"insert into %T (id) values (1)"}, true},
        {"insert then commit", {"insert into %T (id) values (99)", "commit"}, false},
        {"insert then rollback", {"insert into %T (id) values (1)", "rollback"}, false},
        {"failed insert only", {"insert into %T (id) select 7 union all select 7"}, false},
        {"update of no row", {"update %T set note = 'x' where id = -1"}, false},
        {"update of no row once the transaction has an id", {"select pg_current_xact_id()", "update %T set note = 'x' where id = -1"}, false},
        {"insert of no row", {"insert into %T (id) select 1 where false"}, false},
        {"select after an insert", {"insert into %T (id) values (1)", "select count(*) from %T"}, true},
        {"function that writes, called by a select", {"create function pg_temp.zyl_probe_write() returns integer language sql as 'insert into %T (id) values (5) returning id'", "select pg_temp.zyl_probe_write()"}, true},
        {"block that writes", {"do $$ begin insert into %T (id) values (6); end $$"}, true},
        {"insert inside a select", {"with w as (insert into %T (id) values (8) returning id) select count(*) from w"}, true},
        {"failed insert, then a select", {"insert into %T (id) select 7 union all select 7", "select count(*) from %T"}, false},
        {"insert, then a failed insert", {"insert into %T (id) values (1)", "insert into %T (id) values (1)", "select 1"}, true},
        {"savepoint, insert, back to it, then a select", {"savepoint a", "insert into %T (id) values (1)", "rollback to a", "select count(*) from %T"}, false},
        {"the later of two savepoints of one name", {"savepoint a", "insert into %T (id) values (1)", "savepoint a", "insert into %T (id) values (2)", "rollback to a"}, true},
        {"insert, savepoint, insert, back to it", {"insert into %T (id) values (1)", "savepoint a", "insert into %T (id) values (2)", "rollback to savepoint a"}, true},
        {"savepoint, insert, back to it", {"savepoint a", "insert into %T (id) values (1)", "insert into %T (id) values (2)", "rollback to a"}, false},
        // A row lock gives the transaction an id; only a later write may set the flag.
        {"a row lock, then a select", {"insert into %T (id) values (50) on conflict do nothing", "commit", "select id from %T where id = 50 for update", "select count(*) from %T"}, false},
        {"a row lock, then a function that writes", {kWriter, "insert into %T (id) values (50) on conflict do nothing", "commit", "select id from %T where id = 50 for update", "select pg_temp.zyl_probe_write()"}, true},
        {"a row lock, then a block whose failed inner part wrote", {"insert into %T (id) values (50) on conflict do nothing", "commit", "select id from %T where id = 50 for update", "do $$ begin begin insert into %T (id) values (9); raise exception 'undone'; exception when others then null; end; end $$"}, true},
        {"a row lock, back to the savepoint before it, then a function that writes", {kWriter, "insert into %T (id) values (50) on conflict do nothing", "commit", "savepoint a", "select id from %T where id = 50 for update", "rollback to a", "select pg_temp.zyl_probe_write()"}, true},
        {"a transaction id, a failed insert, then a function that writes", {kWriter, "commit", "select pg_current_xact_id()", "insert into %T (id) select 7 union all select 7", "select pg_temp.zyl_probe_write()"}, true},
        {"a new function after a row lock", {"insert into %T (id) values (50) on conflict do nothing", "commit", "select id from %T where id = 50 for update", kWriter}, false},
        // The question is asked when the flag is wanted: a failed statement's undone rows must
        // neither hide nor fake the writes of the statements before it, nor may a savepoint
        // keep a flag not yet asked for.
        {"a select, then a failed insert", {"select 1", "insert into %T (id) select 7 union all select 7"}, false},
        {"a row lock, then a failed insert", {"insert into %T (id) values (50) on conflict do nothing", "commit", "select id from %T where id = 50 for update", "insert into %T (id) select 7 union all select 7"}, false},
        {"a function that writes, then a failed insert", {kWriter, "commit", "select pg_temp.zyl_probe_write()", "insert into %T (id) select 7 union all select 7"}, true},
        {"a row lock, a function that writes, then a failed insert", {kWriter, "insert into %T (id) values (50) on conflict do nothing", "commit", "select id from %T where id = 50 for update", "select pg_temp.zyl_probe_write()", "insert into %T (id) select 7 union all select 7"}, true},
        {"a function that writes, then a savepoint and back to it", {kWriter, "commit", "select pg_temp.zyl_probe_write()", "savepoint a", "rollback to a"}, true},
        {"a function that writes, then back to an earlier savepoint", {kWriter, "commit", "select 1", "savepoint a", "select pg_temp.zyl_probe_write()", "rollback to a"}, false},
    };
    for (const PendingCase& c : cases) {
        session->rollback();
        for (QString sql : c.statements) {
            sql.replace(QStringLiteral("%T"), table()).replace(QStringLiteral("%S"), sequence());
            try {
                session->execute(sql);
            } catch (const DatabaseError&) {   // the failing case fails on purpose
            }
        }
        EXPECT_EQ(session->inTransaction(), c.pending) << c.label;
        session->rollback();
    }
}

// The question after each statement skips the lock table while no other session has
// taken a transaction id since; with other sessions taking ids between our statements it
// reads the lock table and still answers the same.
TEST_F(SessionTest, PendingChangesAreFoundWhileOtherSessionsTakeTransactionIds) {
    auto other = connectedSession();
    const auto otherTakesAnId = [&] {
        other->execute(QStringLiteral("select pg_current_xact_id()"));
        other->commit();
    };
    const QString writer = QString::fromLatin1(kWriter).replace(QStringLiteral("%T"), table());
    for (bool othersWrite : {false, true}) {
        session->execute(writer);
        insert(50);
        session->commit();
        session->execute(QStringLiteral("select id from %1 where id = 50 for update").arg(table()));
        if (othersWrite) otherTakesAnId();
        session->execute(QStringLiteral("select count(*) from %1").arg(table()));
        if (othersWrite) otherTakesAnId();
        session->execute(QStringLiteral("select 1"));
        EXPECT_FALSE(session->inTransaction()) << "after a row lock and reads; others write: " << othersWrite;
        if (othersWrite) otherTakesAnId();
        session->execute(QStringLiteral("select pg_temp.zyl_probe_write()"));
        EXPECT_TRUE(session->inTransaction()) << "after a function that writes; others write: " << othersWrite;
        session->rollback();
        session->execute(QStringLiteral("delete from %1").arg(table()));
        session->commit();
    }
}

// An id another session holds while ours only reads is handed out but is not ours: the
// reads stay without pending work, and a write after them is found although the newest
// id the question saw is the other session's.
TEST_F(SessionTest, PendingChangesAreFoundPastAnIdAnotherSessionHolds) {
    auto other = connectedSession();
    const QString writer = QString::fromLatin1(kWriter).replace(QStringLiteral("%T"), table());
    session->execute(writer);
    insert(50);
    session->commit();
    session->execute(QStringLiteral("select id from %1 where id = 50 for update").arg(table()));
    other->execute(QStringLiteral("select pg_current_xact_id()"));
    session->execute(QStringLiteral("select count(*) from %1").arg(table()));
    session->execute(QStringLiteral("select 1"));
    EXPECT_FALSE(session->inTransaction()) << "reads past the other session's running id";
    other->commit();
    session->execute(QStringLiteral("select 1"));
    EXPECT_FALSE(session->inTransaction()) << "a read after the other session ended";
    other->execute(QStringLiteral("select pg_current_xact_id()"));
    session->execute(QStringLiteral("select pg_temp.zyl_probe_write()"));
    EXPECT_TRUE(session->inTransaction()) << "a function that writes while the other holds its id";
    other->rollback();
    session->rollback();
    session->execute(QStringLiteral("delete from %1").arg(table()));
    session->commit();
}

// Two statements in one round trip are guarded as one: the second's result comes back, a
// failure of either undoes both and leaves the transaction usable, a write in either is
// pending work.
TEST_F(SessionTest, AStatementAndItsFollowUpAreGuardedAsOne) {
    insert(1);
    session->commit();
    const QString declare = QStringLiteral("declare acc_pair no scroll cursor with hold for select id from %1 where id >= $1")
                                .arg(table());
    const PgResult first = session->executeThen(declare, {{1, otInteger}}, QStringLiteral("fetch forward 10 from acc_pair"));
    ASSERT_EQ(first.rowCount(), 1);
    EXPECT_EQ(first.value(0, 0).toInt(), 1);
    EXPECT_FALSE(session->inTransaction());
    session->execute(QStringLiteral("close acc_pair"));

    const struct { const char* label; QString sql; QString followUp; } failing[] = {
        {"the first fails", QStringLiteral("insert into %1 (id) values (1)").arg(table()), QStringLiteral("select 1")},
        {"the second fails after a write", QStringLiteral("insert into %1 (id) values (2)").arg(table()), QStringLiteral("select 1 / 0")},
        {"the second fails after a declare", QStringLiteral("declare acc_gone cursor with hold for select 1"), QStringLiteral("select 1 / 0")},
    };
    for (const auto& c : failing) {
        EXPECT_THROW(session->executeThen(c.sql, {}, c.followUp), DatabaseError) << c.label;
        EXPECT_FALSE(session->inTransaction()) << c.label;
        EXPECT_EQ(selectValue(*session, QStringLiteral("select count(*) from %1").arg(table())).toInt(), 1) << c.label;
    }
    EXPECT_THROW(session->execute(QStringLiteral("fetch forward 1 from acc_gone")), DatabaseError);

    session->executeThen(QStringLiteral("select 1"), {}, QStringLiteral("insert into %1 (id) values (3)").arg(table()));
    EXPECT_TRUE(session->inTransaction());
    session->commit();
    EXPECT_EQ(committedRows(), 2);
}

TEST_F(SessionTest, RollbackToSavepointKeepsEarlierWork) {
    insert(1);
    session->savepoint(QStringLiteral("TDlgStep"));
    insert(2);
    insert(3);
    session->rollbackToSavepoint(QStringLiteral("tdlgstep"));
    insert(4);
    session->commit();
    auto other = connectedSession();
    EXPECT_EQ(selectValue(*other, QStringLiteral("select string_agg(id::text, ',' order by id) from %1").arg(table())).toString(),
              QStringLiteral("1,4"));

    for (const char* bad : {"a b", "x;drop table t", "", "1abc", "\"q\""})
        EXPECT_THROW(session->savepoint(QString::fromUtf8(bad)), Exception) << bad;
    insert(5);
    EXPECT_THROW(session->rollbackToSavepoint(QStringLiteral("never_set")), DatabaseError);
    EXPECT_TRUE(session->inTransaction());   // the failed rollback-to undid nothing
}

TEST_F(SessionTest, SessionSettingsSurviveRollbacks) {
    const struct { const char* setting; const char* value; } settings[] = {
        {"search_path", "public, oracle"},
        {"zyl.enabled_roles", "developer"},
        {"application_name", "Zylvard - Proeve"},
        {"zyl.nls_language", "NORWEGIAN"},
        {"lock_timeout", "5s"},
    };
    for (bool toSavepoint : {false, true}) {
        for (const auto& s : settings) {
            if (toSavepoint) session->savepoint(QStringLiteral("before_setting"));
            session->execute(QStringLiteral("select set_config($1, $2, false)"),
                             {{QString::fromUtf8(s.setting), otString}, {QString::fromUtf8(s.value), otString}});
            insert(1);
            if (toSavepoint) session->rollbackToSavepoint(QStringLiteral("before_setting"));
            else session->rollback();
            EXPECT_EQ(session->execute(QStringLiteral("select current_setting($1)"), {{QString::fromUtf8(s.setting), otString}})
                          .value(0, 0).toString(),
                      QString::fromUtf8(s.value))
                << s.setting << (toSavepoint ? " (savepoint)" : " (rollback)");
            EXPECT_FALSE(session->inTransaction()) << s.setting;
        }
        session->execute(QStringLiteral("select set_config('search_path', '\"$user\", zyl_metadata, public, oracle', false)"));
        session->commit();
    }
}

TEST_F(SessionTest, BreakExecutionFromAnotherThreadCancelsAndTheTransactionGoesOn) {
    insert(1);
    // The statement waits for a lock another session holds, so only a cancel ends it.
    const QString key = QStringLiteral("hashtext('%1')").arg(testsupport::uniqueName(QStringLiteral("acc_session_break")));
    const QString lock = QStringLiteral("select pg_advisory_xact_lock(%1)").arg(key);
    auto locker = connectedSession();
    locker->execute(QStringLiteral("select pg_advisory_lock(%1)").arg(key));
    std::atomic<bool> done{false};
    int code = -1;
    std::thread worker([&] {
        try {
            session->execute(lock);
        } catch (const DatabaseError& e) {
            code = e.errorCode();
        }
        done = true;
    });
    // Breaks again until it lands: the first may come before the statement is sent.
    for (QDeadlineTimer patience(testsupport::kPatienceMs); !done && !patience.hasExpired();) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        session->breakExecution();
    }
    const bool endedWhileLocked = done;
    // Lets a statement the break missed end, so that the thread can be joined.
    locker->execute(QStringLiteral("select pg_advisory_unlock(%1)").arg(key));
    worker.join();
    EXPECT_TRUE(endedWhileLocked);
    EXPECT_EQ(code, kCancelledErrorCode);
    EXPECT_TRUE(session->inTransaction());
    insert(2);
    session->commit();
    EXPECT_EQ(committedRows(), 2);
    session->breakExecution();   // nothing runs: no effect
    EXPECT_EQ(selectValue(*session, QStringLiteral("select 1")).toInt(), 1);
}

// A statement that opens the block runs without the statement savepoint (its write takes
// the transaction's one id, where under a savepoint it takes a second), yet counts as
// pending work; its failure, a cancel's included, ends only that block.
TEST_F(SessionTest, AStatementThatOpensTheBlockNeedsNoSavepoint) {
    session->execute(QStringLiteral("create function pg_temp.zyl_xid_locks() returns bigint language plpgsql as $$ "
                                    "begin insert into %1 (id) values (7); return (select count(*) from pg_locks "
                                    "where locktype = 'transactionid' and pid = pg_backend_pid()); end $$")
                         .arg(table()));
    session->commit();
    const struct { const char* label; bool blockOpenFirst; int idLocks; } cases[] = {
        {"the statement opens the block", false, 1},
        {"the block is open already", true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.blockOpenFirst) selectValue(*session, QStringLiteral("select 1"));
        EXPECT_EQ(selectValue(*session, QStringLiteral("select pg_temp.zyl_xid_locks()")).toInt(), c.idLocks);
        EXPECT_TRUE(session->inTransaction());
        session->rollback();
    }

    try {
        session->execute(QStringLiteral("select 1 / 0"));
        ADD_FAILURE() << "no error";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.sqlState(), QStringLiteral("22012"));
    }
    EXPECT_FALSE(session->inTransaction());

    std::atomic<bool> done{false};
    int code = -1;
    std::thread worker([&] {
        try {
            session->execute(QStringLiteral("insert into %1 (id) select 8 from pg_sleep(30)").arg(table()));
        } catch (const DatabaseError& e) {
            code = e.errorCode();
        }
        done = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] {
        session->breakExecution();
        return done.load();
    }, testsupport::kPatienceMs));
    worker.join();
    EXPECT_EQ(code, kCancelledErrorCode);
    EXPECT_FALSE(session->inTransaction());
    insert(3);
    session->commit();
    EXPECT_EQ(committedRows(), 1);
}

// A cursor closed while a block is open goes with the session's next statement (a search
// closes the last one's cursor and declares its own in one round trip), or before the
// block ends: a holdable cursor left open at a commit would be computed to its end.
TEST_F(SessionTest, ACursorClosedInAnOpenBlockGoesWithTheNextStatement) {
    const auto declare = [&](const char* name) {
        session->execute(QStringLiteral("declare %1 no scroll cursor with hold for select g from generate_series(1, 1000) g")
                             .arg(QLatin1String(name)));
    };
    const auto open = [&] {
        return selectValue(*session, QStringLiteral("select string_agg(name, ',' order by name) from pg_cursors "
                                                    "where name like 'zyl_probe_%'"))
            .toString();
    };
    declare("zyl_probe_a");
    declare("zyl_probe_b");
    const unsigned long long sent = session->statementCount();
    session->closeCursor(QStringLiteral("zyl_probe_a"));
    EXPECT_EQ(session->statementCount(), sent);
    EXPECT_EQ(open(), QStringLiteral("zyl_probe_b"));

    // One gone already fails neither the statement nor the other close.
    session->execute(QStringLiteral("close zyl_probe_b"));
    declare("zyl_probe_c");
    session->closeCursor(QStringLiteral("zyl_probe_b"));
    session->closeCursor(QStringLiteral("zyl_probe_c"));
    EXPECT_EQ(open(), QString());
    EXPECT_FALSE(session->inTransaction());

    declare("zyl_probe_d");
    session->closeCursor(QStringLiteral("zyl_probe_d"));
    session->commit();
    EXPECT_EQ(open(), QString());

    // Outside a block the close goes at once.
    declare("zyl_probe_e");
    session->commit();
    const unsigned long long beforeClose = session->statementCount();
    session->closeCursor(QStringLiteral("zyl_probe_e"));
    EXPECT_EQ(session->statementCount(), beforeClose + 1);
    EXPECT_EQ(open(), QString());
}

// A statement sent a second time is prepared by name and runs so from then on. When the
// server loses the preparation (the user's SQL deallocates it, or the table changes the
// shape of the result), the statement runs unnamed again and the block keeps its work.
TEST_F(SessionTest, AStatementSentAgainRunsPreparedAndOutlivesItsPreparation) {
    const QString select = QStringLiteral("select * from %1 where id = $1").arg(table());
    const auto note = [&](int id) { return session->execute(select, {{id, otInteger}}).text(0, 1); };
    const auto preparedAs = [&] {
        return selectValue(*session, QStringLiteral("select name from pg_prepared_statements where statement = %1")
                                         .arg(session->quoteLiteral(select)))
            .toString();
    };
    session->execute(QStringLiteral("insert into %1 (id, note) values (1, 'en'), (2, 'to')").arg(table()));
    EXPECT_EQ(note(1), QStringLiteral("en"));
    EXPECT_EQ(preparedAs(), QString());
    EXPECT_EQ(note(2), QStringLiteral("to"));
    const QString name = preparedAs();
    ASSERT_FALSE(name.isEmpty());
    EXPECT_EQ(note(1), QStringLiteral("en"));

    session->execute(QStringLiteral("deallocate ") + name);
    EXPECT_EQ(note(2), QStringLiteral("to"));
    EXPECT_EQ(note(1), QStringLiteral("en"));
    EXPECT_FALSE(preparedAs().isEmpty());

    session->execute(QStringLiteral("alter table %1 add column extra text default 'x'").arg(table()));
    const PgResult widened = session->execute(select, {{2, otInteger}});
    EXPECT_EQ(widened.columnCount(), 3);
    EXPECT_EQ(widened.text(0, 2), QStringLiteral("x"));

    // A text the server refuses fails at its prepare as it did unnamed, each time.
    for (int i = 0; i < 3; ++i) {
        try {
            session->execute(QStringLiteral("select * from no_such_table_here where id = $1"), {{i, otInteger}});
            ADD_FAILURE() << "run " << i << ": no error";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.sqlState(), QStringLiteral("42P01")) << i;
        }
    }
    EXPECT_TRUE(session->inTransaction());
    EXPECT_EQ(note(1), QStringLiteral("en"));
    session->rollback();   // the table as the other tests know it
}

// Past the limit the statement used longest ago is deallocated with the next statement;
// the deallocate is the session's own, never in the log of what callers sent.
TEST_F(SessionTest, PreparedStatementsPastTheLimitAreDeallocated) {
    QList<QByteArray> logged;
    session->setStatementLog([&](const SentStatement& s) { logged.append(s.sql); });
    int asked = 0;   // a text of its own each time, never prepared itself
    const auto ours = [&] {
        return selectValue(*session, QStringLiteral("select count(*) /* %1 */ from pg_prepared_statements "
                                                    "where name like 'zyl\\_q%'")
                                         .arg(++asked))
            .toInt();
    };
    const auto sum = [&](int i) {
        return session->execute(QStringLiteral("select $1::integer + %1").arg(i), {{1, otInteger}}).value(0, 0).toInt();
    };
    for (int i = 0; i <= 100; ++i) {
        EXPECT_EQ(sum(i), i + 1);
        EXPECT_EQ(sum(i), i + 1);
    }
    EXPECT_EQ(ours(), 100);
    EXPECT_EQ(sum(0), 1);
    EXPECT_EQ(sum(0), 1);
    EXPECT_EQ(ours(), 100);
    session->setStatementLog({});
    EXPECT_FALSE(std::any_of(logged.begin(), logged.end(), [](const QByteArray& sql) { return sql.startsWith("deallocate"); }));
    EXPECT_EQ(logged.size(), 2 * 101 + 2 + 2);
}

// Inside a stop span a Stop that falls between two statements ends the work: the next
// statement fails as cancelled without running, and the ones after it run (a cursor
// still gets closed). Outside a span such a Stop does nothing.
TEST_F(SessionTest, AStopBetweenTheStatementsOfAStopSpanFailsTheNextOneOnly) {
    insert(1);
    {
        Session::StopSpan span(*session);
        EXPECT_EQ(selectValue(*session, QStringLiteral("select 1")).toInt(), 1);
        session->breakExecution();
        int code = 0;
        try {
            insert(2);
        } catch (const DatabaseError& e) {
            code = e.errorCode();
        }
        EXPECT_EQ(code, kCancelledErrorCode);
        EXPECT_EQ(selectValue(*session, QStringLiteral("select 2")).toInt(), 2);
        session->breakExecution();
    }
    // The span is over: what it kept is gone with it.
    insert(3);
    EXPECT_TRUE(session->inTransaction());
    session->commit();
    EXPECT_EQ(committedRows(), 2);
}

// Cancels sent at any moment stop at most the statement that runs: the session's own
// commands around it never fail, so the transaction and its earlier work survive. Every
// tenth statement cannot end by itself, so it proves on any machine that a cancel reaches
// a running statement: the canceller stops it once the server shows it sleeping. The short
// ones between take cancels at random moments: in them, before and after them, and in
// the session's own commands; how many of those land depends on the machine.
TEST_F(SessionTest, CancelsAtAnyMomentStopOnlyTheRunningStatement) {
    insert(1);
    const QString shortInsert = QStringLiteral("insert into %1 (id) select $1 from pg_sleep(0.003)").arg(table());
    const QString endlessInsert = QStringLiteral("insert into %1 (id) select $1 from pg_sleep(60)").arg(table());
    auto observer = connectedSession();
    const auto endlessIsSleeping = [&] {
        const bool sleeping = observer->execute(QStringLiteral("select count(*) from pg_stat_activity where pid = $1 "
                                                               "and wait_event = 'PgSleep' and query like '%pg_sleep(60)%'"),
                                                {{session->backendPid(), otInteger}})
                                  .value(0, 0)
                                  .toInt() == 1;
        observer->rollback();   // a fresh snapshot of the activity next time
        return sleeping;
    };
    std::atomic<bool> stop{false};
    std::atomic<bool> endless{false};
    std::thread canceller([&] {
        for (int pause = 0; !stop; pause = (pause + 1) % 4) {
            if (!endless || endlessIsSleeping()) session->breakExecution();
            std::this_thread::sleep_for(std::chrono::microseconds(500 * pause));
        }
    });
    int inserted = 1;
    std::vector<int> endlessNotCancelled;
    QStringList otherErrors;
    for (int id = 2; id <= 200; ++id) {
        endless = id % 10 == 0;
        try {
            session->execute(endless ? endlessInsert : shortInsert, {{id, otInteger}});
            ++inserted;
            if (endless) endlessNotCancelled.push_back(id);
        } catch (const DatabaseError& e) {
            if (e.errorCode() != kCancelledErrorCode) otherErrors.append(e.message());
        }
    }
    stop = true;
    canceller.join();
    EXPECT_EQ(otherErrors, QStringList());
    EXPECT_EQ(endlessNotCancelled, std::vector<int>());
    EXPECT_TRUE(session->inTransaction());
    session->commit();
    EXPECT_EQ(committedRows(), inserted);
}

TEST_F(SessionTest, TwoThreadsShareOneSession) {
    auto work = [&](int base, bool& allRight) {
        allRight = true;
        for (int i = 0; i < 40; ++i) {
            Query q;
            q.setSession(session.get());
            q.setSql(QStringLiteral("select :n * 2"));
            q.declareVariable(QStringLiteral("n"), otInteger);
            q.setVariable(QStringLiteral("n"), base + i);
            q.execute();
            allRight = allRight && q.fieldAsInteger(0) == 2 * (base + i);
            insert(base + i);
        }
    };
    bool first = false, second = false;
    std::thread a([&] { work(1000, first); });
    std::thread b([&] { work(2000, second); });
    a.join();
    b.join();
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    EXPECT_EQ(selectValue(*session, QStringLiteral("select count(*) from %1").arg(table())).toInt(), 80);
}

// With work open, the first call after the loss raises it, once, in the program's words
// with the server's text after; the next connects anew and the lost work stays lost.
TEST_F(SessionTest, ALostConnectionMakesEveryCallRaise) {
    const struct {
        const char* name;
        std::function<void(Session&)> call;
    } calls[] = {
        {"execute", [](Session& s) { s.execute(QStringLiteral("select 1")); }},
        {"commit", [](Session& s) { s.commit(); }},
        {"rollback", [](Session& s) { s.rollback(); }},
        {"inTransaction", [](Session& s) { s.inTransaction(); }},
        {"savepoint", [](Session& s) { s.savepoint(QStringLiteral("sp")); }},
        {"describe", [](Session& s) { s.describe(QStringLiteral("select 1")); }},
    };
    int id = 0;
    for (const auto& c : calls) {
        SCOPED_TRACE(c.name);
        insert(++id);
        const unsigned lostSerial = session->connectionSerial();
        endBackend(*session);
        EXPECT_FALSE(session->checkConnection());
        EXPECT_TRUE(session->isConnected());
        try {
            c.call(*session);
            ADD_FAILURE() << "the lost work was not raised";
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.message().startsWith(u"Forbindelsen til databasen ble brutt. Endringar som ikkje var lagra"))
                << e.what();
            EXPECT_TRUE(e.message().contains(u"terminating connection")) << e.what();
            EXPECT_TRUE(e.connectionLost());
        }
        EXPECT_TRUE(session->lostWithWork(lostSerial));
        EXPECT_FALSE(session->inTransaction());   // a question does not connect anew
        session->commit();                        // nor does a commit with nothing to commit
        EXPECT_EQ(selectValue(*session, QStringLiteral("select 1")).toInt(), 1);
        EXPECT_EQ(session->connectionSerial(), lostSerial + 1);
        EXPECT_FALSE(session->inTransaction());
        session->commit();
        EXPECT_EQ(committedRows(), 0) << "the lost row came back";
    }
}

// Without work open, the first call connects anew and runs, with the settings the lost
// connection had committed; a new logon that fails says so, and the next call tries again.
TEST_F(SessionTest, LogOnAfterALostConnectionConnectsAnew) {
    session->execute(QStringLiteral("select set_config('application_name', 'Zylvard - Proeve', false)"));
    session->execute(QStringLiteral("set search_path = demo, zyl_metadata, public, oracle"));
    session->commit();
    int logons = 0;
    session->afterLogOn = [&](Session*) { ++logons; };
    int renewed = 0;
    QObject::connect(session.get(), &Session::connectionRenewed, [&] { ++renewed; });
    const int lost = session->backendPid();
    const unsigned serial = session->connectionSerial();
    endBackend(*session);
    EXPECT_FALSE(session->checkConnection());
    EXPECT_EQ(logons, 0) << "checkConnection connected anew";

    const PgResult r = session->execute(QStringLiteral(
        "select pg_backend_pid(), current_setting('application_name'), current_setting('search_path')"));
    EXPECT_NE(r.value(0, 0).toInt(), lost);
    EXPECT_EQ(r.value(0, 0).toInt(), session->backendPid());
    EXPECT_EQ(r.text(0, 1), u"Zylvard - Proeve");
    EXPECT_EQ(r.text(0, 2), u"demo, zyl_metadata, public, oracle");
    EXPECT_EQ(logons, 1);
    EXPECT_EQ(renewed, 1);
    EXPECT_EQ(session->connectionSerial(), serial + 1);
    EXPECT_FALSE(session->lostWithWork(serial));

    // The server refuses the new logon: said so, and tried again at the next call.
    session->commit();
    session->setLogonPassword(QStringLiteral("wrong"));
    endBackend(*session);
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            session->execute(QStringLiteral("select 1"));
            ADD_FAILURE() << "logged on with a wrong password";
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.message().startsWith(u"Forbindelsen til databasen ble brutt, og ny pålogging lyktes ikke"))
                << e.what();
            EXPECT_TRUE(e.message().contains(u"password authentication failed")) << e.what();
        }
    }
    session->setLogonPassword(QStringLiteral("demo"));
    EXPECT_EQ(selectValue(*session, QStringLiteral("select 2")).toInt(), 2);
    EXPECT_EQ(logons, 2);

    // Asked to log on, a session whose connection went connects anew too; a sound one stays.
    endBackend(*session);
    session->logOn();
    EXPECT_EQ(logons, 3);
    session->logOn();
    EXPECT_EQ(logons, 3);
}

// A statement the loss cuts off raises it once and is not sent again; the next connects anew.
TEST_F(SessionTest, AStatementCutOffByTheLossRaisesItOnceAndTheNextConnectsAnew) {
    const int pid = session->backendPid();
    std::optional<DatabaseError> raised;
    std::thread running([&] {
        try {
            session->execute(QStringLiteral("select pg_sleep(600)"));
        } catch (const DatabaseError& e) {
            raised = e;
        }
    });
    auto killer = connectedSession();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            killer->execute(QStringLiteral("select pg_stat_clear_snapshot()"));   // read once a block
            return selectValue(*killer, QStringLiteral("select count(*) from pg_stat_activity where pid = %1 "
                                                       "and state = 'active' and query like '%%pg_sleep%%'")
                                            .arg(pid))
                       .toInt()
                   == 1;
        },
        testsupport::kPatienceMs));
    killer->execute(QStringLiteral("select pg_terminate_backend($1, 10000)"), {{pid, otInteger}});
    running.join();
    ASSERT_TRUE(raised.has_value());
    EXPECT_TRUE(raised->message().startsWith(u"Forbindelsen til databasen ble brutt.")) << raised->what();
    EXPECT_TRUE(raised->connectionLost());
    EXPECT_EQ(selectValue(*session, QStringLiteral("select 3")).toInt(), 3);
    EXPECT_NE(session->backendPid(), pid);
}

TEST_F(SessionTest, ConnectionsAskForKeepalivesAndAUserTimeout) {
    PGconn* conn = openConnection(QStringLiteral("demo"), QStringLiteral("demo"),
                                  testsupport::conninfo().section(u' ', 0, 0));
    QMap<QString, QString> options;
    PQconninfoOption* info = PQconninfo(conn);
    for (PQconninfoOption* o = info; o->keyword; ++o)
        if (o->val) options.insert(QString::fromLatin1(o->keyword), QString::fromUtf8(o->val));
    PQconninfoFree(info);
    EXPECT_EQ(options.value(QStringLiteral("keepalives")), QStringLiteral("1"));
    EXPECT_EQ(options.value(QStringLiteral("keepalives_idle")), QStringLiteral("60"));
    EXPECT_FALSE(options.value(QStringLiteral("tcp_user_timeout")).isEmpty());
    EXPECT_EQ(options.value(QStringLiteral("connect_timeout")), QStringLiteral("10"));
    // Unnamed, the connection carries the program's name and process id.
    const PgResult name(PQexec(conn, "select current_setting('application_name')"));
    EXPECT_EQ(name.text(0, 0),
              QStringLiteral("%1 %2").arg(QCoreApplication::applicationName()).arg(QCoreApplication::applicationPid()));
    PQfinish(conn);
}

TEST_F(SessionTest, AStatementTimeoutHasItsOwnCodeAndUndoesOnlyItsStatement) {
    insert(1);
    session->execute(QStringLiteral("select set_config('statement_timeout', '100', false)"));
    try {
        session->execute(QStringLiteral("select pg_sleep(1)"));
        ADD_FAILURE() << "no timeout";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.errorCode(), kTimedOutErrorCode) << e.what();
        EXPECT_NE(e.errorCode(), kCancelledErrorCode);
        EXPECT_TRUE(e.timedOut());
        EXPECT_TRUE(e.message().contains(u"timeout")) << e.what();
    }
    session->execute(QStringLiteral("select set_config('statement_timeout', '0', false)"));
    EXPECT_TRUE(session->inTransaction());
    insert(2);
    session->commit();
    EXPECT_EQ(committedRows(), 2);
}

// The ended session is noticed without a statement of the caller's in between.
TEST_F(SessionTest, PendingChangesOfALostConnectionRaise) {
    insert(1);
    ASSERT_TRUE(session->inTransaction());
    auto killer = connectedSession();
    killer->execute(QStringLiteral("select pg_terminate_backend($1)"), {{session->backendPid(), otInteger}});
    bool raised = false;
    for (QDeadlineTimer deadline(testsupport::kPatienceMs); !deadline.hasExpired() && !raised;) {
        try {
            session->inTransaction();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } catch (const DatabaseError& e) {
            raised = !e.message().isEmpty();
        }
    }
    EXPECT_TRUE(raised);
}

TEST_F(SessionTest, TheBusyCursorShowsOnlyWhileAStatementRunsOnTheGuiThread) {
    session->setSqlWaitCursor(true);
    std::atomic<bool> seen{false}, stop{false};
    std::thread watcher([&] {
        while (!stop) {
            if (QGuiApplication::overrideCursor()) seen = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    session->execute(QStringLiteral("select pg_sleep(0.5)"));
    stop = true;
    watcher.join();
    EXPECT_TRUE(seen);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    std::atomic<bool> done{false};
    bool shownForWorker = false;
    std::thread worker([&] {
        session->execute(QStringLiteral("select pg_sleep(0.3)"));
        done = true;
    });
    while (!done) shownForWorker = shownForWorker || QGuiApplication::overrideCursor();
    worker.join();
    EXPECT_FALSE(shownForWorker);
}

// The log sees the statements the callers' work sent, as sent, in order, and how they
// travelled: a follow-up and the statement after a deferred close in one round trip; a
// describe marked; the session's own guard, counts and settings never.
TEST_F(SessionTest, TheStatementLogSeesWhatTheCallersWorkSent) {
    std::vector<SentStatement> sent;
    session->setStatementLog([&](const SentStatement& s) { sent.push_back(s); });
    session->execute(QStringLiteral("select $1::int + 1"), {{41, otInteger}});
    session->executeThen(QStringLiteral("declare acc_log no scroll cursor with hold for select 1"), {},
                         QStringLiteral("fetch forward 5 from acc_log"));
    session->closeCursor(QStringLiteral("acc_log"));
    session->execute(QStringLiteral("select 2"));
    EXPECT_THROW(session->execute(QStringLiteral("select 1 / 0")), DatabaseError);
    session->savepoint(QStringLiteral("acc_mark"));
    session->rollbackToSavepoint(QStringLiteral("acc_mark"));
    session->describe(QStringLiteral("select $1::text"), {{QStringLiteral("x"), otString}});
    session->commit();
    session->executeUnguarded(QStringLiteral("select 3"));
    session->execute(QStringLiteral("select 4"));
    session->rollback();
    session->setStatementLog({});
    session->execute(QStringLiteral("select 5"));

    const struct { const char* sql; bool withPrevious; bool describeOnly; } expected[] = {
        {"select $1::int + 1", false, false},
        {"declare acc_log no scroll cursor with hold for select 1", false, false},
        {"fetch forward 5 from acc_log", true, false},
        {"close \"acc_log\"", false, false},
        {"select 2", true, false},
        {"select 1 / 0", false, false},
        {"savepoint \"acc_mark\"", false, false},
        {"rollback to savepoint \"acc_mark\"", false, false},
        {"select $1::text", false, true},
        {"commit", false, false},
        {"select 3", false, false},
        {"select 4", false, false},
        {"rollback", false, false},
    };
    ASSERT_EQ(sent.size(), std::size(expected));
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].sql, QByteArray(expected[i].sql)) << i;
        EXPECT_EQ(sent[i].withPrevious, expected[i].withPrevious) << expected[i].sql;
        EXPECT_EQ(sent[i].describeOnly, expected[i].describeOnly) << expected[i].sql;
    }
    ASSERT_EQ(sent[0].params.size(), 1u);
    EXPECT_EQ(sent[0].params[0].bytes, QByteArray("41"));
    EXPECT_NE(sent[0].params[0].type, 0u);
    ASSERT_EQ(sent[8].params.size(), 1u);
    EXPECT_EQ(sent[8].params[0].bytes, QByteArray("x"));
}

TEST_F(SessionTest, DisconnectRollsBack) {
    insert(1);
    session->logOff();
    EXPECT_EQ(committedRows(), 0);
    EXPECT_NO_THROW(session->commit());   // nothing open
}

class SessionConnectAhead : public ::testing::Test {
protected:
    void SetUp() override {
        observer = PQconnectdb(testsupport::conninfo().toUtf8().constData());
        ASSERT_EQ(PQstatus(observer), CONNECTION_OK) << PQerrorMessage(observer);
    }
    void TearDown() override { PQfinish(observer); }

    // Tagged, so the test finds the server process opened for it.
    std::unique_ptr<Session> taggedSession(const QString& password) {
        auto s = accesstest::newSession(password);
        s->setLogonDatabase(testsupport::conninfo() + QStringLiteral(" application_name=") + tag);
        return s;
    }
    // The server processes of the tag: their pids.
    QList<int> taggedBackends() {
        const QByteArray tagText = tag.toUtf8();
        const char* values[] = {tagText.constData()};
        PGresult* r = PQexecParams(observer, "select pid from pg_stat_activity where application_name = $1", 1,
                                   nullptr, values, nullptr, nullptr, 0);
        QList<int> pids;
        for (int row = 0; row < PQntuples(r); ++row)
            pids << QByteArray(PQgetvalue(r, row, 0)).toInt();
        PQclear(r);
        return pids;
    }

    const QString tag = testsupport::uniqueName(QStringLiteral("ahead"));
    PGconn* observer = nullptr;
};

TEST_F(SessionConnectAhead, TheLogonTakesTheConnectionMadeAheadAndRunsItsHandlers) {
    auto s = taggedSession(QStringLiteral("demo"));
    int afterLogOnCalls = 0;
    s->afterLogOn = [&](Session*) { ++afterLogOnCalls; };
    s->connectAhead();
    EXPECT_FALSE(s->isConnected());
    EXPECT_EQ(afterLogOnCalls, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return taggedBackends().size() == 1; }, testsupport::kPatienceMs));
    const int opened = taggedBackends().value(0);

    s->logOn();
    EXPECT_TRUE(s->isConnected());
    EXPECT_EQ(s->backendPid(), opened);
    EXPECT_EQ(afterLogOnCalls, 1);
    EXPECT_EQ(selectValue(*s, QStringLiteral("select session_user")).toString(), QStringLiteral("demo"));
    EXPECT_EQ(taggedBackends(), QList<int>{opened});
}

TEST_F(SessionConnectAhead, AChangedOrFailedLogonMakesItsOwnAttemptAndNothingIsLeftOpen) {
    struct Case {
        const char* name;
        const char* aheadPassword;
        const char* logonPassword;
    };
    const Case cases[] = {
        {"the password changed to a wrong one after", "demo", "wrong"},
        {"the attempt ahead failed", "wrong", "wrong"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = taggedSession(QString::fromLatin1(c.aheadPassword));
        const std::shared_future<void> loggedOn = s->connectAhead();
        // Done, failed or not: an attempt waiting for it goes on.
        ASSERT_EQ(loggedOn.wait_for(std::chrono::milliseconds(testsupport::kPatienceMs)), std::future_status::ready);
        s->setLogonPassword(QString::fromLatin1(c.logonPassword));
        try {
            s->logOn();
            ADD_FAILURE() << "logged on with a wrong password";
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.message().contains(u"password authentication failed for user \"demo\"")) << e.what();
        }
        EXPECT_FALSE(s->isConnected());
        ASSERT_TRUE(QTest::qWaitFor([&] { return taggedBackends().isEmpty(); }, testsupport::kPatienceMs));
    }
}

// Logons take their turns on the server: an attempt after another waits for its logon.
TEST_F(SessionConnectAhead, AnAttemptAfterAnotherLogsOnOnlyOnceThatOneIsDone) {
    std::promise<void> first;
    auto s = taggedSession(QStringLiteral("demo"));
    const std::shared_future<void> loggedOn = s->connectAhead(first.get_future().share());
    QTest::qWait(300);
    EXPECT_TRUE(taggedBackends().isEmpty());
    EXPECT_EQ(loggedOn.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

    first.set_value();
    ASSERT_EQ(loggedOn.wait_for(std::chrono::milliseconds(testsupport::kPatienceMs)), std::future_status::ready);
    ASSERT_EQ(taggedBackends().size(), 1);
    s->logOn();
    EXPECT_EQ(s->backendPid(), taggedBackends().value(0));
}

// The program starts its command line's logon before it makes any session.
TEST_F(SessionConnectAhead, AnAttemptMadeBeforeAnySessionGoesToTheFirstSessionThatConnectsAhead) {
    auto first = taggedSession(QStringLiteral("demo"));
    Session::connectAheadOfSessions(first->logonUsername(), first->logonPassword(), first->logonDatabase());
    ASSERT_TRUE(QTest::qWaitFor([&] { return taggedBackends().size() == 1; }, testsupport::kPatienceMs));
    const int opened = taggedBackends().value(0);

    first->connectAhead();
    first->logOn();
    EXPECT_EQ(first->backendPid(), opened);
    EXPECT_EQ(taggedBackends(), QList<int>{opened});

    // Taken once: the next session makes its own.
    auto second = taggedSession(QStringLiteral("demo"));
    second->connectAhead();
    second->logOn();
    EXPECT_NE(second->backendPid(), opened);
    EXPECT_EQ(taggedBackends().size(), 2);
}

TEST_F(SessionConnectAhead, AConnectionNobodyTookIsClosedWithItsSession) {
    auto s = taggedSession(QStringLiteral("demo"));
    s->connectAhead();
    ASSERT_TRUE(QTest::qWaitFor([&] { return taggedBackends().size() == 1; }, testsupport::kPatienceMs));
    s.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return taggedBackends().isEmpty(); }, testsupport::kPatienceMs));
}

} // namespace
