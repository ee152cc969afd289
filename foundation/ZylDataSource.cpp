/*
 * Lets controls follow one object while the dataset behind it is swapped, relaying the dataset's
 * changes unless controls are disabled.
 */
#include "foundation/ZylDataSource.h"

#include "platform/DataSet.h"

TZylDataSource::TZylDataSource(QObject* parent) : QObject(parent) {}

platform::DataSet* TZylDataSource::dataSet() const { return dataSet_.data(); }

void TZylDataSource::setDataSet(platform::DataSet* dataSet) {
    if (dataSet_ == dataSet)
        return;
    // Otherwise the previous dataset would go on reporting through this source.
    disconnect(relay_);
    dataSet_ = dataSet;
    if (dataSet)
        relay_ = connect(dataSet, &platform::DataSet::changed, this, [this](platform::DataSetChange change, int field) {
            if (!controlsDisabled())
                emit dataChanged(change, field);
        });
    emit dataSetChanged();
}

void TZylDataSource::disableControls() { ++disabled_; }

void TZylDataSource::enableControls() {
    if (disabled_ == 0)
        return;
    // Calls nest: after two disables only the second enable sends the Scrolled change, which makes
    // up for those held back.
    if (--disabled_ == 0 && dataSet_ && !dataSet_->controlsDisabled())
        emit dataChanged(platform::DataSetChange::Scrolled, -1);
}
