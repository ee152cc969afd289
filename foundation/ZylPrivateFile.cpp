/*
 * Copies a program into a file created for this one call, in a directory made for it as well. The
 * source is read before anything is created; then the file is written through its descriptor,
 * given its mode and closed before its path is returned. Failing steps raise an Exception.
 */
#include "foundation/ZylPrivateFile.h"

#include "foundation/ZYL_Errors.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace {

QString privateDirectory() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    // mkdtemp replaces the six X in place, so the name has to be in a writable buffer.
    QByteArray path = QFile::encodeName(base + QStringLiteral("/zylXXXXXX"));
    if (!::mkdtemp(path.data()))   // mode 0700, and never one that existed before
        throw Exception(QStringLiteral("Kan ikke opprette katalogen [%1]").arg(base));
    return QFile::decodeName(path);
}

void writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than offered: if it takes 4096 of 10000, the next turn offers
        // the remaining 5904.
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            throw Exception(QStringLiteral("Kan ikke skrive programfila"));
        done += n;
    }
}

} // namespace

QString ZylWritePrivateExecutable(const QString& source, const QString& fileName) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Finner ikke [%1]").arg(source));
    const QByteArray bytes = in.readAll();
    const QString path = privateDirectory() + QLatin1Char('/') + fileName;
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          S_IRWXU);
    if (fd < 0)
        throw Exception(QStringLiteral("Kan ikke opprette [%1]").arg(path));
    try {
        writeAll(fd, bytes);
        if (::fchmod(fd, S_IRWXU) != 0)   // whatever the umask took away
            throw Exception(QStringLiteral("Kan ikke skrive programfila"));
    } catch (...) {
        ::close(fd);
        QFile::remove(path);
        throw;
    }
    // The file must be closed before it is started, since Linux refuses to run a file that is open
    // for writing.
    if (::close(fd) != 0) {
        QFile::remove(path);
        throw Exception(QStringLiteral("Kan ikke skrive programfila"));
    }
    return path;
}
