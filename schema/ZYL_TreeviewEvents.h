#pragma once
// Telling the listeners of a tree view about clicks, focus changes, drags, drops and
// new nodes. The event system is in ZYL_TreeviewEventSystem.h, the argument classes in
// ZYL_TreeviewEventArgs.h, the drag objects made of tree nodes in ZYL_TreeviewDragObjects.h.

#include "foundation/ZylInterface.h"

class IZylMultiTypeObjectList;
class IZylSingleTypeObjectList;
class IZylTreeNode;
class IZylTreeview;
class QObject;

namespace platform {
class DragControlObject;
enum class DragState;
} // namespace platform

// Either node may be none.
class IZylTreeview_ChangeNodeEventArgs : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{71873026-489B-4CD3-937A-3774A02D0A46}")
    virtual zyl::Ref<IZylTreeNode> GetOldNode() = 0;
    virtual zyl::Ref<IZylTreeNode> GetNewNode() = 0;
};

// A listener may hand in its own drag object; none means the tree's default one.
class IZylTreeview_StartDragEventArgs : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{7397AB47-8DF7-481A-B45A-A58C2D00B37A}")
    virtual platform::DragControlObject* GetDragObject() = 0;
    virtual void SetDragObject(platform::DragControlObject* dragObject) = 0;
};

class IZylTreeview_NodeAddedEventArgs : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{4F49BA66-15B1-4C0C-99FF-DFF497D5B798}")
    virtual zyl::Ref<IZylTreeNode> GetNode() = 0;
};

// What is dropped: the source object and, when it offers them, its tree view and lists.
class IZylTreeview_DragDropEventArgs : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{2DF50F2A-474E-42DB-95F5-FAC004E5CCCD}")
    virtual QObject* GetSource() = 0;
    // The tree view a tree drag started in; none for any other source.
    virtual zyl::Ref<IZylTreeview> GetSourceTreeview() = 0;
    virtual int GetX() = 0;
    virtual int GetY() = 0;
    // The source as such a list; none when it is not one.
    virtual zyl::Ref<IZylSingleTypeObjectList> GetSingleTypeObjects() = 0;
    virtual zyl::Ref<IZylMultiTypeObjectList> GetMultiTypeObjects() = 0;
};

class IZylTreeview_DragOverEventArgs : public virtual IZylTreeview_DragDropEventArgs {
public:
    ZYL_INTERFACE_ID("{3F754574-F401-4BB8-B11C-4D8F3A5BC885}")
    virtual bool GetAccept() = 0;
    virtual platform::DragState GetState() = 0;
    virtual void SetAccept(bool accept) = 0;
};

// sender is the control that raised the event, none when the tree model did.
class IZylTreeviewEventHandler : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{E79F16B9-5E7C-4B84-B52D-7233FC44F8BA}")
    virtual void OnClick(const zyl::Ref<IZylTreeview>& treeview, QObject* sender) = 0;
    virtual void OnChangeNode(const zyl::Ref<IZylTreeview>& treeview, QObject* sender,
                              const zyl::Ref<IZylTreeview_ChangeNodeEventArgs>& args) = 0;
    virtual void OnStartDrag(const zyl::Ref<IZylTreeview>& treeview, QObject* sender,
                             const zyl::Ref<IZylTreeview_StartDragEventArgs>& args) = 0;
    virtual void OnDragOver(const zyl::Ref<IZylTreeview>& treeview, QObject* sender,
                            const zyl::Ref<IZylTreeview_DragOverEventArgs>& args) = 0;
    virtual void OnDragDrop(const zyl::Ref<IZylTreeview>& treeview, QObject* sender,
                            const zyl::Ref<IZylTreeview_DragDropEventArgs>& args) = 0;
    virtual void OnNodeAdded(const zyl::Ref<IZylTreeview>& treeview, QObject* sender,
                             const zyl::Ref<IZylTreeview_NodeAddedEventArgs>& args) = 0;
};

// Passes each event to the listeners in the order they registered.
class IZylTreeviewEventTrigger : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{AE2A9FBC-7A34-4D13-89A3-F2D8094ECA66}")
    virtual void Click(const zyl::Ref<IZylTreeview>& treeview, QObject* sender) = 0;
    // Swallowed once after the view asked to suppress it; while the view is updating (and
    // force is false) it only marks the view pending.
    virtual void ChangeNode(const zyl::Ref<IZylTreeview>& treeview, QObject* sender,
                            const zyl::Ref<IZylTreeview_ChangeNodeEventArgs>& args, bool force) = 0;
    virtual void StartDrag(const zyl::Ref<IZylTreeview>& treeview, QObject* sender,
                           const zyl::Ref<IZylTreeview_StartDragEventArgs>& args) = 0;
    // Accepted when any listener accepts; every listener is asked.
    virtual void DragOver(const zyl::Ref<IZylTreeview>& treeview, QObject* sender,
                          const zyl::Ref<IZylTreeview_DragOverEventArgs>& args) = 0;
    virtual void DragDrop(const zyl::Ref<IZylTreeview>& treeview, QObject* sender,
                          const zyl::Ref<IZylTreeview_DragDropEventArgs>& args) = 0;
    virtual void NodeAdded(const zyl::Ref<IZylTreeview>& treeview, QObject* sender,
                           const zyl::Ref<IZylTreeview_NodeAddedEventArgs>& args) = 0;
};

class IZylTreeviewEventSystem : public IZylTreeviewEventTrigger {
public:
    ZYL_INTERFACE_ID("{83B20D63-1F68-482E-88C1-A1D003E28644}")
    // A handler added twice is called twice; none is refused.
    virtual void AddHandler(const zyl::Ref<IZylTreeviewEventHandler>& handler) = 0;
    // Removes one registration; false when there was none.
    virtual bool RemoveHandler(const zyl::Ref<IZylTreeviewEventHandler>& handler) = 0;
};

// Answered by the drag objects made of tree nodes.
class IZylTreeviewDragSource : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{CF604A8E-A423-4FFE-8002-D3FCBAC9C784}")
    virtual zyl::Ref<IZylTreeview> GetTreeview() = 0;
};

// node is required.
zyl::Ref<IZylTreeview_NodeAddedEventArgs> CreateNodeAddedEventArgs(const zyl::Ref<IZylTreeNode>& node);
zyl::Ref<IZylTreeview_ChangeNodeEventArgs> CreateChangeNodeEventArgs(const zyl::Ref<IZylTreeNode>& oldNode,
                                                                     const zyl::Ref<IZylTreeNode>& newNode);
// Fires NodeAdded for a node just created by the tree model, on its tree view's events.
void FireNodeAdded(const zyl::Ref<IZylTreeNode>& node);
// The same on the view and events of many new nodes, found once for all of them.
void FireNodeAdded(const zyl::Ref<IZylTreeview>& treeview, IZylTreeviewEventSystem& events,
                   const zyl::Ref<IZylTreeNode>& node);
