/*
 * Checks message boxes along two paths: real boxes clicked or keyed from the event loop, and
 * requests caught by a message hook that answers without a window. A call blocks until it is
 * answered, so each test arranges its answer first. Results are indexes into the caller's list of
 * captions. Calls from a worker thread are answered on the GUI thread, which has to keep handling
 * events meanwhile.
 */
#include "foundation/ZylMessage.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Shared by the tests, with answers 0, 1 and 2 in this order.
const QStringList yesNoCancel{QStringLiteral("&Ja"), QStringLiteral("&Nei"), QStringLiteral("Avbryt")};

// The real box (no hook): buttons keep the caller's order and captions.
TEST(ZylMessageBox, RealBoxAnswersTheClickedButton) {
    for (int i = 0; i < yesNoCancel.size(); ++i) {
        testsupport::clickInNextModal(yesNoCancel[i]);
        EXPECT_EQ(ZylMessageBox(ZylMessageType::Confirmation, QStringLiteral("Spørsmål"), QStringLiteral("Lagre?"),
                                yesNoCancel, 0, 2),
                  i);
    }
}

TEST(ZylMessageBox, RealBoxEscapeAndEnterAnswerCancelAndDefault) {
    struct Case { Qt::Key key; int expected; };
    // Escape gives the cancel index 2. Enter gives 1, the default passed in, which is deliberately
    // not the first button.
    for (const Case c : {Case{Qt::Key_Escape, 2}, Case{Qt::Key_Return, 1}}) {
        // Queued before the call, the timer fires inside the box's own event loop. The key is
        // copied, so the callback does not refer to the loop variable.
        QTimer::singleShot(0, [key = c.key] {
            // Wait for the box itself: the timer may fire before it is shown.
            ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, testsupport::kPatienceMs));
            QTest::keyClick(QApplication::activeModalWidget(), key);
        });
        EXPECT_EQ(ZylMessageBox(ZylMessageType::Warning, QString(), QStringLiteral("Fortsette?"), yesNoCancel, 1, 2),
                  c.expected);
    }
}

TEST(ZylMessageBox, HookSeesCompletedRequest) {
    struct Case {
        std::function<void()> show;
        ZylMessageType type;
        QString caption;
    };
    const Case cases[] = {
        {[] { ZylShowError(QStringLiteral("t")); }, ZylMessageType::Error, QStringLiteral("Feil")},
        {[] { ZylShowInfo(QStringLiteral("t")); }, ZylMessageType::Information, QStringLiteral("Informasjon")},
        {[] { ZylShowWarning(QStringLiteral("t")); }, ZylMessageType::Warning, QStringLiteral("Advarsel")},
        {[] { ZylMessageBox(ZylMessageType::Plain, QStringLiteral("Eigen"), QStringLiteral("t"), {}, 0, -1); },
         ZylMessageType::Plain, QStringLiteral("Eigen")},
    };
    for (const Case& c : cases) {
        // A new recorder for each case, so the count starts from zero.
        testsupport::MessageRecorder recorder;
        c.show();
        ASSERT_EQ(recorder.messages().size(), 1);
        const ZylMessageRequest& r = recorder.messages()[0];
        EXPECT_EQ(r.type, c.type);
        EXPECT_EQ(r.caption, c.caption);
        EXPECT_EQ(r.text, QStringLiteral("t"));
        // An empty caption list, as in the Plain case, reaches the hook already filled in with OK.
        EXPECT_EQ(r.buttonCaptions, QStringList{QStringLiteral("OK")});
    }
}

TEST(ZylMessageBox, WorkerThreadIsAnsweredOnTheGuiThread) {
    testsupport::MessageRecorder recorder;
    // Given without the ampersand, this still picks "&Nei", index 1.
    recorder.answerNext(QStringLiteral("Nei"));
    // A plain int is enough: the worker writes it before setting done, and it is read after the
    // join.
    int result = -1;
    std::atomic<bool> done = false;
    std::thread worker([&] {
        result = ZylMessageBox(ZylMessageType::Confirmation, QString(), QStringLiteral("Fra tråd"), yesNoCancel, 0, 2);
        done = true;
    });
    const bool answered = QTest::qWaitFor([&] { return done.load(); }, testsupport::kPatienceMs);
    // Joined before the assertion, because leaving the test with a joinable std::thread would end
    // the program.
    worker.join();
    ASSERT_TRUE(answered);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("Fra tråd")});
}

TEST(ZylSetMessageHook, AnswerNextMessageRestoresPreviousHook) {
    testsupport::MessageRecorder recorder;
    // Placed on top of the recorder for one message. The first call gets 2 and is not recorded.
    // The second reaches the recorder again, which has no answer queued and gives the default, 0.
    testsupport::answerNextMessage(QStringLiteral("Avbryt"));
    EXPECT_EQ(ZylMessageBox(ZylMessageType::Confirmation, QString(), QStringLiteral("første"), yesNoCancel, 0, 2), 2);
    EXPECT_EQ(ZylMessageBox(ZylMessageType::Confirmation, QString(), QStringLiteral("andre"), yesNoCancel, 0, 2), 0);
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("andre")});
}

} // namespace
