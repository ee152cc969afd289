#pragma once
// The hourglass of the core unit. Keep the guard in a local for the length of the
// slow work:
//     const zyl::Ref<IZylWait> wait = TZylWaitManager::Wait();

#include "foundation/ZylHourglass.h"

class IZylWait : public virtual zyl::IUnknown {
public:
    virtual void ResetCursor() = 0;
};

class TZylWaitManager final : public TZylHourglassCounter {
public:
    // A new hold: the hourglass shows while the returned reference (or a copy) lives.
    static zyl::Ref<IZylWait> Wait();
    // The one manager of the program.
    static TZylWaitManager& Instance();

private:
    TZylWaitManager() = default;
    void ReportUnbalanced() override;
};
