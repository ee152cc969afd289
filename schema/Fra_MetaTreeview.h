#pragma once
// The frame that shows a metadata-defined tree: it owns the tree list, creates the tree
// view over it and turns the control's events into tree-view events. A viewer calls
// CreateTreeview with its services and schema, sets the root node type and registers
// its listener with the view's event system.

#include "schema/ZYL_TreeNodeInterfaces.h"

#include <QWidget>

class IZylDBServices;

namespace platform {
class DragControlObject;
class TreeList;
class TreeListNode;
enum class DragState;
} // namespace platform

class TfraMetaTreeview : public QWidget {
    Q_OBJECT
public:
    explicit TfraMetaTreeview(QWidget* parent = nullptr);
    ~TfraMetaTreeview() override;

    // A tree view over the frame's tree list, kept by the frame.
    zyl::Ref<IZylTreeview> CreateTreeview(const zyl::Ref<IZylDBServices>& dbServices, const QString& schemaName);
    zyl::Ref<IZylTreeview> Treeview() const { return treeview_; }

    platform::TreeList* dxTreeList1;

    // The control's events; each requires the tree view.
    void dxTreeList1Expanding(platform::TreeListNode* node, bool& allow);
    void dxTreeList1Click();
    void dxTreeList1ChangeNode(platform::TreeListNode* oldNode, platform::TreeListNode* node);
    platform::DragControlObject* dxTreeList1StartDrag();
    void dxTreeList1DragOver(QObject* source, QPoint pos, platform::DragState state, bool& accept);
    void dxTreeList1DragDrop(QObject* source, QPoint pos);
    // The selected image is the normal one. Painting never fails: a fault goes to the trace.
    int dxTreeList1GetImageIndex(platform::TreeListNode* node);

private:
    zyl::Ref<IZylTreeview> treeview() const;

    zyl::Ref<IZylTreeview> treeview_;
};
