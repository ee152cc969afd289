/*
 * Builds the node types of the trees from the metadata tables and keeps them for lookup by id or
 * name. Load reads the types first, then the relations that join them, and last attaches the
 * handlers that were registered early. RegisterNodeTypeHandler works both before and after Load:
 * loaded_ decides whether a handler waits or is attached at once. Types can also be added by name
 * without a metadata row.
 */
#include "schema/ZYL_TreeViewSystem.h"

#include "foundation/L1DebugWindow.h"
#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_Errors.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "schema/ZYL_MetaDataColumns.h"
#include "schema/ZYL_MetaDataInterfaces.h"
#include "schema/ZYL_MetaDataRead.h"
#include "schema/ZYL_TreeNodeType.h"
#include "schema/ZYL_TreeNodeTypeLists.h"
#include "schema/ZYL_TreeQueryTemplates.h"

#include <vector>

namespace col = metadatacolumns;

namespace {

// A handler registered before Load, when its node type may not exist yet.
struct TZylNodeTypeHandlerWaitingToBeRegistered {
    QString nodeTypeName;
    zyl::Ref<IZylTreeNodeTypeHandler> handler;
};

class TZylTreeViewSystem : public zyl::InterfacedObject, public IZylTreeViewSystem {
public:
    // The metadata owns the system, so it is held without a count.
    explicit TZylTreeViewSystem(IZYLMetaData* metaData)
        : metaData_(metaData), nodeTypes_(CreateStronglyReferencedTreeNodeTypeList())
    {
    }

    bool queryInterface(const zyl::Guid& iid, void** out) override
    {
        return zyl::answerInterfaces<IZylTreeViewSystem>(this, iid, out) || InterfacedObject::queryInterface(iid, out);
    }

    zyl::Ref<IZylTreeNodeType> FindNodeTypeByID(int id, bool raise) override { return nodeTypes_->FindByID(id, raise); }

    zyl::Ref<IZylTreeNodeType> FindNodeTypeByName(const QString& name, bool raise) override
    {
        return nodeTypes_->FindByName(name, raise);
    }

    void Load(const zyl::Ref<IZylDBServices>& dbServices) override
    {
        ZYL_ASSERT(dbServices);
        ZYL_ASSERT(metaData_);
        // Handlers registered from now on are attached at once.
        loaded_ = true;
        // Types must come before relations, since each relation row looks up both its ends among
        // the loaded types.
        LoadNodeTypes(dbServices.get());
        LoadRelations(dbServices.get());
        // Moved to a local list, so the waiting references are dropped when Load ends.
        std::vector<TZylNodeTypeHandlerWaitingToBeRegistered> waiting;
        waiting.swap(waiting_);
        for (const auto& entry : waiting)
            AttachHandler(entry.nodeTypeName, entry.handler);
    }

    void RegisterNodeTypeHandler(const QString& name, const zyl::Ref<IZylTreeNodeTypeHandler>& handler) override
    {
        ZYL_ASSERT(handler);
        if (loaded_)
            AttachHandler(name, handler);
        else
            waiting_.push_back({name, handler});
    }

    // Types added this way share the id -1 and have no table, so the name is what tells them
    // apart.
    zyl::Ref<IZylTreeNodeType> AddNodeType(const QString& name) override
    {
        const zyl::Ref<IZylTreeNodeType> nodeType(CreateTreeNodeType(-1, name, nullptr));
        nodeTypes_->Add(nodeType);
        return nodeType;
    }

private:
    void LoadNodeTypes(IZylDBServices* dbServices)
    {
        const auto dataset = ZylReadMetaDataRows(dbServices, QStringLiteral("select * from zyl_metadata.tre__nodetype"));
        for (; !dataset->eof(); dataset->next()) {
            // A null TABELL_ID means a type without a table, so no lookup is made for it.
            TZylMetaData_Table* table = dataset->fieldByName(QStringLiteral("TABELL_ID"))->isNull()
                ? nullptr
                : metaData_->FindTableByID(col::integer(dataset.get(), "TABELL_ID"));
            const zyl::Ref<IZylTreeNodeType> nodeType(
                CreateTreeNodeType(col::integer(dataset.get(), "NODETYPE_ID"), col::text(dataset.get(), "NAVN"), table));
            nodeType->SetImageName(col::text(dataset.get(), "BILDE_NAVN"));
            // When the column is null the display name stays empty, and GetDisplayName falls back
            // to the type's name.
            if (!dataset->fieldByName(QStringLiteral("DISPLAY_NAVN"))->isNull())
                nodeType->SetDisplayName(col::text(dataset.get(), "DISPLAY_NAVN"));
            nodeTypes_->Add(nodeType);
        }
    }

    void LoadRelations(IZylDBServices* dbServices)
    {
        // The order matters twice: rows of one parent come together, so the parent is looked up
        // once per group, and sorteringsnr sets the order in which children enter GetChildTypes.
        const auto dataset = ZylReadMetaDataRows(dbServices,
            QStringLiteral("select * from zyl_metadata.tre__barn_for_nodetype order by forelder_nodetype_id, sorteringsnr"));
        zyl::Ref<IZylTreeNodeType> parent;
        for (; !dataset->eof(); dataset->next()) {
            const int parentId = col::integer(dataset.get(), "FORELDER_NODETYPE_ID");
            if (!parent || parent->GetID() != parentId)
                parent = FindNodeTypeByID(parentId, true);
            // Stops the load at a row whose parent type was not found, before parent is used
            // below.
            ZYL_ASSERT_MSG(parent && parent->GetID() == parentId,
                           QStringLiteral("Ukjent forelder-nodetype: %1").arg(parentId));
            const int childId = col::integer(dataset.get(), "BARN_NODETYPE_ID");
            const zyl::Ref<IZylTreeNodeType> child = FindNodeTypeByID(childId, true);
            ZYL_ASSERT_MSG(child, QStringLiteral("Ukjent barn-nodetype: %1").arg(childId));
            // Done before the queries are examined, so a child without queries is still listed;
            // its nodes then come from its handler or a grouping node.
            parent->GetChildTypes()->Add(child);

            const QString childTemplate = col::text(dataset.get(), "BARN_QUERY");
            const QString hasChildrenQuery = col::text(dataset.get(), "HAR_BARN_QUERY");
            if (childTemplate.isEmpty() && hasChildrenQuery.isEmpty())
                continue;
            // From "select a from t where p=[%ParentID%][%% and a=[%ID%]%%]" the child query drops
            // the part about a, while the refresh query keeps it without the delimiters.
            const QString childQuery = StripRefreshSections(childTemplate);
            const QString refreshQuery = RemoveRefreshDelimiters(childTemplate);
            // Without refresh sections both queries are equal, and the refresh query is stored as
            // empty.
            parent->AddParentChildInfo(CreateTreeNodeTypeRelation(
                childId, refreshQuery == childQuery ? QString() : refreshQuery, childQuery, hasChildrenQuery));
        }
    }

    // An unknown name gives a warning and the handler is let go, while loading continues. A later
    // handler for the same name replaces the earlier one.
    void AttachHandler(const QString& name, const zyl::Ref<IZylTreeNodeTypeHandler>& handler)
    {
        const auto nodeType = zyl::queryInterface<IZylTreeNodeType_Internal>(FindNodeTypeByName(name, false));
        if (nodeType)
            nodeType->SetHandler(handler);
        else
            L1DebugWindow().Warning(QStringLiteral("Klarte ikke å finne nodetype med navn: ") + name);
    }

    // Must stay valid while this object can still be asked to Load.
    IZYLMetaData* const metaData_;
    const zyl::Ref<IZylTreeNodeTypeListEx> nodeTypes_;
    std::vector<TZylNodeTypeHandlerWaitingToBeRegistered> waiting_;
    bool loaded_ = false;
};

} // namespace

zyl::Ref<IZylTreeViewSystem> CreateTreeViewSystem(IZYLMetaData* metaData)
{
    ZYL_ASSERT(metaData);
    return zyl::Ref<IZylTreeViewSystem>(new TZylTreeViewSystem(metaData));
}
