/*
 * Hands out hourglass holds on one program-wide manager, which is created on first use, and
 * reports surplus releases as a failed assertion.
 */
#include "foundation/ZylWait.h"

#include "foundation/ZYL_Errors.h"

zyl::Ref<IZylWait> TZylWaitManager::Wait() {
    return zyl::Ref<IZylWait>(new TZylHourglassHold<IZylWait>(Instance()));
}

TZylWaitManager& TZylWaitManager::Instance() {
    static TZylWaitManager manager;
    return manager;
}

void TZylWaitManager::ReportUnbalanced() {
    ZylAssertionFailed(QStringLiteral("TZylWaitManager.TurnOff, unbalanced On Off\r\n(Too many offs)"),
                       __FILE__, __LINE__);
}
