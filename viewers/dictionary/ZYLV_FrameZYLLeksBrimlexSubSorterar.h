#pragma once
// The sorter sub-editor: the sorters of the loaded article in a combo box (each item
// carrying its sorter's id, none selected after a refresh), the operations on a sorter,
// and the picked sorter's rows in a grid with one editable column per text column of the
// sorter. Every write goes through the editor's session and is committed or undone by
// the editor; each first checks write access.

#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubViewer.h"

#include "foundation/ZYL_Basis.h"

#include <QList>

class QAction;
class QComboBox;
class QMenu;
class TZylActionHandler;
class TZylDataSource;
class TZylDropdownMenuButton;
class TZylGrid;

namespace platform {
class DataSet;
class Package;
}

class TZylLeksBrimlexSubSorterar : public TZylLeksBrimlexSubViewer {
    Q_OBJECT
public:
    explicit TZylLeksBrimlexSubSorterar(QWidget* owner);

    void SetDBServices(const zyl::Ref<IZylDBServices>& services);
    zyl::Ref<IZylDBServices> GetDBServices() const { return services_; }
    // Keeps the id and refreshes the sorter list.
    void SetArtikkelId(int id);
    int GetArtikkelId() const { return artikkelId_; }
    void SetReadOnly(bool value) override;

    // The sorter list afresh, nothing selected.
    void RefreshSorterList();
    // Selects the first item carrying the id (none when absent).
    void SelectSorter(long long sorterId);
    // The selected sorter's id; 0 without a selection.
    long long CurrentSorterId() const;
    // Raises "Du har ikkje skrivetilgang" on a read-only article.
    void CheckWriteAccess();
    // The enabled state of the actions after a change of selection or editability.
    void UpdateActions();
    // Shows the selected sorter's rows, a pending row posted first; an empty grid
    // without a selection.
    void LoadSorter();
    // The table ids whose objects may be pasted, each between two "#".
    QString PasteList() const { return pasteList_; }
    // Adds the clipboard's objects (of every table) to the selected sorter; objects
    // already there are skipped. The rows made show also when a later one fails.
    void PasteObjects();
    // The selected rows' objects onto the clipboard (and an open cell editor's selected
    // text beside them).
    void CopyObjects();
    // Before the grid's pop-up menu shows: whether it opens over a column header, and
    // over which grid column (-1: none).
    void SetMenuPlace(bool overHeader, int column);
    // The text column under the menu: its id; 0 for a fixed column.
    long long MenuColumnId() const;

    QComboBox* ComboBoxSortering = nullptr;
    TZylDropdownMenuButton* ButtonOperasjonar = nullptr;
    QMenu* MenuOperasjonar = nullptr;
    QAction* ActionNewSort = nullptr;
    QAction* ActionFyllDataFraMetaordbok = nullptr;
    QAction* ActionSetSortName = nullptr;
    QAction* ActionRefreshList = nullptr;
    QAction* ActionDeleteSort = nullptr;
    QMenu* PopupMenuGrid = nullptr;
    QAction* ActionAddColumn = nullptr;
    QAction* ActionColumnProperties = nullptr;
    QAction* ActionDeleteColumn = nullptr;
    QAction* ActionCopyRowToNew = nullptr;
    QAction* ActionMoveRowsToNew = nullptr;
    platform::Package* const OraclePackageRediger;
    // The rows: the fixed fields and "KOLONNE" + the column id per text column, written
    // back to v_sorterar_tekst when a row is posted.
    platform::DataSet* const OracleDataSetData;
    TZylDataSource* const DataSourceData;
    TZylGrid* DBGrid = nullptr;
    // Copy and paste on the grid.
    TZylActionHandler* const ZylActionHandlerGrid;

private:
    void buildLayout();
    void buildActions();
    void buildClipboardHandler();
    QAction* addAction(const QString& caption, void (TZylLeksBrimlexSubSorterar::*work)());
    // Asks for a sorter name; false when cancelled.
    bool AskName(const QString& preset, QString& name);
    void NewSort();
    void FyllDataFraMetaordbok();
    void SetSortName();
    void DeleteSort();
    void AddColumn();
    void ColumnProperties();
    void DeleteColumn();
    void CopyRowsToNew();
    void MoveRowsToNew();
    // The selected rows into a new sorter named by the user; moved rows leave this one.
    void RowsToNewSorter(bool move);
    void ShowGridMenu(QWidget* source, QPoint pos);
    void DataSetDataApplyRecord(platform::DataSet* dataSet, char action, bool& applied);
    void WriteTexts(platform::DataSet* dataSet);

    zyl::Ref<IZylDBServices> services_;
    int artikkelId_ = 0;
    QString pasteList_;
    bool menuOverHeader_ = false;
    int menuColumn_ = -1;
    // The text columns of the loaded sorter, in their order.
    QList<long long> columnIds_;
};
