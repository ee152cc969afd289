#pragma once
// The tree-view system of a metadata object: the node types of the metadata-defined
// trees, which types appear below which, and the queries that create the children.

#include "foundation/ZylInterface.h"

#include <QString>

class IZylDBServices;
class IZYLGraphicSymbol;
class IZYLMetaData;
class IZylTreeNode;
class IZylTreeNodeType;
class TZylMetaData_Table;

class IZylTreeNodeTypeList : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{DA3D8423-4966-4CD9-B07A-4462CCFF81FB}")
    virtual int GetCount() = 0;
    virtual zyl::Ref<IZylTreeNodeType> GetItem(int index) = 0;
    // An empty reference is refused.
    virtual void Add(const zyl::Ref<IZylTreeNodeType>& nodeType) = 0;
};

class IZylTreeNodeTypeListEx : public IZylTreeNodeTypeList {
public:
    ZYL_INTERFACE_ID("{526D8B94-DA5F-4F37-94BD-8D0B30BF126A}")
    // First match in the order added; never raises, whatever raise says.
    virtual zyl::Ref<IZylTreeNodeType> FindByID(int id, bool raise) = 0;
    // Ignores letter case; with raise, an absent name is an error.
    virtual zyl::Ref<IZylTreeNodeType> FindByName(const QString& name, bool raise) = 0;
};

// Creates the children of one node type below a parent node.
class IZylTreeNodeChildFactory : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{60B1CBB7-9B85-4023-96B0-8987E6A5F825}")
    // Returns how many children were created.
    virtual int LoadChildren(const zyl::Ref<IZylTreeNode>& parentNode, const zyl::Ref<IZylTreeNodeType>& childType) = 0;
    // Whether the parent has, or may have, children of that type.
    virtual bool HasChildren(const zyl::Ref<IZylTreeNode>& parentNode, const zyl::Ref<IZylTreeNodeType>& childType) = 0;
};

// One parent-child relation between node types with its queries.
class IZylTreeNodeTypeRelation : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{613F0CFD-3872-408F-B76A-63F75ED1CA65}")
    virtual int GetChildTypeID() = 0;
    virtual QString GetChildQuery() = 0;
    // Empty when the stored child query has no refresh section.
    virtual QString GetRefreshQuery() = 0;
    virtual QString GetHasChildrenQuery() = 0;
    // The relation itself when it has a child query, else none.
    virtual zyl::Ref<IZylTreeNodeChildFactory> GetChildFactory() = 0;
};

// Marks code that a viewer attaches to a node type; when it also implements
// IZylTreeNodeChildFactory it creates the children of nodes of that type itself.
class IZylTreeNodeTypeHandler : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{994858F9-9D52-438F-9448-CB47BD869088}")
};

class IZylTreeNodeType : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{E8F1CD65-BEE1-4737-99C8-5B9CBCE106BA}")
    virtual QString GetName() = 0;
    virtual zyl::Ref<IZylTreeNodeTypeHandler> GetHandler() = 0;
    virtual zyl::Ref<IZylTreeNodeTypeList> GetChildTypes() = 0;
    // -1 for types added in code.
    virtual int GetID() = 0;
    // 0 without a table.
    virtual int GetTableID() = 0;
    virtual TZylMetaData_Table* GetTable() = 0;
    virtual QString GetImageName() = 0;
    // A non-empty name must be known to the process-wide symbol provider.
    virtual void SetImageName(const QString& name) = 0;
    virtual zyl::Ref<IZYLGraphicSymbol> GetGraphicSymbol() = 0;
    // The name when no display name is set.
    virtual QString GetDisplayName() = 0;
    virtual void SetDisplayName(const QString& name) = 0;
    // The first relation from this type to childType, or none.
    virtual zyl::Ref<IZylTreeNodeTypeRelation> FindParentChildInfo(const zyl::Ref<IZylTreeNodeType>& childType) = 0;
    virtual void AddParentChildInfo(const zyl::Ref<IZylTreeNodeTypeRelation>& relation) = 0;
    // What creates nodes of this type below parentNode: the relation from the parent's
    // type when it has a child query, else this type's handler when it is a factory.
    virtual zyl::Ref<IZylTreeNodeChildFactory> GetChildFactory(const zyl::Ref<IZylTreeNode>& parentNode) = 0;
    // Returns how many nodes of this type were created below parentNode.
    virtual int CreateChildren(const zyl::Ref<IZylTreeNode>& parentNode) = 0;
};

class IZylTreeNodeType_Internal : public IZylTreeNodeType {
public:
    ZYL_INTERFACE_ID("{4D19D084-0B80-4090-931D-D09C3F568AFF}")
    // A later handler replaces an earlier one.
    virtual void SetHandler(const zyl::Ref<IZylTreeNodeTypeHandler>& handler) = 0;
};

class IZylTreeViewSystem : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{49CF14E3-B311-48DE-8934-7C21E796A9FB}")
    virtual zyl::Ref<IZylTreeNodeType> FindNodeTypeByID(int id, bool raise) = 0;
    virtual zyl::Ref<IZylTreeNodeType> FindNodeTypeByName(const QString& name, bool raise) = 0;
    // Reads the node types and their relations; called once.
    virtual void Load(const zyl::Ref<IZylDBServices>& dbServices) = 0;
    // Before loading the handler waits; afterwards it is attached at once.
    virtual void RegisterNodeTypeHandler(const QString& name, const zyl::Ref<IZylTreeNodeTypeHandler>& handler) = 0;
    virtual zyl::Ref<IZylTreeNodeType> AddNodeType(const QString& name) = 0;
};

// Base of handlers that create the children of their node type themselves; by default
// a node may always have children.
class TZylTreeNodeTypeHandlerBase : public zyl::InterfacedObject,
                                    public IZylTreeNodeTypeHandler,
                                    public IZylTreeNodeChildFactory {
public:
    bool queryInterface(const zyl::Guid& iid, void** out) override
    {
        return zyl::answerInterfaces<IZylTreeNodeTypeHandler, IZylTreeNodeChildFactory>(this, iid, out)
            || InterfacedObject::queryInterface(iid, out);
    }

    bool HasChildren(const zyl::Ref<IZylTreeNode>&, const zyl::Ref<IZylTreeNodeType>&) override { return true; }
};

// The tree-view system of the metadata (which must be given); it does not keep the
// metadata alive.
zyl::Ref<IZylTreeViewSystem> CreateTreeViewSystem(IZYLMetaData* metaData);
