/*
 * Gives each of the three drag events a Qt type number of its own and fills in what its handlers
 * read.
 */
#include "platform/DragEvents.h"

namespace platform {

QEvent::Type DragOverEvent::eventType() {
    // Each registerEventType call hands out a new number, so the first is kept for all later
    // events.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

QEvent::Type DragDropEvent::eventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

QEvent::Type DragEndEvent::eventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

DragOverEvent::DragOverEvent(DragControlObject* drag, QPoint pos, DragState state)
    : QEvent(eventType()), drag_(drag), pos_(pos), state_(state) {
    // A QEvent starts out accepted; left so, the first enabled widget offered would become the
    // target.
    ignore();  // unanswered until a handler answers
}

DragDropEvent::DragDropEvent(DragControlObject* drag, QPoint pos)
    : QEvent(eventType()), drag_(drag), pos_(pos) {}

DragEndEvent::DragEndEvent(DragControlObject* drag, QObject* target, QPoint pos)
    : QEvent(eventType()), drag_(drag), target_(target), pos_(pos) {}

} // namespace platform
