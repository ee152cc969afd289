/*
 * Shows one metadata table in a window where the user searches, looks through the result and views
 * single objects. The search inspector and the column tree feed the query builder, whose SQL is
 * opened in a worker thread; SearchCompleted then builds the grid's columns and gives the window
 * back. Much of the rest depends on keyField_, which is cleared before each search and stays null
 * when the layout does not select the table's single primary key. One session carries the
 * searches, so a second one is refused while the first runs, and closing waits for it.
 */
#include "shell/Forms/ZYLF_FObjektRedigering.h"

#include "foundation/L1DebugWindow.h"
#include "foundation/L1ExpressGrid.h"
#include "foundation/L1StringList.h"
#include "foundation/L1Utils.h"
#include "foundation/L1WaitCursor.h"
#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_DOABasis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylControlDisabler.h"
#include "foundation/ZylDataSetThread.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridGroupPanel.h"
#include "foundation/ZylImageList.h"
#include "foundation/ZylInspector.h"
#include "foundation/ZylMessage.h"
#include "foundation/ZylObjectViewer.h"
#include "foundation/ZylWait.h"
#include "foundation/ZylMainMdiArea.h"
#include "platform/DataSet.h"
#include "platform/DatabaseError.h"
#include "platform/Field.h"
#include "platform/Session.h"
#include "schema/Fra_ObjectViewer.h"
#include "schema/D_ZYL_ExpressGridExport.h"
#include "schema/ZYL_BrowseTableArguments.h"
#include "schema/ZYL_ExpressGrid.h"
#include "schema/ZYL_FieldLayout.h"
#include "schema/ZYL_FieldLayoutEditor.h"
#include "schema/ZYL_FieldLayoutStore.h"
#include "schema/ZYL_GraphicSymbols.h"
#include "schema/ZYL_InSubQueryValue.h"
#include "schema/ZYL_KeyOrderedSQL.h"
#include "schema/ZYL_MetaController.h"
#include "schema/Zyl_Actions.h"
#include "schema/ZYL_MetaData.h"
#include "schema/ZYL_MetaDataField.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_QueryConstraints.h"
#include "schema/ZYL_QueryInspector.h"
#include "schema/ZYL_QuerySystem_Imp.h"
#include "schema/ZYL_SQLText.h"
#include "schema/F_SearchTreeLayoutEditor.h"
#include "schema/ZYL_SearchTreeLayout.h"
#include "schema/ZYL_TableObjectIterators.h"
#include "shell/Forms/ZYLF_FMain.h"
#include "shell/Units/ZYL_Application.h"
#include "shell/Units/ZYL_ListQuery.h"
#include "shell/Units/ZYL_ObjectViewerBrowser.h"
#include "shell/Units/ZylApplication.h"
#include "shell/Units/ZylShellResources.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScopeGuard>
#include <QSplitter>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QWheelEvent>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

using platform::Exception;

namespace {

// These two texts stand at positions 0 and 1 of the sort box. ApplySortOrder, LoadLayout and
// StoreLayoutEditor go by the positions, so fields have to come after them.
const QString kNoSort = QStringLiteral("...ingen...");
const QString kPrimaryKeySort = QStringLiteral("...primærnøkkel...");
// The search layout box's fixed first entry, stored with id 0, which ApplySearchLayout takes as
// the full tree.
const QString kFullSearchTree = QStringLiteral("..Fullt søketre..");

// Value cells of the search inspector: grey, pick rows a pale yellow.
const QColor kValueColour(0xDD, 0xDD, 0xDD);
const QColor kPickValueColour(0xF0, 0xF0, 0xDC);

// Gives -1 when nothing is selected. The refresh methods read that as "no choice made yet" and
// fall back on the table's default.
int selectedId(QComboBox* box)
{
    return box->currentIndex() < 0 ? -1 : box->currentData().toInt();
}

// An id that is not in the box gives position -1 from findData, which clears the selection.
void selectId(QComboBox* box, int id)
{
    box->setCurrentIndex(box->findData(id));
}

// A tab bar that asks before the user changes the page.
class TZylVetoTabBar : public QTabBar {
public:
    explicit TZylVetoTabBar(std::function<bool()> changing) : changing_(std::move(changing)) {}

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // The question is asked for a press on another tab alone. When the answer is no the press
        // is swallowed, so the current page stays.
        const int tab = tabAt(event->position().toPoint());
        if (tab >= 0 && tab != currentIndex() && !changing_())
            return;
        QTabBar::mousePressEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        // Asked for every key, before it is known whether the key would change the page.
        if (!changing_())
            return;
        QTabBar::keyPressEvent(event);
    }
    // The wheel would change the page without asking, so it is ignored here.
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }

private:
    std::function<bool()> changing_;
};

// Needed because QTabWidget::setTabBar is protected and can be called only from a derived class.
class TZylPageControl : public QTabWidget {
public:
    TZylPageControl(QWidget* parent, std::function<bool()> changing) : QTabWidget(parent)
    {
        // Qt wants the tab bar replaced before the first tab is added, hence in the constructor.
        setTabBar(new TZylVetoTabBar(std::move(changing)));
    }
};

} // namespace

// ------------------------------------------------------------------- opening

TfrmObjektRedigering* TfrmObjektRedigering::BrowseTable(TZYL_MetaController* metaController,
                                                        const zyl::Ref<IZylBrowseTableArguments>& arguments)
{
    const zyl::Ref<IZylWait> wait = TZylWaitManager::Wait();
    L1DebugWindow().Print(QStringLiteral("BrowseTable"));
    ZYL_ASSERT(arguments);
    ZYL_ASSERT(metaController);
    ZYL_ASSERT(metaController->MetaData());
    ZYL_ASSERT(metaController->GetDBServices());
    TZylMetaData_Table* table = arguments->GetTable();
    ZYL_ASSERT(table);
    // Services given by the caller are used as they are. Otherwise the window gets a cloned
    // connection, so its searches do not occupy the controller's own.
    zyl::Ref<IZylDBServices> services = arguments->GetDBServices();
    if (!services)
        services = metaController->GetDBServices()->CloneConnection();
    // Lock waits and roles are settled on the connection before the form is created and starts to
    // read through it.
    LimitLockWaits(services.get());
    EnableRolesForMetaTable(services.get(), table);

    // Until setup is done nobody else owns the form, so a failure deletes it here and passes the
    // exception on. Afterwards it deletes itself on closing.
    auto* form = new TfrmObjektRedigering(table, services);
    try {
        form->InternalBrowseTable(metaController, arguments);
        form->FillOperationsOnRowsMenu();
    } catch (...) {
        delete form;
        throw;
    }
    // The filter lets eventFilter see mouse presses on the sub-window's frame. Without a
    // sub-window the form is simply shown.
    if (QMdiSubWindow* subWindow = ZylShowMdiChild(form))
        subWindow->installEventFilter(form);
    form->show();
    return form;
}

// Keeps the table's id instead of its pointer, and GetTable looks the table up when it is needed.
// The dataset is set up before createControls, which hands it to the grid's data source.
TfrmObjektRedigering::TfrmObjektRedigering(TZylMetaData_Table* table, const zyl::Ref<IZylDBServices>& services)
    : tableId_(table->TableID()), services_(services)
{
    setObjectName(QStringLiteral("frmObjektRedigering"));
    // Closing destroys the window, so the pointers that BrowseTable and BrowseList return are good
    // only while it is open.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(735, 515);
    // The clone reads in the table's schema before anything reads through it.
    if (!table->Schema().isEmpty())
        if (const zyl::Ref<IZylOracleDBServices> oracle = zyl::queryInterface<IZylOracleDBServices>(services_))
            oracle->SetCurrentSchema(table->Schema());
    OracleDataSet1 = new platform::DataSet(this);
    OracleDataSet1->setObjectName(QStringLiteral("OracleDataSet1"));
    OracleDataSet1->setQueryAllRecords(false);
    services_->AssignConnectionTo(OracleDataSet1);
    // Rows taken into or out of the list are the window's own bookkeeping: posting them
    // must not commit what the viewer keeps open on the same session.
    OracleDataSet1->setCommitOnPost(false);
    OracleDataSet1->setApplyRecordHandler(
        [this](platform::DataSet*, char action, bool& applied) { OracleDataSet1ApplyRecord(action, applied); });
    createControls();
    SetupImages();
    browser_ = zyl::Ref<IZYLObjectViewerBrowser>(static_cast<IZYLObjectViewerBrowser*>(new TZylObjectViewerBrowser(this)));
}

void TfrmObjektRedigering::createControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    acExecuteSearch = new QAction(QStringLiteral("Utfør søk"), this);
    acExecuteSearch->setShortcut(Qt::Key_F5);
    // F5 acts in the window that holds the focus, so several open table windows can each use it.
    // For this the action must also be added to the window itself, as is done below.
    acExecuteSearch->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    acClearSearchValues = new QAction(QStringLiteral("Blank søk"), this);
    acTerminateQuery = new QAction(QStringLiteral("Stopp"), this);
    acTerminateQuery->setEnabled(false);
    acAdjustColumnsWidth = new QAction(QStringLiteral("Tilpass kolonnebredder"), this);
    addAction(acExecuteSearch);
    connect(acExecuteSearch, &QAction::triggered, this, [this] { ZylHandled([this] { acExecuteSearchExecute(); }); });
    connect(acClearSearchValues, &QAction::triggered, this,
            [this] { ZylHandled([this] { acClearSearchValuesExecute(); }); });
    connect(acTerminateQuery, &QAction::triggered, this, [this] { ZylHandled([this] { acTerminateQueryExecute(); }); });
    connect(acAdjustColumnsWidth, &QAction::triggered, this, [this] {
        ZylHandled([this] {
            // Group mode goes on first, as it loads all rows, so the widths are fitted with the
            // whole result at hand.
            L1ExpressGrid_SetGroupMode(grid1, true);
            L1ExpressGrid_ApplyBestFitAll(grid1);
        });
    });

    acSaveSelectedAsHTML = new QAction(QStringLiteral("Lagre markerte rader som HTML..."), this);
    acSaveAllAsHTML = new QAction(QStringLiteral("Lagre alle rader som HTML..."), this);
    acSaveSelectedAsXLS = new QAction(QStringLiteral("Lagre markerte rader som Excel-fil..."), this);
    acSaveAllAsXLS = new QAction(QStringLiteral("Lagre alle rader som Excel-fil..."), this);
    // Binds one action to a file format and a choice of rows. The connected function copies the
    // two flags, since it is called long after this one has returned; the inner one may use
    // references because it runs at once.
    const auto exportAction = [this](QAction* action, bool html, bool all) {
        connect(action, &QAction::triggered, this, [this, html, all] {
            ZylHandled([&] {
                html ? gridExport()->SaveGridAsHTML(grid1, all) : gridExport()->SaveGridAsExcel(grid1, all);
            });
        });
    };
    exportAction(acSaveSelectedAsHTML, true, false);
    exportAction(acSaveAllAsHTML, true, true);
    exportAction(acSaveSelectedAsXLS, false, false);
    exportAction(acSaveAllAsXLS, false, true);

    // The window shows its menus itself; in the main window they stand in its menu bar
    // while the window is active (group 40, before "&Vindu").
    menuBar_ = new QMenuBar(this);
    QMenu* searchMenu = menuBar_->addMenu(QStringLiteral("Søk"));
    searchMenu->addAction(acExecuteSearch);
    searchMenu->addSeparator();
    searchMenu->addAction(acAdjustColumnsWidth);
    QMenu* exportMenu = menuBar_->addMenu(QStringLiteral("Eksportere resultat"));
    exportMenu->addAction(acSaveSelectedAsHTML);
    exportMenu->addAction(acSaveAllAsHTML);
    exportMenu->addAction(acSaveSelectedAsXLS);
    exportMenu->addAction(acSaveAllAsXLS);
    layout->setMenuBar(menuBar_);
    for (QMenu* offered : {searchMenu, exportMenu}) {
        // The property marks the menu for the main window, and adding its action to this window
        // makes it reachable through the window's action list.
        offered->menuAction()->setProperty(kZylMenuGroupProperty, kZylMergedMenuGroup);
        addAction(offered->menuAction());
    }
    CreateReportMenu();

    Header1 = new QLabel(this);
    Header1->setObjectName(QStringLiteral("Header1"));
    Header1->setContentsMargins(6, 3, 6, 3);
    layout->addWidget(Header1);

    // Page 0 is the search page, and page 1 is the viewer's as long as view mode 0 lasts.
    // IsSearchPageActive, ShowViewerPage and UpdateViewerPageCaption count on these positions.
    PageControl2 = new TZylPageControl(this, [this] { return PageControl2Changing(); });
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    layout->addWidget(PageControl2, 1);

    tshTableView = new QWidget;
    tshTableView->setObjectName(QStringLiteral("tshTableView"));
    auto* pageLayout = new QHBoxLayout(tshTableView);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(Qt::Horizontal, tshTableView);
    pageLayout->addWidget(splitter);
    PageControl2->addTab(tshTableView, QStringLiteral("Søking"));

    // Left: the search, the result layouts and the search layouts.
    auto* headerPanel = new QWidget(splitter);
    headerPanel->setObjectName(QStringLiteral("HeaderPanel1"));
    auto* headerLayout = new QVBoxLayout(headerPanel);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget(headerPanel);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    headerLayout->addWidget(PageControl1);

    auto* searchPage = new QWidget;
    // The search page carries the query to other windows of the table.
    Panel3 = searchPage;
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto* searchLayout = new QVBoxLayout(searchPage);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    auto* toolBar = new QToolBar(searchPage);
    toolBar->addAction(acExecuteSearch);
    toolBar->addAction(acClearSearchValues);
    toolBar->addSeparator();
    toolBar->addAction(acTerminateQuery);
    acVisningsmodus = new QAction(QStringLiteral("Visningsmodus"), this);
    acVisningsmodus->setCheckable(true);
    acVisningsmodus->setToolTip(
        QStringLiteral("Visningsmodus (tabell og objekt samtidig, eller på hver sin \"flik\")"));
    toolBar->addSeparator();
    toolBar->addAction(acVisningsmodus);
    toolBar->widgetForAction(acVisningsmodus)->setObjectName(QStringLiteral("btnVisningsModus"));
    // A checkable action has already changed its state when this signal comes. SetVisningsmodus
    // therefore sets the check mark itself, also when the change is refused.
    connect(acVisningsmodus, &QAction::triggered, this, [this] { ZylHandled([this] { acVisningsmodusExecute(); }); });
    // The tool bar creates the button when the action is added, so it can be fetched only now.
    // StartSearch hands it to the disabler, because Stopp has to work while a search runs.
    btnTerminateQuery = toolBar->widgetForAction(acTerminateQuery);
    btnTerminateQuery->setObjectName(QStringLiteral("btnTerminateQuery"));
    searchLayout->addWidget(toolBar);
    dxInspector1 = new TZylInspector(searchPage);
    dxInspector1->setObjectName(QStringLiteral("dxInspector1"));
    searchLayout->addWidget(dxInspector1, 1);
    PageControl1->addTab(searchPage, QStringLiteral("Søke"));

    auto* resultPage = new QWidget;
    auto* resultLayout = new QVBoxLayout(resultPage);
    cboLayout = new QComboBox(resultPage);
    cboLayout->setObjectName(QStringLiteral("cboLayout"));
    resultLayout->addWidget(cboLayout);
    acDeleteLayout = new QAction(QStringLiteral("Slette"), this);
    acSetAsDefault = new QAction(QStringLiteral("Bruk som default"), this);
    acRefreshResultlayoutList = new QAction(QStringLiteral("Oppfrisk"), this);
    acRefreshResultlayoutList->setToolTip(QStringLiteral("Oppfrisker listen over resultatoppsett"));
    auto* layoutButtons = new QToolBar(resultPage);
    QAction* save = layoutButtons->addAction(QStringLiteral("Lagre"));
    QAction* saveAs = layoutButtons->addAction(QStringLiteral("Lagre som..."));
    layoutButtons->addAction(acDeleteLayout);
    layoutButtons->addAction(acSetAsDefault);
    layoutButtons->addAction(acRefreshResultlayoutList);
    resultLayout->addWidget(layoutButtons);
    connect(save, &QAction::triggered, this, [this] { ZylHandled([this] { btnSaveLayoutClick(); }); });
    connect(saveAs, &QAction::triggered, this, [this] { ZylHandled([this] { btnSaveLayoutAsClick(); }); });
    connect(acDeleteLayout, &QAction::triggered, this, [this] { ZylHandled([this] { acDeleteLayoutExecute(); }); });
    connect(acSetAsDefault, &QAction::triggered, this, [this] { ZylHandled([this] { acSetAsDefaultExecute(); }); });
    connect(acRefreshResultlayoutList, &QAction::triggered, this, [this] { ZylHandled([this] { RefreshLayoutList(true); }); });
    chkUseOuterJoins = new QCheckBox(QStringLiteral("Vis alle"), resultPage);
    chkUseOuterJoins->setChecked(true);
    chkUseOuterJoins->setToolTip(QStringLiteral("Ta med alle relevante rader i søkeresultatet, såkalt \"ytre joins\""));
    resultLayout->addWidget(chkUseOuterJoins);
    cboSortering = new QComboBox(resultPage);
    cboSortering->setObjectName(QStringLiteral("cboSortering"));
    cboSortering->setToolTip(QStringLiteral("Hva man evt. ønsker søkeresultatet sortert på"));
    resultLayout->addWidget(cboSortering);
    treelistColumns = new QTreeWidget(resultPage);
    treelistColumns->setObjectName(QStringLiteral("treelistColumns"));
    treelistColumns->setColumnCount(3);
    treelistColumns->setHeaderLabels({QStringLiteral("Kolonne"), QStringLiteral("Vise"), QStringLiteral("Sortering")});
    resultLayout->addWidget(treelistColumns, 1);
    PageControl1->addTab(resultPage, QStringLiteral("Resultatoppsett"));
    // The activated signal comes from the user's choice and not from code, so refilling the box or
    // setting its position does not load a layout. The search layout box uses the same signal.
    connect(cboLayout, &QComboBox::activated, this, [this] { ZylHandled([this] { cboLayoutChange(); }); });

    auto* searchLayoutPage = new QWidget;
    auto* searchLayoutLayout = new QVBoxLayout(searchLayoutPage);
    cboSearchLayout = new QComboBox(searchLayoutPage);
    cboSearchLayout->setObjectName(QStringLiteral("cboSearchLayout"));
    searchLayoutLayout->addWidget(cboSearchLayout);
    acSetAsDefaultSearchTreeLayout = new QAction(QStringLiteral("Bruk som default"), this);
    acSetAsDefaultSearchTreeLayout->setToolTip(
        QStringLiteral("Setter valgt (i komboboks) søkeoppsett som default/standard"));
    acRefreshSearchTreeLayoutList = new QAction(QStringLiteral("Oppfrisk"), this);
    acRefreshSearchTreeLayoutList->setToolTip(QStringLiteral("Oppfrisker listen over søkeoppsett"));
    acEditSearchTreeLayouts = new QAction(QStringLiteral("Rediger søkeoppsett"), this);
    auto* searchLayoutButtons = new QToolBar(searchLayoutPage);
    searchLayoutButtons->addAction(acSetAsDefaultSearchTreeLayout);
    searchLayoutButtons->addAction(acRefreshSearchTreeLayoutList);
    searchLayoutButtons->addAction(acEditSearchTreeLayouts);
    searchLayoutLayout->addWidget(searchLayoutButtons);
    connect(acSetAsDefaultSearchTreeLayout, &QAction::triggered, this,
            [this] { ZylHandled([this] { acSetAsDefaultSearchTreeLayoutExecute(); }); });
    connect(acRefreshSearchTreeLayoutList, &QAction::triggered, this,
            [this] { ZylHandled([this] { RefreshSearchLayoutList(true); }); });
    connect(acEditSearchTreeLayouts, &QAction::triggered, this,
            [this] { ZylHandled([this] { acEditSearchTreeLayoutsExecute(); }); });
    searchLayoutLayout->addStretch(1);
    PageControl1->addTab(searchLayoutPage, QStringLiteral("Søkeoppsett"));
    connect(cboSearchLayout, &QComboBox::activated, this, [this] { ZylHandled([this] { cboSearchLayoutChange(); }); });

    // Right: the result grid, and below it the viewer in view mode 1.
    pnlRightSide = new QWidget(splitter);
    pnlRightSide->setObjectName(QStringLiteral("pnlRightSide"));
    auto* rightLayout = new QVBoxLayout(pnlRightSide);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    DataSource1 = new TZylDataSource(this);
    DataSource1->setDataSet(OracleDataSet1);
    grid1 = new TZylGrid(pnlRightSide);
    grid1->setObjectName(QStringLiteral("grid1"));
    grid1->setDataSource(DataSource1);
    grid1->setMultiSelect(true);
    rightLayout->addWidget(grid1->groupPanel());
    rightLayout->addWidget(grid1, 1);
    btnGroupMode = new QAction(QStringLiteral("Sortering/Gruppering"), this);
    btnGroupMode->setObjectName(QStringLiteral("btnGroupMode"));
    btnGroupMode->setCheckable(true);
    btnGroupMode->setToolTip(QStringLiteral("Laster alle poster inn i minnet, og lar deg gruppere/sortere"));
    toolBar->addAction(btnGroupMode);
    connect(btnGroupMode, &QAction::triggered, this,
            [this](bool on) { ZylHandled([&] { L1ExpressGrid_SetGroupMode(grid1, on); }); });
    acExpandAllNodes = new QAction(QStringLiteral("Ekspander alle"), this);
    acCollapseAllNodes = new QAction(QStringLiteral("Kollaps alle"), this);
    connect(acExpandAllNodes, &QAction::triggered, this, [this] { ZylHandled([this] { grid1->expandAll(); }); });
    connect(acCollapseAllNodes, &QAction::triggered, this, [this] { ZylHandled([this] { grid1->collapseAll(); }); });
    grid1->addAction(acExpandAllNodes);
    grid1->addAction(acCollapseAllNodes);
    grid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The button follows the grid's real state and not its own click, because each search also
    // switches group mode off. Both conditions must hold before expanding and collapsing are
    // offered.
    const auto groupModeUpdate = [this] {
        const bool groupMode = grid1->groupPanelVisible() && grid1->loadAllRecords();
        btnGroupMode->setChecked(groupMode);
        acExpandAllNodes->setEnabled(groupMode);
        acCollapseAllNodes->setEnabled(groupMode);
    };
    connect(grid1, &TZylGrid::groupModeChanged, this, groupModeUpdate);
    // Called once by hand, since the signal has not yet come and the three actions need a starting
    // state.
    groupModeUpdate();
    for (const auto& [action, picture] :
         {std::pair{acExecuteSearch, "search"}, {acClearSearchValues, "clearsearch"}, {acTerminateQuery, "stopsearch"},
          {acVisningsmodus, "viewmode"}, {btnGroupMode, "groupmode"}, {save, "savelayout"}, {saveAs, "savelayoutas"},
          {acDeleteLayout, "deletelayout"}, {acSetAsDefault, "defaultlayout"},
          {acRefreshResultlayoutList, "refreshlayouts"}, {acSetAsDefaultSearchTreeLayout, "defaultsearchlayout"},
          {acRefreshSearchTreeLayoutList, "refreshsearchlayouts"}, {acEditSearchTreeLayouts, "editsearchlayouts"}})
        action->setIcon(ZylToolBarPicture(QString::fromLatin1(picture)));
    pnlViewer = new QWidget(pnlRightSide);
    pnlViewer->setObjectName(QStringLiteral("pnlViewer"));
    auto* viewerLayout = new QVBoxLayout(pnlViewer);
    viewerLayout->setContentsMargins(0, 0, 0, 0);
    // Height zero hides the viewer's panel until SetVisningsmodus moves the viewer into it.
    pnlViewer->setFixedHeight(0);
    rightLayout->addWidget(pnlViewer);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({209, 526});

    ChangeNodeTimer = new QTimer(this);
    ChangeNodeTimer->setSingleShot(true);
    ChangeNodeTimer->setInterval(100);
    connect(ChangeNodeTimer, &QTimer::timeout, this, [this] { ZylHandled([this] { ChangeNodeTimerTimer(); }); });
    // Connects to the selection model the grid has at this point. Giving the view another model
    // replaces its selection model, so the connection would then have to be made again.
    connect(grid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { grid1ChangeNode(); });
    connect(grid1, &QAbstractItemView::doubleClicked, this, [this] { ZylHandled([this] { grid1DblClick(); }); });
    SetupActionHandlers();
    SetupDragDrop();
}

// Opens the list's table as an ordinary window first, because ShowList needs the builder and the
// inspector that BrowseTable sets up. The empty services in the arguments lead to a connection of
// the window's own.
TfrmObjektRedigering* TfrmObjektRedigering::BrowseList(TZYL_MetaController* metaController,
                                                       const zyl::Ref<IZylDBList>& list)
{
    ZYL_ASSERT(metaController);
    ZYL_ASSERT(metaController->MetaData());
    ZYL_ASSERT(list);
    TZylMetaData_Table* table = metaController->MetaData()->FindTableByID(list->GetTableID());
    if (!table)
        throw Exception(QStringLiteral("Fant ikke tilhørende tabell"));
    TfrmObjektRedigering* form = BrowseTable(
        metaController, zyl::Ref<IZylBrowseTableArguments>(new TZylBrowseTableArguments(table, {})));
    form->ShowList(metaController, list);
    return form;
}

// Turns an open table window into the window of a list. Keeping the list in openList_ also changes
// later steps: new searches of picked and SQL lists stay inside the list, and a deleted row is
// taken out of the list.
void TfrmObjektRedigering::ShowList(TZYL_MetaController* metaController, const zyl::Ref<IZylDBList>& list)
{
    ZYL_ASSERT(metaController);
    ZYL_ASSERT(builder_);
    ZYL_ASSERT(inspector_);
    ZYL_ASSERT(list);
    openList_ = list;
    // A green header marks a list, where InternalBrowseTable gives a plain table a blue one.
    Header1->setStyleSheet(QStringLiteral(
        "QLabel { color: white; font-weight: bold; "
        "background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #008000, stop:1 #FFFFFF); }"));
    if (!list->GetName().isEmpty()) {
        Header1->setText(list->GetName());
        setWindowTitle(list->GetName());
    }
    switch (list->GetQueryKind()) {
    case lqkPicked:
    case lqkSql:
        // Both kinds are searched through a sub-query of object ids. The inspector's values are
        // left out at opening; a search the user starts later from the window includes them.
        SearchInSubQuery(ZylListObjectIdSql(list->GetListID(), list->GetQuery(), nullptr), false);
        break;
    case lqkQueryXml: {
        const QString query = list->GetQuery().trimmed();
        if (query.isEmpty())
            throw Exception(QStringLiteral("Lista skulle vært definert via en XML query, men var tom."));
        // The order matters. The query goes into the builder and from there into the inspector,
        // because the search that follows stores the inspector's values in the builder again and
        // would otherwise run without the list's conditions.
        builder_->LoadFromXML(query);
        inspector_->LoadSearchValues(builder_.get());
        acExecuteSearchExecute();
        break;
    }
    default:
        ZylInternalError(QStringLiteral("Ukjent listetype: %1").arg(list->GetQueryKind()),
                         QStringLiteral("TfrmObjektRedigering.ShowList"));
    }
}

// Icons are optional: a missing provider, image list or symbol leaves the tab without one. The
// viewer's page does not exist yet, so its image index is kept in viewerPageImage_ for
// UpdateViewerPageCaption.
void TfrmObjektRedigering::SetupImages()
{
    const zyl::Ref<IZylGraphicSymbolProvider> provider = ZylGraphicSymbolProvider();
    if (!provider)
        return;
    const zyl::Ref<IZylImageList> images = provider->FindImageList(QStringLiteral("16x16"), false);
    if (!images)
        return;
    TImageList* list = images->GetImageList();
    // Gives -1 for a symbol that is not found, the value that the later checks take as no icon.
    auto iconOf = [&](const QString& symbolName) {
        const zyl::Ref<IZYLGraphicSymbol> symbol = provider->FindSymbol(symbolName, false);
        return symbol ? images->FindImageIndex(symbol.get(), false) : -1;
    };
    const int searchImage = iconOf(QStringLiteral("Metabasen#Soek"));
    if (searchImage >= 0)
        PageControl2->setTabIcon(0, list->Icon(searchImage));
    // Goes to the current metadata directly. GetTable cannot be used here, as it requires
    // metaController_, which InternalBrowseTable sets after the constructor has finished.
    TZylMetaData_Table* table = ZylCurrentMetaData() ? ZylCurrentMetaData()->FindTableByID(tableId_) : nullptr;
    if (table)
        viewerPageImage_ = iconOf(table->GetObjectTypeKey());
}

void TfrmObjektRedigering::InternalBrowseTable(TZYL_MetaController* metaController,
                                               const zyl::Ref<IZylBrowseTableArguments>& arguments)
{
    L1DebugWindow().Print(QStringLiteral("InternalBrowseTable"));
    // Hands the browser back through the arguments, so whoever made them can reach this window.
    arguments->SetBrowser(browser_);
    // Controller and table id have to be set before the first GetTable call, which asserts on
    // both.
    metaController_ = metaController;
    tableId_ = arguments->GetTable()->TableID();
    TZylMetaData_Table* table = GetTable();
    setWindowTitle(table->DisplayName());
    Header1->setText(table->DisplayName());
    Header1->setStyleSheet(QStringLiteral(
        "QLabel { color: white; font-weight: bold; "
        "background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #0000FF, stop:1 #FFFFFF); }"));
    // Filled before any layout is loaded, since LoadLayout picks a position or a text from this
    // box. Position 1, the primary key, is the choice until then.
    FillSortComboBox();
    cboSortering->setCurrentIndex(1);
    SetupQuerySystem(table);
    SetupColumnChooser();

    if (TZYLGUIController* guiController = metaController->GUIController()) {
        // There may be no viewer for the table. The window then works without the page, and the
        // methods that need viewer_ check for null.
        viewer_ = guiController->CreateViewer(table, ovsFirst);
        if (viewer_) {
            viewer_->SetBrowser(browser_);
            QWidget* control = viewer_->GetControl();
            ZYL_ASSERT(control);
            // Read before the control goes into the tab, whose layout gives it another size.
            // SetVisningsmodus works out the panel's height from it.
            viewerHeight_ = control->height();
            PageControl2->addTab(control, QString());
            if (PageControl2->count() > 1)
                UpdateViewerPageCaption();
            PageControl2->setCurrentIndex(0);
        }
    }
    // The result layout is loaded at once, but the search layout box is only filled: its layout is
    // applied below, where a failure can be met with the full tree.
    RefreshLayoutList(true);
    RefreshSearchLayoutList(false);
    try {
        ApplySearchLayout(selectedId(cboSearchLayout));
    } catch (const Exception&) {
        // A stored default that cannot be read must not keep the table's window shut.
        ZylHandleCurrentException();
        // Id 0 builds the tree from the table's own node and reads no stored layout, so what
        // failed above is not tried again.
        selectId(cboSearchLayout, 0);
        ApplySearchLayout(0);
    }
    // Added behind the viewer's page, which has to keep position 1.
    AddInfoPage();
    AddReportActions();
    L1DebugWindow().Print(QStringLiteral("InternalBrowseTable"));
}

// Connects the builder, the field layout and the column tree, which all work on the same root
// node. The node is fetched after SetRootTable, and the tree has to be built from it before a
// layout can be loaded into the tree.
void TfrmObjektRedigering::SetupQuerySystem(TZylMetaData_Table* table)
{
    const zyl::Ref<IZYLMetaData> metaData = metaController_->MetaData();
    builder_ = zyl::Ref<IZylQueryBuilder>(new TZylQueryBuilder(metaData, nullptr));
    // RefreshCurrentRecord and FindKeyField deal with the extra ROWID column: it comes before the
    // layout's columns in the result and has to be left out when those are counted.
    builder_->SetIncludeRowID(true);
    inspector_ = zyl::Ref<IZylQueryInspector>(new TZylQueryInspector(services_));
    inspector_->SetInspector(dxInspector1);
    fieldLayout_ = zyl::Ref<IZylMetaData_FieldLayout>(new TZylMetaData_FieldLayout(metaData));
    builder_->SetFieldLayout(fieldLayout_);
    builder_->SetRootTable(table);
    layoutEditor_ = zyl::Ref<IZylFieldLayoutEditor>(new TZylFieldLayoutEditor_DxTreeList(treelistColumns, 2, 1, 0));
    fieldLayout_->SetRootNode(builder_->GetRootNode());
    layoutEditor_->BuildTree(builder_->GetRootNode());
    layoutEditor_->LoadFromLayout(fieldLayout_.get());
    // The image index is checked against the list at both ends, so a table without a usable image
    // leaves the window's icon alone.
    if (TImageList* images = metaController_->SmallImages(); images && table->ImageIndex() >= 0
                                                             && table->ImageIndex() < images->Count())
        setWindowIcon(images->Icon(table->ImageIndex()));
}

// The page is added with an empty title, and this fills in text and icon. Call it only when the
// viewer stands at position 1, for the assertion checks the number of pages but not which page it
// is.
void TfrmObjektRedigering::UpdateViewerPageCaption()
{
    ZYL_ASSERT(PageControl2->count() >= 2);
    PageControl2->setTabText(1, GetTable()->ViewerTabTitle());
    if (viewerPageImage_ != -1)
        if (const zyl::Ref<IZylGraphicSymbolProvider> provider = ZylGraphicSymbolProvider())
            if (const zyl::Ref<IZylImageList> images = provider->FindImageList(QStringLiteral("16x16"), false))
                PageControl2->setTabIcon(1, images->GetImageList()->Icon(viewerPageImage_));
}

// Looks the table up by id on each call, so no pointer into the metadata is kept. A missing table
// fails the assertion, which is why callers use the result without a check.
TZylMetaData_Table* TfrmObjektRedigering::GetTable() const
{
    ZYL_ASSERT(metaController_);
    TZylMetaData_Table* table = metaController_->MetaData()->FindTableByID(tableId_);
    ZYL_ASSERT(table);
    return table;
}

// ------------------------------------------------------------- sort choices

void TfrmObjektRedigering::FillSortComboBox()
{
    // Both fixed entries carry the data 0, so they can be told apart by position alone. The fields
    // follow from position 2 with their ids as data. Ignored fields are left out, so a position in
    // the box does not give a field's index in the table.
    cboSortering->clear();
    cboSortering->addItem(kNoSort, 0);
    cboSortering->addItem(kPrimaryKeySort, 0);
    TZylMetaData_Table* table = GetTable();
    for (int i = 0; i < table->GetFieldCount(); ++i) {
        TZylMetaData_Field* field = table->GetField(i);
        if (!field->GetIgnore())
            cboSortering->addItem(field->GetDisplayName(), field->FieldID());
    }
}

// Passes the sort box's choice to the builder. Position 0 and an empty selection, -1, both mean no
// order; from position 2 the entry's field id is turned into the field's name.
void TfrmObjektRedigering::ApplySortOrder()
{
    const int index = cboSortering->currentIndex();
    if (index <= 0) {
        builder_->SetOrderByMode(IZylQueryBuilder::kOrderByNone);
        return;
    }
    if (index == 1) {
        builder_->SetOrderByMode(IZylQueryBuilder::kOrderByPrimaryKey);
        return;
    }
    TZylMetaData_Field* field = metaController_->MetaData()->FindFieldByID(cboSortering->currentData().toInt());
    ZYL_ASSERT(field);
    builder_->SetOrderByMode(IZylQueryBuilder::kOrderByCustom);
    builder_->SetOrderBy(field->Name());
}

// ------------------------------------------------------------ result layouts

void TfrmObjektRedigering::RefreshLayoutList(bool load)
{
    // The chosen id is remembered over the refill. At first there is none, and the table's default
    // layout is taken, then the first in the list, or nothing if the list is empty. A remembered
    // id that has disappeared leaves the box without a selection, and nothing is loaded.
    const int remembered = selectedId(cboLayout);
    cboLayout->clear();
    TStringList layouts;
    metaController_->GetFieldLayoutManager()->ListForTable(tableId_, &layouts);
    for (int i = 0; i < layouts.count(); ++i)
        cboLayout->addItem(layouts[i], int(layouts.objects(i).toInteger()));
    if (remembered == -1) {
        const int defaultIndex = cboLayout->findData(GetTable()->DefaultFieldLayoutID());
        cboLayout->setCurrentIndex(defaultIndex >= 0 ? defaultIndex : (cboLayout->count() > 0 ? 0 : -1));
    } else
        selectId(cboLayout, remembered);
    if (load && cboLayout->currentIndex() >= 0)
        LoadLayout(selectedId(cboLayout));
}

// Brings a stored layout into fieldLayout_, the column tree, the join box and the sort box, and
// makes it the current one. If no record comes back, everything stays as it was.
void TfrmObjektRedigering::LoadLayout(int layoutId)
{
    const zyl::Ref<IZylMetaData_FieldLayoutInfo> record = metaController_->GetFieldLayoutManager()->Load(layoutId);
    if (!record)
        return;
    try {
        const QString xml = record->GetXML().trimmed();
        if (xml.isEmpty())
            fieldLayout_->GetFields()->Clear();
        else
            fieldLayout_->LoadFromXML(xml);
        // These two are kept in the record beside the XML, so they are set after it has been
        // loaded.
        fieldLayout_->SetShowAll(record->GetShowAll());
        fieldLayout_->SetSortOrder(record->GetSortOrder());
    } catch (const Exception& e) {
        // A layout that cannot be read is replaced by an empty one on the builder's root node, so
        // that the tree can still be filled. The record becomes the current layout all the same.
        ZylShowMessage(QStringLiteral("Problemer under lasting av layout: \r\n\r\n") + e.message());
        fieldLayout_->GetFields()->Clear();
        fieldLayout_->SetRootNode(builder_->GetRootNode());
    }
    L1DebugWindow().Print(QStringLiteral("Layout før innlasting i treet: ") + fieldLayout_->SaveToXML());
    layoutEditor_->LoadFromLayout(fieldLayout_.get());
    currentLayout_ = record;
    chkUseOuterJoins->setChecked(fieldLayout_->GetShowAll());
    // Kinds 0 and 1 equal the box's first two positions. Otherwise the order is stored as the
    // field's display name, so a field that has been renamed since is not found and the primary
    // key is used.
    switch (fieldLayout_->GetSortKind()) {
    case 0:
        cboSortering->setCurrentIndex(0);
        break;
    case 1:
        cboSortering->setCurrentIndex(1);
        break;
    default: {
        const int index = cboSortering->findText(fieldLayout_->GetSortOrder());
        if (index < 0) {
            ZylShowMessage(QStringLiteral("Problemer med å sette Sortering til: '") + fieldLayout_->GetSortOrder()
                           + QStringLiteral("'\r\n\r\nSetter istedet sortering til å være på primærnøkkelen."));
            cboSortering->setCurrentIndex(1);
        } else
            cboSortering->setCurrentIndex(index);
    }
    }
}

// Moves the choices in the tree into fieldLayout_, which each search needs even if no layout has
// been saved, hence the null record. With a record, its contents are updated in memory; storing
// them is left to the manager's Save.
void TfrmObjektRedigering::StoreLayoutEditor(IZylMetaData_FieldLayoutInfo* record)
{
    layoutEditor_->SaveToLayout(fieldLayout_.get());
    const QString xml = fieldLayout_->SaveToXML();
    L1DebugWindow().Print(QStringLiteral("Layout: ") + xml);
    if (!record)
        return;
    record->SetXML(xml);
    record->SetShowAll(chkUseOuterJoins->isChecked());
    const int sort = cboSortering->currentIndex();
    // Positions 0 and 1 get fixed codes instead of their display texts, while a field is stored by
    // the text shown: the field "Navn" is kept as "Navn".
    record->SetSortOrder(sort == 0 ? QStringLiteral(".NONE.")
                                   : sort == 1 ? QStringLiteral(".PK.") : cboSortering->currentText());
}

zyl::Ref<IZylMetaData_FieldLayoutInfo> TfrmObjektRedigering::CurrentLayout() const
{
    return currentLayout_;
}

void TfrmObjektRedigering::btnSaveLayoutClick()
{
    // With no current layout there is nothing to overwrite, so the user is asked for a name.
    if (!currentLayout_) {
        btnSaveLayoutAsClick();
        return;
    }
    StoreLayoutEditor(currentLayout_.get());
    metaController_->GetFieldLayoutManager()->Save(currentLayout_.get());
}

void TfrmObjektRedigering::btnSaveLayoutAsClick()
{
    bool ok = false;
    const QString name = QInputDialog::getText(this, QStringLiteral("Lagre layout"), QStringLiteral("Navn for layout:"),
                                               QLineEdit::Normal, QString(), &ok);
    // The flag tells a cancelled dialog from an empty name, which would look the same in the text.
    if (ok)
        SaveLayoutAs(name);
}

// Saves before the box is refilled, because the list comes from the manager and the new record's
// id must be found in it. The refill does not load anything: that would put the formerly selected
// layout back into the tree.
void TfrmObjektRedigering::SaveLayoutAs(const QString& name)
{
    const zyl::Ref<IZylMetaData_FieldLayoutInfo> record(new TZylMetaData_FieldLayoutInfo);
    record->SetName(name);
    record->SetTableID(tableId_);
    StoreLayoutEditor(record.get());
    metaController_->GetFieldLayoutManager()->Save(record.get());
    currentLayout_ = record;
    RefreshLayoutList(false);
    UpdateComboBoxLayoutSelection();
}

// Both checks guard the caller's order of steps: a current layout must be set and the box refilled
// with it before this is called.
void TfrmObjektRedigering::UpdateComboBoxLayoutSelection()
{
    const QString place = QStringLiteral("TfrmObjektRedigering.UpdateComboBoxLayoutSelection");
    if (!currentLayout_)
        ZylInternalError(QStringLiteral("fCurrentLayoutInfo=nil"), place);
    const int index = cboLayout->findData(currentLayout_->GetID());
    if (index < 0)
        ZylInternalError(QStringLiteral("Fant ikke gjeldende layout i comboboksen"), place);
    cboLayout->setCurrentIndex(index);
}

void TfrmObjektRedigering::acDeleteLayoutExecute()
{
    if (!currentLayout_)
        throw Exception(QStringLiteral("Ingen layout valgt, slettet derfor ingen."));
    if (!L1ConfirmYesNoCancel(QStringLiteral("Er du sikker på at du ønsker å slette dette oppsettet?")))
        return;
    metaController_->GetFieldLayoutManager()->Delete(currentLayout_->GetID());
    // Refilled here and not by RefreshLayoutList, which would remember the deleted id and end
    // without a selection. The first remaining layout is selected and loaded instead.
    cboLayout->clear();
    TStringList layouts;
    metaController_->GetFieldLayoutManager()->ListForTable(tableId_, &layouts);
    for (int i = 0; i < layouts.count(); ++i)
        cboLayout->addItem(layouts[i], int(layouts.objects(i).toInteger()));
    if (cboLayout->count() == 0) {
        // With no layouts left the current one is let go, so the next save asks for a name. The
        // tree keeps its columns.
        currentLayout_.reset();
        return;
    }
    cboLayout->setCurrentIndex(0);
    LoadLayout(selectedId(cboLayout));
}

void TfrmObjektRedigering::acSetAsDefaultExecute()
{
    // Goes by the layout that was last loaded or saved, not by the position of the box.
    if (!currentLayout_) {
        L1ShowInfo(QStringLiteral("Ingen feltutvalg/layout valgt. Kan derfor ikke sette som default."));
        return;
    }
    GetTable()->SetDefaultFieldLayoutID(currentLayout_->GetID());
}

void TfrmObjektRedigering::acSetAsDefaultSearchTreeLayoutExecute()
{
    // An empty selection, -1, is stored as 0, which RefreshSearchLayoutList reads as no default
    // and answers with the full tree.
    GetTable()->SetDefaultSearchLayoutID(qMax(0, selectedId(cboSearchLayout)));
}

void TfrmObjektRedigering::acEditSearchTreeLayoutsExecute()
{
    ShowSearchTreeLayoutEditor(metaController_->MetaData(), GetTable());
}

TdmExpressGridExport* TfrmObjektRedigering::gridExport()
{
    // Created at the first export and kept for the following ones.
    if (!gridExport_)
        gridExport_ = new TdmExpressGridExport(this);
    return gridExport_;
}

void TfrmObjektRedigering::cboLayoutChange()
{
    L1DebugWindow().Print(QStringLiteral("cboLayoutChange, layoutID=%1").arg(selectedId(cboLayout)));
    LoadLayout(selectedId(cboLayout));
}

// ------------------------------------------------------------ search layouts

void TfrmObjektRedigering::RefreshSearchLayoutList(bool apply)
{
    const zyl::Ref<IZylWait> wait = TZylWaitManager::Wait();
    // Works like RefreshLayoutList, but the full tree with id 0 is put in before the stored
    // layouts, so the box is not left empty. A default of 0, or one that is not in the list,
    // selects that entry.
    const int remembered = selectedId(cboSearchLayout);
    cboSearchLayout->clear();
    cboSearchLayout->addItem(kFullSearchTree, 0);
    TStringList layouts;
    TZylMetaData_Table* table = GetTable();
    table->GetSearchLayouts(&layouts);
    for (int i = 0; i < layouts.count(); ++i)
        cboSearchLayout->addItem(layouts[i], int(layouts.objects(i).toInteger()));
    if (remembered == -1) {
        const int defaultIndex =
            table->DefaultSearchLayoutID() != 0 ? cboSearchLayout->findData(table->DefaultSearchLayoutID()) : -1;
        cboSearchLayout->setCurrentIndex(defaultIndex >= 0 ? defaultIndex : 0);
    } else
        selectId(cboSearchLayout, remembered);
    if (apply && cboSearchLayout->currentIndex() >= 0)
        ApplySearchLayout(selectedId(cboSearchLayout));
}

// Replaces the inspector's rows with those of a stored layout, or for id 0 with a tree made from
// the builder's root node. If reading fails, the exception leaves before the inspector is touched.
void TfrmObjektRedigering::ApplySearchLayout(int layoutId)
{
    const zyl::Ref<IZylWait> wait = TZylWaitManager::Wait();
    zyl::Ref<IZylSearchTreeLayout> layout;
    if (layoutId != 0) {
        layout = zyl::Ref<IZylSearchTreeLayout>(new TZylSearchTreeLayout(metaController_->MetaData()));
        layout->LoadFromDB(builder_->GetRootNode(), layoutId);
    } else
        layout = TZylSearchTreeLayout::CreateFromTableNode(builder_->GetRootNode());
    // The rows stay as they were until the layout has been read.
    inspector_->BuildFromLayout(layout.get());
    // The colours belong to the rows, so they are set again after each build. A row counts as a
    // pick row when it has a field whose popup type is not 0; rows without a value cell are passed
    // over.
    for (TZylInspectorRow* row : dxInspector1->rows()) {
        if (QStandardItem* value = row->valueItem()) {
            const bool pick = ZylInspectorRow_HasNodeField(row)
                              && ZylInspectorRow_GetNodeField(row)->GetField()->GetPopupType() != 0;
            value->setBackground(pick ? kPickValueColour : kValueColour);
        }
    }
    // Stored layouts are opened out in full, while the full tree stays as it was built.
    if (layoutId != 0)
        dxInspector1->expandAll();
}

void TfrmObjektRedigering::cboSearchLayoutChange()
{
    ApplySearchLayout(selectedId(cboSearchLayout));
}

// ------------------------------------------------------------------ searching

void TfrmObjektRedigering::CheckNoSearchRunning()
{
    // The three search methods call this before they clear keyField_ or touch the grid, so a
    // refused search leaves the shown result in order.
    if (IsSessionSearching(OracleDataSet1->session()))
        throw Exception(
            QStringLiteral("Du må vente til forrige søk har gjort seg ferdig før du kan starte et nytt søk."));
}

// Searches with what the window shows: columns, joins, search values and sort order go into the
// builder, and its SQL goes to StartSearch.
void TfrmObjektRedigering::acExecuteSearchExecute()
{
    CheckNoSearchRunning();
    // For a picked or SQL list the search stays within the list's objects and adds the inspector's
    // values. A list made from an XML query has its conditions in the inspector already and takes
    // the ordinary way.
    if (openList_ && openList_->GetQueryKind() != lqkQueryXml) {
        SearchInSubQuery(ZylListObjectIdSql(openList_->GetListID(), openList_->GetQuery(), nullptr), true);
        return;
    }
    QString sql;
    {
        // The inner block ends the wait cursor when the SQL is ready, before the search starts in
        // its thread.
        const zyl::Ref<IL1WaitCursorProcess> wait = TL1WaitCursor::Process();
        // The pointer leads into the dataset that StartSearch is about to close. Cleared now, it
        // keeps the row timer from using it meanwhile and meets FindKeyField's demand for null.
        keyField_ = nullptr;
        L1ExpressGrid_SetGroupMode(grid1, false);
        StoreLayoutEditor(currentLayout_.get());
        builder_->SetOuterJoinLayoutNodes(chkUseOuterJoins->isChecked());
        inspector_->StoreSearchValues(builder_.get());
        builder_->EnsureState(IZylQueryBuilder::kStateBuilt);
        ApplySortOrder();
        sql = ZylCursorSQL(builder_.get());
        L1DebugWindow().Print(QStringLiteral("SQL:"));
        L1DebugWindow().Print(sql);
        L1DebugWindow().Print(QStringLiteral("XML:"));
        L1DebugWindow().Print(builder_->SaveToXML());
    }
    StartSearch(sql, 0);
}

// Searches for given keys together with the inspector's values. Mode 1 makes SearchCompleted open
// the first object found. Without ids no key is needed, and the inspector's values alone decide.
void TfrmObjektRedigering::SearchForObjects(const QStringList& ids, int mode)
{
    CheckNoSearchRunning();
    QString sql;
    {
        const zyl::Ref<IL1WaitCursorProcess> wait = TL1WaitCursor::Process();
        keyField_ = nullptr;
        L1ExpressGrid_SetGroupMode(grid1, false);
        StoreLayoutEditor(currentLayout_.get());
        zyl::Ref<IZylSimpleQueryConstraint> idConstraint;
        if (!ids.isEmpty()) {
            TZylMetaData_Field* key = GetTable()->GetSinglePrimaryKeyField();
            ZYL_ASSERT(key);
            // Ids come from drops and the clipboard: each becomes a literal of the key's type.
            const QStringList literals = ZylKeyValueLiterals(key, ids);
            // The literals are joined into one bracketed list compared with the key: 5 and 7 give
            // "(5,7)".
            idConstraint = zyl::Ref<IZylSimpleQueryConstraint>(
                new TZylInSubQueryConstraint(builder_->GetRootNode(), u'(' + literals.join(u',') + u')', key));
        }
        builder_->SetOuterJoinLayoutNodes(chkUseOuterJoins->isChecked());
        ApplySortOrder();
        inspector_->StoreSearchValues(builder_.get());
        if (idConstraint)
            builder_->GetConstraints()->Add(idConstraint);
        sql = ZylCursorSQL(builder_.get());
        L1DebugWindow().Print(QStringLiteral("SQL:"));
        L1DebugWindow().Print(sql);
    }
    StartSearch(sql, mode);
}

// Searches among the objects whose key the sub-query returns, so the table must have a single
// primary key. Picked and SQL lists are shown this way.
void TfrmObjektRedigering::SearchInSubQuery(const QString& subQuery, bool withSearchValues)
{
    CheckNoSearchRunning();
    QString sql;
    {
        const zyl::Ref<IL1WaitCursorProcess> wait = TL1WaitCursor::Process();
        keyField_ = nullptr;
        L1ExpressGrid_SetGroupMode(grid1, false);
        builder_->SetOuterJoinLayoutNodes(chkUseOuterJoins->isChecked());
        // Only on request are the inspector's values stored, after the builder has been taken back
        // to its first state. Otherwise a list just opened would be narrowed by values the user
        // has not searched with.
        if (withSearchValues) {
            builder_->EnsureState(IZylQueryBuilder::kStateNone);
            inspector_->StoreSearchValues(builder_.get());
        }
        StoreLayoutEditor(currentLayout_.get());
        ApplySortOrder();
        // The builder must be in its defining state when a constraint is added, the same step that
        // UnrestrictedSQL takes before it adds constraints again.
        builder_->EnsureState(IZylQueryBuilder::kStateDefining);
        TZylMetaData_Field* key = GetTable()->MustGetSinglePrimaryKeyField(
            QStringLiteral("TfrmObjektRedigering.SearchInSubQuery"));
        builder_->GetConstraints()->Add(zyl::Ref<IZylSimpleQueryConstraint>(
            new TZylInSubQueryConstraint(builder_->GetRootNode(), subQuery, key)));
        sql = ZylCursorSQL(builder_.get());
        L1DebugWindow().Print(QStringLiteral("SQL:"));
        L1DebugWindow().Print(sql);
    }
    StartSearch(sql, 0);
}

// Gives the search's SQL without its conditions, for RefreshCurrentRecord: a row edited so that it
// no longer meets the search can still be read again. The constraints are set aside while the
// builder goes back a state and are added again afterwards.
QString TfrmObjektRedigering::UnrestrictedSQL()
{
    const zyl::Ref<IZylQueryConstraints> constraints = builder_->GetConstraints();
    QList<zyl::Ref<IZylSimpleQueryConstraint>> kept;
    for (int i = 0; i < constraints->GetCount(); ++i)
        kept << constraints->GetItem(i);
    builder_->EnsureState(IZylQueryBuilder::kStateDefining);
    const QString sql = builder_->GetSQL();
    // The search's own state again.
    builder_->EnsureState(IZylQueryBuilder::kStateNone);
    builder_->EnsureState(IZylQueryBuilder::kStateDefining);
    for (const auto& constraint : kept)
        builder_->GetConstraints()->Add(constraint);
    // Left in the built state, since SearchCompleted reads the layout's fields from the builder to
    // make the columns.
    builder_->EnsureState(IZylQueryBuilder::kStateBuilt);
    return sql;
}

void TfrmObjektRedigering::StartSearch(const QString& sql, int mode)
{
    // Worked out before anything is disabled, so an exception here leaves the controls as they
    // were.
    refreshSql_ = UnrestrictedSQL();
    acTerminateQuery->setEnabled(true);
    // Switches off the window's controls except the stop button. The object is kept in a member
    // because the search outlives this method; SearchCompleted, or the handler below, ends it.
    searchDisabler_ = TZYLControlDisabler::Create(this, btnTerminateQuery);
    searchMode_ = mode;
    try {
        // The old result is closed and the grid redrawn before the worker takes over the dataset.
        OracleDataSet1->close();
        grid1->refresh();
        resultSql_ = sql;
        OpenDataSetInThread(OracleDataSet1, sql, [this](TZYLDataSetThread* thread) { SearchCompleted(thread); },
                            this);
    } catch (...) {
        // A search that could not start gives the window back.
        acTerminateQuery->setEnabled(false);
        searchDisabler_->EnableAll();
        searchDisabler_.reset();
        throw;
    }
}

// Runs when the worker is finished, also after a failure. Columns are made only for a result, but
// the redraw and the release of the controls happen in both cases, or the window would stay
// locked.
void TfrmObjektRedigering::SearchCompleted(TZYLDataSetThread* thread)
{
    const bool succeeded = !thread->Failed();
    if (succeeded) {
        FindKeyField();
        // The summary is an extra: a problem with it goes to the debug window and the result is
        // shown regardless.
        try {
            grid1->setSummaryField(keyField_ ? keyField_->fieldName() : QString());
        } catch (const Exception& e) {
            L1DebugWindow().Print(QStringLiteral("Problem med å sette summary: ") + e.message());
        }
        // If the user has chosen fields the columns follow the layout; with none chosen they are
        // taken from the dataset as it is.
        const zyl::Ref<IZylMetaData_FieldsInLayout> fields = builder_->GetFieldsInLayout();
        if (fields && fields->GetCount() > 0)
            ZylExpressGrid_CreateColumnsFromLayout(grid1, fields.get(), metaController_->MetaData().get(), {});
        else
            L1ExpressGrid_CreateColumnsFromDataset(grid1, OracleDataSet1, false);
    }
    grid1->refresh();
    ZYL_ASSERT(searchDisabler_);
    searchDisabler_->EnableAll();
    searchDisabler_.reset();
    acTerminateQuery->setEnabled(false);
    // Comes after the controls have been released. Moving the focus may start the row timer, but
    // ViewCurrentObject shows the object and stops the timer, so it is not shown twice.
    if (succeeded && searchMode_ == 1 && !OracleDataSet1->isEmpty()) {
        OracleDataSet1->first();
        grid1->setFocusedRow(0);
        ViewCurrentObject();
    }
}

// Finds the key's column by position, not by name. With a layout of Navn and Id the result holds
// ROWID, Navn, Id; the key has index 1 in the layout, and without ROWID position 1 is Id. The
// field stays null if there is no single key or the layout leaves it out.
void TfrmObjektRedigering::FindKeyField()
{
    ZYL_ASSERT(!keyField_);
    TZylMetaData_Field* key = GetTable()->GetSinglePrimaryKeyField();
    const zyl::Ref<IZylMetaData_FieldsInLayout> fields = builder_->GetFieldsInLayout();
    if (!key || !fields)
        return;
    const int index = fields->IndexOf(builder_->GetRootNode().get(), key);
    if (index < 0)
        return;
    // The ROWID the builder selects first is not one of the layout's columns.
    QList<platform::Field*> selected;
    for (int i = 0; i < OracleDataSet1->fieldCount(); ++i)
        if (!OracleDataSet1->field(i)->isRowId())
            selected << OracleDataSet1->field(i);
    ZYL_ASSERT(index < selected.size());
    keyField_ = selected.at(index);
}

// Asks the session to break off the running statement and changes nothing else. The controls come
// back through SearchCompleted when the worker ends.
void TfrmObjektRedigering::acTerminateQueryExecute()
{
    try {
        OracleDataSet1->session()->breakExecution();
    } catch (const platform::DatabaseError& e) {
        ZylShowMessage(e.message());
    }
}

void TfrmObjektRedigering::acClearSearchValuesExecute()
{
    ZylInspector_ClearSearchValues(dxInspector1);
}

// --------------------------------------------------------- current row, viewer

void TfrmObjektRedigering::grid1ChangeNode()
{
    // Starting a running timer begins its 100 ms anew, so fast movement through the rows shows
    // just the last one: changes at 0, 60 and 120 ms lead to one call at 220 ms.
    ChangeNodeTimer->start();
}

void TfrmObjektRedigering::ChangeNodeTimerTimer()
{
    ChangeNodeTimer->stop();
    // The row change was not a request to see an object, so a missing key or viewer passes in
    // silence, unlike in ViewCurrentObject.
    if (!keyField_ || !viewer_)
        return;
    const zyl::Ref<IZylWait> wait = TZylWaitManager::Wait();
    viewer_->ShowObject(keyField_->asString(), {});
}

void TfrmObjektRedigering::grid1DblClick()
{
    ViewCurrentObject();
}

// Entry point for a double click and for a search in mode 1. Here the user expects to see an
// object, so a missing key is explained in a message. ShowCurrentObject relies on this check, as
// it reads keyField_ without one.
void TfrmObjektRedigering::ViewCurrentObject()
{
    if (!keyField_) {
        ZylShowMessage(QStringLiteral(
            "Kan ikke vise objekter av denne type som enkeltstående objekt (ingen primærnøkkel satt)"));
        return;
    }
    ShowCurrentObject();
}

void TfrmObjektRedigering::ShowCurrentObject()
{
    // Shown here: the show a click's row change has pending would only come again.
    ChangeNodeTimer->stop();
    if (!viewer_) {
        ZylShowMessage(QStringLiteral("Ingen enkelt-viewer er tilgjengelig for denne type objekter"));
        return;
    }
    {
        const zyl::Ref<IZylWait> wait = TZylWaitManager::Wait();
        viewer_->ShowObject(keyField_->asString(), {});
    }
    ShowViewerPage();
}

// In view mode 1 the viewer already stands below the grid, so there is no page to change to.
// Setting the page from code does not pass the tab bar's question.
void TfrmObjektRedigering::ShowViewerPage()
{
    if (viewer_ && viewMode_ == 0)
        PageControl2->setCurrentIndex(1);
}

bool TfrmObjektRedigering::IsSearchPageActive() const
{
    return PageControl2->currentIndex() == 0;
}

// Needs an open result. A missing key field is an internal error, whereas an empty result or a
// position past the end gives an empty id, which callers must expect.
QString TfrmObjektRedigering::GetCurrentID()
{
    ZYL_ASSERT(OracleDataSet1->isActive());
    if (!keyField_)
        ZylInternalError(QStringLiteral("Ingen primærnøkkel satt."), QStringLiteral("TfrmObjektRedigering.GetCurrentID"));
    // Past the last row there is no current object. The first row stays one, although
    // the dataset flags its beginning there.
    if (OracleDataSet1->isEmpty() || OracleDataSet1->eof())
        return {};
    return keyField_->asString();
}

void TfrmObjektRedigering::acVisningsmodusExecute()
{
    SetVisningsmodus(acVisningsmodus->isChecked() ? 1 : 0);
}

// Asks the viewer whether it may be shown or left. A viewer without the activation interface
// agrees to everything. If the question fails during a user's click, the exception is dealt with
// here and counts as no; in a call from code it goes on to the caller.
bool TfrmObjektRedigering::AskViewerActivation(bool fromUser, bool activating)
{
    const zyl::Ref<IZYLObjectViewerActivation> activation = zyl::queryInterface<IZYLObjectViewerActivation>(viewer_);
    if (!activation)
        return true;
    // Starts as true, so a viewer that does not set the answer has agreed.
    bool allow = true;
    try {
        activating ? activation->CanActivate(allow) : activation->CanDeactivate(allow);
    } catch (...) {
        if (!fromUser)
            throw;
        ZylHandleCurrentException();
        return false;
    }
    return allow;
}

// Leaving the search page asks whether the viewer can be activated, leaving another page whether
// it can be deactivated. While SetVisningsmodus moves pages nothing is asked, as it has put its
// own question.
bool TfrmObjektRedigering::PageControl2Changing()
{
    return switching_ || AskViewerActivation(true, IsSearchPageActive());
}

// Moves the one viewer control between its own page, mode 0, and the panel below the grid, mode 1.
// The viewer is asked only on the way to mode 1 from the search page, where it comes into view.
void TfrmObjektRedigering::SetVisningsmodus(int mode)
{
    if (mode == viewMode_) {
        acVisningsmodus->setChecked(viewMode_ == 1);
        return;
    }
    switching_ = true;
    // The guard clears the flag on every way out, exceptions included; left set, it would silence
    // the question for all later page changes.
    const auto endSwitching = qScopeGuard([this] { switching_ = false; });
    if (mode == 1 && IsSearchPageActive() && !AskViewerActivation(false, true)) {
        // The action has already toggled itself, so its check mark is put back before the
        // operation is aborted.
        acVisningsmodus->setChecked(viewMode_ == 1);
        ZylAbortOperation();
    }
    viewMode_ = mode;
    acVisningsmodus->setChecked(mode == 1);
    // Without a viewer the mode is still remembered, but there is nothing to move.
    if (!viewer_)
        return;
    QWidget* control = viewer_->GetControl();
    if (!control)
        ZylInternalError(QStringLiteral("Objektvieweren for dette objektet returnerer nil på GetControl."),
                         QStringLiteral("TfrmObjektRedigering.SetVisningsmodus"));
    if (mode == 0) {
        // Back after the search page, before the Info page.
        PageControl2->insertTab(1, control, QString());
        if (PageControl2->count() > 1)
            UpdateViewerPageCaption();
        pnlViewer->setFixedHeight(0);
    } else {
        // The viewer's first height plus 32, but at least 50 pixels must be left for the grid and
        // at least 50 given to the viewer. A viewer of 300 gets 332 in a panel of 400, 250 in one
        // of 300, and 50 in one of 60.
        const int height = qMax(50, qMin(viewerHeight_ + 32, pnlRightSide->height() - 50));
        // Taking the page out does not delete the control. The layout then gives it a new parent,
        // which leaves it hidden, so it has to be shown explicitly.
        PageControl2->removeTab(PageControl2->indexOf(control));
        pnlViewer->layout()->addWidget(control);
        control->show();
        pnlViewer->setFixedHeight(height);
    }
}

// Gives the result's objects, either all rows of the dataset or the rows selected in the grid.
// Both need the key field, so the method fails until a search has found one.
zyl::Ref<IZylTableObjectIterator> TfrmObjektRedigering::GetTableObjectIterator(bool allRows)
{
    ZYL_ASSERT(OracleDataSet1);
    TZylMetaData_Table* table = GetTable();
    if (!keyField_)
        throw Exception(QStringLiteral("Du må først utføre et søk"));
    if (allRows)
        return zyl::Ref<IZylTableObjectIterator>(new TZylDatasetTableObjectIterator(OracleDataSet1, table, DataSource1));
    zyl::Ref<IZylTableObjectIterator> iterator;
    ZylExpressGrid_GetSelectedObjectIDs(grid1, table, keyField_->fieldName(), &iterator);
    return iterator;
}

zyl::Ref<IZYLObjectViewer> TfrmObjektRedigering::Viewer() const { return viewer_; }
zyl::Ref<IZYLObjectViewerBrowser> TfrmObjektRedigering::Browser() const { return browser_; }
zyl::Ref<IZylDBServices> TfrmObjektRedigering::DBServices() const { return services_; }
zyl::Ref<IZylQueryInspector> TfrmObjektRedigering::QueryInspector() const { return inspector_; }
zyl::Ref<IZylQueryBuilder> TfrmObjektRedigering::QueryBuilder() const { return builder_; }

// ------------------------------------------------------------- the result rows

// The result is the window's own: rows leave or join it without writes to the table.
void TfrmObjektRedigering::OracleDataSet1ApplyRecord(char action, bool& applied)
{
    // The dataset asks here how to carry out each change to a row, and the answer goes back in
    // applied. Codes C and L are accepted without any work, and unknown codes are reported as not
    // applied.
    switch (action) {
    case 'C':
    case 'L':
        applied = true;
        break;
    case 'D':
        // An open list comes first, and then deleteHandler_ is not called. With neither a list nor
        // a handler the row just leaves the result.
        if (openList_) {
            // A row deleted from the grid leaves the list, not the table.
            ZYL_ASSERT(keyField_);
            const QString id = keyField_->asString();
            L1DebugWindow().Print(QStringLiteral("Slett ") + id);
            openList_->RemoveObjects(tableId_, {id});
        } else if (deleteHandler_) {
            ZYL_ASSERT(!deletingObjectId_.isEmpty());
            deleteHandler_(deletingObjectId_);
        }
        applied = true;
        break;
    case 'I':
        applied = true;
        // Gives the new row the ROWID held in pendingRowId_, which therefore has to be set before
        // the row is posted.
        OracleDataSet1->setAppliedRowId(pendingRowId_);
        break;
    default:
        applied = false;
    }
}

// Reads the row again with the SQL that StartSearch stored without the search's conditions. A
// failure is noted in the debug window and not raised.
void TfrmObjektRedigering::RefreshCurrentRecord()
{
    try {
        OracleDataSet1->refreshRecord(refreshSql_);
    } catch (const Exception& e) {
        L1DebugWindow().Print(QStringLiteral("RefreshCurrentRecord: ") + e.message());
    }
}

// Deletes the dataset's current row, so objectId must belong to that row. Handler and id travel
// through members because the dataset's callback has no room for them, and
// OracleDataSet1ApplyRecord picks them up during deleteRecord. The guard clears both even after an
// exception, so a later deletion cannot meet an old handler.
void TfrmObjektRedigering::DeleteObjectWith(const QString& objectId,
                                            const std::function<void(const QString&)>& deleteHandler)
{
    deleteHandler_ = deleteHandler;
    deletingObjectId_ = objectId;
    const auto removeHandler = qScopeGuard([this] {
        deleteHandler_ = nullptr;
        deletingObjectId_.clear();
    });
    OracleDataSet1->deleteRecord();
}

// ------------------------------------------------------------------- closing

bool TfrmObjektRedigering::FormCloseQuery()
{
    L1DebugWindow().Print(QStringLiteral("Objektredigering.FormCloseQuery"));
    // The worker must not read into a dataset that goes with the window.
    ZylWaitForSearch(OracleDataSet1->session());
    // Closing is allowed unless the viewer changes this value; any answer but caFree keeps the
    // window open. Without a viewer the window may close.
    TCloseAction action = caFree;
    if (viewer_)
        viewer_->CloseQuery(action);
    return action == caFree;
}

// Reports a mouse press and release on the surrounding sub-window as the start and end of a move
// or resize. Events are passed on and not used up, so the sub-window still does its own work.
bool TfrmObjektRedigering::eventFilter(QObject* watched, QEvent* event)
{
    if (qobject_cast<QMdiSubWindow*>(watched) && watched == parentWidget()) {
        const zyl::Ref<IZylApplication> application = GetZylApplication();
        if (application && event->type() == QEvent::MouseButtonPress)
            application->GetApplicationEvents()->NotifyEnterSizeMove(this);
        else if (application && event->type() == QEvent::MouseButtonRelease)
            application->GetApplicationEvents()->NotifyExitSizeMove(this);
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmObjektRedigering::closeEvent(QCloseEvent* event)
{
    // Stays false unless FormCloseQuery has run to its end and agreed, so a failed query keeps the
    // window open.
    bool close = false;
    ZylHandled([&] { close = FormCloseQuery(); });
    if (!close) {
        event->ignore();
        return;
    }
    L1DebugWindow().Print(QStringLiteral("Objektredigering.FormClose"));
    // Acceptance leads on to the destructor, since the window has the delete-on-close attribute.
    event->accept();
}

// Takes the window apart in an order that leaves nobody with a pointer to something already gone:
// the worker first, then timer and handlers, the viewer and browser, the query objects, and the
// dataset and connection last.
TfrmObjektRedigering::~TfrmObjektRedigering()
{
    L1DebugWindow().Print(QStringLiteral("TfrmObjektRedigering.Destroy"));
    delete dragFilter_;
    // Waits again, because the destructor can run without closeEvent, for example when BrowseTable
    // deletes a form whose setup failed.
    if (OracleDataSet1->session())
        ZylWaitForSearch(OracleDataSet1->session());
    ChangeNodeTimer->stop();
    ReleaseActionHandlers(this);
    // Others may still hold the viewer or the browser. The viewer is therefore cut off from the
    // browser, and the browser is told to forget this window before the references are given up.
    if (viewer_)
        viewer_->SetBrowser({});
    viewer_.reset();
    if (auto* browser = dynamic_cast<TZylObjectViewerBrowser*>(browser_.get()))
        browser->ForgetWindow();
    browser_.reset();
    if (builder_)
        builder_->Clear();
    builder_.reset();
    inspector_.reset();
    fieldLayout_.reset();
    layoutEditor_.reset();
    currentLayout_.reset();
    openList_.reset();
    searchDisabler_.reset();
    // The grid lets go of its data source before the dataset is deleted. The services go last, as
    // the dataset uses their connection.
    grid1->setDataSource(nullptr);
    delete OracleDataSet1;
    OracleDataSet1 = nullptr;
    services_.reset();
}
