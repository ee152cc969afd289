#pragma once
// Runs the drags of this program between its own windows. QDrag cannot ask a drag
// object for its cursor on every move, so the engine follows the mouse itself:
//  - `start` grabs the mouse for the drag object's source control;
//  - each move (and each Shift/Ctrl press or release) sends a DragOverEvent to the
//    widget under the pointer, passed up its parents (to its window) until one
//    answers it: that widget is the target. A new target gets Enter then Move, the
//    one left gets Leave; the Move answer is the accept answer;
//  - the drag object's GetDragCursor(accepted, x, y) gives the cursor;
//  - a release over an accepting target stops the engine (filter, grab and cursor
//    gone) and then sends a DragDropEvent; a release elsewhere
//    or Escape drops nothing; every drag ends with the drag object's Finished(target
//    or none, x, y).
// A drag object's image follows the pointer in a window of its own that takes no input.
// The step functions lie under the mouse handling, so a drag can be driven without
// a window system.

#include <QCursor>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;

namespace platform {

class DragControlObject;
enum class DragState;

class DragEngine : public QObject {
    Q_OBJECT
public:
    explicit DragEngine(QObject* parent = nullptr);
    ~DragEngine() override;

    // The engine of the program, made on first use and owned by the application.
    static DragEngine& instance();

    // Begins a drag; a drag still running is cancelled first.
    void start(DragControlObject* drag);
    // The pointer is at pos (in widget's coordinates); no widget means outside ours.
    void moveTo(QWidget* widget, QPoint pos);
    // Asks again at the same place, as after a change of the modifier keys.
    void refresh();
    void drop();
    void cancel();

    bool isDragging() const { return dragging_; }
    QWidget* target() const { return target_; }
    bool isAccepted() const { return accepted_; }
    QCursor cursor() const { return cursor_; }
    // The window showing the drag object's image; none without an image or drag.
    QWidget* imageWindow() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool offer(QWidget* widget, QPoint pos, DragState state, bool* accepted);
    void leaveTarget();
    void finish(QWidget* target, bool dropped);
    void showCursor(const QCursor& cursor);
    void moveImage(QWidget* widget, QPoint pos);
    void stop();

    bool dragging_ = false;
    QPointer<DragControlObject> drag_;
    QPointer<QWidget> grabbed_;
    QPointer<QWidget> target_;
    QPointer<QWidget> pointerWidget_;
    QPoint pointerPos_;
    QPoint targetPos_;
    bool accepted_ = false;
    bool cursorPushed_ = false;
    QCursor cursor_;
    std::unique_ptr<QLabel> image_;
    QPoint hotSpot_;
};

} // namespace platform
