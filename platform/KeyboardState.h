#pragma once
// The keyboard modifiers held down now. Read through one replaceable source so that
// code deciding on Shift and Ctrl can be driven without a window system.

#include <Qt>
#include <functional>

namespace platform {

using KeyboardModifiersSource = std::function<Qt::KeyboardModifiers()>;

// The modifiers held now: the system's answer unless a source was installed.
Qt::KeyboardModifiers currentKeyboardModifiers();

// Installs a source (an empty one restores the system's) and returns the previous one.
KeyboardModifiersSource setKeyboardModifiersSource(KeyboardModifiersSource source);

} // namespace platform
