// Windows of the lower layers shown in the main form's workspace: at the size they were
// given beside normal siblings (never below what their layout lays out, where the
// workspace has the room), filling the workspace beside a maximised one.
#include "foundation/ZylMainMdiArea.h"
#include "tests/support/Patience.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Fixture with a real, exposed form of 900 by 700 whose QMdiArea covers it. The tests compare
// geometries with the area's viewport, so the form must be on screen before a child is shown.
class MainMdiArea : public ::testing::Test {
protected:
    void SetUp() override {
        form_ = std::make_unique<QWidget>();
        form_->resize(900, 700);
        area_ = new QMdiArea(form_.get());
        area_->setGeometry(form_->rect());
        // ZylShowMdiChild is given no area, so the form and area have to be registered before a
        // test calls it.
        ZylSetMainForm(form_.get(), area_);
        form_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get(), testsupport::kPatienceMs));
    }
    // Runs before the fixture's members are destroyed, so the registration does not keep pointers
    // to a form that is gone.
    void TearDown() override { ZylSetMainForm(nullptr, nullptr); }

    QMdiSubWindow* showDesigned(QSize size) {
        auto* window = new QLabel(QStringLiteral("Innhald"));
        window->resize(size);
        return ZylShowMdiChild(window);
    }

    std::unique_ptr<QWidget> form_;
    // Owned by form_ as its Qt child, so it is not deleted here.
    QMdiArea* area_ = nullptr;
};

TEST_F(MainMdiArea, ANewChildTakesItsDesignedSizeBesideNormalSiblings) {
    showDesigned({300, 200});
    QMdiSubWindow* child = showDesigned({420, 310});
    ASSERT_TRUE(child);
    EXPECT_FALSE(child->isMaximized());
    // The size is read from the inner widget because the subwindow adds its frame and title bar
    // around it.
    EXPECT_EQ(child->widget()->size(), QSize(420, 310));
}

TEST_F(MainMdiArea, ANewChildWhoseContentsAskForMoreThanTheWorkspaceLiesWithinIt) {
    // 400 characters on one line give the label a size hint far wider than the form. It has no
    // layout, so the given 420 by 310 still counts.
    auto* window = new QLabel(QString(400, u'x'));
    window->resize(420, 310);
    QMdiSubWindow* child = ZylShowMdiChild(window);
    ASSERT_TRUE(child);
    EXPECT_EQ(child->widget()->size(), QSize(420, 310));
    EXPECT_TRUE(area_->viewport()->rect().contains(child->geometry())) << child->geometry().x() << "," << child->geometry().y();
}

TEST_F(MainMdiArea, ANewChildIsNeverSmallerThanItsLayoutWhereTheWorkspaceHasRoom) {
    // Both windows ask for 300 by 200. A minimum of 600 by 350 fits the workspace, so the window
    // grows to it. 2000 by 1500 cannot fit, so the subwindow is held to the viewport's size
    // instead.
    const struct {
        const char* what;
        QSize minimum;
        bool withinWorkspace;
    } cases[] = {{"room", {600, 350}, false}, {"wider and taller than the workspace", {2000, 1500}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* window = new QWidget;
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* contents = new QLabel(QStringLiteral("Innhald"), window);
        contents->setMinimumSize(c.minimum);
        layout->addWidget(contents);
        window->resize(300, 200);
        QMdiSubWindow* child = ZylShowMdiChild(window);
        ASSERT_TRUE(child);
        if (c.withinWorkspace) {
            EXPECT_EQ(child->size(), area_->viewport()->size());
        } else {
            EXPECT_EQ(window->size(), c.minimum);
        }
        EXPECT_TRUE(area_->viewport()->rect().contains(child->geometry()));
        // Closed so that the next case does not open beside this child.
        child->close();
    }
}

TEST_F(MainMdiArea, ANewChildBesideAMaximisedOneFillsTheWorkspace) {
    QMdiSubWindow* behind = showDesigned({300, 200});
    // The sibling must be maximised before the second child is shown, since that state is what the
    // new child takes over.
    behind->showMaximized();
    QMdiSubWindow* child = showDesigned({420, 310});
    ASSERT_TRUE(child);
    EXPECT_TRUE(child->isMaximized());
    EXPECT_EQ(child->geometry(), area_->viewport()->rect());
    // Brought back, the sibling behind is maximised as it was.
    area_->setActiveSubWindow(behind);
    EXPECT_TRUE(behind->isMaximized());
    EXPECT_EQ(behind->geometry(), area_->viewport()->rect());
}

} // namespace
