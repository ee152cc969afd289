#pragma once
// Pipes by orafce's dbms_pipe, which is not transactional, so progress reports of
// uncommitted work get through. The server's zyl_background.receive_message serves a
// pipe of the listener's own login only and gives a message's items in order: numbers,
// texts, dates, timestamps and bytes.
//
// The server's own wait in receive_message cannot be cancelled before its time-out
// (whole seconds), so the pipes are asked without waiting and the pause between asks
// is spent on the wake pipe: a stop never waits for the server, and no receive is
// left running that could swallow a message meant for the next start.

#include "platform/EventReceiver.h"
#include "platform/PgResult.h"

namespace platform {

class PipeReceiver : public EventReceiver {
public:
    using EventReceiver::EventReceiver;

    void subscribe(PGconn*) override {}
    bool receive(PGconn* conn, WakePipe& wake, const EventSink& sink) override;
    void unsubscribe(PGconn*) override {}

private:
    void deliver(const PgResult& message, const QString& pipe, const EventSink& sink);
};

} // namespace platform
