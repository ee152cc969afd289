// Module version control against the demo database: which modules need an upgrade, the
// upgrade of a file (loaded or not, replaceable or not, stored copy sound or damaged),
// the restart file, and the registration of programs and packages.
#include "foundation/L1Utils.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylFileVersion.h"
#include "platform/FieldType.h"
#include "platform/Query.h"
#include "platform/Session.h"
#include "shell/Units/ZYL_DynamicModuleVersionControl.h"
#include "shell/Units/ZylIniFile.h"
#include "shell/Units/ZylModuleCompression.h"
#include "shell/Units/ZylPendingUpgrade.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/ElfFixture.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestSession.h"
#include "tests/support/VersionRecordFixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include "shell/Units/ZYL_ProgressDialog.h"
#include <QBuffer>
#include <QTemporaryDir>

#include <dlfcn.h>
#include <zlib.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>

using platform::otBLOB;
using platform::otInteger;
using platform::otString;

namespace {

using testsupport::Version;
using testsupport::versionRecord;

qint64 number(const Version& v) { return testsupport::versionNumber(v); }

// A file that cannot be opened reads as empty, just like a file without content, so a caller that
// depends on the bytes has to check for emptiness itself.
QByteArray readAll(const QString& fileName) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The version record goes after the body, so any bytes can be given a version. An earlier file of
// the same name is truncated, which lets a loop put its local file back to a known state. The name
// is returned so that the call can stand as an argument.
QString writeModule(const QString& fileName, const QByteArray& body, const Version& v) {
    QFile file(fileName);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(body + versionRecord(v));
    return fileName;
}

// The bytes of a real shared library, so a copy can be loaded into this process.
QByteArray sharedLibraryBytes() {
    // dladdr tells which loaded file holds the address of zlibVersion, and that file's bytes are
    // taken. A version record added at the end does not hinder loading, because the loader finds
    // its segments through the ELF headers.
    Dl_info info{};
    EXPECT_NE(dladdr(reinterpret_cast<void*>(&zlibVersion), &info), 0);
    return readAll(QString::fromLocal8Bit(info.dli_fname));
}

// The tests play both sides of an upgrade. registrar_ stores files from store_ in the database,
// and control_ compares those rows with the files in local_ and replaces them there. Both work on
// the same session, so rows written through one are visible to the other.
class ModuleVersionControl : public ::testing::Test {
protected:
    void SetUp() override {
        session_ = testsupport::connectedSession(QStringLiteral("zyltest"));
        ASSERT_TRUE(store_.isValid() && local_.isValid());
        previousDir_ = QDir::currentPath();
        // The local copies are found on the search path through the current directory.
        QDir::setCurrent(local_.path());
        registrar_.SetSession(session_.get());
        control_.SetSession(session_.get());
    }
    void TearDown() override {
        // The process has to leave local_ before that directory is removed with the fixture. It
        // happens ahead of the session check, so that it is done without a session too.
        QDir::setCurrent(previousDir_);
        // In LIKE the underscore stands for any one character: with process id 1234 the pattern is
        // '%_1234%' and hits ids that have something before 1234. Ids are in upper case, which
        // leaves the digits as they are.
        const QString pattern = QStringLiteral("%_") + QString::number(QCoreApplication::applicationPid()) + QStringLiteral("%");
        if (!session_) return;
        session_->executeScript(QStringLiteral("delete from app__pakke where pakke_id like '%1';"
                                               "delete from app__applikasjon where app_id like '%1';")
                                    .arg(pattern));
        session_->commit();
    }

    // Registers a package file of that version (and body) in the database.
    QString registerPackage(const QString& stem, const Version& v, const QByteArray& body = "package body ") {
        // The file name doubles as the module's name, and its id is the same text in upper case;
        // hence the toUpper() where the tests look a module up.
        const QString name = testsupport::uniqueName(stem) + QStringLiteral(".so");
        registrar_.RegisterPackageModule(writeModule(QDir(store_.path()).filePath(name), body, v));
        session_->commit();
        return name;
    }

    // Members are destroyed in reverse order. The session is declared ahead of the controls, which
    // are given its bare pointer, so it outlives them.
    std::unique_ptr<platform::Session> session_;
    // The files as registered; tests compare an upgraded local copy with the one here.
    QTemporaryDir store_;
    // The installed copies, and the current directory while a test runs.
    QTemporaryDir local_;
    QString previousDir_;
    // Registers versions; control_ compares and upgrades the local copies.
    TZylModuleVersionControl registrar_;
    TZylModuleVersionControl control_;
};

TEST_F(ModuleVersionControl, OlderOrMissingLocalFilesNeedTheUpgrade) {
    struct Case {
        const char* stem;
        std::optional<Version> local;   // none: no local file
        bool needsUpgrade;
    };
    const Case cases[] = {
        {"older", Version{1, 2, 0, 5}, true},
        {"same", Version{1, 2, 0, 7}, false},
        {"newer", Version{1, 3, 0, 0}, false},
        {"missing", std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stem);
        const QString name = registerPackage(QLatin1String(c.stem), {1, 2, 0, 7});
        // The case without a version writes no file, so the lookup finds nothing on the search
        // path.
        if (c.local)
            writeModule(QDir(local_.path()).filePath(name), "old body ", *c.local);
        // A control keeps the modules it has loaded, so each case starts with an empty one.
        TZylModuleVersionControl reader;
        reader.SetSession(session_.get());
        TZylLoadableModule* module = reader.FindOrLoadModule(name.toUpper());
        EXPECT_EQ(module->Name(), name);
        EXPECT_EQ(module->ModuleKind(), TZylLoadableModule::Package);
        EXPECT_EQ(module->DatabaseVersion(), number({1, 2, 0, 7}));
        // A file that is not there counts as version 0, which is below the registered version and
        // so asks for the upgrade.
        EXPECT_EQ(module->LocalVersion(), c.local ? number(*c.local) : 0);
        EXPECT_EQ(module->NeedsUpgrade(), c.needsUpgrade);
        // The same id gives the same module.
        EXPECT_EQ(reader.FindOrLoadModule(name.toUpper()), module);
    }
}

TEST_F(ModuleVersionControl, UpgradeReplacesTheFileKeepsABackupAndTellsWhenARestartIsNeeded) {
    // The stored and the local file share this body and differ only in the version record at the
    // end. Both can therefore be loaded, and their bytes still tell them apart.
    const QByteArray library = sharedLibraryBytes();
    ASSERT_FALSE(library.isEmpty());
    // The loaded file comes first, so that the check after the loop sees a later upgrade without
    // restart leave the control's answer standing.
    for (const bool loaded : {true, false}) {
        SCOPED_TRACE(loaded ? "loaded" : "not loaded");
        const QString name = registerPackage(loaded ? QStringLiteral("loaded") : QStringLiteral("idle"),
                                             {1, 2, 0, 7}, library);
        const QString localFile = writeModule(QDir(local_.path()).filePath(name), library, {1, 2, 0, 5});
        // Read before the upgrade, because afterwards these bytes are expected only in the backup.
        const QByteArray oldBytes = readAll(localFile);
        // The handle stays open across the upgrade, so that the file is in use by this process
        // while it is replaced.
        void* handle = loaded ? dlopen(localFile.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL) : nullptr;
        ASSERT_EQ(handle != nullptr, loaded) << dlerror();

        TZylLoadableModule* module = control_.FindOrLoadModule(name.toUpper());
        ASSERT_TRUE(module->NeedsUpgrade());
        testsupport::MessageRecorder messages;
        module->Upgrade();

        EXPECT_TRUE(messages.texts().isEmpty());
        EXPECT_EQ(readAll(localFile), readAll(QDir(store_.path()).filePath(name)));
        EXPECT_EQ(readAll(localFile + QStringLiteral(".bak")), oldBytes);
        EXPECT_EQ(module->LocalVersion(), number({1, 2, 0, 7}));
        EXPECT_FALSE(module->NeedsUpgrade());
        // The process goes on running the old code of a library it has mapped, so only the loaded
        // file asks for a restart.
        EXPECT_EQ(module->RestartNeeded(), loaded);
        EXPECT_FALSE(control_.ProgressDialog()->Visible());
        // However seldom it was painted, it ends on the exact count.
        EXPECT_EQ(control_.ProgressDialog()->Position(), library.size() + versionRecord({1, 2, 0, 7}).size());
        // The single arg() fills both places of %1. The division is a whole-number one by 1000, so
        // 121999 bytes would read as 121 kb.
        EXPECT_EQ(control_.ProgressDialog()->Message(),
                  QStringLiteral("Oppgraderer programfil (%1 kb av %1 kb er lagret)")
                      .arg((library.size() + versionRecord({1, 2, 0, 7}).size()) / 1000));
        if (handle)
            dlclose(handle);
    }
    // One module that needs a restart is enough for the control, though the last one upgraded
    // needs none.
    EXPECT_TRUE(control_.NeedsRestart());
}

TEST_F(ModuleVersionControl, FileThatCannotBeReplacedIsLeftToTheRestartHelper) {
    const QString name = registerPackage(QStringLiteral("locked"), {2, 0, 0, 1});
    const QString localFile = writeModule(QDir(local_.path()).filePath(name), "old body ", {2, 0, 0, 0});
    // An old backup that cannot be removed stops the replacement.
    ASSERT_TRUE(QDir(local_.path()).mkpath(name + QStringLiteral(".bak/keep")));

    TZylLoadableModule* module = control_.FindOrLoadModule(name.toUpper());
    testsupport::MessageRecorder messages;
    module->Upgrade();
    // A replacement that fails is no error to the user: it becomes a line for the restart helper
    // instead of a message box.
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('\n').toStdString();
    EXPECT_TRUE(module->RestartNeeded());
    // Until the helper has run, the old file stays in place with its old version.
    EXPECT_EQ(GetFileVersionNumber(localFile), number({2, 0, 0, 0}));

    // In the "rename" section the key is the file to be replaced and the value is the new file
    // that waits to take its place.
    const QString iniFile = control_.GetRestartIniFileName();
    const auto renames = ZylIniReadSection(iniFile, QStringLiteral("rename"));
    ASSERT_EQ(renames.size(), 1);
    EXPECT_EQ(renames[0].first, localFile);
    // The new file is already unpacked in full, so only the renaming is left to the helper.
    EXPECT_EQ(readAll(renames[0].second), readAll(QDir(store_.path()).filePath(name)));

    // The test program carries no restart helper, so the restart fails and the program goes on.
    control_.SetProgramFileName(QStringLiteral("/opt/zyl/zylvard"));
    // The first entry is the program's own name, as in a real command line. Restart has to leave
    // it out when it carries the parameters over.
    SetCommandLineParameters({QStringLiteral("/opt/zyl/zylvard"), QStringLiteral("-a"), QStringLiteral("5")});
    try {
        // With true the current parameters are carried over, and the given text is added after
        // them: "-a 5" and "-u demo/demo@zylvard" become one command line.
        control_.Restart(true, QStringLiteral("-u demo/demo@zylvard"));
        ADD_FAILURE() << "restart returned";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Klarer ikke å starte programmet på nytt"));
    }
    // The command line is process-wide and the fixture does not reset it here, so it is done
    // before the remaining checks.
    SetCommandLineParameters({});
    const auto restart = ZylIniReadSection(iniFile, QStringLiteral("restart"));
    // The section is written before the helper is started, so it can be read although the start
    // failed.
    ASSERT_EQ(restart.size(), 3);
    EXPECT_EQ(restart[0], qMakePair(QStringLiteral("application"), QStringLiteral("/opt/zyl/zylvard")));
    // The program's own name is no parameter of its own.
    EXPECT_EQ(restart[1], qMakePair(QStringLiteral("cmdline"), QStringLiteral("-a 5 -u demo/demo@zylvard")));
    EXPECT_EQ(restart[2].first, QStringLiteral("handle"));
    // Writing the restart section must not disturb the rename lines, or the waiting upgrade would
    // be lost.
    EXPECT_EQ(ZylIniReadSection(iniFile, QStringLiteral("rename")), renames);
    // Both files are left for the helper to use up. None ran, so the test removes them.
    QFile::remove(renames[0].second);
    QFile::remove(iniFile);
}

TEST_F(ModuleVersionControl, TheUpgradedFileKeepsTheOldModeOrBecomesExecutable) {
    struct Case {
        const char* stem;
        std::optional<QFileDevice::Permissions> old;   // none: no local file
        QFileDevice::Permissions expected;
    };
    using P = QFileDevice;
    // This is mode 0750. A first install adds read and execute for others, which gives 0755.
    const QFileDevice::Permissions rwxrx = P::ReadOwner | P::WriteOwner | P::ExeOwner | P::ReadGroup | P::ExeGroup;
    // An existing file hands its mode on even when that makes the new one non-executable: 0600
    // stays 0600. Only a file with no predecessor gets the executable default.
    const Case cases[] = {
        {"kept", rwxrx, rwxrx},
        {"plain", P::ReadOwner | P::WriteOwner, P::ReadOwner | P::WriteOwner},
        {"new", std::nullopt, rwxrx | P::ReadOther | P::ExeOther},
    };
    // A first install goes to the package's directory, "{app}": the program's, here the
    // test's own.
    control_.SetProgramFileName(QDir(local_.path()).filePath(QStringLiteral("zylvard")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stem);
        const QString name = registerPackage(QLatin1String(c.stem), {1, 2, 0, 7});
        const QString localFile = QDir(local_.path()).filePath(name);
        // Without an old mode no local file is written, and the upgrade takes the path of a first
        // install, where the directory comes from the package row and the program's file name.
        if (c.old) {
            writeModule(localFile, "old body ", {1, 2, 0, 5});
            // Set explicitly, so that the expected mode does not depend on the umask in force when
            // the file was written.
            ASSERT_TRUE(QFile::setPermissions(localFile, *c.old));
        }
        testsupport::MessageRecorder messages;
        control_.FindOrLoadModule(name.toUpper())->Upgrade();
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('\n').toStdString();
        EXPECT_EQ(GetFileVersionNumber(localFile), number({1, 2, 0, 7}));
        // Qt reports the owner's bits twice (as user and as owner).
        EXPECT_EQ(QFile::permissions(localFile) & ~(P::ReadUser | P::WriteUser | P::ExeUser), c.expected);
    }
}

TEST_F(ModuleVersionControl, AStoredCopyOlderThanItsRowIsNotInstalled) {
    const QString name = registerPackage(QStringLiteral("mislabelled"), {1, 2, 0, 5});
    // The row claims a higher version than the record inside the stored copy.
    platform::Query update;
    update.setSession(session_.get());
    // The version number is a 64-bit value, sent as text and turned into numeric by the statement.
    update.setSql(QStringLiteral("update app__pakke_versjonar set versjon = cast(:versjon as numeric) where pakke_id = :id"));
    update.declareVariable(QStringLiteral("versjon"), otString);
    update.declareVariable(QStringLiteral("id"), otString);
    update.setVariable(QStringLiteral("versjon"), QString::number(number({1, 2, 0, 7})));
    update.setVariable(QStringLiteral("id"), name.toUpper());
    update.execute();
    session_->commit();
    const QString localFile = writeModule(QDir(local_.path()).filePath(name), "old body ", {1, 2, 0, 4});

    TZylLoadableModule* module = control_.FindOrLoadModule(name.toUpper());
    // The row alone decides whether an upgrade is needed; that the copy is older shows only during
    // Upgrade.
    ASSERT_TRUE(module->NeedsUpgrade());
    testsupport::MessageRecorder messages;
    module->Upgrade();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Den lagra kopien av [%1] har versjon 1.2.0.5, men er "
                                                           "registrert som versjon 1.2.0.7")
                                                .arg(module->Name())});
    EXPECT_EQ(GetFileVersionNumber(localFile), number({1, 2, 0, 4}));
    // The refusal comes before the old file is moved aside, so there is no backup, and the
    // unpacked copy is not left behind under a "zyl" name.
    EXPECT_FALSE(QFile::exists(localFile + QStringLiteral(".bak")));
    EXPECT_EQ(QDir(local_.path()).entryList({QStringLiteral("zyl*")}, QDir::Files), QStringList{});
}

TEST_F(ModuleVersionControl, ANameThatLeadsOutOfItsDirectoryIsRefused) {
    int n = 0;
    for (const QString& bad : {QStringLiteral("../evil.so"), QStringLiteral("sub/evil.so"), QStringLiteral(".."),
                               QStringLiteral(".")}) {
        SCOPED_TRACE(bad.toStdString());
        // The id is a well-formed one for each name, so the refusal can only come from the name in
        // the row. The counter keeps the ids apart: badname1 to badname4.
        const QString id = testsupport::uniqueName(QStringLiteral("badname%1").arg(++n)).toUpper();
        // The first pass inserts the package row and the second its version row. They are written
        // directly, since registration takes the name from an existing file and would not produce
        // names like these.
        for (const bool version : {false, true}) {
            platform::Query insert;
            insert.setSession(session_.get());
            insert.setSql(version ? QStringLiteral("insert into app__pakke_versjonar (pakke_id, versjon, bpl, bytes) "
                                                   "values (:id, 1, 'x', 1)")
                                  : QStringLiteral("insert into app__pakke (pakke_id, pakke_namn, reg_prosedyre, katalog) "
                                                   "values (:id, :namn, null, '{app}')"));
            insert.declareVariable(QStringLiteral("id"), otString);
            insert.setVariable(QStringLiteral("id"), id);
            // Only the package statement has a :namn placeholder, so the variable is declared for
            // that pass alone.
            if (!version) {
                insert.declareVariable(QStringLiteral("namn"), otString);
                insert.setVariable(QStringLiteral("namn"), bad);
            }
            insert.execute();
        }
        session_->commit();
        try {
            control_.FindOrLoadModule(id);
            // FAIL leaves the test at once, so the names after an accepted one are not tried.
            FAIL() << "accepted";
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Ugyldig modulnamn [%1] for [%2]").arg(bad, id));
        }
    }
}

// A module's directory lies at or below the program's, once macros are expanded, the path
// cleaned and links followed; else it is refused before anything is fetched or written.
TEST_F(ModuleVersionControl, ADirectoryOutsideTheProgramsIsRefused) {
    // Two links are set up below the program's directory: "ut" leads to this directory outside it,
    // and "inn" to "moduler" inside it. What counts is where a link ends, not where it lies.
    QTemporaryDir outside;
    const QDir program(local_.path());
    ASSERT_TRUE(program.mkpath(QStringLiteral("moduler/eigne")));
    ASSERT_TRUE(QFile::link(outside.path(), program.filePath(QStringLiteral("ut"))));
    ASSERT_TRUE(QFile::link(program.filePath(QStringLiteral("moduler")), program.filePath(QStringLiteral("inn"))));
    // The slash at the end matters, because a macro is replaced as plain text: "{app}moduler"
    // becomes the program's directory, the slash and "moduler".
    const QString programDirectory = program.path() + QLatin1Char('/');
    struct Case {
        const char* katalog;
        const char* expected;   // the directory below the program's, or nullptr: refused
    };
    // An empty or relative entry is taken from the program's directory. "{app}moduler/../nye/./a"
    // cleans to "nye/a" and is accepted although it does not exist, while "{app}moduler/../../x"
    // climbs one step too far. "inn/eigne" comes back under the link's name, not its target's.
    // "ut/djupare" does not exist either, but is refused because the link above it leads out.
    const Case cases[] = {
        {"{app}", ""},
        {"{APP}moduler", "moduler"},
        {"{app}moduler/../nye/./a", "nye/a"},
        {"", ""},
        {"moduler/eigne", "moduler/eigne"},
        {"{app}inn/eigne", "inn/eigne"},
        {"{app}..", nullptr},
        {"{app}moduler/../../x", nullptr},
        {"../x", nullptr},
        {"{sys}", nullptr},
        {"{win}/zyl", nullptr},
        {"/etc", nullptr},
        {"{app}ut", nullptr},
        {"{app}ut/djupare", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.katalog);
        const QString katalog = QString::fromUtf8(c.katalog);
        // Takes either the directory or the error text, so that one comparison serves accepted and
        // refused entries.
        QString got;
        try {
            got = ZylModuleDirectory(katalog, programDirectory, QStringLiteral("M.SO"));
        } catch (const Exception& e) {
            got = e.message();
        }
        // cleanPath drops the slash that filePath leaves when the expected directory is the
        // program's own.
        EXPECT_EQ(got, c.expected ? QDir::cleanPath(program.filePath(QString::fromUtf8(c.expected)))
                                  : QStringLiteral("Ugyldig katalog [%1] for [M.SO]").arg(katalog));
    }

    // Through the database: refused before any file is made, wherever the file is missing.
    control_.SetProgramFileName(program.filePath(QStringLiteral("zylvard")));
    // No file of this name exists anywhere on the search path, so the directory has to come from
    // the row, which names {sys}.
    const QString id = testsupport::uniqueName(QStringLiteral("utanfor")).toUpper();
    // The package row goes in before the version row that refers to its id.
    for (const char* sql : {"insert into app__pakke (pakke_id, pakke_namn, reg_prosedyre, katalog) "
                            "values (:id, :namn, null, '{sys}')",
                            "insert into app__pakke_versjonar (pakke_id, versjon, bpl, bytes) values (:id, 1, 'x', 1)"}) {
        platform::Query insert;
        insert.setSession(session_.get());
        insert.setSql(QLatin1String(sql));
        insert.declareVariable(QStringLiteral("id"), otString);
        insert.setVariable(QStringLiteral("id"), id);
        if (insert.sql().contains(QStringLiteral(":namn"))) {
            insert.declareVariable(QStringLiteral("namn"), otString);
            insert.setVariable(QStringLiteral("namn"), id.toLower() + QStringLiteral(".so"));
        }
        insert.execute();
    }
    session_->commit();
    // Taken after the links and directories above were made, so that a difference later can only
    // come from the lookup.
    const QStringList before = program.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    try {
        control_.FindOrLoadModule(id);
        // Unlike FAIL, this lets the test go on, so the directory listing is compared as well.
        ADD_FAILURE() << "accepted";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Ugyldig katalog [{sys}] for [%1]").arg(id));
    }
    EXPECT_EQ(program.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

// Section names are matched without regard to case, but keys exactly, because they are file names:
// "Lib.so" and "lib.so" are two files. The third write has the first one's key, so it replaces
// /tmp/a with /tmp/c and the line keeps its place ahead of "lib.so".
TEST(RestartIniFile, KeysCompareExactlyAndOnesThatCannotBeReadBackAreRefused) {
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("restart.ini"));
    ZylIniWriteString(ini, QStringLiteral("rename"), QStringLiteral("/opt/zyl/Lib.so"), QStringLiteral("/tmp/a"));
    ZylIniWriteString(ini, QStringLiteral("RENAME"), QStringLiteral("/opt/zyl/lib.so"), QStringLiteral("/tmp/b"));
    ZylIniWriteString(ini, QStringLiteral("rename"), QStringLiteral("/opt/zyl/Lib.so"), QStringLiteral("/tmp/c"));
    EXPECT_EQ(ZylIniReadSection(ini, QStringLiteral("Rename")),
              (QList<QPair<QString, QString>>{{"/opt/zyl/Lib.so", "/tmp/c"}, {"/opt/zyl/lib.so", "/tmp/b"}}));
    const QByteArray before = readAll(ini);
    // Each pair would break the form of one "key=value" on a line. An equals sign in the key moves
    // the split, a line break in the key starts a new line, and the value with "[restart]" would
    // open a section of its own. The last pair has no key at all.
    const std::pair<QString, QString> refused[] = {
        {QStringLiteral("/opt/a=b.so"), QStringLiteral("/tmp/d")},
        {QStringLiteral("/opt/a\nb.so"), QStringLiteral("/tmp/d")},
        {QStringLiteral("/opt/ab.so"), QStringLiteral("/tmp/d\r\n[restart]")},
        {QString(), QStringLiteral("/tmp/d")},
    };
    for (const auto& [key, value] : refused) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_THROW(ZylIniWriteString(ini, QStringLiteral("rename"), key, value), Exception);
    }
    // A refused write leaves the file byte for byte as it was, with the earlier lines intact.
    EXPECT_EQ(readAll(ini), before);
}

TEST_F(ModuleVersionControl, DamagedStoredCopyLeavesTheOldFileAndNoStrayFile) {
    const QString name = registerPackage(QStringLiteral("damaged"), {1, 0, 0, 0});
    const QByteArray sound = readAll(QDir(store_.path()).filePath(name));
    // qCompress puts four bytes of length ahead of the zlib stream. They are cut off, since the
    // column holds the bare stream and the length has a column of its own.
    const QByteArray compressed = qCompress(sound, 9).mid(4);   // a zlib stream
    struct Case {
        const char* what;
        QByteArray stream;
        int bytes;
    };
    // The first stream fails to inflate and the second ends too early. The third inflates without
    // error but gives one byte less than its row claims, so only the comparison of sizes can catch
    // it.
    const Case cases[] = {
        {"garbage", QByteArray("not a zlib stream"), int(sound.size())},
        {"cut short", compressed.left(compressed.size() / 2), int(sound.size())},
        {"wrong size", compressed, int(sound.size()) + 1},
    };
    int versionPart = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Version v{1, 0, 0, quint16(versionPart++)};
        platform::Query insert;
        insert.setSession(session_.get());
        insert.setSql(QStringLiteral("insert into app__pakke_versjonar (pakke_id, versjon, bpl, bytes) "
                                     "values (:id, cast(:versjon as numeric), :bpl, :bytes)"));
        insert.declareVariable(QStringLiteral("id"), otString);
        insert.declareVariable(QStringLiteral("versjon"), otString);
        insert.declareVariable(QStringLiteral("bpl"), otBLOB);
        insert.declareVariable(QStringLiteral("bytes"), otInteger);
        insert.setVariable(QStringLiteral("id"), name.toUpper());
        insert.setVariable(QStringLiteral("versjon"), QString::number(number(v)));
        insert.setVariable(QStringLiteral("bpl"), c.stream);
        insert.setVariable(QStringLiteral("bytes"), c.bytes);
        insert.execute();
        session_->commit();
        // Written anew on each pass, so that every case starts from an intact old file.
        const QString localFile = writeModule(QDir(local_.path()).filePath(name), "old body ", {1, 0, 0, 0});

        // A new control reads the row just inserted, where one kept from the last pass would still
        // hold the module it loaded then.
        TZylModuleVersionControl reader;
        reader.SetSession(session_.get());
        TZylLoadableModule* module = reader.FindOrLoadModule(name.toUpper());
        ASSERT_EQ(module->DatabaseVersion(), number(v));
        testsupport::MessageRecorder messages;
        module->Upgrade();
        // The three kinds of damage give the same single message.
        EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Den lagra programfila er øydelagd")});
        EXPECT_EQ(GetFileVersionNumber(localFile), number({1, 0, 0, 0}));
        // Unlike a file that cannot be replaced, a damaged copy leaves nothing for the helper to
        // finish, so no restart is asked for.
        EXPECT_FALSE(module->RestartNeeded());
        EXPECT_EQ(QDir(local_.path()).entryList({QStringLiteral("zyl*")}, QDir::Files), QStringList{});
    }
}

TEST_F(ModuleVersionControl, RegistrationAndItsRefusals) {
    const QString program = testsupport::uniqueName(QStringLiteral("prog"));
    // The program is registered from this file and not from the running test, so the test chooses
    // its name and version.
    control_.SetProgramFileName(writeModule(QDir(store_.path()).filePath(program), "program body ", {3, 1, 4, 1}));
    TZylLoadableModule* registered = control_.RegisterApplicationModule();
    // The caller decides: the new version is not committed yet.
    EXPECT_TRUE(session_->inTransaction());
    session_->commit();
    EXPECT_EQ(registered->Id(), program.toUpper());
    EXPECT_EQ(registered->DatabaseVersion(), number({3, 1, 4, 1}));
    EXPECT_EQ(registered->ModuleKind(), TZylLoadableModule::Program);

    // The libraries registered with it lie beside the program, as they travel with it.
    for (const QString& library : ZylLoadedProgramLibraries())
        ASSERT_TRUE(QFile::link(library, QDir(store_.path()).filePath(QFileInfo(library).fileName())));
    TZylModuleVersionControl reader;
    reader.SetSession(session_.get());
    reader.SetProgramFileName(control_.ProgramFileName());
    // The program and the libraries beside it have the versions just registered, so nothing is to
    // be upgraded. The call also loads the modules, which the next lines read.
    EXPECT_FALSE(reader.CheckForUpgrade());
    EXPECT_EQ(reader.Module(0)->ModuleKind(), TZylLoadableModule::Program);
    EXPECT_EQ(reader.Module(0)->LocalVersion(), number({3, 1, 4, 1}));

    // An empty file exists but carries no version record. That separates "no version" from a file
    // that is not found.
    const QString plain = QDir(store_.path()).filePath(QStringLiteral("plain.so"));
    QFile plainFile(plain);
    ASSERT_TRUE(plainFile.open(QIODevice::WriteOnly));
    plainFile.close();
    // Never given a session. Its case below passes the file without a version and still gets the
    // session error, so the session is checked before the file's version.
    TZylModuleVersionControl sessionless;
    struct Case {
        const char* what;
        std::function<void()> action;
        QString message;
    };
    // A program version can be registered once only; the first registration was committed above,
    // so the second call meets its row.
    const Case cases[] = {
        {"program twice", [&] { control_.RegisterApplicationModule(); },
         QStringLiteral("Denne versjonen av %1 er allereie registrert").arg(program)},
        {"no version", [&] { control_.RegisterPackageModule(plain); },
         QStringLiteral("Finner ikke versjonsinformasjon for [%1]").arg(plain)},
        {"empty name", [&] { control_.RegisterPackageModule(QString()); }, QStringLiteral("Tomt filnavn for modul []")},
        {"no session", [&] { sessionless.RegisterPackageModule(plain); }, QStringLiteral("Sesjonen er udefinert")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.action();
            // Reached only when the action returns. It is not an exception, so the handler below
            // does not see it.
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    // An unregistered module aborts silently.
    EXPECT_THROW(reader.FindOrLoadModule(QStringLiteral("NOT_REGISTERED.SO")), EAbort);
}

// A new package version brings the libraries its file names as needed (found on the
// search path, here through the current directory), each linked to it once.
TEST_F(ModuleVersionControl, ANewPackageRegistersTheLibrariesItNeedsWithTheirLinks) {
    const QString needed = testsupport::uniqueName(QStringLiteral("needed")) + QStringLiteral(".so");
    const QString needing = testsupport::uniqueName(QStringLiteral("needing")) + QStringLiteral(".so");
    // This file lies on the search path, while the one that needs it lies in store_. The
    // registration has to look for it by name, not beside the package.
    const QString neededFile = writeModule(QDir(local_.path()).filePath(needed), "needed body ", {1, 2, 0, 5});
    // Named twice, so the second link is a duplicate the registration passes over; the
    // system's library has no version record and is left alone.
    const QString needingFile = writeModule(QDir(store_.path()).filePath(needing),
                                            testsupport::elfNeeding({needed, "libc.so.6", needed}), {1, 2, 0, 5});
    // Both statements take the same two parameters: $1 is the package that needs and $2 the one
    // needed.
    const auto count = [&](const QString& sql) {
        return session_->execute(sql, {{needing.toUpper()}, {needed.toUpper()}}).value(0, 0).toInt();
    };
    const QString versions = QStringLiteral("select count(*) from app__pakke_versjonar where pakke_id in ($1, $2)");
    const QString links = QStringLiteral("select count(*) from app__pakke_versjonar_kopling where pakke_id = $1 "
                                         "and basis_pakke_id = $2 and versjon = basis_versjon");
    // Registering the same package version again is accepted, unlike a program's, and must leave
    // two versions and one link.
    for (int call = 1; call <= 2; ++call) {
        SCOPED_TRACE(call);
        registrar_.RegisterPackageModule(needingFile);
        session_->commit();
        EXPECT_EQ(count(versions), 2) << "a second call adds nothing";
        EXPECT_EQ(count(links), 1);
    }
    EXPECT_EQ(session_->execute(QStringLiteral("select count(*) from app__pakke where pakke_id = 'LIBC.SO.6'"))
                  .value(0, 0)
                  .toInt(),
              0);
    // The library found by name is stored in full like the package itself, not just mentioned in a
    // link.
    for (const QString& file : {neededFile, needingFile}) {
        const platform::PgResult row = session_->execute(
            QStringLiteral("select versjon::text, bytes, bpl from app__pakke_versjonar where pakke_id = $1"),
            {{QFileInfo(file).fileName().toUpper()}});
        ASSERT_EQ(row.rowCount(), 1);
        EXPECT_EQ(row.value(0, 0).toString(), QString::number(number({1, 2, 0, 5})));
        // This column holds the size of the file before compression; unpacking needs it to check
        // the result.
        EXPECT_EQ(row.value(0, 1).toLongLong(), QFileInfo(file).size());
        QBuffer inflated;
        inflated.open(QIODevice::WriteOnly);
        // The last argument is told of the progress, which does not matter here.
        ZylDecompressModule(row.value(0, 2).toByteArray(), inflated, QFileInfo(file).size(), [](int) {});
        EXPECT_EQ(inflated.data(), readAll(file));
    }
}

// The libraries linked to the program's current version are compared and upgraded with it,
// found beside it (here through the current directory).
TEST_F(ModuleVersionControl, TheLibrariesLinkedToTheProgramsVersionAreUpgradedWithIt) {
    const QString program = testsupport::uniqueName(QStringLiteral("linkprog"));
    const QString library = registerPackage(QStringLiteral("linklib"), {1, 2, 0, 7}, "library body ");
    const QString linkedElsewhere = registerPackage(QStringLiteral("otherlib"), {1, 2, 0, 7}, "other body ");
    const Version version{3, 1, 4, 1};
    // The rows are written by hand so that the program has exactly one link. Registering it would
    // also bring in the libraries loaded in this process.
    session_->execute(QStringLiteral("insert into app__applikasjon (app_id, app_namn) values ($1, $2)"),
                      {{program.toUpper()}, {program}});
    // The stored program is a single placeholder byte, which is enough because the local program
    // has the same version and is not unpacked. The doubled backslash is for C++; the database
    // reads '\x00'.
    session_->execute(QStringLiteral("insert into app__app_versjonar (app_id, versjon, binkode, bytes) "
                                     "values ($1, cast($2 as numeric), '\\x00', 1)"),
                      {{program.toUpper()}, {QString::number(number(version))}});
    session_->execute(QStringLiteral("insert into app__app_pakke_ver_kpl (app_id, app_versjon, pakke_id, pakke_versjon) "
                                     "values ($1, cast($2 as numeric), $3, cast($4 as numeric))"),
                      {{program.toUpper()}, {QString::number(number(version))}, {library.toUpper()},
                       {QString::number(number({1, 2, 0, 7}))}});
    session_->commit();
    control_.SetProgramFileName(writeModule(QDir(local_.path()).filePath(program), "program body ", version));
    const QString localLibrary = writeModule(QDir(local_.path()).filePath(library), "library body ", {1, 2, 0, 5});

    ASSERT_TRUE(control_.CheckForUpgrade());
    // The program comes first and its linked library after it. The count must hold before
    // Module(1) is read.
    ASSERT_EQ(control_.ModuleCount(), 2) << "a library of no link is left alone";
    EXPECT_FALSE(control_.Module(0)->NeedsUpgrade());
    EXPECT_EQ(control_.Module(1)->Id(), library.toUpper());
    EXPECT_EQ(control_.Module(1)->LocalFile(), QFileInfo(localLibrary).absoluteFilePath());
    control_.UpgradeModules();
    EXPECT_EQ(readAll(localLibrary), readAll(QDir(store_.path()).filePath(library)));
    // Being registered is not enough: without a link to this program's version the other package
    // is not fetched.
    EXPECT_FALSE(QFileInfo::exists(QDir(local_.path()).filePath(linkedElsewhere)));
}

TEST(ModuleRestart, CommandLineAndDirectoryMacros) {
    struct CommandCase {
        QStringList parameters;
        bool copy;
        QString extra;
        QString expected;
    };
    // The result starts with a space, ready to follow the program's name. A "-u" and its value
    // among the old parameters give way to the one in the extra text, so it appears once, even
    // when its value has a space; "/U" is not recognised and stays beside it. Parameters with
    // spaces or quotes are put in quotes, a quote inside is written as three, and an empty
    // parameter becomes "".
    const CommandCase commands[] = {
        {{"-a", "5"}, true, "-u demo/demo@zylvard", " -a 5 -u demo/demo@zylvard"},
        {{"-a", "5", "-u", "demo/demo@zylvard"}, true, "-u demo/demo@zylvard", " -a 5 -u demo/demo@zylvard"},
        {{"-a", "5"}, false, "-u demo/demo@zylvard", " -u demo/demo@zylvard"},
        {{"-a", "5"}, true, "", " -a 5"},
        {{"/U", "demo/demo@zylvard"}, true, "-u demo/demo@zylvard", " /U demo/demo@zylvard -u demo/demo@zylvard"},
        {{"-f", "mi fil.xml", "-t", "a\"b", ""}, true, "", " -f \"mi fil.xml\" -t \"a\"\"\"b\" \"\""},
        {{"-u", "demo/hemmeleg ord@zylvard"}, true, "-u \"demo/hemmeleg ord@zylvard\"",
         " -u \"demo/hemmeleg ord@zylvard\""},
    };
    for (const CommandCase& c : commands) {
        const QString line = ZylRestartCommandLine(c.parameters, c.copy, c.extra);
        EXPECT_EQ(line, c.expected) << c.parameters.join(' ').toStdString();
        // The helper gets every non-empty parameter back whole.
        if (c.copy && c.extra.isEmpty()) {
            // splitCommand does not give back a parameter written as "", so empty ones are taken
            // out before the comparison.
            QStringList nonEmpty = c.parameters;
            nonEmpty.removeAll(QString());
            EXPECT_EQ(QProcess::splitCommand(line), nonEmpty);
        }
    }

    // Macro names are matched without regard to case, and only at the start of the text: the
    // second {app} stays as it is. The value of {app} ends in a slash, while those of {sys} and
    // {win} do not. A text without a macro is returned unchanged.
    const std::pair<QString, QString> macros[] = {
        {"{APP}zylvard", "/opt/zyl/zylvard"},
        {"{app}{app}", "/opt/zyl/{app}"},
        {"{Sys}/x", "/usr/lib/x"},
        {"{win}", "/usr/share"},
        {"/fast/katalog", "/fast/katalog"},
    };
    for (const auto& [text, expected] : macros)
        EXPECT_EQ(ZylExpandDirectoryMacros(text, "/opt/zyl/"), expected) << text.toStdString();
}

} // namespace

// The upgrade's progress window stays hidden until an upgrade shows it: a window left
// visible would keep the program from ending when its main window closes.
TEST(ModuleProgress, StaysHiddenWhileNothingIsUpgraded) {
    // No session is set: the window exists from construction on, before any upgrade can take
    // place.
    TZylModuleVersionControl control(nullptr);
    QCoreApplication::processEvents();   // what the construction queued has run
    EXPECT_FALSE(control.ProgressDialog()->Visible());
}

namespace {

// The program's first step hands upgraded files that still wait to the restart helper.
TEST(PendingUpgrade, TheNextStartHandsWaitingLinesToTheHelperAndEnds) {
    QTemporaryDir dir;
    // The directories above the list do not exist yet; the first append has to make them.
    const QString list = dir.filePath(QStringLiteral("config/ZYL/pending.ini"));
    const QString download = dir.filePath(QStringLiteral("ny.so"));
    // The temporary object closes the file at the end of the statement. The waiting file only has
    // to exist, so it stays empty.
    QFile(download).open(QIODevice::WriteOnly);
    ZylAppendPendingUpgrade(list, dir.filePath(QStringLiteral("app/lib.so")), download);
    // The download named here was never made. Handing the line over would leave the helper with
    // nothing to rename.
    ZylAppendPendingUpgrade(list, dir.filePath(QStringLiteral("app/borte.so")), dir.filePath(QStringLiteral("gone.so")));

    testsupport::MessageRecorder messages;
    QString handedOver;
    QList<QPair<QString, QString>> renames, restart;
    // Stands in for the real helper. It reads the sections while it is called and returns true for
    // a helper that has started. The captured values keep their last state when it is not called.
    const auto helper = [&](const QString& iniFile) {
        handedOver = iniFile;
        renames = ZylIniReadSection(iniFile, QStringLiteral("rename"));
        restart = ZylIniReadSection(iniFile, QStringLiteral("restart"));
        return true;
    };
    // True tells the caller to end, so that the helper can replace files this program would
    // otherwise hold in use.
    EXPECT_TRUE(ZylHandOverPendingUpgrade(list, QStringLiteral("/opt/zyl/zylvard"), {QStringLiteral("-u"), QStringLiteral("demo/demo@zylvard")}, helper));
    EXPECT_EQ(renames, (QList<QPair<QString, QString>>{{dir.filePath(QStringLiteral("app/lib.so")), download}}))
        << "a line whose download is gone is dropped";
    // The parameters are joined into one command line as for a restart, but the third key is
    // "pending" where Restart writes "handle".
    EXPECT_EQ(restart, (QList<QPair<QString, QString>>{{"application", "/opt/zyl/zylvard"},
                                                      {"cmdline", "-u demo/demo@zylvard"},
                                                      {"pending", "1"}}));
    // The lines now live in the file given to the helper. A list left here would hand them over
    // again at the next start.
    EXPECT_FALSE(QFile::exists(list));
    EXPECT_TRUE(messages.texts().isEmpty());
    // The file belongs to the helper once handed over, and this one does not remove it.
    QFile::remove(handedOver);

    // Nothing waits: the program goes on.
    EXPECT_FALSE(ZylHandOverPendingUpgrade(list, QStringLiteral("/opt/zyl/zylvard"), {}, helper));

    // The start the helper made after lines waited again: they wait for the next one.
    ZylAppendPendingUpgrade(list, dir.filePath(QStringLiteral("app/lib.so")), download);
    // The variable marks a start that comes after a try by the helper. Without it, lines the
    // helper cannot finish would make the program end and start again without end.
    qputenv(kZylPendingUpgradeTriedVariable, "1");
    EXPECT_FALSE(ZylHandOverPendingUpgrade(list, QStringLiteral("/opt/zyl/zylvard"), {}, helper));
    // The mark holds for one call only. It is taken away so that the next call, just below, tries
    // a helper again.
    EXPECT_FALSE(qEnvironmentVariableIsSet(kZylPendingUpgradeTriedVariable));
    EXPECT_TRUE(QFile::exists(list));

    // A helper that cannot start: reported, the lines wait on.
    EXPECT_FALSE(ZylHandOverPendingUpgrade(list, QStringLiteral("/opt/zyl/zylvard"), {}, [](const QString& iniFile) {
        // The caller gets no name back when the helper fails, so this one removes the file itself.
        QFile::remove(iniFile);
        return false;
    }));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Klarer ikke å starte programmet på nytt")});
    // The line appended again above survives the failed start, so a later start can try it.
    EXPECT_EQ(ZylIniReadSection(list, QStringLiteral("rename")).size(), 1);
    QFile::remove(list);

    // A list that cannot be read: reported once and removed.
    ASSERT_TRUE(QDir().mkpath(list));
    // The list's path is now a directory, which cannot be read as a file. The program still goes
    // on, since false is returned.
    EXPECT_FALSE(ZylHandOverPendingUpgrade(list, QStringLiteral("/opt/zyl/zylvard"), {}, helper));
    // One message from the helper that could not start and one from this call.
    EXPECT_EQ(messages.texts().size(), 2);
    EXPECT_TRUE(messages.texts().last().startsWith(QStringLiteral("Kan ikkje lese lista over ventande oppgraderingar")));
    // Removing it, though it is a directory, keeps the same message from coming back at every
    // start.
    EXPECT_FALSE(QFileInfo::exists(list));
}

} // namespace
