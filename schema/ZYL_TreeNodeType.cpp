/*
 * Holds what is known about one kind of tree node and creates the child nodes of that kind under a
 * parent. CreateChildren runs on the child's type: it asks GetChildFactory for a source, which
 * looks in the parent's type for a relation with a child query and otherwise turns to the child
 * type's own handler. With no factory from either, a single grouping node is added. Relations and
 * handler are attached after construction, so what CreateChildren does depends on what has been
 * added by then.
 */
#include "schema/ZYL_TreeNodeType.h"

#include "foundation/ZYL_Errors.h"
#include "schema/ZYL_GraphicSymbols.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_TreeNodeInterfaces.h"
#include "schema/ZYL_TreeNodeTypeLists.h"
#include "schema/ZYL_TreeviewEvents.h"

#include <vector>

namespace {

class TZylTreeNodeType : public zyl::InterfacedObject, public IZylTreeNodeType_Internal {
public:
    // A null table is allowed. The list of child types starts empty and is filled through
    // GetChildTypes.
    TZylTreeNodeType(int id, const QString& name, TZylMetaData_Table* table)
        : id_(id), name_(name), table_(table), childTypes_(CreateWeaklyReferencedTreeNodeTypeList())
    {
    }

    bool queryInterface(const zyl::Guid& iid, void** out) override
    {
        return zyl::answerInterfaces<IZylTreeNodeType_Internal, IZylTreeNodeType>(this, iid, out)
            || InterfacedObject::queryInterface(iid, out);
    }

    QString GetName() override { return name_; }
    zyl::Ref<IZylTreeNodeTypeHandler> GetHandler() override { return handler_; }
    zyl::Ref<IZylTreeNodeTypeList> GetChildTypes() override { return childTypes_; }
    int GetID() override { return id_; }
    // Zero stands for a type without a table.
    int GetTableID() override { return table_ ? table_->TableID() : 0; }
    TZylMetaData_Table* GetTable() override { return table_; }
    QString GetImageName() override { return imageName_; }

    // The symbol is looked up here once and kept, so GetGraphicSymbol does no search. An empty
    // name clears the symbol, though the provider must exist even then.
    void SetImageName(const QString& name) override
    {
        const zyl::Ref<IZylGraphicSymbolProvider> provider = ZylGraphicSymbolProvider();
        ZYL_ASSERT(provider);
        imageName_ = name;
        symbol_ = name.isEmpty() ? zyl::Ref<IZYLGraphicSymbol>() : provider->FindSymbol(name, true);
    }

    zyl::Ref<IZYLGraphicSymbol> GetGraphicSymbol() override { return symbol_; }
    QString GetDisplayName() override { return displayName_.isEmpty() ? name_ : displayName_; }
    void SetDisplayName(const QString& name) override { displayName_ = name; }

    // Called on the parent type. Relations are matched by child type id, and the first one added
    // wins if two share an id; an empty reference means no relation is known.
    zyl::Ref<IZylTreeNodeTypeRelation> FindParentChildInfo(const zyl::Ref<IZylTreeNodeType>& childType) override
    {
        ZYL_ASSERT(childType);
        const int childId = childType->GetID();
        for (const auto& relation : relations_)
            if (relation->GetChildTypeID() == childId)
                return relation;
        return {};
    }

    void AddParentChildInfo(const zyl::Ref<IZylTreeNodeTypeRelation>& relation) override
    {
        ZYL_ASSERT(relation);
        relations_.push_back(relation);
    }

    // Called on the child type, with the parent node deciding the source. A relation that has just
    // a has-children query cannot load anything, so it is passed over and the handler is asked
    // instead. The same happens when parentNode is null.
    zyl::Ref<IZylTreeNodeChildFactory> GetChildFactory(const zyl::Ref<IZylTreeNode>& parentNode) override
    {
        if (parentNode) {
            const zyl::Ref<IZylTreeNodeType> parentType = parentNode->GetNodeType();
            ZYL_ASSERT(parentType);
            // The roles turn here: the parent's type is asked about this type as the child.
            const zyl::Ref<IZylTreeNodeTypeRelation> relation = parentType->FindParentChildInfo(zyl::Ref<IZylTreeNodeType>(this));
            if (relation && !relation->GetChildQuery().isEmpty())
                return relation->GetChildFactory();
        }
        return zyl::queryInterface<IZylTreeNodeChildFactory>(handler_);
    }

    // Returns the number the factory reports, or 1 for the grouping node.
    int CreateChildren(const zyl::Ref<IZylTreeNode>& parentNode) override
    {
        ZYL_ASSERT(parentNode);
        const zyl::Ref<IZylTreeNodeType> self(this);
        if (const zyl::Ref<IZylTreeNodeChildFactory> factory = GetChildFactory(parentNode))
            return factory->LoadChildren(parentNode, self);
        // A fixed grouping node: no id, the type's caption, children from its own relations.
        const zyl::Ref<IZylTreeNode> child = parentNode->AddChild(self);
        ZYL_ASSERT(child);
        child->SetCaption(GetDisplayName());
        // Fired after the caption is set, so listeners see the finished node. On the factory path
        // this method fires nothing itself.
        FireNodeAdded(child);
        return 1;
    }

    void SetHandler(const zyl::Ref<IZylTreeNodeTypeHandler>& handler) override { handler_ = handler; }

private:
    const int id_;
    const QString name_;
    // Not owned: the table must outlive this type.
    TZylMetaData_Table* const table_;
    QString displayName_;
    QString imageName_;
    zyl::Ref<IZYLGraphicSymbol> symbol_;
    zyl::Ref<IZylTreeNodeTypeHandler> handler_;
    const zyl::Ref<IZylTreeNodeTypeList> childTypes_;
    // Kept in the order added, which FindParentChildInfo relies on when ids repeat.
    std::vector<zyl::Ref<IZylTreeNodeTypeRelation>> relations_;
};

// One parent-to-child relation that also serves as the factory for its children. The parent is not
// stored here; it is implied by the type whose relations_ holds the object.
class TZylTreeNodeType_ParentChildInfo : public zyl::InterfacedObject,
                                         public IZylTreeNodeTypeRelation,
                                         public IZylTreeNodeChildFactory {
public:
    // The refresh query comes before the child query. Both are strings, so swapping them at a call
    // would compile without complaint.
    TZylTreeNodeType_ParentChildInfo(int childTypeId, const QString& refreshQuery, const QString& childQuery,
                                     const QString& hasChildrenQuery)
        : childTypeId_(childTypeId), childQuery_(childQuery),
          refreshQuery_(refreshQuery), hasChildrenQuery_(hasChildrenQuery)
    {
    }

    bool queryInterface(const zyl::Guid& iid, void** out) override
    {
        return zyl::answerInterfaces<IZylTreeNodeTypeRelation, IZylTreeNodeChildFactory>(this, iid, out)
            || InterfacedObject::queryInterface(iid, out);
    }

    int GetChildTypeID() override { return childTypeId_; }
    QString GetChildQuery() override { return childQuery_; }
    QString GetRefreshQuery() override { return refreshQuery_; }
    QString GetHasChildrenQuery() override { return hasChildrenQuery_; }

    // Hands out this same object as the factory, or nothing without a child query, which keeps the
    // assertion in LoadChildren from being reached by this path.
    zyl::Ref<IZylTreeNodeChildFactory> GetChildFactory() override
    {
        return childQuery_.isEmpty() ? zyl::Ref<IZylTreeNodeChildFactory>() : zyl::Ref<IZylTreeNodeChildFactory>(this);
    }

    int LoadChildren(const zyl::Ref<IZylTreeNode>& parentNode, const zyl::Ref<IZylTreeNodeType>& childType) override
    {
        ZYL_ASSERT(parentNode);
        ZYL_ASSERT(!childQuery_.isEmpty());
        return parentNode->LoadChildrenByQuery(childQuery_, childType);
    }

    bool HasChildren(const zyl::Ref<IZylTreeNode>& parentNode, const zyl::Ref<IZylTreeNodeType>&) override
    {
        ZYL_ASSERT(parentNode);
        // Without a query the answer is unknown, which counts as having children.
        return hasChildrenQuery_.isEmpty() || parentNode->ExecQueryRowCount(hasChildrenQuery_);
    }

private:
    const int childTypeId_;
    const QString childQuery_;
    const QString refreshQuery_;
    const QString hasChildrenQuery_;
};

} // namespace

// Returned under the internal interface, which gives access to SetHandler.
zyl::Ref<IZylTreeNodeType_Internal> CreateTreeNodeType(int id, const QString& name, TZylMetaData_Table* table)
{
    return zyl::Ref<IZylTreeNodeType_Internal>(new TZylTreeNodeType(id, name, table));
}

zyl::Ref<IZylTreeNodeTypeRelation> CreateTreeNodeTypeRelation(int childTypeId, const QString& refreshQuery,
                                                               const QString& childQuery,
                                                               const QString& hasChildrenQuery)
{
    return zyl::Ref<IZylTreeNodeTypeRelation>(
        new TZylTreeNodeType_ParentChildInfo(childTypeId, refreshQuery, childQuery, hasChildrenQuery));
}
