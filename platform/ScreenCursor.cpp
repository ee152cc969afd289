/*
 * Pushes and pops a single override cursor, with a flag making repeated calls harmless.
 */
#include "platform/ScreenCursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QThread>

namespace platform {

namespace {

// Touched only after isGuiThread() has passed, so it needs no lock.
bool pushed = false;

} // namespace

bool isGuiThread() {
    // Null without a GUI application, which ends the test here.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
           && QThread::currentThread() == QCoreApplication::instance()->thread();
}

void showWaitCursor() {
    if (!isGuiThread() || pushed)
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    pushed = true;
}

void showDefaultCursor() {
    if (!isGuiThread() || !pushed)
        return;
    QGuiApplication::restoreOverrideCursor();
    pushed = false;
}

} // namespace platform
