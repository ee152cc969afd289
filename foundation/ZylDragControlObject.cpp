/*
 * Keeps the program's one current drag object and turns each accepted or refused drag position
 * into a drop kind and a cursor. For an accepted position GetDragCursor reads the held keys if the
 * target set its form and asked for key-dependent kinds, lets the handler decide on a change, and
 * then forgets the form. A target must therefore set its form again before the next decision, or
 * the kind falls to 0.
 */
#include "foundation/ZylDragControlObject.h"

#include "platform/KeyboardState.h"

#include <QCoreApplication>

namespace {

// The guarded pointer empties itself when a drag object is deleted elsewhere, so the deletes here
// never meet a freed object.
QPointer<TZylDragControlObject>& currentSlot() {
    static QPointer<TZylDragControlObject> current;
    return current;
}

// The last drag object goes before the application does, as widgets it points to do.
void freeCurrentAtExit() {
    delete currentSlot().data();
}

} // namespace

TZylDragControlObject::TZylDragControlObject(QWidget* control) : platform::DragControlObject(control) {
    [[maybe_unused]] static const bool exitHookAdded = (qAddPostRoutine(freeCurrentAtExit), true);
    delete currentSlot().data();
    currentSlot() = this;
}

TZylDragControlObject* TZylDragControlObject::Current() {
    return currentSlot();
}

int TZylDragControlObject::DropKindFromKeys() {
    const Qt::KeyboardModifiers keys = platform::currentKeyboardModifiers();
    const bool shift = keys & Qt::ShiftModifier;
    const bool ctrl = keys & Qt::ControlModifier;
    if (shift && ctrl)
        return 4;
    if (ctrl)
        return 3;
    if (shift)
        return 2;
    return 1;
}

QCursor TZylDragControlObject::GetDragCursor(bool accepted, int x, int y) {
    if (!accepted) {
        // On a refusal the handler is only told of kind 0: its answer is ignored and the kind
        // drops regardless.
        if (OnDropKindChanging && DropKind != 0) {
            bool ignored = false;
            OnDropKindChanging(this, TargetForm, x, y, 0, ignored);
        }
        DropKind = 0;
        return QCursor(Qt::ForbiddenCursor);
    }
    const int newKind = (TargetForm && UseKeyboardDropKinds) ? DropKindFromKeys() : 0;
    // Going from kind 1 to Ctrl gives newKind 3; unless the handler accepts, the kind stays 1 and
    // the next call asks again.
    if (newKind != DropKind && OnDropKindChanging) {
        bool accept = false;
        OnDropKindChanging(this, TargetForm, x, y, newKind, accept);
        if (accept)
            DropKind = newKind;
    } else {
        DropKind = newKind;
    }
    TargetForm = nullptr;
    return CursorOfKind();
}

QCursor TZylDragControlObject::CursorOfKind() const {
    switch (DropKind) {
    case 2: return ShiftCursor;
    case 3: return CtrlCursor;
    case 4: return ShiftCtrlCursor;
    default: return QCursor(Qt::DragMoveCursor);
    }
}
