#pragma once
// The shell's pictures (splash, drag cursors) live in a static library, whose
// resources are linked in only when someone asks for them.

#include <QIcon>
#include <QString>

void ZylInitShellResources();

// A tool-bar button's 16x16 picture of the shell's resources ("cut", "search", ...);
// listed in shell/resources.qrc and written by tools/toolbar-pictures.
QIcon ZylToolBarPicture(const QString& name);
