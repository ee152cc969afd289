// Stacked panels without a database: which panel is active, which are shown and enabled,
// and the z-order after each sequence of operations; moving panels between controls and
// refusing a parent that is no stacked-panel control.
#include "schema/ZYL_StackedPanelControl.h"

#include "platform/Exception.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <functional>
#include <memory>

namespace {

// A control holding panels "a", "b" and "c", added in that order.
struct Stack {
    // The control must be declared before the panels, because panel() hands control.get() to each
    // of them as parent. Destruction runs the other way: the pointers go first, then the control,
    // which as a Qt parent deletes the panels still in it.
    std::unique_ptr<TZylStackedPanelControl> control = std::make_unique<TZylStackedPanelControl>();
    // A QPointer turns null when its panel is deleted, so a case may delete panels and the checks
    // afterwards can still ask which ones are left.
    QPointer<TZylStackedPanel> a = panel("a"), b = panel("b"), c = panel("c");

    TZylStackedPanel* panel(const char* name) {
        auto* p = new TZylStackedPanel(control.get());
        p->setObjectName(QString::fromLatin1(name));
        return p;
    }
};

// Qt keeps child widgets in stacking order and raise() moves a widget to the end of the list, so
// the names read from bottom to top: "bca" means that a lies on top. Children that are not widgets
// are skipped.
QString order(QWidget* control) {
    QString names;
    for (QObject* child : control->children())
        if (child->isWidgetType())
            names += child->objectName();
    return names;
}

// Uses isHidden() and not !isVisible(): the control itself is not shown in most tests, and then no
// child counts as visible. More than one letter in the result would mean that an inactive panel
// was left on show.
QString shown(QWidget* control) {
    QString names;
    for (QObject* child : control->children())
        if (auto* w = qobject_cast<QWidget*>(child); w && !w->isHidden() && w->isEnabled())
            names += w->objectName();
    return names;
}

// Not a plain read, since ActivePanel() may change the z-order. The "-" tells a control without an
// active panel from one whose active panel has no name.
QString active(TZylStackedPanelControl* control) {
    TZylStackedPanel* panel = control->ActivePanel();
    return panel ? panel->objectName() : QStringLiteral("-");
}

// One sequence run on a fresh Stack, with the results expected after it. The strings hold joined
// object names: shown has at most one letter here, while order lists the remaining panels from
// bottom to top.
struct StackCase {
    const char* name;
    std::function<void(Stack&)> act;
    const char* active;
    const char* shown;
    const char* order;
};

class StackedPanelTest : public ::testing::TestWithParam<StackCase> {};

TEST_P(StackedPanelTest, ActivePanelShownPanelsAndZOrder) {
    const StackCase& c = GetParam();
    Stack stack;
    c.act(stack);
    // The order is read first: reading the active panel may raise it.
    const QString zOrder = order(stack.control.get());
    EXPECT_EQ(active(stack.control.get()), QString::fromLatin1(c.active));
    EXPECT_EQ(shown(stack.control.get()), QString::fromLatin1(c.shown));
    EXPECT_EQ(zOrder, QString::fromLatin1(c.order));
    // Panels deleted by the case are null here and are skipped. A panel moved out of the control
    // is still alive and must answer that it is not active.
    for (TZylStackedPanel* p : {stack.a.data(), stack.b.data(), stack.c.data()})
        if (p) {
            EXPECT_EQ(p->Active(), p->objectName() == QString::fromLatin1(c.active)) << p->objectName().toStdString();
        }
}

// Who takes over depends on how a panel leaves. When the active one is deleted, the topmost of the
// rest follows: without c, "ab" gives b. When a panel is moved away, the first child follows and
// is raised, even if the moved one was inactive: without b, "ac" becomes "ca".
const StackCase stackCases[] = {
    {"ThreeAddedTheLastIsActive", [](Stack&) {}, "c", "c", "abc"},
    {"ActivatingAPanelRaisesIt", [](Stack& s) { s.control->SetActivePanel(s.a); }, "a", "a", "bca"},
    {"ActivatingEachInTurn",
     [](Stack& s) {
         // Each activation moves its panel to the end, so the order goes from abc through bca, cab
         // and abc to acb.
         s.control->SetActivePanel(s.a);
         s.control->SetActivePanel(s.b);
         s.control->SetActivePanel(s.c);
         s.control->SetActivePanel(s.b);
     },
     "b", "b", "acb"},
    {"NilKeepsTheTopmost",
     [](Stack& s) {
         s.control->SetActivePanel(s.a);
         s.control->SetActivePanel(nullptr);
     },
     "a", "a", "bca"},
    {"ActiveTrue", [](Stack& s) { s.b->SetActive(true); }, "b", "b", "acb"},
    {"ActiveFalseHandsTheStackToTheFirstChild",
     [](Stack& s) {
         // Activating b gives acb. Switching it off picks the first child, a, and raises it, which
         // leaves cba.
         s.b->SetActive(true);
         s.b->SetActive(false);
     },
     "a", "a", "cba"},
    {"ActiveFalseOnAnInactivePanelChangesNothing", [](Stack& s) { s.a->SetActive(false); }, "c", "c", "abc"},
    {"ReadingBringsTheActivePanelBackOnTop",
     [](Stack& s) {
         // The order is bca after activation and bac once c is raised by hand. The active panel is
         // still a, and reading it restores bca.
         s.control->SetActivePanel(s.a);
         s.c->raise();
         s.control->ActivePanel();
     },
     "a", "a", "bca"},
    {"RemovingAnInactivePanel", [](Stack& s) { delete s.a; }, "c", "c", "bc"},
    {"RemovingTheActiveWithTwoOthers", [](Stack& s) { delete s.c; }, "b", "b", "ab"},
    {"RemovingTheActiveWithOneOther",
     [](Stack& s) {
         delete s.b;
         delete s.c;
     },
     "a", "a", "a"},
    {"RemovingTheActiveRaisedFromBelow",
     [](Stack& s) {
         s.control->SetActivePanel(s.a);
         delete s.a;
     },
     "c", "c", "bc"},
    {"RemovingEveryPanel",
     [](Stack& s) {
         delete s.a;
         delete s.b;
         delete s.c;
     },
     "-", "", ""},
    {"MovingAnInactivePanelAway",
     [](Stack& s) { s.b->SetParent(nullptr); }, "a", "a", "ca"},
    {"MovingTheActivePanelAway",
     [](Stack& s) { s.c->SetStackedPanelControl(nullptr); }, "a", "a", "ba"},
};

// The case name becomes part of the test name, so it must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Sequences, StackedPanelTest, ::testing::ValuesIn(stackCases),
                         [](const ::testing::TestParamInfo<StackCase>& info) { return info.param.name; });

TEST(StackedPanelControlTest, MovingAPanelToAnotherControlActivatesItThere) {
    Stack stack;
    TZylStackedPanelControl other;
    auto* d = new TZylStackedPanel(&other);
    d->setObjectName(QStringLiteral("d"));
    // The moved panel lands above d and takes over from it, just as a newly added panel would. The
    // control it left falls back to its first child, a.
    stack.b->SetStackedPanelControl(&other);
    EXPECT_EQ(stack.b->StackedPanelControl(), &other);
    EXPECT_EQ(active(&other), QStringLiteral("b"));
    EXPECT_EQ(shown(&other), QStringLiteral("b"));
    EXPECT_EQ(order(&other), QStringLiteral("db"));
    EXPECT_EQ(active(stack.control.get()), QStringLiteral("a"));
    EXPECT_EQ(order(stack.control.get()), QStringLiteral("ca"));
}

TEST(StackedPanelControlTest, PanelsFillTheControlAndAPanelOutsideOneIsNeverActive) {
    Stack stack;
    // Qt holds back resize events for a hidden widget, so the control has to be shown before its
    // layout of the panels can be observed.
    stack.control->show();
    stack.control->resize(300, 200);
    stack.control->SetActivePanel(stack.a);
    // This second resize comes while only a is shown, so it checks that the hidden panels follow
    // the new size too.
    stack.control->resize(320, 240);
    for (TZylStackedPanel* p : {stack.a.data(), stack.b.data(), stack.c.data()})
        EXPECT_EQ(p->geometry(), QRect(0, 0, 320, 240)) << p->objectName().toStdString();

    TZylStackedPanel loose;
    EXPECT_EQ(loose.StackedPanelControl(), nullptr);
    EXPECT_FALSE(loose.Active());
    // Activating a panel that has no control is accepted without an exception and has no effect.
    loose.SetActive(true);
    EXPECT_FALSE(loose.Active());
}

TEST(StackedPanelControlTest, APlainWidgetIsRefusedAsParent) {
    Stack stack;
    QWidget plain;
    // The refusal must come before anything is changed, so that the panel still belongs to its old
    // control afterwards.
    EXPECT_THROW(stack.a->SetParent(&plain), platform::EAssertionFailed);
    EXPECT_EQ(stack.a->StackedPanelControl(), stack.control.get());
    // When the constructor throws, the QWidget base already built is destroyed again and leaves
    // its parent, so plain ends up without children.
    EXPECT_THROW(TZylStackedPanel{&plain}, platform::EAssertionFailed);
    EXPECT_TRUE(plain.children().isEmpty());
}

} // namespace
