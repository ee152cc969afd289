#include "platform/ScreenCursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QThread>

namespace platform {

namespace {

bool pushed = false;

bool onGuiThread() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
           && QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

void showWaitCursor() {
    if (!onGuiThread() || pushed)
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    pushed = true;
}

void showDefaultCursor() {
    if (!onGuiThread() || !pushed)
        return;
    QGuiApplication::restoreOverrideCursor();
    pushed = false;
}

} // namespace platform
