/*
 * Checks the arguments before any widget is made, then lets the kind alone pick the icon, the
 * buttons and the default. The call blocks in the box's own event loop until an answer can be
 * returned as an exit code.
 */
#include "platform/alertbox/AlertBox.h"

#include "platform/alertbox/AlertBoxProtocol.h"

#include <QMessageBox>
#include <QTextStream>

namespace alertbox {

int runAlertBox(const QStringList& arguments) {
    const bool blocking = arguments.value(0) == blockingKind();
    // The size check also covers arguments[1] and [2] below; value(0) gives an empty string for an
    // empty list.
    if (arguments.size() != 3 || (!blocking && arguments.value(0) != broadcastKind())) {
        QTextStream(stderr) << "Bruk: zylalertbox blocking|broadcast <overskrift> <tekst>\n";
        return kExitUsage;
    }
    QMessageBox box(blocking ? QMessageBox::Warning : QMessageBox::NoIcon, arguments[1], arguments[2],
                    blocking ? QMessageBox::Retry | QMessageBox::Cancel : QMessageBox::Ok);
    box.setObjectName(QStringLiteral("alertbox"));
    // The user is busy in another window, often one frozen by the very wait this is about.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.setDefaultButton(blocking ? QMessageBox::Retry : QMessageBox::Ok);
    box.show();
    box.raise();
    box.activateWindow();
    switch (box.exec()) {
    case QMessageBox::Ok:
        return kExitOK;
    case QMessageBox::Retry:
        return kExitRetry;
    case QMessageBox::Cancel:
        return kExitCancel;
    default:
        // An end that names no button counts as Retry for a blocking alert.
        return blocking ? kExitRetry : kExitOK;
    }
}

} // namespace alertbox
