#pragma once
// The editor of a reference table (a small code list): every column of the table in a
// grid over the editor's own session, a search inspector over the full search tree, in
// place editing once "Tillat redigering" is down, "Lagre" (commit) and "Angre"
// (rollback), the row count, the grid's export and, for tables marked for
// normalisation, merging duplicate rows into one destination row. An MDI child of the
// main window; its menus merge into the main window's (group 40).

#include "foundation/ZylInterface.h"

#include <QPoint>
#include <QVariant>
#include <QWidget>

#include <memory>

namespace platform {
class DataSet;
}

class IZYLControlDisabler;
class IZYLMetaData;
class IZylBrowseTableArguments;
class IZylDBServices;
class IZylQueryBuilder;
class IZylQueryInspector;
class QAction;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;
class TZYLDataSetThread;
class TZYL_MetaController;
class TZylDBNavigator;
class TZylDataSource;
class TZylGrid;
class TZylInspector;
class TZylMetaData_Table;
class TZylTableObjectsDragObject;
class TdmExpressGridExport;

// Called with its data for every new row, with the editor's dataset.
using TZylNewRecordCallback = void (*)(void* data, platform::DataSet* dataSet);

class TfrmReferanseTabellRedigering : public QWidget {
    Q_OBJECT
public:
    ~TfrmReferanseTabellRedigering() override;

    // The open editor of the table in the main window, or none.
    static TfrmReferanseTabellRedigering* FindOpen(int tableId);

    void InternVisDegMed(TZYL_MetaController* metaController, TZylMetaData_Table* table,
                         const zyl::Ref<IZylDBServices>& services);
    TZylMetaData_Table* GetTable() const;
    TZylMetaData_Table* MustGetTable() const;
    int TableID() const { return tableId_; }
    zyl::Ref<IZylDBServices> DBServices() const;
    platform::DataSet* DataSet() const { return dataset1; }
    TZylGrid* Grid() const { return grid1; }
    TZylInspector* SearchInspector() const { return searchInspector; }
    zyl::Ref<IZylQueryInspector> QueryInspector() const;
    zyl::Ref<IZylQueryBuilder> QueryBuilder() const;
    QVariant Destination() const { return destination_; }
    bool Searching() const;

    void acExecuteSearchExecute();
    void acLagreExecute();
    void acAngreExecute();
    void acNyRadExecute();
    void btnTellAntallClick();
    void btnDestinasjonClick();
    void btnSlaaSammenClick();
    void SetEditing(bool on);
    // The drag object of the selected rows: the table and their key values, in the order
    // they were selected. The editor keeps it until the next drag or its own end.
    TZylTableObjectsDragObject* grid1StartDrag();
    // "Lagre" and "Angre" follow the pending changes of the editor's session.
    void UpdateSaveActions();

    QTabWidget* pgMain = nullptr;
    QWidget* tshSoeke = nullptr;
    QWidget* tshNormalisering = nullptr;
    TZylDBNavigator* navigator = nullptr;
    QAction* acExecuteSearch = nullptr;
    QAction* acClearSearchValues = nullptr;
    QAction* acTerminateQuery = nullptr;
    QAction* acAdjustColumnsWidth = nullptr;
    QAction* acLagre = nullptr;
    QAction* acAngre = nullptr;
    QAction* acNyRad = nullptr;
    QAction* btnGroupMode = nullptr;
    QAction* btnEnableEditMode = nullptr;
    QAction* btnTellAntall = nullptr;
    QAction* acSaveAllAsHTML = nullptr;
    QAction* acSaveSelectedAsHTML = nullptr;
    QAction* acSaveAllAsXLS = nullptr;
    QAction* acSaveSelectedAsXLS = nullptr;
    QLineEdit* txtDestinasjon = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    // A drag of rows starts from the grid when the mouse moves on with its button down,
    // unless a cell is being edited.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend TfrmReferanseTabellRedigering* ShowReferenceTableEditor(TZYL_MetaController*,
                                                                  const zyl::Ref<IZylBrowseTableArguments>&);
    TfrmReferanseTabellRedigering();

    void createControls();
    void PopulateSearchInspector();
    void SearchCompleted(TZYLDataSetThread* thread);
    void dataset1NewRecord();
    bool FormCloseQuery();
    // Runs an event's work; an error is shown once.
    template <class Work>
    void handled(Work work);

    int tableId_ = 0;
    zyl::Ref<IZYLMetaData> metaData_;
    TZYL_MetaController* metaController_ = nullptr;
    zyl::Ref<IZylDBServices> services_;
    QVariant destination_;
    zyl::Ref<IZylQueryBuilder> builder_;
    zyl::Ref<IZylQueryInspector> inspector_;
    zyl::Ref<IZYLControlDisabler> searchDisabler_;
    TZylNewRecordCallback newRecordCode_ = nullptr;
    void* newRecordData_ = nullptr;
    bool closeAfterSearch_ = false;
    QPoint pressedAt_{-1, -1};
    std::unique_ptr<TZylTableObjectsDragObject> drag_;

    platform::DataSet* dataset1 = nullptr;
    TZylDataSource* dataSource1 = nullptr;
    TZylGrid* grid1 = nullptr;
    TZylInspector* searchInspector = nullptr;
    QLabel* header_ = nullptr;
    QToolButton* btnTerminateQuery = nullptr;
    TdmExpressGridExport* gridExport_ = nullptr;
};

// Opens the editor of the arguments' table on the arguments' services, else on a clone
// of the meta controller's (which waits at most 5 s for a row lock).
TfrmReferanseTabellRedigering* ShowReferenceTableEditor(TZYL_MetaController* metaController,
                                                      const zyl::Ref<IZylBrowseTableArguments>& arguments);
