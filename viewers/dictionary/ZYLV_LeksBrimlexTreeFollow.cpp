/*
 * Finds, focuses and compares tree nodes for code that keeps the tree in step with other views.
 */
#include "viewers/dictionary/ZYLV_LeksBrimlexTreeFollow.h"

#include "schema/ZYL_TreeNodeInterfaces.h"

zyl::Ref<IZylTreeNode> FindChildNode(const zyl::Ref<IZylTreeNode>& parent, const QString& id,
                                     const zyl::Ref<IZylTreeNodeType>& type, int depth) {
    if (!parent || !type)
        return {};
    return parent->FindChild(id, type, depth, false);
}

void FocusNodeSilently(const zyl::Ref<IZylTreeview>& treeview, const zyl::Ref<IZylTreeNode>& node) {
    node->FocusSilently();
    // Clearing comes before selecting; the other way round the node would lose its own selection.
    if (treeview)
        treeview->ClearSelection();
    node->SetSelected(true);
}

bool SameNodeValue(const QVariant& a, const QVariant& b) {
    // An empty QVariant equals another one and also an empty text, but not 0, whose text is "0".
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() || a.toString() == b.toString();
    bool okA = false;
    bool okB = false;
    const double x = a.toString().toDouble(&okA);
    const double y = b.toString().toDouble(&okB);
    // Numbers are compared only if both texts parse, so "12" equals "12.0" while "12a" must match
    // letter for letter.
    if (okA && okB)
        return x == y;
    return a.toString() == b.toString();
}
