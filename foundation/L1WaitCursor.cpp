/*
 * Hands out a new counted guard on each call of Process, all built on the one manager that
 * Instance makes on first use.
 */
#include "foundation/L1WaitCursor.h"

#include "foundation/ZYL_Errors.h"

zyl::Ref<IL1WaitCursorProcess> TL1WaitCursor::Process() {
    return zyl::Ref<IL1WaitCursorProcess>(new TZylHourglassHold<IL1WaitCursorProcess>(Instance()));
}

TL1WaitCursor& TL1WaitCursor::Instance() {
    static TL1WaitCursor manager;
    return manager;
}

void TL1WaitCursor::ReportUnbalanced() {
    L1Precondition(false, QStringLiteral("TL1WaitCursor.TurnOff"),
                   QStringLiteral("unbalanced On Off\r\n(Too many offs)"));
}
