#include "foundation/ZylLoadedModules.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <link.h>

namespace {

int collect(dl_phdr_info* info, size_t, void* data) {
    // The program itself comes without a name; the virtual objects have no file.
    if (info->dlpi_name && *info->dlpi_name) {
        const QFileInfo file(QString::fromLocal8Bit(info->dlpi_name));
        if (file.isAbsolute() && file.isFile())
            static_cast<QStringList*>(data)->append(file.absoluteFilePath());
    }
    return 0;
}

} // namespace

QStringList ZylLoadedModules() {
    QStringList modules{QFileInfo(QCoreApplication::applicationFilePath()).absoluteFilePath()};
    dl_iterate_phdr(collect, &modules);
    return modules;
}
