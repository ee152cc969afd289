// The in-process drag engine driven step by step: which widget is offered each
// drag-over, in what order targets hear enter, move, leave and drop, the cursor
// after each move, and how the source hears the end.
#include "platform/DragControlObject.h"
#include "platform/DragEngine.h"
#include "platform/DragEvents.h"

#include <QApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTimer>
#include <QKeyEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using platform::DragState;

// Records what one widget hears; answers drag-overs when it is a target.
class Listener : public QObject {
public:
    enum Kind { NoHandler, Accepts, Refuses };
    // Each Listener is a child of the widget it watches, so it is deleted together with that
    // widget. It keeps only a pointer to the log, which has to outlive the widgets.
    Listener(QWidget* widget, QString name, Kind kind, QStringList* log)
        : QObject(widget), name_(std::move(name)), kind_(kind), log_(log) {
        widget->installEventFilter(this);
    }

protected:
    // Returning true ends the handling of an event here, so the widget itself never sees a drag
    // event that was recorded. A NoHandler listener lets drag-overs fall through to the final
    // false and leaves them unanswered, while it still records drops and the end of the drag.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == platform::DragOverEvent::eventType() && kind_ != NoHandler) {
            auto* over = static_cast<platform::DragOverEvent*>(event);
            // The state is used as an index, so these strings must stand in the numeric order of
            // DragState: 0 is enter, 1 is move, 2 is leave.
            static const char* states[] = {"enter", "move", "leave"};
            log_->append(name_ + ":" + states[int(over->state())]);
            // The answer is written back into the event, where its sender can read it after
            // delivery. It is set for all three states, not only for moves.
            over->setDropAccepted(kind_ == Accepts);
            return true;
        }
        if (event->type() == platform::DragDropEvent::eventType()) {
            const QPoint p = static_cast<platform::DragDropEvent*>(event)->pos();
            // The point is logged exactly as it was delivered, so the expected lists also check
            // which widget's coordinates the drop uses.
            log_->append(QStringLiteral("%1:drop@%2,%3").arg(name_).arg(p.x()).arg(p.y()));
            return true;
        }
        if (event->type() == platform::DragEndEvent::eventType()) {
            // The target is null when nobody took the drop. Otherwise it is known by its object
            // name, which is why the test names a and b.
            QObject* target = static_cast<platform::DragEndEvent*>(event)->target();
            log_->append("end:" + (target ? target->objectName() : QStringLiteral("none")));
            return true;
        }
        return false;
    }

private:
    QString name_;
    Kind kind_;
    QStringList* log_;
};

// One scripted drag. The steps run in order against a fresh engine, and expected holds the whole
// log, so an extra entry fails a case just as a missing one does.
struct DragCase {
    const char* name;
    QStringList steps;  // "a", "a.child", "b", "plain", "nowhere", "drop", "cancel", "esc"
    QStringList expected;
};

class DragEngineTest : public ::testing::TestWithParam<DragCase> {};

TEST_P(DragEngineTest, TargetsAndSourceHearTheDragInOrder) {
    QStringList log;
    // The window is declared after the log and is therefore destroyed first, taking the child
    // widgets and their listeners with it while the log still exists.
    QWidget window;
    auto* source = new QWidget(&window);
    auto* a = new QWidget(&window);
    auto* aChild = new QWidget(a);
    auto* b = new QWidget(&window);
    auto* plain = new QWidget(&window);
    a->setObjectName("a");
    b->setObjectName("b");
    // The offset tells the two coordinate systems apart: the point (5,5) in the child is (15,15)
    // in a, and that is where a must hear the drop.
    aChild->move(10, 10);
    // The child and plain get no listener on purpose. Over the child the drag has to be offered to
    // its parent a, and over plain no listener answers at all.
    new Listener(source, "source", Listener::NoHandler, &log);
    new Listener(a, "a", Listener::Accepts, &log);
    new Listener(b, "b", Listener::Refuses, &log);
    // The step "nowhere" is left out, so looking it up gives a null widget, which stands for a
    // pointer outside the program's windows.
    const QMap<QString, QWidget*> places{{"a", a}, {"a.child", aChild}, {"b", b}, {"plain", plain}};

    platform::DragControlObject drag(source);
    platform::DragEngine engine;
    engine.start(&drag);
    for (const QString& step : GetParam().steps) {
        if (step == "drop") {
            engine.drop();
        } else if (step == "cancel") {
            engine.cancel();
        } else if (step == "esc") {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            // The key press goes to the source widget and not to the engine, so the case passes
            // only if a running drag picks up Escape by itself. sendEvent delivers at once, so its
            // effects are in the log before the next step.
            QCoreApplication::sendEvent(source, &escape);
        } else {
            engine.moveTo(places.value(step), QPoint(5, 5));
            // The cursor is logged after the move has been handled, so its entry follows the
            // enter, move and leave entries of the same step.
            log.append(engine.cursor().shape() == Qt::DragMoveCursor ? "cursor:drag" : "cursor:nodrop");
        }
    }
    // Both lists are joined into one string so that a failure prints the two sequences readably
    // side by side.
    EXPECT_EQ(log.join(" ").toStdString(), GetParam().expected.join(" ").toStdString());
    EXPECT_FALSE(engine.isDragging());
    // An override cursor applies to the whole application, so one left behind would also show in
    // the tests that follow.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Entering a target logs both an enter and a move, while a later move within it logs a move alone.
// A refusing target hears the same drag-overs, but a drop on it gives it a leave and the source a
// null target. In EscapeCancels the final drop must add nothing, because the drag has already
// ended.
INSTANTIATE_TEST_SUITE_P(
    Steps, DragEngineTest,
    ::testing::Values(
        DragCase{"DropOnChildGoesToAcceptingParent",
                 {"a.child", "drop"},
                 {"a:enter", "a:move", "cursor:drag", "a:drop@15,15", "end:a"}},
        DragCase{"MovesWithinTargetAreMovesOnly",
                 {"a", "a.child", "drop"},
                 {"a:enter", "a:move", "cursor:drag", "a:move", "cursor:drag", "a:drop@15,15", "end:a"}},
        DragCase{"RefusingTargetTakesNoDrop",
                 {"a", "b", "drop"},
                 {"a:enter", "a:move", "cursor:drag", "a:leave", "b:enter", "b:move", "cursor:nodrop",
                  "b:leave", "end:none"}},
        DragCase{"LeavingForAPlaceWithoutHandler",
                 {"a", "plain", "drop"},
                 {"a:enter", "a:move", "cursor:drag", "a:leave", "cursor:nodrop", "end:none"}},
        DragCase{"OutsideOurWindows", {"nowhere", "drop"}, {"cursor:nodrop", "end:none"}},
        DragCase{"CancelOverAcceptingTarget",
                 {"a", "cancel"},
                 {"a:enter", "a:move", "cursor:drag", "a:leave", "end:none"}},
        DragCase{"EscapeCancels",
                 {"a", "esc", "drop"},
                 {"a:enter", "a:move", "cursor:drag", "a:leave", "end:none"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DragEngine, DragObjectGoneMidDragEndsQuietly) {
    QWidget source;
    auto* drag = new platform::DragControlObject(&source);
    platform::DragEngine engine;
    engine.start(drag);
    // The object goes while the engine is still dragging it. The move that follows must neither
    // use the deleted object nor keep the drag alive.
    delete drag;
    engine.moveTo(&source, QPoint(1, 1));
    EXPECT_FALSE(engine.isDragging());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// A drop handler that runs its own event loop (as a modal drop menu does) sees the mouse
// events posted meanwhile: the engine no longer filters, grabs or shows its cursor.
TEST(DragEngine, DropHandlerRunsWithTheEngineStopped) {
    QWidget window;
    window.resize(100, 100);
    auto* source = new QWidget(&window);
    auto* target = new QWidget(&window);
    target->setGeometry(50, 0, 50, 50);
    window.show();

    // Plays a drop target whose handler stays busy for a while. It notes the state of the engine
    // on entry and then runs a nested event loop until a mouse release arrives.
    struct DropTarget : QObject {
        QWidget* menu = nullptr;
        platform::DragEngine* engine = nullptr;
        QStringList log;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == platform::DragOverEvent::eventType()) {
                static_cast<platform::DragOverEvent*>(event)->setDropAccepted(true);
                return true;
            }
            if (event->type() == platform::DragDropEvent::eventType()) {
                log.append(engine->isDragging() ? "drop:dragging" : "drop:idle");
                log.append(QGuiApplication::overrideCursor() ? "cursor" : "no-cursor");
                QEventLoop loop;
                struct Clicks : QObject {
                    QEventLoop* loop;
                    QStringList* log;
                    bool eventFilter(QObject*, QEvent* e) override {
                        if (e->type() == QEvent::MouseButtonPress)
                            log->append("press");
                        if (e->type() == QEvent::MouseButtonRelease) {
                            log->append("release");
                            loop->quit();
                        }
                        // The clicks are only observed here and go on to the widget as usual.
                        return false;
                    }
                } clicks;
                clicks.loop = &loop;
                clicks.log = &log;
                menu->installEventFilter(&clicks);
                const QPointF at(5, 5);
                // Posted events wait in the queue until the nested loop below runs, so the press
                // and release arrive while the drop handler is still active. They must be
                // allocated with new, since Qt deletes them after delivery.
                QCoreApplication::postEvent(menu, new QMouseEvent(QEvent::MouseButtonPress, at, menu->mapToGlobal(at),
                                                                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
                QCoreApplication::postEvent(menu, new QMouseEvent(QEvent::MouseButtonRelease, at,
                                                                  menu->mapToGlobal(at), Qt::LeftButton,
                                                                  Qt::NoButton, Qt::NoModifier));
                // Only a guard against hanging when the clicks are eaten; the log tells.
                QTimer::singleShot(5000, &loop, &QEventLoop::quit);
                loop.exec();
                menu->removeEventFilter(&clicks);
                return true;
            }
            return false;
        }
    } handler;
    // The drag source doubles as the menu, so the widget the drag began on must receive ordinary
    // clicks again before the drop handler has returned.
    handler.menu = source;
    platform::DragEngine engine;
    handler.engine = &engine;
    target->installEventFilter(&handler);

    struct EndRecorder : platform::DragControlObject {
        using DragControlObject::DragControlObject;
        QStringList* log = nullptr;
        void Finished(QObject* t, int, int) override { log->append(t ? "finished:target" : "finished:none"); }
    } drag(source);
    // Target and source write to the same log, which makes the order between them testable: the
    // source may hear the end only after the drop handler has returned.
    drag.log = &handler.log;
    engine.start(&drag);
    engine.moveTo(target, QPoint(5, 5));
    // The call comes back only after the nested loop has ended, so the log is complete when it is
    // compared.
    engine.drop();
    EXPECT_EQ(handler.log, (QStringList{"drop:idle", "no-cursor", "press", "release", "finished:target"}));
    EXPECT_FALSE(engine.isDragging());
}

} // namespace

namespace {

// The drag object's image follows the pointer with its hot spot under it, takes no
// input, and goes with the drag however it ends; a drag without an image shows none.
TEST(DragEngine, TheDragImageFollowsThePointer) {
    QWidget window;
    window.resize(200, 200);
    window.show();
    QPixmap picture(30, 20);
    picture.fill(Qt::red);
    // Both ways of ending must remove the image, so each gets a new drag object and a new engine.
    for (const char* ending : {"drop", "cancel"}) {
        SCOPED_TRACE(ending);
        auto* drag = new platform::DragControlObject(&window);
        drag->setDragImage(picture, QPoint(5, 4));
        platform::DragEngine engine;
        engine.start(drag);
        // The image window must exist as soon as the drag starts, before the first move.
        QWidget* image = engine.imageWindow();
        ASSERT_TRUE(image);
        EXPECT_TRUE(image->testAttribute(Qt::WA_TransparentForMouseEvents));
        EXPECT_EQ(image->size(), QSize(30, 20));
        engine.moveTo(&window, QPoint(40, 50));
        EXPECT_TRUE(image->isVisible());
        // The hot spot (5,4) is subtracted from the pointer position: 40 - 5 = 35 and 50 - 4 = 46.
        // The image is placed in global coordinates, hence the mapping through the window.
        EXPECT_EQ(image->pos(), window.mapToGlobal(QPoint(35, 46)));
        engine.moveTo(&window, QPoint(60, 10));
        // The second move is worked out from the pointer again, not from the former place of the
        // image: 60 - 5 = 55 and 10 - 4 = 6.
        EXPECT_EQ(image->pos(), window.mapToGlobal(QPoint(55, 6)));
        if (QByteArray(ending) == "drop")
            engine.drop();
        else
            engine.cancel();
        // Once the drag is over the engine gives out no image window, so the pointer fetched
        // earlier must not be used past this point.
        EXPECT_EQ(engine.imageWindow(), nullptr);
        delete drag;
    }

    // No image is set on this object, and even a move must not bring up a window for it.
    auto* plain = new platform::DragControlObject(&window);
    platform::DragEngine engine;
    engine.start(plain);
    engine.moveTo(&window, QPoint(40, 50));
    EXPECT_EQ(engine.imageWindow(), nullptr);
    engine.cancel();
    delete plain;
}

} // namespace
