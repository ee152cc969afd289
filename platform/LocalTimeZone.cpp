/*
 * Takes the zone name from the part of the /etc/localtime link target below the zone directory and
 * hands it to the C library through TZ.
 */
#include "platform/LocalTimeZone.h"

#include <QDir>
#include <QFileInfo>

#include <ctime>

namespace platform {

QString localTimeZoneName(const QString& linkTarget, const QString& zoneDirectory) {
    if (linkTarget.isEmpty())
        return {};
    // The closing slash keeps a sibling such as /usr/share/zoneinfo-old from matching;
    // /usr/share/zoneinfo/Europe/Oslo leaves Europe/Oslo.
    const QString directory = QDir::cleanPath(zoneDirectory) + u'/';
    const QString target = QDir::cleanPath(linkTarget);
    if (!target.startsWith(directory) || !QFileInfo(target).isFile())
        return {};
    return target.mid(directory.size());
}

void nameLocalTimeZone() {
    if (qEnvironmentVariableIsSet("TZ"))
        return;
    const QString name =
        localTimeZoneName(QFileInfo(QStringLiteral("/etc/localtime")).symLinkTarget(), QStringLiteral("/usr/share/zoneinfo"));
    if (name.isEmpty())
        return;
    qputenv("TZ", name.toUtf8());
    tzset();
}

} // namespace platform
