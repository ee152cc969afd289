// The trace window program: listens under the trace socket name of this user and
// lists what clients trace until it is closed.
#include "TraceWindow.h"

#include "platform/TraceProtocol.h"
#include "platform/TraceServer.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TraceWindow window;
    platform::trace::TraceServer server;
    QObject::connect(&server, &platform::trace::TraceServer::messageReceived, &window,
                     &TraceWindow::addMessage);
    const QString name = platform::trace::socketName();
    if (!server.listen(name)) {
        QMessageBox::critical(nullptr, window.windowTitle(),
                              QStringLiteral("Cannot listen as %1: %2").arg(name, server.errorString()));
        return 1;
    }
    window.show();
    return app.exec();
}
