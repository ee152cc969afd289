#pragma once
// Waiting on the event loop for a window's work that ends on it (a scan, a search on the
// session's worker, a background run), with a bound far beyond any case so that a case
// that hangs fails instead of holding the run. The wait sleeps until an event comes (a
// tick wakes it at least every 10 ms): a loop that only polled the event queue would keep
// a core busy beside the work it waits for, on a machine where that work needs the core.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <stdexcept>
#include <string>

namespace bench {

template <typename Busy>
void waitWhile(Busy&& busy, const char* what) {
    QElapsedTimer waited;
    waited.start();
    QTimer tick;
    tick.start(10);
    while (busy()) {
        if (waited.elapsed() > 600000)
            throw std::runtime_error(std::string(what) + " did not end");
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

} // namespace bench
