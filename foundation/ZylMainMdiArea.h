#pragma once
// The workspace of the program's main window, where windows that open from lower layers
// (background work, search windows, reference-table editors) become children. Null while
// there is no main window.

class QMdiArea;

void ZylSetMainMdiArea(QMdiArea* area);
QMdiArea* ZylMainMdiArea();

// A child window offers a menu to the main window's menu bar as one of its own actions
// (the menu's action) whose property kZylMenuGroupProperty is kZylMergedMenuGroup; its
// own menu bar hides while its menus stand in the main window's.
inline constexpr char kZylMenuGroupProperty[] = "zylMenuGroup";
inline constexpr int kZylMergedMenuGroup = 40;
