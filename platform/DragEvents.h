#pragma once
// The events of the in-process drag engine. A widget (or an event filter installed
// on it, as forms do for their grids) handles a drag-over by answering it with
// setDropAccepted; one left unanswered passes on to the parent widget.

#include <QEvent>
#include <QPoint>

namespace platform {

class DragControlObject;

enum class DragState { Enter, Move, Leave };

// Asked of the target under the pointer; the handler answers with setDropAccepted.
class DragOverEvent : public QEvent {
public:
    static QEvent::Type eventType();
    DragOverEvent(DragControlObject* drag, QPoint pos, DragState state);

    DragControlObject* dragObject() const { return drag_; }
    QPoint pos() const { return pos_; }
    DragState state() const { return state_; }
    bool isDropAccepted() const { return dropAccepted_; }
    // Answers the event: the widget is the target, taking the drop or refusing it.
    void setDropAccepted(bool accepted) {
        dropAccepted_ = accepted;
        accept();
    }

private:
    DragControlObject* drag_;
    QPoint pos_;
    DragState state_;
    bool dropAccepted_ = false;
};

// Sent to the accepting target when the button is released over it.
class DragDropEvent : public QEvent {
public:
    static QEvent::Type eventType();
    DragDropEvent(DragControlObject* drag, QPoint pos);

    DragControlObject* dragObject() const { return drag_; }
    QPoint pos() const { return pos_; }

private:
    DragControlObject* drag_;
    QPoint pos_;
};

// Sent to the source control when its drag has ended; target is null when nothing
// took the drop (released elsewhere, refused, or cancelled).
class DragEndEvent : public QEvent {
public:
    static QEvent::Type eventType();
    DragEndEvent(DragControlObject* drag, QObject* target, QPoint pos);

    DragControlObject* dragObject() const { return drag_; }
    QObject* target() const { return target_; }
    QPoint pos() const { return pos_; }

private:
    DragControlObject* drag_;
    QObject* target_;
    QPoint pos_;
};

} // namespace platform
