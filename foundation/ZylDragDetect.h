#pragma once
// Tells a click from the start of a drag: small wobbles of the mouse are not a drag.

#include <QPoint>

class QWidget;

// Waits, with the mouse grabbed by the window, until the button goes up (false) or the
// mouse leaves the drag distance around point (window coordinates) with the button
// still held (true). The application turning inactive, the window hidden or destroyed,
// or the application quitting also give false.
bool DragDetectPlus(QWidget* window, const QPoint& point);
