#pragma once
// The program's main window, registered by itself, and its workspace, where windows that
// open from lower layers (background work, search windows) become children; those that
// are no children centre on the main window. Both null while there is no main window.

class QMdiArea;
class QWidget;

// The main form and its workspace (null when it is no MDI frame).
void ZylSetMainForm(QWidget* form, QMdiArea* workspace);
QWidget* ZylMainForm();
QMdiArea* ZylMainMdiArea();

// Places a top-level window at the centre of the main form, or of the screen without one.
void ZylCentreOnMainForm(QWidget* window);
