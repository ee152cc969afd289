// The control disabler on a form > panel > control, with siblings on both levels and
// one sibling the form had disabled itself.
#include "foundation/ZylControlDisabler.h"
#include "foundation/ZYL_Errors.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// The chain is form > panel > control. Each level has a sibling beside the chain, and
// insideFormSibling shows whether disabling reaches further down. The children belong to their Qt
// parents, so form must be the first member: the initialisers after it use its address.
struct Form {
    QWidget form;
    QWidget* panel = new QWidget(&form);
    QWidget* control = new QWidget(panel);
    QWidget* panelSibling = new QWidget(panel);
    QWidget* formSibling = new QWidget(&form);
    QWidget* disabledByForm = new QWidget(&form);
    QWidget* insideFormSibling = new QWidget(formSibling);

    Form() { disabledByForm->setEnabled(false); }

    std::string enabledStates() const {
        std::string states;
        // isEnabledTo(&form) counts disabled parents below the form but not the form itself or
        // what lies above it. insideFormSibling therefore reads '-' as soon as formSibling is
        // disabled.
        for (const QWidget* w : {panel, control, panelSibling, formSibling, disabledByForm, insideFormSibling})
            states += w->isEnabledTo(&form) ? 'E' : '-';
        return states;
    }
};

TEST(ControlDisabler, DisablesBesideTheChainAndEnablesExactlyThoseAgain) {
    Form f;
    const zyl::Ref<IZYLControlDisabler> disabler = TZYLControlDisabler::Create(&f.form, f.control);
    // panel, control, panelSibling, formSibling, disabledByForm, insideFormSibling
    EXPECT_EQ(f.enabledStates(), "EE----");
    EXPECT_TRUE(f.form.isEnabled());
    disabler->EnableAll();
    // disabledByForm stays '-': it was disabled before the disabler came, so it is not on the list
    // to enable.
    EXPECT_EQ(f.enabledStates(), "EEEE-E");
    // The list is empty now: a second EnableAll touches nothing.
    f.formSibling->setEnabled(false);
    disabler->EnableAll();
    EXPECT_FALSE(f.formSibling->isEnabled());
}

TEST(ControlDisabler, FormInMdiAreaLeavesOtherMdiWindowsAlone) {
    QMdiArea area;
    Form f;
    auto* otherWindow = new QWidget;
    area.addSubWindow(&f.form);
    QMdiSubWindow* other = area.addSubWindow(otherWindow);
    const zyl::Ref<IZYLControlDisabler> disabler = TZYLControlDisabler::Create(&f.form, f.control);
    EXPECT_TRUE(other->isEnabled());
    EXPECT_TRUE(otherWindow->isEnabled());
    EXPECT_TRUE(f.form.isEnabled());
    EXPECT_EQ(f.enabledStates(), "EE----");
    // addSubWindow gave the form a Qt parent, but f holds it by value. Taking it out leaves f as
    // its sole owner.
    area.removeSubWindow(&f.form);
}

TEST(ControlDisabler, FormAndControlMustBeGiven) {
    QWidget form;
    auto* control = new QWidget(&form);
    EXPECT_THROW(TZYLControlDisabler::Create(nullptr, control), EAssertionFailed);
    EXPECT_THROW(TZYLControlDisabler::Create(&form, nullptr), EAssertionFailed);
    // A refused call must not have disabled anything.
    EXPECT_TRUE(control->isEnabled());
}

} // namespace
