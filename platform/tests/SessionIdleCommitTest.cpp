// Blocks that only read end once the session is idle, so the server sees the session
// "idle", not "idle in transaction"; written work, a transaction id, a savepoint and
// a dataset with unread rows keep the block, the last only until the longer idle.
#include "AccessTestSession.h"

#include "platform/DataSet.h"
#include "platform/Field.h"
#include "tests/support/Patience.h"
#include "tests/support/QtPrinters.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace platform;
using accesstest::connectedSession;
using accesstest::selectValue;

namespace {

constexpr int kReadsIdleMs = 200;
constexpr int kCursorsIdleMs = 2000;

class SessionIdleCommitTest : public ::testing::Test {
protected:
    void SetUp() override {
        session = connectedSession();
        session->setIdleCommitDelays(kReadsIdleMs, kCursorsIdleMs);
        watcher = connectedSession();
        session->execute(QStringLiteral("create table if not exists %1 (id integer)").arg(table()));
        session->commit();
    }
    void TearDown() override {
        if (!session) return;
        session->rollback();
        session->execute(QStringLiteral("drop table if exists %1").arg(table()));
        session->commit();
    }
    static QString table() { return QStringLiteral("demo.") + testsupport::uniqueName(QStringLiteral("acc_idle")); }

    // The session's state as the server shows it; the watcher ends its own block, which
    // would otherwise keep one snapshot of the activity view.
    QString serverState() {
        const QString s = watcher->execute(QStringLiteral("select state from pg_stat_activity where pid = $1"),
                                           {{session->backendPid(), otInteger}})
                              .value(0, 0)
                              .toString();
        watcher->commit();
        return s;
    }
    bool becomesIdle(int ms) {
        return QTest::qWaitFor([&] { return serverState() == u"idle"; }, ms);
    }

    std::unique_ptr<Session> session;
    std::unique_ptr<Session> watcher;
};

TEST_F(SessionIdleCommitTest, AReadEndsItsBlockOnceTheSessionIsIdle) {
    session->execute(QStringLiteral("select set_config('application_name', 'Zylvard - Ledig', false)"));
    session->execute(QStringLiteral("select count(*) from %1").arg(table()));
    EXPECT_EQ(serverState(), QStringLiteral("idle in transaction"));
    ASSERT_TRUE(becomesIdle(testsupport::kPatienceMs));
    EXPECT_FALSE(session->inTransaction());
    EXPECT_EQ(selectValue(*session, QStringLiteral("select current_setting('application_name')")).toString(),
              QStringLiteral("Zylvard - Ledig"));
    session->execute(QStringLiteral("insert into %1 values (1)").arg(table()));   // a new block after the idle end
    EXPECT_TRUE(session->inTransaction());
}

TEST_F(SessionIdleCommitTest, WrittenWorkATransactionIdOrASavepointKeepTheBlock) {
    const struct { const char* label; const char* statement; bool savepoint; bool pending; } cases[] = {
        {"insert", "insert into %1 values (1)", false, true},
        {"transaction id only", "select pg_current_xact_id()", false, false},
        {"savepoint before a read", "select count(*) from %1", true, false},
    };
    for (const auto& c : cases) {
        session->rollback();
        if (c.savepoint) session->savepoint(QStringLiteral("edit"));
        session->execute(QString::fromLatin1(c.statement).arg(table()));
        EXPECT_FALSE(becomesIdle(5 * kReadsIdleMs)) << c.label;
        EXPECT_EQ(serverState(), QStringLiteral("idle in transaction")) << c.label;
        EXPECT_EQ(session->inTransaction(), c.pending) << c.label;
    }
    session->rollback();
    EXPECT_TRUE(becomesIdle(testsupport::kPatienceMs));
}

TEST_F(SessionIdleCommitTest, UnreadRowsHoldTheBlockUntilTheLongerIdle) {
    DataSet all;
    all.setSession(session.get());
    all.setSql(QStringLiteral("select g from generate_series(1, 5) g"));
    all.open();   // every row read: its cursor is closed
    ASSERT_TRUE(becomesIdle(testsupport::kPatienceMs));

    DataSet partly;
    partly.setSession(session.get());
    partly.setSql(QStringLiteral("select g from generate_series(1, 5000) g"));
    partly.open();
    EXPECT_FALSE(becomesIdle(5 * kReadsIdleMs));
    ASSERT_TRUE(becomesIdle(testsupport::kPatienceMs));
    partly.last();   // the cursor outlived the commit
    EXPECT_EQ(partly.fieldByName(QStringLiteral("G"))->asInteger(), 5000);
}

} // namespace
