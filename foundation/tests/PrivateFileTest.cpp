// Programs carried inside this one are written into a private directory before they run.
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylPrivateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Points XDG_RUNTIME_DIR at a temporary directory, writes the same program there twice, and
// compares place, mode and content of both copies. The mode is read with lstat, so a symbolic link
// would be reported as itself and not as its target.
mode_t modeOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    // The mask drops the file type and keeps the setuid, setgid and sticky bits: 0100700 becomes
    // 0700, while a stray special bit would still fail the comparison.
    return st.st_mode & 07777;
}

TEST(PrivateExecutable, IsANewOwnerOnlyFileInAFreshPrivateDirectory) {
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    ASSERT_TRUE(QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                          | QFileDevice::ExeOwner));
    const QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const QString source = runtime.filePath(QStringLiteral("source"));
    {
        // The block closes the file, which flushes the buffered text before the copy below reads
        // it.
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nexit 0\n");
    }
    // Whatever stood at a place another user could know in advance is left alone.
    const QString planted = runtime.filePath(QStringLiteral("zylinit"));
    ASSERT_TRUE(QFile::copy(source, planted));

    const QString first = ZylWritePrivateExecutable(source, QStringLiteral("zylinit"));
    // Same source and name as the first call, so only a new directory for each call can keep the
    // two paths apart.
    const QString second = ZylWritePrivateExecutable(source, QStringLiteral("zylinit"));
    for (const QString& path : {first, second}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("zylinit"));
        // Going up two levels must end at the runtime directory: runtime, then the private
        // directory, then zylinit.
        EXPECT_EQ(QFileInfo(QFileInfo(path).absolutePath()).absolutePath(), QFileInfo(runtime.path()).absoluteFilePath());
        EXPECT_NE(path, planted);
        EXPECT_EQ(modeOf(QFileInfo(path).absolutePath()), mode_t(0700));
        EXPECT_EQ(modeOf(path), mode_t(0700));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("#!/bin/sh\nexit 0\n"));
    }
    EXPECT_NE(QFileInfo(first).absolutePath(), QFileInfo(second).absolutePath());
    EXPECT_THROW(ZylWritePrivateExecutable(runtime.filePath(QStringLiteral("missing")), QStringLiteral("x")), Exception);
    // A null array means the variable was unset, while an empty one means it was set to nothing;
    // each is put back as it was.
    if (previous.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", previous);
}

} // namespace
