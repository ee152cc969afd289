// The whole upgrade, as a user meets it: a copy of the program with its libraries starts,
// finds a newer version of itself and of one library registered, installs both, starts
// the restart helper and ends; the helper starts the new program with the same
// arguments. The new program is a probe that notes its arguments. Runs alone under its
// lock: it registers a version of a layer library that every test sees.
#include "foundation/ZylFileVersion.h"
#include "foundation/ZylSuppressedMessages.h"
#include "platform/Session.h"
#include "shell/Units/ZylModuleCompression.h"
#include "tests/support/RecordingTraceServer.h"
#include "tests/support/TestSession.h"
#include "tests/support/VersionRecordFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

namespace {

QByteArray readFileBytes(const QString& fileName) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& fileName, const QByteArray& bytes) {
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The bytes of a built module with the parts of its version record set to another
// version: the reader takes the record the build put in, wherever it lies.
QByteArray withVersion(QByteArray module, const testsupport::Version& version) {
    const QByteArray empty = testsupport::versionRecord({0, 0, 0, 0});
    const qsizetype at = module.indexOf(empty.left(16));
    EXPECT_GE(at, 0) << "a built module carries a version record";
    for (int part = 0; part < 4; ++part) {
        module[at + 18 + 2 * part] = char(version[size_t(part)] & 0xFF);
        module[at + 19 + 2 * part] = char(version[size_t(part)] >> 8);
    }
    return module;
}

// The answers the program would ask for, remembered as the message dialog remembers them.
void rememberUpgradeAnswers(const QString& configDir) {
    QSettings settings(QDir(configDir).filePath(QStringLiteral("ZYL.conf")), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Software/ZYL/HiddenMessages"));
    settings.setValue(QStringLiteral("Msg1"),
                      ZylMessageSignature(QStringLiteral("Oppgradering av programenheter"), ZylMessageType::Confirmation,
                                          QStringLiteral("En eller flere programenheter må oppgraderes for at "
                                                         "programmet skal fungere. Vil du oppgradere disse enhetene?"),
                                          {QStringLiteral("&Oppgrader"), QStringLiteral("&Avbryt")}, 0, 1));
    settings.setValue(QStringLiteral("Msg2"),
                      ZylMessageSignature(QStringLiteral("Omstart"), ZylMessageType::Information,
                                          QStringLiteral("Applikasjonen startes automatisk på nytt for at "
                                                         "oppgraderingen skal ta effekt."),
                                          {QStringLiteral("&OK")}, 0, 0));
}

TEST(ProgramUpgrade, ACopyInstallsItsNewVersionAndLibraryAndRestartsWithItsArguments) {
    const QString buildDir = qEnvironmentVariable("ZYL_BUILD_DIR");
    if (buildDir.isEmpty())
        GTEST_SKIP() << "ZYL_BUILD_DIR names the build directory (CTest sets it)";
    QTemporaryDir dir;
    const QDir root(dir.path());
    for (const char* sub : {"app", "tmp", "run", "config"})
        ASSERT_TRUE(root.mkdir(QString::fromLatin1(sub)));
    ::chmod(QFile::encodeName(root.filePath(QStringLiteral("run"))).constData(), 0700);
    const QDir app(root.filePath(QStringLiteral("app")));
    const QString name = QStringLiteral("zylvard_%1").arg(QCoreApplication::applicationPid());
    const QString program = app.filePath(name);
    ASSERT_TRUE(QFile::copy(QDir(buildDir).filePath(QStringLiteral("zylvard")), program));
    for (const QString& library : QDir(buildDir).entryList({QStringLiteral("libzyl_*.so")}, QDir::Files))
        ASSERT_TRUE(QFile::copy(QDir(buildDir).filePath(library), app.filePath(library)));
    const QString library = app.filePath(QStringLiteral("libzyl_viewers_common.so"));
    const QByteArray oldProgram = readFileBytes(program);
    const QByteArray oldLibrary = readFileBytes(library);
    const qint64 current = GetFileVersionNumber(program);
    const QString newer = QString::number(current + 1);
    const QByteArray newerRecord = testsupport::versionRecord(testsupport::versionParts(current + 1));

    // The new program: a probe that notes its arguments, its version record after its last line.
    // The note appears whole (renamed into place), so a test that sees the file reads all of it.
    const QString argsFile = root.filePath(QStringLiteral("probe-args"));
    const QByteArray probe =
        QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.part' && mv '%1.part' '%1'\nexit 0\n").arg(argsFile).toUtf8()
        + newerRecord;
    const QString probeFile = root.filePath(QStringLiteral("probe"));
    writeFile(probeFile, probe);
    const QByteArray newLibrary = withVersion(oldLibrary, testsupport::versionParts(current + 1));
    const QString newLibraryFile = root.filePath(QStringLiteral("library"));
    writeFile(newLibraryFile, newLibrary);

    auto session = testsupport::connectedSession(QStringLiteral("zyltest"));
    const QString id = name.toUpper();
    const auto cleanUp = [&] {
        session->rollback();
        session->execute(QStringLiteral("delete from app__applikasjon where app_id = $1"), {{id}});
        session->execute(QStringLiteral("delete from app__pakke_versjonar where pakke_id = 'LIBZYL_VIEWERS_COMMON.SO' "
                                        "and versjon = cast($1 as numeric)"),
                         {{newer}});
        session->commit();
    };
    cleanUp();
    // Also when an assertion ends the test: a newer layer library left behind would be
    // offered to every later test.
    struct Guard {
        std::function<void()> atEnd;
        ~Guard() { atEnd(); }
    } guard{cleanUp};
    session->execute(QStringLiteral("insert into app__applikasjon (app_id, app_namn) values ($1, $2)"), {{id}, {name}});
    session->execute(QStringLiteral("insert into app__app_versjonar (app_id, versjon, binkode, bytes) "
                                    "values ($1, cast($2 as numeric), $3, $4)"),
                     {{id}, {newer}, {ZylCompressModuleFile(probeFile)}, {probe.size()}});
    session->execute(QStringLiteral("insert into app__pakke (pakke_namn, reg_prosedyre, katalog) "
                                    "values ('libzyl_viewers_common.so', '', '{app}') on conflict do nothing"));
    session->execute(QStringLiteral("insert into app__pakke_versjonar (pakke_id, versjon, bpl, bytes) "
                                    "values ('LIBZYL_VIEWERS_COMMON.SO', cast($1 as numeric), $2, $3)"),
                     {{newer}, {ZylCompressModuleFile(newLibraryFile)}, {newLibrary.size()}});
    session->execute(QStringLiteral("insert into app__app_pakke_ver_kpl (app_id, app_versjon, pakke_id, pakke_versjon) "
                                    "values ($1, cast($2 as numeric), 'LIBZYL_VIEWERS_COMMON.SO', cast($2 as numeric))"),
                     {{id}, {newer}});
    session->commit();

    rememberUpgradeAnswers(root.filePath(QStringLiteral("config")));
    QProcess copy;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("TMPDIR"), root.filePath(QStringLiteral("tmp")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath(QStringLiteral("run")));
    // Its traces tell how far it got when it does not end.
    testsupport::RecordingServer trace(2);
    // Named with its path: the program's temporary directory is another.
    environment.insert(QStringLiteral("ZYL_TRACE_SOCKET"), QDir(QDir::tempPath()).filePath(trace.name()));
    copy.setProcessEnvironment(environment);
    const QString logon = QStringLiteral("demo/demo@") + testsupport::serviceName();
    copy.start(program, {QStringLiteral("-a"), QStringLiteral("5"), QStringLiteral("-u"), logon});
    ASSERT_TRUE(copy.waitForStarted(60000)) << copy.errorString().toStdString();
    const bool ended = copy.waitForFinished(60000);
    if (!ended)
        copy.kill();
    ASSERT_TRUE(ended) << trace.received(0).join('\n').toStdString();
    EXPECT_EQ(copy.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(copy.exitCode(), 0) << copy.readAllStandardError().toStdString();

    const QDir tmp(root.filePath(QStringLiteral("tmp")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(argsFile) && tmp.entryList(QDir::Files).isEmpty(); },
                                60000))
        << "the probe ran and the restart INI is gone: " << tmp.entryList(QDir::Files).join(' ').toStdString();
    EXPECT_EQ(readFileBytes(argsFile), QStringLiteral("-a\n5\n-u\n%1\n").arg(logon).toUtf8());
    EXPECT_EQ(readFileBytes(program), probe);
    EXPECT_TRUE(QFileInfo(program).isExecutable());
    EXPECT_EQ(readFileBytes(program + QStringLiteral(".bak")), oldProgram);
    EXPECT_EQ(readFileBytes(library), newLibrary);
    EXPECT_EQ(readFileBytes(library + QStringLiteral(".bak")), oldLibrary);
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath(QStringLiteral("zylinit"))));
}

} // namespace
