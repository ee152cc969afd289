/*
 * Decides between a click and a drag by running a nested event loop while an event filter on the
 * application watches the mouse. Leaving the area around the start point ends the loop with true;
 * a button release, hiding or loss of the window, deactivation or quitting ends it with false.
 * Other events are still delivered during the wait, so the caller's state may change before the
 * call returns.
 */
#include "foundation/ZylDragDetect.h"

#include "foundation/L1DebugWindow.h"

#include <QApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QPointer>
#include <QRect>
#include <QWidget>

namespace {

// Watches the application's events while the detection loop runs.
class DragDetector : public QObject {
public:
    DragDetector(QWidget* window, const QPoint& screenPoint) : window_(window) {
        const int dx = QApplication::startDragDistance();
        const int dy = QApplication::startDragDistance();
        // The odd size puts the start point in the middle: with a distance of 10 and a start at x
        // 100 the area spans 90 to 110, and 111 is the first x to the right that counts as a drag.
        area_ = QRect(screenPoint.x() - dx, screenPoint.y() - dy, 2 * dx + 1, 2 * dy + 1);
    }

    bool run() {
        connect(window_, &QObject::destroyed, &loop_, [this] { finish(false); });
        qApp->installEventFilter(this);
        window_->grabMouse();
        L1DebugWindow().Print(QStringLiteral("DragDetectPlus start"));
        loop_.exec();
        qApp->removeEventFilter(this);
        // The window may have been destroyed inside the loop; the guarded pointer is then null and
        // there is no grab left to release.
        if (window_)
            window_->releaseMouse();
        L1DebugWindow().Print(QStringLiteral("DragDetectPlus end"));
        return result_;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::ApplicationStateChange:
            if (QGuiApplication::applicationState() != Qt::ApplicationActive)
                finish(false);
            return false;
        case QEvent::Quit:
            // The application's own handling must still run: we only step aside.
            finish(false);
            return false;
        default:
            break;
        }
        // The filter sees the events of every object in the application's thread. State changes
        // and quitting are handled above because they go to the application, not to this window.
        if (watched != window_)
            return false;
        switch (event->type()) {
        case QEvent::Hide:
            finish(false);
            return false;
        case QEvent::MouseButtonRelease: {
            const auto button = static_cast<QMouseEvent*>(event)->button();
            if (button == Qt::LeftButton || button == Qt::RightButton)
                finish(false);
            return false;
        }
        case QEvent::MouseMove:
            if (!area_.contains(static_cast<QMouseEvent*>(event)->globalPosition().toPoint()))
                finish(true);
            // Moves belong to the detection: the window sees none of them.
            return true;
        default:
            return false;
        }
    }

private:
    void finish(bool result) {
        // The first outcome stands: a later event that arrives before the loop has ended cannot
        // turn a drag into a click.
        if (done_)
            return;
        done_ = true;
        result_ = result;
        loop_.quit();
    }

    QPointer<QWidget> window_;
    QRect area_;
    QEventLoop loop_;
    bool done_ = false;
    bool result_ = false;
};

} // namespace

bool DragDetectPlus(QWidget* window, const QPoint& point) {
    if (!window)
        return false;
    DragDetector detector(window, window->mapToGlobal(point));
    return detector.run();
}
