/*
 * Counts wait-cursor holds, touching the screen cursor on each new hold and again when the count
 * runs out.
 */
#include "foundation/ZylHourglass.h"

#include "platform/ScreenCursor.h"

void TZylHourglassCounter::TurnOn() {
    ++counter_;
    platform::showWaitCursor();
}

void TZylHourglassCounter::TurnOff() {
    --counter_;
    if (counter_ > 0)
        return;
    platform::showDefaultCursor();
    if (counter_ < 0) {
        // Zeroed first, because ReportUnbalanced may throw.
        counter_ = 0;
        ReportUnbalanced();
    }
}

void ZylHourglassResetCursor() {
    platform::showDefaultCursor();
}

bool ZylHourglassHoldCountsHere() {
    return platform::isGuiThread();
}
