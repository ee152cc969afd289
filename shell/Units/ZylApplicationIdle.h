#pragma once
// The application's idle event: the handler runs whenever the main thread's event loop
// is about to wait for the next event. A handler that sets done to false is called
// again at once instead of letting the loop sleep.

#include <functional>

using ZylIdleHandler = std::function<void(bool& done)>;

// Installs the one idle handler; an empty handler removes it.
void ZylSetApplicationOnIdle(ZylIdleHandler handler);
