/*
 * Declares one class for each kind of event data, with the three drag classes sharing a base. Node
 * references are counted, so a listener that keeps the arguments keeps the nodes too. Controls and
 * drag objects are held by QPointer, which owns nothing and turns null when the object is
 * destroyed. Most values are fixed at construction; the drag object and the accept flag are set
 * later by whoever handles the event.
 */
#pragma once
// The argument objects of the tree-view events; each lives for one event unless a
// listener keeps it.

#include "schema/ZYL_TreeviewEvents.h"

#include <QPointer>

class TZylTreeview_ChangeNodeEventArgs : public zyl::InterfacedObject, public IZylTreeview_ChangeNodeEventArgs {
public:
    TZylTreeview_ChangeNodeEventArgs(zyl::Ref<IZylTreeNode> oldNode, zyl::Ref<IZylTreeNode> newNode);
    bool queryInterface(const zyl::Guid& iid, void** out) override;
    zyl::Ref<IZylTreeNode> GetOldNode() override;
    zyl::Ref<IZylTreeNode> GetNewNode() override;

private:
    zyl::Ref<IZylTreeNode> oldNode_;
    zyl::Ref<IZylTreeNode> newNode_;
};

class TZylTreeview_StartDragEventArgs : public zyl::InterfacedObject, public IZylTreeview_StartDragEventArgs {
public:
    bool queryInterface(const zyl::Guid& iid, void** out) override;
    platform::DragControlObject* GetDragObject() override;
    void SetDragObject(platform::DragControlObject* dragObject) override;

private:
    // Null until SetDragObject is called, and null again if the object is destroyed while the
    // arguments live on.
    QPointer<platform::DragControlObject> dragObject_;
};

class TZylTreeview_NodeAddedEventArgs : public zyl::InterfacedObject, public IZylTreeview_NodeAddedEventArgs {
public:
    // node is required.
    explicit TZylTreeview_NodeAddedEventArgs(zyl::Ref<IZylTreeNode> node);
    bool queryInterface(const zyl::Guid& iid, void** out) override;
    zyl::Ref<IZylTreeNode> GetNode() override;

private:
    zyl::Ref<IZylTreeNode> node_;
};

// Sender (the control under the mouse), source (what is dragged) and the position in
// the control. The source is asked for its interfaces without being counted: drag
// objects belong to their drag.
class TZylTreeview_DragArgsBase : public zyl::InterfacedObject, public virtual IZylTreeview_DragDropEventArgs {
public:
    TZylTreeview_DragArgsBase(QObject* sender, QObject* source, int x, int y);

    QObject* GetSender() const { return sender_; }
    QObject* GetSource() override;
    zyl::Ref<IZylTreeview> GetSourceTreeview() override;
    int GetX() override;
    int GetY() override;
    zyl::Ref<IZylSingleTypeObjectList> GetSingleTypeObjects() override;
    zyl::Ref<IZylMultiTypeObjectList> GetMultiTypeObjects() override;

private:
    QPointer<QObject> sender_;
    // May turn null between two calls when the drag ends and its object is freed, so a listener
    // that keeps the arguments must test GetSource each time.
    QPointer<QObject> source_;
    int x_;
    int y_;
};

// Adds only the interface answer; the source, position and object lists come from the base.
class TZylTreeview_DragDropEventArgs : public TZylTreeview_DragArgsBase {
public:
    using TZylTreeview_DragArgsBase::TZylTreeview_DragArgsBase;
    bool queryInterface(const zyl::Guid& iid, void** out) override;
};

// Extends the shared drag data with the drag state and with the accept flag, the one value that
// travels back to the sender.
class TZylTreeview_DragOverEventArgs : public TZylTreeview_DragArgsBase, public IZylTreeview_DragOverEventArgs {
public:
    TZylTreeview_DragOverEventArgs(QObject* sender, QObject* source, int x, int y, platform::DragState state);
    bool queryInterface(const zyl::Guid& iid, void** out) override;
    bool GetAccept() override;
    platform::DragState GetState() override;
    void SetAccept(bool accept) override;

private:
    platform::DragState state_;
    // The event system overwrites this start value: after its DragOver with no listeners the flag
    // is false.
    bool accept_ = true;
};
