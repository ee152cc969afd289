/*
 * Builds the main window around an MDI area and ties it to the data module ZYLFdmMain. The
 * constructor makes layout, actions and menus in that order, and Fill then adds what depends on
 * the data module: role-dependent menus, navigator, dialogs and stored settings. Actions are found
 * by object name, so the name given at creation is the key that menus and tool bars use. Idle
 * calls bring the menu ticks in line with what is shown. Closing goes through formCloseQuery,
 * which needs the MDI area empty before settings are written and committed.
 */
#include "shell/Forms/ZYLF_FMain.h"

#include "foundation/L1DebugWindow.h"
#include "foundation/L1StopWatch.h"
#include "foundation/L1TraceBlock.h"
#include "foundation/ZYL_DOABasis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylMainMdiArea.h"
#include "foundation/ZylMessage.h"
#include "foundation/ZylMessageDlg.h"
#include "foundation/ZylDropdownMenuButton.h"
#include "foundation/ZylObjectViewerAction.h"
#include "foundation/llTaskBar.h"
#include "platform/Exception.h"
#include "platform/Session.h"
#include "platform/StatusBar.h"
#include "schema/ZYL_BrowseTableArguments.h"
#include "schema/ZYL_InterfacedMetaController.h"
#include "schema/ZYL_MetaDataInterfaces.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/Zyl_Actions.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/Forms/ZYLF_FBroacastMessage.h"
#include "shell/Forms/ZYLF_FDynamicVersionControl.h"
#include "shell/Forms/ZYLF_FMainStartMenu.h"
#include "schema/F_ReferanseTabellRedigering.h"
#include "shell/Forms/ZYLF_FObjektRedigering.h"
#include "shell/Forms/ZYLF_FVersionInfo.h"
#include "shell/Units/ZYL_ExplorerOutBar.h"
#include "shell/Units/ZylApplication.h"
#include "shell/Units/ZylShellResources.h"
#include "shell/Units/Zyl_DBregister.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <utility>

TFormMain* FormMain = nullptr;

namespace {

// The width the navigator gets whenever it is shown from the menu or from the stored settings. A
// width the user dragged is not stored, just whether the navigator was open.
constexpr int kNavigatorWidth = 130;
// Narrower than this the navigator counts as hidden.
constexpr int kSplitterMinimum = 30;
// This long without a further move or resize counts as the end of the user's drag.
constexpr int kSizeMoveSettleMs = 200;

// readKeys and writeKeys share these names. Changing one makes the setting already stored under
// the old name go unread, so the window falls back to that setting's default.
const QString kKeyMaximized = QStringLiteral("zylapplicationmaximized");
const QString kKeyStatusBar = QStringLiteral("zylapplicationviewstatusbar");
const QString kKeyToolButtons = QStringLiteral("zylapplicationviewtoolbuttons");
const QString kKeyNavigator = QStringLiteral("zylapplicationviewnavigator");

// The action stays in its menu, disabled, until what it opens is there.
void disable(QAction* action) { action->setEnabled(false); }

} // namespace

// Splits the hint at its first bar: "Åpne|Åpne liste eller søkeskjema" gives the tool tip "Åpne"
// and the rest as status tip. A hint without a bar, or with nothing after it, uses the short text
// for both.
void ZylSetActionHint(QAction* action, const QString& hint) {
    const int bar = hint.indexOf(QLatin1Char('|'));
    const QString shortHint = bar < 0 ? hint : hint.left(bar);
    const QString longHint = bar < 0 ? QString() : hint.mid(bar + 1);
    action->setToolTip(shortHint);
    action->setStatusTip(longHint.isEmpty() ? shortHint : longHint);
}

// The three steps build on each other. createActions fills the tool bars and connects to the MDI
// area that createLayout made, and createMenus looks up by name the actions made before it. With a
// fill other than AtOnce the window stays without roles, navigator and stored settings until Fill
// is called.
TFormMain::TFormMain(QWidget* parent, TFill fill) : QMainWindow(parent) {
    setObjectName(QStringLiteral("FormMain"));
    resize(908, 692);
    {
        const TL1TraceBlock trace(QStringLiteral("Main window controls"));
        createLayout();
        createActions();
        createMenus();
    }
    if (fill == TFill::AtOnce)
        Fill();
}

void TFormMain::Fill() {
    // The flag is set before the work starts, so a second call, even one made from within the
    // first, returns at once and the idle handler is not added twice.
    if (std::exchange(filled_, true))
        return;
    ZylSetMainForm(this, MdiArea);
    formCreate();
    // The destructor takes this off again with an event built from the same object and method; the
    // two must stay alike.
    if (ZYLFdmMain)
        ZYLFdmMain->AddIdleHandler(TZylIdleEvent(this, &TFormMain::idle));
}

TFormMain::~TFormMain() {
    // The maintenance dialog goes with its owner.
    VersionControlDlg = nullptr;
    // Deleting the children below can make the area announce a new active window. Without this,
    // mergeChildMenus would run in the middle of the teardown and touch menus of a child that is
    // going away.
    MdiArea->disconnect(this);
    // Children still open go while the window is whole: one may wait for its search
    // and process events meanwhile.
    // Each goes before its frame, which stays whole meanwhile.
    for (QMdiSubWindow* child : MdiArea->subWindowList()) {
        // The loop walks a copy of the list, so removing children from the area does not disturb
        // it.
        delete child->widget();
        delete child;
    }
    if (ZYLFdmMain)
        ZYLFdmMain->RemoveIdleHandler(TZylIdleEvent(this, &TFormMain::idle));
    // Another main window may have registered itself since; its registration must stay.
    if (ZylMainForm() == this)
        ZylSetMainForm(nullptr, nullptr);
}

// Stacks the control bar, the window task bar and the splitter from top to bottom, with the
// navigator to the left of the MDI area. The order of creation matters: the task bar is given the
// MDI area, and setNavigatorWidth needs the splitter with both its widgets in it.
void TFormMain::createLayout() {
    MainControlBar = new QWidget(this);
    MainControlBar->setObjectName(QStringLiteral("MainControlBar"));
    auto* bars = new QHBoxLayout(MainControlBar);
    bars->setContentsMargins(0, 0, 0, 0);
    bars->setSpacing(0);
    // The start menu's tables are the way into the collections: a button opens it.
    StartButton = new TZylDropdownMenuButton(MainControlBar);
    StartButton->setObjectName(QStringLiteral("StartButton"));
    StartButton->setText(QStringLiteral("Start"));
    StartButton->SetFlat(true);
    StartButton->setFixedSize(48, 23);
    bars->addWidget(StartButton);
    for (QToolBar** bar : {&ToolBarButtons, &ToolBarWindows, &ToolBarLists}) {
        *bar = new QToolBar(MainControlBar);
        bars->addWidget(*bar);
    }
    ToolBarButtons->setObjectName(QStringLiteral("ToolBarButtons"));
    ToolBarWindows->setObjectName(QStringLiteral("ToolBarWindows"));
    ToolBarLists->setObjectName(QStringLiteral("ToolBarLists"));
    bars->addStretch();

    ZylDirectoryDCOutBar = new TZylDirectoryDCOutBar(this);
    ZylDirectoryDCOutBar->setObjectName(QStringLiteral("ZylDirectoryDCOutBar"));
    ZylDirectoryDCOutBar->SetViewStyle(TZylOutBarViewStyle::LargeIcons);
    ZylDirectoryDCOutBar->SetExecuteOnClick(true);
    ZylDirectoryDCOutBar->SetHideDirectories(true);
    ZylDirectoryDCOutBar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ZylDirectoryDCOutBar, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { navigatorPopup(ZylDirectoryDCOutBar->mapToGlobal(pos)); });
    // The verdict on the drag goes back through the accept reference; the drop itself comes in
    // separately through OnDragDrop.
    ZylDirectoryDCOutBar->OnDragOver = [this](QObject*, QObject* source, int, int, platform::DragState, bool& accept) {
        accept = navigatorDragOver(source);
    };
    ZylDirectoryDCOutBar->OnDragDrop = [this](QObject*, platform::DragControlObject* source, int, int) {
        navigatorDragDrop(source);
    };
    MdiArea = new QMdiArea(this);
    MdiArea->setObjectName(QStringLiteral("MdiArea"));
    MdiArea->setBackground(palette().brush(QPalette::Dark));
    TaskBar = new TllTaskBar(this);
    TaskBar->setObjectName(QStringLiteral("TaskBar"));
    TaskBar->SetAlign(llalTop);
    TaskBar->SetFlat(true);
    TaskBar->SetMdiArea(MdiArea);
    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setHandleWidth(3);
    Splitter->addWidget(ZylDirectoryDCOutBar);
    Splitter->addWidget(MdiArea);
    // Extra width goes to the MDI area when the window grows; the navigator has stretch 0 and
    // keeps its own.
    Splitter->setStretchFactor(0, 0);
    Splitter->setStretchFactor(1, 1);
    setNavigatorWidth(kNavigatorWidth);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(MainControlBar);
    layout->addWidget(TaskBar);
    layout->addWidget(Splitter, 1);
    setCentralWidget(central);

    StatusBar = new platform::StatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    // The last panel takes the rest of the bar and never less than its text, so the user
    // and database show whole; the other two give way to it on a narrow bar.
    for (int i = 0; i < 3; ++i)
        statusPanels_ << StatusBar->addPanel(50, i == 2);
    StatusBar->setPanelFitsText(2);
    setStatusBar(StatusBar);
    // The first two panels get their widths from eventFilter, as fractions of the bar's width at
    // each resize.
    StatusBar->installEventFilter(this);

    sizeMoveTimer_ = new QTimer(this);
    sizeMoveTimer_->setSingleShot(true);
    sizeMoveTimer_->setInterval(kSizeMoveSettleMs);
    // Ends what sizeMoveNotice began. The flag is cleared first, so a move that follows the notice
    // counts as a new drag.
    connect(sizeMoveTimer_, &QTimer::timeout, this, [this] {
        inSizeMove_ = false;
        if (ZYLFdmMain)
            ZYLFdmMain->NotifyExitSizeMove(this);
    });
    // The area also sends this with a null child when no window is active, and mergeChildMenus
    // then just takes the old menus out.
    connect(MdiArea, &QMdiArea::subWindowActivated, this, &TFormMain::mergeChildMenus);
}

// The window owns the action as a direct child, which is where Action looks. That alone does not
// make a shortcut work: Qt needs the action added to a widget, such as a menu, a tool bar or the
// window itself.
QAction* TFormMain::newAction(const QString& name, const QString& caption, const QKeySequence& shortcut) {
    auto* action = new QAction(this);
    adoptAction(action, name, caption, shortcut);
    return action;
}

// Gives a ready-made action the name under which Action finds it. An empty shortcut leaves the
// action's own in place.
void TFormMain::adoptAction(QAction* action, const QString& name, const QString& caption,
                            const QKeySequence& shortcut) {
    action->setObjectName(name);
    // An action without a caption shows its component name.
    action->setText(caption.isEmpty() ? name : caption);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
}

void TFormMain::createActions() {
    createListButtons();
    connect(newAction(QStringLiteral("ActionSetPassword"), QStringLiteral("Endre &passord")), &QAction::triggered, this,
            &TFormMain::setPassword);
    connect(newAction(QStringLiteral("ActionExit"), QStringLiteral("&Avslutt")), &QAction::triggered, this,
            &QWidget::close);

    // One row for each edit command. The texts are narrow strings holding letters such as ø, so
    // they must be read as UTF-8 below.
    struct Edit { TZylAction* action; const char* name; const char* caption; QKeySequence key; const char* hint; };
    const Edit edits[] = {
        {new TZylActionCut(this), "ZylActionCut", "Klipp &ut", QKeySequence(Qt::CTRL | Qt::Key_X), "Klipp ut|Klipp ut"},
        {new TZylActionCopy(this), "ZylActionCopy", "&Kopier", QKeySequence(Qt::CTRL | Qt::Key_C), "Kopier|Kopier"},
        {new TZylActionPaste(this), "ZylActionPaste", "&Lim inn", QKeySequence(Qt::CTRL | Qt::Key_V), "Lim inn|Lim inn"},
        {new TZylActionClear(this), "ZylActionClear", "&Slett", QKeySequence(Qt::Key_Delete),
         "Slett|Slett eller blank ut feltet"},
        {new TZylActionUndo(this), "ZylActionUndo", "&Gjør om", QKeySequence(Qt::CTRL | Qt::Key_Z),
         "Gjør om|Gjør om siste endring"},
        {new TZylActionRedo(this), "ZylActionRedo", "&Angre gjør om", QKeySequence(Qt::CTRL | Qt::Key_Y),
         "Angre gjør om|Angre gjør om"},
        {new TZylActionSelectAll(this), "ZylActionSelectAll", "&Velg alle", QKeySequence(Qt::CTRL | Qt::Key_A),
         "Velg alle|Velg alle objekter"},
    };
    for (const Edit& e : edits) {
        adoptAction(e.action, QString::fromUtf8(e.name), QString::fromUtf8(e.caption), e.key);
        ZylSetActionHint(e.action, QString::fromUtf8(e.hint));
        // Kept in a list of their own because idle refreshes them against the focused control.
        editActions_ << e.action;
    }
    auto* next = new TZylObjectViewerActionNextObject(this);
    // The action's own text is passed back in, since an empty caption would replace it with the
    // object name.
    adoptAction(next, QStringLiteral("ZylObjectViewerActionNextObject"), next->text(), QKeySequence(Qt::ALT | Qt::Key_Right));
    auto* previous = new TZylObjectViewerActionPreviousObject(this);
    adoptAction(previous, QStringLiteral("ZylObjectViewerActionPreviousObject"), previous->text(),
                QKeySequence(Qt::ALT | Qt::Key_Left));
    // No menu or tool bar made here holds these two, so they are added to the window for Alt+Right
    // and Alt+Left to work.
    addActions({next, previous});

    connect(newAction(QStringLiteral("ActionWindowCascade"), QStringLiteral("Over&lappe")), &QAction::triggered, MdiArea,
            &QMdiArea::cascadeSubWindows);
    connect(newAction(QStringLiteral("ActionWindowTileHorizontal"), QStringLiteral("Ordne &horisontalt")),
            &QAction::triggered, this, &TFormMain::tileHorizontally);
    connect(newAction(QStringLiteral("ActionWindowTileVertical"), QStringLiteral("Ordne &vertikalt")),
            &QAction::triggered, this, &TFormMain::tileVertically);

    QAction* navigator = newAction(QStringLiteral("ActionViewNavigator"), QStringLiteral("Vis &navigator"));
    viewNavigatorAction_ = navigator;
    navigator->setCheckable(true);
    ZylSetActionHint(navigator, QStringLiteral("Vis navigator"));
    connect(navigator, &QAction::triggered, this, &TFormMain::viewNavigator);
    QAction* toolButtons = newAction(QStringLiteral("ActionViewToolButtons"), QStringLiteral("Vis &funksjonsknapper"));
    viewToolButtonsAction_ = toolButtons;
    toolButtons->setCheckable(true);
    ZylSetActionHint(toolButtons, QStringLiteral("Vis funksjonsknapper"));
    // The handler flips the bar's real state and ignores the tick that Qt has just toggled;
    // syncViewActions puts the tick right at the next idle call. isVisibleTo tells whether the bar
    // itself is hidden, whatever the state of the window around it.
    connect(toolButtons, &QAction::triggered, this, [this] { MainControlBar->setVisible(!MainControlBar->isVisibleTo(this)); });
    QAction* statusBarAction = newAction(QStringLiteral("ActionViewStatusBar"), QStringLiteral("Vis &statusfelt"));
    viewStatusBarAction_ = statusBarAction;
    statusBarAction->setCheckable(true);
    ZylSetActionHint(statusBarAction, QStringLiteral("Vis statusfelt"));
    connect(statusBarAction, &QAction::triggered, this, [this] { StatusBar->setVisible(!StatusBar->isVisibleTo(this)); });
    QAction* windowButtons = newAction(QStringLiteral("ActionViewWindowButtons"), QStringLiteral("Vis &vindusknapper"));
    ZylSetActionHint(windowButtons, QStringLiteral("Vis vindusknapper"));
    connect(windowButtons, &QAction::triggered, this, &TFormMain::keepControlBarOnTop);
    connect(newAction(QStringLiteral("ActionNavigatorPreferences"), QString()), &QAction::triggered, this,
            &TFormMain::navigatorPreferences);

    // The developer actions belong to the window itself, so their keys work while the
    // menu is hidden.
    QAction* reload = newAction(QStringLiteral("ActionReloadViewers"), QString(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R));
    connect(reload, &QAction::triggered, this, &TFormMain::reloadViewers);
    QAction* reset = newAction(QStringLiteral("ActionResetMessages"), QString(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_M));
    connect(reset, &QAction::triggered, this, &TFormMain::resetMessages);
    QAction* stopWatch = newAction(QStringLiteral("ActionViewStopWatch"), QString(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
    connect(stopWatch, &QAction::triggered, this, [this] { L1StopWatch().ShowResults(this); });
    QAction* aid = newAction(QStringLiteral("ActionDisplayDeveloperAid"), QString(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_D));
    // developerMenu_ does not exist yet at this point. The lambda reads the member when the key is
    // pressed, and by then createMenus has set it.
    connect(aid, &QAction::triggered, this, [this] {
        developerMenu_->menuAction()->setVisible(!developerMenu_->menuAction()->isVisible());
    });
    addActions({reload, reset, stopWatch, aid});

    connect(newAction(QStringLiteral("ActionAdminModules"), QStringLiteral("&Moduler ..")), &QAction::triggered, this,
            &TFormMain::adminModules);
    // Users, applications and modules are registered elsewhere: these items only hold their places.
    disable(newAction(QStringLiteral("ActionAdminUsers"), QStringLiteral("&Brukere ..")));
    disable(newAction(QStringLiteral("ActionAdminRegisterApplication"), QStringLiteral("Registrer &applikasjon")));
    disable(newAction(QStringLiteral("ActionAdminRegisterModule"), QStringLiteral("Registrer &modul...")));
    connect(newAction(QStringLiteral("ActionAdminSendBroadcastMessage"), QStringLiteral("Send driftsmelding...")),
            &QAction::triggered, this, &TFormMain::sendBroadcast);
    connect(newAction(QStringLiteral("ActionVersionInfo"), QStringLiteral("&Om...")), &QAction::triggered, this, [this] {
        // Made when first asked, so the start does not wait for it; it goes with this window.
        if (!FormVersionInfo) {
            FormVersionInfo = new TFormVersionInfo(this);
            // Clears the global when the dialog goes with its window, so a later main window makes
            // its own instead of running a deleted one.
            connect(FormVersionInfo, &QObject::destroyed, [] { FormVersionInfo = nullptr; });
        }
        FormVersionInfo->exec();
    });
    // The program has no help file.
    disable(newAction(QStringLiteral("ActionHelpContents"), QStringLiteral("&Innhold")));
    disable(newAction(QStringLiteral("ActionHelpTopicSearch"), QStringLiteral("&Søk etter emne")));
    disable(newAction(QStringLiteral("ActionHelpOnHelp"), QStringLiteral("Hjelp &for hjelp")));

    // Both actions must exist by now: Action gives null for an unknown name, and ZylSetActionHint
    // uses the pointer unchecked.
    ZylSetActionHint(Action(QStringLiteral("ActionOpen")), QStringLiteral("Åpne|Åpne liste eller søkeskjema"));
    ZylSetActionHint(Action(QStringLiteral("ActionSave")), QStringLiteral("Lagre i liste|Lagre data i ny eller eksisterende liste"));

    ToolBarButtons->addActions({Action("ZylActionCut"), Action("ZylActionCopy"), Action("ZylActionPaste")});
    ToolBarButtons->addSeparator();
    ToolBarButtons->addActions({Action("ZylActionUndo"), Action("ZylActionRedo")});
    ToolBarButtons->addSeparator();
    ToolBarButtons->addAction(Action("ZylActionClear"));
    ToolBarWindows->addActions({Action("ActionWindowCascade"), Action("ActionWindowTileVertical"),
                                Action("ActionWindowTileHorizontal")});
    // Pairs action names with picture names. Each action name must already be registered, since
    // the result of the look-up is used unchecked.
    for (const auto& [name, picture] : {std::pair{"ZylActionCut", "cut"}, {"ZylActionCopy", "copy"},
                                        {"ZylActionPaste", "paste"}, {"ZylActionUndo", "undo"},
                                        {"ZylActionRedo", "redo"}, {"ZylActionClear", "clear"},
                                        {"ActionWindowCascade", "cascade"}, {"ActionWindowTileVertical", "tilevertical"},
                                        {"ActionWindowTileHorizontal", "tilehorizontal"}, {"ActionOpen", "openlist"},
                                        {"ActionSave", "savelist"}})
        Action(QString::fromLatin1(name))->setIcon(ZylToolBarPicture(QString::fromLatin1(picture)));
    addListButtonMenus();
}

// Builds each menu from a list of action names, where a null entry becomes a separator. A name has
// to match the object name given in createActions or in the list button code, because the look-up
// is the sole link between the two.
void TFormMain::createMenus() {
    const auto add = [this](const QString& caption, const QList<const char*>& names) {
        QMenu* menu = menuBar()->addMenu(caption);
        for (const char* name : names) {
            if (!name)
                menu->addSeparator();
            else
                menu->addAction(Action(QString::fromLatin1(name)));
        }
        return menu;
    };
    add(QStringLiteral("&Arkiv"), {"StartActionExplorer", nullptr, "ActionOpen", "ActionSave", nullptr,
                                   "ActionSetPassword", nullptr, "ActionExit"});
    add(QStringLiteral("&Rediger"), {"ZylActionUndo", "ZylActionRedo", nullptr, "ZylActionCut", "ZylActionCopy",
                                     "ZylActionPaste", "ZylActionClear", nullptr, "ZylActionSelectAll"});
    add(QStringLiteral("V&is"), {"ActionViewNavigator", "ActionViewToolButtons", "ActionViewWindowButtons",
                                 "ActionViewStatusBar"});
    add(QStringLiteral("Inn&stillinger"), {"ActionNavigatorPreferences"});
    administrationMenu_ = add(QStringLiteral("A&dministrasjon"), {"ActionAdminUsers", nullptr, "ActionAdminModules", nullptr,
                                                                  "ActionAdminSendBroadcastMessage"});
    developerMenu_ = add(QStringLiteral("&Developer"), {"ActionDisplayDeveloperAid", nullptr, "ActionReloadViewers",
                                                        "ActionResetMessages", "ActionViewStopWatch"});
    // Starts hidden; ActionDisplayDeveloperAid turns it on and off. The keys keep working
    // meanwhile, as the actions are also added to the window.
    developerMenu_->menuAction()->setVisible(false);
    // These three entries are the fixed part of the menu. fillWindowMenu removes everything from
    // index 3 on, so a further fixed entry here needs that number raised with it.
    windowMenu_ = add(QStringLiteral("&Vindu"), {"ActionWindowCascade", "ActionWindowTileHorizontal",
                                                 "ActionWindowTileVertical"});
    connect(windowMenu_, &QMenu::aboutToShow, this, &TFormMain::fillWindowMenu);
    add(QStringLiteral("&Hjelp"), {"ActionHelpContents", "ActionHelpTopicSearch", "ActionHelpOnHelp", nullptr,
                                   "ActionVersionInfo"});

    // The start menu holds the same action objects as the menu bar, so a change of text or enabled
    // state shows in both places.
    StartMenu = new QMenu(this);
    StartMenu->setObjectName(QStringLiteral("StartMenu"));
    StartButton->SetDropdownMenu(StartMenu);
    StartMenu->addAction(Action(QStringLiteral("StartActionExplorer")));
    StartMenu->addSeparator();
    QMenu* maintenance = StartMenu->addMenu(QStringLiteral("Vedlikehald"));
    maintenance->addActions({Action(QStringLiteral("ActionAdminRegisterApplication")),
                             Action(QStringLiteral("ActionAdminRegisterModule"))});
    StartMenu->addAction(Action(QStringLiteral("ActionSetPassword")));
    StartMenu->addSeparator();
    StartMenu->addAction(Action(QStringLiteral("ActionExit")));
}

// Runs the start-up steps that use the data module or may fail, each in its own guard, so an error
// in one does not keep the next from running. The settings are read late, after the navigator is
// filled.
void TFormMain::formCreate() {
    // Each step shows its error; the window opens with defaults for the rest.
    const auto guarded = [](const char* name, const auto& step) {
        try {
            const TL1TraceBlock trace(QString::fromLatin1(name));
            step();
        } catch (...) {
            ZylHandleCurrentException();
        }
    };
    guarded("Administration menu", [this] {
        // Stays false without a connected session, which hides the menu. With one, either of the
        // two roles is enough to show it.
        bool admin = false;
        if (ZYLFdmMain && ZYLFdmMain->mainSession->isConnected()) {
            const zyl::Ref<IZylDBServices> services = ZYLFdmMain->GetDBServices();
            admin = services->HasRole(QStringLiteral("DEVELOPER")) || services->HasRole(QStringLiteral("ZYLR_LOKALADM"));
        }
        administrationMenu_->menuAction()->setVisible(admin);
    });
    guarded("Start menu", [this] {
        if (ZYLFdmMain)
            ZylAddTableCategories(StartMenu, ZYLFdmMain->GetMetaController().get(), ZYLFdmMain->GetMetaData().get());
    });
    guarded("InitializeNavigator", [this] { InitializeNavigator(); });
    guarded("Directory dialogs", [this] { createDirectoryDialogs(); });
    guarded("Window settings", [this] { readKeys(); });
    // Sets the ticks from the restored state at once, without waiting for the first idle call.
    syncViewActions();
}

// Without a connection the layout's own defaults stand. A key that was never stored counts as not
// maximized for the window state and as shown for the bars and the navigator.
void TFormMain::readKeys() {
    if (!ZYLFdmMain || !ZYLFdmMain->mainSession->isConnected())
        return;
    const zyl::Ref<IZyl_DBregister> reg = ZYLFdmMain->GetDBRegister();
    const auto read = [&](const QString& key, bool absent) { return reg->egenskapExist(key) ? reg->ReadAsBoolean(key) : absent; };
    // Adds the maximized flag to the present state, so other flags already set are kept.
    if (read(kKeyMaximized, false))
        setWindowState(windowState() | Qt::WindowMaximized);
    StatusBar->setVisible(read(kKeyStatusBar, true));
    MainControlBar->setVisible(read(kKeyToolButtons, true));
    setNavigatorWidth(read(kKeyNavigator, true) ? kNavigatorWidth : 0);
}

// Writes without committing and without testing ZYLFdmMain; closeEvent does both around it.
// isVisibleTo is used so that a window that is itself not visible does not store its bars as
// hidden.
void TFormMain::writeKeys() {
    const zyl::Ref<IZyl_DBregister> reg = ZYLFdmMain->GetDBRegister();
    reg->writeAsBoolean(kKeyMaximized, isMaximized());
    reg->writeAsBoolean(kKeyStatusBar, StatusBar->isVisibleTo(this));
    reg->writeAsBoolean(kKeyToolButtons, MainControlBar->isVisibleTo(this));
    // Stores open or closed, not the width: a navigator dragged to 200 comes back at
    // kNavigatorWidth.
    reg->writeAsBoolean(kKeyNavigator, NavigatorWidth() > 0);
    reg->writeAsString(QStringLiteral("zylapplicationnavigatordirectories"), navigatorGroupsText());
}

// An index outside the panels made in createLayout gives null.
QLabel* TFormMain::StatusPanel(int index) const { return statusPanels_.value(index); }

// Looks among direct children alone, so an action of the same name inside a child window is not
// picked up. Gives null when the name is unknown.
QAction* TFormMain::Action(const QString& name) const { return findChild<QAction*>(name, Qt::FindDirectChildrenOnly); }

// The caption must match with its ampersand: "&Vindu" finds the window menu and "Vindu" gives
// null.
QMenu* TFormMain::Menu(const QString& caption) const {
    for (QAction* item : menuBar()->actions())
        if (item->menu() && item->text() == caption)
            return item->menu();
    return nullptr;
}

int TFormMain::NavigatorWidth() const {
    // Before the window is first laid out the splitter has not applied its sizes yet.
    return Splitter->isVisible() ? Splitter->sizes().value(0) : navigatorWidth_;
}

void TFormMain::setNavigatorWidth(int navigator) {
    // Remembered because NavigatorWidth answers with it while the splitter is not visible.
    navigatorWidth_ = navigator;
    // Before the first layout the splitter is narrow and would scale the sizes up later;
    // at the window's width the navigator keeps its own when the layout settles.
    if (!Splitter->isVisible())
        Splitter->resize(width(), Splitter->height());
    // At the initial width of 908 a navigator of 130 leaves 778 for the MDI area. A width of 0
    // collapses the navigator, and the lower limit keeps the second size from going negative in a
    // window narrower than the navigator.
    Splitter->setSizes({navigator, std::max(0, Splitter->width() - navigator)});
}

// The ticks of "V&is" follow what is shown, however it came to be shown.
void TFormMain::syncViewActions() {
    viewNavigatorAction_->setChecked(NavigatorWidth() >= kSplitterMinimum);
    viewToolButtonsAction_->setChecked(MainControlBar->isVisibleTo(this));
    viewStatusBarAction_->setChecked(StatusBar->isVisibleTo(this));
}

// Uses the same limit as the tick: from 20 pixels it opens to 130, from 30 or more it closes to 0.
// So a sliver left by dragging is opened by the first click, not closed.
void TFormMain::viewNavigator() {
    setNavigatorWidth(NavigatorWidth() < kSplitterMinimum ? kNavigatorWidth : 0);
}

// The splitter's own signals are not connected here, so a dragged handle reaches the navigator
// tick through this call.
void TFormMain::idle(QObject*, bool&) {
    for (TZylAction* action : std::as_const(editActions_))
        action->updateForFocus();
    syncViewActions();
}

// Shows the long part of a hint: "A|B" gives B, while "A|" and "A" both give A. An empty hint
// clears the panel.
void TFormMain::ApplicationHint(const QString& hint) {
    const int bar = hint.indexOf(QLatin1Char('|'));
    const QString longHint = bar < 0 ? QString() : hint.mid(bar + 1);
    StatusPanel(0)->setText(longHint.isEmpty() ? (bar < 0 ? hint : hint.left(bar)) : longHint);
}

bool TFormMain::event(QEvent* event) {
    // Handled here so the tip goes to the first panel. QMainWindow would instead show it as a
    // temporary message on the status bar.
    if (event->type() == QEvent::StatusTip) {
        StatusPanel(0)->setText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        sizeMoveNotice();
    return QMainWindow::event(event);
}

// Turns a stream of move and resize events into one enter and one exit notice. Each event restarts
// the timer: events at 0, 50 and 120 ms give the enter notice at 0 and the exit notice at about
// 320.
void TFormMain::sizeMoveNotice() {
    // Placing and sizing a window before it is shown is not a drag by the user and gives no
    // notice.
    if (!isVisible())
        return;
    if (!inSizeMove_) {
        inSizeMove_ = true;
        if (ZYLFdmMain)
            ZYLFdmMain->NotifyEnterSizeMove(this);
    }
    sizeMoveTimer_->start();
}

// Gives the first two panels a half and a third of the bar: at 900 pixels 450 and 300, which
// leaves 150 for the last. The event is passed on, so the bar still lays itself out.
bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == StatusBar && event->type() == QEvent::Resize) {
        const int w = StatusBar->width();
        StatusBar->setPanelWidth(0, w / 2);
        StatusBar->setPanelWidth(1, w / 3);
    }
    return QMainWindow::eventFilter(watched, event);
}

// Asks the children to close and throws if one stays open. Viewers are unregistered after that
// test, so none is taken away while a window may still use it.
void TFormMain::CloseAllWindows(bool relink) {
    MdiArea->closeAllSubWindows();
    // A child may close only after work it stops has ended: let it finish.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    if (!MdiArea->subWindowList().isEmpty() || !ZYLFdmMain)
        throw platform::Exception(QStringLiteral("Kan ikke lukke alle vindu"));
    ZYLFdmMain->UnRegisterViewers();
    // Without the linked packages no window could get a viewer until the next start.
    if (relink)
        ZYLFdmMain->LinkPackages();
}

// Shows an error from the closing but does not let it decide: the answer depends on whether child
// windows remain. The second round gives a child that needed time to stop its work another chance.
// The packages are not linked again, since the program is ending.
bool TFormMain::formCloseQuery() {
    try {
        CloseAllWindows(false);
    } catch (...) {
        ZylHandleCurrentException();
    }
    MdiArea->closeAllSubWindows();
    QCoreApplication::processEvents();
    return MdiArea->subWindowList().isEmpty();
}

void TFormMain::closeEvent(QCloseEvent* event) {
    if (!formCloseQuery()) {
        event->ignore();
        return;
    }
    // The keys are kept only with a commit; with the connection gone the close goes on.
    try {
        // Both the write and the commit need a live session; without one the settings of the last
        // commit stay in force.
        if (ZYLFdmMain && ZYLFdmMain->mainSession->isConnected()) {
            writeKeys();
            ZYLFdmMain->mainSession->commit();
        }
    } catch (...) {
        ZylHandleCurrentException();
    }
    // Reached once the close can no longer be refused, so a cancelled close keeps the dialogs.
    freeDirectoryDialogs();
    event->accept();
}

// The answer is the index of the chosen button, 0 for "&Avbryt" and 1 for "&Lukk vindu". Viewers
// are then unregistered and the packages linked anew, so new windows can open straight away.
void TFormMain::reloadViewers() {
    const int answer = ZylMessageDlgEx(QStringLiteral("Initialiser fremviserer"), ZylMessageType::Confirmation,
                                       QStringLiteral("Denne operasjonen vil lukke alle vindu."), {},
                                       {QStringLiteral("&Avbryt"), QStringLiteral("&Lukk vindu")}, 0, 1, QString());
    if (answer == 1)
        CloseAllWindows(true);
}

void TFormMain::adminModules() {
    const int answer = ZylMessageDlgEx(QStringLiteral("Initialiser fremviserer"), ZylMessageType::Confirmation,
                                       QStringLiteral("Denne operasjonen vil lukke alle vindu."), {},
                                       {QStringLiteral("&Avbryt"), QStringLiteral("&Lukk vindu")}, 0, 1, QString());
    if (answer != 1)
        return;
    // Throws if a child stays open, and the dialog is then not shown. It also throws without the
    // data module, which is why ZYLFdmMain is used unchecked below.
    CloseAllWindows(true);
    // The dialog is kept between calls and owned by this window; the destructor resets the pointer
    // so that it does not outlive the dialog.
    if (!VersionControlDlg)
        VersionControlDlg = new TVersionControlDlg(this, ZYLFdmMain->ModuleVersionControl);
    VersionControlDlg->Execute();
}

void TFormMain::resetMessages() {
    const int answer = ZylMessageDlgEx(QStringLiteral("Vis meldinger"), ZylMessageType::Confirmation,
                                       QStringLiteral("Vil du vise alle tidlegere skjulte meldinger?"), {},
                                       {QStringLiteral("&Vis meldinger"), QStringLiteral("&Avbryt")}, 0, 1, QString());
    // The buttons stand in the opposite order to the two questions above: here 0 is the one that
    // goes ahead.
    if (answer == 0)
        ZylClearSuppressedMessages(QStringLiteral("\\Software\\ZYL\\HiddenMessages"));
}

void TFormMain::sendBroadcast() {
    TBroadcastMessageDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString text = dialog.MessageText();
    if (text.isEmpty())
        return;
    // A notice leaves only with its transaction: a clone commits it without the user's
    // other work on the main session.
    const zyl::Ref<IZylDBServices> clone = GetZylApplication()->GetDBServices()->CloneConnection();
    const auto doa = zyl::queryInterface<IZylOracleDOADBServices>(clone);
    platform::Session* session = doa ? doa->GetSession() : nullptr;
    ZYL_ASSERT(session);
    // The text travels as a bound value and not as part of the statement, so quotes in the message
    // need no escaping.
    ZylExecBound(session, QStringLiteral("select zyl_session_info.send_broadcast_message(:melding)"),
                 QStringLiteral("melding"), text);
    session->commit();
}

void TFormMain::setPassword() {
    try {
        ZYLFdmMain->GetDBServices()->ShowLogonDialog();
    } catch (...) {
        ZylHandleCurrentException();
    }
}

// Lays the children out as full-width strips from the top. With a height of 600, three children
// get 200 each at 0, 200 and 400; seven get 85 each and leave 5 pixels at the bottom. The early
// return also keeps the division from meeting a zero.
void TFormMain::tileHorizontally() {
    const QList<QMdiSubWindow*> children = MdiArea->subWindowList();
    if (children.isEmpty())
        return;
    const QRect area = MdiArea->viewport()->rect();
    const int h = area.height() / int(children.size());
    for (int i = 0; i < children.size(); ++i) {
        // A minimized or maximized child must be restored first for the new geometry to take hold.
        children[i]->showNormal();
        children[i]->setGeometry(0, i * h, area.width(), h);
    }
}

// The same division by width: full-height columns from left to right, with the remainder left at
// the right edge.
void TFormMain::tileVertically() {
    const QList<QMdiSubWindow*> children = MdiArea->subWindowList();
    if (children.isEmpty())
        return;
    const QRect area = MdiArea->viewport()->rect();
    const int w = area.width() / int(children.size());
    for (int i = 0; i < children.size(); ++i) {
        children[i]->showNormal();
        children[i]->setGeometry(i * w, 0, w, area.height());
    }
}

// The window task bar has no place of its own to choose: the tool bars stay first.
void TFormMain::keepControlBarOnTop() {
    // The cast relies on createLayout giving the central widget a QVBoxLayout. Taking the bar out
    // of the layout neither hides it nor changes its parent, so it can go straight back in at the
    // top.
    auto* layout = static_cast<QVBoxLayout*>(centralWidget()->layout());
    layout->removeWidget(MainControlBar);
    layout->insertWidget(0, MainControlBar);
}

// Rebuilds the list of children each time the menu is about to open, so titles and the tick are
// current. With one child the menu holds the three fixed entries, a separator and one item; the
// next opening removes indexes 3 and 4 first.
void TFormMain::fillWindowMenu() {
    const QList<QAction*> items = windowMenu_->actions();
    for (int i = 3; i < items.size(); ++i) {
        windowMenu_->removeAction(items[i]);
        // Items made by the menu itself have it as parent and would pile up if they were just
        // removed. An action owned elsewhere is left alive.
        if (items[i]->parent() == windowMenu_)
            delete items[i];
    }
    const QList<QMdiSubWindow*> children = MdiArea->subWindowList();
    if (!children.isEmpty())
        windowMenu_->addSeparator();
    for (QMdiSubWindow* child : children) {
        QAction* item = windowMenu_->addAction(child->windowTitle());
        item->setCheckable(true);
        item->setChecked(child == MdiArea->activeSubWindow());
        // The child is held weakly, since it may be gone by the time the item is chosen.
        connect(item, &QAction::triggered, this, [this, child = QPointer<QMdiSubWindow>(child)] {
            if (child)
                ShowChild(child);
        });
    }
}

// Takes the previous child's menus out of the main menu bar, shows that child's own bar again and
// then merges the menus of the new one. Undoing first keeps menus of two children from standing
// side by side.
void TFormMain::mergeChildMenus(QMdiSubWindow* child) {
    for (const QPointer<QAction>& merged : std::as_const(mergedMenus_))
        if (merged)
            menuBar()->removeAction(merged);
    mergedMenus_.clear();
    if (mergedMenuBar_)
        mergedMenuBar_->show();
    mergedMenuBar_ = nullptr;
    if (!child || !child->widget())
        return;
    for (QAction* offered : child->widget()->actions()) {
        if (offered->menu() && offered->property(kZylMenuGroupProperty).toInt() == kZylMergedMenuGroup) {
            // Each menu goes in just before "&Vindu", which keeps them in the order the child
            // offers them.
            menuBar()->insertAction(windowMenu_->menuAction(), offered);
            mergedMenus_ << offered;
        }
    }
    // The child's own menu bar is hidden only when some menu was taken over; otherwise its menus
    // would be out of reach.
    if (!mergedMenus_.isEmpty()) {
        mergedMenuBar_ = child->widget()->findChild<QMenuBar*>();
        if (mergedMenuBar_)
            mergedMenuBar_->hide();
    }
}

template <class Match>
QMdiSubWindow* TFormMain::findSearchWindow(const Match& match) const {
    // Goes through the children in the area's order and gives the first match. Windows of another
    // type are passed over, so the test is called with a valid search form.
    for (QMdiSubWindow* child : MdiArea->subWindowList())
        if (auto* form = qobject_cast<TfrmObjektRedigering*>(child->widget()))
            if (match(form))
                return child;
    return nullptr;
}

bool TFormMain::OpenList(const zyl::Ref<IZylDBList>& list, bool reuse) {
    // Must be read before a window is opened, since settleChildren treats the first child
    // differently.
    const bool wasEmpty = MdiArea->subWindowList().isEmpty();
    QMdiSubWindow* shown = reuse ? findSearchWindow([&](TfrmObjektRedigering* form) {
        const zyl::Ref<IZylDBList> open = form->GetOpenList();
        // A search window without an open list gives null here and does not match.
        return open && open->GetListID() == list->GetListID();
    }) : nullptr;
    if (shown)
        ShowChild(shown);
    else
        ZYLFdmMain->GetMetaController()->ShowList(list);
    settleChildren(wasEmpty);
    return true;
}

// Reuses a search window for the table only if it has no list open, so a window showing a stored
// list is left as it is. If none is found, an open reference table editor for the same table is
// taken instead.
bool TFormMain::OpenSearchForm(TZylMetaData_Table* table, bool reuse) {
    const bool wasEmpty = MdiArea->subWindowList().isEmpty();
    QMdiSubWindow* shown = reuse ? findSearchWindow([&](TfrmObjektRedigering* form) {
        return form->GetTableID() == table->TableID() && !form->GetOpenList();
    }) : nullptr;
    if (reuse && !shown)
        if (TfrmReferanseTabellRedigering* editor = TfrmReferanseTabellRedigering::FindOpen(table->TableID()))
            shown = qobject_cast<QMdiSubWindow*>(editor->parentWidget());
    if (shown)
        ShowChild(shown);
    else
        ZYLFdmMain->GetMetaController()->BrowseTable(
            zyl::Ref<IZylBrowseTableArguments>(new TZylBrowseTableArguments(table, zyl::Ref<IZylDBServices>())));
    settleChildren(wasEmpty);
    return true;
}

// The first child in an empty area is maximized. Later ones keep their state, except that a
// minimized one is restored so the user sees what was opened.
void TFormMain::settleChildren(bool wasEmpty) {
    QMdiSubWindow* active = MdiArea->activeSubWindow();
    if (!active)
        return;
    if (wasEmpty)
        active->showMaximized();
    else if (active->isMinimized())
        active->showNormal();
}

// Restores a minimized child, while show leaves a maximized one as it is. Activating it then leads
// to mergeChildMenus through the area's signal.
void TFormMain::ShowChild(QMdiSubWindow* child) {
    if (child->isMinimized())
        child->showNormal();
    else
        child->show();
    MdiArea->setActiveSubWindow(child);
}
