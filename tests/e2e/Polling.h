#pragma once
// Bounded polling: every wait of the end-to-end tests looks at an observable state until
// it holds or the deadline passes; the pause between looks only spares the processor.

#include <QDeadlineTimer>
#include <QThread>

namespace e2e {

template <class Condition>
bool pollUntil(int timeoutMs, const Condition& holds) {
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (holds())
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
}

} // namespace e2e
