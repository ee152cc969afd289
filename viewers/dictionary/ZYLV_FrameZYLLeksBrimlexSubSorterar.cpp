/*
 * Shows one article's sorters, named collections of object references with user-defined text
 * columns, in an editable grid beside a viewer of the focused object. The combo box holds the
 * current sorter, and most commands act on the server and then go through RefreshSorterList or
 * LoadSorter, so columns and rows are rebuilt from the stored data. Typed texts travel the other
 * way, from the dataset's post through the apply handler into WriteTexts. SetDBServices must come
 * before SetArtikkelId, since without services the list stays empty. columnIds_ ties grid columns,
 * dataset fields and stored texts together, and loading_ silences grid events during a rebuild.
 */
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubSorterar.h"

#include "foundation/L1ExpressGrid.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylDropdownMenuButton.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "foundation/ZylGridGroupPanel.h"
#include "foundation/ZylImageList.h"
#include "foundation/ZylIntegerConversion.h"
#include "foundation/L1StringList.h"
#include "platform/DatabaseError.h"
#include "platform/DataSet.h"
#include "platform/Exception.h"
#include "platform/Field.h"
#include "platform/FieldType.h"
#include "platform/Package.h"
#include "platform/Query.h"
#include "schema/Zyl_Actions.h"
#include "schema/Zyl_ClipBrd.h"
#include "schema/Zyl_MultiObjectViewer.h"
#include "shell/Units/ZYL_Application.h"
#include "shell/Units/ZylApplication.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexBoundSelect.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexDialogLokaliserArtikkel.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexViewerInterfaces.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QHBoxLayout>
#include <QImage>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The grid column of a fixed field.
int columnOf(const TZylGrid* grid, const char* field) {
    // The lookup goes by field name because column indexes change with each rebuild. The names are
    // compared exactly, so callers pass the upper-case names that LoadSorter gives the columns.
    // With no sorter loaded there are no columns and the result is -1.
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->column(c)->fieldName() == QLatin1String(field))
            return c;
    return -1;
}

} // namespace

// The build order matters: buildLayout creates the grid and the menu that buildActions fills,
// buildClipboardHandler attaches to the grid, and UpdateActions touches nearly all of the actions,
// so it can only run once they exist.
TZylLeksBrimlexSubSorterar::TZylLeksBrimlexSubSorterar(QWidget* owner)
    : TZylLeksBrimlexSubViewer(owner),
      OraclePackageRediger(new platform::Package(this)),
      OracleDataSetData(new platform::DataSet(this)),
      DataSourceData(new TZylDataSource(this)),
      ZylActionHandlerGrid(new TZylActionHandler(this)) {
    setObjectName(QStringLiteral("ZylLeksBrimlexSubSorterar"));
    SetCaption(QStringLiteral("Sorterar"));
    SetAllowedDockPlaces(DockTabs | DockBottom | DockRight);
    OraclePackageRediger->setObjectName(QStringLiteral("OraclePackageRediger"));
    OraclePackageRediger->setPackageName(QStringLiteral("rediger"));
    OracleDataSetData->setObjectName(QStringLiteral("OracleDataSetData"));
    OracleDataSetData->setCommitOnPost(false);
    OracleDataSetData->declareVariable(QStringLiteral("SORTERAR_ID"), platform::otInteger);
    // Posting a row calls this handler, which stores the texts itself. The rows come from a query
    // with one subselect for each text column, so there is no single table row that a plain update
    // could write to.
    OracleDataSetData->setApplyRecordHandler(
        [this](platform::DataSet* dataSet, char action, bool& applied) { DataSetDataApplyRecord(dataSet, action, applied); });
    // The icon is not part of the query: it is worked out from the row's REF_TABELL_ID. The grid's
    // REF_IMAGE column binds to it by this name.
    OracleDataSetData->addComputedField(QStringLiteral("REF_IMAGE"), platform::ftGraphic, platform::fkCalculated,
                                        [this](const platform::DataSet& dataSet) -> QVariant {
                                            return TableIcon(int(dataSet.fieldByName(QStringLiteral("REF_TABELL_ID"))->asInteger()));
                                        });
    DataSourceData->setDataSet(OracleDataSetData);
    buildLayout();
    buildActions();
    buildClipboardHandler();
    UpdateActions();
}

// The handlers are let go in the destructor body, while ZylActionHandlerGrid and the grid still
// exist; Qt deletes child objects only later, in the base destructor.
TZylLeksBrimlexSubSorterar::~TZylLeksBrimlexSubSorterar() { ReleaseActionHandlers(this); }

void TZylLeksBrimlexSubSorterar::buildLayout() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBarSortering"));
    toolBar->addWidget(new QLabel(QStringLiteral("   Sortering"), toolBar));
    ComboBoxSortering = new QComboBox(toolBar);
    ComboBoxSortering->setObjectName(QStringLiteral("ComboBoxSortering"));
    ComboBoxSortering->setFixedWidth(150);
    toolBar->addWidget(ComboBoxSortering);
    ButtonOperasjonar = new TZylDropdownMenuButton(toolBar);
    ButtonOperasjonar->setObjectName(QStringLiteral("ButtonOperasjonar"));
    ButtonOperasjonar->setText(QStringLiteral("Operasjonar"));
    MenuOperasjonar = new QMenu(this);
    MenuOperasjonar->setObjectName(QStringLiteral("MenuOperasjonar"));
    ButtonOperasjonar->SetDropdownMenu(MenuOperasjonar);
    toolBar->addWidget(ButtonOperasjonar);
    layout->addWidget(toolBar);
    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setChildrenCollapsible(false);
    layout->addWidget(Splitter);
    auto* gridPane = new QWidget(Splitter);
    auto* gridLayout = new QVBoxLayout(gridPane);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(0);
    DBGrid = new TZylGrid(gridPane);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setMultiSelect(true);
    DBGrid->setDataSource(DataSourceData);
    // Editing is on for the whole grid, but LoadSorter marks its fixed columns read-only, so only
    // the sorter's own text columns take typing.
    DBGrid->setEditing(true);
    DBGrid->setUserMovesColumns(true);
    // The group panel belongs to the grid, but is moved to the surrounding pane so that the layout
    // can place it above the grid.
    DBGrid->groupPanel()->setParent(gridPane);
    DBGrid->groupPanel()->setEmptyText(QStringLiteral("Dra kolonner hit for å gruppere resultatet"), Qt::black);
    gridLayout->addWidget(DBGrid->groupPanel());
    gridLayout->addWidget(DBGrid);
    ZylMultiObjectViewer = new TZylMultiObjectViewer(Splitter);
    ZylMultiObjectViewer->setObjectName(QStringLiteral("ZylMultiObjectViewer"));
    Splitter->setSizes({323, 400});
    Splitter->setStretchFactor(1, 1);
    // A click on another row can reach ShowFocusedObject twice, through this signal and through
    // the press below. The second call finds the same key in shownObject_ and does nothing.
    connect(DBGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { ZylHandled([this] { ShowFocusedObject(); }); });
    // The row focused by the filling is not shown until the user picks it.
    connect(DBGrid, &QAbstractItemView::pressed, this, [this] { ZylHandled([this] { ShowFocusedObject(); }); });
    connect(DBGrid->horizontalHeader(), &QHeaderView::sectionMoved, this, &TZylLeksBrimlexSubSorterar::ColumnMoved);
    // Both a choice by the user and SelectSorter load the sorter through this signal.
    // RefreshSorterList blocks it while it refills the box and makes the two calls itself.
    connect(ComboBoxSortering, &QComboBox::currentIndexChanged, this, [this] {
        UpdateActions();
        ZylHandled([this] { LoadSorter(); });
    });
}

// Each command is a member function without arguments, so whatever it needs, such as the current
// sorter or the column under the menu, must already be held by the frame when the action fires.
QAction* TZylLeksBrimlexSubSorterar::addAction(const QString& caption, void (TZylLeksBrimlexSubSorterar::*work)()) {
    auto* action = new QAction(caption, this);
    connect(action, &QAction::triggered, this, [this, work] { ZylHandled([&] { (this->*work)(); }); });
    return action;
}

void TZylLeksBrimlexSubSorterar::buildActions() {
    ActionNewSort = addAction(QStringLiteral("Ny sorterar"), &TZylLeksBrimlexSubSorterar::NewSort);
    ActionFyllDataFraMetaordbok =
        addAction(QStringLiteral("Hent data frå Metaordbok"), &TZylLeksBrimlexSubSorterar::FyllDataFraMetaordbok);
    ActionSetSortName = addAction(QStringLiteral("Endre namn"), &TZylLeksBrimlexSubSorterar::SetSortName);
    ActionMoveToArticle =
        addAction(QStringLiteral("Flytt til annan artikkel"), &TZylLeksBrimlexSubSorterar::MoveToArticle);
    ActionRefreshList = addAction(QStringLiteral("Frisk opp"), &TZylLeksBrimlexSubSorterar::RefreshSorterList);
    ActionDeleteSort = addAction(QStringLiteral("Slett sorterar"), &TZylLeksBrimlexSubSorterar::DeleteSort);
    MenuOperasjonar->addAction(ActionNewSort);
    MenuOperasjonar->addAction(ActionFyllDataFraMetaordbok);
    MenuOperasjonar->addSeparator();
    MenuOperasjonar->addAction(ActionSetSortName);
    MenuOperasjonar->addAction(ActionMoveToArticle);
    MenuOperasjonar->addSeparator();
    MenuOperasjonar->addAction(ActionRefreshList);
    MenuOperasjonar->addSeparator();
    MenuOperasjonar->addAction(ActionDeleteSort);

    ActionAddColumn = addAction(QStringLiteral("Ny kolonne"), &TZylLeksBrimlexSubSorterar::AddColumn);
    ActionColumnProperties = addAction(QStringLiteral("Endre kolonne"), &TZylLeksBrimlexSubSorterar::ColumnProperties);
    ActionDeleteColumn = addAction(QStringLiteral("Slett kolonne"), &TZylLeksBrimlexSubSorterar::DeleteColumn);
    ActionCopyRowToNew =
        addAction(QStringLiteral("Kopier radar til ny sorterar"), &TZylLeksBrimlexSubSorterar::CopyRowsToNew);
    ActionMoveRowsToNew = addAction(QStringLiteral("Flytt radar til ny sorterar"), &TZylLeksBrimlexSubSorterar::MoveRowsToNew);
    PopupMenuGrid = new QMenu(this);
    PopupMenuGrid->setObjectName(QStringLiteral("PopupMenuGrid"));
    PopupMenuGrid->addActions({ActionAddColumn, ActionColumnProperties, ActionDeleteColumn});
    PopupMenuGrid->addSeparator();
    PopupMenuGrid->addActions({ActionCopyRowToNew, ActionMoveRowsToNew});
    // The header is a widget of its own, so it needs its own policy and connection. Passing the
    // source along lets ShowGridMenu tell a click on a column title from one on a cell.
    for (QWidget* source : {static_cast<QWidget*>(DBGrid), static_cast<QWidget*>(DBGrid->horizontalHeader())}) {
        source->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(source, &QWidget::customContextMenuRequested, this,
                [this, source](QPoint pos) { ShowGridMenu(source, pos); });
    }
}

// The place is recorded before the menu pops up, because SetMenuPlace also refreshes the enabled
// states. The column is stored as a logical index, which stays right after the user has dragged
// columns around.
void TZylLeksBrimlexSubSorterar::ShowGridMenu(QWidget* source, QPoint pos) {
    QHeaderView* header = DBGrid->horizontalHeader();
    if (source == header)
        SetMenuPlace(true, header->logicalIndexAt(pos));
    else
        SetMenuPlace(false, DBGrid->columnAt(pos.x()));
    PopupMenuGrid->popup(source->mapToGlobal(pos));
}

// The place outlives the menu: ColumnProperties and DeleteColumn read it when their action fires.
// Selecting rows does not refresh the actions, so this call is also what brings the two row
// commands up to date before the menu shows.
void TZylLeksBrimlexSubSorterar::SetMenuPlace(bool overHeader, int column) {
    menuOverHeader_ = overHeader;
    menuColumn_ = column;
    UpdateActions();
}

// The id is taken from the field name, after the seven characters of the prefix: KOLONNE42 gives
// 42. A fixed column such as REF_TITTEL gives 0, and so does a click outside the columns or an
// index left over from a grid that had more of them.
long long TZylLeksBrimlexSubSorterar::MenuColumnId() const {
    if (menuColumn_ < 0 || menuColumn_ >= DBGrid->columnCount())
        return 0;
    const QString field = DBGrid->column(menuColumn_)->fieldName();
    return field.startsWith(QLatin1String("KOLONNE")) ? field.mid(7).toLongLong() : 0;
}

// The browser interface is answered here and any other id is passed to the base. This is what lets
// the object viewer use the frame to step through the rows.
bool TZylLeksBrimlexSubSorterar::queryInterface(const zyl::Guid& iid, void** out) {
    return zyl::answerInterfaces<IZYLObjectViewerBrowser>(this, iid, out)
           || zyl::OwnedInterfacedObject::queryInterface(iid, out);
}

// Empty services are stored but nothing else is changed. The sorter list is not refilled here
// either: that happens with the next SetArtikkelId or RefreshSorterList.
void TZylLeksBrimlexSubSorterar::SetDBServices(const zyl::Ref<IZylDBServices>& services) {
    services_ = services;
    if (!services_)
        return;
    // Not the viewer beside the grid: its viewers keep the sessions they were given.
    services_->AssignConnectionTo(OraclePackageRediger);
    services_->AssignConnectionTo(OracleDataSetData);
    // The viewer is set up only once. Later calls with other services find the meta controller in
    // place and skip the block.
    if (!ZylMultiObjectViewer->GetMetaController()) {
        const zyl::Ref<IZylApplication> application = GetZylApplication();
        ZylMultiObjectViewer->SetMetaController(application->GetMetaController());
        ZylMultiObjectViewer->SetMetaData(application->GetMetaData());
        ZylMultiObjectViewer->SetShareBrowserSession(true);
        ZylMultiObjectViewer->SetBrowser(zyl::Ref<IZYLObjectViewerBrowser>(this));
    }
    // The answer is kept as text with each table id between two "#", which the paste check
    // searches. It is read once here, so the check needs no query each time the paste action is
    // updated.
    pasteList_ = BoundSelectString(services_, QStringLiteral("select referanse.tabell_stotter('def_tyding_belegg')"), {});
}

// Moves the focus by one data row and passes over group rows in the same direction: from row 3
// with row 4 a group row, a step of 1 lands on row 5. When no data row is left that way, the focus
// stays and the result is false. Setting the focus changes the current row, which in turn shows
// the object.
bool TZylLeksBrimlexSubSorterar::StepFocus(int step) {
    int row = DBGrid->focusedRow() + step;
    while (row >= 0 && row < DBGrid->rowCount() && DBGrid->isGroupRow(row))
        row += step;
    if (row < 0 || row >= DBGrid->rowCount())
        return false;
    DBGrid->setFocusedRow(row);
    return true;
}

bool TZylLeksBrimlexSubSorterar::Next(bool) { return StepFocus(1); }

bool TZylLeksBrimlexSubSorterar::Previous(bool) { return StepFocus(-1); }

// The list is ignored, because Next and Previous walk the rows of the grid and need no list of
// their own.
void TZylLeksBrimlexSubSorterar::BrowseObjects(const QStringList&) {}

// Needs an open dataset, a focused data row and a viewer that has its meta controller; otherwise
// the viewer keeps what it shows. The table and object ids are read from the dataset's current
// record, not from the grid cells.
void TZylLeksBrimlexSubSorterar::ShowFocusedObject() {
    const int row = DBGrid->focusedRow();
    if (loading_ || !OracleDataSetData->isActive() || row < 0 || DBGrid->isGroupRow(row)
        || !ZylMultiObjectViewer->GetMetaController())
        return;
    const int tableId = int(OracleDataSetData->fieldByName(QStringLiteral("REF_TABELL_ID"))->asInteger());
    const QString objectId = OracleDataSetData->fieldByName(QStringLiteral("REF_OBJEKT"))->asString();
    // The table id is part of the key because objects of different tables may share an id: 12/345
    // and 13/345 are different objects. Comparing with the last key avoids loading the same object
    // again.
    const QString shown = QString::number(tableId) + u'/' + objectId;
    if (shown == shownObject_)
        return;
    shownObject_ = shown;
    ZylMultiObjectViewer->ShowObjectOfTableId(tableId, objectId);
}

// Returns the table's small image as PNG bytes, encoded once for each table and then served from
// icons_. The computed field asks for it by row, so a long list would otherwise encode the same
// picture many times.
QByteArray TZylLeksBrimlexSubSorterar::TableIcon(int tableId) {
    const auto known = icons_.constFind(tableId);
    if (known != icons_.constEnd())
        return *known;
    QByteArray bytes;
    TImageList* images = Editor()->GetSmallImages();
    const int index = Editor()->GetTableImageIndex(tableId);
    if (images && index >= 0 && index < images->Count()) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        images->Image(index).save(&buffer, "PNG");
    }
    // An empty result is stored too, so a table without an image is not looked up again for each
    // of its rows.
    icons_.insert(tableId, bytes);
    return bytes;
}

// Turns a drop place among all columns into a position among the text columns, counted from 1 in
// the order before the move, the moved column included. With two fixed columns followed by three
// text columns, moving place 2 to place 4 counts places 0 to 4 and gives 4; moving place 4 to
// place 2 counts only the two fixed ones and gives 1.
int ZylSorterarDropPosition(const QList<bool>& userColumns, int from, int to) {
    // Moved right, the column lands after the one that stood at to; moved left, before it.
    const int leftOfDrop = to > from ? to + 1 : to;
    int position = 1;
    for (int place = 0; place < leftOfDrop && place < userColumns.size(); ++place)
        position += userColumns.at(place) ? 1 : 0;
    return position;
}

void TZylLeksBrimlexSubSorterar::ColumnMoved(int logicalIndex, int oldVisualIndex, int newVisualIndex) {
    // Rebuilding the columns may move sections as well. Only a move made outside a load may be
    // written to the server.
    if (loading_)
        return;
    ZylHandled([&] {
        CheckWriteAccess();
        QHeaderView* header = DBGrid->horizontalHeader();
        // Only visible KOLONNE columns count, since the server's positions number the sorter's own
        // columns and know nothing of the fixed ones.
        const auto isTextColumn = [this](int column) {
            return column >= 0 && column < DBGrid->columnCount() && DBGrid->column(column)->visible()
                   && DBGrid->column(column)->fieldName().startsWith(QLatin1String("KOLONNE"));
        };
        QList<bool> before;
        for (int place = 0; place < header->count(); ++place)
            before << isTextColumn(header->logicalIndex(place));
        // The header already shows the new order, so the move is undone in the list. With A B C D,
        // dragging A from 0 to 2 leaves B C A D, and moving the entry from 2 back to 0 restores A
        // B C D, the order that ZylSorterarDropPosition expects.
        before.move(newVisualIndex, oldVisualIndex);
        if (!isTextColumn(logicalIndex))
            return;
        const long long columnId = DBGrid->column(logicalIndex)->fieldName().mid(7).toLongLong();
        OraclePackageRediger->callProcedure(
            QStringLiteral("sorterar_kolonne_posisjon"),
            platform::NamedArgs{{QStringLiteral("KOLONNE_ID"), columnId},
                                {QStringLiteral("POSISJON"), ZylSorterarDropPosition(before, oldVisualIndex, newVisualIndex)}});
    });
}

void TZylLeksBrimlexSubSorterar::buildClipboardHandler() {
    ZylActionHandlerGrid->setObjectName(QStringLiteral("ZylActionHandlerGrid"));
    ZylActionHandlerGrid->SetComponent(DBGrid);
    // Only copy and paste sent from the grid itself are taken; other actions and senders are
    // declined.
    ZylActionHandlerGrid->OnHandlesAction = [this](QAction* action, QObject* sender, bool& handles) {
        handles = sender == DBGrid && (qobject_cast<TZylActionCopy*>(action) || qobject_cast<TZylActionPaste*>(action));
    };
    ZylActionHandlerGrid->OnUpdate = [this](QAction* action, QObject*) {
        // Copying needs only a selection, so it also works on a read-only article. Paste is
        // checked further down for write access, a current sorter and a suitable clipboard.
        if (qobject_cast<TZylActionCopy*>(action)) {
            action->setEnabled(DBGrid->selectedRowCount() > 0);
            return;
        }
        bool pasteable = false;
        // One supported table on the clipboard is enough. The "#" on both sides keeps ids apart:
        // looking for #1# does not match a list holding #12#.
        for (int tableId : ZylClipboardTableIds())
            pasteable = pasteable || pasteList_.contains(u'#' + QString::number(tableId) + u'#');
        action->setEnabled(!GetReadOnly() && CurrentSorterId() >= 1 && pasteable);
    };
    ZylActionHandlerGrid->OnExecute = [this](QAction* action, QObject*) {
        if (qobject_cast<TZylActionCopy*>(action))
            CopyObjects();
        else
            PasteObjects();
    };
}

// Inserts one row for each object on the clipboard, table by table, into the sorter that is
// current at the start. Each insert is a statement of its own, so one object that is already there
// does not keep the others out.
void TZylLeksBrimlexSubSorterar::PasteObjects() {
    CheckWriteAccess();
    const long long sorterId = CurrentSorterId();
    TZylTableObjectsClipboardObject set;
    set.LoadFromClipboard();
    bool added = false;
    try {
        for (int line = 0; line < set.TableCount(); ++line) {
            const int tableId = set.GetTableId(line);
            if (tableId < 0)
                continue;
            TStringList ids;
            set.GetObjectIds(tableId, ids);
            for (int i = 0; i < ids.count(); ++i) {
                CheckWriteAccess();
                const int key = ZylStrToInt(ids[i]);
                try {
                    BoundSelect(services_,
                                QStringLiteral("insert into v_sorterar_data (ref_id, sorterar_id, ref_tabell_id, ref_objekt) "
                                               "values (nextval('seq_sorterar_data_ref_id'), $1::bigint, $2::bigint, $3::bigint)"),
                                {sorterId, tableId, key});
                    // Set only after an insert has succeeded, so a paste that brings nothing but
                    // duplicates leaves the grid as it is, with its focus and selection.
                    added = true;
                } catch (const platform::DatabaseError& e) {
                    // Already in the sorter.
                    if (e.errorCode() != 1)
                        throw;
                }
            }
        }
    } catch (...) {
        // Rows inserted before the failure must show in the grid, so the sorter is reloaded before
        // the error is passed on.
        if (added)
            LoadSorter();
        throw;
    }
    if (added)
        LoadSorter();
}

// Puts the selected rows on the clipboard as objects, each with its table id and object id. Both
// are read from hidden grid columns, because the dataset stands on one record only while the
// selection may span many.
void TZylLeksBrimlexSubSorterar::CopyObjects() {
    TZylTableObjectsClipboardObject set;
    const int table = columnOf(DBGrid, "REF_TABELL_ID");
    const int object = columnOf(DBGrid, "REF_OBJEKT");
    for (int i = 0; i < DBGrid->selectedRowCount(); ++i) {
        const int row = DBGrid->selectedRow(i);
        if (!DBGrid->isGroupRow(row))
            set.AddObject(DBGrid->cellValue(row, table).toInt(), DBGrid->cellValue(row, object).toString());
    }
    auto* data = new QMimeData;
    // While a cell is being edited, the focus lies in a line edit inside the grid. Its marked text
    // is then added as plain text, so the same copy can be pasted into a text field.
    if (auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget()); editor && DBGrid->isAncestorOf(editor))
        data->setText(editor->selectedText());
    set.SaveToMimeData(*data);
    // The clipboard takes ownership of the data object, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

void TZylLeksBrimlexSubSorterar::SetArtikkelId(int id) {
    artikkelId_ = id;
    RefreshSorterList();
}

// Write access is guarded at three levels: the dataset refuses edits, the actions are disabled,
// and each writing command calls CheckWriteAccess again before it touches the server.
void TZylLeksBrimlexSubSorterar::SetReadOnly(bool value) {
    TZylLeksBrimlexSubViewer::SetReadOnly(value);
    OracleDataSetData->setReadOnly(value);
    UpdateActions();
}

// Refills the box for the current article and leaves no sorter selected, so a caller that wants
// one must call SelectSorter afterwards.
void TZylLeksBrimlexSubSorterar::RefreshSorterList() {
    // Clearing and filling change the current index; adding the first item to an empty box selects
    // it. Unblocked, each change would start a load of a sorter nobody chose.
    const QSignalBlocker quiet(ComboBoxSortering);
    ComboBoxSortering->clear();
    if (services_) {
        const platform::PgResult sorters = BoundSelect(
            services_,
            QStringLiteral("select sorterar_namn, sorterar_id from v_sorterar where artikkel_id = $1::bigint order by sorterar_namn"),
            {artikkelId_});
        for (int row = 0; row < sorters.rowCount(); ++row)
            ComboBoxSortering->addItem(sorters.text(row, 0), sorters.text(row, 1).toLongLong());
    }
    // Undoes the selection made by adding the first item. The signal is still blocked, so the two
    // calls below do its work, and LoadSorter empties the grid.
    ComboBoxSortering->setCurrentIndex(-1);
    UpdateActions();
    LoadSorter();
}

// Loads only through the index change. After RefreshSorterList the index is -1, so a sorter that
// is found always triggers the load, while an unknown id leaves the box without a selection.
void TZylLeksBrimlexSubSorterar::SelectSorter(long long sorterId) {
    ComboBoxSortering->setCurrentIndex(ComboBoxSortering->findData(sorterId));
}

// Gives 0 when nothing is selected. The callers test for at least 1 to tell a real sorter from
// none.
long long TZylLeksBrimlexSubSorterar::CurrentSorterId() const {
    return ComboBoxSortering->currentIndex() < 0 ? 0 : ComboBoxSortering->currentData().toLongLong();
}

void TZylLeksBrimlexSubSorterar::CheckWriteAccess() {
    if (GetReadOnly())
        throw platform::Exception(QStringLiteral("Du har ikkje skrivetilgang"));
}

// Works out the enabled states from write access, the current sorter, the last menu place and the
// selected rows. It must be called whenever one of the first three changes, as nothing here
// listens for that.
void TZylLeksBrimlexSubSorterar::UpdateActions() {
    const bool writable = !GetReadOnly();
    const bool selected = CurrentSorterId() >= 1;
    ActionNewSort->setEnabled(writable);
    for (QAction* action : {ActionFyllDataFraMetaordbok, ActionSetSortName, ActionMoveToArticle, ActionDeleteSort})
        action->setEnabled(writable && selected);
    ActionRefreshList->setEnabled(true);
    // Over a fixed column the server is asked about column 0 and says it has none.
    const bool overHeader = writable && menuOverHeader_;
    ActionAddColumn->setEnabled(overHeader && selected);
    ActionColumnProperties->setEnabled(overHeader && MenuColumnId() >= 0);
    ActionDeleteColumn->setEnabled(overHeader && MenuColumnId() >= 0);
    for (QAction* action : {ActionCopyRowToNew, ActionMoveRowsToNew})
        action->setEnabled(writable && DBGrid->selectedRowCount() > 0);
}

bool TZylLeksBrimlexSubSorterar::AskName(const QString& preset, QString& name) {
    bool ok = false;
    name = QInputDialog::getText(this, QStringLiteral("Ny sorterar"), QStringLiteral("Sorterarnamn"), QLineEdit::Normal,
                                 preset, &ok);
    return ok;
}

// The refresh drops the selection, so the new sorter is selected by the id the server returned,
// and that selection loads it.
void TZylLeksBrimlexSubSorterar::NewSort() {
    CheckWriteAccess();
    QString name;
    if (!AskName(QStringLiteral("Ny sorterar"), name))
        return;
    const long long id = OraclePackageRediger->callIntegerFunction(
        QStringLiteral("sorterar_ny"),
        platform::NamedArgs{{QStringLiteral("ARTIKKEL_ID"), artikkelId_}, {QStringLiteral("NAMN"), name}});
    RefreshSorterList();
    SelectSorter(id);
}

void TZylLeksBrimlexSubSorterar::FyllDataFraMetaordbok() {
    CheckWriteAccess();
    OraclePackageRediger->callProcedure(QStringLiteral("sorterar_fyll_data"),
                                        platform::NamedArgs{{QStringLiteral("SORTERAR_ID"), CurrentSorterId()}});
    LoadSorter();
}

void TZylLeksBrimlexSubSorterar::SetSortName() {
    CheckWriteAccess();
    // The id is read before the refresh, which clears the selection. It is then used to return to
    // the same sorter, whose place in the list may have changed because the list is ordered by
    // name.
    const long long id = CurrentSorterId();
    QString name;
    if (!AskName(ComboBoxSortering->currentText(), name))
        return;
    OraclePackageRediger->callProcedure(
        QStringLiteral("sorterar_namn"),
        platform::NamedArgs{{QStringLiteral("SORTERAR_ID"), id}, {QStringLiteral("NAMN"), name}});
    RefreshSorterList();
    SelectSorter(id);
}

void TZylLeksBrimlexSubSorterar::MoveToArticle() {
    CheckWriteAccess();
    TDialogLokaliserArtikkel dialog(this);
    dialog.SetHomografnr(0);
    dialog.SetOppslag(QString());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The dialog yields a headword and a homograph number, and the server turns them into an
    // article id for the move. Afterwards the list is read again without selecting anything, as
    // the sorter now belongs to the chosen article.
    const long long articleId = OraclePackageRediger->callIntegerFunction(
        QStringLiteral("finn_artikkel"), platform::NamedArgs{{QStringLiteral("HOMOGRAFNR"), dialog.GetHomografnr()},
                                                             {QStringLiteral("ORD"), dialog.GetOppslag()}});
    OraclePackageRediger->callProcedure(
        QStringLiteral("sorterar_flytt_til_artikkel"),
        platform::NamedArgs{{QStringLiteral("SORTERAR_ID"), CurrentSorterId()}, {QStringLiteral("ARTIKKEL_ID"), articleId}});
    RefreshSorterList();
}

void TZylLeksBrimlexSubSorterar::DeleteSort() {
    CheckWriteAccess();
    OraclePackageRediger->callProcedure(QStringLiteral("sorterar_slett"),
                                        platform::NamedArgs{{QStringLiteral("SORTERAR_ID"), CurrentSorterId()}});
    RefreshSorterList();
}

// Rebuilds columns and rows for the current sorter, or leaves an empty grid when there is none.
// The post must come first, while columnIds_ still holds the old columns, because WriteTexts walks
// that list. If the post throws, nothing has been taken down yet.
void TZylLeksBrimlexSubSorterar::LoadSorter() {
    // A text typed in a row not yet left is kept, not dropped with the rows.
    if (OracleDataSetData->isActive())
        OracleDataSetData->post();
    loading_ = true;
    // The flag is reset on every way out, including a failing query. Left set, it would stop
    // column moves from being stored and focused objects from being shown.
    const auto loaded = qScopeGuard([this] { loading_ = false; });
    // Forgetting the last key lets the same object be shown again after the reload.
    shownObject_.clear();
    OracleDataSetData->close();
    columnIds_.clear();
    DBGrid->beginUpdate();
    L1ExpressGrid_SetGroupMode(DBGrid, false);
    DBGrid->destroyColumns();
    const long long sorterId = CurrentSorterId();
    if (services_ && sorterId >= 1) {
        const platform::PgResult columns = BoundSelect(
            services_,
            QStringLiteral("select kolonne_id, kolonne_namn from v_sorterar_kolonner where sorterar_id = $1::bigint "
                           "order by posisjon"),
            {sorterId});
        // The column ids come from the server as integers: only they enter the text.
        QString texts;
        // Each text column becomes a subselect of its own, so the stored texts, one record for
        // each row and column, appear side by side. Ids 7 and 9 add the fields kolonne7 and
        // kolonne9; a row without a text gets null there. The loop also fills columnIds_ in
        // display order.
        for (int row = 0; row < columns.rowCount(); ++row) {
            const long long id = columns.text(row, 0).toLongLong();
            columnIds_.append(id);
            texts += QStringLiteral(", (select t.tekst from v_sorterar_tekst t where t.ref_id = t1.ref_id "
                                    "and t.kolonne_id = %1) kolonne%1")
                         .arg(id);
        }
        OracleDataSetData->setSql(QStringLiteral("select t1.ref_id, t1.ref_tabell_id, substr(t1.ref_tittel, 1, 200) ref_tittel, "
                                                 "t1.ref_objekt%1, t1.rowid from v_sorterar_data t1 "
                                                 "where t1.sorterar_id = :sorterar_id order by t1.ref_id")
                                      .arg(texts));
        OracleDataSetData->setVariable(QStringLiteral("SORTERAR_ID"), sorterId);
        OracleDataSetData->open();
        // The hidden columns are needed although nobody sees them: CopyObjects and RowsToNewSorter
        // read REF_ID, REF_TABELL_ID and REF_OBJEKT of the selected rows through the grid.
        const struct {
            const char* field;
            QString caption;
            bool visible;
            TZylGridColumnClass kind;
        } fixed[] = {{"REF_ID", QStringLiteral("Ref-id"), false, TZylGridColumnClass::Mask},
                     {"REF_TABELL_ID", QStringLiteral("Tabell-id"), false, TZylGridColumnClass::Mask},
                     {"REF_IMAGE", QStringLiteral("Ikon"), true, TZylGridColumnClass::Graphic},
                     {"REF_TITTEL", QStringLiteral("Tekst"), true, TZylGridColumnClass::Mask},
                     {"REF_OBJEKT", QStringLiteral("Objekt-id"), false, TZylGridColumnClass::Mask}};
        for (const auto& f : fixed) {
            TZylGridColumn* column = DBGrid->createColumn(f.kind);
            column->setFieldName(QString::fromLatin1(f.field));
            column->setCaption(f.caption);
            column->setVisible(f.visible);
            column->setReadOnly(true);
        }
        for (int row = 0; row < columns.rowCount(); ++row) {
            TZylGridColumn* column = DBGrid->createColumn(TZylGridColumnClass::Mask);
            // The field name must match the alias built in the query, and its prefix is what
            // MenuColumnId and ColumnMoved use to recognise a text column and get its id back.
            column->setFieldName(QStringLiteral("KOLONNE") + QString::number(columnIds_.at(row)));
            column->setCaption(columns.text(row, 1));
        }
        DBGrid->setKeyField(QStringLiteral("REF_ID"));
    }
    DBGrid->endUpdate();
    DBGrid->refresh();
    // Without a sorter the dataset is still closed here, so that is tested before asking whether
    // it is empty. Grouping and column fitting are left out when there are no rows.
    if (OracleDataSetData->isActive() && !OracleDataSetData->isEmpty()) {
        L1ExpressGrid_SetGroupMode(DBGrid, true);
        L1ExpressGrid_ApplyBestFitAll(DBGrid);
    }
}

// A lock request is simply reported as done, and an update is done by WriteTexts. For other
// actions applied keeps the value it came with. If WriteTexts throws, the row is not reported as
// applied.
void TZylLeksBrimlexSubSorterar::DataSetDataApplyRecord(platform::DataSet* dataSet, char action, bool& applied) {
    // A row is no table row: nothing to lock; its texts are written to their own view.
    if (action == 'L') {
        applied = true;
    } else if (action == 'U') {
        WriteTexts(dataSet);
        applied = true;
    }
}

// Stores the texts of all columns of the row, changed or not, as one record for each column and
// row. An empty text is stored as no record at all, which the query in LoadSorter reads back as
// null.
void TZylLeksBrimlexSubSorterar::WriteTexts(platform::DataSet* dataSet) {
    CheckWriteAccess();
    const QVariant refId = dataSet->fieldByName(QStringLiteral("REF_ID"))->value();
    for (long long columnId : columnIds_) {
        const platform::Field* field = dataSet->fieldByName(QStringLiteral("KOLONNE") + QString::number(columnId));
        const QString text = field->isNull() ? QString() : field->asString();
        if (text.isEmpty()) {
            BoundSelect(services_,
                        QStringLiteral("delete from v_sorterar_tekst where kolonne_id = $1::bigint and ref_id = $2::bigint"),
                        {columnId, refId});
            continue;
        }
        // The update reports how many records it changed. A first text in a cell changes 0 and is
        // inserted below; a later change to the same cell gives 1 and needs no insert.
        const int updated = BoundSelectInteger(
            services_,
            QStringLiteral("with u as (update v_sorterar_tekst set tekst = $1 where kolonne_id = $2::bigint "
                           "and ref_id = $3::bigint returning 1) select count(*) from u"),
            {text, columnId, refId}, 0);
        if (updated == 0)
            BoundSelect(services_,
                        QStringLiteral("insert into v_sorterar_tekst (kolonne_id, ref_id, tekst) values ($1::bigint, $2::bigint, $3)"),
                        {columnId, refId, text});
    }
}

// The new column's id is not needed here, since LoadSorter reads the column list again and creates
// the grid column from it.
void TZylLeksBrimlexSubSorterar::AddColumn() {
    CheckWriteAccess();
    OraclePackageRediger->callIntegerFunction(QStringLiteral("sorterar_ny_kolonne"),
                                              platform::NamedArgs{{QStringLiteral("SORTERAR_ID"), CurrentSorterId()}});
    LoadSorter();
}

void TZylLeksBrimlexSubSorterar::ColumnProperties() {
    CheckWriteAccess();
    const long long columnId = MenuColumnId();
    // The stored index may point outside the grid, and then the dialog starts with an empty name.
    TZylGridColumn* column = menuColumn_ >= 0 && menuColumn_ < DBGrid->columnCount() ? DBGrid->column(menuColumn_) : nullptr;
    bool ok = false;
    const QString name = QInputDialog::getText(this, QStringLiteral("Endre kolonnenamn"), QStringLiteral("Nytt kolonnenamn"),
                                               QLineEdit::Normal, column ? column->caption() : QString(), &ok);
    if (!ok)
        return;
    OraclePackageRediger->callProcedure(
        QStringLiteral("sorterar_kolonne_namn"),
        platform::NamedArgs{{QStringLiteral("KOLONNE_ID"), columnId}, {QStringLiteral("NAMN"), name}});
    // The title is changed only after the server has accepted the name. No reload is needed,
    // because the field name is built from the id and stays the same.
    if (column)
        column->setCaption(name);
}

void TZylLeksBrimlexSubSorterar::DeleteColumn() {
    CheckWriteAccess();
    OraclePackageRediger->callProcedure(QStringLiteral("sorterar_slett_kolonne"),
                                        platform::NamedArgs{{QStringLiteral("KOLONNE_ID"), MenuColumnId()}});
    LoadSorter();
}

void TZylLeksBrimlexSubSorterar::CopyRowsToNew() { RowsToNewSorter(false); }

void TZylLeksBrimlexSubSorterar::MoveRowsToNew() { RowsToNewSorter(true); }

// Copies the selected rows into a new sorter under a name the user gives and, for a move, deletes
// them from the current one. Cancelling the name dialog leaves everything as it was.
void TZylLeksBrimlexSubSorterar::RowsToNewSorter(bool move) {
    CheckWriteAccess();
    if (DBGrid->selectedRowCount() == 0)
        return;
    QString name;
    if (!AskName(QStringLiteral("Ny sorterar"), name))
        return;
    // A selected range may take group rows with it: they stand for no sorter row.
    QStringList refIds;
    // The row ids are collected before the post, while the selection the user made is sure to be
    // intact.
    const int refColumn = columnOf(DBGrid, "REF_ID");
    for (int i = 0; i < DBGrid->selectedRowCount(); ++i)
        if (const int row = DBGrid->selectedRow(i); !DBGrid->isGroupRow(row))
            refIds << QString::number(DBGrid->cellValue(row, refColumn).toLongLong());
    // The rows' texts go with them: a pending one is written first.
    OracleDataSetData->post();
    platform::Query block;
    services_->AssignConnectionTo(&block);
    // A move sends the copy and the delete in one block with the same list of ids, so precisely
    // the copied rows are the ones removed from the old sorter.
    block.setSql(move ? QStringLiteral("begin :ny_sorterar_id := rediger.sorterar_kopier_til_ny(:sorterar_namn, :sorterar_id, "
                                       ":referansar); perform rediger.sorterar_slett_rader(:sorterar_id, :referansar); end;")
                      : QStringLiteral("begin :ny_sorterar_id := rediger.sorterar_kopier_til_ny(:sorterar_namn, :sorterar_id, "
                                       ":referansar); end;"));
    block.declareVariable(QStringLiteral("ny_sorterar_id"), platform::otInteger);
    block.declareVariable(QStringLiteral("sorterar_namn"), platform::otString);
    block.declareVariable(QStringLiteral("sorterar_id"), platform::otInteger);
    block.declareVariable(QStringLiteral("referansar"), platform::otCollection, QStringLiteral("bigint[]"));
    block.setVariable(QStringLiteral("sorterar_namn"), name);
    block.setVariable(QStringLiteral("sorterar_id"), CurrentSorterId());
    // The ids are passed as one array value, so the statement stays the same for one row or for
    // hundreds.
    block.setVariable(QStringLiteral("referansar"), refIds);
    block.execute();
    const long long newId = block.getVariable(QStringLiteral("ny_sorterar_id")).toLongLong();
    // The refresh clears the selection and the grid; selecting the new sorter then loads it, so
    // the user ends up in the copy and not in the sorter the rows came from.
    RefreshSorterList();
    SelectSorter(newId);
}
