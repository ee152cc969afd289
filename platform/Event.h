#pragma once
// A listener for alerts or pipes on a connection and thread of its own, made from
// its session's logon, so it keeps listening while the program's sessions are busy
// or blocked.
//
// Alerts: each object name is a channel (lower case); a notification reaches the
// handler only after its sender commits, with its message as info element 0.
// Pipes: each object name is a pipe; one message is delivered as its items, in order.
//
// The handler runs on the thread that owns the event (queued; the default) or, when
// not synchronised, on the listener thread; eventReceived is emitted beside it.
// A lost connection ends the listener and reports the error (errorOccurred and the
// error handler, always on the owning thread).

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <thread>

typedef struct pg_conn PGconn;

namespace platform {

class ConnectAhead;
class EventReceiver;
class Session;
class WakePipe;

class Event : public QObject {
    Q_OBJECT
public:
    enum Kind { Alert, Pipe };
    using Handler = std::function<void(Event* sender, const QString& objectName, const QVariantList& info)>;
    using ErrorHandler = std::function<void(Event* sender, const QString& message)>;

    explicit Event(QObject* parent = nullptr);
    ~Event() override;   // stops and closes the connection

    // The settings below take effect at the next start().
    void setSession(Session* session);
    Session* session() const;
    void setKind(Kind kind) { kind_ = kind; }
    Kind kind() const { return kind_; }
    // Names joined by ";" (blanks around them ignored).
    void setObjectNames(const QString& names) { objectNames_ = names; }
    QString objectNames() const { return objectNames_; }
    // Keeps the connection open between stop() and the next start().
    void setKeepConnection(bool keep) { keepConnection_ = keep; }
    bool keepConnection() const { return keepConnection_; }
    void setSynchronized(bool synchronized) { synchronized_ = synchronized; }
    bool isSynchronized() const { return synchronized_; }

    // Set the handlers while stopped: the listener thread may call them at any time.
    void setOnEvent(Handler handler) { onEvent_ = std::move(handler); }
    void setOnError(ErrorHandler handler) { onError_ = std::move(handler); }

    // Opens the listening connection for this logon on a thread of its own while the
    // caller goes on, after the logon `after` stands for when that is valid; the next
    // start() takes it when its session's logon is this one.
    void connectAhead(const QString& username, const QString& password, const QString& database,
                      std::shared_future<void> after = {});

    // Connects (or reuses the kept connection) and registers before it returns, so
    // nothing sent afterwards is missed. Raises DatabaseError when the logon fails and
    // Exception without a session or object names. Does nothing when started.
    void start();
    // Returns at once: wakes the listener thread instead of waiting for a message.
    void stop();
    bool isStarted() const { return running_ && !stopRequested_; }
    // The server process id of the listening connection (0 without one).
    int backendPid() const;

signals:
    void eventReceived(const QString& objectName, const QVariantList& info);
    void errorOccurred(const QString& message);

private:
    void ensureConnection();
    void listen(bool keepConnection, bool synchronized);
    void deliver(const QString& objectName, const QVariantList& info, bool synchronized);
    void dispatch(const QString& objectName, const QVariantList& info);
    void report(const QString& message);
    void closeConnection();
    void joinListener();
    bool onListenerThread() const;

    QPointer<Session> session_;
    Kind kind_ = Alert;
    QString objectNames_;
    bool keepConnection_ = false;
    bool synchronized_ = true;
    Handler onEvent_;
    ErrorHandler onError_;

    PGconn* conn_ = nullptr;
    QStringList connectedLogon_;   // the logon the kept connection was made with
    std::unique_ptr<ConnectAhead> connectAhead_;   // until ensureConnection() takes it
    std::unique_ptr<WakePipe> wake_;
    std::unique_ptr<EventReceiver> receiver_;
    std::thread listener_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stopRequested_{false};
    // Counts stops, so that messages still queued from an earlier run are dropped.
    std::atomic<unsigned> run_{0};
};

} // namespace platform
