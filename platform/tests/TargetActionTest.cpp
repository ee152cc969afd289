// Target actions decide on the focused widget once when made and again on each focus
// change, never on every pass of the event loop.
#include "platform/TargetAction.h"

#include <QCoreApplication>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A double whose answers the tests set and whose calls they count, driven either by the event loop
// or by calling updateForFocus directly. HandlesTarget logs each offer and accepts whatever is not
// in refused. UpdateTarget enables without looking at the target, so isEnabled tells whether a
// target was taken. ExecuteTarget keeps the target that a trigger reached.
class CountingAction : public platform::TargetAction {
public:
    using TargetAction::TargetAction;
    bool HandlesTarget(QObject* target) override {
        ++asked;
        offered << target;
        return !refused.contains(target);
    }
    void UpdateTarget(QObject*) override { setEnabled(true); }
    void ExecuteTarget(QObject* target) override { executedOn = target; }

    int asked = 0;
    QList<QObject*> offered;
    QList<QObject*> refused;
    QObject* executedOn = nullptr;
};

TEST(TargetAction, DecidesOnceWhenMadeAndThenOnlyOnFocusChanges) {
    QWidget owner;
    CountingAction action(&owner);
    // The first decision waits for the event loop, so the subclass's own answer counts.
    EXPECT_EQ(action.asked, 0);
    EXPECT_FALSE(action.isEnabled());
    // The first pass can deliver the postponed decision; the other four show that idle passes ask
    // nothing more, since a decision on each pass would leave asked above 1.
    for (int pass = 0; pass < 5; ++pass)
        QCoreApplication::processEvents();
    EXPECT_EQ(action.asked, 1);
    EXPECT_TRUE(action.isEnabled());
}

TEST(TargetAction, AProviderReplacesTheTargetsOfferedInTurn) {
    QWidget owner;
    QObject first;
    QObject second;
    CountingAction action(&owner);
    QCoreApplication::processEvents();
    const struct {
        const char* name;
        QList<QObject*> provided;
        QList<QObject*> refused;
        bool enabled;
        QObject* executedOn;
    } cases[] = {
        {"none provided", {}, {}, false, nullptr},
        {"the first handled", {&first, &second}, {}, true, &first},
        {"the first refused", {&first, &second}, {&first}, true, &second},
        {"all refused", {&first}, {&first}, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        action.setTargetProvider([&] { return c.provided; });
        action.refused = c.refused;
        action.offered.clear();
        action.executedOn = nullptr;
        // Disabled first, so an enabled result below can only come from UpdateTarget during this
        // decision and not from the previous case.
        action.setEnabled(false);
        action.updateForFocus();
        EXPECT_EQ(action.isEnabled(), c.enabled);
        // A disabled QAction ignores trigger, so it is enabled by force; a null executedOn then
        // means no target was found, not that the trigger was swallowed.
        action.setEnabled(true);
        action.trigger();
        EXPECT_EQ(action.executedOn, c.executedOn);
        // Covers the offers from both the decision and the trigger; with nothing provided, a
        // single offer fails.
        for (QObject* target : action.offered)
            EXPECT_TRUE(c.provided.contains(target));
    }
}

TEST(TargetAction, StepsBackWhereAWidgetAroundTheFocusHoldsItsKey) {
    QWidget window;
    auto* panel = new QWidget(&window);
    auto* inner = new QWidget(panel);
    auto* outside = new QWidget(&window);
    for (QWidget* w : {inner, outside})
        w->setFocusPolicy(Qt::StrongFocus);
    CountingAction shared(&window);
    shared.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    auto* own = new QAction(panel);
    own->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    // This context makes the key belong to the panel while the focus is on it or on a child such
    // as inner, but not while it is on outside, which is the difference the two cases test.
    own->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    panel->addAction(own);
    window.show();
    QCoreApplication::processEvents();
    const struct {
        const char* name;
        QWidget* focus;
        bool enabled;
    } cases[] = {{"inside the panel", inner, false}, {"outside it", outside, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.focus->setFocus();
        QCoreApplication::processEvents();
        shared.updateForFocus();
        EXPECT_EQ(shared.isEnabled(), c.enabled);
    }
}

} // namespace
