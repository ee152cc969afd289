/*
 * Groups object ids by table in two parallel vectors, where position i holds a table and its ids.
 * Add() opens a group the first time a table comes, and the multi-type calls find groups by index
 * or by table. The single-type calls read the first group, after requireOneTable() has made sure
 * it is the only one.
 */
#include "schema/ZYL_TableObjectList.h"

#include "foundation/L1StringList.h"
#include "foundation/ZYL_Errors.h"
#include "schema/ZYL_MetaDataTable.h"

#include <algorithm>

// Defined here, where TStringList is a complete type: the header only declares it, and destroying
// the unique_ptr members needs the whole class.
TZylCombinedSingleAndMultiTypeObjectList::TZylCombinedSingleAndMultiTypeObjectList() = default;
TZylCombinedSingleAndMultiTypeObjectList::~TZylCombinedSingleAndMultiTypeObjectList() = default;

bool TZylCombinedSingleAndMultiTypeObjectList::queryInterface(const zyl::Guid& iid, void** out) {
    return zyl::answerInterfaces<IZylSingleTypeObjectList, IZylMultiTypeObjectList>(this, iid, out)
           || zyl::InterfacedObject::queryInterface(iid, out);
}

void TZylCombinedSingleAndMultiTypeObjectList::requireOneTable(const QString& operation) const {
    // Counts tables, not ids: a list nothing was added to fails just as one with two tables does.
    if (tables_.size() != 1)
        ZylInternalError(QStringLiteral("Forventet én objekttype i lista, men fant %1.").arg(tables_.size()),
                         QStringLiteral("TZylCombinedSingleAndMultiTypeObjectList.") + operation);
}

TStringList* TZylCombinedSingleAndMultiTypeObjectList::GetObjectIDs() {
    requireOneTable(QStringLiteral("GetObjectIDs"));
    return objectIds_.front().get();
}

TZylMetaData_Table* TZylCombinedSingleAndMultiTypeObjectList::GetTable() {
    requireOneTable(QStringLiteral("GetTable"));
    return tables_.front();
}

TZylMetaData_Table* TZylCombinedSingleAndMultiTypeObjectList::GetTable(int index) {
    ZYL_ASSERT(index >= 0 && index < GetTableCount());
    return tables_[size_t(index)];
}

int TZylCombinedSingleAndMultiTypeObjectList::indexOfTable(const TZylMetaData_Table* table) const {
    // Tables are matched by pointer, so two objects describing the same table would make two
    // groups.
    const auto found = std::find(tables_.begin(), tables_.end(), table);
    return found == tables_.end() ? -1 : int(found - tables_.begin());
}

int TZylCombinedSingleAndMultiTypeObjectList::Add(TZylMetaData_Table* table, const QString& objectId) {
    ZYL_ASSERT(table);
    int index = indexOfTable(table);
    if (index < 0) {
        tables_.push_back(table);
        // Both vectors grow together to stay parallel. The ids sit behind a pointer, so a list
        // handed out earlier stays valid when the vector grows.
        objectIds_.push_back(std::make_unique<TStringList>());
        index = int(tables_.size() - 1);
    }
    // The index counts within the table's group: adding A/10, B/20, A/30 gives 0, 0, 1.
    return objectIds_[size_t(index)]->add(objectId);
}

TStringList* TZylCombinedSingleAndMultiTypeObjectList::FindObjectIDsFor(TZylMetaData_Table* table, bool mustExist) {
    ZYL_ASSERT(table);
    const int index = indexOfTable(table);
    if (index >= 0)
        return objectIds_[size_t(index)].get();
    if (mustExist)
        ZylInternalError(QStringLiteral("Klarte ikke finne tabellen: ") + table->GetQualifiedName(),
                         QStringLiteral("TZylCombinedSingleAndMultiTypeObjectList.FindObjectIDsFor"));
    return nullptr;
}
