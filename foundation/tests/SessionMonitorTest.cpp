// The session register and its alert listeners against the real server.
#include "foundation/L1DebugWindow.h"
#include "foundation/ZYL_DOABasis.h"
#include "foundation/ZYL_SessionMonitor.h"
#include "foundation/ZylAlertPresenter.h"
#include "foundation/ZylBlockedSessionDetector.h"
#include "foundation/ZylDOABackgroundThread.h"
#include "foundation/ZylSettings.h"
#include "platform/DatabaseError.h"
#include "platform/Session.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "tests/support/RecordingAlertPresenter.h"
#include "tests/support/RecordingTraceServer.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestSession.h"

#include <QCoreApplication>
#include <QMap>
#include <QRegularExpression>
#include <QSettings>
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

    // The same database named another way counts as another database. A name of this case
    // alone: a listener stays for the process's life, and other cases name the database too.
    const QString otherName = testsupport::conninfo() + QStringLiteral(" application_name=")
                              + testsupport::uniqueName(QStringLiteral("zyl_monitor_other"));
    Session other;
    other.setLogonUsername(QStringLiteral("demo"));
    other.setLogonPassword(QStringLiteral("demo"));
    other.setLogonDatabase(otherName);
    const auto otherServices = servicesOver(&other);
    EXPECT_EQ(monitor.SessionIDOf(&other), QString()) << "registered while disconnected";
    EXPECT_EQ(monitor.ListenerDatabases().count(otherName), 0);
    otherServices->SetConnected(true);
    EXPECT_EQ(monitor.SessionIDOf(&other), QString::number(other.backendPid()));
    EXPECT_EQ(monitor.ListenerDatabases().count(otherName), 1);
    EXPECT_EQ(monitor.ListenerDatabases().count(testsupport::serviceName()), 1);

    Session* gone = second.get();
    second.reset();
    EXPECT_EQ(monitor.SessionIDOf(gone), QString()) << "a freed session leaves the register";
}

TEST(SessionMonitor, AListenerTakesTheConnectionsOpenedAheadForItsDatabase) {
    // A database named for this test alone, so its server processes can be told apart.
    const QString tag = testsupport::uniqueName(QStringLiteral("zyl_monitor_ahead"));
    const QString database = testsupport::conninfo() + QStringLiteral(" application_name=") + tag;
    auto observer = testsupport::connectedSession();
    // The last statement of each of the database's server processes, by process id.
    const auto lastStatements = [&] {
        observer->rollback();   // the server's activity is read once per transaction
        const platform::PgResult r = observer->execute(
            QStringLiteral("select pid, query from pg_stat_activity where application_name = $1"), {{tag}});
        QMap<int, QString> statements;
        for (int row = 0; row < r.rowCount(); ++row)
            statements.insert(r.value(row, 0).toInt(), r.value(row, 1).toString());
        return statements;
    };
    TZylDoaSessionMonitor& monitor = ZylSessionMonitor();
    monitor.ConnectAhead(QStringLiteral("demo"), QStringLiteral("demo"), database);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lastStatements().size() == 1; }, testsupport::kPatienceMs));
    const QList<int> ahead = lastStatements().keys();

    Session session;
    session.setLogonUsername(QStringLiteral("demo"));
    session.setLogonPassword(QStringLiteral("demo"));
    session.setLogonDatabase(database);
    const auto services = servicesOver(&session);
    services->SetConnected(true);
    EXPECT_EQ(monitor.ListenerDatabases().count(database), 1);
    // The one opened ahead listens now; the lookup has not logged on, as no alert came.
    const QMap<int, QString> statements = lastStatements();
    EXPECT_TRUE(statements.value(ahead.value(0)).startsWith(QStringLiteral("listen ")))
        << statements.value(ahead.value(0)).toStdString();
    EXPECT_EQ(monitor.ListenerBackendPids().count(ahead.value(0)), 1);
    // No other connection was made for the listener: the session, the listening one, the detector's.
    EXPECT_LE(statements.size(), 3);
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
        ASSERT_TRUE(QTest::qWaitFor([&] { return isWaiting(); }, testsupport::kPatienceMs));
    }
    void TearDown() override {
        if (!waiter.joinable()) return;   // SetUp stopped before the waiter started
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

const QString blockedCaption = QStringLiteral("Blokkert av ZYLTEST");
const QString blockedText =
    QStringLiteral("Operasjonen din er blokkert av [ZYLTEST]. \nVil du prøve på nytt, eller avbryte?");

// The detection of every running client asks only about waits longer than its minimum
// (5 s unless a test shortens it in its own program); this test is over well before.
TEST_F(BlockedSession, AsksAboutTheNamedOrFirstBlockedSessionAndCancelStopsTheWait) {
    testsupport::RecordingAlertPresenter& boxes = testsupport::alertPresenter();
    boxes.clear();
    const QString idleId = QString::number(idle->backendPid());
    const QString waitingId = QString::number(waiting->backendPid());
    // Names a session that waits for nothing: no box (checked by the count below).
    signalBlocked("#" + idleId + "#");
    // Names the waiting session among others: asked, answered Retry.
    signalBlocked("#" + idleId + "##" + waitingId + "#");
    ASSERT_TRUE(boxes.waitForAlerts(blockedText, 1, 60000));
    EXPECT_FALSE(waitEnded);
    // Names nobody: the first blocked session, answered Cancel.
    boxes.answerNext(TZylAlertAnswer::Cancel);
    signalBlocked(QString());
    EXPECT_TRUE(QTest::qWaitFor([&] { return bool(waitEnded); }, testsupport::kPatienceMs)) << "cancel must end the wait";
    EXPECT_EQ(waitError, platform::kCancelledErrorCode);
    ASSERT_EQ(boxes.alerts().size(), 2) << "none for the session that waits for nothing";
    for (const testsupport::RecordedAlert& box : boxes.alerts()) {
        EXPECT_EQ(box.caption, blockedCaption);
        EXPECT_EQ(box.text, blockedText);
        EXPECT_EQ(box.kind, TZylAlertKind::Blocking);
    }
}

TEST_F(BlockedSession, RetryLeavesTheStatementWaiting) {
    testsupport::RecordingAlertPresenter& boxes = testsupport::alertPresenter();
    boxes.clear();
    // The server names the waiting session, not the idle one; only our part is sent on,
    // so that clients of other test runs are left alone.
    const QString waitingTag = "#" + QString::number(waiting->backendPid()) + "#";
    const QString message =
        sender->execute(QStringLiteral("select zyl_session_info.blocked_sessions_message()")).value(0, 0).toString();
    EXPECT_TRUE(message.contains(waitingTag)) << message.toStdString();
    EXPECT_FALSE(message.contains("#" + QString::number(idle->backendPid()) + "#"));
    boxes.answerNext(TZylAlertAnswer::Retry);
    signalBlocked(waitingTag);
    ASSERT_TRUE(boxes.waitForAlerts(blockedText, 1, 60000));
    EXPECT_FALSE(waitEnded);
    EXPECT_TRUE(isWaiting());
}

// The server's detection, with short thresholds: NULL when it did not run (another run
// lies under 2 s back), '' when it had nothing to send, else the "#pid#" text it sent.
TEST_F(BlockedSession, DetectionSignalsALongEnoughWaitOnceWithinTheRepeatInterval) {
    // The signals are real: this program's monitor asks about the waiting session, and
    // the presenter answers Retry, so it goes on waiting.
    testsupport::alertPresenter().clear();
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
        EXPECT_TRUE(QTest::qWaitFor([&] { return !(sent = detect(minWait, repeat)).isNull(); }, testsupport::kPatienceMs));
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
        // Any repeat interval would do, but the clients of other test programs drive the
        // same detection and may have signalled the wait already.
        {"long enough", "0 seconds", "0 seconds", true},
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

void notify(Session* session, const QString& channel, const QString& payload) {
    session->execute(QStringLiteral("select pg_notify($1, $2)"), {{channel}, {payload}});
    session->commit();
}

// Only what a sender with an administrator's role stored is shown: notices on either name
// that any login may send show no box, not even one naming a message already shown; a
// broadcast shows its text and its sender once per listener.
TEST(SessionMonitorAlerts, ForgedNoticesShowNothingAndABroadcastNamesItsSender) {
    auto session = testsupport::connectedSession();
    const auto services = servicesOver(session.get());
    auto sender = testsupport::connectedSession();   // demo, a developer
    auto forger = testsupport::connectedSession(QStringLiteral("zyltest_redaktor"));
    TZylDoaSessionMonitor& monitor = ZylSessionMonitor();
    const int listeners = int(monitor.ListenerDatabases().size());
    testsupport::RecordingAlertPresenter& boxes = testsupport::alertPresenter();
    boxes.clear();
    monitor.SetBroadcastListening(true);
    const auto broadcast = [&](const QString& text) {
        sender->execute(QStringLiteral("select zyl_session_info.send_broadcast_message($1)"), {{text}});
        sender->commit();
    };

    const QString first = testsupport::uniqueName(QStringLiteral("Fyrste driftsmelding"));
    broadcast(first);
    const bool firstShown = boxes.waitForAlerts(first + QStringLiteral("\n\nSendt av DEMO"), listeners, 60000);
    const QString firstId =
        sender->execute(QStringLiteral("select zyl_session_info.last_broadcast_id()")).value(0, 0).toString();
    sender->commit();
    for (const QString& payload : {firstId, QStringLiteral("Falsk melding"), QString()})
        notify(forger.get(), monitor.BroadcastSignalName(), payload);
    for (const QString& payload : {QStringLiteral("#%1#").arg(session->backendPid()), QString()})
        notify(forger.get(), monitor.BlockingSignalName(), payload);
    // Notices reach a listener in commit order: once the second shows, the forged ones
    // before it were handled.
    const QString second = testsupport::uniqueName(QStringLiteral("Andre driftsmelding"));
    broadcast(second);
    const bool secondShown = boxes.waitForAlerts(second, listeners, 60000);
    monitor.SetBroadcastListening(false);
    ASSERT_TRUE(firstShown);
    ASSERT_TRUE(secondShown);
    EXPECT_EQ(boxes.alertsWith(first).size(), listeners) << "shown once, not again for a notice naming it";
    EXPECT_EQ(boxes.alertsWith(QStringLiteral("Falsk")).size(), 0);
    for (const testsupport::RecordedAlert& box : boxes.alerts()) {
        EXPECT_EQ(box.kind, TZylAlertKind::Broadcast) << box.text.toStdString();
        EXPECT_EQ(box.caption, QStringLiteral("Driftsmelding fra KVZ"));
        EXPECT_TRUE(box.text.contains(QStringLiteral("\n\nSendt av "))) << box.text.toStdString();
    }
    EXPECT_EQ(boxes.alertsWith(second)[0].text, second + QStringLiteral("\n\nSendt av DEMO"));
}

// Another login reaches neither a session's progress pipe, even with its name, nor the
// list of pipes, nor the stored broadcasts, and sends none.
TEST(SessionMonitorAlerts, AnotherLoginReachesNeitherASessionsPipeNorTheBroadcasts) {
    auto session = testsupport::connectedSession();
    const auto services = servicesOver(session.get());
    // The pipe as the program's background work makes it.
    const zyl::Ref<IZylDBBackgroundThreadArgument> argument(new TZylDOADBBackgroundThreadArgument(services.get()));
    const QString pipe = argument->GetPipeName();
    ASSERT_FALSE(pipe.isEmpty());
    auto other = testsupport::connectedSession(QStringLiteral("zyltest_redaktor"));
    const QString quoted = other->quoteLiteral(pipe);
    const QString statements[] = {
        QStringLiteral("select dbms_pipe.pack_message('inn'::text), dbms_pipe.send_message(%1, 0)").arg(quoted),
        QStringLiteral("select dbms_pipe.receive_message(%1, 0)").arg(quoted),
        QStringLiteral("select dbms_pipe.purge(%1)").arg(quoted),
        QStringLiteral("select dbms_pipe.remove_pipe(%1)").arg(quoted),
        QStringLiteral("select count(*) from dbms_pipe.db_pipes"),
        QStringLiteral("select dbms_pipe.__list_pipes()"),
        QStringLiteral("select count(*) from zyl_background.pipe_key"),
        QStringLiteral("select count(*) from zyl_session_info.broadcast_message"),
        QStringLiteral("select zyl_session_info.send_broadcast_message('Falsk melding')"),
    };
    for (const QString& sql : statements) {
        SCOPED_TRACE(sql.toStdString());
        QString sqlState;
        try {
            other->execute(sql);
        } catch (const platform::DatabaseError& e) {
            sqlState = e.sqlState();
        }
        EXPECT_EQ(sqlState, QStringLiteral("42501"));
    }
    other->rollback();
    // The work reports into its own pipe; the other login's read of it gets nothing, the
    // work's own login on another connection gets the message.
    const zyl::Ref<IZylDBServices> work = argument->GetDBServices();
    work->ExecSQL(QStringLiteral("select zyl_background.pack_message('eigen'::text), zyl_background.send_message()"), false);
    const QString receive = QStringLiteral("select count(*) from zyl_background.receive_message(%1)").arg(quoted);
    EXPECT_EQ(other->execute(receive).text(0, 0), QStringLiteral("0"));
    EXPECT_EQ(services->SelectInteger(receive, -1), 2);
}

// Without a presenter an alert is traced, and nothing is shown.
TEST(SessionMonitorAlerts, WithoutAPresenterAnAlertIsOnlyTraced) {
    testsupport::RecordingServer trace(2);
    const testsupport::ProgramTraceTo tracedTo(trace);
    ASSERT_TRUE(L1DebugWindow().Active());
    auto session = testsupport::connectedSession();
    const auto services = servicesOver(session.get());
    TZylDoaSessionMonitor& monitor = ZylSessionMonitor();
    testsupport::MessageRecorder boxes;
    ZylSetAlertPresenter({});
    monitor.SetBroadcastListening(true);
    const QString text = testsupport::uniqueName(QStringLiteral("Basen stoppar kl. 17"));
    auto sender = testsupport::connectedSession();
    sender->execute(QStringLiteral("select zyl_session_info.send_broadcast_message($1)"), {{text}});
    sender->commit();
    const bool traced = QTest::qWaitFor(
        [&] {
            return trace.received(0).join('\n').contains(
                QStringLiteral("Varsel som ingen kan vise: Driftsmelding fra KVZ: %1").arg(text));
        },
        60000);
    monitor.SetBroadcastListening(false);
    ZylSetAlertPresenter(zyl::Ref<IZylAlertPresenter>(&testsupport::alertPresenter()));
    EXPECT_TRUE(traced) << trace.received(0).join('\n').toStdString();
    EXPECT_TRUE(boxes.messages().isEmpty());
}

// A broadcast committed by another session reaches the presenter while the GUI thread is
// busy: it handles no event until the box is recorded.
TEST(SessionMonitorAlerts, ACommittedBroadcastArrivesWhileTheGuiThreadIsBusy) {
    auto session = testsupport::connectedSession();
    const auto services = servicesOver(session.get());
    auto sender = testsupport::connectedSession();
    TZylDoaSessionMonitor& monitor = ZylSessionMonitor();
    testsupport::RecordingAlertPresenter& boxes = testsupport::alertPresenter();
    boxes.clear();
    monitor.SetBroadcastListening(true);
    const QString text = testsupport::uniqueName(QStringLiteral("Driftsmelding"));
    sender->execute(QStringLiteral("select zyl_session_info.send_broadcast_message($1)"), {{text}});
    sender->commit();
    // Once per listener: a run of many tests also listens under the server's other name,
    // and each listener's alert comes in its own time.
    const int listeners = int(monitor.ListenerDatabases().size());
    const bool shown = boxes.waitForAlerts(text, listeners, 60000);
    monitor.SetBroadcastListening(false);
    ASSERT_TRUE(shown);
    const auto alerts = boxes.alertsWith(text);
    ASSERT_EQ(alerts.size(), listeners);
    EXPECT_EQ(alerts[0].caption, QStringLiteral("Driftsmelding fra KVZ"));
    EXPECT_EQ(alerts[0].text, text + QStringLiteral("\n\nSendt av DEMO"));
    EXPECT_EQ(alerts[0].kind, TZylAlertKind::Broadcast);
}

// The detection keeps its turn by a row only it reaches: an advisory key any login may
// take, held elsewhere, does not stop it.
TEST(SessionMonitorDetection, AKeyHeldElsewhereDoesNotStopTheDetection) {
    auto holder = testsupport::connectedSession(QStringLiteral("zyltest_redaktor"));
    holder->execute(QStringLiteral("select pg_advisory_lock(741014001)"));
    holder->commit();
    auto caller = testsupport::connectedSession();
    // NULL while another run lies under 2 s back: every running client drives it too.
    QVariant sent;
    const bool ran = QTest::qWaitFor(
        [&] {
            sent = caller->execute(QStringLiteral("select zyl_session_info.signal_blocked_sessions('1 hour', '1 hour')"))
                       .value(0, 0);
            caller->commit();
            return !sent.isNull();
        },
        testsupport::kPatienceMs);
    holder->execute(QStringLiteral("select pg_advisory_unlock_all()"));
    holder->commit();
    EXPECT_TRUE(ran) << "the detection never ran";
}

// Nobody sends the blocking alert by hand: the monitor's own detection, with the minimum
// wait and the repeat interval shortened through the settings, finds the session that
// waits on the GUI thread itself.
TEST(SessionMonitorDetection, AStatementBlockedOnTheGuiThreadIsAskedAboutAgainUntilCancelled) {
    const auto settings = ZylOpenSettings(ZylSessionMonitorSettingsKey());
    settings->setValue(ZylBlockedMinimumWaitValue(), 1);
    settings->setValue(ZylBlockedRepeatIntervalValue(), 3);
    settings->sync();
    const QString table = testsupport::uniqueName(QStringLiteral("demo.blokkert"));
    auto owner = testsupport::connectedSession();
    owner->execute("create table " + table + " (id integer primary key, verdi text)");
    owner->execute("insert into " + table + " values (1, 'før')");
    owner->commit();
    auto holder = testsupport::connectedSession();
    holder->execute("update " + table + " set verdi = 'haldar' where id = 1");

    auto monitored = testsupport::connectedSession();
    const auto services = servicesOver(monitored.get());
    testsupport::RecordingAlertPresenter& boxes = testsupport::alertPresenter();
    boxes.clear();
    boxes.answerNext(TZylAlertAnswer::Retry);
    boxes.answerNext(TZylAlertAnswer::Cancel);
    QString sqlState;
    try {
        monitored->execute("update " + table + " set verdi = 'venter' where id = 1");
        ADD_FAILURE() << "the update should have been cancelled";
    } catch (const platform::DatabaseError& e) {
        EXPECT_EQ(e.errorCode(), platform::kCancelledErrorCode);
        sqlState = e.sqlState();
    }
    EXPECT_EQ(sqlState, QStringLiteral("57014"));
    const auto alerts = boxes.alerts();
    ASSERT_EQ(alerts.size(), 2) << "Retry leaves it waiting and it is asked again";
    for (const testsupport::RecordedAlert& box : alerts) {
        EXPECT_EQ(box.kind, TZylAlertKind::Blocking);
        EXPECT_EQ(box.caption, QStringLiteral("Blokkert av DEMO"));
        EXPECT_EQ(box.text, QStringLiteral("Operasjonen din er blokkert av [DEMO]. \n"
                                           "Vil du prøve på nytt, eller avbryte?"));
    }
    // The transaction goes on.
    monitored->execute("update " + table + " set verdi = 'etter' where id = 2");
    EXPECT_EQ(monitored->execute(QStringLiteral("select 1")).value(0, 0).toInt(), 1);

    holder->rollback();
    monitored->rollback();
    owner->execute("drop table " + table);
    owner->commit();
    settings->remove(ZylBlockedMinimumWaitValue());
    settings->remove(ZylBlockedRepeatIntervalValue());
}

} // namespace
