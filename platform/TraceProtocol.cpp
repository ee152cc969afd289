/*
 * Builds and parses the QDataStream frames that pass between the program and its trace window, and
 * works out the socket name they meet under. The encode functions return finished bytes for the
 * caller to write; the read functions take one frame from a device or leave it as it was.
 */
#include "platform/TraceProtocol.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QRegularExpression>

namespace platform::trace {

namespace {

// Pinned so that both ends agree on the byte layout even when built with different Qt releases.
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_0;

QString userName() {
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("USERNAME");
    // Socket names become file names: keep them plain.
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    return name.isEmpty() ? QStringLiteral("unknown") : name;
}

} // namespace

QString socketName() {
    const QString overridden = qEnvironmentVariable("ZYL_TRACE_SOCKET");
    if (!overridden.isEmpty())
        return overridden;
    return QStringLiteral("zylvard-trace-") + userName();
}

QByteArray encodeMessage(const QString& method, const QString& text) {
    QByteArray frame;
    QDataStream out(&frame, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    out << method << text;
    return frame;
}

QByteArray encodeAnswer(int value) {
    QByteArray frame;
    QDataStream out(&frame, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    // The fixed width must match the qint32 that readAnswer extracts.
    out << qint32(value);
    return frame;
}

std::optional<Message> readMessage(QIODevice& device) {
    QDataStream in(&device);
    in.setVersion(kStreamVersion);
    in.startTransaction();
    Message message;
    in >> message.method >> message.text;
    // A failed commit rolls the device back to where the transaction began, so an incomplete frame
    // can be read again from its start.
    if (!in.commitTransaction())
        return std::nullopt;
    return message;
}

std::optional<int> readAnswer(QIODevice& device) {
    QDataStream in(&device);
    in.setVersion(kStreamVersion);
    in.startTransaction();
    qint32 value = 0;
    in >> value;
    if (!in.commitTransaction())
        return std::nullopt;
    return int(value);
}

} // namespace platform::trace
