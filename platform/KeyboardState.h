#pragma once
// The keyboard modifiers and mouse buttons held down now. Each is read through one
// replaceable source so that code deciding on them can be driven without a window system.

#include <Qt>
#include <functional>

namespace platform {

using KeyboardModifiersSource = std::function<Qt::KeyboardModifiers()>;

// The modifiers held now: the system's answer unless a source was installed.
Qt::KeyboardModifiers currentKeyboardModifiers();

// Installs a source (an empty one restores the system's) and returns the previous one.
KeyboardModifiersSource setKeyboardModifiersSource(KeyboardModifiersSource source);

using MouseButtonsSource = std::function<Qt::MouseButtons()>;

// The mouse buttons as the last input event left them, unless a source was installed.
Qt::MouseButtons currentMouseButtons();

// Installs a source (an empty one restores the system's) and returns the previous one.
MouseButtonsSource setMouseButtonsSource(MouseButtonsSource source);

} // namespace platform
