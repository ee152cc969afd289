// The shared edit actions: a target's own handler or a registered handler decides
// first, then one of the focused control's form; without one the inner actions act on
// text editors and on a grid's dataset, and print stays disabled.
#include "platform/Exception.h"
#include "schema/Zyl_Actions.h"
#include "schema/Zyl_EditActions.h"
#include "tests/support/Patience.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <tuple>

namespace {

// A handler's configuration: which events are assigned and what OnHandlesAction answers.
struct HandlerCase {
    const char* name;
    bool handlesEvent;
    bool answer;
    bool updateEvent;
    bool executeEvent;
    bool targetIsComponent;
    bool handles;
    bool enabledAfterUpdate;
    // The expected events in order, compared only when the target is the handler's component; for
    // the other grid the list must stay empty.
    QStringList calls;
};

class ActionHandlerTest : public ::testing::TestWithParam<HandlerCase> {};

// Calls the three steps by hand with an explicit target, so the outcome depends on the assigned
// events and not on the focus. Each assigned event writes its name to one list, which shows both
// which events ran and in which order.
TEST_P(ActionHandlerTest, HandlerDecidesForItsComponentOnly) {
    const HandlerCase& c = GetParam();
    QTableView grid;
    QTableView otherGrid;
    TZylActionHandler handler;
    handler.SetComponent(&grid);
    QStringList calls;
    if (c.handlesEvent)
        handler.OnHandlesAction = [&](QAction*, QObject*, bool& handles) {
            calls << QStringLiteral("handles");
            // The answer comes in as false, so an event that leaves it alone refuses the action.
            EXPECT_FALSE(handles);
            handles = c.answer;
        };
    if (c.updateEvent)
        handler.OnUpdate = [&](QAction* action, QObject*) { calls << QStringLiteral("update"); action->setEnabled(true); };
    if (c.executeEvent)
        handler.OnExecute = [&](QAction*, QObject*) { calls << QStringLiteral("execute"); };

    TZylActionCopy copy(nullptr);
    // Its first decision for the focus is made now, not inside the handler's update.
    QCoreApplication::processEvents();
    // Enabled beforehand, so a disabled action afterwards can only come from the update.
    copy.setEnabled(true);
    QObject* target = c.targetIsComponent ? static_cast<QObject*>(&grid) : &otherGrid;
    EXPECT_EQ(copy.HandlesTarget(target), c.handles);
    copy.UpdateTarget(target);
    EXPECT_EQ(copy.isEnabled(), c.enabledAfterUpdate);
    if (c.targetIsComponent) {
        copy.ExecuteTarget(target);
        EXPECT_EQ(calls, c.calls);
    } else {
        EXPECT_TRUE(calls.isEmpty());
    }
}

// The events matter in different ways. Without OnExecute the handler is passed over entirely: no
// event runs, and copy ends disabled although OnUpdate would have enabled it. Without OnUpdate the
// action is disabled but can still be executed. Without OnHandlesAction, or with a false answer,
// HandlesTarget is false, yet UpdateTarget and ExecuteTarget still reach the handler when called
// directly, because they do not depend on that answer.
INSTANTIATE_TEST_SUITE_P(
    Cases, ActionHandlerTest,
    ::testing::Values(
        HandlerCase{"AllEventsAnswerTrue", true, true, true, true, true, true, true, {"handles", "update", "execute"}},
        HandlerCase{"AllEventsAnswerFalse", true, false, true, true, true, false, true, {"handles", "update", "execute"}},
        HandlerCase{"NoExecuteServesNothing", true, true, true, false, true, false, false, {}},
        HandlerCase{"NoUpdateDisables", true, true, false, true, true, true, false, {"handles", "execute"}},
        HandlerCase{"NoHandlesEventHandlesNothing", false, true, true, true, true, false, true, {"update", "execute"}},
        // Another grid has no handler and no text to copy.
        HandlerCase{"OtherTarget", true, true, true, true, false, false, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A widget that answers the handler interface itself, ahead of any registered handler.
class SelfHandlingView final : public QTableView, public zyl::OwnedInterfacedObject, public IZylActionHandler {
public:
    bool HandlesAction(QAction*, QObject*) override { return true; }
    void UpdateAction(QAction* action, QObject*) override { action->setEnabled(true); }
    void ExecuteAction(QAction*, QObject*) override { ++executed; }
    // Offers the handler interface to a query and falls back to the base for other ids; the test
    // below depends on the view being found this way and not through the register.
    bool queryInterface(const zyl::Guid& iid, void** out) override {
        return zyl::answerInterfaces<IZylActionHandler>(this, iid, out)
               || zyl::OwnedInterfacedObject::queryInterface(iid, out);
    }
    int executed = 0;
};

TEST(Actions, TargetsOwnInterfaceWinsOverARegisteredHandler) {
    SelfHandlingView view;
    TZylActionHandler handler;
    handler.SetComponent(&view);
    bool registeredAsked = false;
    // Both events are needed: a handler without OnExecute serves nothing, so with OnHandlesAction
    // alone the registered handler would be passed over anyway and the flag would prove nothing.
    handler.OnHandlesAction = [&](QAction*, QObject*, bool&) { registeredAsked = true; };
    handler.OnExecute = [&](QAction*, QObject*) { registeredAsked = true; };

    TZylActionPrint print(nullptr);
    EXPECT_TRUE(print.HandlesTarget(&view));
    print.UpdateTarget(&view);
    EXPECT_TRUE(print.isEnabled());
    print.ExecuteTarget(&view);
    EXPECT_EQ(view.executed, 1);
    EXPECT_FALSE(registeredAsked);
}

TEST(Actions, HandlersLeaveTheRegisterWithThemselvesOrTheirComponent) {
    auto handler = std::make_unique<TZylActionHandler>();
    auto grid = std::make_unique<QTableView>();
    handler->SetComponent(grid.get());
    EXPECT_EQ(FindActionHandler(grid.get()), handler.get());
    EXPECT_EQ(FindActionHandler(nullptr), nullptr);

    // First way out: the component dies while its handler lives on. The handler must forget it,
    // and a widget made afterwards, perhaps at the same address, must not inherit the handler.
    grid.reset();
    EXPECT_EQ(handler->Component(), nullptr);
    const QTableView fresh;
    EXPECT_EQ(FindActionHandler(&fresh), nullptr);

    auto second = std::make_unique<QTableView>();
    // Second way out: the same handler is given a new component and then dies first, leaving a
    // living widget that must no longer lead to it.
    handler->SetComponent(second.get());
    handler.reset();
    EXPECT_EQ(FindActionHandler(second.get()), nullptr);
}

// A frame whose handler and update hook reach back into it. Its children go in
// ~QWidget, when the frame is no frame any more: the first one looks then for what the
// shared commands would find.
class HandlerOwningFrame final : public QWidget {
public:
    struct Probe final : QObject {
        using QObject::QObject;
        // Calling an empty std::function throws, and a throw out of a destructor ends the program,
        // so onGoing has to be set before the frame is deleted.
        ~Probe() override { onGoing(); }
        std::function<void()> onGoing;
    };

    // The probe is made first, and Qt deletes children in the order they were added, so the grid
    // still exists when the probe goes and can be looked up. Swapping the two members would make
    // the probe ask about a grid already gone.
    explicit HandlerOwningFrame(int& calls) : probe(new Probe(this)), grid(new QTableView(this)), calls_(&calls) {
        auto* handler = new TZylActionHandler(this);
        handler->SetComponent(grid);
        handler->OnHandlesAction = [this](QAction*, QObject*, bool& handles) { handles = frameCall(); };
        handler->OnUpdate = [this](QAction*, QObject*) { frameCall(); };
        handler->OnExecute = [this](QAction*, QObject*) { frameCall(); };
        auto* hook = new TZylActionUpdateHook(this);
        hook->OnUpdate = [this](QAction*) { frameCall(); };
    }
    // Has to happen here, while the object is still a HandlerOwningFrame; the children, and with
    // them the handler and the hook, would otherwise go only later in ~QWidget.
    ~HandlerOwningFrame() override { ReleaseActionHandlers(this); }

    // Stands for a call that needs the whole frame: it goes through a member of the frame to the
    // test's counter. The count is above zero after each step, so the result serves as a yes.
    bool frameCall() { return ++*calls_ > 0; }

    Probe* probe;
    QTableView* grid;

private:
    int* calls_;
};

TEST(Actions, AFramesHandlersAndHooksAreGoneBeforeItsChildrenGo) {
    int calls = 0;
    auto* frame = new HandlerOwningFrame(calls);
    QAction action;
    QTableView* grid = frame->grid;
    // One call through the handler and one through the hook make 2; the number must be the same
    // after the frame is gone.
    ASSERT_EQ(FindActionHandler(grid)->HandlesAction(&action, grid), true);
    TZylActionUpdateHook::RunFor(&action, grid);
    EXPECT_EQ(calls, 2);

    // Starts as true, so the test fails also when the probe never ran.
    bool handlerFound = true;
    frame->probe->onGoing = [&] {
        handlerFound = FindActionHandler(grid) != nullptr;
        TZylActionUpdateHook::RunFor(&action, grid);
    };
    delete frame;
    EXPECT_FALSE(handlerFound);
    EXPECT_EQ(calls, 2);
}

// The shared actions through the focus, as the main window uses them: the grid with a
// handler for copy, a plain edit box through the edit copy, and a handler of the form
// that serves only the form itself.
TEST(Actions, FocusDecidesBetweenHandlerAndEditCopy) {
    QWidget form;
    auto* grid = new QTableView(&form);
    auto* edit = new QLineEdit(QStringLiteral("abcdef"), &form);
    auto* layout = new QVBoxLayout(&form);
    layout->addWidget(grid);
    layout->addWidget(edit);
    form.setFocusPolicy(Qt::StrongFocus);

    TZylActionCopy copy(&form);
    TZylActionPrint print(&form);
    form.addAction(&copy);
    form.addAction(&print);

    QStringList calls;
    TZylActionHandler gridHandler(&form);
    gridHandler.SetComponent(grid);
    gridHandler.OnHandlesAction = [&](QAction* action, QObject*, bool& handles) { handles = action == &copy; };
    gridHandler.OnUpdate = [&](QAction* action, QObject*) { action->setEnabled(true); };
    gridHandler.OnExecute = [&](QAction*, QObject* target) { calls << (target == grid ? "grid" : "?"); };
    TZylActionHandler formHandler(&form);
    formHandler.SetComponent(&form);
    formHandler.OnHandlesAction = [&](QAction*, QObject*, bool& handles) { handles = true; };
    formHandler.OnUpdate = [&](QAction* action, QObject*) { action->setEnabled(true); };
    formHandler.OnExecute = [&](QAction* action, QObject*) { calls << (action == &print ? "form print" : "form copy"); };

    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, testsupport::kPatienceMs));
    // Focus needs an active window, and the focus change is processed before the two commands are
    // updated by hand; the checks that follow need not wait for an update the commands make
    // themselves.
    const auto focusOn = [&](QWidget* widget) {
        QApplication::setActiveWindow(&form);
        widget->setFocus();
        QApplication::processEvents();
        copy.updateForFocus();
        print.updateForFocus();
    };

    // The grid's handler takes copy; print, which it leaves, goes to its form.
    focusOn(grid);
    EXPECT_TRUE(copy.isEnabled());
    EXPECT_TRUE(print.isEnabled());
    copy.trigger();
    print.trigger();
    EXPECT_EQ(calls, QStringList({"grid", "form print"}));

    // The edit box has copy of its own; print still reaches the form.
    focusOn(edit);
    // The form's handler would accept and enable copy, so a disabled copy shows that the edit box
    // keeps this command for itself.
    EXPECT_FALSE(copy.isEnabled());   // nothing selected yet
    edit->setSelection(1, 3);
    copy.updateForFocus();
    EXPECT_TRUE(copy.isEnabled());
    EXPECT_TRUE(print.isEnabled());
    copy.trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("bcd"));
    EXPECT_EQ(calls, QStringList({"grid", "form print"}));

    // With the form itself focused there is neither a grid handler nor an editor in between, so
    // both commands end in the form's handler, in the order of the triggers.
    focusOn(&form);
    EXPECT_TRUE(print.isEnabled());
    print.trigger();
    copy.trigger();
    EXPECT_EQ(calls, QStringList({"grid", "form print", "form print", "form copy"}));
}

// A control no handler serves offers the form of its MDI child, never the sub-window
// frame or the main window; without a handler of the form the action stays off.
TEST(Actions, UnhandledControlOffersTheFormOfItsMdiChild) {
    QMainWindow main;
    auto* area = new QMdiArea(&main);
    main.setCentralWidget(area);
    auto* form = new QWidget;
    auto* inner = new QWidget(form);
    auto* control = new QTableView(inner);
    (new QVBoxLayout(inner))->addWidget(control);
    (new QVBoxLayout(form))->addWidget(inner);
    // The sub-window wraps the form, so the chain upwards from the grid is inner, form,
    // sub-window. The frame's handler accepts everything and would write "frame" if it were
    // offered an action.
    QMdiSubWindow* sub = area->addSubWindow(form);

    TZylActionPrint print(&main);
    main.addAction(&print);
    QStringList calls;
    TZylActionHandler frameHandler(&main);
    TZylActionHandler formHandler(&main);
    for (auto [handler, component, name] : {std::tuple{&frameHandler, static_cast<QObject*>(sub), "frame"},
                                            std::tuple{&formHandler, static_cast<QObject*>(form), "form"}}) {
        handler->SetComponent(component);
        handler->OnHandlesAction = [](QAction*, QObject*, bool& handles) { handles = true; };
        handler->OnUpdate = [](QAction* action, QObject*) { action->setEnabled(true); };
        handler->OnExecute = [&calls, name = QString::fromUtf8(name)](QAction*, QObject*) { calls << name; };
    }

    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main, testsupport::kPatienceMs));
    QApplication::setActiveWindow(&main);
    control->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == control; }, testsupport::kPatienceMs));
    print.updateForFocus();
    EXPECT_TRUE(print.isEnabled());
    print.trigger();
    EXPECT_EQ(calls, QStringList({"form"}));

    // Takes the form's handler away while the frame's stays registered, so a disabled print shows
    // that the frame is not tried next. Triggering a disabled action does nothing, and the list
    // stays at one entry.
    formHandler.SetComponent(nullptr);
    print.updateForFocus();
    EXPECT_FALSE(print.isEnabled());
    print.trigger();
    EXPECT_EQ(calls, QStringList({"form"}));
}

// An update through a handler runs no events: what is pending waits for the loop, which
// then delivers it as usual.
TEST(Actions, HandlerUpdateRunsNoEvents) {
    QWidget component;
    TZylActionHandler handler;
    handler.SetComponent(&component);
    TZylActionCopy copy(nullptr);
    int delivered = 0;
    // A handler without this event serves nothing, as the cases above show, so it is assigned even
    // though nothing is executed here.
    handler.OnExecute = [](QAction*, QObject*) {};
    handler.OnUpdate = [&](QAction* action, QObject*) {
        action->setEnabled(true);
        // Posts an event to the component from inside the update; were the update to run the event
        // loop, the counter would already be 1 at the first check below.
        QMetaObject::invokeMethod(&component, [&] { ++delivered; }, Qt::QueuedConnection);
    };
    handler.UpdateAction(&copy, &component);
    EXPECT_EQ(delivered, 0);
    EXPECT_TRUE(copy.isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered == 1; }, testsupport::kPatienceMs));
}

TEST(Actions, PrintAndDeleteWithoutHandlerAreNeverEnabled) {
    QLineEdit edit(QStringLiteral("text"));
    // Selected text would give a text command something to delete; the delete action must still
    // refuse the editor.
    edit.selectAll();
    QTableView grid;
    QWidget plain;
    TZylActionPrint print(nullptr);
    TZylActionDelete remove(nullptr);
    for (TZylAction* action : {static_cast<TZylAction*>(&print), static_cast<TZylAction*>(&remove)})
        for (QObject* target : {static_cast<QObject*>(&edit), static_cast<QObject*>(&grid),
                                static_cast<QObject*>(&plain), static_cast<QObject*>(nullptr)}) {
            // Enabled again for each target, so the check sees the work of this update and not
            // what the previous target left.
            action->setEnabled(true);
            EXPECT_FALSE(action->HandlesTarget(target));
            if (target) {
                action->UpdateTarget(target);
                EXPECT_FALSE(action->isEnabled());
            }
        }
}

// Clear deletes like the Delete key, in line edits and in plain-text edits.
TEST(Actions, ClearDeletesSelectionOrTheCharacterAfterTheCursor) {
    // A selectionStart of -1 means no selection. In "abcd" a cursor at 1 deletes the "b" and
    // leaves "acd", start 1 with length 2 deletes "bc" and leaves "ad", and start 2 with length 2
    // runs to the end and leaves "ab". At position 4 nothing follows the cursor, so there is
    // nothing to delete.
    const struct { const char* name; int cursor; int selectionStart; int selectionLength; bool readOnly;
                   bool enabled; const char* after; } cases[] = {
        {"cursor at end", 4, -1, 0, false, false, "abcd"},
        {"cursor before a character", 1, -1, 0, false, true, "acd"},
        {"cursor at start", 0, -1, 0, false, true, "bcd"},
        {"selection", 0, 1, 2, false, true, "ad"},
        {"selection reaching the end", 0, 2, 2, false, true, "ab"},
        {"read-only", 1, -1, 0, true, false, "abcd"},
    };
    for (const auto& c : cases) {
        QLineEdit line(QStringLiteral("abcd"));
        QPlainTextEdit plain(QStringLiteral("abcd"));
        line.setCursorPosition(c.cursor);
        QTextCursor cursor = plain.textCursor();
        cursor.setPosition(c.cursor);
        if (c.selectionStart >= 0) {
            line.setSelection(c.selectionStart, c.selectionLength);
            // The first setPosition puts the anchor at the start and the second moves on with the
            // anchor kept, which spans the selection.
            cursor.setPosition(c.selectionStart);
            cursor.setPosition(c.selectionStart + c.selectionLength, QTextCursor::KeepAnchor);
        }
        plain.setTextCursor(cursor);
        line.setReadOnly(c.readOnly);
        plain.setReadOnly(c.readOnly);

        TZylActionClear clear(nullptr);
        for (QWidget* target : {static_cast<QWidget*>(&line), static_cast<QWidget*>(&plain)}) {
            ASSERT_TRUE(clear.HandlesTarget(target)) << c.name;
            clear.UpdateTarget(target);
            EXPECT_EQ(clear.isEnabled(), c.enabled) << c.name << " " << target->metaObject()->className();
            // Executed also when disabled: at the end of the text and in a read-only editor the
            // command itself must change nothing.
            clear.ExecuteTarget(target);
        }
        EXPECT_EQ(line.text(), QString::fromUtf8(c.after)) << c.name;
        EXPECT_EQ(plain.toPlainText(), QString::fromUtf8(c.after)) << c.name;
    }
}

TEST(Actions, EditCommandsFollowTheEditorsState) {
    QLineEdit edit;
    // Inserted as an edit, because text given to the constructor or to setText leaves nothing to
    // undo.
    edit.insert(QStringLiteral("hello"));
    edit.setSelection(0, 4);
    TZylActionCopy copy(nullptr);
    TZylActionCut cut(nullptr);
    TZylActionPaste paste(nullptr);
    TZylActionSelectAll selectAll(nullptr);
    TZylActionUndo undo(nullptr);
    TZylActionRedo redo(nullptr);
    const auto enabled = [&](TZylAction& action) {
        action.UpdateTarget(&edit);
        return action.isEnabled();
    };

    EXPECT_TRUE(enabled(copy));
    EXPECT_TRUE(enabled(undo));
    EXPECT_FALSE(enabled(redo));
    // The selection of four characters from 0 covers "hell", so "o" remains with the cursor in
    // front of it; pasting there gives "hello" again, and undo and redo then take back and repeat
    // that paste.
    cut.ExecuteTarget(&edit);
    EXPECT_EQ(edit.text(), QStringLiteral("o"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("hell"));
    EXPECT_FALSE(enabled(copy));
    EXPECT_FALSE(enabled(cut));
    EXPECT_TRUE(enabled(paste));
    paste.ExecuteTarget(&edit);
    EXPECT_EQ(edit.text(), QStringLiteral("hello"));
    undo.ExecuteTarget(&edit);
    EXPECT_TRUE(enabled(redo));
    redo.ExecuteTarget(&edit);
    EXPECT_EQ(edit.text(), QStringLiteral("hello"));
    selectAll.ExecuteTarget(&edit);
    EXPECT_EQ(edit.selectedText(), QStringLiteral("hello"));

    edit.setReadOnly(true);
    EXPECT_TRUE(enabled(copy));
    EXPECT_FALSE(enabled(cut));
    EXPECT_FALSE(enabled(paste));
    // The editor is still read-only, which by itself allowed copy a moment ago, so the echo mode
    // makes the difference.
    edit.setEchoMode(QLineEdit::Password);
    EXPECT_FALSE(enabled(copy));   // a password never reaches the clipboard

    edit.clear();
    EXPECT_FALSE(enabled(selectAll));
}

// Inner actions whose answers the test sets, to follow the order of asking.
class PlannedInner final : public platform::TargetAction {
public:
    PlannedInner(bool handles, bool enabled, QString name, QStringList& log)
        : handles_(handles), enabled_(enabled), name_(std::move(name)), log_(log) {}
    bool HandlesTarget(QObject*) override { return handles_; }
    void UpdateTarget(QObject*) override { setEnabled(enabled_); }
    void ExecuteTarget(QObject*) override { log_ << name_; }

private:
    bool handles_, enabled_;
    QString name_;
    QStringList& log_;
};

class TwoInnerAction final : public TZylAction {
public:
    TwoInnerAction(PlannedInner* primary, PlannedInner* secondary) : TZylAction(nullptr, primary, secondary) {}
};

// With 1/2 the primary handles but stays disabled, so the secondary enables the action and is
// executed. With 0/2 the secondary answers for handling and execution, but the action stays
// disabled. With -1/2 a missing primary means neither handled nor enabled, although a direct
// ExecuteTarget still reaches the secondary.
TEST(Actions, SecondaryInnerActionStandsInWhenThePrimaryCannot) {
    // -1: no such inner action; 0: does not handle; 1: handles but disabled; 2: enabled.
    const struct { int primary; int secondary; bool handles; bool enabled; const char* executed; } cases[] = {
        {2, 2, true, true, "primary"},
        {1, 2, true, true, "secondary"},
        {1, 1, true, false, ""},
        {1, -1, true, false, ""},
        {0, 2, true, false, "secondary"},   // handled through the secondary, but only the primary enables
        {0, 0, false, false, ""},
        {-1, 2, false, false, "secondary"},
    };
    for (const auto& c : cases) {
        // Declared before the action, so the list outlives the action whose inner actions write to
        // it.
        QStringList log;
        const auto make = [&](int plan, const char* name) {
            // The plan number becomes two answers: 1 gives handles true and enabled false, 2 gives
            // true for both, and 0 false for both.
            return plan < 0 ? nullptr : new PlannedInner(plan > 0, plan > 1, QString::fromUtf8(name), log);
        };
        TwoInnerAction action(make(c.primary, "primary"), make(c.secondary, "secondary"));
        QLineEdit target;
        const std::string where = std::to_string(c.primary) + "/" + std::to_string(c.secondary);
        EXPECT_EQ(action.HandlesTarget(&target), c.handles) << where;
        action.UpdateTarget(&target);
        EXPECT_EQ(action.isEnabled(), c.enabled) << where;
        action.ExecuteTarget(&target);
        EXPECT_EQ(log.join(QString()), QString::fromUtf8(c.executed)) << where;
    }
}

TEST(Actions, TargetControlRefusesWhatIsNoWidget) {
    TZylActionCopy copy(nullptr);
    QLineEdit edit;
    QObject notAWidget;
    EXPECT_EQ(copy.TargetControl(&edit), &edit);
    EXPECT_EQ(copy.TargetControl(nullptr), nullptr);
    EXPECT_THROW(copy.TargetControl(&notAWidget), platform::EAssertionFailed);
}

} // namespace

namespace {

// A widget's update hook runs, innermost first, while the focus lies in it, and not for a
// focus outside it.
TEST(Actions, UpdateHooksRunWhileTheFocusLiesInTheirWidget) {
    QWidget form;
    auto* panel = new QWidget(&form);
    auto* inside = new QLineEdit(QStringLiteral("abc"), panel);
    // A sibling of the panel: the form encloses it but the panel does not, so only the form's hook
    // applies.
    auto* outside = new QLineEdit(QStringLiteral("def"), &form);
    QStringList calls;
    auto* formHook = new TZylActionUpdateHook(&form);
    formHook->OnUpdate = [&](QAction*) { calls << QStringLiteral("form"); };
    auto* panelHook = new TZylActionUpdateHook(panel);
    panelHook->OnUpdate = [&](QAction*) { calls << QStringLiteral("panel"); };
    TZylActionCopy copy(nullptr);
    const struct {
        QWidget* focus;
        QStringList calls;
    } cases[] = {
        {inside, {QStringLiteral("panel"), QStringLiteral("form")}},
        {outside, {QStringLiteral("form")}},
    };
    for (const auto& c : cases) {
        calls.clear();
        TZylActionUpdateHook::RunFor(&copy, c.focus);
        EXPECT_EQ(calls, c.calls);
    }
    // The command's own update runs them for the focused target.
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, testsupport::kPatienceMs));
    QApplication::setActiveWindow(&form);
    inside->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return inside->hasFocus(); }, testsupport::kPatienceMs));
    // Showing the form and moving the focus may already have run the hooks; the list is emptied so
    // that one explicit update is measured.
    calls.clear();
    copy.updateForFocus();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("panel"), QStringLiteral("form")}));
    // A hook gone with its widget runs no more.
    delete panel;
    calls.clear();
    TZylActionUpdateHook::RunFor(&copy, outside);
    EXPECT_EQ(calls, QStringList{QStringLiteral("form")});
}

} // namespace
