#pragma once
// Tree doubles for the schema tests: stubs whose every operation fails unless a test
// overrides it, and a small in-memory binding over the control-independent tree bases
// and a listener that records what reaches it.

#include "foundation/ZYL_Errors.h"
#include "schema/ZYL_TreeNodeBase.h"
#include "schema/ZYL_Treeview.h"
#include "schema/ZYL_TreeviewEventArgs.h"
#include "schema/ZYL_TreeviewEventSystem.h"

#include <QStringList>

#include <algorithm>
#include <vector>

namespace treetest {

// This stands as the whole body of functions that return a value, so it has to leave by raising.
// The name is pasted into QStringLiteral and must therefore be a string literal, not a variable.
#define TREETEST_UNEXPECTED(name) L1NotImplemented(QStringLiteral("test double"), QStringLiteral(name))

// A node whose operations all fail: doubles override what their test needs.
struct TreeNodeStub : zyl::InterfacedObject, IZylTreeNode {
    // The node interface is tried first and the object's base answers the rest. A double that adds
    // another interface has to override this again, or a query for that interface will not find
    // it.
    bool queryInterface(const zyl::Guid& iid, void** out) override
    {
        return zyl::answerInterfaces<IZylTreeNode>(this, iid, out) || InterfacedObject::queryInterface(iid, out);
    }
    // There is no return statement here or in the bodies below, so a caller gets a value only from
    // an override in a derived double.
    int GetImageIndex() override { TREETEST_UNEXPECTED("GetImageIndex"); }
    zyl::Ref<IZYLGraphicSymbol> GetGraphicSymbol() override { TREETEST_UNEXPECTED("GetGraphicSymbol"); }
    void SetGraphicSymbol(const zyl::Ref<IZYLGraphicSymbol>&) override { TREETEST_UNEXPECTED("SetGraphicSymbol"); }
    QString GetImageName() override { TREETEST_UNEXPECTED("GetImageName"); }
    void SetImageName(const QString&) override { TREETEST_UNEXPECTED("SetImageName"); }
    zyl::Ref<IZylTreeNodeType> GetNodeType() override { TREETEST_UNEXPECTED("GetNodeType"); }
    QString GetID() override { TREETEST_UNEXPECTED("GetID"); }
    QString GetCaption() override { TREETEST_UNEXPECTED("GetCaption"); }
    zyl::Ref<IZylDBServices> GetDBServices() override { TREETEST_UNEXPECTED("GetDBServices"); }
    QString GetSchemaName() override { TREETEST_UNEXPECTED("GetSchemaName"); }
    zyl::Ref<IZylDBServices> GetOwnDBServices() override { TREETEST_UNEXPECTED("GetOwnDBServices"); }
    QString GetOwnSchemaName() override { TREETEST_UNEXPECTED("GetOwnSchemaName"); }
    int GetTableID() override { TREETEST_UNEXPECTED("GetTableID"); }
    void SortChildren(const TZylTreeNodeCompare&, bool) override { TREETEST_UNEXPECTED("SortChildren"); }
    zyl::Ref<IZylTreeNode> FindChild(const QString&, const zyl::Ref<IZylTreeNodeType>&, int, bool) override
    {
        TREETEST_UNEXPECTED("FindChild");
    }
    void SetDBServices(const zyl::Ref<IZylDBServices>&) override { TREETEST_UNEXPECTED("SetDBServices"); }
    void SetSchemaName(const QString&) override { TREETEST_UNEXPECTED("SetSchemaName"); }
    void SetCaption(const QString&) override { TREETEST_UNEXPECTED("SetCaption"); }
    void SetID(const QString&) override { TREETEST_UNEXPECTED("SetID"); }
    zyl::Ref<IZylTreeNode> AddChild(const zyl::Ref<IZylTreeNodeType>&) override { TREETEST_UNEXPECTED("AddChild"); }
    zyl::Ref<IZylTreeNode> AddSibling(const zyl::Ref<IZylTreeNodeType>&) override { TREETEST_UNEXPECTED("AddSibling"); }
    zyl::Ref<zyl::IUnknown> GetCustomData() override { TREETEST_UNEXPECTED("GetCustomData"); }
    void SetCustomData(const zyl::Ref<zyl::IUnknown>&) override { TREETEST_UNEXPECTED("SetCustomData"); }
    int GetChildCount() override { TREETEST_UNEXPECTED("GetChildCount"); }
    zyl::Ref<IZylTreeNode> GetChild(int) override { TREETEST_UNEXPECTED("GetChild"); }
    bool GetExpanded() override { TREETEST_UNEXPECTED("GetExpanded"); }
    void SetExpanded(bool) override { TREETEST_UNEXPECTED("SetExpanded"); }
    bool GetSelected() override { TREETEST_UNEXPECTED("GetSelected"); }
    void SetSelected(bool) override { TREETEST_UNEXPECTED("SetSelected"); }
    zyl::Ref<IZylProperties> GetProperties() override { TREETEST_UNEXPECTED("GetProperties"); }
    int LoadChildren() override { TREETEST_UNEXPECTED("LoadChildren"); }
    int LoadChildrenIfNeeded() override { TREETEST_UNEXPECTED("LoadChildrenIfNeeded"); }
    int LoadChildrenByQuery(const QString&, const zyl::Ref<IZylTreeNodeType>&) override
    {
        TREETEST_UNEXPECTED("LoadChildrenByQuery");
    }
    bool ExecQueryRowCount(const QString&) override { TREETEST_UNEXPECTED("ExecQueryRowCount"); }
    void RefreshNode() override { TREETEST_UNEXPECTED("RefreshNode"); }
    void Reload() override { TREETEST_UNEXPECTED("Reload"); }
    void ExpandAll() override { TREETEST_UNEXPECTED("ExpandAll"); }
    void CollapseAll() override { TREETEST_UNEXPECTED("CollapseAll"); }
    zyl::Ref<IZylTreeNode> GetParent() override { TREETEST_UNEXPECTED("GetParent"); }
    bool HasChildren() override { TREETEST_UNEXPECTED("HasChildren"); }
    zyl::Ref<IZylTreeview> GetTreeview() override { TREETEST_UNEXPECTED("GetTreeview"); }
    TZylMetaData_Table* GetTable() override { TREETEST_UNEXPECTED("GetTable"); }
    void SetHasChildren(bool) override { TREETEST_UNEXPECTED("SetHasChildren"); }
    void FocusSilently() override { TREETEST_UNEXPECTED("FocusSilently"); }
    void Delete() override { TREETEST_UNEXPECTED("Delete"); }
    void DeleteChildren() override { TREETEST_UNEXPECTED("DeleteChildren"); }
};

// The control-dependent operations a view double does not need.
template <typename Base>
struct TreeviewControlStub : Base {
    using Base::Base;
    // The stubs sit in a template so that the same set can be laid over the all-failing view base
    // and over TZylTreeview. The inherited constructors let each base keep its own way of being
    // built.
    zyl::Ref<IZylImageList> GetImageList() override { TREETEST_UNEXPECTED("GetImageList"); }
    void ClearSelection() override { TREETEST_UNEXPECTED("ClearSelection"); }
    bool GetHideFocusRect() override { TREETEST_UNEXPECTED("GetHideFocusRect"); }
    bool GetHideSelection() override { TREETEST_UNEXPECTED("GetHideSelection"); }
    void SetHideFocusRect(bool) override { TREETEST_UNEXPECTED("SetHideFocusRect"); }
    void SetHideSelection(bool) override { TREETEST_UNEXPECTED("SetHideSelection"); }
    QWidget* GetControl() override { TREETEST_UNEXPECTED("GetControl"); }
    bool GetMultiSelect() override { TREETEST_UNEXPECTED("GetMultiSelect"); }
    void SetMultiSelect(bool) override { TREETEST_UNEXPECTED("SetMultiSelect"); }
    zyl::Ref<IZylTreeNode> GetSelectedNode() override { TREETEST_UNEXPECTED("GetSelectedNode"); }
    void SetSelection(const zyl::Ref<IZylTreeNode>&) override { TREETEST_UNEXPECTED("SetSelection"); }
    int GetSelectedCount() override { TREETEST_UNEXPECTED("GetSelectedCount"); }
    zyl::Ref<IZylTreeNodeList> GetSelectedNodes() override { TREETEST_UNEXPECTED("GetSelectedNodes"); }
    void Repaint() override { TREETEST_UNEXPECTED("Repaint"); }
};

// A view whose operations all fail: doubles override what their test needs.
struct TreeviewStubBase : zyl::InterfacedObject, IZylTreeview {
    // Works as in the node stub: the view interface first, then whatever the object's base
    // answers.
    bool queryInterface(const zyl::Guid& iid, void** out) override
    {
        return zyl::answerInterfaces<IZylTreeview>(this, iid, out) || InterfacedObject::queryInterface(iid, out);
    }
    zyl::Ref<IZylTreeviewEventSystem> GetEventSystem() override { TREETEST_UNEXPECTED("GetEventSystem"); }
    QString GetName() override { TREETEST_UNEXPECTED("GetName"); }
    zyl::Ref<IZylTreeNode> GetRootNode() override { TREETEST_UNEXPECTED("GetRootNode"); }
    zyl::Ref<IZylTreeNode> GetFocusedNode() override { TREETEST_UNEXPECTED("GetFocusedNode"); }
    void SetFocusedNode(const zyl::Ref<IZylTreeNode>&) override { TREETEST_UNEXPECTED("SetFocusedNode"); }
    bool IsUpdating() override { TREETEST_UNEXPECTED("IsUpdating"); }
    void SetRootNodeType(const zyl::Ref<IZylTreeNodeType>&) override { TREETEST_UNEXPECTED("SetRootNodeType"); }
    zyl::Ref<IZylTreeNode> CreateRootNode(const zyl::Ref<IZylTreeNodeType>&) override
    {
        TREETEST_UNEXPECTED("CreateRootNode");
    }
    void BeginUpdate() override { TREETEST_UNEXPECTED("BeginUpdate"); }
    void EndUpdate() override { TREETEST_UNEXPECTED("EndUpdate"); }
};
using TreeviewStub = TreeviewControlStub<TreeviewStubBase>;

// A listener that records NodeAdded and the ChangeNode events that reach it.
struct RecordingTreeListener : TZylTreeviewEventHandlerBase {
    // The node must answer GetID. A plain TreeNodeStub raises there, so nodes that are announced
    // to this listener need an override.
    void OnNodeAdded(const zyl::Ref<IZylTreeview>&, QObject*, const zyl::Ref<IZylTreeview_NodeAddedEventArgs>& args) override
    {
        entries << QStringLiteral("added ") + args->GetNode()->GetID();
    }
    // The entry reads old>new. A first focus on node 5 gives "change ->5", and clearing it again
    // gives "change 5>-". Both ids go into one arg call, so an id that itself contains %1 or %2 is
    // not filled in a second time.
    void OnChangeNode(const zyl::Ref<IZylTreeview>&, QObject*, const zyl::Ref<IZylTreeview_ChangeNodeEventArgs>& args) override
    {
        entries << QStringLiteral("change %1>%2").arg(idOf(args->GetOldNode()), idOf(args->GetNewNode()));
    }
    // No node is a normal case at either end of a focus change, so null becomes a dash instead of
    // being dereferenced.
    static QString idOf(const zyl::Ref<IZylTreeNode>& node) { return node ? node->GetID() : QStringLiteral("-"); }

    // Both kinds of event go into the same list in the order they arrive, so a test can check how
    // they interleave.
    QStringList entries;
};

// A real event system with one recording listener.
inline zyl::Ref<IZylTreeviewEventSystem> eventSystemWith(const zyl::Ref<IZylTreeviewEventHandler>& listener)
{
    // The listener is registered before the event system is handed out, so it is in place for the
    // first event that a view sends.
    const zyl::Ref<IZylTreeviewEventSystem> events(new TZylTreeviewEventSystem);
    events->AddHandler(listener);
    return events;
}

// Nodes keep a pointer to the view while the view creates nodes. The two node methods that need
// the complete view type are therefore defined after it.
struct MemoryTreeview;

// A node of the in-memory binding: its parent's child list holds it.
struct MemoryTreeNode : TZylTreeNodeBase {
    // A null parent makes the node a root, where the lookups for database services and schema name
    // stop.
    MemoryTreeNode(zyl::Ref<IZylTreeNodeType> type, MemoryTreeview* view, MemoryTreeNode* parent)
        : TZylTreeNodeBase(std::move(type)), view(view), parent(parent)
    {
    }

    QString GetCaption() override { return caption; }
    void SetCaption(const QString& text) override { caption = text; }
    // The node's own services win, otherwise the question goes up the parent chain. A root answers
    // with its own even when they are null, which ends the recursion.
    zyl::Ref<IZylDBServices> GetDBServices() override
    {
        return GetOwnDBServices() || !parent ? GetOwnDBServices() : parent->GetDBServices();
    }
    // An empty name means not set. With "a" on the root, nothing on its child and "b" on the
    // grandchild, the three answer "a", "a" and "b".
    QString GetSchemaName() override
    {
        return !GetOwnSchemaName().isEmpty() || !parent ? GetOwnSchemaName() : parent->GetSchemaName();
    }
    // The list and the caller share the new node. Nothing is announced here: an added event has to
    // come from the code that called this.
    zyl::Ref<IZylTreeNode> AddChild(const zyl::Ref<IZylTreeNodeType>& type) override
    {
        children.emplace_back(new MemoryTreeNode(type, view, this));
        return children.back();
    }
    int GetChildCount() override { return int(children.size()); }
    // An index outside the list throws std::out_of_range. A negative one does too, because the
    // cast to size_t turns it into a very large number.
    zyl::Ref<IZylTreeNode> GetChild(int index) override { return children.at(size_t(index)); }
    zyl::Ref<IZylTreeNode> GetParent() override { return parent; }
    zyl::Ref<IZylTreeview> GetTreeview() override;
    // The flag is kept apart from the child list, so a node can claim children before they are
    // loaded.
    void SetHasChildren(bool value) override { expandButton = value; }
    // Loading needs all three conditions: the node claims children, has none yet and is not in the
    // middle of loading. The last one stops a load from starting itself again when something asks
    // for the children while it runs. Otherwise the answer is 0 new children.
    int LoadChildrenIfNeeded() override
    {
        return expandButton && children.empty() && !loadingChildren_ ? LoadChildren() : 0;
    }
    // Finds the child by object identity among the direct children. The bool argument is ignored
    // here.
    void RemoveChild(const zyl::Ref<IZylTreeNode>& child, bool) override
    {
        const auto it = std::find_if(children.begin(), children.end(),
                                     [&](const zyl::Ref<MemoryTreeNode>& c) { return c.get() == child.get(); });
        // A node from another branch, or a grandchild, is not in this list and would give end(),
        // which must not be dereferenced.
        ZYL_ASSERT(it != children.end());
        // The list may hold the last reference, so the node is kept here to be marked after it has
        // left the list. The mark must come before the focus check, which looks for it.
        const zyl::Ref<MemoryTreeNode> removed = *it;
        children.erase(it);
        removed->MarkDeleted();
        moveFocusOffRemoved();
    }
    // The children are marked while the list still reaches them, then dropped together, followed
    // by one focus check. The view's own reference keeps a focused child alive, so its mark can
    // still be read after the clear.
    void Internal_DeleteChildren(bool) override
    {
        MarkChildrenDeleted();
        children.clear();
        moveFocusOffRemoved();
    }
    // A focus on a removed node moves to this node, as a tree control moves it.
    void moveFocusOffRemoved();
    QString ClassName() const override { return QStringLiteral("MemoryTreeNode"); }
    // Counts redraw requests so that a test can tell whether a change to the node asked for one.
    void Changed() override { ++redraws; }

    // This class derives from the real node base and not from TreeNodeStub, so the operations it
    // leaves out have to be made to fail one by one.
    void SortChildren(const TZylTreeNodeCompare&, bool) override { TREETEST_UNEXPECTED("SortChildren"); }
    zyl::Ref<IZylTreeNode> FindChild(const QString&, const zyl::Ref<IZylTreeNodeType>&, int, bool) override
    {
        TREETEST_UNEXPECTED("FindChild");
    }
    zyl::Ref<IZylTreeNode> AddSibling(const zyl::Ref<IZylTreeNodeType>&) override { TREETEST_UNEXPECTED("AddSibling"); }
    bool GetExpanded() override { TREETEST_UNEXPECTED("GetExpanded"); }
    void SetExpanded(bool) override { TREETEST_UNEXPECTED("SetExpanded"); }
    bool GetSelected() override { TREETEST_UNEXPECTED("GetSelected"); }
    void SetSelected(bool) override { TREETEST_UNEXPECTED("SetSelected"); }
    void ExpandAll() override { TREETEST_UNEXPECTED("ExpandAll"); }
    void CollapseAll() override { TREETEST_UNEXPECTED("CollapseAll"); }
    void InsertChildBefore(const zyl::Ref<IZylTreeNode>&, const zyl::Ref<IZylTreeNode>&) override
    {
        TREETEST_UNEXPECTED("InsertChildBefore");
    }
    void SortChildrenInternal(const TZylTreeNodeCompare&, bool) override { TREETEST_UNEXPECTED("SortChildrenInternal"); }

    // Neither pointer here counts as a reference, since a parent already owns its children and
    // counted links both ways would keep a tree alive forever. The view and the parent must
    // outlive use of the node.
    MemoryTreeview* view;
    MemoryTreeNode* parent;
    QString caption;
    bool expandButton = false;
    int redraws = 0;
    std::vector<zyl::Ref<MemoryTreeNode>> children;
};

// The view of the in-memory binding: it keeps the focus, an optional image list and the
// database services it gives its root.
struct MemoryTreeview : TreeviewControlStub<TZylTreeview> {
    explicit MemoryTreeview(zyl::Ref<IZylTreeviewEventSystem> events) : TreeviewControlStub(std::move(events)) {}

    zyl::Ref<IZylImageList> GetImageList() override { return imageList; }
    zyl::Ref<IZylTreeNode> GetFocusedNode() override { return focused; }
    // The old node is held before it is overwritten because the event needs it. The focus is
    // stored before the event goes out, so a listener that asks the view already sees the new
    // node. Setting the same node again still calls ChangeNode.
    void SetFocusedNode(const zyl::Ref<IZylTreeNode>& node) override
    {
        const zyl::Ref<IZylTreeNode> old = focused;
        focused = node;
        GetEventSystem()->ChangeNode(this, nullptr, CreateChangeNodeEventArgs(old, node), false);
    }
    // Takes the ordinary focus path with change events suppressed around it, so the focus is
    // stored in the same way.
    void FocusNodeSilently(const zyl::Ref<IZylTreeNode>& node) override
    {
        SetSuppressChangeNode(true);
        SetFocusedNode(node);
        SetSuppressChangeNode(false);
    }
    // The root gets its services before it becomes the view's root, and its descendants inherit
    // them from there. A test must therefore set dbServices before it calls this.
    zyl::Ref<IZylTreeNode> CreateRootNode(const zyl::Ref<IZylTreeNodeType>& type) override
    {
        const zyl::Ref<IZylTreeNode> root(new MemoryTreeNode(type, this, nullptr));
        root->SetDBServices(dbServices);
        SetRootNode(root);
        return root;
    }
    void EndUpdate() override
    {
        // The base ends the update first. A focus change put off during the update is fired after
        // that, when it no longer counts as part of it.
        TZylTreeview::EndUpdate();
        FireDeferredChangeNode();
    }

    // Stays null unless a test sets it, and GetImageList then answers null instead of failing as
    // the stub would.
    zyl::Ref<IZylImageList> imageList;
    zyl::Ref<IZylTreeNode> focused;
    zyl::Ref<IZylDBServices> dbServices;
};

inline zyl::Ref<IZylTreeview> MemoryTreeNode::GetTreeview() { return zyl::Ref<IZylTreeview>(view); }

// Handles removal by RemoveChild and by Internal_DeleteChildren. If B below A has the focus and A
// removes B, then B is marked, the focus becomes A and the change goes from B to A. No focus, or a
// focus on a node without the mark, leaves everything as it was.
inline void MemoryTreeNode::moveFocusOffRemoved()
{
    auto* focused = dynamic_cast<MemoryTreeNode*>(view->focused.get());
    if (!focused || !focused->IsDeleted())
        return;
    // Keeps the removed node alive past the next assignment, which may drop the last other
    // reference, because the event still has to name it.
    const zyl::Ref<IZylTreeNode> old = view->focused;
    view->focused = this;
    MaybeFireChangeNodeEvent(old, view->focused);
}

} // namespace treetest
