/*
 * Passes each event of a tree view to the registered listeners, in the order they were added. Most
 * events go straight through, but ChangeNode may first be swallowed or held back, and DragOver
 * merges the listeners' answers into one. The suppress and pending marks live in the tree view,
 * not here, so ChangeNode needs a view that also answers IZylTreeview_Internal.
 */
#include "schema/ZYL_TreeviewEventSystem.h"

#include "foundation/ZYL_Errors.h"
#include "schema/ZYL_TreeNodeInterfaces.h"

#include <algorithm>

bool TZylTreeviewEventSystem::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IZylTreeviewEventSystem, IZylTreeviewEventTrigger>(this, iid, out)
        || InterfacedObject::queryInterface(iid, out);
}

const QList<zyl::Ref<IZylTreeviewEventHandler>> TZylTreeviewEventSystem::listenersFor(
    const zyl::Ref<IZylTreeview>& treeview) const
{
    ZYL_ASSERT(treeview);
    // QList shares its data until one side is changed, so AddHandler or RemoveHandler during an
    // event changes handlers_ alone. A listener removed meanwhile is still told of the running
    // event, and one added is first told of the next.
    return handlers_;
}

void TZylTreeviewEventSystem::Click(const zyl::Ref<IZylTreeview>& treeview, QObject* sender)
{
    for (const auto& handler : listenersFor(treeview))
        handler->OnClick(treeview, sender);
}

void TZylTreeviewEventSystem::ChangeNode(const zyl::Ref<IZylTreeview>& treeview, QObject* sender,
                                         const zyl::Ref<IZylTreeview_ChangeNodeEventArgs>& args, bool force)
{
    const zyl::Ref<IZylTreeview_Internal> internal = zyl::queryInterface<IZylTreeview_Internal>(treeview);
    ZYL_ASSERT(internal);
    // Suppression works once and is used up here. It comes before the other test, so it also
    // swallows a forced event, and a change suppressed during an update is not marked as pending.
    if (internal->GetSuppressChangeNode()) {
        internal->SetSuppressChangeNode(false);
        return;
    }
    if (!force && treeview->IsUpdating()) {
        // The arguments are dropped, not queued; the tree view builds new ones from the focus
        // before and after the update.
        internal->MarkChangeNodePending();
        return;
    }
    for (const auto& handler : listenersFor(treeview))
        handler->OnChangeNode(treeview, sender, args);
}

void TZylTreeviewEventSystem::StartDrag(const zyl::Ref<IZylTreeview>& treeview, QObject* sender,
                                        const zyl::Ref<IZylTreeview_StartDragEventArgs>& args)
{
    for (const auto& handler : listenersFor(treeview))
        handler->OnStartDrag(treeview, sender, args);
}

void TZylTreeviewEventSystem::DragOver(const zyl::Ref<IZylTreeview>& treeview, QObject* sender,
                                       const zyl::Ref<IZylTreeview_DragOverEventArgs>& args)
{
    ZYL_ASSERT(args);
    bool accepted = false;
    for (const auto& handler : listenersFor(treeview)) {
        // Set anew for each listener so that one refusal does not carry over to the next. A
        // listener that leaves the flag alone therefore counts as accepting.
        args->SetAccept(true);
        handler->OnDragOver(treeview, sender, args);
        // One acceptance is enough: if the first listener refuses and the second accepts, the
        // result is true.
        accepted = args->GetAccept() || accepted;
    }
    // Replaces the last listener's own answer with the combined one; without listeners it is
    // false.
    args->SetAccept(accepted);
}

void TZylTreeviewEventSystem::DragDrop(const zyl::Ref<IZylTreeview>& treeview, QObject* sender,
                                       const zyl::Ref<IZylTreeview_DragDropEventArgs>& args)
{
    ZYL_ASSERT(args);
    for (const auto& handler : listenersFor(treeview))
        handler->OnDragDrop(treeview, sender, args);
}

void TZylTreeviewEventSystem::NodeAdded(const zyl::Ref<IZylTreeview>& treeview, QObject* sender,
                                        const zyl::Ref<IZylTreeview_NodeAddedEventArgs>& args)
{
    for (const auto& handler : listenersFor(treeview))
        handler->OnNodeAdded(treeview, sender, args);
}

void TZylTreeviewEventSystem::AddHandler(const zyl::Ref<IZylTreeviewEventHandler>& handler)
{
    ZYL_ASSERT(handler);
    // Duplicates are not filtered: a listener added twice is told twice and has to be removed
    // twice.
    handlers_.push_back(handler);
}

bool TZylTreeviewEventSystem::RemoveHandler(const zyl::Ref<IZylTreeviewEventHandler>& handler)
{
    ZYL_ASSERT(handler);
    // Finds the first entry only, and false tells the caller that the listener was not registered.
    const auto found = std::find(handlers_.begin(), handlers_.end(), handler);
    if (found == handlers_.end())
        return false;
    handlers_.erase(found);
    return true;
}

bool TZylTreeviewEventHandlerBase::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IZylTreeviewEventHandler>(this, iid, out) || InterfacedObject::queryInterface(iid, out);
}

// The empty bodies let a listener override just the events it needs; an inherited OnDragOver
// leaves the accept flag as it was set.
void TZylTreeviewEventHandlerBase::OnClick(const zyl::Ref<IZylTreeview>&, QObject*) {}
void TZylTreeviewEventHandlerBase::OnChangeNode(const zyl::Ref<IZylTreeview>&, QObject*,
                                                const zyl::Ref<IZylTreeview_ChangeNodeEventArgs>&)
{
}
void TZylTreeviewEventHandlerBase::OnStartDrag(const zyl::Ref<IZylTreeview>&, QObject*,
                                               const zyl::Ref<IZylTreeview_StartDragEventArgs>&)
{
}
void TZylTreeviewEventHandlerBase::OnDragOver(const zyl::Ref<IZylTreeview>&, QObject*,
                                              const zyl::Ref<IZylTreeview_DragOverEventArgs>&)
{
}
void TZylTreeviewEventHandlerBase::OnDragDrop(const zyl::Ref<IZylTreeview>&, QObject*,
                                              const zyl::Ref<IZylTreeview_DragDropEventArgs>&)
{
}
void TZylTreeviewEventHandlerBase::OnNodeAdded(const zyl::Ref<IZylTreeview>&, QObject*,
                                               const zyl::Ref<IZylTreeview_NodeAddedEventArgs>&)
{
}
