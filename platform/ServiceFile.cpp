/*
 * Finds the service file and collects its section names by a plain line scan, without checking the
 * entries between them.
 */
#include "platform/ServiceFile.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

namespace platform {

QString serviceFilePath() {
    const QString fromEnvironment = qEnvironmentVariable("PGSERVICEFILE");
    // A variable set but empty counts as unset.
    return fromEnvironment.isEmpty() ? QDir::home().filePath(QStringLiteral(".pg_service.conf")) : fromEnvironment;
}

QStringList serviceNames(const QString& path) {
    QFile file(path);
    QStringList names;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return names;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            // "[ test ]" has 8 characters; the middle 6, trimmed, give "test". "[]" gives an empty
            // name and is skipped.
            const QString name = line.mid(1, line.size() - 2).trimmed();
            if (!name.isEmpty() && !names.contains(name))
                names << name;
        }
    }
    return names;
}

} // namespace platform
