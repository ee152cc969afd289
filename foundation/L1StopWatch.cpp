/*
 * Adds up time per watch in nanoseconds and turns a total into readable text. Start and Stop work
 * as a pair on one watch, GetWatch grows the set on demand, and L1StopWatch hands out the one
 * shared set.
 */
#include "foundation/L1StopWatch.h"

#include <QDialog>

void TL0SingleWatch::Start() {
    // Counts each call, even on a running watch, where the clock begins anew.
    ++NumStarts;
    running_.start();
}

void TL0SingleWatch::Stop() {
    if (!running_.isValid())
        return;
    TotalElapsed += running_.nsecsElapsed();
    running_.invalidate();
}

TL0SingleWatch& TL1StopWatch::GetWatch(int index) {
    // The index must be 0 or more; asking for 3 in an empty set makes watches 0 to 3.
    while (int(watches_.size()) <= index)
        watches_.emplace_back();
    return watches_[index];
}

void TL1StopWatch::ShowResults(QWidget* parent) const {
    CreateStopWatchResultsWindow(*this, parent)->exec();
}

QString FormatElapsedTime(qint64 microseconds) {
    const qint64 ms = microseconds / 1000;
    const qint64 hours = ms / 3600000;
    const qint64 minutes = ms % 3600000 / 60000;
    const qint64 seconds = ms % 60000 / 1000;
    QString text;
    if (hours > 0)
        text += QString::number(hours) + QStringLiteral(" h ");
    if (minutes > 0)
        text += QString::number(minutes) + QStringLiteral(" min ");
    if (seconds > 0)
        text += QString::number(seconds) + QStringLiteral(" sec ");
    text += QString::number(ms % 1000) + QStringLiteral(" ms ");
    // For example 1234 gives "1 ms 234 mikrosec".
    if (microseconds < 50000)
        text += QString::number(microseconds - ms * 1000) + QStringLiteral(" mikrosec");
    return text;
}

TL1StopWatch& L1StopWatch() {
    static TL1StopWatch stopWatch;
    return stopWatch;
}
