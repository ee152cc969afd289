// The program's start-up, as one sequence; the finalization undoes it in reverse.
#include "foundation/L1CharSet.h"
#include "foundation/L1DebugWindow.h"
#include "foundation/L1StopWatch.h"
#include "foundation/L1TraceBlock.h"
#include "foundation/ZylBuiltInImage.h"
#include "foundation/L1Utils.h"
#include "foundation/ZYL_DOABasis.h"
#include "foundation/ZYL_SessionMonitor.h"
#include "foundation/ZylProcessAlertPresenter.h"
#include "foundation/ZylScreenCursors.h"
#include "platform/FreedMemory.h"
#include "platform/LocalTimeZone.h"
#include "platform/Session.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/Forms/ZYLF_FMain.h"
#include "shell/Forms/ZYLF_FSplash.h"
#include "shell/Units/ZYLF_UApplicationUnits.h"
#include "schema/ZYL_DoaMetaController.h"
#include "shell/Units/ZYL_CursorsLoad.h"
#include "shell/Units/ZYL_DBList.h"
#include "shell/Units/ZYL_DynamicModuleVersionControl.h"
#include "shell/Units/ZylPendingUpgrade.h"
#include "shell/Units/Zyl_StandardBrowseImplementation.h"
#include "shell/Units/ZylApplication.h"
#include "shell/Units/ZylGeometryMap.h"
#include "viewers/ZylLinkedPackages.h"

#include <QFileInfo>
#include <QTimer>

#include <future>
#include <optional>
#include <utility>

namespace {

// "-browse SCHEMA.TABLE" opens the table's search window as soon as the main window
// shows: the main window has no menus yet to open it from.
void browseFromCommandLine() {
    const QString name = GetCommandLineValue(QStringLiteral("browse"), TCharSet("-/"), true);
    if (name.isEmpty())
        return;
    QTimer::singleShot(0, [name] {
        try {
            const int dot = int(name.indexOf(u'.'));
            ZYLFdmMain->TheMetaController->BrowseTableByName(dot < 0 ? name : name.mid(dot + 1),
                                                             dot < 0 ? QString() : name.left(dot));
        } catch (...) {
            ZylHandleCurrentException();
        }
    });
}

// The logon on the command line goes ahead of Qt's application, which takes a while to
// make. The attempt's thread names its connection after the application, whose name the
// application would set meanwhile: it is set first, as the application sets it.
void connectAheadOfTheApplication(int argc, char** argv) {
    QStringList parameters;
    for (int i = 0; i < argc; ++i)
        parameters << QString::fromLocal8Bit(argv[i]);
    const std::optional<TZylLogon> logon =
        LogonFromCommandLine(parameters, QStringLiteral("u"), TCharSet("-/"), true);
    if (!logon)
        return;
    QCoreApplication::setApplicationName(QFileInfo(parameters.value(0)).fileName());
    platform::Session::connectAheadOfSessions(logon->username, logon->password, logon->database);
}

void startAndRun() {
    // Upgraded files left waiting by the last upgrade go in place before anything loads.
    if (ZylHandOverPendingUpgrade(ZylPendingUpgradeListFileName(), QCoreApplication::applicationFilePath(),
                                  CommandLineParameters().mid(1)))
        return;
    // Before any session is registered: the monitor's boxes are shown by the alert box
    // program this one carries, so they appear while the program waits on a lock.
    ZylSetAlertPresenter(zyl::Ref<IZylAlertPresenter>(new TZylProcessAlertPresenter(QStringLiteral(":/ZYLALERTBOX"))));
    {
        const TL1TraceBlock trace(QStringLiteral("Create ZYLF_DMain"));
        // The connections open while the rest of the module, the splash, the fonts and the
        // image plugins are made.
        ZYLFdmMain = new TZYLFdmMain(nullptr, TZYLFdmMain::TConnectAhead::FromCommandLine);
    }
    const std::future<void> imagePlugins = ZylLoadImagePluginsAhead();
    // The splash shows before the logon, so the logon dialog appears over it.
    ShowSplashScreen();
    // The main window's controls need no database: they are made while the logon is under
    // way, and the window is filled once the metadata is read.
    auto mainWindow = std::make_unique<TFormMain>(nullptr, TFormMain::TFill::Later);
    const auto initialized = [] {
        const TL1TraceBlock trace(QStringLiteral("Initialize ZYLF_DMain"));
        return ZYLFdmMain->Initialize(-1);
    }();
    // A cancelled logon ends the program here, without a message.
    if (initialized == TZYLFdmMain::TInitializeResult::Halt)
        return;
    // No processor-speed register here: the stopwatch keeps its own figure.
    L1DebugWindow().Print(QStringLiteral("Stoppeklokke er satt med prosessorfart ")
                          + QString::number(L1StopWatch().TicksPerMicrosecond));
    {
        const TL1TraceBlock trace(QStringLiteral("LinkPackages"));
        LoadZylCursors();
        ZylInitializeDBListUnit();
        ZylInitializeLinkedPackages();
        ZYLFdmMain->SetLinkPackages(ZylLinkPackages);
        ZYLFdmMain->LinkPackages();
    }
    ZylSetBrowseImplementation(zyl::Ref<IZylBrowseImplementation>(new TZYLStandardBrowseImplementation));
    browseFromCommandLine();
    RunApplication(ZylProductName() + QStringLiteral(", Tolvek"), std::move(mainWindow));
}

void finalize() {
    ZylSessionMonitor().Shutdown();
    ZylSetAlertPresenter({});
    ZylClearScreenCursors();
    // The package list releases its references first, so each package's finalization
    // finds its own reference the only one.
    try {
        if (ZYLFdmMain)
            ZYLFdmMain->UnRegisterViewers();
        ZylFinalizeLinkedPackages();
    } catch (...) {
        // A package still referenced at the end is a bug to report; the program ends all the same.
        ZylHandleCurrentException();
    }
    ZylSetBrowseImplementation({});
    delete std::exchange(ZYLFdmMain, nullptr);
    FreeSplashScreen();
}

} // namespace

int main(int argc, char** argv) {
    // Before the application starts any thread: they set the heap and the environment.
    platform::keepFreedMemory();
    platform::nameLocalTimeZone();
    connectAheadOfTheApplication(argc, argv);
    ZylApplication app(argc, argv);
    ZylStartGeometryMap(&app);
    int exitCode = 0;
    try {
        startAndRun();
    } catch (...) {
        // Start-up failed outside any event handler: tell the user and end.
        ZylHandleCurrentException();
        exitCode = 1;
    }
    finalize();
    return exitCode;
}
