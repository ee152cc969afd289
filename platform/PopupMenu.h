#pragma once
// Every popup menu of the program opens through one function, so that tests can see the
// menu and choose an item without a window system.

#include <QPoint>
#include <functional>

class QMenu;

namespace platform {

// Shows the menu at a screen point and triggers the chosen action before it returns.
using PopupFunction = std::function<void(QMenu* menu, const QPoint& screenPoint)>;

void popupMenu(QMenu* menu, const QPoint& screenPoint);

// Installs a replacement (an empty one restores QMenu::exec) and returns the previous one.
PopupFunction setPopupFunction(PopupFunction function);

} // namespace platform
