// The navigators, offscreen, beside a list viewer over the directories A/B/C/D (and B2
// beside B): the path combo box, the up button's moves, and the tree's nodes, delayed
// selection, popups, renaming and drops.
#include "ExplorerTestSupport.h"
#include "platform/DragEngine.h"
#include "shell/Units/ZYL_ExplorerListViewer.h"
#include "shell/Units/ZYL_ExplorerNavigators.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace explorertest;

namespace {

// Runs the combo box, the up button and the tree against one list viewer, with in-memory test
// directories in place of a database. The viewer's directory is the shared state: a navigator
// moves the viewer, and the viewer's change comes back to all three. Renames, additions and
// removals of directories reach them as reports, so tests change a directory directly and then
// look at the widgets. Operations that a test directory runs itself leave lines in the log.
// Delayed effects are awaited, the rest is checked straight after the call.
class Navigators : public ::testing::Test {
protected:
    void SetUp() override {
        a = dir("A", nullptr);
        b = dir("B", a);
        b2 = dir("B2", a);
        c = dir("C", b);
        d = dir("D", c);
        // The root is set before the viewer gets the controller, so that the navigators find a
        // tree of directories when they are attached.
        controller.SetRootDirectory(a);
        window.resize(600, 400);
        viewer = new TZylDirectoryContentListViewer(&window);
        viewer->setGeometry(300, 0, 300, 400);
        viewer->SetDirectoryController(&controller);
        combo = new TZylDirectoryNavigatorComboBox(&window);
        up = new TZylDirectoryNavigatorUpBtn(&window);
        tree = new TZylDirectoryNavigatorTreeView(&window);
        tree->setGeometry(0, 30, 300, 370);
        for (TZylDirectoryNavigator* navigator : {static_cast<TZylDirectoryNavigator*>(combo),
                                                  static_cast<TZylDirectoryNavigator*>(up),
                                                  static_cast<TZylDirectoryNavigator*>(tree)})
            navigator->SetContentViewer(viewer);
        window.show();
        // Focus, key presses and node rectangles depend on a window that is really shown, also
        // offscreen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, testsupport::kPatienceMs));
    }

    // Adds a directory under the given parent, or a root when the parent is null. Tests also call
    // it while the widgets are live, to provoke the report of an added directory.
    TestDirectory* dir(const QString& name, TZylDirectoryObject* parent) {
        auto* made = new TestDirectory(name, parent, &counter, &log);
        made->SetContentControllerClass([] { return new TZylDirectoryContentController; });
        return made;
    }

    QStringList comboTexts() const {
        QStringList result;
        for (int i = 0; i < combo->GetComboBox()->count(); ++i)
            result.append(combo->GetComboBox()->itemText(i));
        return result;
    }
    QTreeWidgetItem* node(const TZylDirectoryContentObject* directory) const { return tree->NodeOf(directory); }
    // Centre of a node in the tree's own coordinates, as the drag engine wants it. Callers that
    // address the viewport map the point back.
    QPoint nodePoint(const TZylDirectoryContentObject* directory) const {
        QTreeWidget* view = tree->GetTreeView();
        return view->viewport()->mapTo(tree, view->visualItemRect(node(directory)).center());
    }
    // Names of the child nodes that the tree holds now, in display order. Sub-directories without
    // a node yet are missing, which is what several tests look for. The directory itself must have
    // a node.
    QStringList childTexts(const TZylDirectoryContentObject* directory) const {
        QStringList result;
        for (int i = 0; i < node(directory)->childCount(); ++i)
            result.append(node(directory)->child(i)->text(0));
        return result;
    }

    LiveCounter counter;
    ObjectLog log;
    TZylDirectoryController controller;
    TestDirectory *a, *b, *b2, *c, *d;
    // Parent of the viewer and the navigators, so it deletes those a test has not deleted itself.
    // It is declared after the controller and the log, and so is destroyed before them.
    QWidget window;
    TZylDirectoryContentListViewer* viewer;
    TZylDirectoryNavigatorComboBox* combo;
    TZylDirectoryNavigatorUpBtn* up;
    TZylDirectoryNavigatorTreeView* tree;
};

TEST_F(Navigators, TheComboBoxShowsThePathAndFollowsRenamesAndRemovals) {
    viewer->SetDirectory(d);
    // Each level is indented by two more spaces, beginning with two for the root: A has 2 and D,
    // the fourth level, has 8. The last entry is the directory shown.
    EXPECT_EQ(comboTexts(), (QStringList{"  A", "    B", "      C", "        D"}));
    EXPECT_EQ(combo->GetComboBox()->currentIndex(), 3);

    // Emitted by hand because Qt sends activated only for a choice by the user, not when the index
    // is set from code. Index 1 is B, and the entries below it then disappear.
    emit combo->GetComboBox()->activated(1);
    EXPECT_EQ(viewer->GetDirectory(), b);
    EXPECT_EQ(comboTexts(), (QStringList{"  A", "    B"}));

    viewer->SetDirectory(d);
    c->SetName("X");
    EXPECT_EQ(comboTexts(), (QStringList{"  A", "    B", "      X", "        D"}));
    // A rename in the middle of the path must not disturb the selection, which stays on D.
    EXPECT_EQ(combo->GetComboBox()->currentIndex(), 3);

    // A removed directory on the path sends the viewer to its parent.
    delete c;
    EXPECT_EQ(viewer->GetDirectory(), b);
    EXPECT_EQ(comboTexts(), (QStringList{"  A", "    B"}));
}

// The two ends differ: going up from the root does nothing and raises nothing, while going down
// from a leaf raises a text and leaves the viewer where it was.
TEST_F(Navigators, UpAndFirstSubDirectoryMoveTheViewer) {
    struct Case {
        const char* name;
        TZylDirectoryObject* from;
        bool goUp;
        TZylDirectoryObject* to;
        // Text of the error the move raises, empty when it raises none.
        QString raised;
    };
    const Case cases[] = {
        {"up at the root stays", a, true, a, {}},
        {"up from D", d, true, c, {}},
        {"up from B", b, true, a, {}},
        {"first sub-directory of A", a, false, b, {}},
        {"first sub-directory of a leaf", d, false, d, ZylNoSubDirectoriesText},
    };
    for (const Case& cs : cases) {
        // Set anew for each case, so the cases do not depend on each other's outcome.
        viewer->SetDirectory(cs.from);
        const QString raised = raisedText([&] { cs.goUp ? up->GoUp() : up->GoToFirstSubDirectory(); });
        EXPECT_EQ(raised, cs.raised) << cs.name;
        EXPECT_EQ(viewer->GetDirectory(), cs.to) << cs.name;
    }
    viewer->SetDirectory(d);
    up->GetButton()->click();
    EXPECT_EQ(viewer->GetDirectory(), c);
}

TEST_F(Navigators, TheTreeHoldsThePathAndShowsASelectedNodeHalfASecondLater) {
    viewer->SetDirectory(d);
    for (TZylDirectoryContentObject* on : {static_cast<TZylDirectoryContentObject*>(a), static_cast<TZylDirectoryContentObject*>(b),
                                           static_cast<TZylDirectoryContentObject*>(c), static_cast<TZylDirectoryContentObject*>(d)})
        ASSERT_TRUE(node(on)) << on->GetName().toStdString();
    EXPECT_EQ(tree->GetTreeView()->currentItem(), node(d));
    EXPECT_EQ(childTexts(a), (QStringList{"B", "B2"}));
    // Following the viewer must not count as a selection by the user; otherwise the tree would
    // later send the viewer a move of its own.
    EXPECT_FALSE(tree->GetSelectionTimer()->isActive());

    tree->GetTreeView()->setCurrentItem(node(b));
    // Checked before the event loop runs again, so the timer has had no chance to fire and the
    // viewer must still show D.
    EXPECT_EQ(viewer->GetDirectory(), d);
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer->GetDirectory() == b; }, testsupport::kPatienceMs));

    QStringList heard;
    tree->OnObjectOperation = [&](QObject*, TZylDirectoryContentObject* obj, TZylDirectoryOperation* op, bool& handled) {
        heard.append(obj->GetName() + ":" + op->GetName());
        // Marking the operation as handled keeps the tree from carrying it out itself. That is why
        // the viewer still shows B below, although B2 is the selected node.
        handled = true;
    };
    tree->GetTreeView()->setCurrentItem(node(b2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !heard.isEmpty(); }, testsupport::kPatienceMs));
    EXPECT_EQ(heard, QStringList{"B2:ZylDirectoryOperationExplore"});
    EXPECT_EQ(viewer->GetDirectory(), b);
}

TEST_F(Navigators, ChangeReportsReachTheTreeNodes) {
    viewer->SetDirectory(d);
    c->SetName("X");
    EXPECT_EQ(node(c)->text(0), "X");

    // A directory added under a node never expanded becomes its only child; expanding
    // the node brings the others.
    viewer->SetDirectory(b2);
    TestDirectory* e = dir("E", b2);
    EXPECT_EQ(childTexts(b2), QStringList{"E"});
    TestDirectory* f = dir("F", b2);
    EXPECT_EQ(childTexts(b2), (QStringList{"E", "F"}));
    delete f;
    EXPECT_EQ(childTexts(b2), QStringList{"E"});
    // The same holds one level down, for a node that itself came from a report.
    dir("G", e);
    EXPECT_EQ(childTexts(e), QStringList{"G"});

    // The removal of a deep directory is reported after it left its parent: its node and
    // those below it go wherever they sit.
    const QTreeWidgetItem* bNode = node(b);
    delete b;
    EXPECT_FALSE(node(c));
    EXPECT_FALSE(node(d));
    EXPECT_FALSE(node(b));
    EXPECT_EQ(childTexts(a), (QStringList{"B2"}));
    // Only the pointers are compared; the old item is not used. A's first child is now another
    // item, the one of B2.
    EXPECT_NE(tree->GetTreeView()->topLevelItem(0)->child(0), bNode);
}

TEST_F(Navigators, ExpandingAddsEveryMissingSubDirectory) {
    viewer->RefreshNavigators();
    // No directory has been shown in the viewer, so the tree has not yet made nodes for the
    // sub-directories of A.
    EXPECT_FALSE(node(b));
    // A's node gets N from the report; B and B2 were never loaded.
    dir("N", a);
    EXPECT_EQ(childTexts(a), QStringList{"N"});
    node(a)->setExpanded(true);
    // N keeps its node and is not added twice. The missing ones come after it, so the order here
    // is that of arrival in the tree, not that of creation: B and B2 are older than N.
    EXPECT_EQ(childTexts(a), (QStringList{"N", "B", "B2"}));

    // A leaf loses its expansion mark once it turns out to have no sub-directories.
    viewer->SetDirectory(d);
    node(d)->setExpanded(true);
    EXPECT_EQ(node(d)->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
    // The request to expand does not stick when there is nothing to show.
    EXPECT_FALSE(node(d)->isExpanded());
}

// With no OnObjectOperation set, an ordinary entry is run by the directory, which logs it, while
// exploring and deleting are carried out without a log line. The cases share one tree and must
// keep their order: exploring leaves the viewer on B, so deleting B afterwards sends it to A, and
// nothing can follow since B is gone.
TEST_F(Navigators, PopupEntriesRunWithoutAHandler) {
    viewer->SetDirectory(d);
    b->addOps({{"Skriv", true}, {"ZylDirectoryOperationExplore", false}, {"ZylDirectoryOperationDelete", false}});
    struct Case {
        const char* choose;
        QStringList logged;
        TZylDirectoryObject* shown;
    };
    const Case cases[] = {
        {"Skriv", {"B:Skriv"}, d},
        {"ZylDirectoryOperationExplore", {}, b},
        {"ZylDirectoryOperationDelete", {}, a},
    };
    for (const Case& cs : cases) {
        log.lines.clear();
        PopupRecorder popups;
        popups.choose = cs.choose;
        // Popup takes viewport coordinates, unlike the drag engine.
        tree->Popup(tree->GetTreeView()->viewport()->mapFrom(tree, nodePoint(b)));
        ASSERT_EQ(popups.menus.size(), 1) << cs.choose;
        EXPECT_EQ(popups.menus.first(),
                  (QStringList{"Skriv", "ZylDirectoryOperationExplore", "ZylDirectoryOperationDelete"}));
        EXPECT_EQ(log.lines, cs.logged) << cs.choose;
        EXPECT_EQ(viewer->GetDirectory(), cs.shown) << cs.choose;
    }
    EXPECT_TRUE(counter.isFreed(b));
    EXPECT_FALSE(node(b));
}

TEST_F(Navigators, RenamingInPlaceIsAskedForAndAFailureRestoresTheName) {
    // In place for the whole test, so that the message about the refused name is collected as text
    // to check.
    testsupport::MessageRecorder messages;
    viewer->SetDirectory(d);
    QTreeWidget* view = tree->GetTreeView();

    c->renameAllowed = false;
    view->setCurrentItem(node(c));
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F2);
    EXPECT_FALSE(view->viewport()->findChild<QLineEdit*>());

    c->renameAllowed = true;
    QTest::keyClick(view, Qt::Key_F2);
    auto* editor = view->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    editor->setText("X");
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return c->GetName() == "X"; }, testsupport::kPatienceMs));
    EXPECT_EQ(node(c)->text(0), "X");
    EXPECT_EQ(comboTexts().at(2), "      X");

    c->renameError = "Ulovlig namn";
    // Setting the text directly changes the item as a finished edit would, without opening an
    // editor.
    node(c)->setText(0, "Y");
    // The rename is tried and refused only after control returns to the event loop. The name and
    // the texts are checked once the message has come, when the node must be back at X.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.texts().isEmpty(); }, testsupport::kPatienceMs));
    EXPECT_TRUE(messages.texts().first().contains("Ulovlig namn"));
    EXPECT_EQ(c->GetName(), "X");
    EXPECT_EQ(node(c)->text(0), "X");
    EXPECT_EQ(comboTexts().at(2), "      X");
}

// The right button asks in both cases. The left one runs the default operation without asking and
// asks only when there is none. With no button held the drop is accepted but runs nothing, even
// with a default.
TEST_F(Navigators, DropsOnTheTreeFollowTheButtonThatStartedTheDrag) {
    viewer->SetDirectory(d);
    struct Case {
        const char* name;
        Qt::MouseButton button;
        bool withDefault;
        QList<QStringList> menus;
        QStringList ran;
    };
    const Case cases[] = {
        {"right, default", Qt::RightButton, true, {{"Flytt", "Lag snarvei"}}, {"B2:drop:Flytt:D"}},
        {"right, none", Qt::RightButton, false, {{"Flytt", "Lag snarvei"}}, {"B2:drop:Flytt:D"}},
        {"left, default", Qt::LeftButton, true, {}, {"B2:drop:Lag snarvei:D"}},
        {"left, none", Qt::LeftButton, false, {{"Flytt", "Lag snarvei"}}, {"B2:drop:Flytt:D"}},
        {"no button, default", Qt::NoButton, true, {}, {}},
    };
    for (const Case& cs : cases) {
        log.lines.clear();
        b2->dropOps.Clear();
        // The default is Lag snarvei while the popup would choose Flytt, so the logged line tells
        // which of the two decided. For the left button with a default it is B2:drop:Lag
        // snarvei:D, with no menu recorded.
        b2->addDropOps({{"Flytt", false}, {"Lag snarvei", cs.withDefault}});
        InputState input(cs.button);
        PopupRecorder popups;
        popups.choose = "Flytt";
        const QPoint from = tree->GetTreeView()->viewport()->mapFrom(tree, nodePoint(d));
        QMouseEvent press(QEvent::MouseButtonPress, from, tree->GetTreeView()->viewport()->mapToGlobal(from),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->GetTreeView()->viewport(), &press);
        tree->StartDrag();
        ASSERT_TRUE(tree->GetDragObject()) << cs.name;
        platform::DragEngine& engine = platform::DragEngine::instance();
        engine.moveTo(tree, nodePoint(b2));
        EXPECT_TRUE(engine.isAccepted()) << cs.name;
        // No button is down any more when the drop happens, so the choice has to rest on the one
        // noted when the drag began.
        input.set(Qt::NoButton);
        engine.drop();
        EXPECT_EQ(popups.menus, cs.menus) << cs.name;
        EXPECT_EQ(log.lines, cs.ran) << cs.name;
        // The finished drag is released later, from the event loop; the next case needs a tree
        // without one.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !tree->GetDragObject(); }, testsupport::kPatienceMs)) << cs.name;
    }
}

// Navigators and viewer refer to each other, so whichever goes first must be forgotten by the
// other. Without the tree, reports still reach the combo box; without the viewer, the combo box
// holds null.
TEST_F(Navigators, ANavigatorAndItsViewerMayGoInEitherOrder) {
    viewer->SetDirectory(d);
    delete tree;
    c->SetName("X");
    EXPECT_EQ(comboTexts().at(2), "      X");
    delete viewer;
    EXPECT_EQ(combo->GetContentViewer(), nullptr);
    // There is nothing to compare after these two calls: the test passes if a report and a move
    // without a viewer do no harm.
    d->SetName("Z");
    up->GoUp();
}

} // namespace
