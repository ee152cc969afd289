#pragma once
// Telling the listeners of a tree view about its nodes.

#include "foundation/ZylInterface.h"

class IZylTreeNode;
class IZylTreeview;
class QObject;

class IZylTreeview_NodeAddedEventArgs : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{4F49BA66-15B1-4C0C-99FF-DFF497D5B798}")
    virtual zyl::Ref<IZylTreeNode> GetNode() = 0;
};

// Either node may be none.
class IZylTreeview_ChangeNodeEventArgs : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{71873026-489B-4CD3-937A-3774A02D0A46}")
    virtual zyl::Ref<IZylTreeNode> GetOldNode() = 0;
    virtual zyl::Ref<IZylTreeNode> GetNewNode() = 0;
};

class IZylTreeviewEventTrigger : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{AE2A9FBC-7A34-4D13-89A3-F2D8094ECA66}")
    // Raised while the view is updating, it only marks the view as pending.
    virtual void ChangeNode(const zyl::Ref<IZylTreeview>& treeview, QObject* sender,
                            const zyl::Ref<IZylTreeview_ChangeNodeEventArgs>& args, bool force) = 0;
    // sender is the control that raised the event, none when the tree model did.
    virtual void NodeAdded(const zyl::Ref<IZylTreeview>& treeview, QObject* sender,
                           const zyl::Ref<IZylTreeview_NodeAddedEventArgs>& args) = 0;
};

class IZylTreeviewEventSystem : public IZylTreeviewEventTrigger {
public:
    ZYL_INTERFACE_ID("{83B20D63-1F68-482E-88C1-A1D003E28644}")
};

// node is required.
zyl::Ref<IZylTreeview_NodeAddedEventArgs> CreateNodeAddedEventArgs(const zyl::Ref<IZylTreeNode>& node);
zyl::Ref<IZylTreeview_ChangeNodeEventArgs> CreateChangeNodeEventArgs(const zyl::Ref<IZylTreeNode>& oldNode,
                                                                     const zyl::Ref<IZylTreeNode>& newNode);
// Fires NodeAdded for a node just created by the tree model, on its tree view's events.
void FireNodeAdded(const zyl::Ref<IZylTreeNode>& node);
