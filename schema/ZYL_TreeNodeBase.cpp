#include "schema/ZYL_TreeNodeBase.h"

#include "foundation/L1DebugWindow.h"
#include "foundation/L1TraceBlock.h"
#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_DOABasis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylProperties.h"
#include "foundation/ZylWait.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/PgResult.h"
#include "platform/Query.h"
#include "platform/VariantConvert.h"
#include "schema/ZYL_GraphicSymbols.h"
#include "schema/ZYL_TreeHasChildren.h"
#include "schema/ZYL_TreeQueryTemplates.h"
#include "schema/ZYL_TreeViewSystem.h"
#include "schema/ZYL_TreeviewEvents.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

// A statement's result with the property columns of its rows (name, column),
// kept by the nodes made from them until each has read its properties.
struct TreeNodeResultRows {
    platform::PgResult rows;
    std::vector<std::pair<QString, int>> properties;

    void fill(int row, IZylProperties& bag) const
    {
        for (const auto& [name, index] : properties)
            bag.SetValue(name, rows.value(row, index));
    }
};

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Runs work inside an update bracket of the view that is closed whatever happens.
template <typename Work>
auto withinUpdate(const zyl::Ref<IZylTreeview>& treeview, Work work)
{
    ZYL_ASSERT(treeview);
    treeview->BeginUpdate();
    try {
        if constexpr (std::is_void_v<decltype(work())>) {
            work();
            treeview->EndUpdate();
        } else {
            auto result = work();
            treeview->EndUpdate();
            return result;
        }
    } catch (...) {
        treeview->EndUpdate();
        throw;
    }
}

// The column the node takes a value from, among the fields' names: the preferred name,
// else the older one with a warning in the trace, else an internal error naming the query
// and the node type.
int findNodeField(const QStringList& fields, const QString& preferred, const QString& fallback,
                  const QString& queryText, const zyl::Ref<IZylTreeNodeType>& nodeType)
{
    const auto indexOf = [&](const QString& name) {
        const auto found = std::find_if(fields.cbegin(), fields.cend(),
                                        [&](const QString& field) { return field.compare(name, Qt::CaseInsensitive) == 0; });
        return found == fields.cend() ? -1 : int(found - fields.cbegin());
    };
    if (const int index = indexOf(preferred); index >= 0)
        return index;
    if (const int index = indexOf(fallback); index >= 0) {
        L1DebugWindow().Warning(QStringLiteral("Trenode henter barn via \"%1\", og ikke \"%2\". Query:").arg(fallback, preferred)
                                + kCrLf + queryText);
        return index;
    }
    ZylInternalError(QStringLiteral("Klarte ikke finne felt %1 eller %2 i trenode-query: ").arg(preferred, fallback) + kCrLf
                     + kCrLf + queryText + kCrLf + kCrLf + QStringLiteral("Nodetype: ") + nodeType->GetName());
}

// The columns a node is made from, as field indices: its id, its caption, and the rest
// as properties by name, found once per query rather than once per row.
struct NodeColumns {
    int id;
    int caption;
    std::vector<std::pair<QString, int>> properties;
};

NodeColumns nodeColumns(const QStringList& fields, const QString& queryText, const zyl::Ref<IZylTreeNodeType>& nodeType)
{
    const int id = findNodeField(fields, QStringLiteral("NODE_ID"), QStringLiteral("ID"), queryText, nodeType);
    const int caption = findNodeField(fields, QStringLiteral("NODE_CAPTION"), QStringLiteral("CAPTION"), queryText, nodeType);
    NodeColumns columns{id, caption, {}};
    for (int i = 0; i < fields.size(); ++i) {
        if (i != id && i != caption)
            columns.properties.emplace_back(fields[i], i);
    }
    return columns;
}

QStringList fieldNames(const platform::DataSet& dataSet)
{
    QStringList names;
    for (int i = 0; i < dataSet.fieldCount(); ++i)
        names << dataSet.field(i)->fieldName();
    return names;
}

// Fills a node from one row: `row.value(i)` gives the row's value of field i and
// `row.text(i)` the text of that value, from the dataset's fields or straight from a
// statement's result; `row.leaveProperties(node)` is true when the node reads
// its properties from the row itself once they are asked for.
template <typename Row>
void initNodeFromRow(const zyl::Ref<IZylTreeNode>& node, const NodeColumns& columns, Row&& row)
{
    node->SetCaption(row.text(columns.caption));
    node->SetID(row.text(columns.id));
    if (columns.properties.empty() || row.leaveProperties(node))
        return;
    const zyl::Ref<IZylProperties> properties = node->GetProperties();
    for (const auto& [name, index] : columns.properties)
        properties->SetValue(name, row.value(index));
}

// The row the dataset's fields show.
struct TreeShownRow {
    const platform::DataSet& dataSet;
    QVariant value(int index) const { return dataSet.field(index)->value(); }
    QString text(int index) const { return dataSet.field(index)->asString(); }
    static bool leaveProperties(const zyl::Ref<IZylTreeNode>&) { return false; }
};

// A row of a statement's result, read where libpq keeps it.
class TreeResultRow {
public:
    explicit TreeResultRow(std::shared_ptr<const TreeNodeResultRows> rows) : rows_(std::move(rows))
    {
        // A text or a whole number reads as the server wrote it: that is the text its
        // value gives, without converting it there and back.
        const platform::PgResult& result = rows_->rows;
        serverText_.resize(size_t(result.columnCount()));
        for (int column = 0; column < result.columnCount(); ++column) {
            const platform::TFieldType type = result.columnType(column);
            serverText_[size_t(column)] = type == platform::ftString || type == platform::ftSmallint
                                          || type == platform::ftInteger || type == platform::ftLargeint;
        }
    }
    void moveTo(int row) { row_ = row; }
    QVariant value(int index) const { return rows_->rows.value(row_, index); }
    QString text(int index) const
    {
        if (!serverText_[size_t(index)])
            return platform::variantAsString(value(index));
        return rows_->rows.valueIsNull(row_, index) ? QString() : rows_->rows.text(row_, index);
    }
    bool leaveProperties(const zyl::Ref<IZylTreeNode>& node)
    {
        TZylTreeNodeBase* base = nodeObject(node.get());
        if (!base)
            return false;
        base->KeepPropertiesRow(rows_, row_);
        return true;
    }

private:
    // The node object behind a child's interface. The children of a level are of one
    // class, so the cast (hundreds of instructions through the virtual bases) is made for
    // the first child of a class and its offset reused for the next of the same class.
    TZylTreeNodeBase* nodeObject(IZylTreeNode* node)
    {
        const std::type_info& type = typeid(*node);
        if (nodeClass_ != &type) {
            auto* base = dynamic_cast<TZylTreeNodeBase*>(node);
            if (!base)
                return nullptr;
            nodeClass_ = &type;
            nodeOffset_ = reinterpret_cast<char*>(base) - reinterpret_cast<char*>(node);
        }
        return reinterpret_cast<TZylTreeNodeBase*>(reinterpret_cast<char*>(node) + nodeOffset_);
    }

    std::shared_ptr<const TreeNodeResultRows> rows_;
    std::vector<bool> serverText_;
    int row_ = 0;
    const std::type_info* nodeClass_ = nullptr;
    std::ptrdiff_t nodeOffset_ = 0;
};

QString refreshError(const QString& text) { return QStringLiteral("Problem under treenode.RefreshNode: ") + text; }

} // namespace

TZylTreeNodeBase::TZylTreeNodeBase(zyl::Ref<IZylTreeNodeType> nodeType)
    : nodeType_(std::move(nodeType))
{
    ZYL_ASSERT(nodeType_);
}

bool TZylTreeNodeBase::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IZylTreeNode, IZylTreeNode_Internal>(this, iid, out)
        || InterfacedObject::queryInterface(iid, out);
}

zyl::Ref<IZylTreeNode> TZylTreeNodeBase::self() { return zyl::Ref<IZylTreeNode>(this); }

QString TZylTreeNodeBase::ClassName() const { return QStringLiteral("TZylTreeNodeBase"); }

void TZylTreeNodeBase::Changed() {}

int TZylTreeNodeBase::GetImageIndex()
{
    const zyl::Ref<IZYLGraphicSymbol> symbol = graphicSymbol_ ? graphicSymbol_ : nodeType_->GetGraphicSymbol();
    if (!symbol)
        return -1;
    const zyl::Ref<IZylTreeview> treeview = GetTreeview();
    ZYL_ASSERT(treeview);
    const zyl::Ref<IZylImageList> imageList = treeview->GetImageList();
    ZYL_ASSERT(imageList);
    return imageList->FindImageIndex(symbol.get(), false);
}

zyl::Ref<IZYLGraphicSymbol> TZylTreeNodeBase::GetGraphicSymbol() { return graphicSymbol_; }

void TZylTreeNodeBase::SetGraphicSymbol(const zyl::Ref<IZYLGraphicSymbol>& symbol)
{
    graphicSymbol_ = symbol;
    Changed();
}

QString TZylTreeNodeBase::GetImageName() { return graphicSymbol_ ? graphicSymbol_->GetName() : QString(); }

void TZylTreeNodeBase::SetImageName(const QString& name)
{
    if (name.compare(GetImageName(), Qt::CaseInsensitive) == 0)
        return;
    if (name.isEmpty()) {
        SetGraphicSymbol({});
        return;
    }
    const zyl::Ref<IZylGraphicSymbolProvider> provider = ZylGraphicSymbolProvider();
    ZYL_ASSERT(provider);
    SetGraphicSymbol(provider->FindSymbol(name, true));
}

zyl::Ref<IZylTreeNodeType> TZylTreeNodeBase::GetNodeType() { return nodeType_; }
QString TZylTreeNodeBase::GetID() { return id_; }
void TZylTreeNodeBase::SetID(const QString& id) { id_ = id; }
zyl::Ref<IZylDBServices> TZylTreeNodeBase::GetOwnDBServices() { return ownDBServices_; }
void TZylTreeNodeBase::SetDBServices(const zyl::Ref<IZylDBServices>& dbServices) { ownDBServices_ = dbServices; }
QString TZylTreeNodeBase::GetOwnSchemaName() { return ownSchemaName_; }
void TZylTreeNodeBase::SetSchemaName(const QString& name) { ownSchemaName_ = name; }
zyl::Ref<zyl::IUnknown> TZylTreeNodeBase::GetCustomData() { return customData_; }
void TZylTreeNodeBase::SetCustomData(const zyl::Ref<zyl::IUnknown>& data) { customData_ = data; }
zyl::Ref<IZylProperties> TZylTreeNodeBase::GetProperties()
{
    // Made when first asked: many nodes have none, or are never asked.
    if (!properties_) {
        properties_ = TZylProperties::Create();
        if (propertiesRows_) {
            propertiesRows_->fill(propertiesRow_, *properties_);
            propertiesRows_.reset();
        }
    }
    return properties_;
}

void TZylTreeNodeBase::KeepPropertiesRow(std::shared_ptr<const TreeNodeResultRows> rows, int row)
{
    if (properties_) {
        rows->fill(row, *properties_);
        return;
    }
    propertiesRows_ = std::move(rows);
    propertiesRow_ = row;
}
int TZylTreeNodeBase::GetTableID() { return nodeType_->GetTableID(); }
TZylMetaData_Table* TZylTreeNodeBase::GetTable() { return nodeType_->GetTable(); }

int TZylTreeNodeBase::LoadChildren()
{
    const int firstNew = GetChildCount();
    const zyl::Ref<IZylWait> wait = TZylWaitManager::Wait();
    const QScopedValueRollback<bool> loading(loadingChildren_, true);
    return withinUpdate(GetTreeview(), [&] {
        const zyl::Ref<IZylTreeNodeTypeList> childTypes = nodeType_->GetChildTypes();
        int created = 0;
        for (int i = 0; i < childTypes->GetCount(); ++i)
            created += childTypes->GetItem(i)->CreateChildren(self());
        QList<zyl::Ref<IZylTreeNode>> newChildren;
        for (int i = firstNew; i < GetChildCount(); ++i)
            newChildren << GetChild(i);
        const QList<bool> hasChildren = AskHasChildren(self(), newChildren);
        for (int i = 0; i < newChildren.size(); ++i)
            newChildren[i]->SetHasChildren(hasChildren[i]);
        return created;
    });
}

int TZylTreeNodeBase::LoadChildrenByQuery(const QString& queryTemplate, const zyl::Ref<IZylTreeNodeType>& childType)
{
    ZYL_ASSERT(childType);
    const QString query = SubstituteNodePlaceholders(self(), {}, queryTemplate);
    const zyl::Ref<IZylDBServices> dbServices = GetDBServices();
    ZYL_ASSERT(dbServices);
    // Every row becomes a node, so the statement is read whole in one round trip, without
    // a cursor: a failing read leaves no node behind, and each row is read where libpq
    // keeps it, without a record or a converted copy the nodes never read again.
    const auto doaServices = zyl::queryInterface<IZylOracleDOADBServices>(dbServices);
    ZYL_ASSERT(doaServices);
    platform::PgResult result = doaServices->OpenQuery(query, true)->takeResult();
    const NodeColumns columns = nodeColumns(platform::fieldNamesOf(result), queryTemplate, childType);
    // The view and its events are the same for every child: found at the first, not per node.
    zyl::Ref<IZylTreeview> treeview;
    zyl::Ref<IZylTreeviewEventSystem> events;
    const auto rows = std::make_shared<const TreeNodeResultRows>(TreeNodeResultRows{std::move(result), columns.properties});
    TreeResultRow row(rows);
    const int count = rows->rows.rowCount();
    for (int i = 0; i < count; ++i) {
        row.moveTo(i);
        const zyl::Ref<IZylTreeNode> child = AddChild(childType);
        initNodeFromRow(child, columns, row);
        if (!events) {
            treeview = child->GetTreeview();
            ZYL_ASSERT(treeview);
            events = treeview->GetEventSystem();
            ZYL_ASSERT(events);
        }
        FireNodeAdded(treeview, *events, child);
    }
    return count;
}

bool TZylTreeNodeBase::ExecQueryRowCount(const QString& queryTemplate)
{
    const QString query = SubstituteNodePlaceholders(self(), {}, queryTemplate);
    const zyl::Ref<IZylDBServices> dbServices = GetDBServices();
    ZYL_ASSERT(dbServices);
    return dbServices->ExecSQLRowsProcessed(query) > 0;
}

bool TZylTreeNodeBase::HasChildren()
{
    if (GetChildCount() > 0)
        return true;
    const zyl::Ref<IZylTreeNodeTypeList> childTypes = nodeType_->GetChildTypes();
    for (int i = 0; i < childTypes->GetCount(); ++i) {
        const zyl::Ref<IZylTreeNodeType> childType = childTypes->GetItem(i);
        const zyl::Ref<IZylTreeNodeChildFactory> factory = childType->GetChildFactory(self());
        if (!factory || factory->HasChildren(self(), childType))
            return true;
    }
    return false;
}

void TZylTreeNodeBase::RefreshNode()
{
    const zyl::Ref<IZylTreeNode> parent = GetParent();
    ZYL_ASSERT(parent);
    const zyl::Ref<IZylTreeNodeType> parentType = parent->GetNodeType();
    const QString typeNames = parentType->GetName() + QStringLiteral(" og ") + nodeType_->GetName();
    const zyl::Ref<IZylTreeNodeTypeRelation> relation = parentType->FindParentChildInfo(nodeType_);
    if (!relation)
        ZylInternalError(refreshError(QStringLiteral("Klarte ikke finne relasjon mellom nodetypene: ") + typeNames));
    if (relation->GetRefreshQuery().isEmpty())
        ZylInternalError(refreshError(QStringLiteral("Ingen refresh-query på relasjon mellom nodetypene: ") + typeNames));
    const QString query = SubstituteNodePlaceholders(parent, self(), relation->GetRefreshQuery());
    const zyl::Ref<IZylDBServices> dbServices = GetDBServices();
    ZYL_ASSERT(dbServices);
    const std::unique_ptr<platform::DataSet> dataSet = dbServices->OpenDataSet(query);
    if (dataSet->eof())
        ZylInternalError(refreshError(QStringLiteral("Refresh-query ga ingen rader, skulle ha gitt én rad: ") + kCrLf + kCrLf
                                      + query));
    initNodeFromRow(self(), nodeColumns(fieldNames(*dataSet), query, nodeType_), TreeShownRow{*dataSet});
    dataSet->next();
    if (!dataSet->eof())
        ZylInternalError(refreshError(QStringLiteral("Refresh-query ga multiple rader: ") + kCrLf + kCrLf + query));
}

void TZylTreeNodeBase::Reload()
{
    withinUpdate(GetTreeview(), [&] {
        DeleteChildren();
        LoadChildren();
    });
}

void TZylTreeNodeBase::FocusSilently()
{
    const zyl::Ref<IZylTreeview_Internal> treeview = zyl::queryInterface<IZylTreeview_Internal>(GetTreeview());
    ZYL_ASSERT(treeview);
    treeview->FocusNodeSilently(self());
}

void TZylTreeNodeBase::Delete()
{
    const zyl::Ref<IZylTreeNode_Internal> parent = zyl::queryInterface<IZylTreeNode_Internal>(GetParent());
    if (parent)
        parent->RemoveChild(self(), true);
    else
        DeleteChildren();
}

void TZylTreeNodeBase::DeleteChildren() { Internal_DeleteChildren(true); }

void TZylTreeNodeBase::MarkDeleted()
{
    if (deleted_)
        return;
    deleted_ = true;
    MarkChildrenDeleted();
}

void TZylTreeNodeBase::MarkChildrenDeleted()
{
    for (int i = 0; i < GetChildCount(); ++i) {
        const zyl::Ref<IZylTreeNode_Internal> child = zyl::queryInterface<IZylTreeNode_Internal>(GetChild(i));
        ZYL_ASSERT(child);
        child->MarkDeleted();
    }
}

void TZylTreeNodeBase::VerifyNotDeleted()
{
    if (deleted_)
        ZylInternalError(QStringLiteral("Trenode brukes, men som er slettet"), ClassName() + QStringLiteral(".VerifyNotDeleted"));
}

void TZylTreeNodeBase::MaybeFireChangeNodeEvent(const zyl::Ref<IZylTreeNode>& oldFocused,
                                                const zyl::Ref<IZylTreeNode>& newFocused)
{
    if (oldFocused == newFocused)
        return;
    const TL1TraceBlock trace(QStringLiteral("TZylTreeNodeBase.MaybeFireChangeNodeEvent"));
    const zyl::Ref<IZylTreeview> treeview = GetTreeview();
    ZYL_ASSERT(treeview);
    const zyl::Ref<IZylTreeviewEventSystem> events = treeview->GetEventSystem();
    ZYL_ASSERT(events);
    events->ChangeNode(treeview, nullptr, CreateChangeNodeEventArgs(oldFocused, newFocused), false);
}
