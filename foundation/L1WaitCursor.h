#pragma once
// The hourglass of the L1 library, the twin of TZylWaitManager: keep the guard in a
// local for the length of the slow work:
//     const zyl::Ref<IL1WaitCursorProcess> wait = TL1WaitCursor::Process();

#include "foundation/ZylHourglass.h"

class IL1WaitCursorProcess : public virtual zyl::IUnknown {
public:
    virtual void ResetCursor() = 0;
};

class TL1WaitCursor final : public TZylHourglassCounter {
public:
    static zyl::Ref<IL1WaitCursorProcess> Process();
    static TL1WaitCursor& Instance();

private:
    TL1WaitCursor() = default;
    void ReportUnbalanced() override;
};
