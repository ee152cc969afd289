// The start-up's upgrade question: a program file older than its registered version is
// upgraded when the user agrees and left alone when the user declines.
#include "foundation/L1Utils.h"
#include "foundation/ZylFileVersion.h"
#include "platform/Session.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/Units/ZYL_DynamicModuleVersionControl.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestSession.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <utility>

namespace {

// A file body followed by a version record of 1.0.0.build, as the build appends it.
QString writeProgram(const QString& fileName, quint16 build) {
    // The marker is joined from two literals at run time, so the test's own binary does not carry
    // it whole as one literal.
    QByteArray bytes = QByteArray("program body ") + "zYlVeRsIo" + "NrEcOrD";
    // Writes the low byte first: 2 becomes the bytes 02 00.
    auto u16 = [&](quint16 x) { bytes.append(char(x & 0xFF)).append(char(x >> 8)); };
    // The second to fifth values are the version, 1.0.0.build; build 2 gives 1, 1, 0, 0, 2, 0.
    for (quint16 x : {quint16(1), quint16(1), quint16(0), quint16(0), build, quint16(0)})
        u16(x);
    // The bytes 32, 0, 0, 0 close the record. Its length is also 32: 16 for the marker, 12 for the
    // six values and 4 here.
    for (int i = 0; i < 4; ++i)
        bytes.append(char(i == 0 ? 32 : 0));
    QFile file(fileName);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return fileName;
}

// The first version part sits from bit 48 upwards and the build in the lowest 16 bits, so build 2
// gives 0x0001000000000002; the two parts between are zero.
qint64 version(quint16 build) { return (qint64(1) << 48) | build; }

TEST(StartupUpgrade, TheAnswerDecidesWhetherTheOutdatedProgramIsUpgraded) {
    QTemporaryDir store, local;
    ASSERT_TRUE(store.isValid() && local.isValid());
    const QString name = testsupport::uniqueName(QStringLiteral("startprog"));
    auto admin = testsupport::connectedSession(QStringLiteral("zyltest"));
    {
        TZylModuleVersionControl registrar;
        registrar.SetSession(admin.get());
        registrar.SetProgramFileName(writeProgram(QDir(store.path()).filePath(name), 2));
        registrar.RegisterApplicationModule();
        // The start-up logs on in a session of its own and sees the registration only once it is
        // committed.
        admin->commit();
    }
    struct Case {
        const char* answer;
        qint64 versionAfter;
        bool checked;
    };
    const Case cases[] = {
        {"&Avbryt", version(1), true},
        {"&Oppgrader", version(2), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Written anew in each round, so both answers start from build 1 whatever the round before
        // did to the file.
        const QString programFile = writeProgram(QDir(local.path()).filePath(name), 1);
        // The libraries registered with the program lie beside it, as they travel with it.
        for (const QString& library : ZylLoadedProgramLibraries())
            QFile::link(library, QDir(local.path()).filePath(QFileInfo(library).fileName()));
        ZYLFdmMain = new TZYLFdmMain;
        // The file name and the command line must be in place before Initialize, which compares
        // the versions and logs on.
        ZYLFdmMain->ModuleVersionControl->SetProgramFileName(programFile);
        SetCommandLineParameters({"zylvard", "-u", "demo/demo@" + testsupport::serviceName()});
        testsupport::MessageRecorder recorder;
        // The answer is queued beforehand because the question is raised inside Initialize.
        recorder.answerNext(QString::fromLatin1(c.answer));
        ASSERT_EQ(ZYLFdmMain->Initialize(-1), TZYLFdmMain::TInitializeResult::Continue);
        ASSERT_EQ(recorder.messages().size(), 1);
        EXPECT_EQ(recorder.messages().front().caption, "Oppgradering av programenheter");
        // Read from the file on disk, so it shows whether the program was really replaced.
        EXPECT_EQ(GetFileVersionNumber(programFile), c.versionAfter);
        EXPECT_EQ(ZYLFdmMain->ModuleVersionControl->Checked(), c.checked);
        // The start-up went on past the upgrade block.
        EXPECT_TRUE(ZYLFdmMain->listSession->isConnected());
        // The global is already null while the module's destructor runs, and the next round starts
        // without a module.
        delete std::exchange(ZYLFdmMain, nullptr);
        SetCommandLineParameters({});
    }
    // The name is unique to this run, so no later run would replace the committed row; it is
    // removed here under its upper-case form.
    admin->executeScript(QStringLiteral("delete from app__applikasjon where app_id = '%1';").arg(name.toUpper()));
    admin->commit();
}

} // namespace
