#include "foundation/L1Utils.h"

#include "foundation/ZYL_Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

namespace {

[[noreturn]] void raiseSystemError(int error) {
    throw Exception(qt_error_string(error));
}

} // namespace

QString ZylGetTempDir() {
    const QString dir = QDir::tempPath();
    if (!QFileInfo(dir).isDir())
        raiseSystemError(ENOENT);
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

QString ZylGetTempFileName() {
    // mkstemps picks the unique part and creates the file, so no other process can
    // take the name between choosing and creating it.
    QByteArray path = QFile::encodeName(ZylGetTempDir() + QStringLiteral("~XXXXXX.tmp"));
    const int fd = mkstemps(path.data(), 4);
    if (fd < 0)
        raiseSystemError(errno);
    ::close(fd);
    return QFile::decodeName(path);
}
