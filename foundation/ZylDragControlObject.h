#pragma once
// The base drag object of the program's table-object and tree drags. Its drop kind
// (0 none, 1 plain, 2 Shift, 3 Ctrl, 4 Shift+Ctrl) follows the keyboard when the
// target asked for that, and picks the cursor. Exactly one drag object is current
// in the program: making one frees the one before. Its interfaces are not counted:
// it lives as long as its drag, not as long as references to it.

#include "foundation/ZylInterface.h"
#include "platform/DragControlObject.h"

#include <functional>

class TZylDragControlObject;

// Asked before the drop kind changes; the change happens only when it sets accept.
using TZylDropKindChangingEvent = std::function<void(TZylDragControlObject* sender, QWidget* targetForm,
                                                     int x, int y, int newKind, bool& accept)>;

class TZylDragControlObject : public platform::DragControlObject, public zyl::OwnedInterfacedObject {
    Q_OBJECT
public:
    explicit TZylDragControlObject(QWidget* control);

    // The drag object of the drag running now (or of the last one).
    static TZylDragControlObject* Current();

    // Set by the drop target before each cursor decision; cleared by the decision.
    void SetTargetForm(QWidget* form) { TargetForm = form; }
    // The kind the keys held now choose: none 1, Shift 2, Ctrl 3, both 4.
    static int DropKindFromKeys();

    QCursor GetDragCursor(bool accepted, int x, int y) override;

    int DropKind = 0;
    QCursor CtrlCursor{Qt::DragMoveCursor};
    QCursor ShiftCursor{Qt::DragMoveCursor};
    QCursor ShiftCtrlCursor{Qt::DragMoveCursor};
    QPointer<QWidget> TargetForm;
    bool UseKeyboardDropKinds = false;
    TZylDropKindChangingEvent OnDropKindChanging;

private:
    QCursor CursorOfKind() const;
};
