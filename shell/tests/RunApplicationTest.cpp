// The run routine and the program itself against the demo database.
#include "foundation/L1Utils.h"
#include "foundation/ZylMainMdiArea.h"
#include "platform/Query.h"
#include "platform/Session.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/Forms/ZYLF_FMain.h"
#include "shell/Forms/ZYLF_FSplash.h"
#include "shell/Forms/ZYLF_FVersionInfo.h"
#include "shell/Units/ZYLF_UApplicationUnits.h"
#include "tests/support/Patience.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RecordingTraceServer.h"
#include "tests/support/TestSession.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QPlainTextEdit>
#include <QTest>
#include <QLabel>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Asks the server through a separate session, so the answer is what the server has recorded and
// not what the client object believes. A pid without a backend row gives an empty string, so a
// session that has gone fails the comparison with an expected name and raises nothing here.
QString applicationNameOf(platform::Session* observer, int pid) {
    platform::Query query;
    query.setSession(observer);
    query.setSql("select application_name from pg_stat_activity where pid = :pid");
    query.declareVariable("pid", platform::otInteger);
    query.setVariable("pid", pid);
    query.execute();
    return query.eof() ? QString() : query.fieldAsString(0);
}

// The data module, the splash screen and the command line parameters are globals, so each test
// sets them up afresh and puts them back. When the assertion in SetUp fails, googletest skips the
// test body but still runs TearDown.
class RunApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZYLFdmMain = new TZYLFdmMain;
        // Set before Initialize, which needs the user and service to log on. The first entry takes
        // the place of the program name, as in argv.
        SetCommandLineParameters({"zylvard", "-u", "demo/demo@" + testsupport::serviceName()});
        ASSERT_EQ(ZYLFdmMain->Initialize(-1), TZYLFdmMain::TInitializeResult::Continue);
        ShowSplashScreen();
    }
    void TearDown() override {
        FreeSplashScreen();
        // The global is already null while the destructor runs, so code reached from there finds
        // no data module instead of a half destroyed one.
        delete std::exchange(ZYLFdmMain, nullptr);
        SetCommandLineParameters({});
    }
};

TEST_F(RunApplicationTest, ShowsTheMainWindowNamesConnectedSessionsAndEndsWhenItCloses) {
    auto observer = testsupport::connectedSession();
    // The connected pass has to come first: the other one logs the list session off and nothing
    // logs it on again. The main window must open in both.
    for (const bool listConnected : {true, false}) {
        SCOPED_TRACE(listConnected ? "list session connected" : "list session failed");
        // The run takes the splash screen down, so the one from SetUp serves only the first pass.
        if (!SplashScreen)
            ShowSplashScreen();
        if (!listConnected)
            ZYLFdmMain->listSession->logOff();
        // Stays false if the timer never fires; without it the test would pass with none of the
        // checks inside the lambda made.
        bool checked = false;
        // Queued before the run and fired by the event loop that RunApplication starts, by which
        // time the main window is up. The captured locals outlive the call, as RunApplication
        // returns within the same pass.
        QTimer::singleShot(0, [&] {
            checked = true;
            EXPECT_EQ(SplashScreen, nullptr);
            ASSERT_NE(FormMain, nullptr);
            EXPECT_TRUE(FormMain->isVisible());
            EXPECT_EQ(FormMain->windowTitle(), "Zylvard, Tolvek");
            EXPECT_EQ(FormMain->StatusPanel(2)->text(), "demo@" + testsupport::serviceName());
            EXPECT_EQ(applicationNameOf(observer.get(), ZYLFdmMain->mainSession->backendPid()),
                      "Zylvard - Hovudsesjon");
            if (listConnected) {
                EXPECT_EQ(applicationNameOf(observer.get(), ZYLFdmMain->listSession->backendPid()),
                          "Zylvard - Listesesjon");
            }
            // Ends the run; RunApplication would otherwise keep its event loop going and the test
            // would not get past it.
            FormMain->close();
        });
        RunApplication("Zylvard, Tolvek");
        EXPECT_TRUE(checked);
        EXPECT_EQ(FormMain, nullptr);
    }
}

TEST_F(RunApplicationTest, TheAboutBoxIsMadeWhenFirstAskedAndShownByItsAction) {
    QString caption, modules;
    // Two nested timers are needed because trigger() blocks while the box is open. The outer one
    // runs in the main loop and queues the inner one before triggering; the inner one then runs in
    // the box's own loop and accepts it, trigger() returns, and the main window is closed.
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(FormVersionInfo, nullptr);
        QTimer::singleShot(0, [&] {
            EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == FormVersionInfo; }, testsupport::kPatienceMs));
            // The texts are copied out here because the box no longer exists after the run, where
            // they are compared.
            caption = FormVersionInfo->windowTitle();
            modules = FormVersionInfo->VersionInfo->toPlainText();
            FormVersionInfo->accept();
        });
        FormMain->Action("ActionVersionInfo")->trigger();
        FormMain->close();
    });
    RunApplication("");
    EXPECT_EQ(FormVersionInfo, nullptr);
    EXPECT_EQ(caption, "Zylvard");
    // The first line is the path of the running executable, here the test binary. The newline in
    // the prefix makes the whole line count, not just its beginning.
    EXPECT_TRUE(modules.startsWith(QCoreApplication::applicationFilePath() + "\n")) << modules.toStdString();
}

// The program makes its main window's controls before it logs on; the run fills it.
TEST(RunApplicationWithWindowMadeFirst, FillsTheWindowMadeBeforeTheLogon) {
    // Does without the fixture because the window has to be made between creating the data module
    // and Initialize, and the fixture's SetUp does both in one go.
    ZYLFdmMain = new TZYLFdmMain;
    SetCommandLineParameters({"zylvard", "-u", "demo/demo@" + testsupport::serviceName()});
    auto window = std::make_unique<TFormMain>(nullptr, TFormMain::TFill::Later);
    // The unique_ptr is moved into RunApplication below, so this plain pointer is what the lambda
    // compares with. It is used only while the run lasts.
    TFormMain* made = window.get();
    // Making the window does not register it as the main form; that has happened by the time the
    // timer fires inside the run.
    EXPECT_NE(ZylMainForm(), made);
    EXPECT_EQ(made->ZylDirectoryDCOutBar->GroupCount(), 0);
    ASSERT_EQ(ZYLFdmMain->Initialize(-1), TZYLFdmMain::TInitializeResult::Continue);
    bool checked = false;
    QTimer::singleShot(0, [&] {
        checked = true;
        EXPECT_EQ(FormMain, made);
        EXPECT_EQ(ZylMainForm(), made);
        EXPECT_TRUE(made->isVisible());
        // The navigator's groups and the start menu's categories come from the database.
        EXPECT_GT(made->ZylDirectoryDCOutBar->GroupCount(), 0);
        EXPECT_GT(made->StartMenu->actions().size(), 6);
        made->close();
    });
    RunApplication("Zylvard, Tolvek", std::move(window));
    EXPECT_TRUE(checked);
    delete std::exchange(ZYLFdmMain, nullptr);
    SetCommandLineParameters({});
}

// The built program, started as a user would, names both its sessions on the server.
TEST(ProgramProcess, StartsLogsOnAndNamesBothSessions) {
    const QString buildDir = qEnvironmentVariable("ZYL_BUILD_DIR");
    if (buildDir.isEmpty())
        GTEST_SKIP() << "ZYL_BUILD_DIR names the build directory (CTest sets it)";
    auto observer = testsupport::connectedSession();
    platform::Query since;
    since.setSession(observer.get());
    // The start time comes from the server's clock, the one backend_start is measured by, so a
    // clock difference between the machines does not matter. It keeps demo sessions opened before
    // the program out of the count.
    since.setSql("select extract(epoch from clock_timestamp())::float8");
    since.execute();
    const QVariant started = since.field(0);

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    // The program's traces come to a trace window of this test's own.
    testsupport::RecordingServer trace(2);
    environment.insert("ZYL_TRACE_SOCKET", trace.name());
    program.setProcessEnvironment(environment);
    program.start(buildDir + "/zylvard", {"-u", "demo/demo@" + testsupport::serviceName()});
    ASSERT_TRUE(program.waitForStarted(testsupport::kPatienceMs)) << program.errorString().toStdString();

    platform::Query names;
    names.setSession(observer.get());
    // Equal names collapse and the rest are sorted, so the two sessions give one fixed string
    // whichever logs on first. An aggregate without grouping returns one row even when nothing
    // matches, so the loop below can read the field without testing for eof.
    names.setSql("select string_agg(distinct application_name, ';' order by application_name) "
                 "from pg_stat_activity where usename = 'demo' and datname = current_database() "
                 "and backend_start >= to_timestamp(:started) "
                 "and application_name like 'Zylvard - %'");
    names.declareVariable("started", platform::otFloat);
    names.setVariable("started", started);
    QString seen;
    for (QDeadlineTimer deadline(testsupport::kPatienceMs); !deadline.hasExpired() && program.state() == QProcess::Running;
         QThread::msleep(200)) {
        names.execute();
        seen = names.fieldAsString(0);
        observer->rollback();   // a fresh snapshot of pg_stat_activity next time
        if (seen == "Zylvard - Hovudsesjon;Zylvard - Listesesjon")
            break;
    }
    EXPECT_EQ(seen, "Zylvard - Hovudsesjon;Zylvard - Listesesjon") << program.readAllStandardError().toStdString();
    EXPECT_EQ(program.state(), QProcess::Running);
    // The demo program is not registered: it says so and starts all the same.
    QStringList traced;
    // The list is filled outside the predicate so that a timeout can print the lines that did
    // arrive.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            traced = trace.received(0);
            return std::any_of(traced.begin(), traced.end(), [](const QString& line) {
                return line.contains("Modulen [ZYLVARD] finnes ikke");
            });
        },
        testsupport::kPatienceMs))
        << traced.join('\n').toStdString();
    // Asks the program to end and kills it after ten seconds, so that no process is left holding
    // sessions on the server.
    program.terminate();
    if (!program.waitForFinished(10000))
        program.kill();
}

} // namespace
