#pragma once
// Drag objects made of the selected nodes of a tree view. They are table-object drag
// objects, so every target that takes table objects takes them; they also name the
// tree view the drag started in.

#include "schema/ZYL_TableObjectsDragObject.h"
#include "schema/ZYL_TreeNodeInterfaces.h"
#include "schema/ZYL_TreeviewEvents.h"

class TZylCombinedSingleAndMultiTypeObjectList;

// Objects of one table.
class TZylTreeviewDragControlObject_SingleType : public TZylTableObjectsDragObject_SingleType,
                                                 public IZylTreeviewDragSource {
    Q_OBJECT
public:
    // treeview is required.
    TZylTreeviewDragControlObject_SingleType(QWidget* control, const zyl::Ref<IZylSingleTypeObjectList>& list,
                                             zyl::Ref<IZylTreeview> treeview);
    bool queryInterface(const zyl::Guid& iid, void** out) override;
    zyl::Ref<IZylTreeview> GetTreeview() override;

private:
    zyl::Ref<IZylTreeview> treeview_;
};

// Objects of several tables, or none.
class TZylTreeviewDragControlObject_NotSingleType : public TZylObjectsDragObject_SingleOrMultiTypeOrNone,
                                                    public IZylTreeviewDragSource {
    Q_OBJECT
public:
    // treeview is required; the list may be none.
    TZylTreeviewDragControlObject_NotSingleType(QWidget* control, const zyl::Ref<IZylMultiTypeObjectList>& list,
                                                zyl::Ref<IZylTreeview> treeview);
    bool queryInterface(const zyl::Guid& iid, void** out) override;
    zyl::Ref<IZylTreeview> GetTreeview() override;

private:
    zyl::Ref<IZylTreeview> treeview_;
};

// (table, id) of each selected node (or the focused one) in selection order. A node
// without a table sets noTableSelected and, with stopAtNodeWithoutTable, gives no list.
zyl::Ref<TZylCombinedSingleAndMultiTypeObjectList> CollectSelectedTreeObjects(const zyl::Ref<IZylTreeview>& treeview,
                                                                              bool stopAtNodeWithoutTable,
                                                                              bool& noTableSelected);

// The default drag object of a tree: single-type for one table, else one over the
// tables, or without objects when none or a node without a table is selected. It
// belongs to the drag (the next drag object frees it).
TZylDragControlObject* CreateTreeDragObject(QWidget* control, const zyl::Ref<IZylTreeview>& treeview);
