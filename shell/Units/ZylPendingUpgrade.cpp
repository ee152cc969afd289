/*
 * Keeps renames that still wait in an INI file, one line for each target, and hands them out once.
 * Taking the list reads it, drops lines whose source no longer exists and removes the list, so the
 * taker must carry the lines out or append them again.
 */
#include "shell/Units/ZylPendingUpgrade.h"

#include "shell/Units/ZylIniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

QString ZylPendingUpgradeListFileName() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/ZYL/zylvard-upgrade-pending.ini");
}

void ZylAppendPendingUpgrade(const QString& listFileName, const QString& target, const QString& source) {
    QDir().mkpath(QFileInfo(listFileName).absolutePath());
    ZylIniWriteString(listFileName, QStringLiteral("rename"), target, source);
}

TZylPendingUpgrade ZylTakePendingUpgrade(const QString& listFileName) {
    TZylPendingUpgrade pending;
    const QFileInfo info(listFileName);
    if (!info.exists())
        return pending;
    QFile file(listFileName);
    // The open is only a probe: ZylIniReadSection returns nothing but lines, so a failure there
    // would look like an empty list.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        pending.error = QStringLiteral("Kan ikkje lese lista over ventande oppgraderingar (%1); ho blir fjerna").arg(listFileName);
    } else {
        file.close();
        // A download that is gone can never be put in place; a file to delete that is gone is done.
        for (const auto& line : ZylIniReadSection(listFileName, QStringLiteral("rename")))
            if (QFileInfo::exists(line.second))
                pending.lines.append(line);
    }
    // QFile::remove does not remove a directory.
    if (info.isDir())
        QDir(listFileName).removeRecursively();
    else
        QFile::remove(listFileName);
    return pending;
}
