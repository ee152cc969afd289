// Drag detection on a shown, active window: the events that decide it are posted
// before the detection starts and arrive while it waits.
#include "foundation/ZylDragDetect.h"
#include "tests/support/Patience.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace {

// Checks when a pressed mouse counts as a drag, using a fresh window for each case. Mouse events
// are posted, not sent, so they stay in the queue until DragDetectPlus processes events; a sent
// event would be gone before the detection began. The window cases use zero timers for the same
// reason. The answer is then compared, along with whether the mouse grab was given back.
void postMouse(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons held) {
    QCoreApplication::postEvent(w, new QMouseEvent(type, QPointF(local), QPointF(w->mapToGlobal(local)),
                                                    button, held, Qt::NoModifier));
}

TEST(DragDetectPlus, DecidesByDistanceButtonAndWindow) {
    const int d = QApplication::startDragDistance();
    const QPoint start(100, 100);
    struct Case {
        const char* name;
        std::function<void(QWidget*)> post;
        bool expected;
    };
    const Case cases[] = {
        {"move beyond the distance", [&](QWidget* w) {
             postMouse(w, QEvent::MouseMove, start + QPoint(d + 1, 0), Qt::NoButton, Qt::LeftButton);
         }, true},
        {"vertical move beyond the distance", [&](QWidget* w) {
             postMouse(w, QEvent::MouseMove, start - QPoint(0, d + 1), Qt::NoButton, Qt::LeftButton);
         }, true},
        {"wobble inside, then release", [&](QWidget* w) {
             // Exactly d on both axes still counts as inside, so the distance is judged per axis:
             // with d = 10 the offset (10, -10) has a summed length of 20 and yet is no drag.
             postMouse(w, QEvent::MouseMove, start + QPoint(d, -d), Qt::NoButton, Qt::LeftButton);
             postMouse(w, QEvent::MouseButtonRelease, start + QPoint(d, -d), Qt::LeftButton, Qt::NoButton);
             // Far outside the distance, but queued behind the release, which has already decided
             // the answer.
             postMouse(w, QEvent::MouseMove, start + QPoint(5 * d + 5, 0), Qt::NoButton, Qt::NoButton);
         }, false},
        {"right button up", [&](QWidget* w) {
             postMouse(w, QEvent::MouseButtonRelease, start, Qt::RightButton, Qt::NoButton);
         }, false},
        {"window hidden", [&](QWidget* w) {
             // Fires from the event loop, so the window disappears while the detection is waiting
             // and not before it starts.
             QTimer::singleShot(0, w, [w] { w->hide(); });
         }, false},
        {"window destroyed", [&](QWidget* w) {
             QTimer::singleShot(0, w, [w] { delete w; });
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* w = new QWidget;
        // Becomes null when a case deletes the window, which keeps the grabber check and the final
        // delete from touching a dead widget; deleting null does nothing.
        QPointer<QWidget> guard(w);
        w->resize(300, 300);
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w, testsupport::kPatienceMs));
        c.post(w);
        EXPECT_EQ(DragDetectPlus(w, start), c.expected);
        if (guard) {
            EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
        }
        delete guard.data();
    }
}

TEST(DragDetectPlus, NoWindowIsNoDrag) {
    EXPECT_FALSE(DragDetectPlus(nullptr, QPoint(1, 1)));
}

} // namespace
