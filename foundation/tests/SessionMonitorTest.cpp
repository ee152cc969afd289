// The session register and its alert listeners against the real server.
#include "foundation/ZYL_DOABasis.h"
#include "foundation/ZYL_SessionMonitor.h"
#include "platform/DatabaseError.h"
#include "platform/Session.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestSession.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using platform::Session;

namespace {

zyl::Ref<IZylDBServices> servicesOver(Session* session) {
    return zyl::Ref<IZylDBServices>(new TZYLDOADBServices(session, false));
}

TEST(SessionMonitor, RecordsIdsOfConnectedSessionsAndKeepsOneListenerPerDatabase) {
    auto first = testsupport::connectedSession();
    auto second = testsupport::connectedSession();
    const auto firstServices = servicesOver(first.get());
    const auto secondServices = servicesOver(second.get());
    TZylDoaSessionMonitor& monitor = ZylSessionMonitor();
    EXPECT_EQ(monitor.ListenerDatabases().count(testsupport::serviceName()), 1);
    EXPECT_EQ(monitor.SessionIDOf(first.get()), QString::number(first->backendPid()));
    EXPECT_EQ(monitor.SessionIDOf(second.get()), QString::number(second->backendPid()));
    EXPECT_EQ(monitor.BlockingSignalName(),
              firstServices->SelectString(QStringLiteral("select zyl_session_info.get_blocking_signal_name()"), {}));

    // The same database named another way counts as another database.
    Session other;
    other.setLogonUsername(QStringLiteral("demo"));
    other.setLogonPassword(QStringLiteral("demo"));
    other.setLogonDatabase(testsupport::conninfo());
    const auto otherServices = servicesOver(&other);
    EXPECT_EQ(monitor.SessionIDOf(&other), QString()) << "registered while disconnected";
    EXPECT_EQ(monitor.ListenerDatabases().count(testsupport::conninfo()), 0);
    otherServices->SetConnected(true);
    EXPECT_EQ(monitor.SessionIDOf(&other), QString::number(other.backendPid()));
    EXPECT_EQ(monitor.ListenerDatabases().count(testsupport::conninfo()), 1);
    EXPECT_EQ(monitor.ListenerDatabases().count(testsupport::serviceName()), 1);

    Session* gone = second.get();
    second.reset();
    EXPECT_EQ(monitor.SessionIDOf(gone), QString()) << "a freed session leaves the register";
}

// One session holds a lock that another, on a thread of its own, waits for.
class BlockedSession : public ::testing::Test {
protected:
    void SetUp() override {
        holder = testsupport::connectedSession(QStringLiteral("zyltest"));
        idle = testsupport::connectedSession();
        waiting = testsupport::connectedSession();
        sender = testsupport::connectedSession();
        idleServices = servicesOver(idle.get());
        waitingServices = servicesOver(waiting.get());
        // The same server under another name has a listener of its own, which must
        // not ask about the sessions of the first.
        otherDatabase.setLogonUsername(QStringLiteral("demo"));
        otherDatabase.setLogonPassword(QStringLiteral("demo"));
        otherDatabase.setLogonDatabase(testsupport::conninfo());
        otherDatabase.logOn();
        otherServices = servicesOver(&otherDatabase);
        lockKey = QCoreApplication::applicationPid() * 1000 + 52;
        // A transaction id keeps the session's idle commit from ending the block, and
        // the lock with it, while a test waits.
        holder->execute(QStringLiteral("select pg_advisory_xact_lock(%1), pg_current_xact_id()").arg(lockKey));
        waiter = std::thread([this] {
            try {
                waiting->execute(QStringLiteral("select pg_advisory_xact_lock(%1)").arg(lockKey));
            } catch (const platform::DatabaseError& e) {
                waitError = e.errorCode();
            }
            waitEnded = true;
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return isWaiting(); }, 10000));
    }
    void TearDown() override {
        if (!waitEnded)
            waiting->breakExecution();
        waiter.join();
        holder->rollback();
        waiting->rollback();
    }
    bool isWaiting() {
        sender->rollback();   // the server's activity is read once per transaction
        return sender->execute(QStringLiteral("select cardinality(pg_blocking_pids(%1))").arg(waiting->backendPid()))
                   .value(0, 0)
                   .toInt()
               > 0;
    }
    void signalBlocked(const QString& message) {
        sender->execute(QStringLiteral("select pg_notify($1, $2)"),
                        {{ZylSessionMonitor().BlockingSignalName()}, {message}});
        sender->commit();
    }

    std::unique_ptr<Session> holder, idle, waiting, sender;
    Session otherDatabase;
    zyl::Ref<IZylDBServices> idleServices, waitingServices, otherServices;
    int lockKey = 0;
    std::thread waiter;
    std::atomic<bool> waitEnded{false};
    std::atomic<int> waitError{0};
};

TEST_F(BlockedSession, AsksAboutTheNamedOrFirstBlockedSessionAndCancelStopsTheWait) {
    testsupport::MessageRecorder boxes;
    const QString idleId = QString::number(idle->backendPid());
    const QString waitingId = QString::number(waiting->backendPid());
    struct Case {
        const char* what;
        QString message;
        const char* answer;   // empty: no box expected
    };
    const Case cases[] = {
        {"names a session that waits for nothing", "#" + idleId + "#", ""},
        {"names the waiting session among others", "#" + idleId + "##" + waitingId + "#", "&Prøv igjen"},
        {"names nobody: the first blocked session", QString(), "Avbryt"},
    };
    int expectedBoxes = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (*c.answer) {
            boxes.answerNext(QString::fromUtf8(c.answer));
            ++expectedBoxes;
        }
        signalBlocked(c.message);
        if (*c.answer)
            ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.messages().size() == expectedBoxes; }, 10000));
    }
    ASSERT_EQ(boxes.messages().size(), 2) << boxes.texts().join(" | ").toStdString();
    for (const ZylMessageRequest& box : boxes.messages()) {
        EXPECT_EQ(box.caption, QStringLiteral("Blokkert av ZYLTEST"));
        EXPECT_EQ(box.text, QStringLiteral("Operasjonen din er blokkert av [ZYLTEST]. \n"
                                           "Vil du prøve på nytt, eller avbryte?"));
        EXPECT_EQ(box.type, ZylMessageType::Warning);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return bool(waitEnded); }, 10000)) << "cancel must end the wait";
    EXPECT_EQ(waitError, platform::kCancelledErrorCode);
}

TEST_F(BlockedSession, RetryLeavesTheStatementWaiting) {
    testsupport::MessageRecorder boxes;
    // The server names the waiting session, not the idle one; only our part is sent on,
    // so that clients of other test runs are left alone.
    const QString waitingTag = "#" + QString::number(waiting->backendPid()) + "#";
    const QString message =
        sender->execute(QStringLiteral("select zyl_session_info.blocked_sessions_message()")).value(0, 0).toString();
    EXPECT_TRUE(message.contains(waitingTag)) << message.toStdString();
    EXPECT_FALSE(message.contains("#" + QString::number(idle->backendPid()) + "#"));
    boxes.answerNext(QStringLiteral("&Prøv igjen"));
    signalBlocked(waitingTag);
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.messages().size() == 1; }, 10000));
    EXPECT_FALSE(waitEnded);
    EXPECT_TRUE(isWaiting());
}

// The server's detection, with short thresholds: NULL when it did not run (another run
// lies under 2 s back), '' when it had nothing to send, else the "#pid#" text it sent.
TEST_F(BlockedSession, DetectionSignalsALongEnoughWaitOnceWithinTheRepeatInterval) {
    // The signals are real: this program's monitor asks about the waiting session, and
    // the user answers Retry, so it goes on waiting.
    testsupport::MessageRecorder boxes;
    for (int i = 0; i < 4; ++i)
        boxes.answerNext(QStringLiteral("&Prøv igjen"));
    const QString own = QStringLiteral("#%1#").arg(waiting->backendPid());
    const auto detect = [&](const char* minWait, const char* repeat) {
        sender->rollback();
        const QVariant sent = sender->execute(QStringLiteral("select zyl_session_info.signal_blocked_sessions("
                                                             "cast($1 as interval), cast($2 as interval))"),
                                              {{QString::fromLatin1(minWait)}, {QString::fromLatin1(repeat)}})
                                  .value(0, 0);
        sender->commit();
        return sent;
    };
    // Runs until a call is not throttled and returns what it sent.
    const auto nextRun = [&](const char* minWait, const char* repeat) {
        QVariant sent;
        EXPECT_TRUE(QTest::qWaitFor([&] { return !(sent = detect(minWait, repeat)).isNull(); }, 60000));
        return sent.toString();
    };
    struct Case {
        const char* what;
        const char* minWait;
        const char* repeat;
        bool signalled;
    };
    const Case cases[] = {
        {"a wait shorter than the minimum", "1 hour", "0 seconds", false},
        {"long enough", "0 seconds", "1 hour", true},
        {"signalled once within the repeat interval", "0 seconds", "1 hour", false},
        {"again once the repeat interval has passed", "0 seconds", "0 seconds", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString sent = nextRun(c.minWait, c.repeat);
        EXPECT_EQ(sent.contains(own), c.signalled) << sent.toStdString() ;
        EXPECT_TRUE(detect(c.minWait, c.repeat).isNull()) << "a second call within 2 s does nothing";
    }
    EXPECT_FALSE(waitEnded);
}

TEST(SessionMonitorAlerts, BroadcastShowsItsTextAndOtherAlertsNothing) {
    auto session = testsupport::connectedSession();
    const auto services = servicesOver(session.get());
    TZylDoaSessionMonitor& monitor = ZylSessionMonitor();
    testsupport::MessageRecorder boxes;
    // Test programs listen to no broadcasts; this one does, for this check only.
    monitor.AlertReceived(nullptr, monitor.BroadcastSignalName(), {QStringLiteral("unseen")});
    EXPECT_TRUE(boxes.messages().isEmpty());
    monitor.SetBroadcastListening(true);
    // Handled directly: a broadcast through the server would reach every client.
    monitor.AlertReceived(nullptr, QStringLiteral("zyl_something_else"), {QStringLiteral("ignored")});
    monitor.AlertReceived(nullptr, monitor.BroadcastSignalName(), {QStringLiteral("Basen stoppar kl. 16")});
    ASSERT_EQ(boxes.messages().size(), 1);
    EXPECT_EQ(boxes.messages()[0].caption, QStringLiteral("Driftsmelding fra KVZ"));
    EXPECT_EQ(boxes.messages()[0].text, QStringLiteral("Basen stoppar kl. 16"));
    EXPECT_EQ(boxes.messages()[0].buttonCaptions, QStringList{ZylButtonOK()});
    monitor.SetBroadcastListening(false);
}

} // namespace
