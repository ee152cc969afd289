#pragma once
// Drag-over and drop callbacks of one grid for the program's drag engine
// (platform::DragEngine). The engine asks the widget under the pointer, the grid's
// viewport, and then its parents: this answers for the grid, carrying the drag object.
// An error raised by the drop is shown through the standard box, never thrown into Qt's
// loop.

#include "platform/DragEvents.h"

#include <QObject>
#include <QPoint>

#include <functional>

class TZylGrid;

namespace platform {
class DragControlObject;
}

using TZylGridDragOverEvent =
    std::function<void(TZylGrid* grid, platform::DragControlObject* drag, QPoint pos, platform::DragState state,
                       bool& accept)>;
using TZylGridDragDropEvent = std::function<void(TZylGrid* grid, platform::DragControlObject* drag, QPoint pos)>;

class TZylGridDropTarget : public QObject {
public:
    // A child of the grid: it lives as long as the grid.
    explicit TZylGridDropTarget(TZylGrid* grid);

    TZylGrid* grid() const { return grid_; }

    // Unset: nothing is accepted.
    TZylGridDragOverEvent OnDragOver;
    TZylGridDragDropEvent OnDragDrop;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TZylGrid* grid_;
};
