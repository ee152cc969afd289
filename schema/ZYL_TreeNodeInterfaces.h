#pragma once
// A node of a metadata-defined tree and the tree view it lives in. The control-independent
// parts are in TZylTreeNodeBase and TZylTreeview; the on-screen binding supplies the child
// list, captions, selection and focus.

#include "foundation/ZylInterface.h"

#include <QString>
#include <functional>

class IZYLGraphicSymbol;
class IZylDBServices;
class IZylImageList;
class IZylProperties;
class IZylTreeNodeType;
class IZylTreeviewEventSystem;
class IZylTreeview;
class QWidget;
class TZylMetaData_Table;

class IZylTreeNode;

// Negative, zero or positive as left sorts before, with or after right.
using TZylTreeNodeCompare = std::function<int(const zyl::Ref<IZylTreeNode>& left, const zyl::Ref<IZylTreeNode>& right)>;

class IZylTreeNode : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{3988574B-C9EE-4B41-BE7E-870376790570}")
    // -1 without a symbol or without an image for it in the tree view's image list.
    virtual int GetImageIndex() = 0;
    // The node's own symbol; none means the node type's symbol shows.
    virtual zyl::Ref<IZYLGraphicSymbol> GetGraphicSymbol() = 0;
    virtual void SetGraphicSymbol(const zyl::Ref<IZYLGraphicSymbol>& symbol) = 0;
    virtual QString GetImageName() = 0;
    // An empty name clears the own symbol; another must be known to the symbol provider.
    virtual void SetImageName(const QString& name) = 0;
    virtual zyl::Ref<IZylTreeNodeType> GetNodeType() = 0;
    // Empty for grouping nodes.
    virtual QString GetID() = 0;
    virtual QString GetCaption() = 0;
    // The node's own services and schema, else those of its parent.
    virtual zyl::Ref<IZylDBServices> GetDBServices() = 0;
    virtual QString GetSchemaName() = 0;
    virtual zyl::Ref<IZylDBServices> GetOwnDBServices() = 0;
    virtual QString GetOwnSchemaName() = 0;
    virtual int GetTableID() = 0;
    virtual void SortChildren(const TZylTreeNodeCompare& compare, bool recursive) = 0;
    virtual zyl::Ref<IZylTreeNode> FindChild(const QString& id, const zyl::Ref<IZylTreeNodeType>& nodeType, int depth,
                                             bool raise) = 0;
    virtual void SetDBServices(const zyl::Ref<IZylDBServices>& dbServices) = 0;
    virtual void SetSchemaName(const QString& name) = 0;
    virtual void SetCaption(const QString& caption) = 0;
    virtual void SetID(const QString& id) = 0;
    // Appends a new child of that type.
    virtual zyl::Ref<IZylTreeNode> AddChild(const zyl::Ref<IZylTreeNodeType>& nodeType) = 0;
    virtual zyl::Ref<IZylTreeNode> AddSibling(const zyl::Ref<IZylTreeNodeType>& nodeType) = 0;
    virtual zyl::Ref<zyl::IUnknown> GetCustomData() = 0;
    virtual void SetCustomData(const zyl::Ref<zyl::IUnknown>& data) = 0;
    // The children created so far.
    virtual int GetChildCount() = 0;
    virtual zyl::Ref<IZylTreeNode> GetChild(int index) = 0;
    virtual bool GetExpanded() = 0;
    virtual void SetExpanded(bool expanded) = 0;
    virtual bool GetSelected() = 0;
    virtual void SetSelected(bool selected) = 0;
    // One value per extra column of the row the node was read from.
    virtual zyl::Ref<IZylProperties> GetProperties() = 0;
    // Appends the children of every child type now; returns how many were created.
    virtual int LoadChildren() = 0;
    // Loads only when the node shows an expand button and has no children yet.
    virtual int LoadChildrenIfNeeded() = 0;
    // Creates one child of childType per row of the query; returns how many.
    virtual int LoadChildrenByQuery(const QString& queryTemplate, const zyl::Ref<IZylTreeNodeType>& childType) = 0;
    // Whether the statement reports at least one row processed.
    virtual bool ExecQueryRowCount(const QString& queryTemplate) = 0;
    // Re-reads the node's own caption, id and properties; the children stay.
    virtual void RefreshNode() = 0;
    // Replaces the children with freshly loaded ones.
    virtual void Reload() = 0;
    virtual void ExpandAll() = 0;
    virtual void CollapseAll() = 0;
    // None for the root.
    virtual zyl::Ref<IZylTreeNode> GetParent() = 0;
    // Whether the node has, or may have, children.
    virtual bool HasChildren() = 0;
    virtual zyl::Ref<IZylTreeview> GetTreeview() = 0;
    virtual TZylMetaData_Table* GetTable() = 0;
    // Shows or hides the expand button.
    virtual void SetHasChildren(bool value) = 0;
    // Takes the focus without telling the ChangeNode listeners.
    virtual void FocusSilently() = 0;
    // Removes the node from its tree; for the root, its children.
    virtual void Delete() = 0;
    virtual void DeleteChildren() = 0;
};

class IZylTreeNode_Internal : public virtual IZylTreeNode {
public:
    ZYL_INTERFACE_ID("{6B973F30-6687-44F1-BB7D-C4866953E922}")
    virtual void RemoveChild(const zyl::Ref<IZylTreeNode>& child, bool withUpdate) = 0;
    virtual void Internal_DeleteChildren(bool withUpdate) = 0;
    virtual void InsertChildBefore(const zyl::Ref<IZylTreeNode>& newChild, const zyl::Ref<IZylTreeNode>& existingChild) = 0;
    virtual void SortChildrenInternal(const TZylTreeNodeCompare& compare, bool recursive) = 0;
    // Flags the node and, the first time, its whole subtree as removed from the tree.
    virtual void MarkDeleted() = 0;
    virtual void MarkChildrenDeleted() = 0;
};

// The nodes a selection is returned in.
class IZylTreeNodeList : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{F84C9131-1381-4D7E-BA2F-2F7B62FFF588}")
    virtual int GetCount() = 0;
    virtual zyl::Ref<IZylTreeNode> GetItem(int index) = 0;
    // An empty reference is refused.
    virtual void Add(const zyl::Ref<IZylTreeNode>& node) = 0;
};

class IZylTreeview : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{BD7BC0EA-413E-459C-8E1E-AA5BB6B33898}")
    virtual zyl::Ref<IZylTreeviewEventSystem> GetEventSystem() = 0;
    virtual zyl::Ref<IZylImageList> GetImageList() = 0;
    virtual void ClearSelection() = 0;
    virtual bool GetHideFocusRect() = 0;
    virtual bool GetHideSelection() = 0;
    virtual void SetHideFocusRect(bool value) = 0;
    virtual void SetHideSelection(bool value) = 0;
    virtual QWidget* GetControl() = 0;
    virtual bool GetMultiSelect() = 0;
    virtual void SetMultiSelect(bool value) = 0;
    virtual QString GetName() = 0;
    virtual zyl::Ref<IZylTreeNode> GetRootNode() = 0;
    virtual zyl::Ref<IZylTreeNode> GetSelectedNode() = 0;
    // Only none is taken: it clears the selection.
    virtual void SetSelection(const zyl::Ref<IZylTreeNode>& node) = 0;
    virtual zyl::Ref<IZylTreeNode> GetFocusedNode() = 0;
    virtual void SetFocusedNode(const zyl::Ref<IZylTreeNode>& node) = 0;
    virtual bool IsUpdating() = 0;
    virtual int GetSelectedCount() = 0;
    virtual zyl::Ref<IZylTreeNodeList> GetSelectedNodes() = 0;
    // Replaces the root by a new one of that type and loads its first level.
    virtual void SetRootNodeType(const zyl::Ref<IZylTreeNodeType>& nodeType) = 0;
    virtual void Repaint() = 0;
    virtual zyl::Ref<IZylTreeNode> CreateRootNode(const zyl::Ref<IZylTreeNodeType>& nodeType) = 0;
    // Brackets nest; ChangeNode is held back until the outermost bracket ends.
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
};

class IZylTreeview_Internal : public IZylTreeview {
public:
    ZYL_INTERFACE_ID("{1BFC237F-849A-42B7-A52F-E02B4E0BD2FD}")
    virtual void FocusNodeSilently(const zyl::Ref<IZylTreeNode>& node) = 0;
    virtual bool GetSuppressChangeNode() = 0;
    virtual void SetSuppressChangeNode(bool value) = 0;
    // A ChangeNode raised during an update: fired, if the focus moved, when it ends.
    virtual void MarkChangeNodePending() = 0;
};
