/*
 * Receives PostgreSQL notifications on a libpq connection and hands them to a sink under the
 * configured names. Subscribing clears what is queued and then listens on a channel for each name.
 * Each receive call delivers what libpq has already queued, and waits on the socket only when that
 * queue was empty.
 */
#include "platform/AlertReceiver.h"

#include "platform/RawConnection.h"
#include "platform/WakePipe.h"

#include <libpq-fe.h>

namespace platform {

namespace {

// Quoting makes the server keep the name's case, so it is lowered first to match the channel. The
// quoted text belongs to libpq and is freed once copied.
QString quotedChannel(PGconn* conn, const QString& name) {
    const QByteArray channel = name.toLower().toUtf8();
    char* quoted = PQescapeIdentifier(conn, channel.constData(), size_t(channel.size()));
    const QString result = QString::fromUtf8(quoted);
    PQfreemem(quoted);
    return result;
}

void discardNotifications(PGconn* conn) {
    while (PGnotify* n = PQnotifies(conn))
        PQfreemem(n);
}

} // namespace

void AlertReceiver::subscribe(PGconn* conn) {
    // Whatever a kept connection heard before its last stop is stale.
    consumeInput(conn);
    // This has to come before the listen statements, or new alerts could be dropped with the old.
    discardNotifications(conn);
    QStringList statements;
    for (const QString& name : objectNames())
        statements << QStringLiteral("listen %1").arg(quotedChannel(conn, name));
    runOnConnection(conn, statements.join(u';'));
}

bool AlertReceiver::receive(PGconn* conn, WakePipe& wake, const EventSink& sink) {
    // A statement may already have read notifications off the socket.
    if (deliverQueued(conn, sink))
        return true;
    if (!wake.waitForSocket(PQsocket(conn)))
        return false;
    consumeInput(conn);
    deliverQueued(conn, sink);
    // True means the socket woke us, even if no notification came with it.
    return true;
}

bool AlertReceiver::deliverQueued(PGconn* conn, const EventSink& sink) const {
    bool any = false;
    while (PGnotify* n = PQnotifies(conn)) {
        const QString channel = QString::fromUtf8(n->relname);
        const QString message = QString::fromUtf8(n->extra);
        // Both texts are copied by now, so the notification is freed before the sink runs.
        PQfreemem(n);
        sink.received(objectNameOf(channel), QVariantList{message});
        any = true;
    }
    return any;
}

void AlertReceiver::unsubscribe(PGconn* conn) {
    runOnConnection(conn, QStringLiteral("unlisten *"));
}

QString AlertReceiver::objectNameOf(const QString& channel) const {
    for (const QString& name : objectNames())
        if (name.toLower() == channel)
            return name;
    return channel;
}

} // namespace platform
