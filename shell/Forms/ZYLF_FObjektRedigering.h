#pragma once
// The search-and-list window of a table: a search inspector and the result layouts on
// the left, the result grid on the right, and the table's object viewer as a second
// page. Searches are built by the query builder and run on a worker thread over the
// window's own session; the viewer shows the focused row 100 ms after the focus rests.

#include "foundation/ZylInterface.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace platform {
class DataSet;
class DragControlObject;
class DragDropEvent;
class DragOverEvent;
class Field;
}

class IZYLControlDisabler;
class IZYLObjectViewer;
class IZYLObjectViewerBrowser;
class IZylBrowseTableArguments;
class IZylDBList;
class IZylDBServices;
class IZylFieldLayoutEditor;
class IZylMetaData_FieldLayout;
class IZylMetaData_FieldLayoutInfo;
class IZylOperations;
class IZylQueryBuilder;
class IZylQueryInspector;
class IZylTableObjectIterator;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QMenuBar;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TZYLDataSetThread;
class TZylActionHandler;
class TZYL_MetaController;
class TZylDataSource;
class TZylGrid;
class TZylInspector;
class TZylMetaData_Table;
class TdmExpressGridExport;

class TfrmObjektRedigering : public QWidget {
    Q_OBJECT
public:
    // Opens a window for the table of the arguments; an error after the window exists
    // destroys it again before it propagates.
    static TfrmObjektRedigering* BrowseTable(TZYL_MetaController* metaController,
                                             const zyl::Ref<IZylBrowseTableArguments>& arguments);

    // Opens a window for the table of the stored list and shows the list.
    static TfrmObjektRedigering* BrowseList(TZYL_MetaController* metaController, const zyl::Ref<IZylDBList>& list);
    ~TfrmObjektRedigering() override;

    void ShowList(TZYL_MetaController* metaController, const zyl::Ref<IZylDBList>& list);

    TZylMetaData_Table* GetTable() const;
    int GetTableID() const { return tableId_; }
    // The stored list the window shows; none when it shows a search.
    zyl::Ref<IZylDBList> GetOpenList() const { return openList_; }
    // Empty at either end of the result.
    QString GetCurrentID();
    // A search restricted to the ids (none: no restriction); mode 1 shows the first row
    // in the viewer when it completes.
    void SearchForObjects(const QStringList& ids, int mode);
    void ViewCurrentObject();
    void ShowCurrentObject();
    void ShowViewerPage();
    void SetVisningsmodus(int mode);
    bool IsSearchPageActive() const;
    zyl::Ref<IZylTableObjectIterator> GetTableObjectIterator(bool allRows);
    QString GetResultSQL() const { return resultSql_; }
    // The row id the apply handler gives the next inserted row.
    void SetPendingRowId(const QString& rowId) { pendingRowId_ = rowId; }
    // Reads the current result row again from the database; a failure is ignored.
    void RefreshCurrentRecord();
    // Deletes the current row with the handler installed for the object's delete.
    void DeleteObjectWith(const QString& objectId, const std::function<void(const QString&)>& deleteHandler);

    // What the browser and the tests reach.
    platform::DataSet* ResultDataSet() const { return OracleDataSet1; }
    TZylGrid* Grid() const { return grid1; }
    platform::Field* KeyField() const { return keyField_; }
    zyl::Ref<IZYLObjectViewer> Viewer() const;
    zyl::Ref<IZYLObjectViewerBrowser> Browser() const;
    zyl::Ref<IZylDBServices> DBServices() const;
    int Visningsmodus() const { return viewMode_; }
    // The height of the viewer's control when it was made.
    int ViewerHeight() const { return viewerHeight_; }
    TZylInspector* Inspector() const { return dxInspector1; }
    zyl::Ref<IZylQueryInspector> QueryInspector() const;
    zyl::Ref<IZylQueryBuilder> QueryBuilder() const;
    QTabWidget* PageControl2 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QLabel* Header1 = nullptr;
    QAction* acExecuteSearch = nullptr;
    QAction* acClearSearchValues = nullptr;
    QAction* acTerminateQuery = nullptr;
    QAction* acAdjustColumnsWidth = nullptr;
    // Checked: group mode (every row loaded, the group panel shown).
    QAction* btnGroupMode = nullptr;
    // Enabled only in group mode.
    QAction* acExpandAllNodes = nullptr;
    QAction* acCollapseAllNodes = nullptr;
    QAction* acDeleteLayout = nullptr;
    QAction* acSetAsDefault = nullptr;
    QAction* acRefreshResultlayoutList = nullptr;
    QAction* acSetAsDefaultSearchTreeLayout = nullptr;
    QAction* acRefreshSearchTreeLayoutList = nullptr;
    QAction* acEditSearchTreeLayouts = nullptr;
    QAction* acSaveSelectedAsHTML = nullptr;
    QAction* acSaveAllAsHTML = nullptr;
    QAction* acSaveSelectedAsXLS = nullptr;
    QAction* acSaveAllAsXLS = nullptr;
    // Checked: the viewer lies below the grid (view mode 1).
    QAction* acVisningsmodus = nullptr;
    QComboBox* cboLayout = nullptr;
    QComboBox* cboSortering = nullptr;
    QComboBox* cboSearchLayout = nullptr;
    QCheckBox* chkUseOuterJoins = nullptr;
    QTreeWidget* treelistColumns = nullptr;
    QTimer* ChangeNodeTimer = nullptr;
    QWidget* pnlViewer = nullptr;
    QWidget* pnlRightSide = nullptr;

    // Reports (ZYLF_FObjektRedigeringReports.cpp): the table's report entries, and the
    // report service's items, shown only when a service is registered.
    QMenu* mniReports = nullptr;
    QAction* mniEditReportTemplates = nullptr;
    QAction* mniExecuteReportOfSelected = nullptr;
    QAction* mniExecuteReportOfAll = nullptr;
    void mniEditReportTemplatesClick();
    void mniExecuteReportOfSelectedClick();
    void mniExecuteReportOfAllClick();
    // A select of the objects shown, for the report service: the list's rows or query, or
    // the current search.
    QString GetResultObjectsSQL();
    // The "Info" page (ZYLF_FObjektRedigeringInfoPage.cpp); none for a table without text.
    QWidget* InfoPage() const { return infoPage_; }
    void PageControl2Change();
    // The column chooser (ZYLF_FObjektRedigeringColumns.cpp): a row's "Vise" box was
    // clicked to the value ("1" or "0").
    void dxTreeListColumn_IncludeInResultToggleClick(QTreeWidgetItem* row, const QString& value);

    // The events of the form, as the user or a test sets them off.
    void acExecuteSearchExecute();
    void acClearSearchValuesExecute();
    void acTerminateQueryExecute();
    void cboLayoutChange();
    void cboSearchLayoutChange();
    void grid1DblClick();
    void btnSaveLayoutClick();
    void btnSaveLayoutAsClick();
    void acDeleteLayoutExecute();
    void acSetAsDefaultExecute();
    void acSetAsDefaultSearchTreeLayoutExecute();
    void acEditSearchTreeLayoutsExecute();
    void acVisningsmodusExecute();
    // The current result layout record; none for an unsaved layout.
    zyl::Ref<IZylMetaData_FieldLayoutInfo> CurrentLayout() const;

    // Operations on the result rows (the grid's context menu) and on dropped objects.
    QMenu* popmOperationsOnRows = nullptr;
    QMenu* popmOperations = nullptr;
    void FillOperationsOnRowsMenu();
    void HandleOperationOnRowsPopupMenuClick(QAction* item);
    void HandleOperationPopupMenuClick(QAction* item);

    // The open list's rows: adding, the clipboard and removing the selected rows.
    void AddObjectsToList(const QStringList& ids);
    void SaveSelectionInList(const zyl::Ref<IZylDBList>& list);
    // What the main window's "Lagre i liste ..." and its drop-down save into a list the
    // user chose: the selected rows into a pick list, the search into a search list.
    void SaveInStoredList(const zyl::Ref<IZylDBList>& list);
    void CopyToClipboard();
    void PasteFromClipboard();
    // Removes the selected rows from the grid, and so from the open list.
    void DeleteSelectedRows();

    // The edit commands of the main window: one handler serves the grid, one the form.
    TZylActionHandler* ZylActionHandler1 = nullptr;
    TZylActionHandler* ZylActionHandlerObjektRedigering = nullptr;
    void ZylActionHandler1HandlesAction(QAction* action, QObject* sender, bool& handles);
    void ZylActionHandler1Update(QAction* action, QObject* sender);
    void ZylActionHandler1Execute(QAction* action, QObject* sender);

    // Dragging rows and queries out of the window and dropping on it.
    QWidget* Panel3 = nullptr;
    void grid1StartDrag();
    void grid1EndDrag(platform::DragControlObject* drag);
    void grid1DragOver(platform::DragOverEvent* event);
    void grid1DragDrop(platform::DragDropEvent* event);
    void Header1StartDrag();
    void Panel3StartDrag();
    void Panel3DragOver(platform::DragOverEvent* event);
    void Panel3DragDrop(platform::DragDropEvent* event);

protected:
    void closeEvent(QCloseEvent* event) override;
    // In an MDI sub-window: a press on its frame or title starts a size/move, the release
    // ends it; both are told to the application's events.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TfrmObjektRedigering(TZylMetaData_Table* table, const zyl::Ref<IZylDBServices>& services);
    void createControls();
    void SetupImages();
    void InternalBrowseTable(TZYL_MetaController* metaController, const zyl::Ref<IZylBrowseTableArguments>& arguments);
    void SetupQuerySystem(TZylMetaData_Table* table);
    void FillSortComboBox();
    void ApplySortOrder();
    void RefreshLayoutList(bool load);
    void LoadLayout(int layoutId);
    void StoreLayoutEditor(IZylMetaData_FieldLayoutInfo* record);
    void SaveLayoutAs(const QString& name);
    void UpdateComboBoxLayoutSelection();
    TdmExpressGridExport* gridExport();
    void RefreshSearchLayoutList(bool apply);
    void ApplySearchLayout(int layoutId);
    void UpdateViewerPageCaption();
    void CheckNoSearchRunning();
    void StartSearch(const QString& sql, int mode);
    void SearchInSubQuery(const QString& subQuery, bool withSearchValues);
    QString UnrestrictedSQL();
    void SearchCompleted(TZYLDataSetThread* thread);
    void FindKeyField();
    void grid1ChangeNode();
    void ChangeNodeTimerTimer();
    bool FormCloseQuery();
    void CreateReportMenu();
    void AddReportActions();
    QString SelectedIdsJoined();
    void AddInfoPage();
    void SetupColumnChooser();
    // Whether the viewer lets itself be activated (or deactivated); an error from the
    // user's own change counts as a refusal after it was shown.
    bool AskViewerActivation(bool fromUser, bool activating);
    bool PageControl2Changing();
    void OracleDataSet1ApplyRecord(char action, bool& applied);
    // The operations of the metadata's operation system.
    zyl::Ref<IZylOperations> TableOperations() const;
    void SetupActionHandlers();
    void SetupDragDrop();
    void StartQueryDrag(QWidget* control);
    // The result's statement for the ids with the current search values; the search's
    // own constraints are kept.
    QString AddedRowsSQL(const QStringList& ids);
    // Asks "Slett fra liste"; true for "&Slett".
    bool ConfirmRemoveFromList();

    int tableId_ = 0;
    QPointer<TZYL_MetaController> metaController_;
    zyl::Ref<IZylDBServices> services_;
    zyl::Ref<IZylQueryBuilder> builder_;
    zyl::Ref<IZylQueryInspector> inspector_;
    zyl::Ref<IZylMetaData_FieldLayout> fieldLayout_;
    zyl::Ref<IZylFieldLayoutEditor> layoutEditor_;
    zyl::Ref<IZylMetaData_FieldLayoutInfo> currentLayout_;
    zyl::Ref<IZylDBList> openList_;
    zyl::Ref<IZYLObjectViewer> viewer_;
    int viewerHeight_ = 0;
    zyl::Ref<IZYLObjectViewerBrowser> browser_;
    platform::Field* keyField_ = nullptr;
    zyl::Ref<IZYLControlDisabler> searchDisabler_;
    int searchMode_ = 0;
    int viewMode_ = 0;
    bool switching_ = false;
    int viewerPageImage_ = -1;
    QString resultSql_;
    QString pendingRowId_;
    // The result's columns without the search's restrictions: re-reads an inserted row.
    QString refreshSql_;
    std::function<void(const QString&)> deleteHandler_;
    QString deletingObjectId_;
    // The objects of the last drop and the rows selected then, kept for the drop menu.
    zyl::Ref<IZylTableObjectIterator> droppedObjects_;
    zyl::Ref<IZylTableObjectIterator> targetObjects_;

    platform::DataSet* OracleDataSet1 = nullptr;
    TZylDataSource* DataSource1 = nullptr;
    TZylGrid* grid1 = nullptr;
    TZylInspector* dxInspector1 = nullptr;
    QWidget* tshTableView = nullptr;
    QMenuBar* menuBar_ = nullptr;
    QWidget* btnTerminateQuery = nullptr;
    TdmExpressGridExport* gridExport_ = nullptr;
    QWidget* infoPage_ = nullptr;
    // Calls back into the window for events of its controls: deleted first in the
    // destructor, since the controls still get events while they are deleted.
    QObject* dragFilter_ = nullptr;
};
