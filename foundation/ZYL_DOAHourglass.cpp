#include "foundation/ZYL_DOAHourglass.h"

#include <QCursor>
#include <QGuiApplication>
#include <QThread>

namespace {

int holds = 0;   // GUI thread only

bool onGuiThread() {
    const auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
}

} // namespace

ZylDOAHourglass::ZylDOAHourglass(bool show) : held_(show && onGuiThread()) {
    if (held_ && holds++ == 0)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

ZylDOAHourglass::~ZylDOAHourglass() {
    if (held_ && --holds == 0)
        QGuiApplication::restoreOverrideCursor();
}
