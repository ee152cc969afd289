#include "foundation/ZYL_SessionMonitor.h"

#include "foundation/ZylMessage.h"
#include "platform/Event.h"
#include "platform/PgResult.h"
#include "platform/Session.h"

#include <algorithm>

using platform::Session;

namespace {

QString selectText(Session* session, const QString& sql, const QList<platform::BoundValue>& params = {}) {
    const platform::PgResult result = session->executeUnguarded(sql, params);
    return result.value(0, 0).toString();
}

} // namespace

// A listener has a lookup connection of its own beside its listening one: when the
// alert comes, the program's sessions may all be waiting on the lock.
struct TZylDoaSessionMonitor::Listener {
    QString database;
    std::unique_ptr<Session> lookup;
    std::unique_ptr<platform::Event> event;
};

TZylDoaSessionMonitor::TZylDoaSessionMonitor() = default;

TZylDoaSessionMonitor::~TZylDoaSessionMonitor() {
    listeners_.clear();
    for (const auto& holder : sessions_)
        disconnect(holder->freedConnection);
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
    sessions_.erase(found);
}

// Under the monitor lock. A listener keeps its own connections, so it serves its
// database for the program's life whatever becomes of the session it was made from.
void TZylDoaSessionMonitor::EnsureAlertListener(Session* session) {
    const QString database = session->logonDatabase();
    for (const auto& listener : listeners_)
        if (listener->database == database)
            return;

    blockingSignalName_ =
        selectText(session, QStringLiteral("select zyl_session_info.get_blocking_signal_name()"));
    broadcastSignalName_ =
        selectText(session, QStringLiteral("select zyl_session_info.get_broadcast_msg_signal_name()"));

    auto listener = std::make_unique<Listener>();
    listener->database = database;
    listener->lookup = std::make_unique<Session>();
    listener->lookup->setLogonUsername(session->logonUsername());
    listener->lookup->setLogonPassword(session->logonPassword());
    listener->lookup->setLogonDatabase(database);
    listener->lookup->logOn();

    listener->event = std::make_unique<platform::Event>();
    platform::Event* event = listener->event.get();
    event->setSession(session);
    event->setKind(platform::Event::Alert);
    event->setSynchronized(false);
    event->setKeepConnection(true);
    event->setObjectNames(blockingSignalName_ + QStringLiteral(";") + broadcastSignalName_);
    event->setOnEvent([this](platform::Event* sender, const QString& name, const QVariantList& info) {
        AlertReceived(sender, name, info);
    });
    event->start();
    listeners_.push_back(std::move(listener));
}

TZylDoaSessionMonitor::Listener* TZylDoaSessionMonitor::listenerOf(platform::Event* event) const {
    for (const auto& listener : listeners_)
        if (listener->event.get() == event)
            return listener.get();
    return nullptr;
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
        ZylMessageBox(ZylMessageType::Plain, QStringLiteral("Driftsmelding fra KVZ"), message, {ZylButtonOK()}, 0,
                      0);
}

// The box is shown with no lock held: it is shown by the GUI thread, which may itself
// be registering a session at that moment.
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
                user = selectText(own->lookup.get(),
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
    const QString retry = QStringLiteral("&Prøv igjen");
    const int cancel = 1;
    const int pressed = ZylMessageBox(ZylMessageType::Warning, QStringLiteral("Blokkert av ") + user,
                                      QStringLiteral("Operasjonen din er blokkert av [") + user
                                          + QStringLiteral("]. \nVil du prøve på nytt, eller avbryte?"),
                                      {retry, ZylButtonCancel()}, 0, cancel);
    if (pressed != cancel)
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

void MonitorSession(Session* session) { ZylSessionMonitor().AddSession(session); }

void RefreshMonitoredSession(Session* session) {
    ZylSessionMonitor().RemoveSession(session);
    ZylSessionMonitor().AddSession(session);
}
