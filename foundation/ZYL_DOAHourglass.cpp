#include "foundation/ZYL_DOAHourglass.h"

#include <QGuiApplication>
#include <QThread>

namespace {

bool onGuiThread() {
    const auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
}

} // namespace

ZylDOAHourglass::ZylDOAHourglass(bool show)
    : wait_(show && onGuiThread() ? TZylWaitManager::Wait() : zyl::Ref<IZylWait>()) {}
