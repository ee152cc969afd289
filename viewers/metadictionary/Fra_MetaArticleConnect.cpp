/*
 * Turns metadata and a connection table's name into a definition that can count an article's rows,
 * and shows that count in the tree. A definition is filled by SetTableId and SetConnectionTable;
 * the latter must come before CountFor, as it writes the count statement. The list owns the
 * definitions, and the tree rows only point to them.
 */
#include "viewers/metadictionary/Fra_MetaArticleConnect.h"

#include "foundation/ZYL_Basis.h"
#include "platform/FieldType.h"
#include "platform/Query.h"
#include "schema/ZYL_MetaDataField.h"
#include "schema/ZYL_MetaDataInterfaces.h"
#include "schema/ZYL_MetaDataTable.h"

TLeksMetaArticleConnection::TLeksMetaArticleConnection(const zyl::Ref<IZylDBServices>& services)
    : countQuery_(std::make_unique<platform::Query>())
{
    if (services)
        services->AssignConnectionTo(countQuery_.get());
}

TLeksMetaArticleConnection::~TLeksMetaArticleConnection() = default;

// Name and keys are emptied before the lookup, so nothing of an earlier table remains. A key field
// the table does not know is kept with an empty type name.
void TLeksMetaArticleConnection::SetTableId(int id, IZYLMetaData* metaData)
{
    tableId_ = id;
    displayName_.clear();
    keyFields_.clear();
    TZylMetaData_Table* table = metaData ? metaData->FindTableByID(id) : nullptr;
    if (!table)
        return;
    displayName_ = table->DisplayName();
    for (int i = 0; i < table->Key().GetFieldCount(); ++i) {
        const QString name = table->Key().GetFieldName(i);
        TZylMetaData_Field* field = table->FindFieldByName(name);
        keyFields_.append({name, field ? field->GetDataTypeName() : QString()});
    }
}

// A table name cannot be a bind variable, so it becomes part of the statement; the article is
// bound, and one statement serves every article.
void TLeksMetaArticleConnection::SetConnectionTable(const QString& name)
{
    connectionTable_ = name;
    countQuery_->deleteVariables();
    countQuery_->setSql(QStringLiteral("select count(*) from ") + name + QStringLiteral(" where artikkel = :article"));
    countQuery_->declareVariable(QStringLiteral("article"), platform::otInteger);
}

int TLeksMetaArticleConnection::CountFor(int articleId)
{
    countQuery_->setVariable(QStringLiteral("article"), articleId);
    countQuery_->execute();
    const int count = int(countQuery_->fieldAsInteger(0));
    countQuery_->close();
    return count;
}

int TLeksMetaArticleConnectionList::Add(std::unique_ptr<TLeksMetaArticleConnection> connection)
{
    items_.push_back(std::move(connection));
    return Count() - 1;
}

int TLeksMetaArticleConnectionList::IndexOfTableId(int tableId) const
{
    for (int i = 0; i < Count(); ++i)
        if (Item(i)->TableId() == tableId)
            return i;
    return -1;
}

// The connection is not owned: clearing the list while this row lives would leave the pointer
// dangling.
TZylTreeNodeArticleConnectObject::TZylTreeNodeArticleConnectObject(IZylBasicTreeNodeObjectViewer* viewer,
                                                                   QObject* owner, int articleId,
                                                                   TLeksMetaArticleConnection* connection)
    : TZylBasicTreeNodeObject(viewer, owner), articleId_(articleId), connection_(connection)
{
    ImageIndex = 18;
}

// Each call counts anew in the database, so 3 rows give "Name (3)" and after one is deleted "Name
// (2)".
void TZylTreeNodeArticleConnectObject::UpdateNode()
{
    SetCaptionText(QStringLiteral("%1 (%2)").arg(connection_->DisplayName()).arg(connection_->CountFor(articleId_)));
    TZylBasicTreeNodeObject::UpdateNode();
}
