// The tree-view event system: the ChangeNode rule (suppressed once, forced, held back
// by update brackets), DragOver answered by any listener, registration and removal,
// also while an event runs; and the argument objects of drags.

#include "TreeTestDoubles.h"

#include "foundation/ZYL_Basis.h"
#include "foundation/ZylProperties.h"
#include "platform/DragEvents.h"
#include "schema/ZYL_GraphicSymbols.h"
#include "schema/ZYL_TableObjectList.h"
#include "schema/ZYL_TableObjectsDragObject.h"
#include "schema/ZYL_TreeNodeType.h"
#include "schema/ZYL_TreeviewDragObjects.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using treetest::MemoryTreeNode;
using treetest::MemoryTreeview;

// Records every event under its name; optional work runs inside each.
struct EventListener : TZylTreeviewEventHandlerBase {
    // The log is borrowed, so it must outlive the listener; the tests pass the fixture's own log.
    EventListener(QString name, QStringList* log) : name(std::move(name)), log(log) {}

    void OnClick(const zyl::Ref<IZylTreeview>&, QObject*) override { record("click"); }
    void OnChangeNode(const zyl::Ref<IZylTreeview>&, QObject*, const zyl::Ref<IZylTreeview_ChangeNodeEventArgs>& args) override
    {
        // The text is built from the ids in the arguments, not from the view's focus: change(0, 1)
        // is logged as "change a>b" wherever the focus is.
        record(QStringLiteral("change %1>%2").arg(treetest::RecordingTreeListener::idOf(args->GetOldNode()),
                                                  treetest::RecordingTreeListener::idOf(args->GetNewNode())));
    }
    void OnStartDrag(const zyl::Ref<IZylTreeview>&, QObject*, const zyl::Ref<IZylTreeview_StartDragEventArgs>&) override
    {
        record("start");
    }
    void OnDragOver(const zyl::Ref<IZylTreeview>&, QObject*, const zyl::Ref<IZylTreeview_DragOverEventArgs>& args) override
    {
        // The flag is logged before the answer is written, so the log shows what this listener was
        // offered, not what it replied.
        record(args->GetAccept() ? "over, offered true" : "over, offered false");
        if (answer >= 0)
            args->SetAccept(answer == 1);
    }
    void OnDragDrop(const zyl::Ref<IZylTreeview>&, QObject*, const zyl::Ref<IZylTreeview_DragDropEventArgs>&) override
    {
        record("drop");
    }
    void OnNodeAdded(const zyl::Ref<IZylTreeview>&, QObject*, const zyl::Ref<IZylTreeview_NodeAddedEventArgs>&) override
    {
        record("added");
    }
    // The entry is written before the work runs, and no member is touched after it. The work may
    // therefore drop the last reference the test holds to this listener.
    void record(const QString& what)
    {
        *log << name + ": " + what;
        // A copy, so the work may replace itself.
        if (const std::function<void()> work = during)
            work();
    }

    QString name;
    // One log shared by the listeners of a test, so it also shows the order between them.
    QStringList* log;
    int answer = -1;   // DragOver: -1 leaves the flag, 0 refuses, 1 accepts
    std::function<void()> during;
};

class TreeviewEvents : public ::testing::Test {
protected:
    // Runs after the member initialisers, so the node type already exists when the symbol provider
    // is set. The view takes the event system in its constructor, and the root needs the view,
    // which fixes the order here.
    void SetUp() override
    {
        ZylSetGraphicSymbolProvider(CreateGraphicSymbolProvider());
        events = new TZylTreeviewEventSystem;
        view = new MemoryTreeview(events);
        root = new MemoryTreeNode(type, view.get(), nullptr);
        // The ids a, b and c sit at child indexes 0, 1 and 2; the cases and change() refer to the
        // nodes by these indexes.
        for (const char* id : {"a", "b", "c"}) {
            root->AddChild(type)->SetID(QString::fromUtf8(id));
        }
        view->focused = root->GetChild(0);
    }
    // The fixture's reference to the view is dropped while the symbol provider is still set.
    void TearDown() override
    {
        view.reset();
        ZylSetGraphicSymbolProvider({});
    }

    // Registers with the system that events points at now, so a test that replaces events must
    // call this again. Callers may ignore the result: the registration keeps the listener alive.
    zyl::Ref<EventListener> listen(const char* name)
    {
        zyl::Ref<EventListener> listener(new EventListener(QString::fromUtf8(name), &log));
        events->AddHandler(listener);
        return listener;
    }

    // Builds the arguments only. The focus stays where it is, so a test that wants a real move
    // must set view->focused itself.
    zyl::Ref<IZylTreeview_ChangeNodeEventArgs> change(int from, int to)
    {
        return CreateChangeNodeEventArgs(root->GetChild(from), root->GetChild(to));
    }

    const zyl::Ref<IZylTreeNodeType> type = CreateTreeNodeType(1, QStringLiteral("Node"), nullptr);
    zyl::Ref<IZylTreeviewEventSystem> events;
    zyl::Ref<MemoryTreeview> view;
    zyl::Ref<MemoryTreeNode> root;
    QStringList log;
};

// Each case raises a>b once and checks the log twice, before and after the update brackets close.
// With depth 2, no force and the focus ending on c, nothing is heard at first and a>c afterwards:
// the late event names where the focus ended, not the b of the held back call.
TEST_F(TreeviewEvents, ChangeNodeIsSwallowedOnceWhenSuppressedForcedOrHeldBackByUpdates)
{
    listen("L");
    struct Case {
        const char* what;
        bool suppress;
        // The number of nested BeginUpdate calls around the event; 0 raises it outside any
        // bracket.
        int depth;
        bool force;
        int focusAtEnd;         // the focus when the brackets close (index of a child)
        QStringList during;     // what reached the listener before the brackets closed
        QStringList after;      // what reached it when they closed
        bool suppressAfter;
    } const cases[] = {
        {"outside an update", false, 0, false, 0, {"L: change a>b"}, {}, false},
        {"suppressed swallows one and clears the flag", true, 0, false, 0, {}, {}, false},
        {"suppressed inside an update too", true, 1, false, 0, {}, {}, false},
        {"forced inside an update", false, 2, true, 0, {"L: change a>b"}, {}, false},
        {"held back, the focus moved", false, 2, false, 2, {}, {"L: change a>c"}, false},
        {"held back, the focus came back", false, 1, false, 0, {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Held back events are reported from the focus before the bracket, so each case has to
        // start on a.
        view->focused = root->GetChild(0);
        log.clear();
        // Set for false as well, so that no case depends on what the one before it left behind.
        view->SetSuppressChangeNode(c.suppress);
        for (int i = 0; i < c.depth; ++i)
            view->BeginUpdate();
        events->ChangeNode(view, nullptr, change(0, 1), c.force);
        // Checked before the brackets close: it is the swallowed ChangeNode call that clears the
        // flag, not EndUpdate.
        EXPECT_EQ(view->GetSuppressChangeNode(), c.suppressAfter);
        EXPECT_EQ(log, c.during);
        log.clear();
        // Must come before EndUpdate, which compares the focus of that moment with the old one.
        // Back on a there is no difference and so no event, which is also why the forced case is
        // not reported twice.
        view->focused = root->GetChild(c.focusAtEnd);
        for (int i = 0; i < c.depth; ++i)
            view->EndUpdate();
        EXPECT_EQ(log, c.after);
    }
    // Three inside one bracket: one event at its end, from the focus before it.
    log.clear();
    view->focused = root->GetChild(0);
    view->BeginUpdate();
    // The calls carry a>b, a>c and a>b while the focus really moves to b, c and b. Only the start
    // a and the end b count when the bracket closes.
    for (int to : {1, 2, 1}) {
        view->focused = root->GetChild(to);
        events->ChangeNode(view, nullptr, change(0, to), false);
    }
    EXPECT_TRUE(log.isEmpty());
    view->EndUpdate();
    EXPECT_EQ(log, QStringList{"L: change a>b"});
}

// Each listener is offered true afresh, whatever the one before it replied. In "refuse then leave
// the flag" L0 sets false, L1 is offered true again and leaves it, and that counts as accepting.
TEST_F(TreeviewEvents, DragOverIsAcceptedWhenAnyListenerAcceptsAndEveryListenerIsAsked)
{
    struct Case {
        const char* what;
        // One listener is registered for each entry, in this order, with the values of
        // EventListener::answer.
        std::vector<int> answers;
        bool accepted;
        QStringList heard;
    } const cases[] = {
        {"no listener", {}, false, {}},
        {"accept then refuse", {1, 0}, true, {"L0: over, offered true", "L1: over, offered true"}},
        {"refuse then leave the flag", {0, -1}, true, {"L0: over, offered true", "L1: over, offered true"}},
        {"both refuse", {0, 0}, false, {"L0: over, offered true", "L1: over, offered true"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new system for each case, or the listeners of earlier cases would answer too.
        events = new TZylTreeviewEventSystem;
        log.clear();
        for (size_t i = 0; i < c.answers.size(); ++i)
            listen(QStringLiteral("L%1").arg(i).toUtf8().constData())->answer = c.answers[i];
        // New arguments for each case as well, since the answer is left in them. With no listener
        // the result is false: a drop needs somebody to accept it.
        const zyl::Ref<IZylTreeview_DragOverEventArgs> args(
            new TZylTreeview_DragOverEventArgs(nullptr, nullptr, 3, 4, platform::DragState::Move));
        events->DragOver(view, nullptr, args);
        EXPECT_EQ(args->GetAccept(), c.accepted);
        EXPECT_EQ(log, c.heard);
    }
    // An empty reference for the arguments or the view is a programming error and throws; it is
    // not passed on to the listeners.
    EXPECT_THROW(events->DragOver(view, nullptr, {}), EAssertionFailed);
    EXPECT_THROW(events->DragDrop(view, nullptr, {}), EAssertionFailed);
    EXPECT_THROW(events->Click({}, nullptr), EAssertionFailed);
}

TEST_F(TreeviewEvents, ListenersHearEveryEventInRegistrationOrderAndMayLeaveWhileTold)
{
    // Kept in a variable because removal needs the same listener again.
    const zyl::Ref<EventListener> first = listen("A");
    listen("B");
    events->AddHandler(first);   // twice: told twice
    QObject sender;
    events->Click(view, &sender);
    events->StartDrag(view, &sender, zyl::Ref<IZylTreeview_StartDragEventArgs>(new TZylTreeview_StartDragEventArgs));
    events->DragDrop(view, &sender,
                     zyl::Ref<IZylTreeview_DragDropEventArgs>(new TZylTreeview_DragDropEventArgs(&sender, nullptr, 1, 2)));
    events->NodeAdded(view, nullptr, CreateNodeAddedEventArgs(root->GetChild(0)));
    EXPECT_EQ(log, QStringList({"A: click", "B: click", "A: click", "A: start", "B: start", "A: start", "A: drop",
                                "B: drop", "A: drop", "A: added", "B: added", "A: added"}));

    // Each call takes away one registration. A was added twice, so two calls succeed and the third
    // finds nothing, leaving B alone.
    EXPECT_TRUE(events->RemoveHandler(first));
    EXPECT_TRUE(events->RemoveHandler(first));
    EXPECT_FALSE(events->RemoveHandler(first));
    EXPECT_THROW(events->RemoveHandler({}), EAssertionFailed);
    EXPECT_THROW(events->AddHandler({}), EAssertionFailed);

    // A listener that removes itself and adds another: this event still goes to the
    // listeners it started with, the next one to those registered then.
    log.clear();
    zyl::Ref<EventListener> leaving(new EventListener(QStringLiteral("C"), &log));
    const zyl::Ref<EventListener> late(new EventListener(QStringLiteral("D"), &log));
    events->AddHandler(leaving);
    listen("E");
    // Captures the local variables by reference, so it may only run while this test is on the
    // stack. The work is cleared before the reset, since leaving is empty after it.
    leaving->during = [&] {
        EXPECT_TRUE(events->RemoveHandler(leaving));
        events->AddHandler(late);
        leaving->during = nullptr;
        leaving.reset();
    };
    // The first click reaches B, C and E, although C is gone and D has joined by the time E is
    // told. The second reaches B, E and D.
    events->Click(view, nullptr);
    events->Click(view, nullptr);
    EXPECT_EQ(log, QStringList({"B: click", "C: click", "E: click", "B: click", "E: click", "D: click"}));
}

TEST_F(TreeviewEvents, DropArgumentsNameTheSourceTreeOnlyForTreeDragsAndNeverCountTheSource)
{
    QWidget control;
    zyl::Ref<TZylCombinedSingleAndMultiTypeObjectList> list(new TZylCombinedSingleAndMultiTypeObjectList);
    // The view is handed to the drag object, and the drop arguments find their source tree through
    // it.
    auto* treeDrag = new TZylTreeviewDragControlObject_NotSingleType(&control, zyl::Ref<IZylMultiTypeObjectList>(list.get()), view);
    const zyl::Ref<IZylTreeview_DragDropEventArgs> fromTree(new TZylTreeview_DragDropEventArgs(&control, treeDrag, 5, 6));
    EXPECT_EQ(fromTree->GetSourceTreeview(), zyl::Ref<IZylTreeview>(view));
    EXPECT_EQ(fromTree->GetSource(), treeDrag);
    EXPECT_EQ(fromTree->GetX(), 5);
    EXPECT_EQ(fromTree->GetY(), 6);
    // Drag objects answer no list interface: targets read their lists directly.
    EXPECT_FALSE(fromTree->GetSingleTypeObjects());
    EXPECT_FALSE(fromTree->GetMultiTypeObjects());

    auto* gridDrag = new TZylObjectsDragObject_SingleOrMultiTypeOrNone(&control, {});   // frees the tree drag
    // From here on treeDrag is dangling, so fromTree must not be asked for its source again.
    const zyl::Ref<IZylTreeview_DragDropEventArgs> fromGrid(new TZylTreeview_DragDropEventArgs(&control, gridDrag, 0, 0));
    EXPECT_FALSE(fromGrid->GetSourceTreeview());
    // A drop without a drag object is allowed: the tree and the list come back empty, and nothing
    // throws.
    const zyl::Ref<IZylTreeview_DragDropEventArgs> none(new TZylTreeview_DragDropEventArgs(&control, nullptr, 0, 0));
    EXPECT_FALSE(none->GetSourceTreeview());
    EXPECT_FALSE(none->GetMultiTypeObjects());

    // Starts without a drag object; a listener of StartDrag supplies one through the setter.
    const zyl::Ref<IZylTreeview_StartDragEventArgs> start(new TZylTreeview_StartDragEventArgs);
    EXPECT_EQ(start->GetDragObject(), nullptr);
    start->SetDragObject(gridDrag);
    EXPECT_EQ(start->GetDragObject(), gridDrag);
}

// The test holds references to the old root and its child, so both can still be questioned after
// the second root has replaced the first.
TEST_F(TreeviewEvents, ACreatedRootBecomesTheViewsRootAndTheOldRootsChildrenGo)
{
    const zyl::Ref<IZylTreeNode> first = view->CreateRootNode(type);
    EXPECT_EQ(view->GetRootNode(), first);
    const zyl::Ref<IZylTreeNode> child = first->AddChild(type);
    const zyl::Ref<IZylTreeNode> second = view->CreateRootNode(type);
    EXPECT_EQ(view->GetRootNode(), second);
    EXPECT_EQ(first->GetChildCount(), 0);
    EXPECT_TRUE(dynamic_cast<MemoryTreeNode*>(child.get())->IsDeleted());
}

} // namespace
