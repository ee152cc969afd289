#pragma once
// The dialog that finds a bibliography record for a new literature reference: a search
// field (empty: all) and the beginning of the text, each record listed once.

#include "foundation/ZYL_Basis.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class TZylDataSource;
class TZylGrid;
namespace platform {
class DataSet;
class Query;
} // namespace platform

class TSelectLitteratureDlg : public QDialog {
    Q_OBJECT
public:
    explicit TSelectLitteratureDlg(QWidget* parent = nullptr);

    // New services only: the search fields are listed again, the list emptied first.
    void SetDBServices(const zyl::Ref<IZylDBServices>& services);
    // Modal; true when closed with OK.
    bool Execute();
    // The record of the current row; -1 when there is none.
    int SelectedBiblId() const;
    // Runs the search for the field and text typed.
    void Search();
    void Group();

    QComboBox* SearchField() const { return searchField_; }
    QLineEdit* SearchText() const { return searchText_; }
    TZylGrid* Grid() const { return grid_; }
    QPushButton* GroupButton() const { return group_; }
    platform::DataSet* DataSetLitterature() const { return dataSet_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    zyl::Ref<IZylDBServices> services_;
    platform::DataSet* dataSet_;
    TZylDataSource* source_;
    platform::Query* fields_;
    QComboBox* searchField_;
    QLineEdit* searchText_;
    TZylGrid* grid_;
    QPushButton* search_;
    QPushButton* group_;
    QPushButton* ok_;
    QPushButton* cancel_;
};
