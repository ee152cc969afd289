#pragma once
// The workspace of the program's main window, where windows that open from lower layers
// (background work, search windows) become children. Null while there is no main window.

class QMdiArea;
class QWidget;

void ZylSetMainMdiArea(QMdiArea* area);
QMdiArea* ZylMainMdiArea();
// Moves a window so that its centre is the main window's; nothing without a main window.
void ZylCentreOnMainForm(QWidget* window);
