#pragma once
// The program's own icon, drawn rather than stored: every window without an icon of its own
// (child windows, dialogs, the trace and alert windows) shows it instead of the toolkit's.

#include <QIcon>

QIcon ZylProgramIcon();
