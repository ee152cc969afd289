#pragma once
// A drag of one row of a search inspector: the drop target reads the inspector it came
// from and the row. The row belongs to the inspector and may go while the drag runs, so
// the target asks `RowStillThere` before it reads the row.

#include "foundation/ZylInspector.h"
#include "platform/DragControlObject.h"

class TZylInspectorRowDragObject : public platform::DragControlObject {
    Q_OBJECT
public:
    TZylInspectorRowDragObject(TZylInspector* inspector, TZylInspectorRow* row)
        : platform::DragControlObject(inspector), inspector_(inspector), row_(row) {}

    TZylInspector* Inspector() const { return inspector_; }
    TZylInspectorRow* Row() const { return row_; }
    bool RowStillThere() const { return inspector_ && inspector_->rows().contains(row_); }

private:
    QPointer<TZylInspector> inspector_;
    TZylInspectorRow* row_;
};
