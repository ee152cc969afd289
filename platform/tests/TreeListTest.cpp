// The tree list control offscreen: what its view hears while updating, OnExpanding
// before every way of opening a row, the focus moves it tells and those it does not,
// the order of a selection, what its owners hear when it goes, columns and images, the
// veto of the user's moves, editing in place (a line edit or a drop-down per column, a
// refusal kept in the open editor) and the rows removals tell of.
#include "platform/TreeList.h"
#include "tests/support/Patience.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

using platform::TreeList;
using platform::TreeListNode;

// Gives the tests a shown, empty list of 300 by 400 and a model tester that follows it. Tests
// build their rows through add, act on the list by code or by simulated keys and clicks, and read
// the result back through the model with rows, so that the signals and the model are tried
// together with the nodes.
class TreeListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        list.resize(300, 400);
        list.show();
        // Clicks and visualRect need a window that is laid out, so a test does not begin before
        // the list is exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list, testsupport::kPatienceMs));
        // Fatal mode ends the program at the first breach of the model rules, so tests need no
        // checks of their own for that.
        tester = std::make_unique<QAbstractItemModelTester>(list.model(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    TreeListNode* add(TreeListNode* parent, const QString& caption, bool button = false)
    {
        TreeListNode* node = list.addChild(parent);
        node->setCaption(caption);
        node->setHasChildren(button);
        return node;
    }
    // A null parent becomes an invalid index, which is the model's root, so rows(nullptr) gives
    // the top level.
    QStringList rows(TreeListNode* parent)
    {
        const QModelIndex index = parent ? list.indexOf(parent) : QModelIndex();
        QStringList texts;
        for (int row = 0; row < list.model()->rowCount(index); ++row)
            texts << list.model()->index(row, 0, index).data().toString();
        return texts;
    }
    static QString nameOf(TreeListNode* node) { return node ? node->caption() : QStringLiteral("-"); }

    // Declared before the tester, so it is destroyed after it and the tester does not outlive the
    // model it watches.
    TreeList list;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(TreeListTest, RowsAppendedOrChangedInAnUpdateReachTheViewOnceAtItsEnd)
{
    TreeListNode* parent = add(nullptr, "forelder", true);
    QSignalSpy inserted(list.model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(list.model(), &QAbstractItemModel::dataChanged);
    // Two begins need two ends: the first endUpdate below must stay silent, and the second sends
    // what was gathered.
    list.beginUpdate();
    list.beginUpdate();
    for (int i = 0; i < 500; ++i) {
        TreeListNode* row = add(parent, QString::number(i), i % 2 == 0);
        if (i < 2)
            add(row, "barnebarn");   // below a row the view does not know yet: comes with it
    }
    parent->setCaption("Forelder");
    list.endUpdate();
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(changed.count(), 0);
    list.endUpdate();
    // The 500 rows come as one insertion, 0 to 499, and the new caption of the parent as one
    // change.
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 0);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 499);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(rows(nullptr), QStringList{"Forelder"});
    EXPECT_EQ(rows(parent).size(), 500);
    EXPECT_EQ(rows(parent->child(0)), QStringList{"barnebarn"});
    // Row 2 has the button but no children and still counts as having some; row 3 is odd, got no
    // button and has none.
    EXPECT_TRUE(list.model()->hasChildren(list.indexOf(parent->child(2))));
    EXPECT_FALSE(list.model()->hasChildren(list.indexOf(parent->child(3))));

    // Several captions below one parent: one changed range.
    changed.clear();
    list.beginUpdate();
    parent->child(3)->setCaption("tre");
    parent->child(7)->setCaption("sju");
    list.endUpdate();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 3);
    EXPECT_EQ(changed.at(0).at(1).toModelIndex().row(), 7);

    // Insert, delete, reorder and clear keep the model sound (the tester watches).
    QSignalSpy removed(list.model(), &QAbstractItemModel::rowsRemoved);
    // The new row lands between "0" and "1", making 501 rows; deleting "0" then leaves "før 1"
    // first and "499" last, which the reversal below swaps.
    TreeListNode* before = list.insertBefore(parent->child(1));
    before->setCaption("før 1");
    EXPECT_EQ(rows(parent).mid(0, 3), QStringList({"0", "før 1", "1"}));
    list.deleteNode(parent->child(0));
    EXPECT_EQ(rows(parent).first(), "før 1");
    std::vector<TreeListNode*> reversed;
    for (int i = parent->childCount() - 1; i >= 0; --i)
        reversed.push_back(parent->child(i));
    QSignalSpy layouts(list.model(), &QAbstractItemModel::layoutChanged);
    list.setChildOrder(parent, reversed);
    EXPECT_EQ(layouts.count(), 1);
    EXPECT_EQ(rows(parent).first(), "499");
    EXPECT_EQ(rows(parent).last(), "før 1");
    list.deleteChildren(parent);
    // One removal for the single row and one for the remaining 500 together.
    EXPECT_EQ(removed.count(), 2);
    EXPECT_TRUE(rows(parent).isEmpty());
    list.clear();
    EXPECT_EQ(list.topLevelCount(), 0);
}

TEST_F(TreeListTest, TheHeaderShowsTheCaptionsGivenAndNothingElse)
{
    list.setColumnCount(3);
    QSignalSpy header(list.model(), &QAbstractItemModel::headerDataChanged);
    list.setColumnCaption(0, QStringLiteral("Oppslag"));
    // The column in the middle gets no caption and must read as empty text, not as a default
    // number.
    list.setColumnCaption(2, QStringLiteral("Antal"));
    EXPECT_EQ(header.count(), 2);
    QStringList captions;
    for (int c = 0; c < 3; ++c)
        captions << list.model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(captions, (QStringList{"Oppslag", "", "Antal"}));
    EXPECT_FALSE(list.model()->headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
}

// Opens the same row in six ways and expects the handler to run first in each. It gives A its
// child A1 while the row is still closed, as an owner that loads rows on demand would.
TEST_F(TreeListTest, OnExpandingRunsBeforeEveryWayOfOpeningARowAndMayLoadItsChildren)
{
    struct Case {
        const char* what;
        std::function<void(TreeList&, TreeListNode*)> open;
        QStringList opened;   // the rows told, in order
    } const cases[] = {
        {"setExpanded", [](TreeList& l, TreeListNode* n) { l.setExpanded(n, true); }, {"A"}},
        {"Right", [](TreeList& l, TreeListNode*) { QTest::keyClick(&l, Qt::Key_Right); }, {"A"}},
        {"+", [](TreeList& l, TreeListNode*) { QTest::keyClick(&l, Qt::Key_Plus); }, {"A"}},
        {"*", [](TreeList& l, TreeListNode*) { QTest::keyClick(&l, Qt::Key_Asterisk); }, {"A", "A1"}},
        {"branch click",
         [](TreeList& l, TreeListNode* n) {
             // The branch sign stands in the indentation left of the row's rectangle, so half an
             // indentation back from its edge hits it.
             const QRect rect = l.visualRect(l.indexOf(n));
             QTest::mouseClick(l.viewport(), Qt::LeftButton, {}, QPoint(rect.left() - l.indentation() / 2, rect.center().y()));
         },
         {"A"}},
        {"double click",
         [](TreeList& l, TreeListNode* n) {
             QTest::mouseDClick(l.viewport(), Qt::LeftButton, {}, l.visualRect(l.indexOf(n)).center());
         },
         {"A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list.clear();
        TreeListNode* a = add(nullptr, "A", true);
        add(nullptr, "B");
        QStringList opened;
        list.OnExpanding = [&](TreeListNode* node, bool& allow) {
            EXPECT_FALSE(list.isExpanded(node));
            EXPECT_TRUE(allow);
            opened << node->caption();
            // A1 is added with a button because its parent is A. The asterisk opens the whole
            // subtree, so it asks for A1 too and gives that an A11 without a button, where it
            // stops; the other ways open A alone.
            if (node->childCount() == 0)
                add(node, node->caption() + "1", node == a);
        };
        list.setFocusedNode(a);
        c.open(list, a);
        EXPECT_EQ(opened, c.opened);
        EXPECT_TRUE(list.isExpanded(a));
        EXPECT_EQ(rows(a), QStringList{"A1"});
    }
    // Refused: the row stays closed.
    list.OnExpanding = [](TreeListNode*, bool& allow) { allow = false; };
    TreeListNode* b = list.topLevelNode(1);
    // Without a button the row might stay closed for lack of children; with it, the refusal is
    // what is tried.
    b->setHasChildren(true);
    list.setExpanded(b, true);
    EXPECT_FALSE(list.isExpanded(b));
}

// Records moves as "from>to", with "-" for no node, so the first focus reads "->A".
TEST_F(TreeListTest, FocusMovesAreToldExceptThoseCausedByRemovingOrClearing)
{
    QStringList moves;
    list.OnChangeNode = [&](TreeListNode* from, TreeListNode* to) { moves << nameOf(from) + ">" + nameOf(to); };
    TreeListNode* a = add(nullptr, "A", true);
    TreeListNode* b = add(nullptr, "B");
    TreeListNode* a1 = add(a, "A1");
    list.setExpanded(a, true);
    list.setFocusedNode(a);
    QTest::keyClick(&list, Qt::Key_Down);
    list.beginUpdate();
    list.setFocusedNode(b);
    list.endUpdate();
    EXPECT_EQ(moves, QStringList({"->A", "A>A1", "A1>B"}));
    moves.clear();
    // Focus is put on the child so that deleting A takes the focused row with it.
    list.setFocusedNode(a1);
    list.deleteNode(a);   // the focus goes where the selection model puts it, untold
    EXPECT_EQ(moves, QStringList{"B>A1"});
    EXPECT_NE(list.focusedNode(), a1);
    list.setFocusedNode(b);
    moves.clear();
    list.clear();
    EXPECT_TRUE(moves.isEmpty());
    EXPECT_EQ(list.focusedNode(), nullptr);
}

TEST_F(TreeListTest, ASelectionKeepsTheOrderTheRowsWereSelectedIn)
{
    list.setMultiSelect(true);
    TreeListNode* a = add(nullptr, "A");
    TreeListNode* b = add(nullptr, "B");
    TreeListNode* c = add(nullptr, "C");
    // Selected as C, A, B against a row order of A, B, C, so an answer sorted by row would fail.
    for (TreeListNode* node : {c, a, b})
        list.setSelected(node, true);
    EXPECT_EQ(list.selectedNodes(), (std::vector<TreeListNode*>{c, a, b}));
    list.setSelected(a, false);
    EXPECT_EQ(list.selectedNodes(), (std::vector<TreeListNode*>{c, b}));
    list.deleteNode(c);
    EXPECT_EQ(list.selectedNodes(), std::vector<TreeListNode*>{b});
    EXPECT_TRUE(b->isSelected());
    list.setMultiSelect(false);
    list.setSelected(a, true);
    EXPECT_EQ(list.selectedNodes(), std::vector<TreeListNode*>{a});
}

TEST_F(TreeListTest, OwnersHearTheListGoWhileItsRowsAreThereAndNoHandlerRunsAfterwards)
{
    // Deleted by hand further down. Being a QObject child it leaves its parent then, so the
    // fixture's list does not delete it again.
    auto* doomed = new TreeList(&list);
    TreeListNode* leaf = doomed->addChild(doomed->addChild(nullptr));
    int owned = 0;
    leaf->setData(&owned);
    int focusMoves = 0;
    doomed->OnChangeNode = [&](TreeListNode*, TreeListNode*) { ++focusMoves; };
    doomed->setFocusedNode(leaf);
    QStringList heard;
    // The signal must come while the nodes still exist: the handler reads the child count, 1, and
    // the data pointer, then clears the pointer.
    QObject::connect(doomed, &TreeList::aboutToBeDestroyed, [&] {
        // What an owner does when it detaches: read and clear what its rows carry.
        heard << QString::number(doomed->topLevelNode(0)->childCount());
        EXPECT_EQ(leaf->data(), &owned);
        leaf->setData(nullptr);
    });
    delete doomed;
    EXPECT_EQ(heard, QStringList{"1"});
    // The one move is the setFocusedNode above; tearing down the focused row must add none.
    EXPECT_EQ(focusMoves, 1);
}

TEST_F(TreeListTest, ColumnsGrowAndARowShowsItsTextsAndItsOwnImage)
{
    EXPECT_EQ(list.columnCount(), 1);
    TreeListNode* a = add(nullptr, "A");
    list.setColumnCount(3);
    a->setText(2, "to");
    a->setText(1, "ein");
    EXPECT_EQ(list.model()->columnCount({}), 3);
    const QModelIndex row = list.indexOf(a);
    EXPECT_EQ(row.siblingAtColumn(1).data().toString(), "ein");
    EXPECT_EQ(row.siblingAtColumn(2).data().toString(), "to");
    a->setText(0, "Alfa");
    EXPECT_EQ(a->caption(), "Alfa");
    EXPECT_EQ(a->text(5), QString());

    QStringList asked;
    list.setImages([&](int index) {
        asked << QString::number(index);
        QPixmap picture(8, 8);
        picture.fill(Qt::red);
        return QIcon(picture);
    });
    EXPECT_TRUE(row.data(Qt::DecorationRole).isNull());   // no image index yet
    a->setImageIndex(4);
    EXPECT_FALSE(row.data(Qt::DecorationRole).isNull());
    EXPECT_TRUE(row.siblingAtColumn(1).data(Qt::DecorationRole).isNull());
    // The node still carries 4, but the handler answers 2. The read below is there just to make
    // the list ask for the icon.
    list.OnGetImageIndex = [](TreeListNode*) { return 2; };   // the handler wins
    row.data(Qt::DecorationRole);
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.last(), "2");
}

// Tries a key, a click and type-ahead, first refused and then allowed, and compares them with
// setFocusedNode, which does not ask. A refusal is an exception from OnChangingNode: the focus
// stays, and the exception reaches OnError.
TEST_F(TreeListTest, TheUsersKeyAndClickAskBeforeTheFocusMovesAndCodeDoesNot)
{
    TreeListNode* a = add(nullptr, "A");
    TreeListNode* b = add(nullptr, "B");
    QStringList asked;
    bool refuse = true;
    list.OnChangingNode = [&](TreeListNode* from, TreeListNode* to) {
        asked << nameOf(from) + ">" + nameOf(to);
        if (refuse)
            throw std::runtime_error("Feltet må ha ein verdi");
    };
    QStringList errors;
    list.OnError = [&](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            errors << e.what();
        }
    };
    QStringList moves;
    list.OnChangeNode = [&](TreeListNode* from, TreeListNode* to) { moves << nameOf(from) + ">" + nameOf(to); };
    list.setFocusedNode(a);
    EXPECT_TRUE(asked.isEmpty());
    moves.clear();
    struct Case {
        const char* what;
        std::function<void()> move;
    } const cases[] = {
        {"Down", [&] { QTest::keyClick(&list, Qt::Key_Down); }},
        {"click", [&] { QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.indexOf(b)).center()); }},
        {"typing", [&] { QTest::keyClick(&list, Qt::Key_B); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        refuse = true;
        asked.clear();
        errors.clear();
        // The case before left the focus on B. Setting it back by code is itself told as B>A, so
        // moves is cleared after it, not before.
        list.setFocusedNode(a);
        moves.clear();
        c.move();
        EXPECT_EQ(asked, QStringList{"A>B"});
        EXPECT_EQ(errors, QStringList{"Feltet må ha ein verdi"});
        EXPECT_EQ(list.focusedNode(), a);
        EXPECT_TRUE(moves.isEmpty());
        refuse = false;
        c.move();
        EXPECT_EQ(list.focusedNode(), b);
        EXPECT_EQ(moves, QStringList{"A>B"});
    }
    asked.clear();
    // Refusing is on, yet the code's move goes through and the handler is not called.
    refuse = true;
    list.setFocusedNode(a);
    EXPECT_EQ(list.focusedNode(), a);
    EXPECT_TRUE(asked.isEmpty());
}

// Only column 1 may be edited. Commits go to OnEdited, and an exception there leaves the old text
// in the cell and goes to OnError.
TEST_F(TreeListTest, AnEditableCellIsEditedWhereAllowedAndTheCommitMayRefuse)
{
    list.setColumnCount(2);
    TreeListNode* a = add(nullptr, "A");
    a->setText(1, "gamal");
    list.setEditable(true);
    list.OnCanEdit = [](TreeListNode*, int column) { return column == 1; };
    QStringList edited;
    bool refuse = false;
    list.OnEdited = [&](TreeListNode* node, int column, const QString& text) {
        edited << nameOf(node) + QString::number(column) + ":" + text;
        if (refuse)
            throw std::runtime_error("Ugyldig verdi");
    };
    int errors = 0;
    list.OnError = [&](std::exception_ptr) { ++errors; };
    list.setFocusedNode(a);
    const QModelIndex caption = list.indexOf(a);
    const QModelIndex second = caption.siblingAtColumn(1);
    // Open editors are children of the viewport, so finding no line edit there means that none is
    // open.
    auto editor = [&] { return list.viewport()->findChild<QLineEdit*>(); };
    auto typeAndCommit = [&](const QString& text) {
        QLineEdit* line = editor();
        ASSERT_TRUE(line);
        line->setText(text);
        QTest::keyClick(line, Qt::Key_Return);
        // The editor may go later than the key press, so its end is waited for. The asserts here
        // leave the lambda, not the test.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !editor(); }, testsupport::kPatienceMs));
    };

    // Not allowed: the caption opens no editor on F2 or a click on the focused row.
    list.setCurrentIndex(caption);
    QTest::keyClick(&list, Qt::Key_F2);
    EXPECT_FALSE(editor());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(caption).center());
    EXPECT_FALSE(editor());

    // Refused by the commit: the cell keeps its text, the error is told.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(second).center());
    // A click may open the editor after a delay, so this is polled, whereas F2 is checked at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor() != nullptr; }, testsupport::kPatienceMs));
    refuse = true;
    typeAndCommit("ny");
    ASSERT_TRUE(QTest::qWaitFor([&] { return errors == 1; }, testsupport::kPatienceMs));
    EXPECT_EQ(a->text(1), "gamal");

    // Accepted through F2.
    refuse = false;
    // F2 edits the current cell, so column 1 must be current, not just its row.
    list.setCurrentIndex(second);
    QTest::keyClick(&list, Qt::Key_F2);
    ASSERT_TRUE(editor());
    typeAndCommit("ny");
    EXPECT_EQ(a->text(1), "ny");
    // Both commits were offered, the refused one too: node A, column 1, text "ny".
    EXPECT_EQ(edited, QStringList({"A1:ny", "A1:ny"}));
    EXPECT_EQ(errors, 1);

    // Not editable at all.
    list.setEditable(false);
    QTest::keyClick(&list, Qt::Key_F2);
    EXPECT_FALSE(editor());
}

// Here a refusal keeps the editor open, with the exception's text as its message and tool tip,
// instead of closing it and calling OnError.
TEST_F(TreeListTest, ADropDownColumnOffersItsItemsAndARefusalKeepsTheEditorOpenWithTheReason)
{
    list.setColumnCount(2);
    TreeListNode* a = add(nullptr, "A");
    a->setText(1, "m");
    list.setEditable(true);
    list.setColumnEditor(1, TreeList::EditorKind::DropDown, {"f", "m", "n"}, 15);
    list.setKeepEditorOnRefusal(true);
    // Refuses "x" alone. It is not among the items, so typing it also shows that the box takes
    // free text.
    list.OnEdited = [&](TreeListNode*, int, const QString& text) {
        if (text == "x")
            throw std::runtime_error("Ukjend grammatikk: x");
    };
    int errors = 0;
    list.OnError = [&](std::exception_ptr) { ++errors; };
    const QModelIndex cell = list.indexOf(a).siblingAtColumn(1);
    auto box = [&] { return list.viewport()->findChild<QComboBox*>(); };
    list.setCurrentIndex(cell);
    QTest::keyClick(&list, Qt::Key_F2);
    ASSERT_TRUE(box());
    EXPECT_EQ(box()->count(), 3);
    EXPECT_EQ(box()->maxVisibleItems(), 15);
    EXPECT_EQ(box()->currentText(), "m");
    // The caption keeps its line edit.
    EXPECT_EQ(list.columnEditorKind(0), TreeList::EditorKind::LineEdit);

    // Refused on Enter: the editor stays with the typed text and the reason, no error box.
    box()->setEditText("x");
    QTest::keyClick(box(), Qt::Key_Return);
    // Runs pending events first, so an editor about to close would have its chance to do so before
    // the check.
    QApplication::processEvents();
    ASSERT_TRUE(box());
    EXPECT_EQ(box()->currentText(), "x");
    EXPECT_EQ(list.editorMessage(), "Ukjend grammatikk: x");
    EXPECT_EQ(box()->toolTip(), "Ukjend grammatikk: x");
    EXPECT_EQ(a->text(1), "m");

    // Esc leaves it; a taken text closes it.
    QTest::keyClick(box(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !box(); }, testsupport::kPatienceMs));
    EXPECT_EQ(a->text(1), "m");
    QTest::keyClick(&list, Qt::Key_F2);
    ASSERT_TRUE(box());
    box()->setEditText("f");
    QTest::keyClick(box(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !box(); }, testsupport::kPatienceMs));
    EXPECT_EQ(a->text(1), "f");
    // The earlier reason must be gone once a text is taken, and the refusal was not told through
    // OnError.
    EXPECT_EQ(list.editorMessage(), QString());
    EXPECT_EQ(errors, 0);
}

// Each case starts from A with A1 and A2, A1a below A1, and B beside A. A node is told after its
// children: A1a, A1, A2, then A. deleteChildren leaves out A itself.
TEST_F(TreeListTest, EveryRemovalTellsOfEachRowItRemovesChildrenFirst)
{
    struct Case {
        const char* what;
        std::function<void(TreeList&)> remove;
        QStringList told;
    } const cases[] = {
        {"deleteNode", [](TreeList& l) { l.deleteNode(l.topLevelNode(0)); }, {"A1a", "A1", "A2", "A"}},
        {"deleteChildren", [](TreeList& l) { l.deleteChildren(l.topLevelNode(0)); }, {"A1a", "A1", "A2"}},
        {"clear", [](TreeList& l) { l.clear(); }, {"A1a", "A1", "A2", "A", "B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The last case's handler refers to a list of names that has gone out of scope, so it is
        // dropped before clear removes leftover rows.
        list.OnDeletingNode = nullptr;
        list.clear();
        TreeListNode* a = add(nullptr, "A");
        add(add(a, "A1"), "A1a");
        add(a, "A2");
        add(nullptr, "B");
        QStringList told;
        list.OnDeletingNode = [&](TreeListNode* node) {
            // Still in place when told.
            EXPECT_EQ(node->treeList(), &list);
            told << node->caption();
        };
        c.remove(list);
        EXPECT_EQ(told, c.told);
    }
}

} // namespace
