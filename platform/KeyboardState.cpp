/*
 * Answers which modifiers and mouse buttons are held, from an installed source if there is one and
 * from Qt otherwise.
 */
#include "platform/KeyboardState.h"

#include <QGuiApplication>
#include <utility>

namespace platform {

namespace {
// Built at the first call, so a source can be installed even while other statics are being
// initialised.
KeyboardModifiersSource& installedSource() {
    static KeyboardModifiersSource source;
    return source;
}
MouseButtonsSource& installedButtonsSource() {
    static MouseButtonsSource source;
    return source;
}
} // namespace

Qt::KeyboardModifiers currentKeyboardModifiers() {
    if (const auto& source = installedSource())
        return source();
    return QGuiApplication::queryKeyboardModifiers();
}

KeyboardModifiersSource setKeyboardModifiersSource(KeyboardModifiersSource source) {
    // The old source goes back to the caller, who can install it again to undo the change.
    return std::exchange(installedSource(), std::move(source));
}

Qt::MouseButtons currentMouseButtons() {
    if (const auto& source = installedButtonsSource())
        return source();
    return QGuiApplication::mouseButtons();
}

MouseButtonsSource setMouseButtonsSource(MouseButtonsSource source) {
    return std::exchange(installedButtonsSource(), std::move(source));
}

} // namespace platform
