/*
 * Turns a registry-style key path into a settings group and opens the user's store inside it.
 */
#include "foundation/ZylSettings.h"

#include <QSettings>

QString ZylSettingsGroup(const QString& registryKey) {
    QString group = registryKey;
    group.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (group.startsWith(QLatin1Char('/')))
        group.remove(0, 1);
    while (group.endsWith(QLatin1Char('/')))
        group.chop(1);
    return group;
}

std::unique_ptr<QSettings> ZylOpenSettings(const QString& registryKey) {
    auto settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("ZYL"));
    const QString group = ZylSettingsGroup(registryKey);
    // A key that is empty or made of slashes alone leaves the store at its top level.
    if (!group.isEmpty())
        settings->beginGroup(group);
    return settings;
}
