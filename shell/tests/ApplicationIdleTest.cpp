// The idle fan-out and the handler lists of the main data module, and idle passes
// that run no events.
#include "foundation/L1DebugWindow.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylGrid.h"
#include "schema/Zyl_Actions.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RecordingTraceServer.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>

namespace {

// A handler object; `doneAfter` calls it reports done (0: at once).
struct Handler {
    Handler(QString name, QStringList* log, int doneAfter = 0) : name(std::move(name)), log(log), doneAfter(doneAfter) {}

    QString name;
    QStringList* log;
    int doneAfter;
    int calls = 0;
    std::function<void()> onCall;

    void idle(QObject* sender, bool& done) {
        EXPECT_EQ(sender, QCoreApplication::instance());
        ++calls;
        log->append(name);
        done = calls >= doneAfter;
        if (onCall)
            onCall();
    }
    void notify(QObject* sender) { log->append(name + ":" + sender->objectName()); }
};

// The program's trace client goes to a trace window of the test's own.
class ApplicationIdle : public ::testing::Test {
protected:
    void SetUp() override { ZYLFdmMain = new TZYLFdmMain; }
    void TearDown() override { delete std::exchange(ZYLFdmMain, nullptr); }
    QStringList log;
    testsupport::RecordingServer server{2};
    testsupport::ProgramTraceTo traced{server};
};

TEST_F(ApplicationIdle, FanOutIsDoneOnlyWhenEveryHandlerIs) {
    Handler a{"a", &log}, b{"b", &log, 2};
    ZYLFdmMain->AddIdleHandler({&a, &Handler::idle});
    ZYLFdmMain->AddIdleHandler({&b, &Handler::idle});
    bool done = true;
    ZYLFdmMain->ApplicationIdle(done);
    EXPECT_FALSE(done);
    ZYLFdmMain->ApplicationIdle(done);
    EXPECT_TRUE(done);
    EXPECT_EQ(log, (QStringList{"a", "b", "a", "b"}));
}

TEST_F(ApplicationIdle, ListsHoldEachHandlerOnceAndRemoveDropsIt) {
    Handler a{"a", &log}, b{"b", &log};
    QObject sender;
    sender.setObjectName("s");
    ZYLFdmMain->AddIdleHandler({&a, &Handler::idle});
    ZYLFdmMain->AddIdleHandler({&b, &Handler::idle});
    ZYLFdmMain->AddIdleHandler({&a, &Handler::idle});
    ZYLFdmMain->AddEnterSizeMoveHandler({&a, &Handler::notify});
    ZYLFdmMain->AddEnterSizeMoveHandler({&a, &Handler::notify});
    ZYLFdmMain->AddEnterSizeMoveHandler({&b, &Handler::notify});
    ZYLFdmMain->AddExitSizeMoveHandler({&b, &Handler::notify});
    bool done = true;
    ZYLFdmMain->ApplicationIdle(done);
    ZYLFdmMain->NotifyEnterSizeMove(&sender);
    ZYLFdmMain->NotifyExitSizeMove(&sender);
    EXPECT_EQ(log, (QStringList{"a", "b", "a:s", "b:s", "b:s"}));

    log.clear();
    ZYLFdmMain->RemoveIdleHandler({&a, &Handler::idle});
    ZYLFdmMain->RemoveEnterSizeMoveHandler({&b, &Handler::notify});
    ZYLFdmMain->RemoveExitSizeMoveHandler({&a, &Handler::notify});   // never added: no effect
    ZYLFdmMain->ApplicationIdle(done);
    ZYLFdmMain->NotifyEnterSizeMove(&sender);
    ZYLFdmMain->NotifyExitSizeMove(&sender);
    EXPECT_EQ(log, (QStringList{"b", "a:s", "b:s"}));
}

// Runs an event loop until quit or until the safety limit; the limit only keeps a
// broken fan-out from hanging the test.
void runLoop(QEventLoop& loop) {
    QTimer::singleShot(10000, &loop, [&loop] {
        ADD_FAILURE() << "the event loop was not quit";
        loop.quit();
    });
    loop.exec();
}

TEST_F(ApplicationIdle, AHandlerNotDoneKeepsIdleCallsComingWhileTheLoopHasNothingElse) {
    QEventLoop loop;
    Handler done{"done", &log}, busy{"busy", &log, 5};
    busy.onCall = [&] {
        if (busy.calls == 5)
            loop.quit();
    };
    ZYLFdmMain->AddIdleHandler({&done, &Handler::idle});
    ZYLFdmMain->AddIdleHandler({&busy, &Handler::idle});
    runLoop(loop);
    EXPECT_EQ(busy.calls, 5);
    EXPECT_EQ(done.calls, 5);
}

TEST_F(ApplicationIdle, HandlersThatAreDoneLetTheLoopSleep) {
    QEventLoop loop;
    Handler done{"done", &log};
    ZYLFdmMain->AddIdleHandler({&done, &Handler::idle});
    QTimer::singleShot(100, &loop, &QEventLoop::quit);
    runLoop(loop);
    // A busy fan-out would have run thousands of times meanwhile.
    EXPECT_GE(done.calls, 1);
    EXPECT_LT(done.calls, 10);
}

TEST_F(ApplicationIdle, AnErrorInAHandlerIsShownAndTheLoopGoesOn) {
    testsupport::MessageRecorder recorder;
    QEventLoop loop;
    Handler failing{"failing", &log, 3};
    failing.onCall = [&] {
        if (failing.calls == 1)
            throw Exception("idle failed");
        if (failing.calls == 2)
            throw EAbort("Operasjon avbrutt.");
        loop.quit();
    };
    ZYLFdmMain->AddIdleHandler({&failing, &Handler::idle});
    // A failed handler reported nothing about being done, so the loop waits for events.
    QTimer waker;
    waker.start(10);
    runLoop(loop);
    EXPECT_EQ(recorder.texts(), QStringList{"idle failed"});
}

// Counts the posted events it is given.
struct PostedEventProbe : QObject {
    int delivered = 0;
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User) {
            ++delivered;
            return true;
        }
        return QObject::event(event);
    }
};

// An idle handler that runs events itself, as the pass must not.
struct EventRunningHandler {
    std::function<void()> after;
    void idle(QObject*, bool&) {
        QCoreApplication::processEvents();
        if (after)
            after();
    }
};

// The main window updates the shared edit actions in its idle pass; with the focus on
// a grid served by an action handler, such an update ran events, and on X11 the user's
// input then stayed set aside while the window still repainted.
TEST_F(ApplicationIdle, APassRunsNoEvents) {
    ASSERT_TRUE(L1DebugWindow().Active());
    QWidget window;
    auto* grid = new TZylGrid(&window);
    (new QVBoxLayout(&window))->addWidget(grid);
    TZylActionHandler gridHandler(&window);
    gridHandler.SetComponent(grid);
    gridHandler.OnHandlesAction = [](QAction*, QObject*, bool& handles) { handles = true; };
    gridHandler.OnUpdate = [](QAction* action, QObject*) { action->setEnabled(true); };
    gridHandler.OnExecute = [](QAction*, QObject*) {};
    TZylActionCopy copy(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    grid->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->hasFocus(); }, testsupport::kPatienceMs));

    PostedEventProbe probe;
    int timerFired = 0;
    QTimer dueTimer;
    QEventLoop loop;
    QObject::connect(&dueTimer, &QTimer::timeout, [&] {
        ++timerFired;
        dueTimer.stop();
        loop.quit();
    });
    bool updated = false;
    int deliveredInPass = -1, firedInPass = -1;
    Handler updater{"updater", &log};
    updater.onCall = [&] {
        if (updated)
            return;
        updated = true;
        QCoreApplication::postEvent(&probe, new QEvent(QEvent::User));
        dueTimer.start(0);
        copy.setEnabled(false);
        copy.updateForFocus();
        EXPECT_TRUE(copy.isEnabled()) << "the grid's handler decided";
        deliveredInPass = probe.delivered;
        firedInPass = timerFired;
    };
    ZYLFdmMain->AddIdleHandler({&updater, &Handler::idle});
    runLoop(loop);
    ZYLFdmMain->RemoveIdleHandler({&updater, &Handler::idle});
    EXPECT_TRUE(QTest::qWaitFor([&] { return probe.delivered == 1; }, testsupport::kPatienceMs));
    EXPECT_EQ(deliveredInPass, 0);
    EXPECT_EQ(firedInPass, 0);

    // A handler that runs events is named, with the handler the loop calls.
    EventRunningHandler runner;
    runner.after = [&] { loop.quit(); };
    ZYLFdmMain->AddIdleHandler({&runner, &EventRunningHandler::idle});
    runLoop(loop);
    ZYLFdmMain->RemoveIdleHandler({&runner, &EventRunningHandler::idle});
    // The update's pass came first: a line of it would stand before these.
    QStringList lines;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        lines = server.received(0).filter(QStringLiteral("Tomgangshandsamaren"));
        return lines.size() >= 2;
    }, testsupport::kPatienceMs)) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("EventRunningHandler"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Warning|Tomgangshandsamaren TZYLFdmMain.ApplicationIdle køyrde ")))
        << lines[1].toStdString();
}

} // namespace
