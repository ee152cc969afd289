/*
 * Carries dragged object ids in three ways: ids the drag object owns itself, a view over a
 * single-type list, or a multi-type list that may be absent. The single-type class overrides the
 * base's getters to pass each call to its list, so code that knows only the base class reads
 * either kind alike.
 */
#include "schema/ZYL_TableObjectsDragObject.h"

#include "foundation/L1StringList.h"
#include "foundation/ZYL_Errors.h"

namespace {

TZylMetaData_Table* tableOf(IZylSingleTypeObjectList* list) {
    // Runs while the base class is being built, before list_ exists, so a null list must be caught
    // here.
    ZYL_ASSERT(list);
    return list->GetTable();
}

} // namespace

// --- TZylTableObjectsDragObject ---

TZylTableObjectsDragObject::TZylTableObjectsDragObject(QWidget* control, TZylMetaData_Table* table)
    : TZylDragControlObject(control), sourceTable_(table), objectIds_(std::make_unique<TStringList>()) {
    ZYL_ASSERT(table);
}

TZylTableObjectsDragObject::~TZylTableObjectsDragObject() = default;

TStringList* TZylTableObjectsDragObject::GetObjectIDs() { return objectIds_.get(); }

TZylMetaData_Table* TZylTableObjectsDragObject::GetSourceTable() { return sourceTable_; }

void TZylTableObjectsDragObject::SetSourceTable(TZylMetaData_Table* table) { sourceTable_ = table; }

// --- TZylTableObjectsDragObject_SingleType ---

TZylTableObjectsDragObject_SingleType::TZylTableObjectsDragObject_SingleType(
    QWidget* control, const zyl::Ref<IZylSingleTypeObjectList>& list)
    : TZylTableObjectsDragObject(control, tableOf(list.get())),
      list_(list),
      multiTypeList_(zyl::queryInterface<IZylMultiTypeObjectList>(list)) {}

TStringList* TZylTableObjectsDragObject_SingleType::GetObjectIDs() {
    ZYL_ASSERT(list_);
    // Read from the list at each call, not from the base's own ids, so later changes to the list
    // show.
    return list_->GetObjectIDs();
}

TZylMetaData_Table* TZylTableObjectsDragObject_SingleType::GetSourceTable() {
    ZYL_ASSERT(list_);
    return list_->GetTable();
}

void TZylTableObjectsDragObject_SingleType::SetSourceTable(TZylMetaData_Table*) {
    // The table follows from the list, and one stored in the base would never be read by the
    // getter above.
    ZylInternalError(QStringLiteral("Ikke meningen å kalles"),
                     QStringLiteral("TZylTableObjectsDragObject_SingleType.SetSourceTable"));
}

// --- TZylObjectsDragObject_SingleOrMultiTypeOrNone ---

TZylObjectsDragObject_SingleOrMultiTypeOrNone::TZylObjectsDragObject_SingleOrMultiTypeOrNone(
    QWidget* control, const zyl::Ref<IZylMultiTypeObjectList>& list)
    : TZylDragControlObject(control), multiTypeList_(list) {
    // A list object may offer the single-type interface whatever it holds, so the count decides
    // first. With 0 or 2 tables the member stays empty, even if the list later comes to hold one.
    if (list && list->GetTableCount() == 1)
        singleTypeList_ = zyl::queryInterface<IZylSingleTypeObjectList>(list);
}
