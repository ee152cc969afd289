/*
 * A growing list of tree nodes that shares ownership of what it holds, kept in the order of the
 * Add calls and reachable under two interface ids.
 */
#include "schema/ZYL_TreeNodeList.h"

#include "foundation/ZYL_Errors.h"

bool TZylTreeNodeList::queryInterface(const zyl::Guid& iid, void** out)
{
    if (iid == kOlderIID) {
        *out = static_cast<IZylTreeNodeList*>(this);
        // Counts the reference that leaves through out.
        addRef();
        return true;
    }
    return zyl::answerInterfaces<IZylTreeNodeList>(this, iid, out) || InterfacedObject::queryInterface(iid, out);
}

int TZylTreeNodeList::GetCount() { return int(nodes_.size()); }

zyl::Ref<IZylTreeNode> TZylTreeNodeList::GetItem(int index)
{
    ZYL_ASSERT(index >= 0 && index < GetCount());
    return nodes_[size_t(index)];
}

void TZylTreeNodeList::Add(const zyl::Ref<IZylTreeNode>& node)
{
    ZYL_ASSERT(node);
    nodes_.push_back(node);
}
