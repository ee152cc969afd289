// Alert and pipe listeners against the real server: alerts arrive only once their
// sender commits, pipes get through uncommitted work, stop never waits for a
// message, and a lost connection ends the listener with a diagnostic.
#include "platform/DatabaseError.h"
#include "platform/Event.h"
#include "platform/Session.h"
#include "tests/support/Patience.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QDate>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <mutex>

namespace {

using platform::Event;

// One call of the event handler, copied so that the test can examine it later on its own thread.
struct Delivery {
    QString objectName;
    QVariantList info;
    bool onMainThread;
};

class EventTest : public ::testing::Test {
protected:
    void SetUp() override {
        session.setLogonUsername(QStringLiteral("DEMO"));   // user names ignore case
        session.setLogonPassword(QStringLiteral("demo"));
        // Tagged so that a test can find the listener's own server process.
        session.setLogonDatabase(testsupport::conninfo() + QStringLiteral(" application_name=") + listenerTag);
        event.setSession(&session);
        // With synchronized delivery off, this handler runs on the listener's thread, so
        // deliveries is touched only under the mutex. The thread comparison records which of the
        // two ways was used.
        event.setOnEvent([this](Event*, const QString& name, const QVariantList& info) {
            std::lock_guard lock(mutex);
            deliveries.push_back({name, info, QThread::currentThread() == qApp->thread()});
        });
        QObject::connect(&event, &Event::errorOccurred, [this](const QString& m) { errors << m; });
    }

    void TearDown() override {
        // The listener has to end here and not in the destructor of event. Members are destroyed
        // in reverse order, so the mutex and the deliveries that the handler uses would be gone
        // before event is.
        event.stop();
        // The server holds a fixed number of pipes and keeps empty ones: free ours.
        if (!pipe.isEmpty())
            send(QStringLiteral("select zyl_background.close_pipe()"));
        // PQfinish accepts null, which is the case when a test never sent anything.
        PQfinish(sender);
    }

    // A second, plain connection of the listener's login that sends alerts and pipe messages.
    void send(const QString& sql) {
        // The connection is opened at first use and then kept for the whole test, so a transaction
        // begun in one call is still open in the next.
        if (!sender) {
            sender = PQconnectdb(testsupport::conninfo().toUtf8().constData());
            ASSERT_EQ(PQstatus(sender), CONNECTION_OK) << PQerrorMessage(sender);
        }
        PGresult* r = PQexec(sender, sql.toUtf8().constData());
        // Statements such as begin and commit report a command result, and a select reports
        // tuples, so both count as success.
        EXPECT_TRUE(PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK)
            << sql.toStdString() << ": " << PQerrorMessage(sender);
        PQclear(r);
    }

    // The sender's progress pipe, opened once: a login reaches only its own connections'.
    QString senderPipe() {
        if (pipe.isEmpty()) {
            // This statement is sent only to open the connection, since the next call uses sender
            // directly in order to read the result.
            send(QStringLiteral("select 1"));
            PGresult* r = PQexec(sender, "select zyl_background.open_pipe()");
            EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQerrorMessage(sender);
            // The value belongs to the result and is freed by PQclear, so it is copied into pipe
            // first.
            pipe = QString::fromUtf8(PQgetvalue(r, 0, 0));
            PQclear(r);
        }
        return pipe;
    }

    // Whether the listener's own server process has run a statement that listens: its
    // connection is up and nothing of its start is left to be cut.
    bool listenerListens() {
        if (!sender)
            send(QStringLiteral("select 1"));
        // The query column shows the latest statement of a server process, also while that process
        // waits. The text of this query contains receive_message too, but the sender's connection
        // does not carry the listener's tag and so is not counted.
        const QByteArray sql = QStringLiteral("select count(*) from pg_stat_activity where application_name = '%1' "
                                              "and (query ilike 'listen %' or query like '%receive_message%')")
                                   .arg(listenerTag)
                                   .toUtf8();
        PGresult* r = PQexec(sender, sql.constData());
        // A failed query counts as not listening yet, so a caller that polls simply tries again.
        const bool listens = PQresultStatus(r) == PGRES_TUPLES_OK && QByteArray(PQgetvalue(r, 0, 0)) != "0";
        PQclear(r);
        return listens;
    }

    // Each item is an SQL expression, quoted by the caller where needed. The items "1" and "50"
    // give a select of pack_message(1), pack_message(50) and send_message(), in that order. An
    // empty list leaves send_message() alone and sends a message without items.
    void sendPipeMessage(const QStringList& packedItems) {
        QString sql = QStringLiteral("select ");
        for (const QString& item : packedItems)
            sql += QStringLiteral("zyl_background.pack_message(%1), ").arg(item);
        // Called for its side effect: the pipe must be open before anything is sent to it.
        senderPipe();
        send(sql + QStringLiteral("zyl_background.send_message()"));
    }

    // The deadline is only against a hang: on a busy machine a listener's round trips take
    // their time.
    std::vector<Delivery> waitForDeliveries(size_t count) {
        // qWaitFor keeps processing events, without which deliveries meant for the main thread
        // would never arrive. The mutex is held only for each look at the list, so the handler can
        // add to it between looks. After a timeout the caller gets whatever has come, and must
        // check the size itself.
        [[maybe_unused]] const bool arrived =
            QTest::qWaitFor([&] { std::lock_guard lock(mutex); return deliveries.size() >= count; }, testsupport::kPatienceMs);
        std::lock_guard lock(mutex);
        return deliveries;
    }

    // What arrived before a marker sent now, the marker left out: alerts arrive in the
    // order their senders commit (the marker's on a connection of its own) and a pipe's
    // messages in the order they were sent, so whatever was sent before it has arrived with it.
    std::vector<Delivery> deliveriesBeforeMarker(Event::Kind kind, const QString& name) {
        // The marker text is made anew for each call, so a marker from an earlier call cannot be
        // taken for this one.
        const QString marker = testsupport::uniqueName(QStringLiteral("marker"));
        if (kind == Event::Pipe) {
            sendPipeMessage({QStringLiteral("'%1'::text").arg(marker)});
        } else {
            // The sender may be inside an open transaction, which would hold back a marker sent
            // there until commit. A separate connection commits the marker at once. The name is
            // put in lower case because that is the channel the server uses for it.
            PGconn* apart = PQconnectdb(testsupport::conninfo().toUtf8().constData());
            PGresult* r = PQexec(apart, QStringLiteral("select pg_notify('%1', '%2')").arg(name.toLower(), marker).toUtf8().constData());
            EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQerrorMessage(apart);
            PQclear(r);
            PQfinish(apart);
        }
        // The whole item list is compared, so a message that merely contains the marker among
        // other items does not match.
        const auto isMarker = [&](const Delivery& d) { return d.info == QVariantList{marker}; };
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                std::lock_guard lock(mutex);
                return std::any_of(deliveries.begin(), deliveries.end(), isMarker);
            },
            testsupport::kPatienceMs));
        std::lock_guard lock(mutex);
        const auto at = std::find_if(deliveries.begin(), deliveries.end(), isMarker);
        // The copy is made before the erase, which invalidates the iterator. Only the marker is
        // removed; what came before it stays in deliveries and still counts in a later
        // waitForDeliveries. If the marker never came, the copy holds everything and nothing is
        // erased.
        std::vector<Delivery> before(deliveries.begin(), at);
        deliveries.erase(at, at == deliveries.end() ? at : at + 1);
        return before;
    }

    // Goes into the logon as application_name and is the key by which tests find, count or
    // terminate the listener's server process.
    const QString listenerTag = testsupport::uniqueName(QStringLiteral("zyl_event_test"));
    QString pipe;
    platform::Session session;
    Event event;
    PGconn* sender = nullptr;
    // Guards deliveries, which both the test and the listener's thread may use.
    std::mutex mutex;
    std::vector<Delivery> deliveries;
    QStringList errors;
};

// --- alerts: delivered on commit, to the thread asked for -------------------------

class AlertDelivery : public EventTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AlertDelivery, ArrivesOnlyAfterTheSenderCommitsUnderTheNameAskedFor) {
    const bool synchronized = GetParam();
    const QString first = testsupport::uniqueName(QStringLiteral("ZylAlpha"));
    const QString second = testsupport::uniqueName(QStringLiteral("zylbeta"));
    // The list has spaces round the separator and a separator at the end. Neither may become part
    // of a name or count as a name of its own.
    event.setObjectNames(first + QStringLiteral(" ; ") + second + QStringLiteral(";"));
    event.setSynchronized(synchronized);
    event.start();
    ASSERT_TRUE(event.isStarted());

    // PostgreSQL holds back notifications until the transaction that sent them commits.
    send(QStringLiteral("begin"));
    // The alert is sent on the lower-case channel, while the delivery must carry the name with the
    // capitals it was asked for.
    send(QStringLiteral("select pg_notify('%1', '17#update#42#x')").arg(first.toLower()));
    send(QStringLiteral("select pg_notify('%1', 'blåbær')").arg(second));
    send(QStringLiteral("select pg_notify('zyl_not_listened_to', 'nei')"));
    // The marker overtakes the uncommitted alerts. Once it has arrived with nothing before it, the
    // test knows that they are being held back, without relying on a delay.
    EXPECT_TRUE(deliveriesBeforeMarker(Event::Alert, first).empty()) << "an alert arrived before its sender committed";
    send(QStringLiteral("commit"));

    const auto got = waitForDeliveries(2);
    ASSERT_EQ(got.size(), 2u);
    // Notifications from one transaction arrive in the order they were sent, so the positions can
    // be checked. The alert on the third channel was sent after these two and must not appear
    // among them.
    EXPECT_EQ(got[0].objectName, first);
    EXPECT_EQ(got[0].info, QVariantList{QStringLiteral("17#update#42#x")});
    EXPECT_EQ(got[1].objectName, second);
    EXPECT_EQ(got[1].info, QVariantList{QStringLiteral("blåbær")});
    for (const Delivery& d : got)
        EXPECT_EQ(d.onMainThread, synchronized);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Event, AlertDelivery, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "OnMainThread" : "OnListenerThread"; });

// --- pipes: items in order, through uncommitted work --------------------------------

TEST_F(EventTest, PipeMessagesArriveAsTheirItemsInOrderEvenUncommitted) {
    // The pipe has to be opened by the sender, because a login reaches only the pipes of its own
    // connections.
    const QString name = senderPipe();
    event.setKind(Event::Pipe);
    event.setObjectNames(name);
    event.start();

    // The transaction stays open until all three messages have arrived and is then rolled back, so
    // none of them can owe its delivery to a commit.
    send(QStringLiteral("begin"));
    sendPipeMessage({"1", "50", "0", "'x'::text"});
    // Covers a decimal number, text outside ASCII, a date, and binary data holding a zero byte.
    // The doubled backslash in C++ gives the server the hex form \x00ff, which is two bytes.
    sendPipeMessage({"99.9", "'Ærlig talt'::text", "date '2026-02-03'", "'\\x00ff'::bytea"});
    sendPipeMessage({});

    const auto got = waitForDeliveries(3);
    send(QStringLiteral("rollback"));
    ASSERT_EQ(got.size(), 3u);
    for (const Delivery& d : got)
        EXPECT_EQ(d.objectName, name);
    EXPECT_EQ(got[0].info, (QVariantList{1, 50, 0, QStringLiteral("x")}));
    // The length 2 is given explicitly, as the leading zero byte would otherwise end the string
    // and leave the expected array empty.
    EXPECT_EQ(got[1].info, (QVariantList{99.9, QStringLiteral("Ærlig talt"), QDate(2026, 2, 3), QByteArray("\x00\xff", 2)}));
    // A message without items must still be delivered, as an empty list.
    EXPECT_TRUE(got[2].info.isEmpty());
    // The test never calls setSynchronized, so this also fixes delivery on the main thread as the
    // default.
    EXPECT_TRUE(got[0].onMainThread);
}

// --- stop never waits; a restarted listener hears what it should --------------------

struct RestartCase {
    const char* name;
    Event::Kind kind;
    bool keepConnection;
    QStringList expected;   // of "sent while stopped", "sent after restart"
};

class EventRestart : public EventTest, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(EventRestart, StopNeedsNoMessageAndARestartHearsOnlyWhatItShould) {
    const RestartCase& c = GetParam();
    const QString name = c.kind == Event::Alert ? testsupport::uniqueName(QStringLiteral("zyl_restart")) : senderPipe();
    // Sends one text in the way the kind under test needs, so that the steps below are the same
    // for alerts and pipes.
    auto sendText = [&](const QString& text) {
        if (c.kind == Event::Alert)
            send(QStringLiteral("select pg_notify('%1', '%2')").arg(name, text));
        else
            sendPipeMessage({QStringLiteral("'%1'::text").arg(text)});
    };
    event.setKind(c.kind);
    event.setObjectNames(name);
    event.setKeepConnection(c.keepConnection);
    event.start();
    // Without this wait, stop could hit a listener that is still connecting, and the test would
    // not show that a waiting one can be woken.
    ASSERT_TRUE(QTest::qWaitFor([&] { return listenerListens(); }, testsupport::kPatienceMs));

    // Nothing is sent before it: the stop returns because it wakes the listener, not
    // because a message came.
    event.stop();
    EXPECT_FALSE(event.isStarted());

    sendText(QStringLiteral("sent while stopped"));
    event.start();
    // Sent directly after start() returns, with no wait. An alert on a channel nobody listens to
    // yet is lost, so this also requires that start() returns only once listening is in place.
    sendText(QStringLiteral("sent after restart"));
    QStringList texts;
    // The marker settles both questions: whatever was to be heard has come before it, and a text
    // missing by then was not delivered.
    for (const Delivery& d : deliveriesBeforeMarker(c.kind, name))
        texts << d.info.value(0).toString();
    EXPECT_EQ(texts, c.expected);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

const QStringList kAfterOnly{QStringLiteral("sent after restart")};
const QStringList kBoth{QStringLiteral("sent while stopped"), QStringLiteral("sent after restart")};

// The expected texts depend on the kind alone. Keeping the connection must not change what a
// restarted listener hears.
INSTANTIATE_TEST_SUITE_P(Event, EventRestart, ::testing::Values(
    // Alerts sent while nobody listens are gone, also on a kept connection.
    RestartCase{"AlertNewConnection", Event::Alert, false, kAfterOnly},
    RestartCase{"AlertKeptConnection", Event::Alert, true, kAfterOnly},
    // A pipe keeps its messages until someone receives them.
    RestartCase{"PipeNewConnection", Event::Pipe, false, kBoth},
    RestartCase{"PipeKeptConnection", Event::Pipe, true, kBoth}),
    [](const auto& info) { return std::string(info.param.name); });

// --- faults --------------------------------------------------------------------------

class EventLostConnection : public EventTest, public ::testing::WithParamInterface<Event::Kind> {};

TEST_P(EventLostConnection, EndsTheListenerWithTheReasonAndAStartReconnects) {
    const QString name = GetParam() == Event::Alert ? testsupport::uniqueName(QStringLiteral("zyl_lost")) : senderPipe();
    event.setKind(GetParam());
    event.setObjectNames(name);
    // With a kept connection, the later start must notice that the old one is dead and open
    // another instead of using it again.
    event.setKeepConnection(true);
    event.start();
    // The connection is cut only once the listener is listening, so the loss hits a running
    // listener and not the start itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return listenerListens(); }, testsupport::kPatienceMs));
    // The server process is picked by its tag, so the sender's connection survives and can be used
    // again below.
    send(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity where application_name = '%1'")
             .arg(listenerTag));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.isEmpty(); }, testsupport::kPatienceMs));
    // Waited for separately, since the error may be reported before the listener counts as ended.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !event.isStarted(); }, testsupport::kPatienceMs));
    // PostgreSQL says that it is terminating the connection. Only part of the word is matched,
    // which also fits a form such as "terminated".
    EXPECT_TRUE(errors.first().contains(QStringLiteral("terminat"), Qt::CaseInsensitive)) << errors.first().toStdString();

    // No stop() comes first: a listener that ended by itself must be ready to start again.
    event.start();
    if (GetParam() == Event::Alert)
        send(QStringLiteral("select pg_notify('%1', 'igjen')").arg(name));
    else
        sendPipeMessage({"'igjen'::text"});
    const auto got = waitForDeliveries(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].info, QVariantList{QStringLiteral("igjen")});
}

INSTANTIATE_TEST_SUITE_P(Event, EventLostConnection, ::testing::Values(Event::Alert, Event::Pipe),
                         [](const auto& info) { return info.param == Event::Alert ? "Alert" : "Pipe"; });

TEST_F(EventTest, AHandlerFaultOnTheListenerThreadIsReportedAndListeningGoesOn) {
    const QString name = testsupport::uniqueName(QStringLiteral("zyl_fault"));
    event.setObjectNames(name);
    // Puts the handler on the listener's own thread, where an exception that escaped would end the
    // listening.
    event.setSynchronized(false);
    // Replaces the handler from SetUp. The exception is thrown before the lock is taken, and only
    // the good text is recorded.
    event.setOnEvent([this](Event*, const QString&, const QVariantList& info) {
        if (info.value(0).toString() == QLatin1String("bad"))
            throw platform::Exception(QStringLiteral("Ukjent databaseoperasjon [x]"));
        std::lock_guard lock(mutex);
        deliveries.push_back({QString(), info, false});
    });
    event.start();
    send(QStringLiteral("select pg_notify('%1', 'bad')").arg(name));
    // The two alerts are sent as separate transactions and arrive in this order, so receiving the
    // second proves that the listener survived the fault in the first.
    send(QStringLiteral("select pg_notify('%1', 'good')").arg(name));

    const auto got = waitForDeliveries(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].info, QVariantList{QStringLiteral("good")});
    // The report may come later than the good delivery, so it gets a wait of its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.isEmpty(); }, testsupport::kPatienceMs));
    // The text of the exception has to come through unchanged, including the part in brackets.
    EXPECT_EQ(errors.first(), QStringLiteral("Ukjent databaseoperasjon [x]"));
    EXPECT_TRUE(event.isStarted());
}

// --- a connection opened ahead --------------------------------------------------------

// The listener's server processes, found by the tag its logon carries.
QList<int> taggedBackends(const QString& tag) {
    // Each call opens and closes a connection of its own. It carries no tag, so it does not show
    // up in its own answer.
    PGconn* observer = PQconnectdb(testsupport::conninfo().toUtf8().constData());
    const QByteArray name = tag.toUtf8();
    const char* values[] = {name.constData()};
    // Sorting by pid lets two calls be compared with ==. A failed query has no rows and gives an
    // empty list.
    PGresult* r = PQexecParams(observer, "select pid from pg_stat_activity where application_name = $1 order by pid",
                               1, nullptr, values, nullptr, nullptr, 0);
    QList<int> pids;
    for (int row = 0; row < PQntuples(r); ++row)
        pids << QByteArray(PQgetvalue(r, row, 0)).toInt();
    PQclear(r);
    PQfinish(observer);
    return pids;
}

TEST_F(EventTest, AStartTakesTheConnectionOpenedAheadForItsLogonOnly) {
    const QString name = testsupport::uniqueName(QStringLiteral("zylahead"));
    event.setObjectNames(name);
    // These are the same three values that the session holds, so the start that follows may take
    // over this connection.
    event.connectAhead(session.logonUsername(), session.logonPassword(), session.logonDatabase());
    ASSERT_TRUE(QTest::qWaitFor([&] { return taggedBackends(listenerTag).size() == 1; }, testsupport::kPatienceMs));
    const QList<int> opened = taggedBackends(listenerTag);
    event.start();
    // The same pid before and after shows that the start used the connection already open. A
    // connection of its own would add a pid or change it.
    EXPECT_EQ(taggedBackends(listenerTag), opened) << "the start made a connection of its own";
    send(QStringLiteral("select pg_notify('%1', 'ja')").arg(name));
    ASSERT_EQ(waitForDeliveries(1).size(), 1u);

    // The attempt ahead failed: the start makes its own and listens all the same.
    event.stop();
    // The old server process must be gone before the second half, so that the count at the end
    // sees only what the other listener opened.
    ASSERT_TRUE(QTest::qWaitFor([&] { return taggedBackends(listenerTag).isEmpty(); }, testsupport::kPatienceMs));
    Event other;
    other.setSession(&session);
    other.setObjectNames(name);
    // Only the attempt ahead has the wrong password. The session keeps the right one, and start()
    // must fall back on that.
    other.connectAhead(session.logonUsername(), QStringLiteral("wrong"), session.logonDatabase());
    other.start();
    EXPECT_TRUE(other.isStarted());
    // Exactly one process: the failed attempt left none behind and the start made a single
    // connection.
    EXPECT_EQ(taggedBackends(listenerTag).size(), 1);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(EventTest, StartRefusesWhatCannotListen) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        const char* messagePart;
    };
    // The cases share event and session and must run in this order. The last one restores the
    // session that the second removed and relies on the object name that the second set. It also
    // leaves a wrong password in the session, so a case added after it would have to set the right
    // one again.
    const Case cases[] = {
        {"no object names", [&] { event.setObjectNames(QStringLiteral(" ; ")); }, "objektnavn"},
        {"no session", [&] { event.setObjectNames(QStringLiteral("zyl_x")); event.setSession(nullptr); }, "sesjon"},
        {"wrong password",
         [&] {
             event.setSession(&session);
             session.setLogonPassword(QStringLiteral("wrong"));
         },
         "password authentication failed"},
    };
    for (const Case& c : cases) {
        c.arrange();
        try {
            event.start();
            // Reached only when start() did not throw. ADD_FAILURE records the failure and lets
            // the remaining cases run.
            ADD_FAILURE() << c.what << ": started";
        } catch (const platform::Exception& e) {
            // Only a part of each message is compared, enough to show that the start was refused
            // for the reason that was arranged. The password text comes from the PostgreSQL
            // server.
            EXPECT_TRUE(e.message().contains(QLatin1String(c.messagePart))) << c.what << ": " << e.what();
        }
        // A refused start must not leave the event marked as started, whichever check stopped it.
        EXPECT_FALSE(event.isStarted()) << c.what;
    }
}

} // namespace
