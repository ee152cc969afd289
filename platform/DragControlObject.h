#pragma once
// The object that stands for one drag of this program: it knows the source control,
// chooses the cursor for each place the pointer passes and tells the source how
// the drag ended. Targets may mark a failed drop for the source to read at the end.

#include <QCursor>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QWidget>

namespace platform {

class DragControlObject : public QObject {
    Q_OBJECT
public:
    explicit DragControlObject(QWidget* control);

    QWidget* control() const { return control_; }

    // The cursor for the place under the pointer: drag when a target accepts,
    // no-drop otherwise. (x, y) are in the target's coordinates.
    virtual QCursor GetDragCursor(bool accepted, int x, int y);

    // Ends the drag: sends the end-drag event to the source control with the target
    // that took the drop, or none.
    virtual void Finished(QObject* target, int x, int y);

    bool dropFailed() const { return dropFailed_; }
    void setDropFailed(bool failed) { dropFailed_ = failed; }

    // A picture the engine shows beside the pointer while the drag runs, the hot spot
    // (in the picture's coordinates) under the pointer. None by default.
    void setDragImage(const QPixmap& image, QPoint hotSpot) {
        dragImage_ = image;
        dragHotSpot_ = hotSpot;
    }
    QPixmap dragImage() const { return dragImage_; }
    QPoint dragHotSpot() const { return dragHotSpot_; }

private:
    QPointer<QWidget> control_;
    bool dropFailed_ = false;
    QPixmap dragImage_;
    QPoint dragHotSpot_;
};

} // namespace platform
