#pragma once
// The program's register of its sessions, and one alert listener per database. The
// database signals an alert naming sessions that wait on another session's lock; the
// monitor then tells the waiting user who blocks them and lets them stop waiting. A
// second alert carries the operators' broadcast texts.
//
// Services tell it about every session they serve and about every change of a
// session's logon or connected state; a freed session leaves the register by itself.
//
// Nobody else signals blocked sessions: the monitor runs the server's detection for each
// logon database (ZylBlockedSessionDetector.h). Its boxes go through the alert presenter
// (ZylAlertPresenter.h), never through the GUI thread, which may itself be the one
// waiting; without a presenter an alert is only traced. A broadcast's notice names the
// stored message, which the monitor reads from the server with its sender.

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TZylBlockedSessionDetector;

namespace platform {
class Event;
class Session;
}

// What the monitor knows of a session, copied at registration.
struct TZylDoaSessionHolder {
    platform::Session* Session = nullptr;
    QString SessionID;   // the server process id; empty while not connected
    QString LogonDatabase;
    QString LogonUsername;
    QString LogonPassword;
    bool Connected = false;
    QMetaObject::Connection freedConnection;
    QMetaObject::Connection renewedConnection;
};

class TZylDoaSessionMonitor : public QObject {
    Q_OBJECT
public:
    TZylDoaSessionMonitor();
    ~TZylDoaSessionMonitor() override;

    // Records the session, or refreshes its record; a connected session gets a listener
    // for its database unless one exists. Errors fetching the alert names or starting
    // the listener reach the caller.
    void AddSession(platform::Session* session);
    void RemoveSession(platform::Session* session);
    // Opens a listener's listening connection for this logon on a thread of its own while
    // the caller goes on, after the logon `after` stands for when that is valid: the
    // listener made for its database takes it if its session's logon is still this one.
    // Does nothing once that database has one.
    void ConnectAhead(const QString& username, const QString& password, const QString& database,
                      std::shared_future<void> after = {});
    // Runs on the listener's thread.
    void AlertReceived(platform::Event* listener, const QString& alertName, const QVariantList& info);

    // At program end: stops the detection and the listeners, ends a box being shown and
    // frees the records. Nothing is monitored afterwards.
    void Shutdown();

    // Whether broadcast texts are shown; on unless switched off (test programs switch it
    // off, so that one test's broadcast does not show a box in every other test).
    void SetBroadcastListening(bool on) { broadcastListening_ = on; }

    QString BlockingSignalName() const;
    QString BroadcastSignalName() const;
    // The logon database of each listener, in the order they were made.
    QStringList ListenerDatabases() const;
    // The recorded id of the session; empty for a session not recorded or not connected.
    QString SessionIDOf(platform::Session* session) const;
    // The server process ids of each listening listener's connections, in the order the
    // listeners were made: the listening one, then the lookup once an alert logged it on.
    // A listener a lost connection ended is left out until a session of its database
    // connects anew, which starts it again.
    QList<int> ListenerBackendPids() const;

private:
    struct Listener;

    void EnsureAlertListener(platform::Session* session);
    void RestartListener(Listener& listener, platform::Session* session);
    std::unique_ptr<Listener> TakeListenerAhead(const QString& database);
    void AskAboutBlockedSession(platform::Event* listener, const QString& message);
    void ReadBroadcasts(platform::Event* listener, const QString& message);
    Listener* listenerOf(platform::Event* event) const;
    platform::Session* loggedOnLookup(Listener& listener);
    // Broadcasts are shown one after another on a thread of their own, so a box waiting
    // for its OK never holds back a blocking alert on the listener's thread.
    void QueueBroadcast(const QString& text);
    void ShowBroadcasts();

    // The monitor lock is always taken before the list lock, never the other way round.
    mutable std::mutex monitorLock_;
    mutable std::mutex listLock_;
    std::vector<std::unique_ptr<TZylDoaSessionHolder>> sessions_;
    std::vector<std::unique_ptr<Listener>> listeners_;
    std::vector<std::unique_ptr<Listener>> listenersAhead_;   // connecting; not listening yet
    QString blockingSignalName_;
    QString broadcastSignalName_;
    std::atomic<bool> broadcastListening_{true};
    bool shutDown_ = false;   // under the monitor lock
    std::unique_ptr<TZylBlockedSessionDetector> detector_;

    std::mutex broadcastLock_;   // guards the three below; taken after the others
    std::condition_variable broadcastWake_;
    std::deque<QString> broadcasts_;
    bool broadcastsEnd_ = false;
    std::thread broadcastThread_;
};

// The one monitor of the program.
TZylDoaSessionMonitor& ZylSessionMonitor();

// Adds a session to the register.
void MonitorSession(platform::Session* session);
// Takes a session out of the register and adds it again, so that the register sees
// its current logon and connection state.
void RefreshMonitoredSession(platform::Session* session);
