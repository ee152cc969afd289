// The idle fan-out and the handler lists of the main data module.
#include "foundation/ZYL_Errors.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/QtPrinters.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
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

class ApplicationIdle : public ::testing::Test {
protected:
    void SetUp() override { ZYLFdmMain = new TZYLFdmMain; }
    void TearDown() override { delete std::exchange(ZYLFdmMain, nullptr); }
    QStringList log;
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

} // namespace
