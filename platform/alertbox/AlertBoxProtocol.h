#pragma once
// How the program and its alert box program talk: the box is started with the kind, the
// caption and the text as its three arguments, and its exit code names the button.

#include <QString>

namespace alertbox {

// First argument: a blocking alert (Retry and Cancel, warning icon) or a broadcast (OK).
inline QString blockingKind() { return QStringLiteral("blocking"); }
inline QString broadcastKind() { return QStringLiteral("broadcast"); }

// Exit codes. Anything else (a crash, a box that was killed) is no known answer.
constexpr int kExitOK = 10;
constexpr int kExitRetry = 11;
constexpr int kExitCancel = 12;
// Started without the three arguments.
constexpr int kExitUsage = 2;

} // namespace alertbox
