// The progress dialog of main-thread loops: its layout, and a cancel seen only at the
// next property access while the rest of the program keeps still.
#include "shell/Units/ZYL_ProgressDialog.h"
#include "tests/support/Patience.h"

#include <QApplication>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(ProgressDialog, LaysOutBarAndCancelButton) {
    TZylProgressDialog dialog;
    QWidget* window = dialog.Window();
    QPushButton* button = dialog.CancelButton();
    EXPECT_EQ(window->width(), 400);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(button->text(), "&Cancel");
    EXPECT_EQ(button->width(), 75);
    // Integer division: (400 - 75) / 2 is 162.
    EXPECT_EQ(button->x(), (400 - 75) / 2);
    // QRect::bottom() is the last row inside the rectangle, so 1 is added to reach the edge before
    // the margin of 20.
    EXPECT_EQ(window->height(), button->geometry().bottom() + 1 + 20);

    dialog.SetCancelCaption(QStringLiteral("Avbryt oppgraderinga av alle pakkane no"));
    // A caption too long for 75 pixels widens the button, which must then be centred anew.
    EXPECT_GT(button->width(), 75);
    EXPECT_EQ(button->x(), (400 - button->width()) / 2);

    dialog.SetCancelEnabled(false);
    // The window was never shown, so isVisible() would be false in either case; isVisibleTo tells
    // whether the button itself is hidden.
    EXPECT_FALSE(button->isVisibleTo(window));
    EXPECT_EQ(window->height(), dialog.Bar()->geometry().bottom() + 1 + 20);

    dialog.SetWidth(300);
    EXPECT_EQ(dialog.Bar()->width(), 280);
}

// Shows a dialog with room for 100 steps and counts its cancels. The tests play the busy loop:
// they queue input, then touch a property of the dialog.
class ProgressLoop : public ::testing::Test {
protected:
    void SetUp() override {
        dialog.OnCancel = [this](TZylProgressDialog* sender) {
            EXPECT_EQ(sender, &dialog);
            ++cancels;
        };
        dialog.SetMax(100);
        dialog.SetVisible(true);
        // Waiting runs the event loop, so the events of showing the window are handled before a
        // test queues its own.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.Window(), testsupport::kPatienceMs));
    }

    // Queues the event instead of delivering it, so it lies waiting as a user's click does during
    // a busy loop. Qt deletes the posted event. The buttons argument is the state after the event:
    // left for a press, none for a release.
    static void post(QWidget* target, QEvent::Type type, QPoint at) {
        QCoreApplication::postEvent(target, new QMouseEvent(type, QPointF(at), target->mapToGlobal(QPointF(at)),
                                                            Qt::LeftButton,
                                                            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                                            Qt::NoModifier));
    }

    TZylProgressDialog dialog;
    int cancels = 0;
};

TEST_F(ProgressLoop, AClickOnCancelFiresOnceAtTheNextAccess) {
    QPushButton* button = dialog.CancelButton();
    post(button, QEvent::MouseButtonPress, QPoint(5, 5));
    post(button, QEvent::MouseButtonRelease, QPoint(5, 5));
    EXPECT_EQ(cancels, 0);
    // One access takes both press and release from the queue; the second step finds nothing more.
    // Two steps of 10 give the position 20.
    dialog.StepIt();
    EXPECT_EQ(cancels, 1);
    dialog.StepIt();
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(dialog.Position(), 20);
}

TEST_F(ProgressLoop, AReleaseOutsideTheButtonDoesNotCancel) {
    QPushButton* button = dialog.CancelButton();
    post(button, QEvent::MouseButtonPress, QPoint(5, 5));
    // The release lies 30 pixels beyond the button's right edge, and a Qt button counts a click
    // only when released inside it.
    post(button, QEvent::MouseButtonRelease, QPoint(button->width() + 30, 5));
    dialog.StepIt();
    dialog.StepIt();
    EXPECT_EQ(cancels, 0);
}

TEST_F(ProgressLoop, KeysCancel) {
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        QCoreApplication::postEvent(dialog.Window(), new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
        // In the second and third round the position is already 1, yet setting it still counts as
        // an access that takes the key.
        dialog.SetPosition(1);
    }
    EXPECT_EQ(cancels, 3);
    dialog.CancelButton()->animateClick(); // its mnemonic's effect: a click of the button
    // animateClick releases the button only after a short delay, so the position is read again and
    // again; reading alone is enough to notice the cancel.
    ASSERT_TRUE(QTest::qWaitFor([&] { dialog.Position(); return cancels == 4; }, testsupport::kPatienceMs));
}

TEST_F(ProgressLoop, OtherWindowsInputIsDroppedAndTimersWait) {
    QPushButton other(QStringLiteral("Anna"));
    other.show();
    int otherClicks = 0;
    QObject::connect(&other, &QPushButton::clicked, [&] { ++otherClicks; });
    bool timerFired = false;
    QTimer timer; // a timer object: its ticks are timer events, which wait
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] { timerFired = true; });
    // With an interval of 0 the timer is due at once, so only the dialog's holding back can keep
    // it from firing during the steps.
    timer.start(0);
    post(&other, QEvent::MouseButtonPress, QPoint(3, 3));
    post(&other, QEvent::MouseButtonRelease, QPoint(3, 3));
    dialog.StepIt();
    dialog.StepIt();
    EXPECT_EQ(otherClicks, 0);
    EXPECT_FALSE(timerFired);
    // Once the loop lets the event loop run, the timer runs; the clicks were lost.
    ASSERT_TRUE(QTest::qWaitFor([&] { return timerFired; }, testsupport::kPatienceMs));
    // The other window's clicks were thrown away, not postponed: they do not turn up even after
    // the event loop has run.
    EXPECT_EQ(otherClicks, 0);
}

TEST_F(ProgressLoop, WithoutCancelNothingIsTaken) {
    dialog.SetCancelEnabled(false);
    bool timerFired = false;
    QTimer::singleShot(0, dialog.Window(), [&] { timerFired = true; });
    // With cancel disabled the dialog has no input to look for, so the step leaves this press and
    // the queued call alone.
    post(dialog.CancelButton(), QEvent::MouseButtonPress, QPoint(5, 5));
    dialog.StepIt();
    EXPECT_FALSE(timerFired); // no event was processed at all
    ASSERT_TRUE(QTest::qWaitFor([&] { return timerFired; }, testsupport::kPatienceMs));
}

} // namespace
