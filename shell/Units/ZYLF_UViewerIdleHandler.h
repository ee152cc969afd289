#pragma once
// An idle handler of a viewer part, registered with the viewers' application while the
// part lives.

#include "shell/Units/ZYL_Application.h"

// Registers at construction (nothing when no application runs, as in a test without one)
// and removes the handler at destruction. Declared as its owner's last member, it goes
// before any other member, so no idle pass reaches a half-destroyed owner.
class TZylViewerIdleHandler {
public:
    explicit TZylViewerIdleHandler(const TZylIdleEvent& handler);
    ~TZylViewerIdleHandler();
    TZylViewerIdleHandler(const TZylViewerIdleHandler&) = delete;
    TZylViewerIdleHandler& operator=(const TZylViewerIdleHandler&) = delete;

private:
    TZylIdleEvent handler_;
    bool registered_ = false;
};
