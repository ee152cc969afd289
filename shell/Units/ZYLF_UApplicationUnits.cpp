/*
 * Takes the program from a filled main window through its message loop to the end. The splash
 * window stays up while the main window is filled and the sessions are named, and goes just before
 * the main window appears. ZYLFdmMain and its sessions must exist before RunApplication is called.
 */
#include "shell/Units/ZYLF_UApplicationUnits.h"

#include "foundation/L1TraceBlock.h"
#include "foundation/ZYL_DOABasis.h"
#include "platform/Session.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/Forms/ZYLF_FMain.h"
#include "shell/Forms/ZYLF_FSplash.h"

#include <QApplication>
#include <QLabel>

#include <memory>

namespace {

// The module name that tells the sessions apart on the server.
void nameSession(platform::Session* session, const QString& name) {
    // A session without a connection is skipped, since the name is set by a statement on the
    // server. The false argument makes it last for the session and not just the transaction.
    if (session->isConnected())
        ZylExecBound(session, QStringLiteral("select set_config('application_name', :name, false)"),
                     QStringLiteral("name"), name);
}

} // namespace

QString ZylProductName() {
    return QStringLiteral("Zylvard");
}

void RunApplication(const QString& title, std::unique_ptr<TFormMain> mainWindow) {
    if (SplashScreen)
        SplashScreen->repaint();
    QGuiApplication::setApplicationDisplayName(ZylProductName());

    {
        const TL1TraceBlock trace(QStringLiteral("Create FormMain"));
        if (!mainWindow)
            mainWindow = std::make_unique<TFormMain>(nullptr, TFormMain::TFill::Later);
        // A window passed in is filled here too, so the caller must not have done it already.
        mainWindow->Fill();
    }
    // FormMain only borrows the window; mainWindow owns it and frees it when this function
    // returns.
    FormMain = mainWindow.get();
    const zyl::Ref<IZylDBServices> services = ZYLFdmMain->GetDBServices();
    FormMain->StatusPanel(2)->setText(services->GetLogonUsername() + QLatin1Char('@') + services->GetLogonDatabase());
    FormMain->setWindowTitle(title.isEmpty() ? ZylProductName() : title);

    nameSession(ZYLFdmMain->mainSession, QGuiApplication::applicationDisplayName() + QStringLiteral(" - Hovudsesjon"));
    nameSession(ZYLFdmMain->listSession, QGuiApplication::applicationDisplayName() + QStringLiteral(" - Listesesjon"));

    FreeSplashScreen();
    FormMain->show();
    QApplication::exec();
    // Cleared before the window is destroyed on return, so the global does not point at a freed
    // object.
    FormMain = nullptr;
}
