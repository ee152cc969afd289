#pragma once
// The link between a dataset and the grids and editors that show it. While its controls
// are disabled they neither follow the dataset's moves nor move it, so a routine can
// walk the rows without the view jumping along.

#include "platform/DataSet.h"

#include <QObject>
#include <QPointer>

class TZylDataSource : public QObject {
    Q_OBJECT
public:
    explicit TZylDataSource(QObject* parent = nullptr);

    platform::DataSet* dataSet() const;
    void setDataSet(platform::DataSet* dataSet);

    // Nested calls count; the controls come back with the last enableControls(), which
    // tells them the current row again. Change notices are held back meanwhile. The
    // dataset's own disableControls holds them too.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return disabled_ > 0 || (dataSet_ && dataSet_->controlsDisabled()); }

signals:
    void dataSetChanged();
    // The dataset's change notices, relayed while the controls are enabled.
    void dataChanged(platform::DataSetChange change, int fieldIndex);

private:
    QPointer<platform::DataSet> dataSet_;
    QMetaObject::Connection relay_;
    int disabled_ = 0;
};
