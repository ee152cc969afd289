/*
 * Deletes the current record of the dataset reached through a grid and its data source. Updating
 * and executing share the test in deletable, which also rejects the null that dataSetOf returns
 * for a broken chain. A grid whose source has no dataset is still handled, but disabled.
 */
#include "schema/Zyl_DataSetActions.h"

#include "foundation/ZylDataSource.h"
#include "foundation/ZylGrid.h"
#include "platform/DataSet.h"

namespace {

platform::DataSet* dataSetOf(QObject* target) {
    auto* grid = qobject_cast<TZylGrid*>(target);
    TZylDataSource* source = grid ? grid->dataSource() : nullptr;
    return source ? source->dataSet() : nullptr;
}

bool deletable(const platform::DataSet* dataSet) {
    return dataSet && dataSet->isActive() && !dataSet->isEmpty() && !dataSet->readOnly();
}

} // namespace

TZylDataSetDelete::TZylDataSetDelete(QObject* parent) : platform::TargetAction(parent) {}

bool TZylDataSetDelete::HandlesTarget(QObject* target) {
    auto* grid = qobject_cast<TZylGrid*>(target);
    return grid && grid->dataSource();
}

void TZylDataSetDelete::UpdateTarget(QObject* target) {
    setEnabled(deletable(dataSetOf(target)));
}

void TZylDataSetDelete::ExecuteTarget(QObject* target) {
    platform::DataSet* dataSet = dataSetOf(target);
    // Tested again because the dataset may have changed since the last update.
    if (deletable(dataSet))
        dataSet->deleteRecord();
}
