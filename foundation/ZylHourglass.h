#pragma once
// What the two hourglass managers share: a count of active holds that shows the
// wait cursor while any hold lives, and the guard object that is one hold. A hold
// begins when its guard is made and ends when the guard's last reference goes, so
// copies of the reference need no extra hold.

#include "foundation/ZylInterface.h"

// Sets the screen cursor to the default without touching any count.
void ZylHourglassResetCursor();

class TZylHourglassCounter {
public:
    void TurnOn();
    // A count below zero is a programming error: the count stays at zero, the default
    // cursor returns and the manager's own failure is raised.
    void TurnOff();
    int Counter() const { return counter_; }

protected:
    TZylHourglassCounter() = default;
    ~TZylHourglassCounter() = default;
    virtual void ReportUnbalanced() = 0;

private:
    int counter_ = 0;
};

// Whether a hold made on this thread counts: only the GUI thread's do. The screen
// cursor belongs to that thread, so a worker's hold could neither show nor restore
// it, and counted it would keep the hourglass up after the GUI's own hold ended.
bool ZylHourglassHoldCountsHere();

// One hold of a manager's hourglass, answering the manager's guard interface.
template <class GuardInterface>
class TZylHourglassHold final : public zyl::InterfacedObject, public GuardInterface {
public:
    explicit TZylHourglassHold(TZylHourglassCounter& manager)
        : manager_(manager), counted_(ZylHourglassHoldCountsHere()) {
        if (counted_)
            manager_.TurnOn();
    }
    ~TZylHourglassHold() override {
        if (!counted_)
            return;
        try {
            manager_.TurnOff();
        } catch (...) {
            // Holds are balanced by construction; a destructor must not raise anyway.
        }
    }
    void ResetCursor() override { ZylHourglassResetCursor(); }

private:
    TZylHourglassCounter& manager_;
    const bool counted_;
};

