#pragma once
// Per-user settings stand where the registry keys under the current user stood:
// one settings store of the organisation "ZYL", a key path naming its group.

#include <QString>

#include <memory>

class QSettings;

// The settings group of a registry key path: "\Software\ZYL\HiddenMessages" gives
// "Software/ZYL/HiddenMessages".
QString ZylSettingsGroup(const QString& registryKey);

// Opens the user's settings of the organisation "ZYL" inside the key's group.
std::unique_ptr<QSettings> ZylOpenSettings(const QString& registryKey);
