// Target actions decide on the focused widget once when made and again on each focus
// change, never on every pass of the event loop.
#include "platform/TargetAction.h"

#include <QCoreApplication>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class CountingAction : public platform::TargetAction {
public:
    using TargetAction::TargetAction;
    bool HandlesTarget(QObject*) override {
        ++asked;
        return true;
    }
    void UpdateTarget(QObject*) override { setEnabled(true); }

    int asked = 0;
};

TEST(TargetAction, DecidesOnceWhenMadeAndThenOnlyOnFocusChanges) {
    QWidget owner;
    CountingAction action(&owner);
    // The first decision waits for the event loop, so the subclass's own answer counts.
    EXPECT_EQ(action.asked, 0);
    EXPECT_FALSE(action.isEnabled());
    for (int pass = 0; pass < 5; ++pass)
        QCoreApplication::processEvents();
    EXPECT_EQ(action.asked, 1);
    EXPECT_TRUE(action.isEnabled());
}

} // namespace
