// The drop kind and cursor decision of the base drag object, one row per situation,
// then the same decision reached through the drag engine, and the one-current-drag
// rule.
#include "foundation/ZylDragControlObject.h"
#include "platform/DragEngine.h"
#include "platform/DragEvents.h"
#include "platform/KeyboardState.h"

#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// What the row's OnDropKindChanging handler does: it is not installed, it sets accept to true, or
// it leaves accept false.
enum class Handler { None, Accepts, Refuses };

// One situation: the state set up before a single GetDragCursor call, then the results it must
// give. expectedHandlerKinds holds the kinds the handler is asked about, in order, so an empty
// list means it must not be called at all.
struct CursorCase {
    const char* name;
    bool accepted;
    bool targetFormSet;
    bool keyboardKinds;
    Qt::KeyboardModifiers keys;
    Handler handler;
    int initialKind;
    int expectedKind;
    Qt::CursorShape expectedCursor;
    std::vector<int> expectedHandlerKinds;
};

// Replaces the process's keyboard modifiers source for its own lifetime and puts the previous one
// back on destruction, so a failing test leaves no held keys behind. The installed lambda reads
// keys_ on each call, so set() takes effect without installing again. The lambda captures this, so
// the object must stay where it was built.
class ModifiersHeld {
public:
    explicit ModifiersHeld(Qt::KeyboardModifiers keys)
        : previous_(platform::setKeyboardModifiersSource([this] { return keys_; })), keys_(keys) {}
    ~ModifiersHeld() { platform::setKeyboardModifiersSource(previous_); }
    void set(Qt::KeyboardModifiers keys) { keys_ = keys; }

private:
    platform::KeyboardModifiersSource previous_;
    Qt::KeyboardModifiers keys_;
};

// Distinct cursors per kind, so the table sees which one was chosen.
void giveDistinctCursors(TZylDragControlObject& drag) {
    drag.ShiftCursor = QCursor(Qt::SizeAllCursor);
    drag.CtrlCursor = QCursor(Qt::CrossCursor);
    drag.ShiftCtrlCursor = QCursor(Qt::PointingHandCursor);
}

class DragCursorTest : public ::testing::TestWithParam<CursorCase> {};

TEST_P(DragCursorTest, KindAndCursor) {
    const CursorCase& c = GetParam();
    // Has to outlive the GetDragCursor call below, which takes its modifiers from this source.
    ModifiersHeld keys(c.keys);
    QWidget source;
    QWidget form;
    auto* drag = new TZylDragControlObject(&source);
    giveDistinctCursors(*drag);
    drag->DropKind = c.initialKind;
    drag->UseKeyboardDropKinds = c.keyboardKinds;
    std::vector<int> handlerKinds;
    if (c.handler != Handler::None)
        drag->OnDropKindChanging = [&](TZylDragControlObject* sender, QWidget* targetForm, int x, int y,
                                       int newKind, bool& accept) {
            EXPECT_EQ(sender, drag);
            EXPECT_EQ(QPoint(x, y), QPoint(3, 4));
            // accept arrives as false, so a handler that leaves it alone refuses the change.
            EXPECT_FALSE(accept);
            Q_UNUSED(targetForm);
            // Recorded before the answer is given, so refused kinds are listed too.
            handlerKinds.push_back(newKind);
            accept = c.handler == Handler::Accepts;
        };
    // Rows without a form leave TargetForm null, which must give kind 0 whatever keys are held.
    if (c.targetFormSet)
        drag->SetTargetForm(&form);

    const QCursor cursor = drag->GetDragCursor(c.accepted, 3, 4);
    EXPECT_EQ(drag->DropKind, c.expectedKind);
    EXPECT_EQ(cursor.shape(), c.expectedCursor);
    EXPECT_EQ(handlerKinds, c.expectedHandlerKinds);
    // The target sets the form again before each decision; a refusal returns early.
    EXPECT_EQ(drag->TargetForm.isNull(), c.accepted || !c.targetFormSet);
    delete drag;
}

constexpr auto None = Qt::NoModifier;
constexpr auto Shift = Qt::ShiftModifier;
constexpr auto Ctrl = Qt::ControlModifier;

// The keys map to kinds as follows: none gives 1, Shift 2, Ctrl 3, both 4; kind 0 means no
// keyboard kind applies. The handler is asked only when the kind would change. In
// ShiftCtrlRefusedKeepsShift the kind starts at 2, the keys give 4, the handler is asked about 4
// and refuses, so the kind stays 2 and the cursor is that of the kept kind. A target that does not
// accept is different: LeavingTellsHandlerKindZero goes from 2 to 0 although the handler refuses.
INSTANTIATE_TEST_SUITE_P(
    Decisions, DragCursorTest,
    ::testing::Values(
        CursorCase{"RefusedAtKindZeroAsksNobody", false, true, true, Shift, Handler::Accepts, 0, 0, Qt::ForbiddenCursor, {}},
        CursorCase{"LeavingTellsHandlerKindZero", false, true, true, Shift, Handler::Refuses, 2, 0, Qt::ForbiddenCursor, {0}},
        CursorCase{"NoKeysGivePlainKind", true, true, true, None, Handler::None, 0, 1, Qt::DragMoveCursor, {}},
        CursorCase{"ShiftGivesShiftCursor", true, true, true, Shift, Handler::None, 0, 2, Qt::SizeAllCursor, {}},
        CursorCase{"CtrlAcceptedByHandler", true, true, true, Ctrl, Handler::Accepts, 1, 3, Qt::CrossCursor, {3}},
        CursorCase{"ShiftCtrlAcceptedByHandler", true, true, true, Shift | Ctrl, Handler::Accepts, 2, 4, Qt::PointingHandCursor, {4}},
        CursorCase{"ShiftCtrlRefusedKeepsShift", true, true, true, Shift | Ctrl, Handler::Refuses, 2, 2, Qt::SizeAllCursor, {4}},
        CursorCase{"SameKindAsksNobody", true, true, true, Shift, Handler::Refuses, 2, 2, Qt::SizeAllCursor, {}},
        CursorCase{"NoTargetFormMeansKindZero", true, false, true, Shift, Handler::None, 2, 0, Qt::DragMoveCursor, {}},
        CursorCase{"KeyboardKindsOffMeansKindZero", true, true, false, Shift, Handler::None, 0, 0, Qt::DragMoveCursor, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A drop target as forms make them: sets its form, then accepts.
class FormTarget : public QObject {
public:
    // The target widget is the QObject parent and so deletes the filter; form_ is only borrowed.
    FormTarget(QWidget* target, QWidget* form) : QObject(target), form_(form) { target->installEventFilter(this); }

protected:
    // Events other than drag-over return false and go on to the widget. A drag-over is answered
    // here and returns true, so the widget itself does not see it.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != platform::DragOverEvent::eventType())
            return false;
        auto* over = static_cast<platform::DragOverEvent*>(event);
        // The form has to be set on every drag-over, because an accepted decision leaves
        // TargetForm null; without this the next decision would fall back to kind 0. The cast
        // relies on the engine having been started with a TZylDragControlObject.
        static_cast<TZylDragControlObject*>(over->dragObject())->SetTargetForm(form_);
        over->setDropAccepted(true);
        return true;
    }

private:
    QWidget* form_;
};

TEST(DragControlObject, EngineAsksAgainWhenModifiersChange) {
    ModifiersHeld keys(None);
    QWidget form;
    // Both widgets are children of form and are freed with it. Only target gets a FormTarget, so
    // nothing accepts a drag over source.
    auto* source = new QWidget(&form);
    auto* target = new QWidget(&form);
    new FormTarget(target, &form);
    auto* drag = new TZylDragControlObject(source);
    giveDistinctCursors(*drag);
    drag->UseKeyboardDropKinds = true;

    platform::DragEngine engine;
    engine.start(drag);
    engine.moveTo(target, QPoint(1, 1));
    EXPECT_EQ(drag->DropKind, 1);
    EXPECT_EQ(engine.cursor().shape(), Qt::DragMoveCursor);
    keys.set(Shift | Ctrl);
    // No move happens here: the position is the same and only the keys differ, yet the kind must
    // go from 1 to 4.
    engine.refresh();
    EXPECT_EQ(drag->DropKind, 4);
    EXPECT_EQ(engine.cursor().shape(), Qt::PointingHandCursor);
    // Nobody accepts over source, so the kind returns to 0 although Shift and Ctrl are still held.
    engine.moveTo(source, QPoint(1, 1));
    EXPECT_EQ(drag->DropKind, 0);
    EXPECT_EQ(engine.cursor().shape(), Qt::ForbiddenCursor);
    // Ends the drag while its object still exists; the delete comes after.
    engine.cancel();
    delete drag;
}

TEST(DragControlObject, SecondDragObjectFreesTheFirst) {
    QWidget source;
    // QPointer turns null when its object is destroyed, which is how the test sees that
    // constructing the second object deleted the first. For the same reason first must not be
    // deleted here.
    QPointer<TZylDragControlObject> first = new TZylDragControlObject(&source);
    EXPECT_EQ(TZylDragControlObject::Current(), first.data());
    auto* second = new TZylDragControlObject(&source);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(TZylDragControlObject::Current(), second);
    // Its interfaces are not counted: references never free it.
    {
        // The inner block ends this reference before Current() is checked again, so a release that
        // freed the object would show.
        const zyl::Ref<zyl::IUnknown> ref = zyl::queryInterface<zyl::IUnknown>(second);
        EXPECT_TRUE(ref);
    }
    EXPECT_EQ(TZylDragControlObject::Current(), second);
    delete second;
    EXPECT_EQ(TZylDragControlObject::Current(), nullptr);
}

} // namespace
