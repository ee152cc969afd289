/*
 * Turns a search over a tree of table nodes into one PostgreSQL SELECT. The builder moves through
 * states: entering kStateDefining clears the constraints and resolves the layout's fields, and
 * entering kStateBuilt computes aliases, node sets and joins from them. The clause methods then
 * read those results, and GetSQL puts the clauses together. Constraints must therefore be added
 * between the two states. ZylCursorSQL builds a two-step variant of the same search, and the last
 * functions set up and release the constraint registries.
 */
#include "schema/ZYL_QuerySystem_Imp.h"

#include "foundation/ZYL_Errors.h"
#include "schema/ZYL_ConstraintHandlers.h"
#include "schema/ZYL_InternalIDMapping.h"
#include "schema/ZYL_KeyOrderedSQL.h"
#include "schema/ZYL_MetaData.h"
#include "schema/ZYL_QueryConstraints.h"
#include "schema/ZYL_SQLText.h"
#include "schema/ZYL_TableJoins.h"
#include "schema/ZYL_TableNodes.h"

#include <QMap>
#include <QStringList>

namespace {

// The depth to which a root's tree is expanded: every node a search can name.
constexpr int kExpansionDepth = 5;
const QString kProjectionPlace = QStringLiteral("TZylQueryBuilder.GetSQLClause_Projection");

} // namespace

// Without a table the builder has no root node, and one must be set before Clear or any SQL method
// is called.
TZylQueryBuilder::TZylQueryBuilder(const zyl::Ref<IZYLMetaData>& metaData, TZylMetaData_Table* rootTable)
    : constraints_(new TZylQueryConstraints), allNodes_(new TZylTableNodes), constraintNodes_(new TZylTableNodes),
      layoutNodes_(new TZylTableNodes), innerNodes_(new TZylTableNodes), outerNodes_(new TZylTableNodes),
      joins_(new TZYLTableJoins), idMapping_(new TZylInternalIDMapping(metaData))
{
    if (rootTable)
        SetRootNode(zyl::Ref<IZylTableNode>(new TZylTableNode(rootTable)));
}

TZylQueryBuilder::~TZylQueryBuilder()
{
    dropTree();
}

bool TZylQueryBuilder::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IZylQueryBuilder>(this, iid, out) || InterfacedObject::queryInterface(iid, out);
}

void TZylQueryBuilder::dropTree()
{
    if (rootNode_)
        rootNode_->Clear();
    for (IZylTableNodes* list :
         {allNodes_.get(), constraintNodes_.get(), layoutNodes_.get(), innerNodes_.get(), outerNodes_.get()})
        list->Clear();
    joins_->Clear();
    constraints_->Clear();
    resolvedFields_.reset();
}

// Setting the node that is already the root changes nothing and keeps the constraints. A null node
// leaves the builder without a tree.
void TZylQueryBuilder::SetRootNode(const zyl::Ref<IZylTableNode>& node)
{
    if (node.get() == rootNode_.get())
        return;
    // What was built on the old tree (constraints, joins, aliases) no longer applies.
    dropTree();
    // Back at the start, the next EnsureState resolves the layout fields again, this time against
    // the new root.
    state_ = kStateNone;
    rootNode_ = node;
    if (rootNode_)
        rootNode_->ExpandInto(allNodes_.get(), kExpansionDepth);
}

TZylMetaData_Table* TZylQueryBuilder::GetRootTable()
{
    return rootNode_ ? rootNode_->GetTable() : nullptr;
}

void TZylQueryBuilder::SetRootTable(TZylMetaData_Table* table)
{
    ZYL_ASSERT(table);
    // Returning early keeps the present tree and constraints. A new node for the same table would
    // discard them.
    if (rootNode_ && rootNode_->GetTable() == table)
        return;
    SetRootNode(zyl::Ref<IZylTableNode>(new TZylTableNode(table)));
}

// Unlike SetRootNode, this keeps the root node and empties what lies below it. The list of all
// nodes is left empty and is not filled again here.
void TZylQueryBuilder::Clear()
{
    ZYL_ASSERT(rootNode_);
    for (IZylTableNodes* list :
         {allNodes_.get(), constraintNodes_.get(), layoutNodes_.get(), innerNodes_.get(), outerNodes_.get()})
        list->Clear();
    constraints_->Clear();
    joins_->Clear();
    const zyl::Ref<IZylTableNodes> children = rootNode_->GetChildren();
    children->ClearNodes();
    children->Clear();
}

// Moves one state at a time, so no step is skipped. From kStateBuilt to kStateDefining the loop
// enters kStateNone and then kStateDefining. A builder already in the requested state is left
// alone, so nothing is recomputed for constraints or a layout changed after kStateBuilt was
// entered.
void TZylQueryBuilder::EnsureState(int state)
{
    if (state_ == state)
        return;
    // Going back starts from nothing, so the constraints are cleared again.
    for (int s = state_ < state ? state_ + 1 : kStateNone; s <= state; ++s)
        EnterState(s);
    ZYL_ASSERT(state_ == state);
}

void TZylQueryBuilder::EnterState(int state)
{
    // Only a restart or a single step forward is allowed, because each state builds on the results
    // of the one before.
    ZYL_ASSERT(state == kStateNone || state == state_ + 1);
    switch (state) {
    case kStateNone:
        break;
    case kStateDefining:
        // Constraints added before this state are lost here, so callers enter kStateDefining first
        // and add them afterwards.
        constraints_->Clear();
        ResolveLayoutFields();
        break;
    case kStateBuilt:
        BuildNodeSetsAndJoins();
        break;
    default:
        ZYL_ASSERT_MSG(false, QStringLiteral("Ukjent tilstand: %1").arg(state));
    }
    // Set last, so that an exception in the work above leaves the builder in its former state.
    state_ = state;
}

void TZylQueryBuilder::ResolveLayoutFields()
{
    if (!fieldLayout_) {
        resolvedFields_.reset();
        return;
    }
    // A clone is used because the key entry added below and the later sorting belong to this
    // search and not to the layout's own list.
    resolvedFields_ = fieldLayout_->GetFields()->Clone();
    TZylMetaData_Table* rootTable = GetRootTable();
    ZYL_ASSERT(rootTable);
    // A root table without a primary key gets just the layout's fields. With a layout, a key of
    // several columns is refused by the assertion below.
    if (!rootTable->HasPrimaryKey())
        return;
    // The projection always carries the root's key, by which the rows are found again.
    ZYL_ASSERT(rootTable->Key().GetFieldCount() == 1);
    TZylMetaData_Field* keyField = rootTable->GetSinglePrimaryKeyField();
    ZYL_ASSERT(keyField);
    // The lookup is by node and field together, so the key of another node of the same table does
    // not count as the root's key.
    if (resolvedFields_->IndexOf(rootNode_.get(), keyField) == -1) {
        zyl::Ref<IZylMetaData_FieldInLayout> entry;
        resolvedFields_->AddNew(&entry);
        entry->SetTableNode(rootNode_);
        entry->SetField(keyField);
    }
}

// The order matters: the joined sets are computed from the constraint and layout nodes, and the
// joins from the joined sets. Sorting the fields here fixes the column order of the projection.
void TZylQueryBuilder::BuildNodeSetsAndJoins()
{
    if (resolvedFields_)
        resolvedFields_->SortByDisplayOrder();
    AssignAliases();
    CollectConstraintNodes();
    CollectLayoutNodes();
    ComputeJoinedNodeSets();
    BuildJoins();
}

// Every node in the tree gets an alias, joined or not. Names are counted without regard to case
// but keep their own spelling, so nodes of tables Kunde, KUNDE and Kunde become Kunde, KUNDE2 and
// Kunde3.
void TZylQueryBuilder::AssignAliases()
{
    // The n-th node of a table name gets the name, then name2, name3, ...
    QMap<QString, int> seen;
    for (int i = 0; i < allNodes_->GetCount(); ++i) {
        const zyl::Ref<IZylTableNode> node = allNodes_->GetItem(i);
        const QString base = node->GetTable()->GetNameWithoutSchema();
        const int count = ++seen[base.toUpper()];
        node->SetAlias(count == 1 ? base : base + QString::number(count));
    }
}

void TZylQueryBuilder::CollectConstraintNodes()
{
    constraintNodes_->Clear();
    for (int i = 0; i < constraints_->GetCount(); ++i)
        constraintNodes_->AddNodes(constraints_->GetItem(i)->GetUsedNodes().get(), false);
}

void TZylQueryBuilder::CollectLayoutNodes()
{
    layoutNodes_->Clear();
    // Without a layout the loop does not run and the set stays empty.
    for (int i = 0; resolvedFields_ && i < resolvedFields_->GetCount(); ++i) {
        const zyl::Ref<IZylTableNode> node = resolvedFields_->GetItem(i)->GetTableNode();
        ZYL_ASSERT(node);
        // Several fields often come from one node, which is listed once.
        if (!layoutNodes_->Contains(node.get()))
            layoutNodes_->Add(node);
    }
}

// Stopping at the first node already listed is enough, since its ancestors were added along with
// it. The same holds for the stop list, which is filled by this method too.
void TZylQueryBuilder::addWithAncestors(IZylTableNode* node, IZylTableNodes* list, IZylTableNodes* stop)
{
    for (zyl::Ref<IZylTableNode> current(node); current; current = current->GetParent()) {
        if (list->Contains(current.get()) || (stop && stop->Contains(current.get())))
            return;
        list->Add(current);
        // The chain must end at this builder's root. A node from another tree fails here.
        ZYL_ASSERT(current->GetParent() || current.get() == rootNode_.get());
    }
}

// The inner set is finished first because it is the stop list for the outer one, which keeps the
// two apart. With the path Ordre, Kunde, Adresse, a constraint on Kunde and a layout field on
// Adresse, the inner set is Kunde and Ordre and the outer set is Adresse.
void TZylQueryBuilder::ComputeJoinedNodeSets()
{
    innerNodes_->Clear();
    outerNodes_->Clear();
    for (int i = 0; i < constraintNodes_->GetCount(); ++i)
        addWithAncestors(constraintNodes_->GetItem(i).get(), innerNodes_.get(), nullptr);
    for (int i = 0; i < layoutNodes_->GetCount(); ++i)
        addWithAncestors(layoutNodes_->GetItem(i).get(), outerNodes_.get(), innerNodes_.get());
}

void TZylQueryBuilder::BuildJoins()
{
    joins_->Clear();
    addJoinsBelow(rootNode_.get());
}

// Adds the join of a child before those below it, so that each ON clause refers to tables already
// joined.
void TZylQueryBuilder::addJoinsBelow(IZylTableNode* node)
{
    const zyl::Ref<IZylTableNodes> children = node->GetChildren();
    for (int i = 0; i < children->GetCount(); ++i) {
        const zyl::Ref<IZylTableNode> child = children->GetItem(i);
        const bool inner = innerNodes_->Contains(child.get());
        // Skipping the child with its whole subtree loses nothing, because the ancestors of a used
        // node are always in one of the sets.
        if (!inner && !outerNodes_->Contains(child.get()))
            continue;
        const zyl::Ref<IZYLTableJoin> join = child->GetJoinToParent();
        ZYL_ASSERT(join);
        // Nodes needed by a constraint are joined inner. Nodes needed only by the layout are
        // joined outer when the option is on. When it is off, root rows without a match there drop
        // out of the result.
        join->SetOuterJoin(!inner && outerJoinLayoutNodes_);
        joins_->Add(join);
        addJoinsBelow(child.get());
    }
}

QString TZylQueryBuilder::GetSQL()
{
    EnsureState(kStateBuilt);
    QString orderBy;
    try {
        orderBy = GetSQLClause_OrderBy();
    } catch (const std::exception&) {
        // A sort the root table cannot give is left out, never an error of the search.
        orderBy.clear();
    }
    const QString clauses[][2] = {{QStringLiteral("SELECT"), GetSQLClause_Projection()},
                                  {QStringLiteral("FROM"), GetSQLClause_From()},
                                  {QStringLiteral("WHERE"), GetSQLClause_Where()},
                                  {QStringLiteral("ORDER BY"), orderBy}};
    QString sql;
    for (const auto& clause : clauses) {
        // An empty clause is left out together with its keyword, so a search without constraints
        // has no WHERE.
        if (clause[1].isEmpty())
            continue;
        if (!sql.isEmpty())
            sql += u' ';
        sql += clause[0] + u' ' + clause[1];
    }
    return sql;
}

// With a layout, the columns follow its sorted fields. Without one, the only column is the root's
// primary key, which must then be a single column.
QString TZylQueryBuilder::GetSQLClause_Projection()
{
    EnsureState(kStateBuilt);
    const QString rootAlias = rootNode_->GetAlias();
    QStringList columns;
    if (resolvedFields_) {
        ZYL_ASSERT(resolvedFields_->GetCount() > 0);
        for (int i = 0; i < resolvedFields_->GetCount(); ++i) {
            const zyl::Ref<IZylMetaData_FieldInLayout> entry = resolvedFields_->GetItem(i);
            // A picture column (bytea) is selected as it is.
            columns << ZylSQLColumn(entry->GetTableNode()->GetAlias(), entry->GetField()->Name());
        }
    } else {
        columns << ZylSQLColumn(rootAlias, GetRootTable()->MustGetSinglePrimaryKeyField(kProjectionPlace)->Name());
    }
    const QString projection = columns.join(QStringLiteral(", "));
    // The rowid comes first, ahead of the layout's columns, so column positions shift by one when
    // it is included.
    return includeRowId_ ? ZylSQLName(rootAlias) + QStringLiteral(".rowid, ") + projection : projection;
}

// Relies on aliases and joins already being built and does not enter the state itself. The join
// list is used in its stored order.
QString TZylQueryBuilder::GetSQLClause_From()
{
    // Every join is explicit: PostgreSQL lets an ON refer only to items joined before it.
    QString from = ZylSQLTableName(GetRootTable()) + u' ' + ZylSQLName(rootNode_->GetAlias());
    for (int i = 0; i < joins_->GetCount(); ++i) {
        const zyl::Ref<IZYLTableJoin> join = joins_->GetItem(i);
        const zyl::Ref<IZylTableNode> child = join->GetChildNode();
        from += (join->GetOuterJoin() ? QStringLiteral(" LEFT JOIN ") : QStringLiteral(" JOIN "))
                + ZylSQLTableName(child->GetTable()) + u' ' + ZylSQLName(child->GetAlias()) + QStringLiteral(" ON ")
                + join->GetSQL();
    }
    return from;
}

QString TZylQueryBuilder::GetSQLClause_Where()
{
    QStringList terms = SortedPrefixRanges();
    const QString conditions = constraints_->GetSQL();
    if (!conditions.isEmpty())
        terms << conditions;
    return terms.join(QStringLiteral(" AND "));
}

QStringList TZylQueryBuilder::SortedPrefixRanges()
{
    // Only the sort column's own prefix patterns: a range elsewhere would only mislead
    // the planner's estimate of how many rows the search finds.
    QStringList ranges;
    // Ranges are of use only when the sort is by a named column.
    if (orderByMode_ != kOrderByCustom || orderBy_.isEmpty())
        return ranges;
    for (int i = 0; i < constraints_->GetCount(); ++i) {
        // Constraints of other kinds give a null pointer and are passed over.
        auto* pattern = dynamic_cast<TZylSimpleStringConstraint*>(constraints_->GetItem(i).get());
        if (!pattern || pattern->TableNode().get() != rootNode_.get()
            || pattern->Field()->Name().compare(orderBy_, Qt::CaseInsensitive) != 0)
            continue;
        const QString range = pattern->SortedPrefixRange();
        if (!range.isEmpty())
            ranges << range;
    }
    return ranges;
}

// Sort columns are always qualified with the root's alias, so a search can be sorted only by
// columns of the root table.
QString TZylQueryBuilder::GetSQLClause_OrderBy()
{
    const QString rootAlias = rootNode_->GetAlias();
    switch (orderByMode_) {
    case kOrderByNone:
        return QString();
    case kOrderByPrimaryKey: {
        const TZylMetaData_Key& key = GetRootTable()->Key();
        // GetSQL catches this and leaves the sort out. Other callers of this method get the
        // exception.
        if (key.GetFieldCount() == 0)
            throw Exception(QStringLiteral("Tabellen ") + GetRootTable()->Name()
                            + QStringLiteral(" har ingen primærnøkkel å sortere etter"));
        // A key of several columns sorts by all of them, in key order.
        QStringList columns;
        for (int i = 0; i < key.GetFieldCount(); ++i)
            columns << ZylSQLColumn(rootAlias, key.GetFieldName(i));
        return columns.join(QStringLiteral(", "));
    }
    case kOrderByCustom:
        return orderBy_.isEmpty() ? QString() : ZylSQLColumn(rootAlias, orderBy_);
    default:
        ZYL_ASSERT_MSG(false, QStringLiteral("Ukjent sorteringsmåte: %1").arg(orderByMode_));
        return QString();
    }
}

// Finds the matching keys first, sorted, and then fetches the rows of each key. DISTINCT matters
// because joins can repeat a key: a key matched by three joined rows would otherwise be fetched
// three times, giving nine rows instead of three. The clauses are filled in with a single arg
// call, which does not look for place markers inside the inserted text, so a "%1" in a search
// pattern stays as it is.
QString ZylCursorSQL(IZylQueryBuilder* builder)
{
    auto* built = dynamic_cast<TZylQueryBuilder*>(builder);
    // Other builders and other sort modes use the plain statement.
    if (!built || built->GetOrderByMode() != IZylQueryBuilder::kOrderByPrimaryKey)
        return builder->GetSQL();
    // The WHERE and FROM methods do not enter the state themselves, so it must be reached before
    // they are called.
    built->EnsureState(IZylQueryBuilder::kStateBuilt);
    const TZylMetaData_Key& key = built->GetRootTable()->Key();
    const QString where = built->GetSQLClause_Where();
    // The outer statement carries one key value per row, so the key must be a single column.
    // Without a condition there is nothing to narrow down first.
    if (key.GetFieldCount() != 1 || where.isEmpty())
        return builder->GetSQL();
    const QString keyColumn = ZylSQLColumn(built->GetRootNode()->GetAlias(), key.GetFieldName(0));
    const QString from = built->GetSQLClause_From();
    // OFFSET 0 keeps each sub-select whole: pulled up, the planner would plan the join of
    // both as one statement again. The keys' step joins what the rows' step joins (an
    // unused outer join to a unique key the server leaves out).
    return QStringLiteral("SELECT ZYL_RADER.* FROM (SELECT DISTINCT %1 AS ZYL_NOKKEL FROM %2 WHERE %3 "
                          "ORDER BY 1 OFFSET 0) ZYL_NOKLAR CROSS JOIN LATERAL (SELECT %4 FROM %2 WHERE (%3) "
                          "AND %1 = ZYL_NOKLAR.ZYL_NOKKEL OFFSET 0) ZYL_RADER ORDER BY ZYL_NOKLAR.ZYL_NOKKEL")
        .arg(keyColumn, from, where, built->GetSQLClause_Projection());
}

// Uses a builder of its own for the call. An unknown table id raises an exception before the XML
// is read.
QString BuildSQLForXMLQuery(const zyl::Ref<IZYLMetaData>& metaData, int tableId, const QString& xml)
{
    ZYL_ASSERT(metaData);
    TZylMetaData_Table* table = metaData->FindTableByID(tableId);
    if (!table)
        throw Exception(QStringLiteral("Klarte ikke finne metatabell med id: ") + QString::number(tableId));
    const zyl::Ref<IZylQueryBuilder> builder(new TZylQueryBuilder(metaData, table));
    builder->LoadFromXML(xml);
    return builder->GetSQL();
}

void ZylInitializeQuerySystem()
{
    if (ZylConstraintReaders())
        return;
    // Both registries are filled before they are put in place, so a failure during registration
    // never leaves half-filled ones in use.
    const zyl::Ref<IZylQueryConstraintReaders> readers(new TZYLQueryConstraintReaders);
    const zyl::Ref<IZylQueryConstraintHandlers> handlers(new TZYLQueryConstraintHandlers);
    ZylRegisterBuiltInConstraintReaders(readers.get());
    ZylRegisterBuiltInConstraintHandlers(handlers.get());
    ZylSetConstraintRegistries(readers, handlers);
}

void ZylFinalizeQuerySystem()
{
    ZylSetConstraintRegistries(nullptr, nullptr);
}
