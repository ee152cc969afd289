/*
 * Builds the program's shared services around a main database session and a second session for
 * lists, and takes them through start-up, running and shutdown. The constructor wires the objects
 * together, at most starting connections ahead. Initialize then logs on, checks for upgrades,
 * clones the logon to the list session, activates the metadata and registers the viewers, in that
 * order because the later steps build on the earlier ones. While the program runs, requests for a
 * viewer pass from the GUI controller to CreateViewer, and idle and window-move events go out to
 * registered handlers. The destructor takes down the users of the sessions before the sessions
 * themselves.
 */
#include "shell/DataModules/ZYLF_DMain.h"

#include "foundation/L1DebugWindow.h"
#include "foundation/L1TraceBlock.h"
#include "foundation/L1Utils.h"
#include "foundation/ZYL_DOABasis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZYL_SessionMonitor.h"
#include "foundation/ZylImageList.h"
#include "foundation/ZylIntegerConversion.h"
#include "foundation/ZylMessage.h"
#include "foundation/ZylMessageDlg.h"
#include "platform/Event.h"
#include "platform/LogonDialog.h"
#include "platform/Package.h"
#include "platform/Session.h"
#include "schema/ZYL_AdvancedStringSearch.h"
#include "schema/ZYL_DoaMetaController.h"
#include "schema/ZYL_GUIController.h"
#include "schema/ZYL_InterfacedMetaControllerImp.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_OperationSystem.h"
#include "schema/ZYL_QuerySystem_Imp.h"
#include "shell/Units/ZYLF_UViewerDefinitions.h"
#include "shell/Units/ZYL_DynamicModuleVersionControl.h"
#include "shell/Units/ZYL_Explorer.h"
#include "shell/Units/ZYL_ExplorerDBObjects.h"
#include "shell/Units/ZYL_PostOffice.h"
#include "shell/Units/Zyl_DBregister.h"
#include "shell/Units/ZylDBListDialogs.h"
#include "shell/Units/ZylApplicationIdle.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QPointer>

#include <memory>

using platform::Session;

// Must be set before GetZylApplication is called, which asserts on it.
TZYLFdmMain* ZYLFdmMain = nullptr;

// Gives the language name for the database session. Both written forms of Norwegian share one
// name, and a locale outside the list gives an empty text, which mainSessionAfterLogOn takes as
// "leave the setting alone".
QString ZylNlsLanguageOf(const QLocale& locale) {
    switch (locale.language()) {
    case QLocale::English: return QStringLiteral("ENGLISH");
    case QLocale::NorwegianBokmal:
    case QLocale::NorwegianNynorsk: return QStringLiteral("NORWEGIAN");
    case QLocale::Swedish: return QStringLiteral("SWEDISH");
    default: return {};
    }
}

// The sessions come before the objects that are handed a pointer to them. Most objects get the
// module as parent, so QObject deletes them after the destructor's body unless that body has done
// so already.
TZYLFdmMain::TZYLFdmMain(QObject* owner, TConnectAhead connectAhead) : QObject(owner) {
    mainSession = new Session(this);
    mainSession->setObjectName(QStringLiteral("mainSession"));
    // Clones copy the handler and may outlive the data module.
    mainSession->afterLogOn = [self = QPointer<TZYLFdmMain>(this)](Session* sender) {
        if (self)
            self->mainSessionAfterLogOn(sender);
    };
    mainSession->setSqlWaitCursor(true);
    mainSession->setThreadSafe(true);

    mainLogon = new platform::LogonDialog(this);
    mainLogon->setObjectName(QStringLiteral("mainLogon"));
    mainLogon->setSession(mainSession);
    mainLogon->setOptions(platform::LogonDialog::AutoLogon | platform::LogonDialog::DatabaseField
                          | platform::LogonDialog::DatabaseList | platform::LogonDialog::History);
    mainLogon->setHistorySection(QStringLiteral("Software\\ZYL\\LogonHistory"));

    PackageMetaData = new platform::Package(this);
    PackageMetaData->setObjectName(QStringLiteral("PackageMetaData"));
    PackageMetaData->setSession(mainSession);

    TheMetaController = new TZYL_DOAMetaController(this);
    TheMetaController->setObjectName(QStringLiteral("TheMetaController"));
    // ActivateMetaController replaces this with the real id before it activates the controller.
    TheMetaController->SetApplicationID(-1);
    TheMetaController->SetSession(mainSession);
    TheMetaController->SetGenericOperationsPackage(PackageMetaData);
    GUIController = new TZYLStandardGUIController(this);
    GUIController->setObjectName(QStringLiteral("GUIController"));
    GUIController->SetMetaController(TheMetaController);
    // Capturing this is sound because the GUI controller is a child of the module and goes with
    // it.
    GUIController->OnCreateViewer = [this](TZylMetaData_Table* table, TObjectViewerState state,
                                           zyl::Ref<IZYLObjectViewer>& viewer) {
        GUIControllerCreateViewer(table, state, viewer);
    };
    // The two controllers refer to each other; this closes the circle once the viewer callback is
    // in place.
    TheMetaController->SetGUIController(GUIController);

    listSession = new Session(this);
    listSession->setObjectName(QStringLiteral("listSession"));
    listSession->setSqlWaitCursor(true);
    listSession->setThreadSafe(false);
    // Has to wait until both sessions exist, since it hands the main session's logon to the list
    // session. Without this option Initialize makes the same call later.
    if (connectAhead == TConnectAhead::FromCommandLine)
        ConnectAheadFromCommandLine();

    postOffice_ = zyl::Ref<IZYLPostOfficeEx>(new TZYLPostOffice);

    // Configured for the post office; nothing starts it while no window registers a
    // mailbox.
    OracleEvent = new platform::Event(this);
    OracleEvent->setObjectName(QStringLiteral("OracleEvent"));
    OracleEvent->setSession(mainSession);
    OracleEvent->setKind(platform::Event::Alert);
    OracleEvent->setObjectNames(QStringLiteral("zyl_postoffice_alert"));
    OracleEvent->setOnEvent([this](platform::Event* sender, const QString& objectName, const QVariantList& info) {
        OracleEventEvent(sender, objectName, info);
    });

    ModuleVersionControl = new TZylModuleVersionControl(this);
    ModuleVersionControl->setObjectName(QStringLiteral("ModuleVersionControl"));
    ModuleVersionControl->SetSession(mainSession);

    ZylDirectoryController = new TZylDirectoryController(this);
    ZylDirectoryController->setObjectName(QStringLiteral("ZylDirectoryController"));

    // Wraps the meta controller for callers that work through interfaces; CreateViewer unwraps it
    // again.
    interfacedMetaController_ = TZYLInterfacedMetaController::Create();
    interfacedMetaController_->SetMetaController(TheMetaController);
    dbRegister_ = zyl::Ref<IZyl_DBregister>(new TZyl_DBregister);
    dbRegister_->SetSession(mainSession);
    dbServices_ = zyl::Ref<IZylDBServices>(new TZYLDOADBServices(mainSession, false));
    // The callback holds a bare this, so the destructor must take it away before anything else is
    // torn down.
    ZylSetApplicationOnIdle([this](bool& done) { ApplicationIdle(done); },
                            QStringLiteral("TZYLFdmMain.ApplicationIdle"));
    // Comes last, so that the application interface handed over here has its services in place.
    InitializeViewerDefinitions(zyl::Ref<IZylApplication>(this));
}

TZYLFdmMain::~TZYLFdmMain() {
    const TL1TraceBlock trace(QStringLiteral("TZYLFdmMain dør"));
    // First of all, or an idle pass during the teardown could call into a module that is half
    // gone.
    ZylSetApplicationOnIdle({});
    // Viewers and packages go before the services they were created over.
    UnRegisterViewers();
    postOffice_.reset();
    // The explorer's tree may hold objects over the sessions: it goes before them.
    delete std::exchange(ZylDirectoryController, nullptr);
    // Its lists live on the list session.
    delete std::exchange(dbListOpenDialog_, nullptr);
    // std::exchange clears the member before the object dies, so code that runs during the
    // deletion finds null and not a dying object. The same holds for the two deletions before this
    // one.
    delete std::exchange(registerViewerOpenDialog_, nullptr);
    // Needs the viewers unregistered first, which was done at the top.
    FinalizeViewerDefinitions();
    ZylFreeViewerDefinitions();
    // The services go before the sessions they serve.
    dbServices_.reset();
    dbRegister_.reset();
    // The metadata holds a connection over the main session.
    TheMetaController->ReleaseMetaData();
    // Released while the meta controller it wraps still exists; as a child, that one goes only
    // after this body.
    interfacedMetaController_.reset();
}

// Made on the first call and reused after that.
QFileDialog* TZYLFdmMain::RegisterViewerOpenDialog() {
    if (!registerViewerOpenDialog_) {
        // A widget cannot be a child of the data module: freed in the destructor.
        registerViewerOpenDialog_ = new QFileDialog;
        registerViewerOpenDialog_->setObjectName(QStringLiteral("RegisterViewerOpenDialog"));
        registerViewerOpenDialog_->setNameFilters({QStringLiteral("Pakker (*.so)"), QStringLiteral("Programfiler (*)")});
        // Lets the user pick several files at once, but only existing ones.
        registerViewerOpenDialog_->setFileMode(QFileDialog::ExistingFiles);
        registerViewerOpenDialog_->setOption(QFileDialog::ReadOnly);
        // Empty until Initialize has run; a dialog made before that gets its directory from there.
        registerViewerOpenDialog_->setDirectory(registerViewerDirectory_);
    }
    return registerViewerOpenDialog_;
}

// Made on the first call and shared by later ones. It is a child of the module, yet the destructor
// deletes it early to get it out of the way of the list session.
TZylDBListOpenDialog* TZYLFdmMain::ZylDBListOpenDialog() {
    if (!dbListOpenDialog_) {
        // Activates itself on its first Execute, once the list session is connected.
        dbListOpenDialog_ = new TZylDBListOpenDialog(this);
        dbListOpenDialog_->setObjectName(QStringLiteral("ZylDBListOpenDialog"));
        dbListOpenDialog_->SetMetaController(TheMetaController);
        dbListOpenDialog_->SetSession(listSession);
        dbListOpenDialog_->SetActive(false);
        dbListOpenDialog_->SetTitle(QStringLiteral("Åpne liste"));
    }
    return dbListOpenDialog_;
}

// Halt is returned in two cases only: there is no connected main session, or a restart is under
// way. An exception shows its message and still gives Continue, with the remaining steps skipped.
// If cloning the session fails, for example, the metadata stays inactive and no viewers are
// registered, so other methods cannot take an active controller for granted.
TZYLFdmMain::TInitializeResult TZYLFdmMain::Initialize(int defaultApplicationId) {
    registerViewerDirectory_ = ModuleVersionControl->BplDirectory();
    if (registerViewerOpenDialog_)
        registerViewerOpenDialog_->setDirectory(registerViewerDirectory_);
    try {
        // Does nothing if the constructor has already connected ahead.
        ConnectAheadFromCommandLine();
        {
            const TL1TraceBlock trace(QStringLiteral("Logon"));
            // An accepted dialog is not enough; the session must really be connected.
            if (!mainLogon->execute() || !mainSession->isConnected())
                return TInitializeResult::Halt;
        }

        // A restart ends this run; the helper starts the upgraded program.
        {
            const TL1TraceBlock trace(QStringLiteral("UpgradeModulesAtStartUp"));
            if (UpgradeModulesAtStartUp())
                return TInitializeResult::Halt;
        }

        // Runs over the main session before the metadata is activated on that same session.
        dbServices_->ExecSQL(QStringLiteral("select zyl_role_admin.enable_roles_for_meta_appl()"), true);

        {
            const TL1TraceBlock trace(QStringLiteral("CloneOracleSession"));
            // Waits for the upgrade check, since a restart would make a second logon pointless.
            CloneOracleSession(mainSession, listSession);
        }

        // An id on the command line wins over the caller's default: the value 12 activates
        // application 12, and no value activates defaultApplicationId.
        const QString applicationId = GetCommandLineValue(QStringLiteral("a"), TCharSet("-/"), true);
        ActivateMetaController(applicationId.isEmpty() ? defaultApplicationId : ZylStrToInt(applicationId));
        LoadOverlayImages();

        // The explorer's root over the list session; freed with the directory controller,
        // before the sessions.
        auto* root = new TZylDBRootDirectoryObject;
        root->SetMetaController(TheMetaController);
        root->SetSession(listSession);
        ZylDirectoryController->SetRootDirectory(root);

        // The query system, with the advanced string search of text fields.
        ZylInitializeQuerySystem();
        // Follows the query system it extends.
        ZylRegisterAdvancedStringSearch();

        // Placed after the activation, because RegisterViewers asserts an active controller.
        RegisterViewers();
    } catch (const Exception& e) {
        // Giving up the list session's retry dialog is reported like any other failure.
        ZylShowMessage(e.message());
    } catch (const std::exception& e) {
        ZylShowMessage(QString::fromUtf8(e.what()));
    }
    return TInitializeResult::Continue;
}

// Called from both the constructor and Initialize, but works only once. The flag is set before the
// command line is read, so a first call that found no logon is not repeated either.
void TZYLFdmMain::ConnectAheadFromCommandLine() {
    if (std::exchange(connectedAhead_, true))
        return;
    if (!SetLogonFromCommandLine(mainSession, QStringLiteral("u"), TCharSet("-/"), true))
        return;
    // The logon and the list session's clone take these; the monitor's listener for the
    // database, made when the list session connects, takes its listening one. The logon
    // waits for the main session's alone, so that one logs on first; the other two, not
    // wanted before the upgrade check is done, follow it. The program's start made the main
    // session's attempt before Qt's application; the main session takes that one.
    const std::shared_future<void> mainLoggedOn = mainSession->connectAhead();
    // The list session needs the complete logon before its own connectAhead, which starts from
    // these values.
    listSession->setLogonUsername(mainSession->logonUsername());
    listSession->setLogonPassword(mainSession->logonPassword());
    listSession->setLogonDatabase(mainSession->logonDatabase());
    listSession->connectAhead(mainLoggedOn);
    ZylSessionMonitor().ConnectAhead(mainSession->logonUsername(), mainSession->logonPassword(),
                                     mainSession->logonDatabase(), mainLoggedOn);
}

// Returns true only when the restarted program has been launched and this run must end. No
// upgrade, a refusal, an upgrade that needs no restart and a failure all return false, and
// start-up goes on.
bool TZYLFdmMain::UpgradeModulesAtStartUp() {
    const QString hiddenMessages = QStringLiteral("\\Software\\ZYL\\HiddenMessages");
    try {
        if (!ModuleVersionControl->CheckForUpgrade()) {
            ModuleVersionControl->SetChecked();
            return false;
        }
        const QString upgrade = QStringLiteral("&Oppgrader");
        // The answer is the index of the chosen button: 0 upgrades, anything else declines.
        const int answer = ZylMessageDlgEx(
            QStringLiteral("Oppgradering av programenheter"), ZylMessageType::Confirmation,
            QStringLiteral("En eller flere programenheter må oppgraderes for at programmet skal fungere. "
                           "Vil du oppgradere disse enhetene?"),
            {}, {upgrade, QStringLiteral("&Avbryt")}, 0, 1, hiddenMessages);
        if (answer != 0) {
            // A refusal is marked as checked in the same way as finding nothing to upgrade.
            ModuleVersionControl->SetChecked();
            return false;
        }
        ModuleVersionControl->UpgradeModules();
        if (!ModuleVersionControl->NeedsRestart())
            return false;
        ZylMessageDlgEx(QStringLiteral("Omstart"), ZylMessageType::Information,
                        QStringLiteral("Applikasjonen startes automatisk på nytt for at oppgraderingen skal ta effekt."),
                        {}, {QStringLiteral("&OK")}, 0, 0, hiddenMessages);
        L1DebugWindow().Print(QStringLiteral("RestartApplication"));
        // The logon travels along in the switch u, the one ConnectAheadFromCommandLine reads, so
        // the new run can log on with it.
        ModuleVersionControl->Restart(true, QStringLiteral("-u ") + SessionConnectString(mainSession));
        return true;
    } catch (const EAbort&) {
        // The program is not registered: nothing to compare with.
    } catch (const Exception& e) {
        // The failure is shown but does not stop the program; control falls through to the false
        // below.
        ZylShowMessage(e.message());
    } catch (const std::exception& e) {
        ZylShowMessage(QString::fromUtf8(e.what()));
    }
    return false;
}

// The id goes in before the activation, so the controller is not activated with the constructor's
// -1. It is remembered first, and so is kept even if the activation throws.
void TZYLFdmMain::ActivateMetaController(int applicationId) {
    activatedApplicationId_ = applicationId;
    TheMetaController->SetApplicationID(applicationId);
    TheMetaController->SetActive(true);
}

void TZYLFdmMain::LoadOverlayImages() {
    const TL1TraceBlock trace(QStringLiteral("Laster inn bilder i ZYLF_DMain"));
    // Both sizes get the same pairs; changing a pair for one list alone would make small and large
    // icons show different overlays.
    for (TImageList* images : {TheMetaController->GetSmallImages(), TheMetaController->GetLargeImages()}) {
        images->Overlay(6, 0);
        images->Overlay(2, 1);
        images->Overlay(3, 2);
    }
}

// Runs after a logon of the main session and of any clone that took over the handler.
void TZYLFdmMain::mainSessionAfterLogOn(Session* sender) {
    // Clones copy this handler; only the main session gets a language.
    if (sender != mainSession || !sender->isConnected())
        return;
    const QString language = ZylNlsLanguageOf(userLocale_);
    // A locale without a known name keeps the language the database gives the session.
    if (language.isEmpty())
        return;
    // The value is bound, not pasted into the text. The last argument, false, makes the setting
    // last for the whole session and not just the current transaction. A Norwegian user gets
    // NORWEGIAN.
    ZylExecBound(sender, QStringLiteral("select set_config('zyl.nls_language', :lang, false)"), QStringLiteral("lang"),
                 language);
}

// Reports done only if no handler asks for more idle time; without handlers it is done at once.
// Because the loop walks a copy, a handler removed by an earlier one is still called in this pass.
void TZYLFdmMain::ApplicationIdle(bool& done) {
    done = true;
    // A copy: handlers may add or remove handlers while they run.
    const QList<TZylIdleEvent> handlers = idleHandlers_.entries();
    for (const TZylIdleEvent& handler : handlers) {
        // Starts as true, so a handler that leaves the flag alone does not keep the idle loop
        // going.
        bool handlerDone = true;
        // Compared with the count after the call to catch a handler that processes events itself:
        // 4 before and 5 after gives a warning with the owner's name.
        const int passesBefore = ZylIdlePassEventPasses();
        handler(QCoreApplication::instance(), handlerDone);
        // The handler has already run by now, so one that is not done does not keep the later ones
        // from their turn.
        done = done && handlerDone;
        if (ZylIdlePassEventPasses() > passesBefore)
            L1DebugWindow().Warning(QStringLiteral("Tomgangshandsamaren til %1 køyrde hendingsrundar")
                                        .arg(handler.ownerName()));
    }
}

void TZYLFdmMain::AddIdleHandler(const TZylIdleEvent& handler) { idleHandlers_.add(handler); }

void TZYLFdmMain::RemoveIdleHandler(const TZylIdleEvent& handler) { idleHandlers_.remove(handler); }

// Entering and leaving have separate lists, so a handler that wants both must be added to each and
// removed from each.
void TZYLFdmMain::AddEnterSizeMoveHandler(const TZylNotifyHandler& handler) { enterSizeMoveHandlers_.add(handler); }

void TZYLFdmMain::RemoveEnterSizeMoveHandler(const TZylNotifyHandler& handler) {
    enterSizeMoveHandlers_.remove(handler);
}

void TZYLFdmMain::AddExitSizeMoveHandler(const TZylNotifyHandler& handler) { exitSizeMoveHandlers_.add(handler); }

void TZYLFdmMain::RemoveExitSizeMoveHandler(const TZylNotifyHandler& handler) { exitSizeMoveHandlers_.remove(handler); }

void TZYLFdmMain::NotifyEnterSizeMove(QObject* sender) { enterSizeMoveHandlers_.notify(sender); }

void TZYLFdmMain::NotifyExitSizeMove(QObject* sender) { exitSizeMoveHandlers_.notify(sender); }

// Can be empty when start-up failed before the activation; SetOperationHandler checks for that.
zyl::Ref<IZYLMetaData> TZYLFdmMain::GetMetaData() { return TheMetaController->MetaData(); }

zyl::Ref<IZYLPostOfficeEx> TZYLFdmMain::GetPostOffice() { return postOffice_; }

zyl::Ref<IZyl_DBregister> TZYLFdmMain::GetDBRegister() { return dbRegister_; }

// QList::value gives an invalid QVariant for a missing element, so an event without info passes on
// an empty text and does not read past the end.
void TZYLFdmMain::OracleEventEvent(platform::Event*, const QString&, const QVariantList& info) {
    ZylPostOfficeAlert(postOffice_.get(), info.value(0).toString());
}

zyl::Ref<IZylDirectoryController> TZYLFdmMain::GetDirectoryController() {
    return ZylDirectoryController->AsInterface();
}

// The caller owns the session, which has no parent. Until the logon has succeeded the unique_ptr
// holds it, so an exception from LogonSession does not leak it.
Session* TZYLFdmMain::CreateSession() {
    auto session = std::make_unique<Session>();
    LogonSession(session.get());
    return session.release();
}

// Gives the handler to every operation with exactly this name and tells whether there was one. The
// comparison is case sensitive.
bool TZYLFdmMain::SetOperationHandler(const QString& name, const zyl::Ref<IZylOperationHandler>& handler) {
    // Without metadata (a failed start-up step) there is no operation to give it to.
    const zyl::Ref<IZYLMetaData> metaData = GetMetaData();
    if (!TheMetaController->Active() || !metaData)
        return false;
    const zyl::Ref<IZylOperations> operations = metaData->GetOperationSystem()->GetOperations();
    bool matched = false;
    for (int i = 0; i < operations->GetCount(); ++i) {
        const zyl::Ref<IZylOperation> operation = operations->GetItem(i);
        if (operation->GetName() == name) {
            operation->SetHandler(handler);
            // The loop goes on after a match, since several operations may carry the same name.
            matched = true;
        }
    }
    return matched;
}

// The session must exist already; it gets its logon from the main session, which therefore has to
// be logged on first.
void TZYLFdmMain::LogonSession(Session* session) {
    ZYL_ASSERT(session);
    CloneOracleSession(mainSession, session);
}

// Clears this module's connections before reading them, so a second call refreshes the list and
// does not double it. The class name marks which connections are its own, and UnRegisterViewers
// uses the same name.
void TZYLFdmMain::RegisterViewers() {
    ZYL_ASSERT(TheMetaController->Active());
    // Only the registry is read again: linked packages stay in the package list.
    ZylClearTableViewerConnections(QString::fromUtf8(metaObject()->className()));
    ZylReadTableViewerConnections(TheMetaController, dbServices_.get());
}

void TZYLFdmMain::UnRegisterViewers() { ZylUnRegisterViewers(QString::fromUtf8(metaObject()->className())); }

// Returns an empty reference when no connection fits the table and name, so callers must check the
// result.
zyl::Ref<IZYLObjectViewer> TZYLFdmMain::CreateViewer(QObject* owner,
                                                     const zyl::Ref<IZYLMetaControllerEx>& metaController,
                                                     int tableId, const QString& viewerName) {
    TZylTableViewerConnectionList* connections = ZylTableViewerConnectionList();
    ZYL_ASSERT(connections);
    // Covers a call made before the viewers were registered. It still needs an active controller,
    // or RegisterViewers asserts.
    if (connections->Count() == 0)
        RegisterViewers();
    // Viewers work on the database meta controller; anything else is a programming error.
    auto* controller = dynamic_cast<TZYL_DOAMetaController*>(metaController ? metaController->GetMetaController()
                                                                            : nullptr);
    // Also fails for an empty metaController, which the expression above turns into null.
    ZYL_ASSERT(controller);
    const TZylTableViewerConnection* connection = connections->Choose(tableId, viewerName);
    return connection ? connection->CreateViewer(owner, controller) : zyl::Ref<IZYLObjectViewer>();
}

// Answers the GUI controller with a viewer owned by the module. The requested state plays no part
// in the choice, and viewer is set to empty when none fits.
void TZYLFdmMain::GUIControllerCreateViewer(TZylMetaData_Table* table, TObjectViewerState,
                                            zyl::Ref<IZYLObjectViewer>& viewer) {
    viewer = CreateViewer(this, interfacedMetaController_, table->TableID(), QString());
}

// The module's own two interfaces are tried first; the base class is asked only when neither
// matches.
bool TZYLFdmMain::queryInterface(const zyl::Guid& iid, void** out) {
    return zyl::answerInterfaces<IZylViewerFactory, IZylApplication>(this, iid, out)
           || zyl::OwnedInterfacedObject::queryInterface(iid, out);
}

// Asserts instead of returning an empty reference, so callers need no check but must not call it
// before the module is set.
zyl::Ref<IZylApplication> GetZylApplication() {
    ZYL_ASSERT(ZYLFdmMain);
    return zyl::Ref<IZylApplication>(ZYLFdmMain);
}
