/*
 * Checks how Qt keyboard modifiers and mouse buttons are merged into one TShiftState, first by
 * direct conversion and then through GetAsyncShiftState, which reads replaceable sources.
 * Installing a source returns the one before it, and the tests put that back at the end because
 * the sources are shared by the whole process.
 */
#include "foundation/L1ShiftState.h"
#include "platform/KeyboardState.h"

#include <gtest/gtest.h>

namespace {

TEST(ShiftState, ModifiersAndButtonsMapToTheirFlags) {
    // The keypad modifier has no flag of its own: Alt with keypad and the left button gives just
    // ssAlt | ssLeft.
    const struct { Qt::KeyboardModifiers keys; Qt::MouseButtons buttons; TShiftState state; } cases[] = {
        {Qt::NoModifier, Qt::NoButton, {}},
        {Qt::ShiftModifier | Qt::ControlModifier, Qt::NoButton, ssShift | ssCtrl},
        {Qt::AltModifier | Qt::KeypadModifier, Qt::LeftButton, ssAlt | ssLeft},
        {Qt::NoModifier, Qt::RightButton | Qt::MiddleButton, ssRight | ssMiddle},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShiftStateFrom(c.keys, c.buttons), c.state) << int(c.state);

    const auto previous = platform::setKeyboardModifiersSource([] { return Qt::ShiftModifier | Qt::AltModifier; });
    // The button source isn't replaced here, so the mask leaves button flags out of the
    // comparison.
    EXPECT_EQ(GetAsyncShiftState() & (ssShift | ssAlt | ssCtrl), ssShift | ssAlt);
    platform::setKeyboardModifiersSource(previous);
}

TEST(ShiftState, ButtonsComeFromTheReplaceableSource) {
    const auto keys = platform::setKeyboardModifiersSource([] { return Qt::ControlModifier; });
    const auto buttons = platform::setMouseButtonsSource([] { return Qt::RightButton; });
    EXPECT_EQ(GetAsyncShiftState(), ssCtrl | ssRight);
    // The returned source is dropped on purpose, since buttons already holds the one to restore.
    platform::setMouseButtonsSource([] { return Qt::LeftButton | Qt::MiddleButton; });
    EXPECT_EQ(GetAsyncShiftState(), ssCtrl | ssLeft | ssMiddle);
    platform::setMouseButtonsSource(buttons);
    platform::setKeyboardModifiersSource(keys);
}

} // namespace
