// The pipes that carry background work's progress: orafce keeps 30 of them and 30 kB for
// them and their messages, for the whole server. Pipes of connections that went without
// removing theirs, full of messages nobody reads, are given back at the next open,
// whoever made them, so no number of such jobs keeps the next from opening its pipe; and
// nobody can hold the turn the opens take.
#include "platform/DatabaseError.h"
#include "platform/Session.h"
#include "tests/support/Patience.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestSession.h"

#include <gtest/gtest.h>

#include <QTest>

#include <libpq-fe.h>

#include <vector>

namespace {

using platform::BoundValue;

QString valueOf(platform::Session& session, const QString& sql, const QList<BoundValue>& params = {}) {
    const platform::PgResult r = session.execute(sql, params);
    return r.rowCount() && !r.valueIsNull(0, 0) ? r.text(0, 0) : QStringLiteral("-");
}

// Fills the session's own pipe to its limit: what it holds unread.
void fillPipe(platform::Session& work) {
    for (int report = 0; report < 10; ++report) {
        work.execute(QStringLiteral("select zyl_background.pack_message(repeat('x', 200))"));
        ASSERT_EQ(valueOf(work, QStringLiteral("select zyl_background.send_message()")), "0");
    }
}

// The server's activity is read once a transaction, and the watcher's stays open while it
// polls: without a fresh read a backend still there at the first look stays there for
// ever, and one started since is gone at once.
void waitUntilGone(platform::Session& watcher, int pid) {
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            watcher.execute(QStringLiteral("select pg_stat_clear_snapshot()"));
            return valueOf(watcher, QStringLiteral("select count(*) from pg_stat_activity where pid = $1"), {BoundValue(pid)})
                   == "0";
        },
        testsupport::kPatienceMs));
}

TEST(BackgroundPipes, JobsWhoseReaderWentGiveTheirPipeBackAndTheNextOpens) {
    const std::unique_ptr<platform::Session> watcher = testsupport::connectedSession(QStringLiteral("zyltest"));
    // Twice what orafce holds, each pipe filled up to its limit and more.
    for (int job = 0; job < 60; ++job) {
        SCOPED_TRACE(job);
        const std::unique_ptr<platform::Session> work = testsupport::connectedSession(QStringLiteral("demo"));
        const QString pipe = valueOf(*work, QStringLiteral("select zyl_background.open_pipe()"));
        ASSERT_EQ(pipe, valueOf(*work, QStringLiteral("select zyl_background.get_pipename()")));
        // A pipe holds a few messages, never all the server's room for them; a report more
        // waits for a reader (here a statement time-out ends the wait), never lost.
        fillPipe(*work);
        if (job == 0) {
            work->execute(QStringLiteral("set statement_timeout = '300ms'"));
            EXPECT_EQ(testsupport::failure(*work, QStringLiteral("select zyl_background.pack_message('x'::text), "
                                                                 "zyl_background.send_message()"))
                          .first,
                      QStringLiteral("57014"));
            work->execute(QStringLiteral("reset statement_timeout"));
        }
        if (job % 3 == 0) {
            // The work ended normally: its end removes the pipe.
            valueOf(*work, QStringLiteral("select zyl_background.close_pipe()"));
            EXPECT_FALSE(testsupport::pipeExists(pipe));
            continue;
        }
        // The reader and the work went without a word; once their backend is gone the next
        // open takes their pipe and messages away.
        const int pid = work->backendPid();
        work->rollback();
        work->logOff();
        waitUntilGone(*watcher, pid);
    }
    const std::unique_ptr<platform::Session> next = testsupport::connectedSession(QStringLiteral("demo"));
    EXPECT_EQ(valueOf(*next, QStringLiteral("select zyl_background.open_pipe() = zyl_background.get_pipename()")), "t");
    valueOf(*next, QStringLiteral("select zyl_background.close_pipe()"));
}

// Starts a job of demo's whose pipe holds its most unread reports and whose next report
// waits for room; it waits when this returns.
void startReportWaitingForRoom(PGconn*& work) {
    work = PQconnectdb(testsupport::conninfo().toUtf8().constData());
    ASSERT_EQ(PQstatus(work), CONNECTION_OK) << PQerrorMessage(work);
    auto run = [&](const char* sql) {
        PGresult* r = PQexec(work, sql);
        const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
        PQclear(r);
        return ok;
    };
    ASSERT_TRUE(run("select zyl_background.open_pipe()")) << PQerrorMessage(work);
    for (int report = 0; report < 10; ++report)
        ASSERT_TRUE(run("select zyl_background.pack_message(repeat('x', 200)), zyl_background.send_message()"));
    ASSERT_EQ(PQsendQuery(work, "select zyl_background.pack_message('x'::text), zyl_background.send_message()"), 1);
    // What a backend waits for shows to its own login only.
    const std::unique_ptr<platform::Session> sameLogin = testsupport::connectedSession(QStringLiteral("demo"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            sameLogin->execute(QStringLiteral("select pg_stat_clear_snapshot()"));
            return valueOf(*sameLogin, QStringLiteral("select count(*) from pg_stat_activity where pid = $1 and wait_event = 'PgSleep'"),
                           {BoundValue(PQbackendPID(work))}) == "1";
        },
        testsupport::kPatienceMs));
}

// A report waiting for room ends with its program: the server finds the connection gone
// and ends the work, so no job of a program that crashed waits for a reader for ever.
TEST(BackgroundPipes, AReportWaitingForRoomEndsWhenItsProgramGoes) {
    const std::unique_ptr<platform::Session> watcher = testsupport::connectedSession(QStringLiteral("zyltest"));
    PGconn* work = nullptr;
    ASSERT_NO_FATAL_FAILURE(startReportWaitingForRoom(work));
    const int pid = PQbackendPID(work);
    PQfinish(work); // the program gone, as in a crash: the backend is told nothing
    waitUntilGone(*watcher, pid);
}

// Whoever gives back the pipes of connections that went may have read the server's
// activity long before in its transaction: a report waiting for room runs in one for as
// long as it waits, and an open may follow other reads. A connection started since is
// alive all the same: its pipe stays, and its reports arrive, all of them and in order.
enum class Cleaner { WaitingReport, OpenLateInItsTransaction };

class BackgroundPipesCleanUp : public ::testing::TestWithParam<Cleaner> {};

TEST_P(BackgroundPipesCleanUp, TakesNoPipeOfAConnectionStartedSinceItsTransactionBegan) {
    PGconn* waiting = nullptr;
    std::unique_ptr<platform::Session> opener;
    if (GetParam() == Cleaner::WaitingReport) {
        ASSERT_NO_FATAL_FAILURE(startReportWaitingForRoom(waiting));
    } else {
        opener = testsupport::connectedSession(QStringLiteral("demo"));
        valueOf(*opener, QStringLiteral("select count(*) from pg_stat_activity"));
    }

    const std::unique_ptr<platform::Session> job = testsupport::connectedSession(QStringLiteral("demo"));
    const QString pipe = valueOf(*job, QStringLiteral("select zyl_background.open_pipe()"));
    QStringList sent;
    for (int report = 1; report <= 3; ++report) {
        job->execute(QStringLiteral("select zyl_background.pack_message(%1::numeric), "
                                    "zyl_background.pack_message('report %1'::text)").arg(report));
        ASSERT_EQ(valueOf(*job, QStringLiteral("select zyl_background.send_message()")), "0");
        sent << QStringLiteral("%1|report %1").arg(report);
    }

    if (waiting) {
        // The waiting report gives back pipes about once a second: a pipe whose
        // connection went shows when it has done so since the job's reports went.
        const std::unique_ptr<platform::Session> gone = testsupport::connectedSession(QStringLiteral("demo"));
        const QString left = valueOf(*gone, QStringLiteral("select zyl_background.open_pipe()"));
        gone->logOff();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !testsupport::pipeExists(left); }, testsupport::kPatienceMs));
    } else {
        valueOf(*opener, QStringLiteral("select zyl_background.open_pipe()"));
        valueOf(*opener, QStringLiteral("select zyl_background.close_pipe()"));
    }

    const std::unique_ptr<platform::Session> reader = testsupport::connectedSession(QStringLiteral("demo"));
    EXPECT_EQ(testsupport::pipeMessages(*reader, pipe), sent);
    valueOf(*job, QStringLiteral("select zyl_background.close_pipe()"));
    if (waiting) {
        PGcancel* cancel = PQgetCancel(waiting);
        char reason[256];
        EXPECT_EQ(PQcancel(cancel, reason, sizeof reason), 1) << reason;
        PQfreeCancel(cancel);
        while (PGresult* r = PQgetResult(waiting))
            PQclear(r);
        PQclear(PQexec(waiting, "select zyl_background.close_pipe()"));
        PQfinish(waiting);
    }
}

INSTANTIATE_TEST_SUITE_P(BackgroundPipes, BackgroundPipesCleanUp,
                         ::testing::Values(Cleaner::WaitingReport, Cleaner::OpenLateInItsTransaction),
                         [](const auto& info) {
                             return info.param == Cleaner::WaitingReport ? "WaitingReport" : "OpenLateInItsTransaction";
                         });

// Another login's connections each open a pipe and end without removing them: the next
// job, of a login of its own, opens all the same, and none of theirs is left. They take
// the server's pipes up to 18 of its 25, so other programs' jobs starting meanwhile
// still find room, and at least three even when others hold those 18 (another run of
// this test on the instance); they end at once.
TEST(BackgroundPipes, PipesLeftByAnotherLoginsEndedConnectionsDoNotStopAJob) {
    const std::unique_ptr<platform::Session> watcher = testsupport::connectedSession(QStringLiteral("zyltest"));
    const QString inUse = QStringLiteral("select count(*) from dbms_pipe.db_pipes");
    std::vector<std::unique_ptr<platform::Session>> others;
    QStringList left;
    while (left.size() < 3 || valueOf(*watcher, inUse).toInt() < 18) {
        others.push_back(testsupport::connectedSession(QStringLiteral("zyltest")));
        left << valueOf(*others.back(), QStringLiteral("select zyl_background.open_pipe()"));
    }
    QList<int> pids;
    for (const auto& other : others) {
        pids << other->backendPid();
        other->logOff();
    }
    for (const int pid : std::as_const(pids))
        waitUntilGone(*watcher, pid);
    const std::unique_ptr<platform::Session> job = testsupport::connectedSession(QStringLiteral("zylgjest"));
    EXPECT_EQ(valueOf(*job, QStringLiteral("select zyl_background.open_pipe() = zyl_background.get_pipename()")), "t");
    for (const QString& pipe : std::as_const(left))
        EXPECT_FALSE(testsupport::pipeExists(pipe)) << pipe.toStdString();
    valueOf(*job, QStringLiteral("select zyl_background.close_pipe()"));
}

// The opens take their turn by a row of a table only the routine reaches: a login holding
// the advisory key of earlier versions stops nothing, and no login can take the row.
TEST(BackgroundPipes, NoLoginHoldsTheTurnOfTheOpens) {
    const std::unique_ptr<platform::Session> holder = testsupport::connectedSession(QStringLiteral("zylgjest"));
    holder->execute(QStringLiteral("select pg_advisory_lock(7410, 65)"));
    EXPECT_EQ(testsupport::failure(*holder, QStringLiteral("select 1 from zyl_background.tur for update")).first,
              QStringLiteral("42501"));
    const std::unique_ptr<platform::Session> job = testsupport::connectedSession(QStringLiteral("demo"));
    // A wait for the key would end in a lock time-out here.
    job->execute(QStringLiteral("set lock_timeout = '2s'"));
    EXPECT_EQ(valueOf(*job, QStringLiteral("select zyl_background.open_pipe() = zyl_background.get_pipename()")), "t");
    valueOf(*job, QStringLiteral("select zyl_background.close_pipe()"));
    holder->execute(QStringLiteral("select pg_advisory_unlock_all()"));
}

} // namespace
