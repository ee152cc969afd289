/*
 * Checks how registry-style key paths become slash-separated settings groups, and that a value
 * written through one settings object can be read back through another opened with a differently
 * spelled path.
 */
#include "foundation/ZylSettings.h"
#include "tests/support/QtPrinters.h"

#include <QSettings>
#include <gtest/gtest.h>

namespace {

TEST(ZylSettingsGroup, MapsRegistryKeyPaths) {
    const struct { const char* key; const char* group; } cases[] = {
        {"\\Software\\ZYL\\HiddenMessages", "Software/ZYL/HiddenMessages"},
        {"Software\\ZYL\\LogonHistory", "Software/ZYL/LogonHistory"},
        {"\\Software\\ZYL\\Viewers\\ZylViewHTML\\", "Software/ZYL/Viewers/ZylViewHTML"},
        {"", ""},
    };
    // One backslash at either end is dropped, and an empty path gives an empty group.
    for (const auto& c : cases)
        EXPECT_EQ(ZylSettingsGroup(QString::fromUtf8(c.key)), QString::fromUtf8(c.group)) << c.key;
}

TEST(ZylOpenSettings, KeysWithAndWithoutLeadingDelimiterShareTheGroup) {
    {
        auto settings = ZylOpenSettings(QStringLiteral("\\Software\\ZYL\\SettingsTest"));
        settings->setValue(QStringLiteral("Msg1"), QStringLiteral("verdi"));
    }
    auto again = ZylOpenSettings(QStringLiteral("Software\\ZYL\\SettingsTest"));
    EXPECT_EQ(again->value(QStringLiteral("Msg1")).toString(), QStringLiteral("verdi"));
    EXPECT_EQ(again->group(), QStringLiteral("Software/ZYL/SettingsTest"));
    EXPECT_EQ(again->organizationName(), QStringLiteral("ZYL"));
    // An empty key removes everything in the current group, so no stored value is left behind.
    again->remove(QString());
}

} // namespace
