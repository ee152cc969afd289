/*
 * Implements the objects that carry event data to tree-view listeners, and the helpers that build
 * and send them. Node events hold counted references to their nodes, while drag events keep
 * uncounted pointers to the sender and source and query the source anew at each call.
 * FireNodeAdded wraps a node in its arguments and passes them to the event system of the node's
 * tree. Start-drag and drag-over arguments also carry an answer back, the drag object and the
 * accept flag.
 */
#include "schema/ZYL_TreeviewEventArgs.h"

#include "foundation/ZYL_Errors.h"
#include "schema/ZYL_TableObjects.h"
#include "schema/ZYL_TreeNodeInterfaces.h"
#include "platform/DragControlObject.h"

#include <QObject>

namespace {

// The source's own interface, asked without taking a count on it.
template <class T>
zyl::Ref<T> interfaceOfSource(QObject* source)
{
    // QObject and zyl::IUnknown are unrelated bases, so only a dynamic_cast can cross from one to
    // the other at run time. It gives null for a source that is null or does not implement
    // zyl::IUnknown.
    return zyl::queryInterface<T>(dynamic_cast<zyl::IUnknown*>(source));
}

} // namespace

TZylTreeview_ChangeNodeEventArgs::TZylTreeview_ChangeNodeEventArgs(zyl::Ref<IZylTreeNode> oldNode,
                                                                   zyl::Ref<IZylTreeNode> newNode)
    : oldNode_(std::move(oldNode)), newNode_(std::move(newNode))
{
}

bool TZylTreeview_ChangeNodeEventArgs::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IZylTreeview_ChangeNodeEventArgs>(this, iid, out)
        || InterfacedObject::queryInterface(iid, out);
}

zyl::Ref<IZylTreeNode> TZylTreeview_ChangeNodeEventArgs::GetOldNode() { return oldNode_; }
zyl::Ref<IZylTreeNode> TZylTreeview_ChangeNodeEventArgs::GetNewNode() { return newNode_; }

bool TZylTreeview_StartDragEventArgs::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IZylTreeview_StartDragEventArgs>(this, iid, out)
        || InterfacedObject::queryInterface(iid, out);
}

platform::DragControlObject* TZylTreeview_StartDragEventArgs::GetDragObject() { return dragObject_; }
// Stores the pointer without taking ownership; a later call replaces the earlier object and does
// not free it.
void TZylTreeview_StartDragEventArgs::SetDragObject(platform::DragControlObject* dragObject) { dragObject_ = dragObject; }

TZylTreeview_NodeAddedEventArgs::TZylTreeview_NodeAddedEventArgs(zyl::Ref<IZylTreeNode> node) : node_(std::move(node))
{
    // Checks the member, since the parameter has already been moved from.
    ZYL_ASSERT(node_);
}

bool TZylTreeview_NodeAddedEventArgs::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IZylTreeview_NodeAddedEventArgs>(this, iid, out)
        || InterfacedObject::queryInterface(iid, out);
}

zyl::Ref<IZylTreeNode> TZylTreeview_NodeAddedEventArgs::GetNode() { return node_; }

TZylTreeview_DragArgsBase::TZylTreeview_DragArgsBase(QObject* sender, QObject* source, int x, int y)
    : sender_(sender), source_(source), x_(x), y_(y)
{
}

QObject* TZylTreeview_DragArgsBase::GetSource() { return source_; }

zyl::Ref<IZylTreeview> TZylTreeview_DragArgsBase::GetSourceTreeview()
{
    const zyl::Ref<IZylTreeviewDragSource> dragSource = interfaceOfSource<IZylTreeviewDragSource>(source_);
    // A source that is not a tree drag object, such as one from another control, gives an empty
    // reference, so callers must test the result.
    return dragSource ? dragSource->GetTreeview() : zyl::Ref<IZylTreeview>();
}

int TZylTreeview_DragArgsBase::GetX() { return x_; }
int TZylTreeview_DragArgsBase::GetY() { return y_; }

zyl::Ref<IZylSingleTypeObjectList> TZylTreeview_DragArgsBase::GetSingleTypeObjects()
{
    // Which of the two list getters finds something depends on the interfaces the dragged object
    // answers, so a listener can try one and then the other.
    return interfaceOfSource<IZylSingleTypeObjectList>(source_);
}

zyl::Ref<IZylMultiTypeObjectList> TZylTreeview_DragArgsBase::GetMultiTypeObjects()
{
    return interfaceOfSource<IZylMultiTypeObjectList>(source_);
}

bool TZylTreeview_DragDropEventArgs::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IZylTreeview_DragDropEventArgs>(this, iid, out)
        || InterfacedObject::queryInterface(iid, out);
}

TZylTreeview_DragOverEventArgs::TZylTreeview_DragOverEventArgs(QObject* sender, QObject* source, int x, int y,
                                                               platform::DragState state)
    : TZylTreeview_DragArgsBase(sender, source, x, y), state_(state)
{
}

bool TZylTreeview_DragOverEventArgs::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IZylTreeview_DragOverEventArgs>(this, iid, out)
        || InterfacedObject::queryInterface(iid, out);
}

bool TZylTreeview_DragOverEventArgs::GetAccept() { return accept_; }
platform::DragState TZylTreeview_DragOverEventArgs::GetState() { return state_; }
// Listeners answer through this flag; the event system sets it to true before each of them and
// writes the combined result at the end.
void TZylTreeview_DragOverEventArgs::SetAccept(bool accept) { accept_ = accept; }

zyl::Ref<IZylTreeview_ChangeNodeEventArgs> CreateChangeNodeEventArgs(const zyl::Ref<IZylTreeNode>& oldNode,
                                                                     const zyl::Ref<IZylTreeNode>& newNode)
{
    // Either node may be an empty reference; unlike the node-added arguments, these check nothing.
    return zyl::Ref<IZylTreeview_ChangeNodeEventArgs>(new TZylTreeview_ChangeNodeEventArgs(oldNode, newNode));
}

zyl::Ref<IZylTreeview_NodeAddedEventArgs> CreateNodeAddedEventArgs(const zyl::Ref<IZylTreeNode>& node)
{
    return zyl::Ref<IZylTreeview_NodeAddedEventArgs>(new TZylTreeview_NodeAddedEventArgs(node));
}

// For callers that hold only the node: it must already belong to a tree view that has an event
// system, as both are looked up through it.
void FireNodeAdded(const zyl::Ref<IZylTreeNode>& node)
{
    ZYL_ASSERT(node);
    const zyl::Ref<IZylTreeview> treeview = node->GetTreeview();
    ZYL_ASSERT(treeview);
    const zyl::Ref<IZylTreeviewEventSystem> events = treeview->GetEventSystem();
    ZYL_ASSERT(events);
    FireNodeAdded(treeview, *events, node);
}

// For callers that already hold the tree view and its event system, which saves looking them up
// again for each node when many are added.
void FireNodeAdded(const zyl::Ref<IZylTreeview>& treeview, IZylTreeviewEventSystem& events,
                   const zyl::Ref<IZylTreeNode>& node)
{
    ZYL_ASSERT(node);
    // The sender is null because the event comes from code and not from a control.
    events.NodeAdded(treeview, nullptr, CreateNodeAddedEventArgs(node));
}
