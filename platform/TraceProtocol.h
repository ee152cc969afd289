#pragma once
// How the program talks to its trace window: a local socket whose name includes the
// user name (so users of one machine do not meet), overridable through the
// environment variable ZYL_TRACE_SOCKET (tests and parallel runs set their own).
// Each message is a method name and a text in one QDataStream frame; only the
// version question is answered, with one integer.

#include <QString>
#include <optional>

class QByteArray;
class QIODevice;

namespace platform::trace {

inline constexpr char kVersionQuery[] = "GetMajorVersionNr";
// The major version this window protocol implements.
inline constexpr int kMajorVersion = 2;

QString socketName();

struct Message {
    QString method;
    QString text;
};

QByteArray encodeMessage(const QString& method, const QString& text);
QByteArray encodeAnswer(int value);

// Take one whole frame from the device when it has arrived; nothing otherwise
// (a partial frame stays in the device for the next try).
std::optional<Message> readMessage(QIODevice& device);
std::optional<int> readAnswer(QIODevice& device);

} // namespace platform::trace
