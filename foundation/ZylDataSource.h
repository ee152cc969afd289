#pragma once
// The link between a dataset and the grids that show it. While its controls are
// disabled the grids neither follow the dataset's moves nor move it, so a routine
// can walk the rows without the view jumping along.

#include <QObject>
#include <QPointer>

namespace platform {
class DataSet;
}

class TZylDataSource : public QObject {
    Q_OBJECT
public:
    explicit TZylDataSource(QObject* parent = nullptr);

    platform::DataSet* dataSet() const;
    void setDataSet(platform::DataSet* dataSet);

    // Nested calls count; the controls come back with the last enableControls().
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return disabled_ > 0; }

signals:
    void dataSetChanged();

private:
    QPointer<platform::DataSet> dataSet_;
    int disabled_ = 0;
};
