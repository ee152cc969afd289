#pragma once
// The program's table of screen cursors by number, so that drag objects and drop
// targets in every layer name their cursors by the numbers the shell loads at start-up.

#include <QCursor>

// The drag cursors of list objects: added to a list, moved into it.
constexpr int crZylListAddCursor = 11;
constexpr int crZylListMoveCursor = 12;

// The drag cursors of table objects.
constexpr int crZylDragPlus = 201;
constexpr int crZylDragMinus = 202;
constexpr int crZylMultiDragPlus = 203;
constexpr int crZylMultiDragMinus = 204;

// The cursor of that number; the arrow when none is loaded.
QCursor ZylScreenCursor(int number);
bool ZylHasScreenCursor(int number);
void ZylSetScreenCursor(int number, const QCursor& cursor);
void ZylClearScreenCursors();
