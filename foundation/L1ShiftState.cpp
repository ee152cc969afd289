/*
 * Folds keyboard modifiers and mouse buttons into one flag set; the parameterless function feeds
 * the current input state through the same conversion.
 */
#include "foundation/L1ShiftState.h"

#include "platform/KeyboardState.h"

TShiftState ShiftStateFrom(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
    TShiftState state;
    // Shift with the left button gives 0x01 | 0x08 = 0x09. Modifiers without a flag here, such as
    // Meta, are dropped.
    state.setFlag(ssShift, modifiers.testFlag(Qt::ShiftModifier));
    state.setFlag(ssAlt, modifiers.testFlag(Qt::AltModifier));
    state.setFlag(ssCtrl, modifiers.testFlag(Qt::ControlModifier));
    state.setFlag(ssLeft, buttons.testFlag(Qt::LeftButton));
    state.setFlag(ssRight, buttons.testFlag(Qt::RightButton));
    state.setFlag(ssMiddle, buttons.testFlag(Qt::MiddleButton));
    return state;
}

TShiftState GetAsyncShiftState() {
    return ShiftStateFrom(platform::currentKeyboardModifiers(), platform::currentMouseButtons());
}
