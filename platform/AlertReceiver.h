#pragma once
// Alerts by LISTEN/NOTIFY: the channel is the alert name in lower case and the
// notification's payload is the alert's message (info element 0). The server hands
// a notification over only when its sender commits, as alerts are.

#include "platform/EventReceiver.h"

namespace platform {

class AlertReceiver : public EventReceiver {
public:
    using EventReceiver::EventReceiver;

    void subscribe(PGconn* conn) override;
    bool receive(PGconn* conn, WakePipe& wake, const EventSink& sink) override;
    void unsubscribe(PGconn* conn) override;

private:
    bool deliverQueued(PGconn* conn, const EventSink& sink) const;
    // The configured name of a channel, so handlers see the name they asked for.
    QString objectNameOf(const QString& channel) const;
};

} // namespace platform
