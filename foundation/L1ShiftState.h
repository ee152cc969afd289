#pragma once
// The keys and mouse buttons held down, as drag and drop code asks for them.

#include <QFlags>
#include <Qt>

enum TShiftStateFlag {
    ssShift = 0x01,
    ssAlt = 0x02,
    ssCtrl = 0x04,
    ssLeft = 0x08,
    ssRight = 0x10,
    ssMiddle = 0x20,
};
Q_DECLARE_FLAGS(TShiftState, TShiftStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TShiftState)

// The shift state of Qt's modifiers and (logical, already swapped) mouse buttons.
TShiftState ShiftStateFrom(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);

// The keys held now and the mouse buttons as the last input event left them.
TShiftState GetAsyncShiftState();
