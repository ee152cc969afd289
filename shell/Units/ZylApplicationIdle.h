#pragma once
// The application's idle event: the handler runs whenever the main thread's event loop
// is about to wait for the next event. A handler that sets done to false is called
// again at once instead of letting the loop sleep.
//
// A pass runs no events: a nested event pass started from it would leave the window
// system's input set aside until the application loses the focus. Passes that did
// start event passes are written to the trace window with the handler's name.

#include <QString>

#include <functional>

using ZylIdleHandler = std::function<void(bool& done)>;

// Installs the one idle handler under the name its trace lines give; an empty handler
// removes it.
void ZylSetApplicationOnIdle(ZylIdleHandler handler, const QString& name = {});

// Event passes started so far in the idle pass that runs now (0 outside one), so a
// handler that fans out can tell which of its own handlers started them.
int ZylIdlePassEventPasses();
