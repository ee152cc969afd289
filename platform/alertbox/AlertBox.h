#pragma once
// The alert box program's one box, apart from its main so the tests drive it.

#include <QStringList>

namespace alertbox {

// Shows one box for the arguments (kind, caption, text) that stays on top, raised and
// activated, and returns the exit code of the button pressed (AlertBoxProtocol.h).
int runAlertBox(const QStringList& arguments);

} // namespace alertbox
