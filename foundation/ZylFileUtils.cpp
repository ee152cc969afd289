/*
 * Finds a file by name in an ordered list of directories, and swaps a new file into place by
 * renaming. The search returns the first hit, so a copy beside the program hides one on PATH. The
 * replacement first moves the old target aside when a backup is wanted, and undoes that move if
 * the new file cannot take its place.
 */
#include "foundation/ZylFileUtils.h"

#include "platform/Exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace {

// The longest path the program's callers were written to hold.
constexpr int maxPath = 260;

QStringList searchDirectories() {
    QStringList dirs{QCoreApplication::applicationDirPath(), QDir::currentPath()};
    const QString path = qEnvironmentVariable("PATH");
    for (const QString& dir : path.split(QDir::listSeparator(), Qt::SkipEmptyParts))
        dirs.append(dir);
    return dirs;
}

// rename(2): replaces a file target in one step, so no moment exists without either.
bool renamePath(const QString& from, const QString& to) {
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), ec);
    return !ec;
}

bool pathExists(const QString& path) {
    // Also a dangling link counts: it is a name that a rename would replace.
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

} // namespace

QString FileSearchPath(const QString& fileName, const QString& defaultExtension) {
    if (fileName.isEmpty())
        return fileName;
    QString name = QFileInfo(fileName).fileName();
    if (name.isEmpty())
        return fileName;
    // Any dot counts as an extension: with the default ".ini", "setup" is sought as "setup.ini",
    // but "setup.v2" as it stands.
    if (!name.contains(QLatin1Char('.')))
        name += defaultExtension;
    for (const QString& dir : searchDirectories()) {
        const QFileInfo candidate(QDir(dir), name);
        if (!candidate.isFile())
            continue;
        const QString found = QDir::cleanPath(candidate.absoluteFilePath());
        // Exactly 260 characters still pass. A longer first hit raises the exception and the
        // search does not go on to later directories.
        if (found.size() > maxPath)
            throw platform::Exception(QStringLiteral("Returned path longer than MAX_PATH"));
        return found;
    }
    return fileName;
}

bool ReplaceFileKeepBackup(const QString& source, const QString& target, bool keepBackup) {
    if (!pathExists(source))
        return false;
    const QString backup = target + QStringLiteral(".bak");
    const bool backedUp = keepBackup && pathExists(target);
    if (backedUp) {
        // Nothing but the old backup has been touched if this or the next step fails: the target
        // is still under its own name.
        if (pathExists(backup) && !QFile::remove(backup))
            return false;
        if (!renamePath(target, backup))
            return false;
    }
    // A rename cannot cross file systems, so source and target must lie on the same one; otherwise
    // this fails and the backup goes back.
    if (renamePath(source, target))
        return true;
    if (backedUp)
        renamePath(backup, target);
    return false;
}
