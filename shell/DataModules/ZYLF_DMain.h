#pragma once
// The main data module: the hub of the running program. It owns the main session and
// the list session, the logon dialog, the alert listener and the database services of
// the main session, keeps the handler lists behind the application events, and is the
// application interface and viewer factory that viewer packages reach.

#include "foundation/ZYL_Basis.h"
#include "foundation/ZylMethod.h"
#include "schema/ZYL_InterfacedMetaController.h"
#include "schema/ZYL_MetaController.h"
#include "shell/Units/ZYL_Application.h"

#include <QLocale>
#include <QObject>

#include <functional>
#include <optional>

namespace platform {
class Event;
class LogonDialog;
class Package;
class Session;
}

class TZYLStandardGUIController;
class TZylDBListOpenDialog;
class TZylDirectoryController;
class TZylModuleVersionControl;
class QFileDialog;
class TZYL_DOAMetaController;

// A component: references to its interfaces never free it.
class TZYLFdmMain : public QObject,
                    public zyl::OwnedInterfacedObject,
                    public IZylApplicationEvents,
                    public IZylViewerFactory,
                    public IZylApplication {
    Q_OBJECT
public:
    // Also sets up the viewer definitions with this module as their application.
    // FromCommandLine: the connections are asked for as soon as the sessions exist, so they
    // open while the rest of the module is made (ConnectAheadFromCommandLine).
    enum class TConnectAhead { No, FromCommandLine };
    explicit TZYLFdmMain(QObject* owner = nullptr, TConnectAhead connectAhead = TConnectAhead::No);
    ~TZYLFdmMain() override;

    enum class TInitializeResult {
        Continue,   // run the program, also when a later start-up step failed
        Halt,       // the logon was cancelled or failed: end the program with exit code 0
    };
    // Logs on, offers the upgrade of outdated modules, enables the roles, connects the list session, chooses the application
    // id and loads the table-to-viewer registry. An error ends the start-up steps with a
    // message; the program still runs.
    TInitializeResult Initialize(int defaultApplicationId);
    // When the command line names the logon: both sessions' connections and the session
    // monitor's open on threads of their own while the start goes on, and the logon
    // takes them. Initialize does it itself unless done before; once per module.
    void ConnectAheadFromCommandLine();

    // The application.
    zyl::Ref<IZYLMetaControllerEx> GetMetaController() override { return interfacedMetaController_; }
    zyl::Ref<IZYLMetaData> GetMetaData() override;
    zyl::Ref<IZylDirectoryController> GetDirectoryController() override;
    zyl::Ref<IZylViewerFactory> GetViewerFactory() override { return zyl::Ref<IZylViewerFactory>(this); }
    zyl::Ref<IZylDBServices> GetDBServices() override { return dbServices_; }
    zyl::Ref<IZylApplicationEvents> GetApplicationEvents() override { return zyl::Ref<IZylApplicationEvents>(this); }
    zyl::Ref<IZYLPostOfficeEx> GetPostOffice() override;
    zyl::Ref<IZyl_DBregister> GetDBRegister() override;
    platform::Session* CreateSession() override;
    bool SetOperationHandler(const QString& name, const zyl::Ref<IZylOperationHandler>& handler) override;
    void LogonSession(platform::Session* session) override;

    // The viewer factory.
    zyl::Ref<IZYLObjectViewer> CreateViewer(QObject* owner, const zyl::Ref<IZYLMetaControllerEx>& metaController,
                                            int tableId, const QString& viewerName) override;
    zyl::Ref<IZYLObjectViewer> GetViewer(int) override { return {}; }
    void RegisterViewers() override;
    void UnRegisterViewers() override;

    // The routine that registers the packages linked into the program and adds each of
    // them once to the package list; set by the program at start-up, and run again after
    // UnRegisterViewers emptied the list.
    void SetLinkPackages(std::function<void()> linkPackages) { linkPackages_ = std::move(linkPackages); }
    void LinkPackages() {
        if (linkPackages_)
            linkPackages_();
    }

    // The GUI controller's viewer request: the registered viewer of the table, owned by
    // this module; none when no viewer is registered.
    void GUIControllerCreateViewer(TZylMetaData_Table* table, TObjectViewerState state,
                                   zyl::Ref<IZYLObjectViewer>& viewer);
    // The meta controller as viewer packages reach it.
    zyl::Ref<IZYLMetaControllerEx> GetInterfacedMetaController() const { return interfacedMetaController_; }

    // After-logon handler of the main session (clones copy it; it acts on the main
    // session only): sets the session language from the user's locale.
    void mainSessionAfterLogOn(platform::Session* sender);
    // The locale whose language mainSessionAfterLogOn sets; the system's by default.
    void SetUserLocale(const QLocale& locale) { userLocale_ = locale; }

    // The application id whose metadata was activated; none before Initialize got there.
    std::optional<int> ActivatedApplicationID() const { return activatedApplicationId_; }

    // The alert listener's handler: the alert's message read as a post-office notice.
    void OracleEventEvent(platform::Event* sender, const QString& objectName, const QVariantList& info);

    // The application's idle event: calls every idle handler; done only when all are.
    void ApplicationIdle(bool& done);
    void AddIdleHandler(const TZylIdleEvent& handler) override;
    void RemoveIdleHandler(const TZylIdleEvent& handler) override;
    void AddEnterSizeMoveHandler(const TZylNotifyHandler& handler) override;
    void RemoveEnterSizeMoveHandler(const TZylNotifyHandler& handler) override;
    void AddExitSizeMoveHandler(const TZylNotifyHandler& handler) override;
    void RemoveExitSizeMoveHandler(const TZylNotifyHandler& handler) override;
    void NotifyEnterSizeMove(QObject* sender) override;
    void NotifyExitSizeMove(QObject* sender) override;

    bool queryInterface(const zyl::Guid& iid, void** out) override;

    platform::Session* mainSession;
    platform::LogonDialog* mainLogon;
    TZYL_DOAMetaController* TheMetaController;
    TZYLStandardGUIController* GUIController;
    platform::Package* PackageMetaData;
    platform::Session* listSession;
    platform::Event* OracleEvent;
    TZylModuleVersionControl* ModuleVersionControl;
    // Picks package and program files to register; starts in the module directory. Made
    // when first asked: a file dialog costs more to make than the rest of the start-up's
    // objects together, and the first window never needs it.
    QFileDialog* RegisterViewerOpenDialog();
    TZylDirectoryController* ZylDirectoryController;
    // Picks a stored list on the list session. Made when first asked, like the file dialog
    // above: its window is not needed before the main window shows.
    TZylDBListOpenDialog* ZylDBListOpenDialog();

private:
    // Offers to upgrade modules older than their registered versions, restarting the
    // program when a new file cannot take effect in this process: true when the restart
    // helper has started and this run must end. Shows its errors; the start-up goes on
    // with the modules as they are.
    bool UpgradeModulesAtStartUp();
    // Activates the meta controller with the metadata of the application id.
    void ActivateMetaController(int applicationId);
    // The overlays the explorer draws over table icons, on the small and large lists.
    void LoadOverlayImages();

    zyl::Ref<IZYLMetaControllerEx> interfacedMetaController_;
    zyl::Ref<IZylDBServices> dbServices_;
    QFileDialog* registerViewerOpenDialog_ = nullptr;
    TZylDBListOpenDialog* dbListOpenDialog_ = nullptr;
    QString registerViewerDirectory_;
    zyl::Ref<IZYLPostOfficeEx> postOffice_;
    zyl::Ref<IZyl_DBregister> dbRegister_;
    ZylMethodList<QObject*, bool&> idleHandlers_;
    ZylMethodList<QObject*> enterSizeMoveHandlers_;
    ZylMethodList<QObject*> exitSizeMoveHandlers_;
    QLocale userLocale_ = QLocale::system();
    std::optional<int> activatedApplicationId_;
    bool connectedAhead_ = false;   // ConnectAheadFromCommandLine ran
    std::function<void()> linkPackages_;
};

// The one main data module while it exists, else null.
extern TZYLFdmMain* ZYLFdmMain;

// The language name the database gets for a locale: "ENGLISH", "NORWEGIAN" (Bokmål
// and Nynorsk) or "SWEDISH"; empty for any other language.
QString ZylNlsLanguageOf(const QLocale& locale);
