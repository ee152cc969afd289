#pragma once
// The workspace of the program's main window, where windows that open from lower layers
// (background work, search windows) become children. Null while there is no main window.

class QMdiArea;

void ZylSetMainMdiArea(QMdiArea* area);
QMdiArea* ZylMainMdiArea();
