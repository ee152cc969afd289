// The next/previous object actions: they take Alt+Down/Alt+Up only where the focus
// lies inside a viewer that has a browser, step that viewer, and otherwise stay
// disabled so the key reaches the focused widget.
#include "foundation/ZYL_Basis.h"
#include "foundation/ZylObjectViewer.h"
#include "foundation/ZylObjectViewerAction.h"
#include "tests/support/Patience.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Runs one test body over three places for the focus, and checks the enabled state of both actions
// before any key is sent and the steps taken after. The window holds a fake viewer beside a plain
// line edit, and both actions belong to that window. FakeBrowser matters by being present: the
// steps are recorded by FakeViewer, whose log shows which steps came and in what order.
class FakeBrowser final : public zyl::InterfacedObject, public IZYLObjectViewerBrowser {
public:
    bool Next(bool) override { return true; }
    bool Previous(bool) override { return true; }
    void BrowseObjects(const QStringList&) override {}
    zyl::Ref<IZylDBServices> GetDBServices() override { return {}; }
    bool queryInterface(const zyl::Guid& iid, void** out) override {
        return zyl::answerInterfaces<IZYLObjectViewerBrowser>(this, iid, out)
               || zyl::InterfacedObject::queryInterface(iid, out);
    }
};

class FakeViewer final : public QWidget, public zyl::OwnedInterfacedObject, public IZYLObjectViewer {
public:
    // The editor is a child of the viewer, so the focus can lie inside the viewer without being on
    // the viewer widget itself.
    explicit FakeViewer(QWidget* parent) : QWidget(parent), editor(new QLineEdit(this)) {}
    void ShowObject(const QString&, const zyl::Ref<IZYLObjectViewerArgument>&) override {}
    void ClearObject(bool) override {}
    void CloseQuery(TCloseAction&) override {}
    QWidget* GetControl() override { return this; }
    zyl::Ref<IZYLObjectViewerBrowser> GetBrowser() override { return browser; }
    void SetBrowser(const zyl::Ref<IZYLObjectViewerBrowser>& b) override { browser = b; }
    // Each step appends its word and a blank, so one Down and one Up give "next previous ". The
    // two steps return different results, and the expected log is the same whatever the action
    // does with them.
    bool BrowseNext() override { calls += "next "; return true; }
    bool BrowsePrevious() override { calls += "previous "; return false; }
    bool queryInterface(const zyl::Guid& iid, void** out) override {
        return zyl::answerInterfaces<IZYLObjectViewer>(this, iid, out)
               || zyl::OwnedInterfacedObject::queryInterface(iid, out);
    }

    QLineEdit* editor;
    // Empty until SetBrowser is called, which is how the viewer without a browser is set up.
    zyl::Ref<IZYLObjectViewerBrowser> browser;
    std::string calls;
};

enum class Focus { InViewerWithBrowser, InViewerWithoutBrowser, OutsideViewers };

struct ActionCase {
    const char* name;
    Focus focus;
    bool enabled;
    // The exact log expected in FakeViewer::calls; empty means that neither key reached the viewer
    // as a step.
    std::string calls;
};

class ObjectViewerActionTest : public ::testing::TestWithParam<ActionCase> {};

TEST_P(ObjectViewerActionTest, KeysStepTheFocusedViewer) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* viewer = new FakeViewer(&window);
    auto* outside = new QLineEdit(&window);
    layout->addWidget(viewer);
    layout->addWidget(outside);
    auto* next = new TZylObjectViewerActionNextObject(&window);
    auto* previous = new TZylObjectViewerActionPreviousObject(&window);
    // A QAction's shortcut works only once the action is added to a widget; having the window as
    // parent is not enough.
    window.addAction(next);
    window.addAction(previous);
    if (GetParam().focus == Focus::InViewerWithBrowser)
        viewer->SetBrowser(zyl::Ref<IZYLObjectViewerBrowser>(new FakeBrowser));
    window.show();
    QApplication::setActiveWindow(&window);
    // Qt gives a widget the keyboard focus only in an active window, so the setFocus below depends
    // on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, testsupport::kPatienceMs));

    QLineEdit* focused = GetParam().focus == Focus::OutsideViewers ? outside : viewer->editor;
    focused->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(next->isEnabled(), GetParam().enabled);
    EXPECT_EQ(previous->isEnabled(), GetParam().enabled);

    QTest::keyClick(focused, Qt::Key_Down, Qt::AltModifier);
    QTest::keyClick(focused, Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(viewer->calls, GetParam().calls);
}

// The last argument names each case after its first field. GoogleTest wants these names unique and
// made of letters and digits, so a new case needs a name without blanks.
INSTANTIATE_TEST_SUITE_P(
    Focus, ObjectViewerActionTest,
    ::testing::Values(ActionCase{"InViewerWithBrowser", Focus::InViewerWithBrowser, true, "next previous "},
                      ActionCase{"InViewerWithoutBrowser", Focus::InViewerWithoutBrowser, false, ""},
                      ActionCase{"OutsideViewers", Focus::OutsideViewers, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
