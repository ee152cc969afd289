#pragma once
// The one screen cursor of the hourglass holders. Both hourglass managers drive it:
// at most one override cursor of ours is pushed, so any manager restoring the
// default restores it for all, and Qt's override stack never grows unbalanced.
// Calls from other threads than the GUI thread change nothing.

namespace platform {

// Whether this is the thread the screen cursor belongs to.
bool isGuiThread();

void showWaitCursor();
void showDefaultCursor();

} // namespace platform
