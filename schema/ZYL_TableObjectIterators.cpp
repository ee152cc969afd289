/*
 * Walks (table, object id) entries behind one cursor interface, from entries held in memory, the
 * rows of a dataset or the ids of a drag object. A caller starts with First(), reads while the
 * answer is true and moves on with Next(). The memory and drag cursors count a position of their
 * own, while the dataset one moves the dataset's own cursor, so with a data source it brackets the
 * walk with beginWalk() and endWalk(). The dataset and the drag object are held weakly, and using
 * one after it is freed asserts.
 */
#include "schema/ZYL_TableObjectIterators.h"

#include "foundation/L1StringList.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZYL_Errors.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_TableObjectsDragObject.h"

// --- TZylSimpleTableObjectIterator ---

zyl::Ref<TZylSimpleTableObjectIterator> TZylSimpleTableObjectIterator::CreateFromIterator(
    IZylTableObjectIterator* source) {
    ZYL_ASSERT(source);
    zyl::Ref<TZylSimpleTableObjectIterator> copy(new TZylSimpleTableObjectIterator);
    // Set before the loop: with an empty source no Add() follows and this value stays, otherwise
    // the first Add() works it out anew. The loop leaves the source past its end.
    copy->singleTable_ = source->GetSingleTable();
    for (bool more = source->First(); more; more = source->Next())
        copy->Add(source->GetTable(), source->GetObjectID());
    return copy;
}

bool TZylSimpleTableObjectIterator::queryInterface(const zyl::Guid& iid, void** out) {
    return zyl::answerInterfaces<IZylTableObjectIterator, IZylSimpleTableObjectIterator>(this, iid, out)
           || zyl::InterfacedObject::queryInterface(iid, out);
}

TZylMetaData_Table* TZylSimpleTableObjectIterator::GetTable() {
    ZYL_ASSERT(!Eof());
    return entries_[position_].table;
}

QString TZylSimpleTableObjectIterator::GetObjectID() {
    ZYL_ASSERT(!Eof());
    return entries_[position_].objectId;
}

bool TZylSimpleTableObjectIterator::First() {
    position_ = 0;
    return !Eof();
}

bool TZylSimpleTableObjectIterator::Next() {
    ++position_;
    return !Eof();
}

int TZylSimpleTableObjectIterator::Add(TZylMetaData_Table* table, const QString& objectId) {
    ZYL_ASSERT(table);
    // Tables A, A, B give A, A, none. A further A differs from the null now stored, so the answer
    // stays none.
    if (entries_.isEmpty())
        singleTable_ = table;
    else if (table != singleTable_)
        singleTable_ = nullptr;
    entries_.append({table, objectId});
    return int(entries_.size() - 1);
}

// --- TZylDatasetTableObjectIterator ---

TZylDatasetTableObjectIterator::TZylDatasetTableObjectIterator(platform::DataSet* dataSet,
                                                               TZylMetaData_Table* table, TZylDataSource* controls)
    : dataSet_(dataSet), table_(table), controls_(controls) {
    ZYL_ASSERT(dataSet);
    ZYL_ASSERT(table);
    keyFieldName_ = table->PrimaryKeyFieldName();
    // A dataset without the key column stops here instead of at the first id read.
    ZYL_ASSERT(dataSet->findField(keyFieldName_));
}

TZylDatasetTableObjectIterator::~TZylDatasetTableObjectIterator() {
    // A walk given up midway still gets its row back and its controls enabled.
    endWalk();
}

bool TZylDatasetTableObjectIterator::queryInterface(const zyl::Guid& iid, void** out) {
    return zyl::answerInterfaces<IZylTableObjectIterator>(this, iid, out)
           || zyl::InterfacedObject::queryInterface(iid, out);
}

platform::DataSet* TZylDatasetTableObjectIterator::liveDataSet() const {
    ZYL_ASSERT(dataSet_);
    return dataSet_;
}

void TZylDatasetTableObjectIterator::beginWalk() {
    walked_ = false;
    // A second First() during a walk keeps the first bookmark and the single disableControls(),
    // which endWalk() answers once. Without a data source the cursor is left where the walk ends.
    if (!controls_ || walking_)
        return;
    // Taken before last() moves the cursor, or the row to come back to would be lost.
    currentRow_ = liveDataSet()->bookmark();
    controls_->disableControls();
    walking_ = true;
    // The rows not read yet in one round trip instead of one per block.
    liveDataSet()->last();
}

void TZylDatasetTableObjectIterator::endWalk() {
    if (!walking_)
        return;
    walking_ = false;
    // The dataset may soon stand on an earlier row again, where its own eof() is false; this flag
    // keeps Eof() true.
    walked_ = true;
    // The row is put back before the controls are enabled, so they wake on it and not on the last
    // row.
    if (dataSet_ && currentRow_ != 0 && dataSet_->bookmarkValid(currentRow_))
        dataSet_->gotoBookmark(currentRow_);
    if (controls_)
        controls_->enableControls();
}

QString TZylDatasetTableObjectIterator::GetObjectID() {
    platform::DataSet* dataSet = liveDataSet();
    ZYL_ASSERT(!walked_ && dataSet->isActive() && !dataSet->isEmpty() && !dataSet->eof());
    return dataSet->fieldByName(keyFieldName_)->asString();
}

bool TZylDatasetTableObjectIterator::First() {
    platform::DataSet* dataSet = liveDataSet();
    beginWalk();
    // Needed after beginWalk() too, which may have left the cursor on the last row. An empty
    // dataset is at eof at once, and the walk ends here.
    dataSet->first();
    if (dataSet->eof())
        endWalk();
    return !Eof();
}

bool TZylDatasetTableObjectIterator::Next() {
    platform::DataSet* dataSet = liveDataSet();
    // Moving on after a finished walk would shift the row just put back.
    if (walked_)
        return false;
    dataSet->next();
    if (dataSet->eof())
        endWalk();
    return !Eof();
}

bool TZylDatasetTableObjectIterator::Eof() {
    return walked_ || liveDataSet()->eof();
}

// --- TZylTableObjectIterator_DragObjectWrapper ---

TZylTableObjectIterator_DragObjectWrapper::TZylTableObjectIterator_DragObjectWrapper(
    TZylTableObjectsDragObject* dragObject)
    : dragObject_(dragObject) {
    ZYL_ASSERT(dragObject);
}

bool TZylTableObjectIterator_DragObjectWrapper::queryInterface(const zyl::Guid& iid, void** out) {
    return zyl::answerInterfaces<IZylTableObjectIterator>(this, iid, out)
           || zyl::InterfacedObject::queryInterface(iid, out);
}

TZylTableObjectsDragObject* TZylTableObjectIterator_DragObjectWrapper::liveDragObject() const {
    ZYL_ASSERT(dragObject_);
    return dragObject_;
}

TZylMetaData_Table* TZylTableObjectIterator_DragObjectWrapper::GetTable() {
    ZYL_ASSERT(!Eof());
    return liveDragObject()->GetSourceTable();
}

TZylMetaData_Table* TZylTableObjectIterator_DragObjectWrapper::GetSingleTable() {
    if (!singleTableRead_) {
        // A flag, not a null test, marks the answer as read, so a null table is kept too. A source
        // table set later shows in GetTable() but not here.
        singleTable_ = liveDragObject()->GetSourceTable();
        singleTableRead_ = true;
    }
    return singleTable_;
}

QString TZylTableObjectIterator_DragObjectWrapper::GetObjectID() {
    // Also rules out a missing id list, since Eof() is true for one.
    ZYL_ASSERT(!Eof());
    return liveDragObject()->GetObjectIDs()->strings(position_);
}

bool TZylTableObjectIterator_DragObjectWrapper::First() {
    position_ = 0;
    return !Eof();
}

bool TZylTableObjectIterator_DragObjectWrapper::Next() {
    ++position_;
    return !Eof();
}

// A drag of several tables has no single id list: nothing to iterate.
bool TZylTableObjectIterator_DragObjectWrapper::Eof() {
    const TStringList* ids = liveDragObject()->GetObjectIDs();
    return !ids || position_ >= ids->count();
}
