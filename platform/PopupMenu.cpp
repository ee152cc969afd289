/*
 * Keeps one replaceable function for showing menus, which popupMenu asks first; while it is empty,
 * menus go through QMenu::exec.
 */
#include "platform/PopupMenu.h"

#include <QMenu>
#include <utility>

namespace platform {

namespace {
// Made at first use, so it is ready even during static initialisation.
PopupFunction& installedFunction() {
    static PopupFunction function;
    return function;
}
} // namespace

void popupMenu(QMenu* menu, const QPoint& screenPoint) {
    if (const PopupFunction& function = installedFunction()) {
        function(menu, screenPoint);
        return;
    }
    // QMenu::exec triggers the chosen action before it returns.
    menu->exec(screenPoint);
}

PopupFunction setPopupFunction(PopupFunction function) {
    return std::exchange(installedFunction(), std::move(function));
}

} // namespace platform
