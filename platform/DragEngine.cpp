/*
 * Drives a drag as a state machine fed by an application-wide event filter. Mouse moves become
 * moveTo() calls, which offer the position up the parent chain, settle the target and its answer,
 * and set the cursor; a release leads to drop(), Escape to cancel(), and both end in finish().
 * Handlers called along the way can destroy widgets or the drag object, so these are held in
 * guarded pointers and checked again after events are sent.
 */
#include "platform/DragEngine.h"

#include "platform/DragControlObject.h"
#include "platform/DragEvents.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

namespace platform {

namespace {

// The widget under the pointer and its parents up to its window: where a drag-over
// is offered, nearest first.
QList<QWidget*> offerChain(QWidget* widget) {
    QList<QWidget*> chain;
    // The walk stops at the window, so a dialog does not pass an offer on to the window that owns
    // it. A null widget gives an empty list.
    for (QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget())
        chain.append(w);
    return chain;
}

bool isModifierKey(const QEvent* event) {
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Shift || key == Qt::Key_Control;
}

} // namespace

DragEngine::DragEngine(QObject* parent) : QObject(parent) {}

DragEngine::~DragEngine() {
    // Stops quietly: neither the target nor the source is told.
    if (dragging_)
        stop();
}

DragEngine& DragEngine::instance() {
    // The application deletes the engine as its child; the guarded pointer then turns null instead
    // of dangling, and a later call makes a new one.
    static QPointer<DragEngine> engine;
    if (!engine)
        engine = new DragEngine(qApp);
    return *engine;
}

void DragEngine::start(DragControlObject* drag) {
    if (dragging_)
        cancel();
    dragging_ = true;
    drag_ = drag;
    target_ = nullptr;
    pointerWidget_ = nullptr;
    accepted_ = false;
    qApp->installEventFilter(this);
    if (QWidget* source = drag->control(); source && source->isVisible()) {
        source->grabMouse();
        grabbed_ = source;
    }
    if (const QPixmap picture = drag->dragImage(); !picture.isNull()) {
        image_ = std::make_unique<QLabel>(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput
                                                        | Qt::WindowDoesNotAcceptFocus);
        image_->setAttribute(Qt::WA_TransparentForMouseEvents);
        image_->setAttribute(Qt::WA_ShowWithoutActivating);
        image_->setPixmap(picture);
        image_->resize(picture.size());
        hotSpot_ = drag->dragHotSpot();
    }
    showCursor(drag->GetDragCursor(false, 0, 0));
}

QWidget* DragEngine::imageWindow() const {
    return image_.get();
}

void DragEngine::moveImage(QWidget* widget, QPoint pos) {
    if (!image_)
        return;
    // Without a widget, pos is already global. With the pointer at (300, 200) and a hot spot of
    // (10, 5), the picture's corner goes to (290, 195).
    const QPoint global = widget ? widget->mapToGlobal(pos) : pos;
    image_->move(global - hotSpot_);
    image_->show();
}

bool DragEngine::offer(QWidget* widget, QPoint pos, DragState state, bool* accepted) {
    DragOverEvent event(drag_, pos, state);
    QCoreApplication::sendEvent(widget, &event);
    // Handled means a handler claimed the place, even if only to refuse the drop; accepted also
    // needs its yes.
    const bool handled = event.isAccepted();
    if (accepted)
        *accepted = handled && event.isDropAccepted();
    return handled;
}

void DragEngine::leaveTarget() {
    if (QWidget* old = target_) {
        // Cleared before the event goes out, so a handler that cancels the drag from here does not
        // cause a second Leave.
        target_ = nullptr;
        offer(old, targetPos_, DragState::Leave, nullptr);
    }
}

void DragEngine::moveTo(QWidget* widget, QPoint pos) {
    if (!dragging_)
        return;
    if (!drag_) {  // the drag object went away under us: nothing can end it properly
        stop();
        return;
    }
    pointerWidget_ = widget;
    pointerPos_ = pos;
    moveImage(widget, pos);
    const QList<QWidget*> chain = offerChain(widget);
    if (target_ && !chain.contains(target_.data()))
        leaveTarget();

    QWidget* winner = nullptr;
    QPoint winnerPos = pos;
    bool accepted = false;
    for (QWidget* w : chain) {
        if (!w->isEnabled())
            continue;
        // Each widget is asked in its own coordinates: (5, 5) in a child placed at (20, 10) is
        // (25, 15) in its parent.
        const QPoint local = widget->mapTo(w, pos);
        const bool entering = w != target_;
        if (offer(w, local, entering ? DragState::Enter : DragState::Move, &accepted)) {
            winner = w;
            winnerPos = local;
            break;
        }
    }
    // An old target that is still in the chain gets its Leave here, after the winner's Enter. The
    // Move that follows overwrites the answer given to Enter.
    if (winner != target_) {
        leaveTarget();
        if (winner)
            offer(winner, winnerPos, DragState::Move, &accepted);
    }
    // The handlers just called may have destroyed the drag object, and the cursor is asked of it
    // next.
    if (!drag_) {
        stop();
        return;
    }
    target_ = winner;
    targetPos_ = winnerPos;
    accepted_ = winner && accepted;
    showCursor(drag_->GetDragCursor(accepted_, winnerPos.x(), winnerPos.y()));
}

void DragEngine::refresh() {
    moveTo(pointerWidget_, pointerPos_);
}

void DragEngine::drop() {
    if (!dragging_)
        return;
    if (target_ && accepted_ && drag_) {
        finish(target_, true);
    } else {
        leaveTarget();
        finish(nullptr, false);
    }
}

void DragEngine::cancel() {
    if (!dragging_)
        return;
    leaveTarget();
    finish(nullptr, false);
}

void DragEngine::finish(QWidget* target, bool dropped) {
    // The engine is idle before the target hears of the drop and the source of the end:
    // a drop handler may open a menu or dialog whose mouse events must not be eaten by
    // the drag or drop again, and the source's handler may start the next drag.
    const QPointer<QWidget> guardedTarget = target;
    // stop() clears drag_, so what the last events need is copied before it runs.
    const QPointer<DragControlObject> drag = drag_.data();
    const QPoint pos = targetPos_;
    stop();
    if (dropped && guardedTarget && drag) {
        DragDropEvent event(drag, pos);
        QCoreApplication::sendEvent(guardedTarget, &event);
    }
    if (drag)
        drag->Finished(guardedTarget, pos.x(), pos.y());
}

void DragEngine::showCursor(const QCursor& cursor) {
    cursor_ = cursor;
    // Qt stacks override cursors; pushing once per drag and then changing in place lets stop()
    // undo it with a single restore.
    if (cursorPushed_) {
        QGuiApplication::changeOverrideCursor(cursor);
    } else {
        QGuiApplication::setOverrideCursor(cursor);
        cursorPushed_ = true;
    }
}

void DragEngine::stop() {
    dragging_ = false;
    qApp->removeEventFilter(this);
    if (grabbed_)
        grabbed_->releaseMouse();
    grabbed_ = nullptr;
    if (cursorPushed_)
        QGuiApplication::restoreOverrideCursor();
    cursorPushed_ = false;
    image_.reset();
    drag_ = nullptr;
    target_ = nullptr;
    pointerWidget_ = nullptr;
    accepted_ = false;
}

bool DragEngine::eventFilter(QObject*, QEvent* event) {
    if (!dragging_)
        return false;
    switch (event->type()) {
    case QEvent::MouseMove: {
        // The grab sends moves to the source control, so the widget really under the pointer is
        // looked up from the global position.
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        QWidget* widget = QApplication::widgetAt(global);
        if (widget && image_ && widget->window() == image_.get()) {
            // Where the window system still finds the image, look beneath it.
            image_->hide();
            widget = QApplication::widgetAt(global);
        }
        moveTo(widget, widget ? widget->mapFromGlobal(global) : global);
        return true;
    }
    case QEvent::MouseButtonRelease:
        drop();
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return true;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            cancel();
            return true;
        }
        // Shift and Ctrl can change a target's answer without a mouse move; the key still goes on
        // to its receiver.
        if (isModifierKey(event))
            refresh();
        return false;
    case QEvent::KeyRelease:
        if (isModifierKey(event))
            refresh();
        return false;
    default:
        return false;
    }
}

} // namespace platform
