// The zone the program names at start: only a file under the zone directory gives a
// name, and naming it leaves every local time where it was.
#include "platform/LocalTimeZone.h"
#include "tests/support/QtPrinters.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(LocalTimeZone, OnlyAFileUnderTheZoneDirectoryGivesAName) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString zones = root.filePath(QStringLiteral("zoneinfo"));
    ASSERT_TRUE(QDir().mkpath(zones + QStringLiteral("/Europe")));
    // Shares the beginning "zoneinfo" with the real directory, so a prefix comparison that ignored
    // the separator would accept it.
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("zoneinfo2/Europe"))));
    for (const QString& file : {zones + QStringLiteral("/Europe/Oslo"), root.filePath(QStringLiteral("zoneinfo2/Europe/Oslo"))}) {
        // Opening for writing creates an empty file. A name is still expected from it, so the
        // contents do not matter.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const struct {
        const char* name;
        QString target;
        QString expected;
    } cases[] = {
        {"a file under the directory", zones + QStringLiteral("/Europe/Oslo"), QStringLiteral("Europe/Oslo")},
        {"a path that climbs back in", zones + QStringLiteral("/Europe/../Europe/Oslo"), QStringLiteral("Europe/Oslo")},
        {"a directory with the same beginning", root.filePath(QStringLiteral("zoneinfo2/Europe/Oslo")), {}},
        {"no file of that name", zones + QStringLiteral("/Europe/Bergen"), {}},
        {"a directory, not a file", zones + QStringLiteral("/Europe"), {}},
        {"no link", {}, {}},
    };
    // The directory is passed with its closing slash.
    for (const auto& c : cases)
        EXPECT_EQ(platform::localTimeZoneName(c.target, zones + u'/'), c.expected) << c.name;
}

TEST(LocalTimeZone, NamingTheZoneKeepsEveryLocalTime) {
    // Winter, summer, half an hour before Central European clocks go forward, and a date from
    // 1900: a zone with other rules would differ in at least one of these on many machines.
    const QDateTime times[] = {{QDate(2026, 1, 15), QTime(12, 0)}, {QDate(2026, 7, 15), QTime(12, 0)},
                               {QDate(2026, 3, 29), QTime(1, 30)}, {QDate(1900, 1, 1), QTime(0, 0)}};
    QList<qint64> before;
    // Must run before the zone is named. Each time is built afresh from date and time, here and
    // below, so that it is resolved against the local zone in force at that moment; an offset
    // wrong by one hour would show as 3600000 ms.
    for (const QDateTime& t : times)
        before.append(QDateTime(t.date(), t.time()).toMSecsSinceEpoch());
    platform::nameLocalTimeZone();
    for (qsizetype i = 0; i < before.size(); ++i)
        EXPECT_EQ(QDateTime(times[i].date(), times[i].time()).toMSecsSinceEpoch(), before[i]) << i;
}

} // namespace
