/*
 * Turns foreign keys between two table nodes into SQL conditions and strings a list of such
 * conditions together. A join reads its field pairs from the key and the aliases from its nodes
 * when GetSQL runs, so the aliases must be set by then. It may be built without its child but
 * needs both nodes before its SQL is asked for. The outer-join flag does not enter the text.
 */
#include "schema/ZYL_TableJoins.h"

#include "foundation/ZYL_Errors.h"
#include "schema/ZYL_MetaData.h"
#include "schema/ZYL_SQLText.h"

#include <QStringList>

TZylTableJoinBase::TZylTableJoinBase(const zyl::Ref<IZylTableNode>& parent, const zyl::Ref<IZylTableNode>& child)
    : parent_(parent), child_(child)
{
}

bool TZylTableJoinBase::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IZYLTableJoin>(this, iid, out) || InterfacedObject::queryInterface(iid, out);
}

void TZylTableJoinBase::AddNewFieldPair()
{
    ZylInternalError(QStringLiteral("not meant to be called."), ClassName() + QStringLiteral(".AddNewFieldPair"));
}

// Child comes before parent here, the reverse of the base constructor. Both have the same type, so
// swapped arguments would compile.
TZylTableJoin_ForeignKey::TZylTableJoin_ForeignKey(TZylMetaData_ForeignKey* key, const zyl::Ref<IZylTableNode>& child,
                                                   const zyl::Ref<IZylTableNode>& parent)
    : TZylTableJoinBase(parent, child), key_(key)
{
    ZYL_ASSERT(key_);
}

zyl::Ref<IZylMetaData_FieldPairs> TZylTableJoin_ForeignKey::GetFieldPairs()
{
    return key_->FieldPairs();
}

QString TZylTableJoin_ForeignKey::GetSQL()
{
    const zyl::Ref<IZylTableNode> parent = GetParentNode();
    const zyl::Ref<IZylTableNode> child = GetChildNode();
    ZYL_ASSERT(parent && child);
    const zyl::Ref<IZylMetaData_FieldPairs> pairs = GetFieldPairs();
    ZYL_ASSERT(pairs->GetCount() > 0);

    // The direction is that of the first pair: a key used inversely starts at the child.
    const bool forward = pairs->GetItem(0)->GetFromField()->Table() == parent->GetTable();
    ZYL_ASSERT(forward || pairs->GetItem(0)->GetFromField()->Table() == child->GetTable());

    const QString parentAlias = parent->GetAlias();
    const QString childAlias = child->GetAlias();
    QStringList terms;
    for (int i = 0; i < pairs->GetCount(); ++i) {
        const zyl::Ref<IZylMetaData_FieldPair> pair = pairs->GetItem(i);
        // Take a key from B.A_ID to A.ID with parent A (alias P) and child B (alias C): the first
        // pair starts at B, so forward is false and the term pairs P.ID with C.A_ID. A key from a
        // table to itself counts as forward.
        TZylMetaData_Field* parentField = forward ? pair->GetFromField() : pair->GetToField();
        TZylMetaData_Field* childField = forward ? pair->GetToField() : pair->GetFromField();
        terms << ZylSQLColumn(parentAlias, parentField->Name()) + u'=' + ZylSQLColumn(childAlias, childField->Name());
    }
    return terms.join(QStringLiteral(" AND "));
}

bool TZYLTableJoins::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IZYLTableJoins>(this, iid, out) || InterfacedObject::queryInterface(iid, out);
}

zyl::Ref<IZYLTableJoin> TZYLTableJoins::GetItem(int index)
{
    ZYL_ASSERT(index >= 0 && index < joins_.size());
    return joins_.at(index);
}

int TZYLTableJoins::Add(const zyl::Ref<IZYLTableJoin>& join)
{
    ZYL_ASSERT(join);
    joins_.append(join);
    return int(joins_.size()) - 1;
}

// An empty list gives an empty text.
QString TZYLTableJoins::GetSQL()
{
    QStringList texts;
    for (const zyl::Ref<IZYLTableJoin>& join : joins_)
        texts << join->GetSQL();
    return texts.join(QStringLiteral(" AND "));
}
