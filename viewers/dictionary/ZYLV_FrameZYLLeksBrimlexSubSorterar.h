#pragma once
// The sorter sub-editor: the sorters of the loaded article in a combo box (each item
// carrying its sorter's id, none selected after a refresh), the operations on a sorter,
// and the picked sorter's rows in a grid with one editable column per text column of the
// sorter, grouped by any column, and the focused row's object beside the grid. Every
// write goes through the editor's session and is committed or undone by the editor;
// each first checks write access.

#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubViewer.h"

#include "foundation/ZYL_Basis.h"
#include "foundation/ZylObjectViewer.h"

#include <QHash>
#include <QList>

class QAction;
class QComboBox;
class QMenu;
class QSplitter;
class TZylActionHandler;
class TZylDataSource;
class TZylDropdownMenuButton;
class TZylGrid;
class TZylMultiObjectViewer;

namespace platform {
class DataSet;
class Package;
}

// The place a text column dropped in the header takes among the text columns: 1 plus
// the text columns left of the drop place, counted in the order before the move (the
// dragged one too when it stood there). userColumns tells, per place before the move,
// whether a visible text column stood there; the column went from place from to to.
int ZylSorterarDropPosition(const QList<bool>& userColumns, int from, int to);

// The frame is the browser of the viewer beside the grid: stepping moves the grid's focus.
class TZylLeksBrimlexSubSorterar : public TZylLeksBrimlexSubViewer,
                                   public zyl::OwnedInterfacedObject,
                                   public IZYLObjectViewerBrowser {
    Q_OBJECT
public:
    explicit TZylLeksBrimlexSubSorterar(QWidget* owner);
    ~TZylLeksBrimlexSubSorterar() override;

    bool queryInterface(const zyl::Guid& iid, void** out) override;

    // Keeps the services for the frame's own components (the viewer beside the grid
    // keeps its own) and reads the pasteable tables; the first call makes the frame the
    // viewer's browser.
    void SetDBServices(const zyl::Ref<IZylDBServices>& services);
    zyl::Ref<IZylDBServices> GetDBServices() override { return services_; }
    // True when the grid's focus moved to the next (previous) data row.
    bool Next(bool skipSameObject) override;
    bool Previous(bool skipSameObject) override;
    void BrowseObjects(const QStringList& ids) override;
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
    // The table's icon as PNG bytes (empty for a table without one); made once per table.
    QByteArray TableIcon(int tableId);

    QComboBox* ComboBoxSortering = nullptr;
    TZylDropdownMenuButton* ButtonOperasjonar = nullptr;
    QMenu* MenuOperasjonar = nullptr;
    QAction* ActionNewSort = nullptr;
    QAction* ActionFyllDataFraMetaordbok = nullptr;
    QAction* ActionSetSortName = nullptr;
    QAction* ActionMoveToArticle = nullptr;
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
    QSplitter* Splitter = nullptr;
    // Shows the focused row's object, on the editor's session.
    TZylMultiObjectViewer* ZylMultiObjectViewer = nullptr;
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
    void MoveToArticle();
    void DeleteSort();
    void AddColumn();
    void ColumnProperties();
    void DeleteColumn();
    void CopyRowsToNew();
    void MoveRowsToNew();
    // The selected rows into a new sorter named by the user; moved rows leave this one.
    void RowsToNewSorter(bool move);
    void ShowGridMenu(QWidget* source, QPoint pos);
    void ShowFocusedObject();
    // A text column's header dropped at another place gives the column that place.
    void ColumnMoved(int logicalIndex, int oldVisualIndex, int newVisualIndex);
    // Steps the grid's focus over group rows; false at the end.
    bool StepFocus(int step);
    void DataSetDataApplyRecord(platform::DataSet* dataSet, char action, bool& applied);
    void WriteTexts(platform::DataSet* dataSet);

    zyl::Ref<IZylDBServices> services_;
    int artikkelId_ = 0;
    QString pasteList_;
    bool menuOverHeader_ = false;
    int menuColumn_ = -1;
    // The text columns of the loaded sorter, in their order.
    QList<long long> columnIds_;
    // While the rows are being filled: no write-back, no object shown.
    bool loading_ = false;
    QHash<int, QByteArray> icons_;
    // The object last shown beside the grid, as table id "/" object id.
    QString shownObject_;
};
