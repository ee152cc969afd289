// A query run on a worker thread: exactly one reply per run on the query's thread, its
// result read after the reply; a statement's error, a break of a running statement and
// a break before it is sent all come as the one error; destroying a running query stops
// and waits for it, and the session serves on.
#include "AccessTestSession.h"

#include "platform/DatabaseError.h"
#include "platform/SessionWorker.h"
#include "tests/support/Patience.h"

#include <gtest/gtest.h>

#include <QTest>

#include <thread>

namespace {

using accesstest::connectedSession;

class QueryThread : public ::testing::Test {
protected:
    void SetUp() override {
        session = connectedSession();
        query = std::make_unique<platform::Query>();
        query->setSession(session.get());
        watch(query.get());
    }
    void TearDown() override {
        query.reset();
        if (session) session->rollback();
    }

    void watch(platform::Query* q) {
        QObject::connect(q, &platform::Query::threadFinished, [this] { ++finished; });
        QObject::connect(q, &platform::Query::threadError, [this](const platform::DatabaseError& e) {
            errors << e.message();
            codes << e.errorCode();
        });
    }
    bool replied() { return QTest::qWaitFor([&] { return finished + errors.size() > 0; }, testsupport::kPatienceMs); }
    // Until another session sees this one's backend run the statement. The other's block
    // stays open while it polls, and the server's activity is read once a block.
    bool runningOnServer() {
        const std::unique_ptr<platform::Session> other = connectedSession();
        const int pid = session->backendPid();
        return QTest::qWaitFor(
            [&] {
                other->execute(QStringLiteral("select pg_stat_clear_snapshot()"));
                return other->execute(QStringLiteral("select count(*) from pg_stat_activity where pid = %1 "
                                                     "and state = 'active' and query like '%%pg_sleep%%'")
                                          .arg(pid))
                           .text(0, 0)
                       == u"1";
            },
            testsupport::kPatienceMs);
    }

    std::unique_ptr<platform::Session> session;
    std::unique_ptr<platform::Query> query;
    int finished = 0;
    QStringList errors;
    QList<int> codes;
};

TEST_F(QueryThread, FinishesOnceAndLeavesItsResultAndVariables) {
    for (const char* sql : {"select :a + 1 as svar", "begin :a := :a + 1; end;"}) {
        SCOPED_TRACE(sql);
        finished = 0;
        query->setSql(QString::fromLatin1(sql));
        query->declareVariable(QStringLiteral("a"), platform::otInteger);
        query->setVariable(QStringLiteral("a"), 41);
        query->executeInThread();
        EXPECT_TRUE(query->threadRunning());
        EXPECT_THROW(query->executeInThread(), platform::Exception);
        ASSERT_TRUE(replied());
        QCoreApplication::processEvents();
        EXPECT_EQ(finished, 1);
        EXPECT_TRUE(errors.isEmpty());
        EXPECT_FALSE(query->threadRunning());
        EXPECT_EQ(query->sql().startsWith(u"select") ? query->field(0).toInt() : query->getVariable("a").toInt(), 42);
    }
}

// Runs wake the session's one worker, which no query owns: a second query on the session
// and a run after the first query went use it too.
TEST_F(QueryThread, RunsOfASessionShareItsWorker) {
    EXPECT_EQ(platform::sessionWorkerId(session.get()), std::thread::id());
    query->setSql(QStringLiteral("select 1"));
    query->executeInThread();
    ASSERT_TRUE(replied());
    const std::thread::id worker = platform::sessionWorkerId(session.get());
    EXPECT_NE(worker, std::thread::id());
    EXPECT_NE(worker, std::this_thread::get_id());
    query.reset();
    platform::Query second;
    second.setSession(session.get());
    watch(&second);
    second.setSql(QStringLiteral("select 2"));
    finished = 0;
    second.executeInThread();
    ASSERT_TRUE(replied());
    EXPECT_EQ(second.field(0).toInt(), 2);
    EXPECT_EQ(platform::sessionWorkerId(session.get()), worker);
}

TEST_F(QueryThread, ErrorsAndBreaksComeAsTheOneError) {
    query->setSql(QStringLiteral("select 1/0"));
    query->executeInThread();
    ASSERT_TRUE(replied());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("division"))) << errors[0].toStdString();

    // A break while the server runs the statement.
    errors.clear();
    codes.clear();
    query->setSql(QStringLiteral("select pg_sleep(60)"));
    query->executeInThread();
    ASSERT_TRUE(runningOnServer());
    query->breakThread();
    ASSERT_TRUE(replied());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(codes[0], platform::kCancelledErrorCode);

    // A break at once, maybe before the worker sent anything: never a minute's wait.
    errors.clear();
    codes.clear();
    query->executeInThread();
    query->breakThread();
    ASSERT_TRUE(replied());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(accesstest::selectValue(*session, QStringLiteral("select 7")).toInt(), 7);
}

TEST_F(QueryThread, DestroyingARunningQueryStopsItAndNothingReplies) {
    query->setSql(QStringLiteral("select pg_sleep(60)"));
    query->executeInThread();
    ASSERT_TRUE(runningOnServer());
    query.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(accesstest::selectValue(*session, QStringLiteral("select 7")).toInt(), 7);
}

} // namespace
