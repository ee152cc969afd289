/*
 * Turns the selected nodes of a tree into a drag object that also answers for the tree it came
 * from. CreateTreeDragObject has CollectSelectedTreeObjects gather the table and id of the nodes,
 * then picks the class by how many tables were found. Both classes put IZylTreeviewDragSource in
 * front of what their table-object base answers, and that is how the drag event arguments find the
 * source tree.
 */
#include "schema/ZYL_TreeviewDragObjects.h"

#include "foundation/ZYL_Errors.h"
#include "schema/ZYL_TableObjectList.h"

TZylTreeviewDragControlObject_SingleType::TZylTreeviewDragControlObject_SingleType(
    QWidget* control, const zyl::Ref<IZylSingleTypeObjectList>& list, zyl::Ref<IZylTreeview> treeview)
    : TZylTableObjectsDragObject_SingleType(control, list), treeview_(std::move(treeview))
{
    ZYL_ASSERT(treeview_);
}

bool TZylTreeviewDragControlObject_SingleType::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IZylTreeviewDragSource>(this, iid, out)
        || TZylTableObjectsDragObject_SingleType::queryInterface(iid, out);
}

zyl::Ref<IZylTreeview> TZylTreeviewDragControlObject_SingleType::GetTreeview() { return treeview_; }

TZylTreeviewDragControlObject_NotSingleType::TZylTreeviewDragControlObject_NotSingleType(
    QWidget* control, const zyl::Ref<IZylMultiTypeObjectList>& list, zyl::Ref<IZylTreeview> treeview)
    : TZylObjectsDragObject_SingleOrMultiTypeOrNone(control, list), treeview_(std::move(treeview))
{
    ZYL_ASSERT(treeview_);
}

bool TZylTreeviewDragControlObject_NotSingleType::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IZylTreeviewDragSource>(this, iid, out)
        || TZylObjectsDragObject_SingleOrMultiTypeOrNone::queryInterface(iid, out);
}

zyl::Ref<IZylTreeview> TZylTreeviewDragControlObject_NotSingleType::GetTreeview() { return treeview_; }

zyl::Ref<TZylCombinedSingleAndMultiTypeObjectList> CollectSelectedTreeObjects(const zyl::Ref<IZylTreeview>& treeview,
                                                                              bool stopAtNodeWithoutTable,
                                                                              bool& noTableSelected)
{
    ZYL_ASSERT(treeview);
    // Reset here because the loop only ever sets it to true; a caller's old value must not
    // survive.
    noTableSelected = false;
    const zyl::Ref<IZylTreeNodeList> nodes = treeview->GetSelectedNodes();
    ZYL_ASSERT(nodes);
    zyl::Ref<TZylCombinedSingleAndMultiTypeObjectList> list(new TZylCombinedSingleAndMultiTypeObjectList);
    for (int i = 0; i < nodes->GetCount(); ++i) {
        const zyl::Ref<IZylTreeNode> node = nodes->GetItem(i);
        if (TZylMetaData_Table* table = node->GetTable()) {
            list->Add(table, node->GetID());
            continue;
        }
        // Without stopAtNodeWithoutTable such a node is just left out: of three nodes with the
        // second lacking a table, the first and third are listed and the flag is still true.
        noTableSelected = true;
        if (stopAtNodeWithoutTable)
            return {};
    }
    return list;
}

TZylDragControlObject* CreateTreeDragObject(QWidget* control, const zyl::Ref<IZylTreeview>& treeview)
{
    bool noTableSelected = false;
    const zyl::Ref<TZylCombinedSingleAndMultiTypeObjectList> list = CollectSelectedTreeObjects(treeview, true, noTableSelected);
    // The flag has to be tested first: when it is set the list is an empty reference, and asking
    // it for its table count would go through null.
    if (noTableSelected || list->GetTableCount() == 0)
        return new TZylTreeviewDragControlObject_NotSingleType(control, {}, treeview);
    // The same list object serves both cases; only the interface it is passed as differs.
    if (list->GetTableCount() == 1)
        return new TZylTreeviewDragControlObject_SingleType(control, zyl::Ref<IZylSingleTypeObjectList>(list.get()), treeview);
    return new TZylTreeviewDragControlObject_NotSingleType(control, zyl::Ref<IZylMultiTypeObjectList>(list.get()), treeview);
}
