/*
 * Builds a foreign key from one metadata row: the two table ids become table pointers through the
 * metadata, then the field names become pairs of field pointers looked up in those tables. Both
 * tables must therefore be known to the metadata, with their fields added, before LoadFromDataset
 * runs. The rest is list keeping: the counted lists assert their indexes and refuse a null entry,
 * and the key passes its pair calls on to its own list. A load that raises leaves the key partly
 * filled, with whatever was read up to then.
 */
#include "schema/ZYL_MetaDataForeignKey.h"

#include "foundation/L1StringList.h"
#include "foundation/L1Utils.h"
#include "foundation/ZYL_Errors.h"
#include "platform/DataSet.h"
#include "schema/ZYL_MetaDataColumns.h"
#include "schema/ZYL_MetaDataTable.h"

namespace col = metadatacolumns;

bool TZylMetaData_FieldPair::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IZylMetaData_FieldPair>(this, iid, out) || InterfacedObject::queryInterface(iid, out);
}

bool TZylMetaData_FieldPairs::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IZylMetaData_FieldPairs>(this, iid, out) || InterfacedObject::queryInterface(iid, out);
}

zyl::Ref<IZylMetaData_FieldPair> TZylMetaData_FieldPairs::GetItem(int index)
{
    ZYL_ASSERT(index >= 0 && index < pairs_.size());
    return pairs_.at(index);
}

int TZylMetaData_FieldPairs::Add(const zyl::Ref<IZylMetaData_FieldPair>& pair)
{
    ZYL_ASSERT(pair);
    pairs_.append(pair);
    // The new pair's index, 0 for the first.
    return int(pairs_.size()) - 1;
}

// Null fields are accepted here, since only the pair object itself is asserted in Add. The caller
// may pass null for pair when it has no use for the new object; otherwise it shares the very
// object the list holds.
int TZylMetaData_FieldPairs::AddPair(TZylMetaData_Field* fromField, TZylMetaData_Field* toField,
                                     zyl::Ref<IZylMetaData_FieldPair>* pair)
{
    const zyl::Ref<IZylMetaData_FieldPair> added(new TZylMetaData_FieldPair(fromField, toField));
    if (pair)
        *pair = added;
    return Add(added);
}

bool TZylMetaData_ForeignKeys::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IZylMetaData_ForeignKeys>(this, iid, out) || InterfacedObject::queryInterface(iid, out);
}

TZylMetaData_ForeignKey* TZylMetaData_ForeignKeys::GetItem(int index)
{
    ZYL_ASSERT(index >= 0 && index < keys_.size());
    return keys_.at(index);
}

int TZylMetaData_ForeignKeys::Add(TZylMetaData_ForeignKey* key)
{
    ZYL_ASSERT(key);
    keys_.append(key);
    return int(keys_.size()) - 1;
}

TZylMetaData_ForeignKey::TZylMetaData_ForeignKey(IZYLMetaData* metaData, const QString& name)
    : metaData_(metaData), name_(name), fieldPairs_(new TZylMetaData_FieldPairs)
{
}

TZylMetaData_ForeignKey::~TZylMetaData_ForeignKey() = default;

zyl::Ref<IZylMetaData_FieldPairs> TZylMetaData_ForeignKey::FieldPairs() const
{
    return fieldPairs_;
}

int TZylMetaData_ForeignKey::GetFieldPairCount() const
{
    return fieldPairs_->GetCount();
}

int TZylMetaData_ForeignKey::AddFieldPair(TZylMetaData_Field* fromField, TZylMetaData_Field* toField,
                                          zyl::Ref<IZylMetaData_FieldPair>* pair)
{
    return fieldPairs_->AddPair(fromField, toField, pair);
}

// Takes the name and id from the members, so both must be set before a caller raises through it.
void TZylMetaData_ForeignKey::raiseReadError(const QString& problem) const
{
    throw Exception(problem + QStringLiteral(" under innlesing av fremmednøkkel: ") + name_
                    + QStringLiteral(" med ID:") + QString::number(keyId_));
}

void TZylMetaData_ForeignKey::LoadFromDataset(platform::DataSet* dataset)
{
    // Id and name are read first because every later error text needs the name, and raiseReadError
    // the id as well.
    keyId_ = col::integer(dataset, "NOKKEL_ID");
    name_ = col::text(dataset, "NAVN");
    displayName_ = col::text(dataset, "DISPLAY_NAVN");
    const int fromTableId = col::integer(dataset, "FRA_TABELL_ID");
    const int toTableId = col::integer(dataset, "TIL_TABELL_ID");
    // Only the exact text "1" turns this on; NULL, "0" or anything else leaves the key not
    // inverse.
    useInverse_ = col::text(dataset, "BRUK_INVERS") == u"1";
    const QString fieldNames = col::text(dataset, "FELT_PAR");

    fromTable_ = metaData_->FindTableByID(fromTableId);
    if (!fromTable_)
        throw Exception(QStringLiteral("Klarte ikke finne fra-tabell med ID: %1 under innlesing av fremmednøkkel: %2")
                            .arg(fromTableId)
                            .arg(name_));
    toTable_ = metaData_->FindTableByID(toTableId);
    if (!toTable_)
        throw Exception(QStringLiteral("Klarte ikke finne til-tabell med ID: %1 under innlesing av fremmednøkkel: %2")
                            .arg(toTableId)
                            .arg(name_));
    // Has to come after the to-table lookup, whose table supplies the fallback name.
    if (displayName_.isEmpty())
        displayName_ = toTable_->DisplayName();

    // The names alternate between from-field and to-field: "A#B#C#D" gives the pairs A to B and C
    // to D, while "A#B#C" has three pieces and is refused with C in the message.
    TStringList pieces;
    SplitIntoStrings(pieces, fieldNames, TCharSet('#'));
    // The last from-field of an odd list has no to-field: refused before any lookup.
    if (pieces.count() % 2 != 0)
        raiseReadError(QStringLiteral("Fant ikke ToField for FromField: ") + pieces.strings(pieces.count() - 1));
    // The count is even here, so i + 1 stays inside the list.
    for (int i = 0; i < pieces.count(); i += 2) {
        TZylMetaData_Field* fromField = fromTable_->FindFieldByName(pieces.strings(i));
        TZylMetaData_Field* toField = toTable_->FindFieldByName(pieces.strings(i + 1));
        // Added before the two checks below, so after a raise the list can end with a pair that
        // has a null field.
        AddFieldPair(fromField, toField, nullptr);
        if (!fromField)
            raiseReadError(QStringLiteral("Fant ikke FromField: ") + pieces.strings(i) + QStringLiteral(" i tabell: ")
                           + fromTable_->GetQualifiedName());
        if (!toField)
            raiseReadError(QStringLiteral("Fant ikke ToField: ") + pieces.strings(i + 1) + QStringLiteral(" i tabell: ")
                           + toTable_->GetQualifiedName());
    }
}

// Works on a key that is not loaded too, with empty table names. The five texts go in through one
// arg call, so a name containing something like %3 is not taken for a placeholder.
QString TZylMetaData_ForeignKey::Describe() const
{
    return QStringLiteral("ID: %1 Navn: %2 DisplayNavn: %3, FraTabell: %4 TilTabell: %5 BrukInvers: %6")
        .arg(keyId_)
        .arg(name_, displayName_, fromTable_ ? fromTable_->Name() : QString(), toTable_ ? toTable_->Name() : QString(),
             useInverse_ ? QStringLiteral("Ja") : QStringLiteral("Nei"));
}
