// Version records read from files on disk: a module built with a known record, the
// test program's own record, and files that carry none.
#include "foundation/ZylFileVersion.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

const QString fixture = QStringLiteral(ZYL_VERSION_FIXTURE);
// Spelt in two pieces, like the reader does, so this program carries no false record.
const QByteArray magic = QByteArray("zYlVeRsIo") + "NrEcOrD";

QByteArray fixtureBytes() {
    QFile file(fixture);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_GE(bytes.indexOf(magic), 0);
    return bytes;
}

QString writeModuleFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
}

TEST(ZylFileVersion, ModuleBuiltWithARecordTellsItsVersionAndKeys) {
    EXPECT_EQ(VersionNumberToString(GetFileVersionNumber(fixture)), "1.2.3.4");

    QStringList lines{"left over"};
    GetVersionInfoStrings(fixture, lines);
    const QStringList expected{
        fixture,
        QStringLiteral("ProductName: Versjonsprøve"),
        QStringLiteral("ProductVersion: %1").arg(ZYL_PROJECT_VERSION),
        QStringLiteral("FileVersion: 1.2.3.4"),
        QStringLiteral("CompanyName: ZYL"),
        QStringLiteral("FileDescription: Module with a known version record"),
        QStringLiteral("InternalName: zyl_version_fixture"),
        QStringLiteral("OriginalFileName: ") + QFileInfo(fixture).fileName(),
    };
    EXPECT_EQ(lines, expected);
}

TEST(ZylFileVersion, ReaderFindsItsProgramsRecordNotItsSearchConstant) {
    const QString self = QCoreApplication::applicationFilePath();
    EXPECT_EQ(VersionNumberToString(GetFileVersionNumber(self)), QStringLiteral(ZYL_PROJECT_VERSION));
    QStringList lines;
    GetVersionInfoStrings(self, lines);
    EXPECT_TRUE(lines.contains(QStringLiteral("InternalName: foundation_tests"))) << lines.join('\n').toStdString();
}

TEST(ZylFileVersion, FilesWithoutRecord) {
    QTemporaryDir dir;
    const QByteArray bytes = fixtureBytes();
    const QStringList names{
        writeModuleFile(dir, "plain.txt", "no record here\n"),
        // The magic and the start of a record, cut off inside it.
        writeModuleFile(dir, "cut.bin", bytes.left(bytes.indexOf(magic) + magic.size() + 2 + 8)),
        dir.filePath("missing.so"),
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(GetFileVersionNumber(name), -1);
        QStringList lines;
        GetVersionInfoStrings(name, lines);
        EXPECT_EQ(lines, (QStringList{name, "???"}));
    }
}

TEST(ZylFileVersion, BrokenCopyAheadOfTheRecordIsSkipped) {
    // Magic and version 9.9.9.9, then key entries that make no sense: a reader that
    // trusted the magic alone would answer 9.9.9.9.
    QByteArray decoy = magic + QByteArray("\x01\x00", 2);
    for (int i = 0; i < 5; ++i)
        decoy += QByteArray("\x09\x00", 2);
    decoy += QByteArray(40, '\xFF');
    QTemporaryDir dir;
    const QString name = writeModuleFile(dir, "two.bin", decoy + fixtureBytes());
    EXPECT_EQ(VersionNumberToString(GetFileVersionNumber(name)), "1.2.3.4");
}

TEST(ZylFileVersion, VersionNumberToStringTakesFourUnsignedParts) {
    struct Case { qint64 version; const char* text; };
    const Case cases[] = {
        {0, "0.0.0.0"},
        {0x0001000200030004LL, "1.2.3.4"},
        {qint64(0xFFFF000000000001ULL), "65535.0.0.1"},
        {0x00000000FFFF0000LL, "0.0.65535.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VersionNumberToString(c.version), c.text);
}

} // namespace
