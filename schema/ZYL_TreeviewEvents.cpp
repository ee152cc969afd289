/*
 * Builds the arguments for two tree view events, a changed node and an added node, and announces
 * new nodes. The argument classes are local to this code, so callers hold them only through the
 * interface references that the Create functions return. For a new node the path runs from the
 * node to its tree view, on to that view's event system, and from there to the listeners.
 */
#include "schema/ZYL_TreeviewEvents.h"

#include "foundation/ZYL_Errors.h"
#include "schema/ZYL_TreeNodeInterfaces.h"

namespace {

class TZylTreeview_NodeAddedEventArgs : public zyl::InterfacedObject, public IZylTreeview_NodeAddedEventArgs {
public:
    explicit TZylTreeview_NodeAddedEventArgs(zyl::Ref<IZylTreeNode> node) : node_(std::move(node)) {}

    bool queryInterface(const zyl::Guid& iid, void** out) override
    {
        return zyl::answerInterfaces<IZylTreeview_NodeAddedEventArgs>(this, iid, out)
            || InterfacedObject::queryInterface(iid, out);
    }

    zyl::Ref<IZylTreeNode> GetNode() override { return node_; }

private:
    // A counted reference, so the node stays alive for as long as a listener keeps the arguments.
    zyl::Ref<IZylTreeNode> node_;
};

class TZylTreeview_ChangeNodeEventArgs : public zyl::InterfacedObject, public IZylTreeview_ChangeNodeEventArgs {
public:
    TZylTreeview_ChangeNodeEventArgs(zyl::Ref<IZylTreeNode> oldNode, zyl::Ref<IZylTreeNode> newNode)
        : oldNode_(std::move(oldNode)), newNode_(std::move(newNode))
    {
    }

    bool queryInterface(const zyl::Guid& iid, void** out) override
    {
        return zyl::answerInterfaces<IZylTreeview_ChangeNodeEventArgs>(this, iid, out)
            || InterfacedObject::queryInterface(iid, out);
    }

    zyl::Ref<IZylTreeNode> GetOldNode() override { return oldNode_; }
    zyl::Ref<IZylTreeNode> GetNewNode() override { return newNode_; }

private:
    zyl::Ref<IZylTreeNode> oldNode_;
    zyl::Ref<IZylTreeNode> newNode_;
};

} // namespace

// Neither node is asserted: when nothing had the focus before, oldNode is none and only newNode is
// set.
zyl::Ref<IZylTreeview_ChangeNodeEventArgs> CreateChangeNodeEventArgs(const zyl::Ref<IZylTreeNode>& oldNode,
                                                                     const zyl::Ref<IZylTreeNode>& newNode)
{
    return zyl::Ref<IZylTreeview_ChangeNodeEventArgs>(new TZylTreeview_ChangeNodeEventArgs(oldNode, newNode));
}

zyl::Ref<IZylTreeview_NodeAddedEventArgs> CreateNodeAddedEventArgs(const zyl::Ref<IZylTreeNode>& node)
{
    ZYL_ASSERT(node);
    return zyl::Ref<IZylTreeview_NodeAddedEventArgs>(new TZylTreeview_NodeAddedEventArgs(node));
}

void FireNodeAdded(const zyl::Ref<IZylTreeNode>& node)
{
    ZYL_ASSERT(node);
    // The node finds its view through its parents, so it must already be attached to a tree when
    // this is called.
    const zyl::Ref<IZylTreeview> treeview = node->GetTreeview();
    ZYL_ASSERT(treeview);
    const zyl::Ref<IZylTreeviewEventSystem> events = treeview->GetEventSystem();
    ZYL_ASSERT(events);
    events->NodeAdded(treeview, nullptr, CreateNodeAddedEventArgs(node));
}
