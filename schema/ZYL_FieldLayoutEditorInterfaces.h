#pragma once
// A tree in which the user picks the fields of a field layout and their order, and
// the link from the tree's rows to the node fields they stand for.

#include "foundation/ZylInterface.h"

class IZylMetaData_FieldLayout;
class IZylNodeField;
class IZylTableNode;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

class IZylFieldLayoutEditor : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{A624C996-7CCA-11D4-87DE-00500440EA8A}")
    virtual QTreeWidget* GetTreeList() = 0;
    // None, or a control that must be a tree list.
    virtual void SetTreeList(QWidget* control) = 0;
    // Adds a row for every field and child table below the root node.
    virtual void BuildTree(const zyl::Ref<IZylTableNode>& rootNode) = 0;
    virtual void LoadFromLayout(IZylMetaData_FieldLayout* layout) = 0;
    virtual void SaveToLayout(IZylMetaData_FieldLayout* layout) = 0;
};

class ITreeNodeToNodeFieldMapping : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{A624C999-7CCA-11D4-87DE-00500440EA8A}")
    virtual void Clear() = 0;
    // None detaches the row's node field.
    virtual void SetNodeField(QTreeWidgetItem* row, const zyl::Ref<IZylNodeField>& nodeField) = 0;
    virtual void GetNodeField(QTreeWidgetItem* row, zyl::Ref<IZylNodeField>* nodeField) = 0;
};
