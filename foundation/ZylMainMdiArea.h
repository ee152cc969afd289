#pragma once
// The program's main window, registered by itself, and its workspace, where windows that
// open from lower layers (background work, search windows, reference-table editors) become
// children; those that are no children centre on the main window. Both null while there is
// no main window.

class QMdiArea;
class QMdiSubWindow;
class QWidget;

// The main form and its workspace (null when it is no MDI frame).
void ZylSetMainForm(QWidget* form, QMdiArea* workspace);
QWidget* ZylMainForm();
QMdiArea* ZylMainMdiArea();

// Places a top-level window at the centre of the main form, or of the screen without one.
void ZylCentreOnMainForm(QWidget* window);
// Shows the window as a child of the main form's workspace at the size it was given (the
// workspace would give a new child only its minimum), or filling the workspace when it
// comes maximised beside a maximised sibling; null without a workspace.
QMdiSubWindow* ZylShowMdiChild(QWidget* window);

// A child window offers a menu to the main window's menu bar as one of its own actions
// (the menu's action) whose property kZylMenuGroupProperty is kZylMergedMenuGroup; its
// own menu bar hides while its menus stand in the main window's.
inline constexpr char kZylMenuGroupProperty[] = "zylMenuGroup";
inline constexpr int kZylMergedMenuGroup = 40;
