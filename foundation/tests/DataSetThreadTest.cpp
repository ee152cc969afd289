// Searches opened on the worker thread, against the real database: completion on
// the main thread, one search per session, Stop, and failures that must not pass
// for success.
#include "foundation/ZylDataSetThread.h"
#include "platform/DataSet.h"
#include "platform/Exception.h"
#include "platform/Field.h"
#include "platform/PgResult.h"
#include "platform/Session.h"
#include "platform/SessionWorker.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"

#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <thread>

using platform::DataSet;
using platform::Session;

namespace {

// Compared whole in two places: a start while another search runs, and a start from inside a
// completion callback.
const QString refusal = QStringLiteral("Kan ikkje starte søk før det forrige er avslutta eller avbrutt");

// What the completion callback saw.
struct Outcome {
    bool done = false;
    bool failed = false;
    // A finished search gives 0 or 1, so -1 shows that no callback has written here.
    int returnValue = -1;
    QString errorMessage;
    // Has to be read inside the callback, because the session is free again as soon as the
    // callback has returned.
    bool searchingDuringCallback = false;
    bool activeDuringCallback = false;
};

// The callback keeps a reference, so the outcome must live until the search has ended. What the
// sender knows is copied while the callback runs, and the sender itself is not kept.
TZylDataSetThreadDoneEvent recordInto(Outcome& outcome) {
    return [&outcome](TZYLDataSetThread* sender) {
        // May be set before the rest: the callback runs on the main thread, where waitFor looks at
        // it, so nobody sees a half-filled outcome.
        outcome.done = true;
        outcome.failed = sender->Failed();
        outcome.returnValue = sender->ReturnValue();
        outcome.errorMessage = sender->ErrorMessage();
        outcome.searchingDuringCallback = IsSessionSearching(sender->DataSet()->session());
        outcome.activeDuringCallback = sender->DataSet()->isActive();
    };
}

// Turns a raised message into a value to compare. A call that raises nothing gives a text no real
// message equals, so the comparison fails with a readable reason. Exceptions of other types pass
// through.
QString raisedBy(const std::function<void()>& call) {
    try {
        call();
    } catch (const platform::Exception& e) {
        return e.message();
    }
    return QStringLiteral("<nothing raised>");
}

class DataSetThread : public ::testing::Test {
protected:
    void SetUp() override { session = testsupport::connectedSession(); }

    // Prepares the dataset without opening it. It points at a session it does not own, so the
    // tests keep it in a local variable, which goes before the fixture's session.
    std::unique_ptr<DataSet> dataSetOn(Session* s, const QString& sql = {}) {
        auto d = std::make_unique<DataSet>();
        d->setSession(s);
        d->setSql(sql);
        return d;
    }

    // The session's server process is asleep in pg_sleep, so a cancel hits the search. The
    // watcher's block may stay open between looks, and the server's activity is read once
    // a block.
    static bool sleepingOnServer(Session* watcher, Session* searcher) {
        watcher->execute(QStringLiteral("select pg_stat_clear_snapshot()"));
        // Asked through the watcher because the searcher is busy with its own statement; only the
        // process id is taken from the searcher. That id is unique, so the count is 0 or 1.
        const platform::PgResult r = watcher->execute(
            QStringLiteral("select count(*) from pg_stat_activity where pid = %1 and wait_event = 'PgSleep'")
                .arg(searcher->backendPid()));
        return r.value(0, 0).toInt() == 1;
    }

    // qWaitFor keeps the event loop running while it waits, which a plain sleep would not, and
    // completion has to reach this same thread. It gives false when the patience runs out, so
    // callers assert on it.
    static bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, testsupport::kPatienceMs); }

    std::unique_ptr<Session> session;
    testsupport::MessageRecorder messages;
};

TEST_F(DataSetThread, OpensOnTheWorkerAndReportsEveryFailure) {
    struct Case {
        const char* name;
        const char* sqlBefore;   // opened on the main thread first when not empty
        const char* newSql;
        bool failed;
        int value;               // first field of the first row when not failed
        const char* errorPart;
    };
    // An empty new text means that the dataset keeps the one it has: the second case opens "select
    // 3" again. The last case has neither text and must report a failure, since a dataset that
    // never ran could otherwise look like a search without hits.
    const Case cases[] = {
        {"new text replaces the old", "select 1 as n", "select 2 as n", false, 2, ""},
        {"empty text re-opens the existing one", "select 3 as n", "", false, 3, ""},
        {"server error", "", "select * from finst_ikkje_tabell", true, 0, "finst_ikkje_tabell"},
        {"no text at all is a failure, not an empty success", "", "", true, 0, "ingen SQL-tekst"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder gathers messages through the whole loop, so this marks where the case's own
        // begin. The third case leaves one box, and mid(1) in the fourth then gives only the new
        // one.
        const int boxesBefore = int(messages.messages().size());
        auto dataSet = dataSetOn(session.get(), QString::fromUtf8(c.sqlBefore));
        if (*c.sqlBefore)
            dataSet->open();
        Outcome outcome;
        OpenDataSetInThread(dataSet.get(), QString::fromUtf8(c.newSql), recordInto(outcome));
        ASSERT_TRUE(waitFor([&] { return outcome.done; }));

        // The session counts as searching until the callback has returned, so it is busy inside
        // the callback and free right after the wait.
        EXPECT_TRUE(outcome.searchingDuringCallback);
        EXPECT_FALSE(IsSessionSearching(session.get()));
        EXPECT_EQ(outcome.failed, c.failed);
        EXPECT_EQ(outcome.returnValue, c.failed ? 1 : 0);
        EXPECT_EQ(outcome.activeDuringCallback, !c.failed);
        const QStringList shown = messages.texts().mid(boxesBefore);
        if (c.failed) {
            EXPECT_TRUE(outcome.errorMessage.contains(QString::fromUtf8(c.errorPart))) << outcome.errorMessage.toStdString();
            // User and caller get the same text: one box, holding exactly what ErrorMessage() gave
            // the callback.
            EXPECT_EQ(shown, QStringList{outcome.errorMessage});
        } else {
            EXPECT_EQ(dataSet->field(0)->asInteger(), c.value);
            EXPECT_TRUE(shown.isEmpty());
        }
    }
}

TEST_F(DataSetThread, OneSearchPerSessionAndStopCancelsIt) {
    // Serves twice: it runs the parallel search, and later it watches the first session's server
    // process.
    auto other = testsupport::connectedSession();
    // Opened before the search: nothing else may use the session while it runs.
    auto second = dataSetOn(session.get(), QStringLiteral("select 7 as n"));
    second->open();
    auto slow = dataSetOn(session.get());
    Outcome slowOutcome;
    OpenDataSetInThread(slow.get(), QStringLiteral("select pg_sleep(60) as s"), recordInto(slowOutcome));
    // Already true when the start returns, with no waiting in between, so a second start straight
    // afterwards meets a busy session.
    ASSERT_TRUE(IsSessionSearching(session.get()));

    // The same session is refused and the refused dataset is left as it was.
    EXPECT_EQ(raisedBy([&] { OpenDataSetInThread(second.get(), QStringLiteral("select 8 as n"), {}); }), refusal);
    EXPECT_TRUE(second->isActive());
    EXPECT_EQ(second->sql(), QStringLiteral("select 7 as n"));

    // Another session searches in parallel.
    auto parallel = dataSetOn(other.get());
    Outcome parallelOutcome;
    OpenDataSetInThread(parallel.get(), QStringLiteral("select 5 as n"), recordInto(parallelOutcome));
    ASSERT_TRUE(waitFor([&] { return parallelOutcome.done; }));
    EXPECT_FALSE(parallelOutcome.failed);
    EXPECT_EQ(parallel->field(0)->asInteger(), 5);
    // The short search finished while the 60-second one still runs, so sessions do not queue
    // behind each other.
    EXPECT_FALSE(slowOutcome.done);
    EXPECT_TRUE(IsSessionSearching(session.get()));

    // Stop.
    ASSERT_TRUE(waitFor([&] { return sleepingOnServer(other.get(), session.get()); }));
    session->breakExecution();
    ASSERT_TRUE(waitFor([&] { return slowOutcome.done; }));
    EXPECT_TRUE(slowOutcome.failed);
    EXPECT_EQ(slowOutcome.returnValue, 1);
    EXPECT_FALSE(slow->isActive());
    // Stopping is reported like any other failure, with one box. The list holds nothing else, so
    // the refused start and the parallel search showed none.
    EXPECT_EQ(messages.texts(), QStringList{slowOutcome.errorMessage});
    EXPECT_FALSE(IsSessionSearching(session.get()));
}

// A search wakes the session's worker instead of starting a thread; another session has
// a worker of its own, and a session that goes ends its worker (the fixture's teardown).
TEST_F(DataSetThread, SearchesOfASessionRunOnItsOneWorker) {
    auto other = testsupport::connectedSession();
    // A default thread id stands for no thread: the session has no worker until its first search.
    EXPECT_EQ(platform::sessionWorkerId(session.get()), std::thread::id());
    auto dataSet = dataSetOn(session.get());
    std::thread::id first;
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        Outcome outcome;
        OpenDataSetInThread(dataSet.get(), QStringLiteral("select %1 as n").arg(n), recordInto(outcome));
        ASSERT_TRUE(waitFor([&] { return outcome.done; }));
        EXPECT_FALSE(outcome.failed);
        EXPECT_EQ(dataSet->field(0)->asInteger(), n);
        if (n == 1)
            first = platform::sessionWorkerId(session.get());
        // The id kept from the first round must come back in rounds two and three; a thread
        // started per search would not be the session's lasting worker.
        EXPECT_EQ(platform::sessionWorkerId(session.get()), first);
    }
    // Rules out that the equal ids above were just the empty id, and the next line that the search
    // ran on the main thread.
    EXPECT_NE(first, std::thread::id());
    EXPECT_NE(first, std::this_thread::get_id());

    auto elsewhere = dataSetOn(other.get());
    Outcome outcome;
    OpenDataSetInThread(elsewhere.get(), QStringLiteral("select 9 as n"), recordInto(outcome));
    ASSERT_TRUE(waitFor([&] { return outcome.done; }));
    // Checked first, since a missing worker would also differ from the other session's.
    EXPECT_NE(platform::sessionWorkerId(other.get()), std::thread::id());
    EXPECT_NE(platform::sessionWorkerId(other.get()), first);
}

TEST_F(DataSetThread, CallbackCannotStartAnotherSearchOnTheSameSession) {
    auto dataSet = dataSetOn(session.get());
    QString refusedWith;
    bool done = false;
    OpenDataSetInThread(dataSet.get(), QStringLiteral("select 1 as n"), [&](TZYLDataSetThread* sender) {
        // Raised and caught inside the callback, so the refusal does not leave it and the first
        // search still completes normally.
        refusedWith = raisedBy([&] { OpenDataSetInThread(sender->DataSet(), QStringLiteral("select 2 as n"), {}); });
        done = true;
    });
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_EQ(refusedWith, refusal);
    EXPECT_TRUE(dataSet->isActive());
    // The refused text must not have touched the dataset: it still shows 1, not 2.
    EXPECT_EQ(dataSet->field(0)->asInteger(), 1);

    // Once the callback has returned the session may search again.
    Outcome next;
    OpenDataSetInThread(dataSet.get(), QStringLiteral("select 2 as n"), recordInto(next));
    ASSERT_TRUE(waitFor([&] { return next.done; }));
    EXPECT_EQ(dataSet->field(0)->asInteger(), 2);
}

TEST_F(DataSetThread, CallbackOfAReceiverThatIsGoneIsSkipped) {
    auto watcher = testsupport::connectedSession();
    auto dataSet = dataSetOn(session.get());
    // Stands in for the window that asked for the search. Passed as the last argument of the
    // start, it decides whether the callback may still be called.
    auto window = std::make_unique<QObject>();
    bool called = false;
    OpenDataSetInThread(dataSet.get(), QStringLiteral("select pg_sleep(60) as s"),
                        [&](TZYLDataSetThread*) { called = true; }, window.get());
    // Destroyed while the search is still running, so the completion finds its receiver gone.
    window.reset();
    ASSERT_TRUE(waitFor([&] { return sleepingOnServer(watcher.get(), session.get()); }));
    session->breakExecution();
    // The callback should not come, so there is no flag to wait for; the session becoming free
    // tells that the search has ended.
    ASSERT_TRUE(waitFor([&] { return !IsSessionSearching(session.get()); }));
    EXPECT_FALSE(called);
    // Only the callback is skipped: the failure is still shown to the user, once.
    EXPECT_EQ(messages.texts().size(), 1);
}

TEST_F(DataSetThread, StopLeavesTheSessionsUncommittedInsertAndTheSessionUsable) {
    auto watcher = testsupport::connectedSession();
    session->execute(QStringLiteral("create temp table stop_rows (n int)"));
    // Left uncommitted on purpose, so that stopping the search has something to lose.
    session->execute(QStringLiteral("insert into stop_rows values (1)"));
    auto slow = dataSetOn(session.get());
    Outcome outcome;
    OpenDataSetInThread(slow.get(), QStringLiteral("select pg_sleep(60) as s"), recordInto(outcome));
    ASSERT_TRUE(waitFor([&] { return sleepingOnServer(watcher.get(), session.get()); }));
    session->breakExecution();
    ASSERT_TRUE(waitFor([&] { return outcome.done; }));
    EXPECT_TRUE(outcome.failed);
    // Only the search's statement was undone.
    EXPECT_TRUE(session->inTransaction());
    // In PostgreSQL an error blocks the rest of its transaction unless a savepoint is returned to.
    // That this statement runs and finds the one row shows both that the session is usable and
    // that the insert is still there.
    EXPECT_EQ(session->execute(QStringLiteral("select count(*) from stop_rows")).value(0, 0).toInt(), 1);
}

// The server process ends under the search (a crashed or restarted server): the search
// fails with the server's message, shown once, and the session may be logged on anew.
TEST_F(DataSetThread, ASearchWhoseServerProcessEndsFailsReadably) {
    auto watcher = testsupport::connectedSession();
    auto slow = dataSetOn(session.get());
    Outcome outcome;
    OpenDataSetInThread(slow.get(), QStringLiteral("select pg_sleep(60) as s"), recordInto(outcome));
    ASSERT_TRUE(waitFor([&] { return sleepingOnServer(watcher.get(), session.get()); }));
    // The server waits up to 20000 ms for the process to be gone before it answers.
    watcher->execute(QStringLiteral("select pg_terminate_backend($1, 20000)"),
                     {platform::BoundValue(session->backendPid())});
    ASSERT_TRUE(waitFor([&] { return outcome.done; }));
    EXPECT_TRUE(outcome.failed);
    EXPECT_FALSE(outcome.errorMessage.isEmpty());
    EXPECT_EQ(messages.texts(), QStringList{outcome.errorMessage});
    EXPECT_FALSE(slow->isActive());
    EXPECT_FALSE(IsSessionSearching(session.get()));
    // The same session object logs on again, so the dataset that points at it can search anew
    // without being set up again.
    session->logOn();
    // The assignment empties the outcome and hands recordInto the same variable. Without it, done
    // would still be true from the failed search and the wait below would end at once.
    OpenDataSetInThread(slow.get(), QStringLiteral("select 4 as n"), recordInto(outcome = Outcome{}));
    ASSERT_TRUE(waitFor([&] { return outcome.done; }));
    EXPECT_EQ(slow->field(0)->asInteger(), 4);
}

TEST_F(DataSetThread, WaitingForAFailingSearchReturnsOnceItsCallbackHasRun) {
    auto watcher = testsupport::connectedSession();
    auto slow = dataSetOn(session.get());
    Outcome outcome;
    qsizetype boxesAtCallback = -1;
    OpenDataSetInThread(slow.get(), QStringLiteral("select pg_sleep(60) as s"), [&](TZYLDataSetThread* sender) {
        // Builds the usual recorder and runs it at once; the box count is then taken at the same
        // moment, to show whether the message came before the callback.
        recordInto(outcome)(sender);
        boxesAtCallback = messages.texts().size();
    });
    ASSERT_TRUE(waitFor([&] { return sleepingOnServer(watcher.get(), session.get()); }));
    // Left to itself, the sleep would end without error after 60 seconds. The failure expected
    // below therefore shows that the search was broken off and not waited out.
    ZylWaitForSearch(session.get());
    // Read straight after the call, with no waitFor in between: the callback must have run before
    // ZylWaitForSearch returned.
    EXPECT_TRUE(outcome.done);
    EXPECT_TRUE(outcome.failed);
    // The message came first, on this thread, and only once.
    EXPECT_EQ(boxesAtCallback, 1);
    EXPECT_EQ(messages.texts(), QStringList{outcome.errorMessage});
    EXPECT_FALSE(IsSessionSearching(session.get()));
    // Nothing to wait for now.
    ZylWaitForSearch(session.get());
}

} // namespace
