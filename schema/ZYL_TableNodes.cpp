/*
 * Grows a tree of table nodes along foreign keys, by a path, a wanted table or an expansion to a
 * given depth, and lists and numbers its nodes. Each way of adding a child ends in CreateChild,
 * which appends the new node to its parent. Adding by key builds the join first, then the child,
 * then hands the child to the join. The resulting references run in circles, so a tree is released
 * through Clear and not by dropping its root.
 */
#include "schema/ZYL_TableNodes.h"

#include "foundation/L1DebugWindow.h"
#include "foundation/ZYL_Errors.h"
#include "schema/ZYL_MetaData.h"
#include "schema/ZYL_PathExpression.h"
#include "schema/ZYL_TableJoins.h"

#include <atomic>

namespace {

// A node counts until it is destroyed, so one held by a reference circle stays in the number.
std::atomic<int> liveNodes{0};

} // namespace

// The first occurrence keeps its place: K1, K2, K1 gives K1, K2. Callers rely on this, since a
// repeated key would make a second child or pass for a second connection. A null list gives an
// empty result.
QList<TZylMetaData_ForeignKey*> ZylDistinctForeignKeys(IZylMetaData_ForeignKeys* keys)
{
    QList<TZylMetaData_ForeignKey*> distinct;
    for (int i = 0; keys && i < keys->GetCount(); ++i)
        if (!distinct.contains(keys->GetItem(i)))
            distinct << keys->GetItem(i);
    return distinct;
}

TZylTableNode::TZylTableNode(TZylMetaData_Table* table) : TZylTableNode(table, nullptr, nullptr)
{
}

TZylTableNode::TZylTableNode(TZylMetaData_Table* table, IZylTableNode* parent, const zyl::Ref<IZYLTableJoin>& join)
    : table_(table), parent_(parent), children_(new TZylTableNodes), joinToParent_(join)
{
    ZYL_ASSERT(table_);
    ++liveNodes;
}

TZylTableNode::~TZylTableNode()
{
    --liveNodes;
}

int TZylTableNode::LiveCount()
{
    return liveNodes;
}

bool TZylTableNode::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IZylTableNode>(this, iid, out) || InterfacedObject::queryInterface(iid, out);
}

zyl::Ref<IZylTableNode> TZylTableNode::CreateChild(IZylTableNode* parent, const zyl::Ref<IZYLTableJoin>& join)
{
    ZYL_ASSERT(parent && join);
    const zyl::Ref<IZylMetaData_FieldPairs> pairs = join->GetFieldPairs();
    ZYL_ASSERT(pairs && pairs->GetCount() > 0);
    const zyl::Ref<IZylMetaData_FieldPair> first = pairs->GetItem(0);
    // The child gets the table at the other end of the first pair. For a key from B to A, parent B
    // yields A and parent A yields B; a key from A to A yields A.
    TZylMetaData_Table* table = first->GetFromField()->Table() == parent->GetTable() ? first->GetToField()->Table()
                                                                                      : first->GetFromField()->Table();
    const zyl::Ref<IZylTableNode> child(new TZylTableNode(table, parent, join));
    parent->GetChildren()->Add(child);
    return child;
}

zyl::Ref<IZylTableNodes> TZylTableNode::GetChildren()
{
    // A cleared node starts a new, empty child list when it is used again.
    if (!children_)
        children_ = zyl::Ref<IZylTableNodes>(new TZylTableNodes);
    return children_;
}

QString TZylTableNode::GetDisplayName()
{
    // The key's name is used only when the key points to this node's table; a child reached
    // against the key's direction shows its table's name.
    if (joinToParent_) {
        TZylMetaData_ForeignKey* key = joinToParent_->GetForeignKey();
        if (key && key->ToTable() == table_ && !key->DisplayName().isEmpty())
            return key->DisplayName();
    }
    return table_->DisplayName();
}

zyl::Ref<IZylTableNode> TZylTableNode::AddChildByJoin(const zyl::Ref<IZYLTableJoin>& join)
{
    ZYL_ASSERT(join);
    ZYL_ASSERT(join->GetFieldPairs()->GetCount() > 0);
    ZYL_ASSERT(join->GetParentNode().get() == static_cast<IZylTableNode*>(this));
    return CreateChild(this, join);
}

zyl::Ref<IZylTableNode> TZylTableNode::addChildThroughKey(TZylMetaData_ForeignKey* key)
{
    const zyl::Ref<IZYLTableJoin> join(new TZylTableJoin_ForeignKey(key, nullptr, this));
    const zyl::Ref<IZylTableNode> child = CreateChild(this, join);
    // Until this call the join has no child, and its GetSQL would fail the assertion.
    join->SetChildNode(child);
    return child;
}

zyl::Ref<IZylTableNode> TZylTableNode::AddChildByForeignKey(TZylMetaData_ForeignKey* key)
{
    ZYL_ASSERT(key);
    ZYL_ASSERT(key->FromTable() == table_ || key->ToTable() == table_);
    const zyl::Ref<IZYLTableJoin> join(new TZylTableJoin_ForeignKey(key, nullptr, this));
    const zyl::Ref<IZylTableNode> child = AddChildByJoin(join);
    join->SetChildNode(child);
    return child;
}

zyl::Ref<IZylTableNode> TZylTableNode::FollowPath(IZYLPathExpression* path, bool reuseExisting)
{
    ZYL_ASSERT(path);
    zyl::Ref<IZylTableNode> current(this);
    if (path->GetCount() == 0)
        return current;
    // The first atom names this node's table, so the walk starts at the second: a path of three
    // atoms takes two steps.
    ZYL_ASSERT(path->GetAtom(0)->GetTable() == table_);
    for (int i = 1; i < path->GetCount(); ++i)
        current = current->FindOrAddChildForAtom(path->GetAtom(i), reuseExisting);
    return current;
}

zyl::Ref<IZylTableNode> TZylTableNode::FollowPathExpression(const QString& text, bool reuseExisting)
{
    const zyl::Ref<IZylPathExpressionCompiler> compiler(new TZYLPathExpressionCompiler(GetMetaData()));
    const zyl::Ref<IZYLPathExpression> path = compiler->Compile(text);
    return FollowPath(path.get(), reuseExisting);
}

zyl::Ref<IZylTableNode> TZylTableNode::FindOrAddChildForTable(TZylMetaData_Table* table, bool reuseExisting)
{
    ZYL_ASSERT(table);
    if (reuseExisting) {
        if (const zyl::Ref<IZylTableNode> child = GetChildren()->FindByTable(table))
            return child;
        // The parent counts as existing too, so stepping back to its table makes no second node
        // below this one.
        if (parent_ && parent_->GetTable() == table)
            return parent_;
    }
    const QList<TZylMetaData_ForeignKey*> keys =
        ZylDistinctForeignKeys(table_->GetForeignKeysToRelatedTable(table).get());
    if (keys.isEmpty())
        throw Exception(QStringLiteral("Ingen fremmednøkkel mellom %1 og %2").arg(table_->Name(), table->Name()));
    // With several keys the first one wins, and the ambiguity is only printed to the debug window,
    // not raised.
    TZylMetaData_ForeignKey* key = keys.first();
    ZYL_ASSERT((key->FromTable() == table_ && key->ToTable() == table)
               || (key->FromTable() == table && key->ToTable() == table_));
    const zyl::Ref<IZylTableNode> child = addChildThroughKey(key);
    if (keys.size() > 1)
        L1DebugWindow().Print(QStringLiteral("Multiple fremmednøkler mellom %1 og %2").arg(table_->Name(), table->Name()));
    return child;
}

zyl::Ref<IZylTableNode> TZylTableNode::FindOrAddChildForAtom(TZYLPathExpressionAtom* atom, bool reuseExisting)
{
    ZYL_ASSERT(atom && atom->ForeignKey());
    // The match is by key, so K1 and K2 to the same table lead to separate children. The parent is
    // not considered: a path returning to it gets a new node below this one.
    if (reuseExisting)
        if (const zyl::Ref<IZylTableNode> child = GetChildren()->FindByForeignKey(atom->ForeignKey()))
            return child;
    return addChildThroughKey(atom->ForeignKey());
}

zyl::Ref<IZYLMetaData> TZylTableNode::GetMetaData()
{
    return table_->GetMetaData();
}

void TZylTableNode::ExpandInto(IZylTableNodes* list, int depth)
{
    ZYL_ASSERT(list);
    // This adds to the children already present, so a second call would append another set. For A
    // with children B and C, and D below B, the ids become A 1, B 2, D 3, C 4.
    ExpandForeignKeys(nullptr, depth);
    list->Clear();
    list->AddTree(this);
    list->NumberNodes(1);
}

void TZylTableNode::ExpandForeignKeys(IZylTableNode* cameFrom, int depth)
{
    // Depth counts the levels still to add: 1 gives children only, 2 grandchildren as well.
    if (depth == 0)
        return;
    TZylMetaData_Table* cameFromTable = cameFrom ? cameFrom->GetTable() : nullptr;
    for (TZylMetaData_ForeignKey* key : ZylDistinctForeignKeys(table_->ForeignKeys().get())) {
        // Each key is followed one way only (against its direction when it is flagged
        // for inverse use) and never back to the table just left.
        const bool incoming = key->ToTable() == table_ && key->FromTable() != table_;
        // A key from A to itself is not incoming. Unless flagged for inverse use, it gives the
        // root A one child A, which does not follow it again because it came from A.
        const bool follow = incoming ? key->UseInverse() && key->FromTable() != cameFromTable
                                     : !key->UseInverse() && key->ToTable() != cameFromTable;
        if (follow)
            AddChildByForeignKey(key)->ExpandForeignKeys(this, depth - 1);
    }
}

void TZylTableNode::Clear()
{
    parent_.reset();
    if (children_) {
        // This reference holds the list for the whole loop; the children are cleared before the
        // list is let go, as it is the way to reach them.
        const zyl::Ref<IZylTableNodes> children = children_;
        for (int i = 0; i < children->GetCount(); ++i)
            children->GetItem(i)->Clear();
        children_.reset();
    }
    joinToParent_.reset();
}

bool TZylTableNodes::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IZylTableNodes>(this, iid, out) || InterfacedObject::queryInterface(iid, out);
}

zyl::Ref<IZylTableNode> TZylTableNodes::GetItem(int index)
{
    ZYL_ASSERT(index >= 0 && index < nodes_.size());
    return nodes_.at(index);
}

int TZylTableNodes::Add(const zyl::Ref<IZylTableNode>& node)
{
    ZYL_ASSERT(node);
    nodes_.append(node);
    return int(nodes_.size()) - 1;
}

int TZylTableNodes::AddNodes(IZylTableNodes* list, bool allowDuplicates)
{
    int added = 0;
    for (int i = 0; list && i < list->GetCount(); ++i) {
        const zyl::Ref<IZylTableNode> node = list->GetItem(i);
        // Contains sees this list as it grows, so repeats within the source are dropped too:
        // adding X, X to an empty list without duplicates answers 1.
        if (allowDuplicates || !Contains(node.get())) {
            Add(node);
            ++added;
        }
    }
    return added;
}

void TZylTableNodes::AddTree(const zyl::Ref<IZylTableNode>& node)
{
    Add(node);
    const zyl::Ref<IZylTableNodes> children = node->GetChildren();
    for (int i = 0; i < children->GetCount(); ++i)
        AddTree(children->GetItem(i));
}

void TZylTableNodes::AddMissingParents()
{
    // The count is fixed first, as appended ancestors need no visit: each walk already goes up to
    // the root. With D under B under A, a list of D alone becomes D, B, A.
    const int listed = GetCount();
    for (int i = 0; i < listed; ++i) {
        const zyl::Ref<IZylTableNode> start = nodes_.at(i);
        ZYL_ASSERT(Contains(start.get()));
        for (zyl::Ref<IZylTableNode> parent = start->GetParent(); parent; parent = parent->GetParent())
            if (!Contains(parent.get()))
                Add(parent);
    }
}

bool TZylTableNodes::ContainsTable(TZylMetaData_Table* table)
{
    return bool(FindByTable(table));
}

bool TZylTableNodes::Contains(IZylTableNode* node)
{
    ZYL_ASSERT(node);
    for (const zyl::Ref<IZylTableNode>& listed : nodes_)
        if (listed.get() == node)
            return true;
    return false;
}

zyl::Ref<IZylTableNode> TZylTableNodes::FindByTable(TZylMetaData_Table* table)
{
    for (const zyl::Ref<IZylTableNode>& node : nodes_)
        if (node->GetTable() == table)
            return node;
    return {};
}

zyl::Ref<IZylTableNode> TZylTableNodes::FindByForeignKey(TZylMetaData_ForeignKey* key)
{
    ZYL_ASSERT(key);
    for (const zyl::Ref<IZylTableNode>& node : nodes_) {
        const zyl::Ref<IZYLTableJoin> join = node->GetJoinToParent();
        if (join && join->GetForeignKey() == key)
            return node;
    }
    return {};
}

void TZylTableNodes::ClearNodes()
{
    // The copy keeps each node alive during the loop; the list itself stays filled.
    const QList<zyl::Ref<IZylTableNode>> nodes = nodes_;
    for (const zyl::Ref<IZylTableNode>& node : nodes)
        node->Clear();
}

void TZylTableNodes::NumberNodes(int first)
{
    // A node listed twice ends with the number of its last place.
    for (int i = 0; i < nodes_.size(); ++i)
        nodes_.at(i)->SetNodeID(first + i);
}
