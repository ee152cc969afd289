#include "foundation/ZylDropdownMenuButton.h"

#include <QMenu>

TZylDropdownMenuButton::TZylDropdownMenuButton(QWidget* parent) : TUnicodeSpeedButton(parent) {
    // Queued, so every click handler, also those connected later, has run first.
    connect(this, &QAbstractButton::clicked, this, &TZylDropdownMenuButton::popupMenu, Qt::QueuedConnection);
}

void TZylDropdownMenuButton::popupMenu() {
    if (menu_)
        menu_->popup(mapToGlobal(QPoint(-1, height())));
}
