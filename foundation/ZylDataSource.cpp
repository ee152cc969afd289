#include "foundation/ZylDataSource.h"

#include "platform/DataSet.h"

TZylDataSource::TZylDataSource(QObject* parent) : QObject(parent) {}

platform::DataSet* TZylDataSource::dataSet() const { return dataSet_.data(); }

void TZylDataSource::setDataSet(platform::DataSet* dataSet) {
    if (dataSet_ == dataSet)
        return;
    dataSet_ = dataSet;
    emit dataSetChanged();
}

void TZylDataSource::disableControls() { ++disabled_; }

void TZylDataSource::enableControls() {
    if (disabled_ > 0)
        --disabled_;
}
