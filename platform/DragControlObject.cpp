/*
 * Gives a drag its default cursor and reports its end to the source control with a synchronous
 * DragEndEvent.
 */
#include "platform/DragControlObject.h"

#include "platform/DragEvents.h"

#include <QCoreApplication>

namespace platform {

DragControlObject::DragControlObject(QWidget* control) : control_(control) {}

QCursor DragControlObject::GetDragCursor(bool accepted, int, int) {
    return QCursor(accepted ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
}

void DragControlObject::Finished(QObject* target, int x, int y) {
    // The guarded pointer is null once the source has been destroyed.
    if (!control_)
        return;
    DragEndEvent event(this, target, QPoint(x, y));
    QCoreApplication::sendEvent(control_, &event);
}

} // namespace platform
