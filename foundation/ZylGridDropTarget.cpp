/*
 * Sits on one grid as an event filter and turns the drag engine's drag-over and drop events into
 * calls of the two callbacks. Other events, and events of other objects, go on to their receiver.
 */
#include "foundation/ZylGridDropTarget.h"

#include "foundation/ZylGrid.h"
#include "foundation/ZylMessage.h"
#include "platform/Exception.h"

#include <exception>

TZylGridDropTarget::TZylGridDropTarget(TZylGrid* grid) : QObject(grid), grid_(grid) {
    grid_->installEventFilter(this);
}

bool TZylGridDropTarget::eventFilter(QObject* watched, QEvent* event) {
    if (watched != grid_)
        return false;
    if (event->type() == platform::DragOverEvent::eventType()) {
        auto* over = static_cast<platform::DragOverEvent*>(event);
        // Stays false unless the handler sets it, so a handler that does nothing refuses the drop.
        bool accept = false;
        if (OnDragOver)
            OnDragOver(grid_, over->dragObject(), over->pos(), over->state(), accept);
        over->setDropAccepted(accept);
        return true;
    }
    if (event->type() == platform::DragDropEvent::eventType()) {
        auto* drop = static_cast<platform::DragDropEvent*>(event);
        try {
            if (OnDragDrop)
                OnDragDrop(grid_, drop->dragObject(), drop->pos());
        } catch (const std::exception& e) {
            const auto* own = dynamic_cast<const platform::Exception*>(&e);
            ZylShowError(own ? own->message() : QString::fromUtf8(e.what()));
        }
        // The drop counts as handled even when its handler raised.
        return true;
    }
    return false;
}
