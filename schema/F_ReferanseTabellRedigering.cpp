/*
 * An MDI editor for one reference table: browse, search, edit, export, merge rows and drag them
 * out. ShowReferenceTableEditor prepares the connection and roles, and InternVisDegMed then opens
 * the table and builds the search inspector. User actions run through handled, which shows their
 * errors. Posts reach the database but stay uncommitted until Save or Undo, whose enabled state
 * follows the session's pending changes. A search runs in a thread while searchDisabler_ holds the
 * controls disabled; that member also marks the search as running, and closing waits for its
 * completion.
 */
#include "schema/F_ReferanseTabellRedigering.h"

#include "foundation/L1DebugWindow.h"
#include "foundation/L1ExpressGrid.h"
#include "foundation/L1StringList.h"
#include "foundation/L1Utils.h"
#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_DOABasis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylControlDisabler.h"
#include "foundation/ZylDBNavigator.h"
#include "foundation/ZylDataSetThread.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridGroupPanel.h"
#include "foundation/ZylImageList.h"
#include "foundation/ZylInspector.h"
#include "foundation/ZylMainMdiArea.h"
#include "foundation/ZylMessage.h"
#include "foundation/ZylWait.h"
#include "platform/DataSet.h"
#include "platform/Exception.h"
#include "platform/Field.h"
#include "platform/Session.h"
#include "schema/D_ZYL_ExpressGridExport.h"
#include "schema/ZYL_BrowseTableArguments.h"
#include "schema/ZYL_ExpressGrid.h"
#include "schema/ZYL_FieldLayout.h"
#include "schema/ZYL_MetaController.h"
#include "schema/ZYL_MetaData.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_QueryInspector.h"
#include "schema/ZYL_QuerySystem_Imp.h"
#include "schema/ZYL_SearchTreeLayout.h"
#include "schema/ZYL_TableObjectsDragObject.h"
#include "platform/DragEngine.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Converted with fromUtf8 in createControls, so the text must be stored as UTF-8 for its Norwegian
// letters to survive.
const char kSteps[] =
    "1. Velg hvilken rad det skal slås \nsammen til (destinasjonen), ved å \nmarkere raden.\n\n"
    "2. Trykk  'Bruk markert som \ndestinasjon'.\n\n"
    "3. Marker radene du vil overføre til \ndestinasjonen.\n\n"
    "4. Trykk 'Slå sammen markerte til \ndestinasjon'.";

} // namespace

// The outer edge of a user action, as exceptions must not escape into Qt's event loop. EAbort ends
// the action silently and other standard exceptions are shown. Whatever the action did before the
// throw stays done.
template <class Work>
void TfrmReferanseTabellRedigering::handled(Work work) {
    try {
        work();
    } catch (const platform::EAbort&) {
    } catch (const std::exception& e) {
        ZylShowError(platform::MessageOf(e));
    }
}

// ------------------------------------------------------------------ opening

TfrmReferanseTabellRedigering* ShowReferenceTableEditor(TZYL_MetaController* metaController,
                                                      const zyl::Ref<IZylBrowseTableArguments>& arguments) {
    const zyl::Ref<IZylWait> wait = TZylWaitManager::Wait();
    ZYL_ASSERT(metaController);
    ZYL_ASSERT(arguments);
    TZylMetaData_Table* table = arguments->GetTable();
    ZYL_ASSERT(table);
    zyl::Ref<IZylDBServices> services = arguments->GetDBServices();
    // Without services from the caller, the editor works on a cloned connection, so its commits
    // and rollbacks are separate from the meta controller's. The lock-wait limit is put on the
    // clone alone; services passed in are used as they are.
    if (!services) {
        services = metaController->GetDBServices()->CloneConnection();
        LimitLockWaits(services.get());
    }
    EnableRolesForMetaTable(services.get(), table);

    auto* form = new TfrmReferanseTabellRedigering;
    try {
        // Must come before InternVisDegMed, which asserts that the dataset has a session.
        services->AssignConnectionTo(form->dataset1);
        L1DebugWindow().Print(QStringLiteral("Roller: ") + services->GetEnabledRoles());
        const TZylMethodPointer callback = arguments->GetCallback();
        // The callback arrives as a code pointer and a data pointer. Both are kept, because
        // dataset1NewRecord passes the data back as the first argument.
        form->newRecordCode_ = reinterpret_cast<TZylNewRecordCallback>(callback.code);
        form->newRecordData_ = callback.data;
        form->InternVisDegMed(metaController, table, services);
    } catch (...) {
        // The form has no parent and is not yet in the MDI area, so nobody else would free it.
        delete form;
        throw;
    }
    ZylShowMdiChild(form);
    form->show();
    return form;
}

// Returns null when there is no MDI area or no editor has this table. Child windows holding other
// kinds of widgets fail the cast and are passed over.
TfrmReferanseTabellRedigering* TfrmReferanseTabellRedigering::FindOpen(int tableId) {
    QMdiArea* area = ZylMainMdiArea();
    if (!area)
        return nullptr;
    for (QMdiSubWindow* child : area->subWindowList())
        if (auto* editor = qobject_cast<TfrmReferanseTabellRedigering*>(child->widget()))
            if (editor->TableID() == tableId)
                return editor;
    return nullptr;
}

TfrmReferanseTabellRedigering::TfrmReferanseTabellRedigering() {
    setObjectName(QStringLiteral("frmReferanseTabellRedigering"));
    // An accepted close deletes the form, so a pointer to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(824, 528);
    dataset1 = new platform::DataSet(this);
    dataset1->setObjectName(QStringLiteral("dataset1"));
    // The editor opens for reading; SetEditing lifts this.
    dataset1->setReadOnly(true);
    dataset1->setQueryAllRecords(false);
    dataset1->setRefreshOptions(platform::RefreshAfterInsert | platform::RefreshAfterUpdate);
    // A posted row stays in the open transaction until acLagreExecute commits it or acAngreExecute
    // rolls it back.
    dataset1->setCommitOnPost(false);
    dataset1->events().onNewRecord = [this](platform::DataSet*) { dataset1NewRecord(); };
    // What the session has pending changes with the dataset's state, its posts and
    // deletes, and the editor's own commits, rollbacks and merges; not per keystroke.
    connect(dataset1, &platform::DataSet::changed, this, [this](platform::DataSetChange change, int) {
        // Moving between rows changes nothing that is pending. A field change is looked at only
        // while Save is disabled: the first keystroke may enable it, and the following ones then
        // skip the question to the session.
        if (change != platform::DataSetChange::Scrolled
            && (change != platform::DataSetChange::FieldChanged || !acLagre->isEnabled()))
            UpdateSaveActions();
    });
    dataSource1 = new TZylDataSource(this);
    dataSource1->setDataSet(dataset1);
    gridExport_ = new TdmExpressGridExport(this);
    createControls();
}

TfrmReferanseTabellRedigering::~TfrmReferanseTabellRedigering() {
    // The search's completion calls back into this object, so it must have finished before the
    // members go. The session can be missing if the form is deleted before it got a connection.
    if (dataset1->session())
        ZylWaitForSearch(dataset1->session());
    // The grid is a child widget and outlives this body; its viewport must not send events to a
    // filter that is half destroyed.
    grid1->viewport()->removeEventFilter(this);
}

void TfrmReferanseTabellRedigering::createControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    acExecuteSearch = new QAction(QStringLiteral("Utfør søk"), this);
    acExecuteSearch->setShortcut(Qt::Key_F5);
    acExecuteSearch->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    acClearSearchValues = new QAction(QStringLiteral("Blank søk"), this);
    acTerminateQuery = new QAction(QStringLiteral("Stopp"), this);
    acTerminateQuery->setEnabled(false);
    acAdjustColumnsWidth = new QAction(QStringLiteral("Tilpass kolonnebredder"), this);
    acLagre = new QAction(QStringLiteral("Lagre"), this);
    acLagre->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    acAngre = new QAction(QStringLiteral("Angre"), this);
    acNyRad = new QAction(QStringLiteral("Ny rad"), this);
    acNyRad->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    btnGroupMode = new QAction(QStringLiteral("Sortering/gruppering"), this);
    btnGroupMode->setCheckable(true);
    btnEnableEditMode = new QAction(QStringLiteral("Tillat redigering"), this);
    btnEnableEditMode->setCheckable(true);
    btnTellAntall = new QAction(QStringLiteral("Antall i tabell"), this);
    acSaveAllAsHTML = new QAction(QStringLiteral("Lagre alle som HTML"), this);
    acSaveSelectedAsHTML = new QAction(QStringLiteral("Lagre markerte som HTML"), this);
    acSaveAllAsXLS = new QAction(QStringLiteral("Lagre alle som Excel regneark"), this);
    acSaveSelectedAsXLS = new QAction(QStringLiteral("Lagre markerte som Excel regneark"), this);
    // The shortcuts work while the focus is inside this editor, so several open editors do not
    // compete for the same keys. An action must also be added to the widget for its shortcut to be
    // active there.
    for (QAction* action : {acExecuteSearch, acLagre, acNyRad}) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
    }
    connect(acExecuteSearch, &QAction::triggered, this, [this] { handled([this] { acExecuteSearchExecute(); }); });
    connect(acClearSearchValues, &QAction::triggered, this,
            [this] { handled([this] { ZylInspector_ClearSearchValues(searchInspector); }); });
    // This just asks the session to break off. The controls come back when SearchCompleted runs.
    connect(acTerminateQuery, &QAction::triggered, this, [this] {
        handled([this] { dataset1->session()->breakExecution(); });
    });
    connect(acAdjustColumnsWidth, &QAction::triggered, this, [this] {
        handled([this] {
            // Checking the button switches group mode on through its toggled signal, before the
            // widths are fitted. An error there is shown by that signal's own handler, and the
            // fitting still goes ahead.
            btnGroupMode->setChecked(true);
            L1ExpressGrid_ApplyBestFitAll(grid1);
        });
    });
    connect(acLagre, &QAction::triggered, this, [this] { handled([this] { acLagreExecute(); }); });
    connect(acAngre, &QAction::triggered, this, [this] { handled([this] { acAngreExecute(); }); });
    connect(acNyRad, &QAction::triggered, this, [this] { handled([this] { acNyRadExecute(); }); });
    connect(btnGroupMode, &QAction::toggled, this, [this](bool on) {
        L1DebugWindow().Print(QStringLiteral("Grid1.KeyField: ") + grid1->keyField());
        handled([&] { L1ExpressGrid_SetGroupMode(grid1, on); });
    });
    connect(btnEnableEditMode, &QAction::toggled, this, [this](bool on) { handled([&] { SetEditing(on); }); });
    connect(btnTellAntall, &QAction::triggered, this, [this] { handled([this] { btnTellAntallClick(); }); });
    const auto exportAction = [this](QAction* action, bool html, bool all) {
        // The two flags are captured by value because the connection outlives this function. The
        // export's result is not used: a cancelled dialog needs no further action.
        connect(action, &QAction::triggered, this, [this, html, all] {
            handled([&] { html ? gridExport_->SaveGridAsHTML(grid1, all) : gridExport_->SaveGridAsExcel(grid1, all); });
        });
    };
    exportAction(acSaveAllAsHTML, true, true);
    exportAction(acSaveSelectedAsHTML, true, false);
    exportAction(acSaveAllAsXLS, false, true);
    exportAction(acSaveSelectedAsXLS, false, false);

    auto* menuBar = new QMenuBar(this);
    QMenu* searchMenu = menuBar->addMenu(QStringLiteral("Søk"));
    searchMenu->addAction(acExecuteSearch);
    searchMenu->addSeparator();
    searchMenu->addAction(acAdjustColumnsWidth);
    QMenu* exportMenu = menuBar->addMenu(QStringLiteral("Eksportere resultat"));
    exportMenu->addAction(acSaveAllAsHTML);
    exportMenu->addAction(acSaveSelectedAsHTML);
    exportMenu->addSeparator();
    exportMenu->addAction(acSaveAllAsXLS);
    exportMenu->addAction(acSaveSelectedAsXLS);
    layout->setMenuBar(menuBar);
    for (QMenu* offered : {searchMenu, exportMenu}) {
        // The menus are tagged and also added to the form's own actions, so code that goes through
        // those actions can find them and tell them apart.
        offered->menuAction()->setProperty(kZylMenuGroupProperty, kZylMergedMenuGroup);
        addAction(offered->menuAction());
    }

    header_ = new QLabel(this);
    header_->setContentsMargins(6, 3, 6, 3);
    layout->addWidget(header_);

    auto* toolBar = new QToolBar(this);
    navigator = new TZylDBNavigator(toolBar);
    navigator->setVisibleButtons({TZylDBNavigator::Prior, TZylDBNavigator::Next, TZylDBNavigator::Insert,
                                  TZylDBNavigator::Delete, TZylDBNavigator::Post, TZylDBNavigator::Cancel,
                                  TZylDBNavigator::Refresh});
    navigator->setDataSource(dataSource1);
    toolBar->addWidget(navigator);
    toolBar->addAction(acLagre);
    toolBar->addAction(acAngre);
    toolBar->addSeparator();
    toolBar->addAction(btnGroupMode);
    toolBar->addAction(btnEnableEditMode);
    toolBar->addAction(btnTellAntall);
    layout->addWidget(toolBar);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    layout->addWidget(splitter, 1);
    pgMain = new QTabWidget(splitter);
    pgMain->setObjectName(QStringLiteral("pgMain"));

    tshSoeke = new QWidget;
    auto* searchLayout = new QVBoxLayout(tshSoeke);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    auto* searchTools = new QToolBar(tshSoeke);
    searchTools->addAction(acExecuteSearch);
    searchTools->addAction(acClearSearchValues);
    searchTools->addSeparator();
    searchTools->addAction(acTerminateQuery);
    // The button exists once the action is in the toolbar. It is kept because
    // acExecuteSearchExecute passes it to the control disabler as the one control to leave usable.
    btnTerminateQuery = qobject_cast<QToolButton*>(searchTools->widgetForAction(acTerminateQuery));
    searchLayout->addWidget(searchTools);
    searchInspector = new TZylInspector(tshSoeke);
    searchInspector->setObjectName(QStringLiteral("searchInspector"));
    searchLayout->addWidget(searchInspector, 1);
    pgMain->addTab(tshSoeke, QStringLiteral("Søke"));

    tshNormalisering = new QWidget;
    auto* mergeLayout = new QVBoxLayout(tshNormalisering);
    auto* btnDestinasjon = new QPushButton(QStringLiteral("Bruk markert som destinasjon"), tshNormalisering);
    mergeLayout->addWidget(btnDestinasjon);
    mergeLayout->addWidget(new QLabel(QStringLiteral("Destinasjon"), tshNormalisering));
    txtDestinasjon = new QLineEdit(tshNormalisering);
    txtDestinasjon->setReadOnly(true);
    mergeLayout->addWidget(txtDestinasjon);
    auto* btnSlaaSammen = new QPushButton(QStringLiteral("Slå sammen markerte til destinasjon"), tshNormalisering);
    mergeLayout->addWidget(btnSlaaSammen);
    auto* steps = new QPlainTextEdit(QString::fromUtf8(kSteps), tshNormalisering);
    steps->setReadOnly(true);
    mergeLayout->addWidget(steps, 1);
    connect(btnDestinasjon, &QPushButton::clicked, this, [this] { handled([this] { btnDestinasjonClick(); }); });
    connect(btnSlaaSammen, &QPushButton::clicked, this, [this] { handled([this] { btnSlaaSammenClick(); }); });
    pgMain->addTab(tshNormalisering, QStringLiteral("Normalisering"));

    auto* gridSide = new QWidget(splitter);
    auto* gridLayout = new QVBoxLayout(gridSide);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    grid1 = new TZylGrid(gridSide);
    grid1->setObjectName(QStringLiteral("grid1"));
    grid1->setMultiSelect(true);
    // The group panel belongs to the grid but is moved to the grid's parent, so that it can stand
    // above the grid in the same layout.
    grid1->groupPanel()->setParent(gridSide);
    gridLayout->addWidget(grid1->groupPanel());
    gridLayout->addWidget(grid1, 1);
    grid1->setDataSource(dataSource1);
    // A scrolling widget receives its mouse events on the viewport, so the filter goes there and
    // not on the grid itself.
    grid1->viewport()->installEventFilter(this);
    // Index 1 is the grid side; it takes the extra width when the window grows.
    splitter->setStretchFactor(1, 1);
    // There are no services yet, so this leaves both Save and Undo disabled.
    UpdateSaveActions();
}

// Expects a dataset that already has its connection. The steps depend on each other: the sequence
// is set before the query opens, fields exist only after it, and the grid columns are made from
// those fields.
void TfrmReferanseTabellRedigering::InternVisDegMed(TZYL_MetaController* metaController, TZylMetaData_Table* table,
                                                    const zyl::Ref<IZylDBServices>& services) {
    ZYL_ASSERT(table);
    ZYL_ASSERT(metaController);
    ZYL_ASSERT(services);
    services_ = services;
    metaData_ = metaController->MetaData();
    metaController_ = metaController;
    setWindowTitle(table->DisplayName());
    header_->setText(table->DisplayName());
    EnableRolesForMetaTable(services_.get(), table);
    // Without an image list, or with an index outside it, the window keeps its default icon.
    if (TImageList* images = metaController->SmallImages();
        images && table->ImageIndex() >= 0 && table->ImageIndex() < images->Count())
        setWindowIcon(images->Icon(table->ImageIndex()));
    // The id is kept instead of the table pointer; later uses look the table up again through
    // GetTable.
    tableId_ = table->TableID();

    ZYL_ASSERT(dataset1->session());
    // Merging is offered only for tables marked as normalised.
    pgMain->setTabVisible(pgMain->indexOf(tshNormalisering), table->Normalised());
    // Before the rows are read: a table the sequence cannot be named for stays closed.
    if (!table->SequenceName().isEmpty()) {
        QString sequence = table->SequenceName();
        // A name with a dot is taken as complete. Otherwise the schema goes in front: SEQ1 in
        // schema S becomes S.SEQ1.
        if (!sequence.contains(u'.')) {
            if (table->Schema().isEmpty())
                ZylInternalError(QStringLiteral("Tabellen: %1 mangler skjemanavn i metadatabasen").arg(table->Name()),
                                 QStringLiteral("TfrmReferanseTabellRedigering.InternVisDegMed"));
            sequence = table->Schema() + u'.' + sequence;
        }
        dataset1->setSequenceField(table->PrimaryKeyFieldName(), sequence);
    }

    dataset1->close();
    const QString name = table->GetQualifiedName();
    // A plain star does not bring ROWID, so it is named, and the star must then be qualified with
    // the table name. There is no condition here; a later search replaces this statement.
    dataset1->setSql(QStringLiteral("Select ROWID, ") + name + QStringLiteral(".* FROM ") + name);
    dataset1->open();
    ApplyRequiredFlags(dataset1, table);
    ApplyDisplayLabels(dataset1, table);
    L1ExpressGrid_CreateColumnsFromDataset(grid1, dataset1, false);
    ZylExpressGrid_ApplyTableMetadata(grid1, table);

    // The grid can identify a row by one field only. With no key or a composite one, the table
    // still opens and the fact is just logged.
    if (table->HasPrimaryKey() && table->Key().GetFieldCount() == 1)
        grid1->setKeyField(table->Key().GetFieldName(0));
    else
        L1DebugWindow().Print(QStringLiteral("Tabellen %1 har ingen 1-felts primærnøkkel. "
                                             "(TfrmReferanseTabellRedigering.InternVisDegMed)")
                                  .arg(table->Name()));
    builder_ = zyl::Ref<IZylQueryBuilder>(new TZylQueryBuilder(metaData_, nullptr));
    // Search results carry ROWID as well, like the opening query.
    builder_->SetIncludeRowID(true);
    inspector_ = zyl::Ref<IZylQueryInspector>(new TZylQueryInspector(metaController->GetDBServices()));
    inspector_->SetInspector(searchInspector);
    PopulateSearchInspector();
    // Runs when control returns to the event loop, after the caller has had the chance to show the
    // form. The inspector is the timer's context, so the call is dropped if it is deleted first.
    QTimer::singleShot(0, searchInspector, [inspector = searchInspector] { inspector->setFocus(); });
    // Puts the cursor on the table's primary search field, if it has one and the inspector has a
    // row for it.
    if (TZylMetaData_Field* field = table->GetPrimarySearchField())
        if (const zyl::Ref<IZylInspectorRow> row = inspector_->FindRowEx(builder_->GetRootNode().get(), field, false))
            row->Focus();
    UpdateSaveActions();
}

// Builder, inspector and table id must be set first. The root table goes into the builder before
// the layout is made, because the layout is created from the builder's root node.
void TfrmReferanseTabellRedigering::PopulateSearchInspector() {
    ZYL_ASSERT(metaController_ && inspector_ && tableId_ >= 0);
    TZylMetaData_Table* table = GetTable();
    if (!table)
        ZylInternalError(QStringLiteral("Fant ikke tabell med id: %1").arg(tableId_),
                         QStringLiteral("TfrmReferanseTabellRedigering.PopulateSearchInspector"));
    builder_->SetRootTable(table);
    inspector_->BuildFromLayout(TZylSearchTreeLayout::CreateFromTableNode(builder_->GetRootNode()).get());
}

TZylMetaData_Table* TfrmReferanseTabellRedigering::GetTable() const {
    // Null before InternVisDegMed has set the metadata, or when the id is not found; use
    // MustGetTable where that is an error.
    return metaData_ ? metaData_->FindTableByID(tableId_) : nullptr;
}

TZylMetaData_Table* TfrmReferanseTabellRedigering::MustGetTable() const {
    TZylMetaData_Table* table = GetTable();
    if (!table)
        ZylInternalError(QStringLiteral("Fant ikke tabell med id: %1").arg(tableId_),
                         QStringLiteral("TfrmReferanseTabellRedigering.MustGetTable"));
    return table;
}

zyl::Ref<IZylQueryInspector> TfrmReferanseTabellRedigering::QueryInspector() const { return inspector_; }

zyl::Ref<IZylDBServices> TfrmReferanseTabellRedigering::DBServices() const { return services_; }

zyl::Ref<IZylQueryBuilder> TfrmReferanseTabellRedigering::QueryBuilder() const { return builder_; }

// ------------------------------------------------------------------ searching

bool TfrmReferanseTabellRedigering::Searching() const { return bool(searchDisabler_); }

// Builds the SQL from the inspector's values and opens it in a thread. This function returns while
// the search may still be running; SearchCompleted does the rest.
void TfrmReferanseTabellRedigering::acExecuteSearchExecute() {
    btnGroupMode->setChecked(false);
    const zyl::Ref<IZylMetaData_FieldLayout> layout(new TZylMetaData_FieldLayout(metaData_));
    layout->SetRootNode(builder_->GetRootNode());
    // The result shows all fields of the root table, not only those searched on.
    layout->GetFields()->AddAllFieldsOfNode(builder_->GetRootNode());
    builder_->EnsureState(IZylQueryBuilder::kStateNone);
    builder_->SetFieldLayout(layout);
    // The values typed in the inspector must be in the builder before GetSQL reads it.
    inspector_->StoreSearchValues(builder_.get());
    const QString sql = builder_->GetSQL();
    L1DebugWindow().Print(QStringLiteral("SQL: ") + sql);
    // Edits not posted would be lost with the rows they stand in.
    dataset1->cancel();
    // From here until it is reset, Searching() is true. It must be set before the thread starts,
    // since SearchCompleted asserts it.
    searchDisabler_ = TZYLControlDisabler::Create(this, btnTerminateQuery);
    acTerminateQuery->setEnabled(true);
    try {
        // The callback uses this object, which is why the destructor waits for a search still
        // running.
        OpenDataSetInThread(dataset1, sql, [this](TZYLDataSetThread* thread) { SearchCompleted(thread); }, this);
    } catch (...) {
        // If the start fails, this path cannot count on SearchCompleted, so the controls are given
        // back here before the error goes on to handled.
        acTerminateQuery->setEnabled(false);
        searchDisabler_->EnableAll();
        searchDisabler_.reset();
        throw;
    }
    grid1->refresh();
}

void TfrmReferanseTabellRedigering::SearchCompleted(TZYLDataSetThread*) {
    ZYL_ASSERT(searchDisabler_);
    // The disabler is released before UpdateSaveActions is called, which would otherwise see a
    // search in progress and keep Save and Undo disabled.
    searchDisabler_->EnableAll();
    searchDisabler_.reset();
    acTerminateQuery->setEnabled(false);
    // A stopped or failed search can leave the dataset closed. When it is open its fields come
    // from a new query, so the required flags are set again.
    if (dataset1->isActive())
        ApplyRequiredFlags(dataset1, MustGetTable());
    grid1->refresh();
    UpdateSaveActions();
    // The user tried to close during the search. The close is put off to the event loop because it
    // may delete the form, and this callback is still running inside it.
    if (closeAfterSearch_)
        QTimer::singleShot(0, this, &QWidget::close);
}

// ------------------------------------------------------------------ editing

void TfrmReferanseTabellRedigering::SetEditing(bool on) {
    // Called from code, this sets the button, whose toggled signal calls the function again; that
    // second call finds the states equal and does the work. A click on the button comes straight
    // to the work.
    if (btnEnableEditMode->isChecked() != on) {
        btnEnableEditMode->setChecked(on);   // comes back here
        return;
    }
    // Leaving edit mode drops the row being edited. Rows already posted stay pending for Save or
    // Undo.
    if (!on && dataset1->isActive())
        dataset1->cancel();
    dataset1->setReadOnly(!on);
    grid1->setEditing(on);
    navigator->updateButtons();
}

void TfrmReferanseTabellRedigering::acNyRadExecute() {
    // Must come first, as the dataset is read-only outside edit mode and would not take an insert.
    SetEditing(true);
    grid1->setFocus();
    dataset1->insert();
}

void TfrmReferanseTabellRedigering::dataset1NewRecord() {
    // Lets the opener of the editor fill in a new row; without a callback the row stays as the
    // dataset made it.
    if (newRecordCode_)
        newRecordCode_(newRecordData_, dataset1);
}

// The row being edited is posted first so that the commit includes it. If the post raises an
// error, nothing is committed.
void TfrmReferanseTabellRedigering::acLagreExecute() {
    if (dataset1->isActive())
        dataset1->post();
    services_->Commit();
    UpdateSaveActions();
}

// Edits not posted are dropped first: the refresh would post them again.
void TfrmReferanseTabellRedigering::acAngreExecute() {
    if (dataset1->isActive())
        dataset1->cancel();
    services_->Rollback();
    // After the rollback the rows on screen may show values that no longer exist, so they are read
    // again.
    if (dataset1->isActive())
        dataset1->refresh();
    UpdateSaveActions();
}

void TfrmReferanseTabellRedigering::UpdateSaveActions() {
    // The order of the tests matters: there are no services while the form is being built, and
    // during a search the session is busy and is not asked.
    const bool pending = services_ && !Searching() && services_->HasPendingChanges(this, true);
    acLagre->setEnabled(pending);
    acAngre->setEnabled(pending);
}

void TfrmReferanseTabellRedigering::btnTellAntallClick() {
    // Counted on the meta controller's connection. When the editor has a cloned one, rows it has
    // posted but not saved are not in the number.
    const QString count = metaController_->GetDBServices()->SelectString(
        QStringLiteral("SELECT COUNT(*) FROM ") + MustGetTable()->GetQualifiedName(), QString());
    ZylShowMessage(QStringLiteral("Antall rader i tabellen: ") + count);
}

// ------------------------------------------------------------------ merging

void TfrmReferanseTabellRedigering::btnDestinasjonClick() {
    // Collects the current row as a readable line without ROWID and empty fields: values 12, empty
    // and Oslo become "12 | Oslo".
    QStringList texts;
    for (int f = 0; f < dataset1->fieldCount(); ++f) {
        const platform::Field* field = dataset1->field(f);
        if (field->isRowId())
            continue;
        const QString text = field->asString();
        if (!text.isEmpty())
            texts << text;
    }
    txtDestinasjon->setText(texts.join(QStringLiteral(" | ")));
    // Cleared before the checks, so if one of them fails no earlier destination remains and a
    // merge is refused.
    destination_ = QVariant();
    TZylMetaData_Table* table = GetTable();
    if (!table)
        throw platform::Exception(QStringLiteral(
            "Fant ikke igjen referansetabellen. Denne feilen bør kun hende svært sjelden. Hvis den hender ofte,  ta "
            "kontakt med support!"));
    if (!table->HasPrimaryKey())
        ZylInternalError(QStringLiteral("Referansetabellen må ha en primærnøkkel (med nøyaktig ett felt) (i Skjema__tabell)"),
                         QStringLiteral("btnDestinasjonClick"));
    if (table->Key().GetFieldCount() != 1)
        ZylInternalError(QStringLiteral("Referansetabellen må ha en primærnøkkel med nøyaktig ett felt (i Skjema__tabell)"),
                         QStringLiteral("btnDestinasjonClick"));
    // The merge needs the key value alone; the text in the box is for the user.
    destination_ = dataset1->fieldByName(table->Key().GetFieldName(0))->value();
}

void TfrmReferanseTabellRedigering::btnSlaaSammenClick() {
    if (destination_.isNull())
        throw platform::Exception(QStringLiteral("Du må først velge destinasjon!"));
    // The answer is the index of the button: 0 is Yes, and any other result leaves the data
    // untouched.
    if (ZylMessageBox(ZylMessageType::Confirmation, {},
                      QStringLiteral("Er du sikker på at du ønsker å slå sammen disse?\r\n\r\n"
                                     "(Dette er en temmelig drastisk operasjon!)"),
                      {ZylButtonYes(), ZylButtonNo(), ZylButtonCancel()}, 0, 2)
        != 0)
        return;
    TZylMetaData_Table* table = MustGetTable();
    if (!table->HasPrimaryKey())
        throw platform::Exception(
            QStringLiteral("Tabellen har ingen primærnøkkel. Dette er trolig en intern feil. Kontakt support"));
    // The ids are read from one key field, so a composite key cannot be used.
    if (table->Key().GetFieldCount() != 1)
        throw platform::Exception(QStringLiteral("Tabellens primærnøkkel må ha nøyaktig ett felt for at denne operasjonen "
                                                 "skal virke. Men den har: %1 felter. Dette er trolig en intern feil. "
                                                 "Kontakt support")
                                      .arg(table->Key().GetFieldCount()));
    TStringList ids;
    // Gathers the key values of the selected rows; these are the rows to be merged into the
    // destination.
    L1ExpressGrid_AddIDsOfSelectedRecords(grid1, table->Key().GetFieldName(0), ids);
    QStringList sources;
    for (int i = 0; i < ids.count(); ++i)
        sources << ids[i];
    // Runs on the editor's own services, together with its other changes. Nothing is committed
    // here, so the rows are read again and the state of Save and Undo is worked out anew.
    metaController_->ExecuteMergeEntities(services_, tableId_, &sources, destination_.toString());
    dataset1->refresh();
    UpdateSaveActions();
}

// ------------------------------------------------------------------ dragging

TZylTableObjectsDragObject* TfrmReferanseTabellRedigering::grid1StartDrag() {
    TZylMetaData_Table* table = MustGetTable();
    // The form keeps ownership. The returned pointer is valid until the next drag replaces the
    // object or the form is destroyed.
    drag_ = std::make_unique<TZylTableObjectsDragObject>(grid1, table);
    // The ids are collected when the drag starts, so a later change of selection does not alter
    // what is being dragged.
    L1ExpressGrid_AddIDsOfSelectedRecords(grid1, table->PrimaryKeyFieldName(), *drag_->GetObjectIDs());
    return drag_.get();
}

bool TfrmReferanseTabellRedigering::eventFilter(QObject* watched, QEvent* event) {
    if (watched != grid1->viewport())
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Remembers where a possible drag began. The point (-1, -1) means that none is prepared,
        // and a press with another button sets it too.
        pressedAt_ = mouse->button() == Qt::LeftButton ? mouse->position().toPoint() : QPoint(-1, -1);
    } else if (event->type() == QEvent::MouseMove && pressedAt_.x() >= 0) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A drag starts when the left button is still down, no cell is being edited and the
        // pointer has moved far enough. The distance is the sum of both directions: with a limit
        // of 10, a move of 6 across and 5 down gives 11 and starts it.
        if (mouse->buttons().testFlag(Qt::LeftButton) && !grid1->editingCell()
            && (mouse->position().toPoint() - pressedAt_).manhattanLength() > QApplication::startDragDistance()
            && MustGetTable()->HasPrimaryKey()) {
            // Reset before the drag begins, so further mouse moves do not start a second one.
            pressedAt_ = {-1, -1};
            handled([this] { platform::DragEngine::instance().start(grid1StartDrag()); });
            // The move is used up here, so the grid does not also treat it as its own.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ------------------------------------------------------------------ closing

bool TfrmReferanseTabellRedigering::FormCloseQuery() {
    // A running search is broken; the window closes once its completion has run.
    if (Searching()) {
        // Remembered for SearchCompleted, which closes the window again; this attempt is refused.
        closeAfterSearch_ = true;
        dataset1->session()->breakExecution();
        return false;
    }
    if (!dataset1->isActive())
        return true;
    // Turns an edit in progress into a pending change, so that the question below covers it. If
    // the row cannot be posted, the error reaches closeEvent and the window stays open.
    dataset1->post();
    if (services_->HasPendingChanges(this, true)) {
        // Yes commits and no rolls back. If either raises an error, the close is given up.
        if (ZylConfirmYesNoCancel(QStringLiteral("Lagre endringer?")))
            acLagreExecute();
        else
            acAngreExecute();
    }
    return true;
}

void TfrmReferanseTabellRedigering::closeEvent(QCloseEvent* event) {
    // Stays false when FormCloseQuery ends in an exception, since handled catches it before the
    // assignment; the window then stays open with its data.
    bool close = false;
    handled([&] { close = FormCloseQuery(); });
    if (close)
        event->accept();
    else
        event->ignore();
}
