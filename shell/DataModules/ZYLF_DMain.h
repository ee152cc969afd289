#pragma once
// The main data module: the hub of the running program. It owns the main session and
// the list session, the logon dialog, the alert listener and the database services of
// the main session, and keeps the handler lists behind the application events.

#include "foundation/ZYL_Basis.h"
#include "foundation/ZylMethod.h"
#include "schema/ZYL_InterfacedMetaController.h"

#include <QLocale>
#include <QObject>

#include <optional>

namespace platform {
class Event;
class LogonDialog;
class Package;
class Session;
}

class TZYLStandardGUIController;
class TZYL_DOAMetaController;

// Idle handler (sender; done) and notify handler (sender).
using TZylIdleEvent = ZylMethod<QObject*, bool&>;
using TZylNotifyEvent = ZylMethod<QObject*>;

class TZYLFdmMain : public QObject {
    Q_OBJECT
public:
    explicit TZYLFdmMain(QObject* owner = nullptr);
    ~TZYLFdmMain() override;

    enum class TInitializeResult {
        Continue,   // run the program, also when a later start-up step failed
        Halt,       // the logon was cancelled or failed: end the program with exit code 0
    };
    // Logs on, enables the roles, connects the list session and chooses the
    // application id. An error ends the start-up steps with a message; the program
    // still runs.
    TInitializeResult Initialize(int defaultApplicationId);

    zyl::Ref<IZylDBServices> GetDBServices() const { return dbServices_; }
    // The meta controller as viewer packages reach it.
    zyl::Ref<IZYLMetaControllerEx> GetInterfacedMetaController() const { return interfacedMetaController_; }

    // After-logon handler of the main session (clones copy it; it acts on the main
    // session only): sets the session language from the user's locale.
    void mainSessionAfterLogOn(platform::Session* sender);
    // The locale whose language mainSessionAfterLogOn sets; the system's by default.
    void SetUserLocale(const QLocale& locale) { userLocale_ = locale; }

    // The application id whose metadata was activated; none before Initialize got there.
    std::optional<int> ActivatedApplicationID() const { return activatedApplicationId_; }

    // The application's idle event: calls every idle handler; done only when all are.
    void ApplicationIdle(bool& done);
    void AddIdleHandler(const TZylIdleEvent& handler);
    void RemoveIdleHandler(const TZylIdleEvent& handler);
    void AddEnterSizeMoveHandler(const TZylNotifyEvent& handler);
    void RemoveEnterSizeMoveHandler(const TZylNotifyEvent& handler);
    void AddExitSizeMoveHandler(const TZylNotifyEvent& handler);
    void RemoveExitSizeMoveHandler(const TZylNotifyEvent& handler);
    void NotifyEnterSizeMove(QObject* sender);
    void NotifyExitSizeMove(QObject* sender);

    platform::Session* mainSession;
    platform::LogonDialog* mainLogon;
    TZYL_DOAMetaController* TheMetaController;
    TZYLStandardGUIController* GUIController;
    platform::Package* PackageMetaData;
    platform::Session* listSession;
    platform::Event* OracleEvent;

private:
    // Activates the meta controller with the metadata of the application id.
    void ActivateMetaController(int applicationId);

    zyl::Ref<IZYLMetaControllerEx> interfacedMetaController_;
    zyl::Ref<IZylDBServices> dbServices_;
    ZylMethodList<QObject*, bool&> idleHandlers_;
    ZylMethodList<QObject*> enterSizeMoveHandlers_;
    ZylMethodList<QObject*> exitSizeMoveHandlers_;
    QLocale userLocale_ = QLocale::system();
    std::optional<int> activatedApplicationId_;
};

// The one main data module while it exists, else null.
extern TZYLFdmMain* ZYLFdmMain;

// The language name the database gets for a locale: "ENGLISH", "NORWEGIAN" (Bokmål
// and Nynorsk) or "SWEDISH"; empty for any other language.
QString ZylNlsLanguageOf(const QLocale& locale);
