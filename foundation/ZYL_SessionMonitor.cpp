#include "foundation/ZYL_SessionMonitor.h"

#include "foundation/L1DebugWindow.h"
#include "foundation/ZylAlertPresenter.h"
#include "foundation/ZylBlockedSessionDetector.h"
#include "platform/Event.h"
#include "platform/PgResult.h"
#include "platform/Session.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <algorithm>

using platform::Session;

namespace {

QString selectText(Session* session, const QString& sql, const QList<platform::BoundValue>& params = {}) {
    const platform::PgResult result = session->executeUnguarded(sql, params);
    return result.value(0, 0).toString();
}

// Tracing belongs to the main thread; the alerts arrive on listener threads, which never
// wait for it.
void traceWarning(const QString& text) {
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [text] { L1DebugWindow().Warning(text); }, Qt::QueuedConnection);
}

TZylAlertAnswer presentAlert(TZylAlertKind kind, const QString& caption, const QString& text) {
    const zyl::Ref<IZylAlertPresenter> presenter = ZylAlertPresenter();
    if (!presenter) {
        traceWarning(QStringLiteral("Varsel som ingen kan vise: %1: %2").arg(caption, text));
        return kind == TZylAlertKind::Blocking ? TZylAlertAnswer::Retry : TZylAlertAnswer::OK;
    }
    return presenter->Present(kind, caption, text);
}

} // namespace

// A listener has a lookup connection of its own beside its listening one: when the
// alert comes, the program's sessions may all be waiting on the lock. The lookup logs on
// at the first alert that needs it, not at the start: logons on one server take their
// turns, and an alert comes only after seconds of waiting.
struct TZylDoaSessionMonitor::Listener {
    QString database;
    std::unique_ptr<Session> lookup = std::make_unique<Session>();
    std::unique_ptr<platform::Event> event = std::make_unique<platform::Event>();
    qint64 lastBroadcast = 0;   // the newest broadcast shown or sent before the listener began
};

TZylDoaSessionMonitor::TZylDoaSessionMonitor() : detector_(std::make_unique<TZylBlockedSessionDetector>()) {
    // The presenter's store is made first, so it is freed after the monitor.
    ZylAlertPresenter();
}

TZylDoaSessionMonitor::~TZylDoaSessionMonitor() { Shutdown(); }

void TZylDoaSessionMonitor::Shutdown() {
    std::unique_ptr<TZylBlockedSessionDetector> detector;
    {
        std::lock_guard monitorLock(monitorLock_);
        if (shutDown_)
            return;
        shutDown_ = true;
        detector = std::move(detector_);
    }
    detector->Stop();
    // A listener's thread may wait for a box: the box goes first, then the threads.
    if (const zyl::Ref<IZylAlertPresenter> presenter = ZylAlertPresenter())
        presenter->Abort();
    {
        std::lock_guard broadcastLock(broadcastLock_);
        broadcastsEnd_ = true;
        broadcasts_.clear();
    }
    broadcastWake_.notify_all();
    if (broadcastThread_.joinable())
        broadcastThread_.join();
    std::vector<std::unique_ptr<Listener>> listeners;
    std::vector<std::unique_ptr<Listener>> listenersAhead;
    {
        // A handler still running finds no listener of its own and returns.
        std::lock_guard monitorLock(monitorLock_);
        listeners = std::move(listeners_);
        listenersAhead = std::move(listenersAhead_);
    }
    listeners.clear();
    listenersAhead.clear();
    std::lock_guard monitorLock(monitorLock_);
    std::lock_guard listLock(listLock_);
    for (const auto& holder : sessions_) {
        disconnect(holder->freedConnection);
        disconnect(holder->renewedConnection);
    }
    sessions_.clear();
}

TZylDoaSessionMonitor& ZylSessionMonitor() {
    static TZylDoaSessionMonitor monitor;
    return monitor;
}

void TZylDoaSessionMonitor::AddSession(Session* session) {
    if (!session)
        return;
    std::lock_guard monitorLock(monitorLock_);
    if (shutDown_)
        return;
    {
        std::lock_guard listLock(listLock_);
        auto found = std::find_if(sessions_.begin(), sessions_.end(),
                                  [&](const auto& h) { return h->Session == session; });
        TZylDoaSessionHolder* holder = nullptr;
        if (found != sessions_.end()) {
            holder = found->get();
        } else {
            sessions_.push_back(std::make_unique<TZylDoaSessionHolder>());
            holder = sessions_.back().get();
            holder->Session = session;
            holder->freedConnection = connect(
                session, &QObject::destroyed, this, [this, session] { RemoveSession(session); },
                Qt::DirectConnection);
            // A session that logged on anew has a new id, and its database's listener may
            // have gone with the same fault.
            holder->renewedConnection = connect(
                session, &Session::connectionRenewed, this,
                [this, renewed = QPointer<Session>(session)] {
                    try {
                        if (renewed)
                            AddSession(renewed);
                    } catch (const std::exception& e) {
                        traceWarning(QString::fromUtf8(e.what()));   // the next renewal tries again
                    }
                },
                Qt::QueuedConnection);
        }
        holder->Connected = session->isConnected();
        holder->SessionID = holder->Connected ? QString::number(session->backendPid()) : QString();
        holder->LogonDatabase = session->logonDatabase();
        holder->LogonUsername = session->logonUsername();
        holder->LogonPassword = session->logonPassword();
    }
    if (session->isConnected())
        EnsureAlertListener(session);
}

void TZylDoaSessionMonitor::RemoveSession(Session* session) {
    std::lock_guard monitorLock(monitorLock_);
    std::lock_guard listLock(listLock_);
    auto found =
        std::find_if(sessions_.begin(), sessions_.end(), [&](const auto& h) { return h->Session == session; });
    if (found == sessions_.end())
        return;
    disconnect((*found)->freedConnection);
    disconnect((*found)->renewedConnection);
    sessions_.erase(found);
}

void TZylDoaSessionMonitor::ConnectAhead(const QString& username, const QString& password,
                                         const QString& database, std::shared_future<void> after) {
    std::lock_guard monitorLock(monitorLock_);
    if (shutDown_)
        return;
    for (const auto& listener : listeners_)
        if (listener->database == database)
            return;
    // A second attempt for the database replaces the first, whose connections close.
    TakeListenerAhead(database);
    auto listener = std::make_unique<Listener>();
    listener->database = database;
    listener->event->connectAhead(username, password, database, std::move(after));
    listenersAhead_.push_back(std::move(listener));
}

// Under the monitor lock.
std::unique_ptr<TZylDoaSessionMonitor::Listener> TZylDoaSessionMonitor::TakeListenerAhead(const QString& database) {
    const auto found = std::find_if(listenersAhead_.begin(), listenersAhead_.end(),
                                    [&](const auto& listener) { return listener->database == database; });
    if (found == listenersAhead_.end())
        return nullptr;
    std::unique_ptr<Listener> listener = std::move(*found);
    listenersAhead_.erase(found);
    return listener;
}

// Under the monitor lock. A listener keeps its own connections, so it serves its
// database for the program's life whatever becomes of the session it was made from.
void TZylDoaSessionMonitor::EnsureAlertListener(Session* session) {
    const QString database = session->logonDatabase();
    for (const auto& listener : listeners_) {
        if (listener->database != database)
            continue;
        if (!listener->event->isStarted())
            RestartListener(*listener, session);
        return;
    }

    // One round trip for what the listener needs to know.
    const platform::PgResult names = session->executeUnguarded(
        QStringLiteral("select zyl_session_info.get_blocking_signal_name(), "
                       "zyl_session_info.get_broadcast_msg_signal_name(), zyl_session_info.last_broadcast_id()"),
        {});
    blockingSignalName_ = names.value(0, 0).toString();
    broadcastSignalName_ = names.value(0, 1).toString();

    // Connections opened ahead for this database are taken when the logon is still theirs.
    std::unique_ptr<Listener> listener = TakeListenerAhead(database);
    if (!listener) {
        listener = std::make_unique<Listener>();
        listener->database = database;
    }
    listener->lastBroadcast = names.value(0, 2).toLongLong();
    listener->lookup->setLogonUsername(session->logonUsername());
    listener->lookup->setLogonPassword(session->logonPassword());
    listener->lookup->setLogonDatabase(database);

    platform::Event* event = listener->event.get();
    event->setSession(session);
    event->setKind(platform::Event::Alert);
    event->setSynchronized(false);
    event->setKeepConnection(true);
    event->setObjectNames(blockingSignalName_ + QStringLiteral(";") + broadcastSignalName_);
    event->setOnEvent([this](platform::Event* sender, const QString& name, const QVariantList& info) {
        AlertReceived(sender, name, info);
    });
    // Reported on this thread once the listener's connection is lost: it listens again on a
    // new one at once, or when a session of its database next connects anew.
    event->setOnError([this](platform::Event* sender, const QString&) {
        std::lock_guard monitorLock(monitorLock_);
        Listener* own = listenerOf(sender);
        if (!shutDown_ && own && own->event->session() && !own->event->isStarted())
            RestartListener(*own, own->event->session());
    });
    event->start();
    listeners_.push_back(std::move(listener));
    detector_->AddDatabase(database, session->logonUsername(), session->logonPassword());
}

// Under the monitor lock. A listener whose connection was lost listens again on a new
// one; when that fails too, the next session of the database that connects anew tries.
void TZylDoaSessionMonitor::RestartListener(Listener& listener, Session* session) {
    try {
        listener.event->setSession(session);
        listener.event->start();
    } catch (const std::exception& e) {
        traceWarning(QStringLiteral("Varsellyttaren kunne ikke starte igjen: %1").arg(QString::fromUtf8(e.what())));
    }
}

TZylDoaSessionMonitor::Listener* TZylDoaSessionMonitor::listenerOf(platform::Event* event) const {
    for (const auto& listener : listeners_)
        if (listener->event.get() == event)
            return listener.get();
    return nullptr;
}

// Under the monitor lock. A logon error reaches the handler, which gives up that alert.
Session* TZylDoaSessionMonitor::loggedOnLookup(Listener& listener) {
    if (!listener.lookup->isConnected())
        listener.lookup->logOn();
    return listener.lookup.get();
}

void TZylDoaSessionMonitor::AlertReceived(platform::Event* listener, const QString& alertName,
                                          const QVariantList& info) {
    QString blocking;
    QString broadcast;
    {
        std::lock_guard monitorLock(monitorLock_);
        blocking = blockingSignalName_;
        broadcast = broadcastSignalName_;
    }
    const QString message = info.value(0).toString();
    if (alertName.compare(blocking, Qt::CaseInsensitive) == 0)
        AskAboutBlockedSession(listener, message);
    else if (broadcastListening_ && alertName.compare(broadcast, Qt::CaseInsensitive) == 0)
        ReadBroadcasts(listener, message);
}

// The notice carries only the new message's id: text and sender come from the server's
// store, which only a sender holding an administrator's role writes. A notice anyone may
// send thus names no row that was not shown already, and shows nothing.
void TZylDoaSessionMonitor::ReadBroadcasts(platform::Event* listener, const QString& message) {
    bool ok = false;
    const qint64 named = message.toLongLong(&ok);
    if (!ok)
        return;
    QStringList texts;
    {
        std::lock_guard monitorLock(monitorLock_);
        Listener* own = listenerOf(listener);
        if (!own || named <= own->lastBroadcast)
            return;
        try {
            const platform::PgResult rows = loggedOnLookup(*own)->executeUnguarded(
                QStringLiteral("select id, melding, avsendar from zyl_session_info.broadcast_messages($1::bigint, "
                               "$2::bigint)"),
                {{QString::number(own->lastBroadcast)}, {QString::number(named)}});
            for (int row = 0; row < rows.rowCount(); ++row) {
                texts << rows.value(row, 1).toString() + QStringLiteral("\n\nSendt av ")
                             + rows.value(row, 2).toString();
                own->lastBroadcast = std::max(own->lastBroadcast, rows.value(row, 0).toLongLong());
            }
        } catch (const std::exception&) {
            return;   // the next notice reads them
        }
    }
    for (const QString& text : texts)
        QueueBroadcast(text);
}

void TZylDoaSessionMonitor::QueueBroadcast(const QString& text) {
    {
        std::lock_guard broadcastLock(broadcastLock_);
        if (broadcastsEnd_)
            return;
        broadcasts_.push_back(text);
        if (!broadcastThread_.joinable())
            broadcastThread_ = std::thread([this] { ShowBroadcasts(); });
    }
    broadcastWake_.notify_all();
}

void TZylDoaSessionMonitor::ShowBroadcasts() {
    std::unique_lock broadcastLock(broadcastLock_);
    for (;;) {
        broadcastWake_.wait(broadcastLock, [this] { return broadcastsEnd_ || !broadcasts_.empty(); });
        if (broadcastsEnd_)
            return;
        const QString text = broadcasts_.front();
        broadcasts_.pop_front();
        broadcastLock.unlock();
        presentAlert(TZylAlertKind::Broadcast, QStringLiteral("Driftsmelding fra KVZ"), text);
        broadcastLock.lock();
    }
}

// The box is shown with no lock held, so the program may register sessions meanwhile.
void TZylDoaSessionMonitor::AskAboutBlockedSession(platform::Event* listener, const QString& message) {
    Session* blocked = nullptr;
    QString user;
    {
        std::lock_guard monitorLock(monitorLock_);
        std::lock_guard listLock(listLock_);
        Listener* own = listenerOf(listener);
        if (!own)
            return;
        for (const auto& holder : sessions_) {
            // Ids are only unique within a database: another listener serves the others.
            if (!holder->Connected || holder->LogonDatabase != own->database)
                continue;
            if (!message.isEmpty() && !message.contains(QStringLiteral("#%1#").arg(holder->SessionID)))
                continue;
            try {
                user = selectText(loggedOnLookup(*own),
                                  QStringLiteral("select zyl_session_info.username_of_blocking_session($1)"),
                                  {platform::BoundValue{holder->SessionID.toInt(), platform::otInteger}});
            } catch (const std::exception&) {
                return;   // no answer to give; the next alert asks again
            }
            if (!user.isEmpty()) {
                blocked = holder->Session;
                break;
            }
        }
    }
    if (!blocked)
        return;
    const TZylAlertAnswer answer = presentAlert(TZylAlertKind::Blocking, QStringLiteral("Blokkert av ") + user,
                                                QStringLiteral("Operasjonen din er blokkert av [") + user
                                                    + QStringLiteral("]. \nVil du prøve på nytt, eller avbryte?"));
    if (answer != TZylAlertAnswer::Cancel)
        return;
    std::lock_guard monitorLock(monitorLock_);
    std::lock_guard listLock(listLock_);
    // Only a session still registered may be touched: it may have been freed meanwhile.
    for (const auto& holder : sessions_)
        if (holder->Session == blocked)
            blocked->breakExecution();
}

QString TZylDoaSessionMonitor::BlockingSignalName() const {
    std::lock_guard monitorLock(monitorLock_);
    return blockingSignalName_;
}

QString TZylDoaSessionMonitor::BroadcastSignalName() const {
    std::lock_guard monitorLock(monitorLock_);
    return broadcastSignalName_;
}

QStringList TZylDoaSessionMonitor::ListenerDatabases() const {
    std::lock_guard monitorLock(monitorLock_);
    QStringList databases;
    for (const auto& listener : listeners_)
        databases << listener->database;
    return databases;
}

QString TZylDoaSessionMonitor::SessionIDOf(Session* session) const {
    std::lock_guard monitorLock(monitorLock_);
    std::lock_guard listLock(listLock_);
    for (const auto& holder : sessions_)
        if (holder->Session == session)
            return holder->SessionID;
    return QString();
}

QList<int> TZylDoaSessionMonitor::ListenerBackendPids() const {
    std::lock_guard monitorLock(monitorLock_);
    QList<int> pids;
    for (const auto& listener : listeners_)
        if (listener->event->isStarted()) {
            pids << listener->event->backendPid();
            if (listener->lookup->isConnected())
                pids << listener->lookup->backendPid();
        }
    return pids;
}

void MonitorSession(Session* session) { ZylSessionMonitor().AddSession(session); }

void RefreshMonitoredSession(Session* session) {
    ZylSessionMonitor().RemoveSession(session);
    ZylSessionMonitor().AddSession(session);
}
