#pragma once
// A speed button that opens its menu just under its left edge after its click handlers.

#include "foundation/UnicodeSpeedButton.h"

#include <QMenu>

class TZylDropdownMenuButton : public TUnicodeSpeedButton {
    Q_OBJECT
public:
    explicit TZylDropdownMenuButton(QWidget* parent = nullptr);

    QMenu* DropdownMenu() const { return menu_; }
    void SetDropdownMenu(QMenu* menu) { menu_ = menu; }

private:
    void popupMenu();

    QPointer<QMenu> menu_;
};
