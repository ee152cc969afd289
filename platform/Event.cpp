/*
 * Runs a background thread that waits on its own libpq connection and passes on what arrives.
 * start() prepares the receiver and the connection on the caller's thread and only then launches
 * listen(). Each message goes through deliver(), which either queues dispatch() to the owning
 * thread or calls it in place, while faults go through report(). stop() sets a flag, wakes the
 * thread through the pipe and joins it unless called from that thread.
 */
#include "platform/Event.h"

#include "platform/AlertReceiver.h"
#include "platform/Exception.h"
#include "platform/PgConnect.h"
#include "platform/PgConnectAhead.h"
#include "platform/PipeReceiver.h"
#include "platform/Session.h"
#include "platform/WakePipe.h"

#include <QtDebug>
#include <libpq-fe.h>

namespace platform {

namespace {

QStringList splitNames(const QString& names) {
    QStringList result;
    // Empty parts are dropped: "a; ;b " gives "a" and "b".
    for (const QString& name : names.split(u';'))
        if (!name.trimmed().isEmpty())
            result << name.trimmed();
    return result;
}

} // namespace

Event::Event(QObject* parent) : QObject(parent), wake_(std::make_unique<WakePipe>()) {}

void Event::setSession(Session* session) { session_ = session; }

Session* Event::session() const { return session_; }

Event::~Event() {
    stop();
    joinListener();
    if (!onListenerThread())
        closeConnection();
}

void Event::connectAhead(const QString& username, const QString& password, const QString& database,
                         std::shared_future<void> after) {
    // With a connection already open there is nothing to prepare.
    if (conn_ || isStarted())
        return;
    connectAhead_ = std::make_unique<ConnectAhead>(username, password, database, nullptr, std::move(after));
}

void Event::start() {
    if (isStarted())
        return;
    if (onListenerThread())
        throw Exception(QStringLiteral("En hendelse kan ikke startes fra sin egen lyttetråd"));
    joinListener();   // a run that ended by itself or was stopped from its own thread
    if (!session_)
        throw Exception(QStringLiteral("Hendelsen har ingen sesjon"));
    const QStringList names = splitNames(objectNames_);
    if (names.isEmpty())
        throw Exception(QStringLiteral("Hendelsen har ingen objektnavn"));
    if (kind_ == Alert)
        receiver_ = std::make_unique<AlertReceiver>(names);
    else
        receiver_ = std::make_unique<PipeReceiver>(names);
    ensureConnection();
    try {
        receiver_->subscribe(conn_);
    } catch (const Exception&) {
        // A connection whose subscription failed is not kept for the next start().
        closeConnection();
        throw;
    }
    // A wake left over from an earlier stop() would otherwise interrupt the new run's first wait.
    wake_->drain();
    stopRequested_ = false;
    running_ = true;
    // The two settings are copied into the thread, so changing them during a run does not affect
    // it.
    listener_ = std::thread([this, keep = keepConnection_, synchronized = synchronized_] { listen(keep, synchronized); });
}

void Event::stop() {
    if (!listener_.joinable())
        return;
    // The flag is set before the wake, so the loop finds it when receive() returns.
    stopRequested_ = true;
    ++run_;
    wake_->wake();
    joinListener();
}

void Event::ensureConnection() {
    const QStringList logon{session_->logonUsername(), session_->logonPassword(), session_->logonDatabase()};
    if (conn_ && (logon != connectedLogon_ || PQstatus(conn_) != CONNECTION_OK))
        closeConnection();
    if (!conn_) {
        // The prepared connection is used up here whether or not it fits; when take() yields none,
        // a new one is opened.
        if (const std::unique_ptr<ConnectAhead> ahead = std::move(connectAhead_))
            conn_ = ahead->take(logon.at(0), logon.at(1), logon.at(2));
        if (!conn_)
            conn_ = openConnection(logon.at(0), logon.at(1), logon.at(2));
        connectedLogon_ = logon;
    }
}

void Event::listen(bool keepConnection, bool synchronized) {
    const EventSink sink{
        [this, synchronized](const QString& name, const QVariantList& info) { deliver(name, info, synchronized); },
        [this](const QString& message) { report(message); },
    };
    try {
        // The flag alone ends the loop; the result of receive() is not needed.
        while (!stopRequested_)
            receiver_->receive(conn_, *wake_, sink);
        if (keepConnection)
            receiver_->unsubscribe(conn_);
        else
            closeConnection();
    } catch (const Exception& e) {
        closeConnection();
        report(e.message());
    }
    running_ = false;
}

void Event::deliver(const QString& objectName, const QVariantList& info, bool synchronized) {
    if (synchronized) {
        // The run number is taken when the message is queued and compared when it is handled: one
        // queued in run 3 is dropped if stop() has since made it 4.
        QMetaObject::invokeMethod(this, [this, run = run_.load(), objectName, info] {
            if (run == run_)
                dispatch(objectName, info);
        }, Qt::QueuedConnection);
        return;
    }
    // Nothing may escape the listener thread; the fault is reported instead.
    try {
        dispatch(objectName, info);
    } catch (const Exception& e) {
        report(e.message());
    } catch (const std::exception& e) {
        report(QString::fromUtf8(e.what()));
    }
}

void Event::dispatch(const QString& objectName, const QVariantList& info) {
    if (onEvent_)
        onEvent_(this, objectName, info);
    emit eventReceived(objectName, info);
}

void Event::report(const QString& message) {
    qWarning().noquote() << "Hendelseslytter:" << message;
    // Queued even when called on the owning thread, and without a run check, so an error is still
    // delivered after stop().
    QMetaObject::invokeMethod(this, [this, message] {
        if (onError_)
            onError_(this, message);
        emit errorOccurred(message);
    }, Qt::QueuedConnection);
}

void Event::closeConnection() {
    // PQfinish accepts null, so closing twice does no harm.
    PQfinish(conn_);
    conn_ = nullptr;
}

void Event::joinListener() {
    // A thread cannot join itself; when a handler on the listener thread calls stop(), the join is
    // left to the next start().
    if (listener_.joinable() && !onListenerThread())
        listener_.join();
}

int Event::backendPid() const { return conn_ ? PQbackendPID(conn_) : 0; }

bool Event::onListenerThread() const {
    return listener_.get_id() == std::this_thread::get_id();
}

} // namespace platform
