// The directory tree over the real catalogue, as zyltest in a directory of his own with
// two sub-directories: renaming in place is committed and the data sources refuse it;
// a dragged list directory dropped on another offers moving and a shortcut, and what was
// chosen is committed (a second session reads it).
#include "ExplorerDBTestSupport.h"
#include "ExplorerTestSupport.h"

#include "platform/DragEngine.h"
#include "shell/Units/ZYL_ExplorerListViewer.h"
#include "shell/Units/ZYL_ExplorerNavigators.h"
#include "shell/Units/ZYL_ListerPakke.h"
#include "tests/support/DemoIds.h"
#include "tests/support/Patience.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace explorertest;

namespace {

using namespace demoids;


// Drives the directory tree with keys, mouse events and the drag engine, then reads the outcome
// through a second database session, so a change counts only once it is committed. Every test gets
// its own parent directory holding Fyrste and Andre. The tree follows the list viewer, so pointing
// the viewer at the parent is what brings that part of the catalogue into the tree. Node positions
// are used only after the window is exposed and the parent expanded.
class NavigatorTreeCatalogue : public ::testing::Test {
protected:
    void SetUp() override {
        TZylListerPakke pakke(explorer.session.get());
        parentId = pakke.katalog_ny(testsupport::uniqueName("tre"), kOwnRoot);
        firstId = pakke.katalog_ny(QStringLiteral("Fyrste"), parentId);
        secondId = pakke.katalog_ny(QStringLiteral("Andre"), parentId);
        // Committed at once, because the observer reads through a session of its own and could not
        // otherwise see these rows.
        explorer.session->commit();

        window.resize(600, 400);
        viewer = new TZylDirectoryContentListViewer(&window);
        viewer->setGeometry(300, 0, 300, 400);
        viewer->SetDirectoryController(explorer.controller.get());
        tree = new TZylDirectoryNavigatorTreeView(&window);
        tree->setGeometry(0, 0, 300, 400);
        tree->SetContentViewer(viewer);
        parent = explorer.lists->FindDirectory(parentId);
        ASSERT_NE(parent, nullptr);
        viewer->SetDirectory(parent);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, testsupport::kPatienceMs));
        // The two sub-directories need nodes of their own, laid out on screen, before a test can
        // press on one or drop on the other.
        tree->GetTreeView()->expandItem(node(parent));
        first = explorer.lists->FindDirectory(firstId);
        second = explorer.lists->FindDirectory(secondId);
        ASSERT_TRUE(first && second && node(first) && node(second));
    }
    void TearDown() override {
        // Uncommitted or failed work of the test is dropped first, so that the commit below
        // carries the deletion alone.
        explorer.session->rollback();
        TZylListerPakke(explorer.session.get()).katalog_slett(parentId);
        explorer.session->commit();
    }

    QTreeWidgetItem* node(const TZylDirectoryContentObject* directory) const { return tree->NodeOf(directory); }
    // The node's centre in the tree's coordinates, which the drag engine is given; visualItemRect
    // answers in those of the viewport. The node must exist and be visible, or the rectangle is
    // empty.
    QPoint nodePoint(const TZylDirectoryContentObject* directory) const {
        QTreeWidget* view = tree->GetTreeView();
        return view->viewport()->mapTo(tree, view->visualItemRect(node(directory)).center());
    }
    // Reads through the observer, so a move that was not committed still shows the old parent. An
    // unknown id gives an empty string.
    QString parentOf(int directoryId) {
        const QStringList seen =
            observer.seen(QStringLiteral("select forelder_id from lister__katalog where katalog_id = %1").arg(directoryId));
        return seen.value(0);
    }

    explorerdbtest::DemoExplorer explorer{QStringLiteral("zyltest")};
    listtest::Observer observer{QStringLiteral("zyltest")};
    int parentId = 0;
    int firstId = 0;
    int secondId = 0;
    // Owns the viewer and the tree as child widgets. Being declared after the explorer it is
    // destroyed first, so both widgets go while the controller they use still exists.
    QWidget window;
    TZylDirectoryContentListViewer* viewer = nullptr;
    TZylDirectoryNavigatorTreeView* tree = nullptr;
    TZylDBSelectionDirectoryObject* parent = nullptr;
    TZylDBSelectionDirectoryObject* first = nullptr;
    TZylDBSelectionDirectoryObject* second = nullptr;
};

TEST_F(NavigatorTreeCatalogue, RenamingAListDirectoryIsCommittedAndTheDataSourcesRefuseIt) {
    QTreeWidget* view = tree->GetTreeView();
    ASSERT_NE(node(explorer.sources), nullptr);
    view->setCurrentItem(node(explorer.sources));
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F2);
    // An item view places its editor as a child of the viewport, so finding no line edit there
    // means that renaming never began.
    EXPECT_FALSE(view->viewport()->findChild<QLineEdit*>());

    view->setCurrentItem(node(first));
    QTest::keyClick(view, Qt::Key_F2);
    auto* editor = view->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    editor->setText(QStringLiteral("Omdøypt"));
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->GetName() == QStringLiteral("Omdøypt"); }, testsupport::kPatienceMs));
    // The name in memory is already right here; this second reading shows that it also reached the
    // database and was committed.
    EXPECT_EQ(observer.seen(QStringLiteral("select namn from lister__katalog where katalog_id = %1").arg(firstId)),
              (QStringList{QStringLiteral("Omdøypt")}));
    EXPECT_EQ(explorer.sources->GetName(), QStringLiteral("Datakilder"));
}

// The cases build on each other and must keep their order. The second leaves a shortcut in Fyrste,
// so the third still expects one KATALOG row: the move adds none and removes none. The move comes
// last because it changes the parent that the earlier cases expect to find unchanged.
TEST_F(NavigatorTreeCatalogue, ADroppedListDirectoryIsMovedOrGetsAShortcutAsChosen) {
    struct Case {
        const char* name;
        Qt::MouseButton button;
        const char* choose;
        QString parentAfter;
        QStringList shortcutsAfter;
    };
    // Ids as text, since the observer returns every column as a string.
    const QString moved = QString::number(firstId);
    const QString stayed = QString::number(parentId);
    // No directory of the catalogue has a default drop operation: every button asks.
    const Case cases[] = {
        {"no button, nothing chosen", Qt::NoButton, "", stayed, {}},
        {"left, a shortcut", Qt::LeftButton, "ZylDirectoryOperationShortcut", stayed, {"KATALOG"}},
        {"right, moved", Qt::RightButton, "ZylDirectoryOperationMove", moved, {"KATALOG"}},
    };
    for (const Case& cs : cases) {
        // The held button comes from here; the press event below is a left one in every case.
        InputState input(cs.button);
        PopupRecorder popups;
        popups.choose = cs.choose;
        QTreeWidget* view = tree->GetTreeView();
        // Back to viewport coordinates, because the press is sent to the viewport, not to the
        // tree.
        const QPoint from = view->viewport()->mapFrom(tree, nodePoint(second));
        QMouseEvent press(QEvent::MouseButtonPress, from, view->viewport()->mapToGlobal(from), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &press);
        tree->StartDrag();
        ASSERT_TRUE(tree->GetDragObject()) << cs.name;
        platform::DragEngine& engine = platform::DragEngine::instance();
        engine.moveTo(tree, nodePoint(first));
        EXPECT_TRUE(engine.isAccepted()) << cs.name;
        // The button is released before the drop, as with a real mouse.
        input.set(Qt::NoButton);
        engine.drop();
        ASSERT_EQ(popups.menus.size(), 1) << cs.name;
        EXPECT_EQ(menuTexts(popups.lastMenu), (QStringList{"Flytt", "Lag snarvei"})) << cs.name;
        // The drag object is let go only after the drop has returned. Waiting for that keeps the
        // next case from starting while the old drag is still there.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !tree->GetDragObject(); }, testsupport::kPatienceMs)) << cs.name;
        EXPECT_EQ(parentOf(secondId), cs.parentAfter) << cs.name;
        EXPECT_EQ(observer.seen(QStringLiteral("select snarvegtype from lister__liste where katalog_id = %1 "
                                               "and snarveg_til_katalog_id = %2")
                                    .arg(firstId)
                                    .arg(secondId)),
                  cs.shortcutsAfter)
            << cs.name;
    }
}

} // namespace
