#pragma once
// What an event listener does on its own connection, one kind per class: alerts
// (LISTEN/NOTIFY) and pipes (dbms_pipe). The listener thread calls receive() in a
// loop; everything else runs while no thread uses the connection.

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

typedef struct pg_conn PGconn;

namespace platform {

class WakePipe;

struct EventSink {
    std::function<void(const QString& objectName, const QVariantList& info)> received;
    // A fault in one message; the listener goes on.
    std::function<void(const QString& message)> failed;
};

class EventReceiver {
public:
    explicit EventReceiver(QStringList objectNames) : objectNames_(std::move(objectNames)) {}
    virtual ~EventReceiver() = default;

    // Registers interest before the thread starts, so nothing sent after start() is lost.
    virtual void subscribe(PGconn* conn) = 0;
    // Waits for the next events and hands them to the sink. Returns false when woken;
    // the connection is then idle again. A lost connection raises DatabaseError.
    virtual bool receive(PGconn* conn, WakePipe& wake, const EventSink& sink) = 0;
    // Leaves a kept connection quiet until the next subscribe().
    virtual void unsubscribe(PGconn* conn) = 0;

protected:
    const QStringList& objectNames() const { return objectNames_; }

private:
    QStringList objectNames_;
};

} // namespace platform
