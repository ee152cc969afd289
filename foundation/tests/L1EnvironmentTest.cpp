/*
 * Checks that asking for a temporary file name creates a new, empty file each time, and that a
 * directory that does not exist raises an exception.
 */
#include "foundation/L1Utils.h"
#include "foundation/ZYL_Errors.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <gtest/gtest.h>

namespace {

TEST(ZylGetTempFileName, MakesNewEmptyUniqueFilesWithTildePrefix) {
    const QString dir = ZylGetTempDir();
    ASSERT_TRUE(dir.endsWith(QLatin1Char('/')));
    ASSERT_TRUE(QFileInfo(dir).isDir());
    QSet<QString> names;
    for (int i = 0; i < 3; ++i) {
        const QString name = ZylGetTempFileName();
        const QFileInfo info(name);
        EXPECT_TRUE(info.exists()) << name.toStdString();
        EXPECT_EQ(info.size(), 0);
        EXPECT_TRUE(info.fileName().startsWith(QLatin1Char('~'))) << name.toStdString();
        EXPECT_EQ(info.absolutePath() + QLatin1Char('/'), dir);
        names.insert(name);
    }
    // A set drops duplicates, so three entries mean that no name was given twice.
    EXPECT_EQ(names.size(), 3);
    for (const QString& name : names)
        QFile::remove(name);
}

TEST(ZylGetTempFileName, UnwritableTemporaryDirectoryRaisesSystemError) {
    // TMPDIR belongs to the whole process, so it is saved here and put back for later tests.
    const QByteArray saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", "/nonexistent-zylvard-dir");
    EXPECT_THROW(ZylGetTempFileName(), Exception);
    // A null array means the variable was not set at all, which differs from set but empty; it is
    // then removed again.
    if (saved.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", saved);
}

} // namespace
