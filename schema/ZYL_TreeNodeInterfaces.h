#pragma once
// What the node types ask of a tree node and its tree view. The node and view classes
// themselves, with the rest of their operations, build on these.

#include "foundation/ZylInterface.h"

#include <QString>

class IZylTreeNodeType;
class IZylTreeviewEventSystem;
class IZylTreeview;

class IZylTreeNode : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{3988574B-C9EE-4B41-BE7E-870376790570}")
    virtual zyl::Ref<IZylTreeNodeType> GetNodeType() = 0;
    // Empty for grouping nodes.
    virtual QString GetID() = 0;
    virtual void SetCaption(const QString& caption) = 0;
    // Appends a new child of that type.
    virtual zyl::Ref<IZylTreeNode> AddChild(const zyl::Ref<IZylTreeNodeType>& nodeType) = 0;
    // Creates one child of childType per row of the query; returns how many.
    virtual int LoadChildrenByQuery(const QString& queryTemplate, const zyl::Ref<IZylTreeNodeType>& childType) = 0;
    // Whether the statement reports at least one row processed.
    virtual bool ExecQueryRowCount(const QString& queryTemplate) = 0;
    virtual zyl::Ref<IZylTreeview> GetTreeview() = 0;
};

class IZylTreeview : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{BD7BC0EA-413E-459C-8E1E-AA5BB6B33898}")
    virtual zyl::Ref<IZylTreeviewEventSystem> GetEventSystem() = 0;
};
