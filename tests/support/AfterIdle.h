#pragma once

#include <QEventLoop>
#include <QTimer>
#include <functional>

namespace testsupport {

// Lets the event loop block once, so the application's idle cycle runs, then tells
// whether the condition holds.
inline bool afterIdle(const std::function<bool()>& condition) {
    QEventLoop loop;
    QTimer::singleShot(1, &loop, &QEventLoop::quit);
    loop.exec();
    return condition();
}

} // namespace testsupport
