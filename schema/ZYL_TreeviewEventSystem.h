#pragma once
// The event system of one tree view, and the do-nothing base of its listeners.

#include "schema/ZYL_TreeviewEvents.h"

#include <QList>

// Each event runs over the listeners registered when it starts, holding them, so a
// listener may add or remove listeners (itself included) while it is told.
class TZylTreeviewEventSystem : public zyl::InterfacedObject, public IZylTreeviewEventSystem {
public:
    bool queryInterface(const zyl::Guid& iid, void** out) override;

    void Click(const zyl::Ref<IZylTreeview>& treeview, QObject* sender) override;
    void ChangeNode(const zyl::Ref<IZylTreeview>& treeview, QObject* sender,
                    const zyl::Ref<IZylTreeview_ChangeNodeEventArgs>& args, bool force) override;
    void StartDrag(const zyl::Ref<IZylTreeview>& treeview, QObject* sender,
                   const zyl::Ref<IZylTreeview_StartDragEventArgs>& args) override;
    void DragOver(const zyl::Ref<IZylTreeview>& treeview, QObject* sender,
                  const zyl::Ref<IZylTreeview_DragOverEventArgs>& args) override;
    void DragDrop(const zyl::Ref<IZylTreeview>& treeview, QObject* sender,
                  const zyl::Ref<IZylTreeview_DragDropEventArgs>& args) override;
    void NodeAdded(const zyl::Ref<IZylTreeview>& treeview, QObject* sender,
                   const zyl::Ref<IZylTreeview_NodeAddedEventArgs>& args) override;
    void AddHandler(const zyl::Ref<IZylTreeviewEventHandler>& handler) override;
    bool RemoveHandler(const zyl::Ref<IZylTreeviewEventHandler>& handler) override;

private:
    // The listeners as the event starts; the tree view is required. A shared copy: a
    // listener may come or go during the event, and a level's thousands of NodeAdded
    // events copy nothing (const, so going over it never detaches it).
    const QList<zyl::Ref<IZylTreeviewEventHandler>> listenersFor(const zyl::Ref<IZylTreeview>& treeview) const;

    QList<zyl::Ref<IZylTreeviewEventHandler>> handlers_;
};

// Listeners derive from it and override what they need.
class TZylTreeviewEventHandlerBase : public zyl::InterfacedObject, public IZylTreeviewEventHandler {
public:
    bool queryInterface(const zyl::Guid& iid, void** out) override;

    void OnClick(const zyl::Ref<IZylTreeview>& treeview, QObject* sender) override;
    void OnChangeNode(const zyl::Ref<IZylTreeview>& treeview, QObject* sender,
                      const zyl::Ref<IZylTreeview_ChangeNodeEventArgs>& args) override;
    void OnStartDrag(const zyl::Ref<IZylTreeview>& treeview, QObject* sender,
                     const zyl::Ref<IZylTreeview_StartDragEventArgs>& args) override;
    void OnDragOver(const zyl::Ref<IZylTreeview>& treeview, QObject* sender,
                    const zyl::Ref<IZylTreeview_DragOverEventArgs>& args) override;
    void OnDragDrop(const zyl::Ref<IZylTreeview>& treeview, QObject* sender,
                    const zyl::Ref<IZylTreeview_DragDropEventArgs>& args) override;
    void OnNodeAdded(const zyl::Ref<IZylTreeview>& treeview, QObject* sender,
                     const zyl::Ref<IZylTreeview_NodeAddedEventArgs>& args) override;
};
