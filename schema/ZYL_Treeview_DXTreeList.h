#pragma once
// The tree model bound to the tree list control (platform/TreeList.h): the tree view, its
// invisible root and its ordinary nodes. Each node keeps its control row, and the row
// keeps the node (uncounted) in its data. Counted references run downwards only: a
// node's child list holds its children; parents and the view are held uncounted.
// A node removed from the tree, or left over when its control or view went, raises
// "Trenode brukes, men som er slettet" for every operation of the binding.

#include "schema/ZYL_TreeNodeBase.h"
#include "schema/ZYL_Treeview.h"

#include <QMetaObject>
#include <QPointer>

#include <vector>

namespace platform {
class TreeList;
class TreeListNode;
} // namespace platform

class IZylTreeNode_DX : public virtual IZylTreeNode {
public:
    ZYL_INTERFACE_ID("{271D5CAA-5BF3-445E-953E-F774CD703C1B}")
    virtual platform::TreeListNode* GetDXNode() = 0;
};

class TZylTreeview_DXTreeList;

class TZylTreeNode_DXTreelistBase : public TZylTreeNodeBase {
public:
    using TZylTreeNodeBase::TZylTreeNodeBase;

    int GetChildCount() override;
    zyl::Ref<IZylTreeNode> GetChild(int index) override;
    zyl::Ref<IZylTreeNode> FindChild(const QString& id, const zyl::Ref<IZylTreeNodeType>& nodeType, int depth,
                                     bool raise) override;
    void SortChildren(const TZylTreeNodeCompare& compare, bool recursive) override;
    void SortChildrenInternal(const TZylTreeNodeCompare& compare, bool recursive) override;
    void InsertChildBefore(const zyl::Ref<IZylTreeNode>& newChild, const zyl::Ref<IZylTreeNode>& existingChild) override;
    void RemoveChild(const zyl::Ref<IZylTreeNode>& child, bool withUpdate) override;
    void MarkChildrenDeleted() override;

    virtual void ReorderNativeChildren() = 0;
    virtual void CollapseChildren();
    virtual void ExpandChildren();
    virtual platform::TreeList* GetNativeTreeList() = 0;

    // For CreateChildNode.
    void AppendChild(const zyl::Ref<IZylTreeNode>& child);

protected:
    // The children's control rows, in child-list order.
    std::vector<platform::TreeListNode*> NativeChildren() const;
    std::vector<zyl::Ref<IZylTreeNode>> children_;
};

// What the root and the other nodes each answer in their own way, declared once.
#define ZYL_DX_TREE_NODE_OVERRIDES \
    QString GetCaption() override; \
    void SetCaption(const QString& caption) override; \
    zyl::Ref<IZylDBServices> GetDBServices() override; \
    QString GetSchemaName() override; \
    zyl::Ref<IZylTreeNode> GetParent() override; \
    zyl::Ref<IZylTreeview> GetTreeview() override; \
    bool GetExpanded() override; \
    void SetExpanded(bool expanded) override; \
    bool GetSelected() override; \
    void SetSelected(bool selected) override; \
    void SetHasChildren(bool value) override; \
    zyl::Ref<IZylTreeNode> AddChild(const zyl::Ref<IZylTreeNodeType>& nodeType) override; \
    zyl::Ref<IZylTreeNode> AddSibling(const zyl::Ref<IZylTreeNodeType>& nodeType) override; \
    int LoadChildrenIfNeeded() override; \
    void ExpandAll() override; \
    void CollapseAll() override; \
    void Internal_DeleteChildren(bool withUpdate) override; \
    void ReorderNativeChildren() override; \
    platform::TreeList* GetNativeTreeList() override; \
    QString ClassName() const override;

// The invisible root: the control's top-level rows are its children.
class TZylTreeRootNode_DXTreelist : public TZylTreeNode_DXTreelistBase {
public:
    // dbServices, control and treeview are required, the schema name must not be empty.
    TZylTreeRootNode_DXTreelist(zyl::Ref<IZylTreeNodeType> nodeType, zyl::Ref<IZylDBServices> dbServices,
                                const QString& schemaName, platform::TreeList* control, IZylTreeview* treeview);

    ZYL_DX_TREE_NODE_OVERRIDES

    // The view or its control goes (the control's rows still there): the whole tree is
    // flagged deleted.
    void DetachFromView();

private:
    QString caption_;
    QPointer<platform::TreeList> control_;
    IZylTreeview* treeview_;
};

class TZylTreeNode_DXTreelist : public TZylTreeNode_DXTreelistBase, public IZylTreeNode_DX {
public:
    // parent and nativeNode are required; the node stores itself in the row's data.
    TZylTreeNode_DXTreelist(TZylTreeNode_DXTreelistBase* parent, zyl::Ref<IZylTreeNodeType> nodeType,
                            platform::TreeListNode* nativeNode);
    ~TZylTreeNode_DXTreelist() override;

    bool queryInterface(const zyl::Guid& iid, void** out) override;

    ZYL_DX_TREE_NODE_OVERRIDES
    void MarkDeleted() override;
    platform::TreeListNode* GetDXNode() override;

protected:
    void Changed() override;

private:
    TZylTreeNode_DXTreelistBase* parent_;
    platform::TreeListNode* nativeNode_;
};

class TZylTreeview_DXTreeList : public TZylTreeview {
public:
    // dbServices and control are required; the symbol provider must have a "16x16" list.
    TZylTreeview_DXTreeList(zyl::Ref<IZylDBServices> dbServices, platform::TreeList* control, const QString& schemaName);
    ~TZylTreeview_DXTreeList() override;

    zyl::Ref<IZylImageList> GetImageList() override;
    void ClearSelection() override;
    bool GetHideFocusRect() override;
    bool GetHideSelection() override;
    void SetHideFocusRect(bool value) override;
    void SetHideSelection(bool value) override;
    QWidget* GetControl() override;
    bool GetMultiSelect() override;
    void SetMultiSelect(bool value) override;
    zyl::Ref<IZylTreeNode> GetSelectedNode() override;
    void SetSelection(const zyl::Ref<IZylTreeNode>& node) override;
    zyl::Ref<IZylTreeNode> GetFocusedNode() override;
    void SetFocusedNode(const zyl::Ref<IZylTreeNode>& node) override;
    int GetSelectedCount() override;
    zyl::Ref<IZylTreeNodeList> GetSelectedNodes() override;
    void Repaint() override;
    zyl::Ref<IZylTreeNode> CreateRootNode(const zyl::Ref<IZylTreeNodeType>& nodeType) override;
    void BeginUpdate() override;
    void EndUpdate() override;
    void FocusNodeSilently(const zyl::Ref<IZylTreeNode>& node) override;

private:
    platform::TreeList* control() const;
    void DetachTree();

    zyl::Ref<IZylDBServices> dbServices_;
    QString schemaName_;
    QPointer<platform::TreeList> control_;
    QMetaObject::Connection controlGone_;
    zyl::Ref<IZylImageList> imageList_;
};

// The tree node a row carries, none for no row (or a row whose node went).
zyl::Ref<IZylTreeNode> TreeNodeOfNativeNode(platform::TreeListNode* nativeNode);
// The row of a tree node, none for none.
platform::TreeListNode* NativeNodeOf(const zyl::Ref<IZylTreeNode>& node);
void SetNativeNodeData(platform::TreeListNode* nativeNode, IZylTreeNode* node);
// A new node of the type over the row, appended to the parent's child list; both required.
zyl::Ref<IZylTreeNode> CreateChildNode(TZylTreeNode_DXTreelistBase* parent, platform::TreeListNode* nativeNode,
                                       const zyl::Ref<IZylTreeNodeType>& nodeType);
