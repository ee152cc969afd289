/*
 * Swaps the platform's popup, mouse button and keyboard sources for ones that a test controls, and
 * puts the earlier ones back on destruction. Nested replacements must therefore end in reverse
 * order. Menus are read as plain texts that tests can compare.
 */
#include "ExplorerTestSupport.h"

#include <QAction>
#include <QMenu>

namespace explorertest {

PopupRecorder::PopupRecorder() {
    previous_ = platform::setPopupFunction([this](QMenu* menu, const QPoint&) {
        lastMenu = menu;
        QStringList names;
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            names.append(action->isSeparator() ? QStringLiteral("-") : action->objectName());
            if (!choose.isEmpty() && action->objectName() == choose)
                chosen = action;
        }
        menus.append(names);
        // Triggered after the menu is recorded and the loop is done, as the action may change the
        // menu or open another.
        if (chosen)
            chosen->trigger();
    });
}

PopupRecorder::~PopupRecorder() { platform::setPopupFunction(previous_); }

InputState::InputState(Qt::MouseButtons buttons, Qt::KeyboardModifiers keys) : buttons_(buttons), keys_(keys) {
    // The sources read the members at each call, so set() takes effect without installing them
    // again.
    previousButtons_ = platform::setMouseButtonsSource([this] { return buttons_; });
    previousKeys_ = platform::setKeyboardModifiersSource([this] { return keys_; });
}

InputState::~InputState() {
    platform::setMouseButtonsSource(previousButtons_);
    platform::setKeyboardModifiersSource(previousKeys_);
}

void InputState::set(Qt::MouseButtons buttons, Qt::KeyboardModifiers keys) {
    buttons_ = buttons;
    keys_ = keys;
}

QStringList menuTexts(QMenu* menu) {
    QStringList texts;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            texts.append(QStringLiteral("-"));
        else if (QMenu* sub = action->menu())
            texts.append(action->text() + ">" + menuTexts(sub).join('|'));
        else
            texts.append(action->text());
    }
    return texts;
}

} // namespace explorertest
