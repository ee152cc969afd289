/*
 * Decides whether a style sheet may be used by comparing its canonical path with the canonical
 * path of each permitted directory. The directories are worked out from the environment on every
 * call, so nothing is cached.
 */
#include "viewers/dictionary/ZYLV_LeksBrimlexStilarkMappe.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

namespace zylleksbrimlex {

namespace {

QString localInstanceBase() {
    const QString base = qEnvironmentVariable("ZYL_PGBASE");
    if (!base.isEmpty())
        return base;
    if (::geteuid() == 0)
        return QStringLiteral("/var/lib/zylvard");
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    return (data.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share") : data) + QStringLiteral("/zylvard");
}

} // namespace

QStringList StyleSheetDirectories() {
    return {QStringLiteral("/usr/local/share/zylvard/stilark"), localInstanceBase() + QStringLiteral("/stilark")};
}

bool IsInStyleSheetDirectory(const QString& href) {
    const QFileInfo sheet(href);
    const QString file = sheet.canonicalFilePath();
    if (file.isEmpty() || !sheet.isFile())
        return false;
    for (const QString& directory : StyleSheetDirectories()) {
        // A directory that does not exist has an empty canonical path; without the empty test the
        // prefix would be just "/" and match every file.
        const QString canonical = QFileInfo(directory).canonicalFilePath();
        // The slash ends the directory name, so "/a/stilark2/x.xsl" does not pass as lying in
        // "/a/stilark".
        if (!canonical.isEmpty() && file.startsWith(canonical + u'/'))
            return true;
    }
    return false;
}

} // namespace zylleksbrimlex
