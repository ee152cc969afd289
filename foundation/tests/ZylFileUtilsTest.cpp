// Replacing a file with a backup, and finding files on the search path.
#include "foundation/ZylFileUtils.h"

#include "platform/Exception.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

namespace {

// Runs file replacement and path search against real files in temporary directories. The
// replacement tests give each file its own content, so reading the files afterwards shows which
// one ended up where. The search tests swap the process's PATH for directories they have filled
// themselves, which keeps programs installed on the machine out of the results.
void writeFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    // A failed open leaves only this helper; the calling test is marked as failed but runs on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(content);
}

// The content of a file, or none when it does not exist.
std::optional<QByteArray> contentOf(const QString& path) {
    QFile f(path);
    // An existing empty file gives an empty array, not nullopt, so the two stay distinguishable.
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

// backupAfter is the expected content of t.txt.bak, with nullopt when no such file may exist.
struct ReplaceCase {
    const char* name;
    bool targetExists, oldBackupExists, keepBackup;
    std::optional<QByteArray> backupAfter;
};

class ReplaceFileKeepBackupTest : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceFileKeepBackupTest, SourceBecomesTarget) {
    const ReplaceCase& c = GetParam();
    QTemporaryDir dir;
    const QString source = dir.filePath("new.txt"), target = dir.filePath("t.txt");
    writeFile(source, "new");
    if (c.targetExists) writeFile(target, "current");
    if (c.oldBackupExists) writeFile(target + ".bak", "old");

    EXPECT_TRUE(ReplaceFileKeepBackup(source, target, c.keepBackup));
    EXPECT_EQ(contentOf(target), QByteArray("new"));
    EXPECT_EQ(contentOf(source), std::nullopt);
    EXPECT_EQ(contentOf(target + ".bak"), c.backupAfter);
}

// An old backup gives way only when there is a target to back up and keepBackup is set: "old" then
// becomes "current". Without a target, or without keepBackup, it stays "old".
INSTANTIATE_TEST_SUITE_P(Cases, ReplaceFileKeepBackupTest, ::testing::Values(
    ReplaceCase{"NoTarget", false, false, true, std::nullopt},
    ReplaceCase{"NoTargetOldBackupStays", false, true, true, QByteArray("old")},
    ReplaceCase{"TargetBecomesBackup", true, false, true, QByteArray("current")},
    ReplaceCase{"OldBackupReplaced", true, true, true, QByteArray("current")},
    ReplaceCase{"TargetReplacedWithoutBackup", true, false, false, std::nullopt},
    ReplaceCase{"OldBackupUntouchedWithoutKeep", true, true, false, QByteArray("old")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReplaceFileKeepBackup, FailuresLoseNothing) {
    QTemporaryDir dir;
    const QString target = dir.filePath("t.txt");
    writeFile(target, "current");
    EXPECT_FALSE(ReplaceFileKeepBackup(dir.filePath("missing.txt"), target, true));
    EXPECT_EQ(contentOf(target), QByteArray("current"));

    // A directory cannot be moved into itself, so the last step fails after the
    // target became the backup: the target must come back.
    const QString sourceDir = dir.filePath("src");
    ASSERT_TRUE(QDir().mkpath(sourceDir));
    const QString inner = sourceDir + "/t.txt";
    writeFile(inner, "inner");
    // Even when no backup is wanted, the target must survive the failed move, and no .bak may be
    // left over from the attempt.
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        EXPECT_FALSE(ReplaceFileKeepBackup(sourceDir, inner, keep));
        EXPECT_EQ(contentOf(inner), QByteArray("inner"));
        EXPECT_EQ(contentOf(inner + ".bak"), std::nullopt);
        EXPECT_TRUE(QFileInfo(sourceDir).isDir());
    }
}

// Replaces PATH for the whole process and puts the saved value back at the end of the scope, also
// when an assertion leaves the test early. Guards may nest: the inner one saves the outer one's
// value, and destruction in reverse order brings the original back.
class PathGuard {
public:
    explicit PathGuard(const QString& path) : saved_(qgetenv("PATH")) { qputenv("PATH", path.toLocal8Bit()); }
    ~PathGuard() { qputenv("PATH", saved_); }

private:
    QByteArray saved_;
};

TEST(FileSearchPath, FindsNamePartOnPathAddingTheExtension) {
    QTemporaryDir first, second;
    writeFile(second.filePath("tool.cmd"), "");
    writeFile(second.filePath("tool.bin"), "");
    writeFile(first.filePath("other.cmd"), "");
    PathGuard path(first.path() + QDir::listSeparator() + second.path());

    struct Case { QString name, ext, expected; };
    // A directory in the name is dropped before the search, and the extension is added only when
    // the name has none, so "tool.bin" does not become "tool.bin.cmd". When nothing is found the
    // name comes back unchanged: "tool" with no extension matches neither tool.cmd nor tool.bin.
    const Case cases[] = {
        {"tool", ".cmd", second.filePath("tool.cmd")},
        {"/nowhere/at/all/tool", ".cmd", second.filePath("tool.cmd")},
        {"tool.bin", ".cmd", second.filePath("tool.bin")},
        {"other", ".cmd", first.filePath("other.cmd")},
        {"tool", "", "tool"},
        {"absent", ".cmd", "absent"},
        {"", ".cmd", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " " + c.ext.toStdString());
        EXPECT_EQ(FileSearchPath(c.name, c.ext), c.expected);
    }
}

TEST(FileSearchPath, ProgramDirectoryComesFirstAndLongPathsRaise) {
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QTemporaryDir other;
    // A namesake of the running program on PATH; the search must still answer with the one in the
    // program's own directory.
    writeFile(other.filePath(program), "");
    PathGuard path(other.path());
    EXPECT_EQ(FileSearchPath(program, ""), QCoreApplication::applicationFilePath());

    QTemporaryDir base;
    QString deep = base.path();
    // Grows by 29 characters a round until the directory alone exceeds 260, so the full path of
    // deep.txt does too. Many short names are used because file systems commonly limit a single
    // name to 255.
    while (deep.size() <= 260)
        deep += "/a_rather_long_directory_name";
    ASSERT_TRUE(QDir().mkpath(deep));
    writeFile(deep + "/deep.txt", "");
    PathGuard deepPath(deep);
    try {
        FileSearchPath("deep.txt", "");
        ADD_FAILURE() << "no exception";
    } catch (const platform::Exception& e) {
        EXPECT_EQ(e.message(), "Returned path longer than MAX_PATH");
    }
}

} // namespace
