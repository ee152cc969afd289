// Operations and their lists, the merge of a selection's operations, the popup's items and
// the drop protocol of the operations object.
#include "ExplorerTestSupport.h"
#include "foundation/ZylDragControlObject.h"
#include "tests/support/QtPrinters.h"

#include <QAction>
#include <gtest/gtest.h>

using namespace explorertest;

namespace {

// Follows operations from their lists to the click or drop that runs them. For a menu,
// MergeObjectOperations reduces a selection's operations to one list, FillMenu turns a list into
// actions, and a click finds its operation again by the action's object name. A drop goes through
// DragDrop instead, which lets the drag-drop handler claim it, then settles on an operation by
// default or by popup, and offers that to the drop operation handler before the target runs it.
// Order and names carry the meaning, so lists are compared as names, with a star for a default.
QStringList namesOf(const TZylDirectoryOperations& ops, bool withDefault = false) {
    QStringList names;
    for (int i = 0; i < ops.Count(); ++i)
        names.append(ops.GetItem(i)->Name + (withDefault && ops.GetItem(i)->Default ? "*" : ""));
    return names;
}

TEST(DirectoryOperations, ListsOwnTheirOperations) {
    TZylDirectoryOperations list, other;
    TZylDirectoryOperation* open = list.Add("Open", "Åpne", true);
    TZylDirectoryOperation* del = list.Add("Delete", "Slett");
    EXPECT_EQ(open->GetOwner(), &list);
    EXPECT_EQ(list.IndexOfName("Delete"), 1);
    // Names are matched with regard to case.
    EXPECT_EQ(list.IndexOfName("delete"), -1);
    EXPECT_EQ(list.DefaultIndex(), 0);

    del->SetOwner(&other);  // leaves the list without being freed
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(del->GetOwner(), &other);
    EXPECT_EQ(del->Name, "Delete");
    // SetOwner has already made other the owner; adding it as well must not give a second entry,
    // as the names checked further down show.
    other.Add(del);

    open->Data = 42;
    open->Visible = false;
    TZylDirectoryOperation copy;
    // Name, caption and the flags are copied. Data and the owner are not: they keep the values of
    // a new operation, 0 and null.
    copy.Assign(*open);
    EXPECT_EQ(copy.Name, "Open");
    EXPECT_EQ(copy.Caption, "Åpne");
    EXPECT_TRUE(copy.Default);
    EXPECT_FALSE(copy.Visible);
    EXPECT_EQ(copy.Data, 0);
    EXPECT_EQ(copy.GetOwner(), nullptr);

    other.Assign(list);  // appends, the target is not cleared
    EXPECT_EQ(namesOf(other), (QStringList{"Delete", "Open"}));
    EXPECT_EQ(other.GetItem(1)->GetOwner(), &other);
    EXPECT_EQ(other.GetItem(1)->Data, 0);
    // Takes out Delete, the entry that came first, and leaves the appended copy of Open.
    other.Remove(other.GetItem(0));
    EXPECT_EQ(namesOf(other), (QStringList{"Open"}));
}

TEST(DirectoryOperations, MergeKeepsWhatEverySelectedObjectOffers) {
    struct Case {
        const char* name;
        QList<QList<std::tuple<const char*, bool, bool>>> objects;  // name, default, visible
        QStringList merged;                                           // "*": default
    };
    // An operation survives if every object has it and shows it, and stays default only if it is
    // default in every object. For the three objects, C is missing from the second, so B and A
    // remain, in the order of the first object.
    const Case cases[] = {
        {"one object", {{{"Open", true, true}, {"Delete", false, true}}}, {"Open*", "Delete"}},
        {"default in one only",
         {{{"Open", true, true}, {"Delete", false, true}}, {{"Open", false, true}, {"Properties", false, true}}},
         {"Open"}},
        {"default in both",
         {{{"Open", true, true}, {"Delete", false, true}}, {{"Open", true, true}, {"Properties", false, true}}},
         {"Open*"}},
        {"hidden in one", {{{"Open", true, true}, {"Delete", false, true}}, {{"Open", true, false}, {"Delete", false, true}}},
         {"Delete"}},
        {"three objects, order of the first",
         {{{"B", false, true}, {"A", false, true}, {"C", false, true}},
          {{"A", false, true}, {"B", false, true}},
          {{"C", false, true}, {"B", false, true}, {"A", false, true}}},
         {"B", "A"}},
        {"nothing shared", {{{"A", false, true}}, {{"B", false, true}}}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<TestContent>> objects;
        QList<TZylDirectoryContentObject*> selection;
        for (const auto& ops : c.objects) {
            objects.push_back(std::make_unique<TestContent>("o"));
            // The name serves as caption too; the merge is checked by name.
            for (const auto& [name, isDefault, visible] : ops)
                objects.back()->ops()->Add(name, name, isDefault)->Visible = visible;
            selection.append(objects.back().get());
        }
        // Merging needs no viewer, so the operations object is made without one.
        const zyl::Ref<TZylDirectoryContentViewerOperationsImp> ops(new TZylDirectoryContentViewerOperationsImp(nullptr));
        ops->MergeObjectOperations(selection);
        EXPECT_EQ(namesOf(*ops->GetObjectOperations(), true), c.merged) << c.name;
    }
}

TEST(DirectoryOperations, MergeKeepsEnabledOfTheFirstObject) {
    TestContent a("a"), b("b");
    a.ops()->Add("Open", "Open")->Enabled = false;
    b.ops()->Add("Open", "Open");
    const zyl::Ref<TZylDirectoryContentViewerOperationsImp> ops(new TZylDirectoryContentViewerOperationsImp(nullptr));
    // Enabled comes from whichever object is first in the selection. Here b is first and enabled,
    // so the disabled Open of a doesn't count; the reversed order below gives false. The second
    // merge also replaces the result of the first.
    ops->MergeObjectOperations({&b, &a});
    EXPECT_TRUE(ops->GetObjectOperations()->GetItem(0)->Enabled);
    ops->MergeObjectOperations({&a, &b});
    EXPECT_FALSE(ops->GetObjectOperations()->GetItem(0)->Enabled);
}

TEST(DirectoryOperations, FillMenuShowsTheVisibleOperationsInOrder) {
    TZylDirectoryOperations list;
    list.Add("Open", "Åpne", true);
    // The caption "-" makes a separator, which still takes a place among the actions: four
    // operations less the hidden one give three.
    list.Add("Sep", "-");
    list.Add("Hidden", "Skjult")->Visible = false;
    list.Add("Delete", "Slett")->Enabled = false;
    const zyl::Ref<TZylDirectoryContentViewerOperationsImp> ops(new TZylDirectoryContentViewerOperationsImp(nullptr));
    QStringList clicked;
    // The callback gets the clicked action, whose object name is the operation's name and not its
    // caption.
    ops->FillMenu(&list, [&](QObject* item) { clicked.append(item->objectName()); });
    const QList<QAction*> actions = ops->GetPopupMenu()->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(menuTexts(ops->GetPopupMenu()), (QStringList{"Åpne", "-", "Slett"}));
    EXPECT_EQ(actions[0]->objectName(), "Open");
    EXPECT_TRUE(actions[0]->font().bold());
    EXPECT_FALSE(actions[2]->font().bold());
    EXPECT_FALSE(actions[2]->isEnabled());
    actions[0]->trigger();
    EXPECT_EQ(clicked, (QStringList{"Open"}));

    // Filling again replaces the items.
    ops->FillMenu(&list, [](QObject*) {});
    EXPECT_EQ(ops->GetPopupMenu()->actions().size(), 3);
    ops->Reset();
    EXPECT_TRUE(ops->GetPopupMenu()->actions().isEmpty());
}

TEST(DirectoryOperations, ObjectMenuItemsNeedAnObjectOperationHandler) {
    ObjectLog log;
    TestDirectory dir("D", nullptr, nullptr, &log);
    auto* obj = new TestContent("x", &dir, nullptr, &log);
    obj->addOps({{"Open", true}});
    RecordingViewer viewer;
    viewer.SetDirectory(&dir);
    viewer.select({obj});
    TZylDirectoryContentViewerOperationsImp* ops = viewer.GetOperationsObject()->GetImplementor();
    ops->MergeObjectOperations({obj});
    ops->FillMenu(ops->GetObjectOperations(), [ops](QObject* item) { ops->ObjectMenuItemClick(item); });
    QAction* open = ops->GetPopupMenu()->actions().value(0);
    ASSERT_TRUE(open);
    // With no object operation handler set, the click does nothing, even though the object offers
    // Open and the item is in the menu.
    open->trigger();
    EXPECT_TRUE(log.lines.isEmpty());

    QStringList handled;
    // The handler leaves its last argument untouched, so the operation counts as not handled and
    // the object runs it as well: one entry in handled and one in the log.
    viewer.SetOnObjectOperation([&](QObject*, TZylDirectoryContentObject* o, TZylDirectoryOperation* op, bool&) {
        handled.append(o->GetName() + ":" + op->Name);
    });
    open->trigger();
    EXPECT_EQ(handled, (QStringList{"x:Open"}));
    EXPECT_EQ(log.lines, (QStringList{"x:Open"}));

    // A stale item names an operation no longer in the list: ignored.
    open->setObjectName("Gone");
    open->trigger();
    EXPECT_EQ(log.lines, (QStringList{"x:Open"}));
}

// ---------------------------------------------------------------- drop protocol

enum class Start { Left, Right, Foreign };
// What the target offers for a drop: Copy and Move with Move as default, the same two without a
// default, or nothing.
enum class TargetOps { WithDefault, WithoutDefault, None };

// One combination of how the drag began, what the target offers and which of the two handlers
// claims the drop.
struct DropCase {
    std::string name;
    Start start;
    TargetOps ops;
    bool dragDropHandles;
    bool dropOperationHandles;
};

std::string caseName(const DropCase& c) { return c.name; }

// Builds all combinations: 3 starts, 3 kinds of target and 2 by 2 handler answers give 36 cases.
// Names such as LeftDefault_DropOpHandles use only letters and underscores, because googletest
// accepts just letters, digits and underscores in a parameter name.
std::vector<DropCase> dropCases() {
    std::vector<DropCase> cases;
    for (Start s : {Start::Left, Start::Right, Start::Foreign})
        for (TargetOps t : {TargetOps::WithDefault, TargetOps::WithoutDefault, TargetOps::None})
            for (bool dragDrop : {false, true})
                for (bool dropOp : {false, true}) {
                    // Indexed by the enum values, so these two arrays must keep the order of Start
                    // and TargetOps.
                    const char* starts[] = {"Left", "Right", "Foreign"};
                    const char* targets[] = {"Default", "NoDefault", "NoOps"};
                    cases.push_back({std::string(starts[int(s)]) + targets[int(t)] + (dragDrop ? "_DragDropHandles" : "") +
                                         (dropOp ? "_DropOpHandles" : ""),
                                     s, t, dragDrop, dropOp});
                }
    return cases;
}

class DropProtocol : public ::testing::TestWithParam<DropCase> {};

TEST_P(DropProtocol, RunsAtOnceAsksOrDoesNothing) {
    const DropCase& c = GetParam();
    ObjectLog log;
    TestDirectory dir("D", nullptr, nullptr, &log);
    auto* target = new TestContent("t", &dir, nullptr, &log);
    auto* a = new TestContent("a", &dir);
    auto* b = new TestContent("b", &dir);
    // Copy is listed before the default Move, so running Move shows that the default was chosen
    // and not simply the first entry.
    if (c.ops == TargetOps::WithDefault)
        target->addDropOps({{"Copy", false}, {"Move", true}});
    else if (c.ops == TargetOps::WithoutDefault)
        target->addDropOps({{"Copy", false}, {"Move", false}});

    RecordingViewer viewer;
    viewer.SetDirectory(&dir);
    viewer.objectAt = target;
    InputState input;  // the button is up when the drop comes
    PopupRecorder popups;
    // The popup is answered with Move, the same operation as the default. Which way was taken
    // therefore shows in the recorded menus and not in the operation that ran.
    popups.choose = "Move";

    std::unique_ptr<platform::DragControlObject> drag;
    if (c.start == Start::Foreign) {
        // A drag that carries no explorer objects; it reaches the handler and the target as
        // ForeignSource.
        drag = std::make_unique<TZylDragControlObject>(&viewer);
    } else {
        auto explorerDrag = std::make_unique<TZylDirectoryObjectDragObject>(&viewer);
        explorerDrag->StartShift = c.start == Start::Left ? TShiftState(ssLeft) : TShiftState(ssRight);
        // The drag holds interfaces of the objects, which lets a drop notice that one has been
        // freed meanwhile.
        explorerDrag->Objects.Add(a->GetInterface());
        explorerDrag->Objects.Add(b->GetInterface());
        drag = std::move(explorerDrag);
    }
    const zyl::Ref<IZylDirectoryContentViewerOperations> ops = viewer.GetOperationsObject();
    QStringList handlers;
    // This handler is set only where it claims the drop; the drop operation handler below is set
    // in every case and answers as the case says.
    if (c.dragDropHandles)
        ops->SetOnDragDrop([&](QObject* sender, QObject* source, int x, int y, bool& handled) {
            EXPECT_EQ(sender, ops->GetImplementor());
            EXPECT_EQ(source, drag.get());
            handlers.append(QStringLiteral("dragdrop@%1,%2").arg(x).arg(y));
            handled = true;
        });
    ops->SetOnDropObjectOperation([&](QObject*, TZylDirectoryContentObject* obj, const TZylDroppedObjects& dropped,
                                      TZylDirectoryOperation* op, bool& handled) {
        EXPECT_EQ(obj, target);
        if (c.start == Start::Foreign)
            EXPECT_EQ(dropped.ForeignSource, drag.get());
        else
            EXPECT_EQ(dropped.Objects->Count(), 2);
        handlers.append("dropop:" + op->Name);
        handled = c.dropOperationHandles;
    });

    ops->DragDrop(&viewer, drag.get(), 3, 4);

    QStringList expectedHandlers, expectedLog;
    QList<QStringList> expectedMenus;
    const QString dropped = c.start == Start::Foreign ? "foreign" : "a,b";
    // A drop claimed by the first handler ends there, with no menu and no operation. Otherwise a
    // target with operations gets Move, after a popup if the drag began with the right button or
    // there is no default. A foreign drag is treated like a left one, so with a default it runs at
    // once.
    if (c.dragDropHandles) {
        expectedHandlers = {"dragdrop@3,4"};
    } else if (c.ops != TargetOps::None) {
        if (c.start == Start::Right || c.ops == TargetOps::WithoutDefault)
            expectedMenus = {{"Copy", "Move"}};
        expectedHandlers = {"dropop:Move"};
        // The target runs the operation itself only if the handler left it unhandled, giving for
        // instance "t:drop:Move:a,b".
        if (!c.dropOperationHandles)
            expectedLog = {"t:drop:Move:" + dropped};
    }
    EXPECT_EQ(handlers, expectedHandlers);
    EXPECT_EQ(popups.menus, expectedMenus);
    EXPECT_EQ(log.lines, expectedLog);
    // The target is told the button the drag started with, since no button is down any more at the
    // drop; a foreign drag counts as left. This holds even when the target offers no operations.
    if (!c.dragDropHandles) {
        const TShiftState button = c.start == Start::Right ? TShiftState(ssRight) : TShiftState(ssLeft);
        EXPECT_EQ(target->lastDropShift, button);
    }
    if (!c.dragDropHandles && !c.dropOperationHandles && c.ops != TargetOps::None && c.start == Start::Foreign) {
        EXPECT_EQ(target->lastForeignSource, drag.get());
    }
}

INSTANTIATE_TEST_SUITE_P(Drops, DropProtocol, ::testing::ValuesIn(dropCases()),
                         [](const auto& info) { return caseName(info.param); });

TEST(DirectoryOperations, ADropOfAnObjectFreedDuringTheDragIsAbandoned) {
    ObjectLog log;
    TestDirectory dir("D", nullptr, nullptr, &log);
    auto* target = new TestContent("t", &dir, nullptr, &log);
    target->addDropOps({{"Move", true}});
    auto* a = new TestContent("a", &dir);
    RecordingViewer viewer;
    viewer.SetDirectory(&dir);
    viewer.objectAt = target;
    InputState input;
    TZylDirectoryObjectDragObject drag(&viewer);
    drag.StartShift = ssLeft;
    drag.Objects.Add(a->GetInterface());
    // The drag still holds the interface of a. Using it raises the error before Move can run, so
    // the target's log stays empty.
    delete a;
    EXPECT_EQ(raisedText([&] { viewer.GetOperationsObject()->DragDrop(&viewer, &drag, 1, 1); }), ZylObjectGoneText);
    EXPECT_TRUE(log.lines.isEmpty());
}

TEST(DirectoryOperations, ADropWithoutTargetOnlyTraces) {
    RecordingViewer viewer;  // shows nothing
    InputState input;
    PopupRecorder popups;
    TZylDirectoryObjectDragObject drag(&viewer);
    // A right-button drag would normally ask with a popup; without a target there is nothing to
    // ask about.
    drag.StartShift = ssRight;
    viewer.GetOperationsObject()->DragDrop(&viewer, &drag, 1, 1);
    EXPECT_TRUE(popups.menus.isEmpty());
    TZylDirectoryOperation op("Move", "Move");
    // Nothing is checked afterwards: the call passes by returning normally with a null target.
    viewer.GetOperationsObject()->ExecuteDropOperation(nullptr, {}, &op);
}

} // namespace
