/*
 * Accepts local socket connections and reads frames from each as they arrive, until no complete
 * one is left. Version questions are answered on the same socket; other messages leave through
 * messageReceived.
 */
#include "platform/TraceServer.h"

#include "platform/TraceProtocol.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace platform::trace {

namespace {
bool someoneListens(const QString& name) {
    QLocalSocket probe;
    probe.connectToServer(name);
    // Blocks for up to half a second while it waits for an answer.
    return probe.waitForConnected(500);
}
} // namespace

TraceServer::TraceServer(QObject* parent) : QObject(parent), server_(new QLocalServer(this)) {
    connect(server_, &QLocalServer::newConnection, this, &TraceServer::accept);
}

bool TraceServer::listen(const QString& name) {
    if (server_->listen(name))
        return true;
    if (server_->serverError() != QAbstractSocket::AddressInUseError || someoneListens(name))
        return false;
    // Reached only when the name is taken but nobody answered on it, so a live server's socket is
    // not removed.
    QLocalServer::removeServer(name);
    return server_->listen(name);
}

QString TraceServer::errorString() const { return server_->errorString(); }

void TraceServer::accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Data may have arrived before readyRead was connected, and no further signal would
        // announce it.
        readFrom(socket);
    }
}

void TraceServer::readFrom(QLocalSocket* socket) {
    while (const std::optional<Message> message = readMessage(*socket)) {
        if (message->method == QLatin1String(kVersionQuery))
            socket->write(encodeAnswer(kMajorVersion));
        else
            emit messageReceived(message->method, message->text);
    }
}

} // namespace platform::trace
