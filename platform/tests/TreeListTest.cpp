// The tree list control offscreen: what its view hears while updating, OnExpanding
// before every way of opening a row, the focus moves it tells and those it does not,
// the order of a selection, and what its owners hear when it goes.
#include "platform/TreeList.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

using platform::TreeList;
using platform::TreeListNode;

class TreeListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        list.resize(300, 400);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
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
    QStringList rows(TreeListNode* parent)
    {
        const QModelIndex index = parent ? list.indexOf(parent) : QModelIndex();
        QStringList texts;
        for (int row = 0; row < list.model()->rowCount(index); ++row)
            texts << list.model()->index(row, 0, index).data().toString();
        return texts;
    }
    static QString nameOf(TreeListNode* node) { return node ? node->caption() : QStringLiteral("-"); }

    TreeList list;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(TreeListTest, RowsAppendedOrChangedInAnUpdateReachTheViewOnceAtItsEnd)
{
    TreeListNode* parent = add(nullptr, "forelder", true);
    QSignalSpy inserted(list.model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(list.model(), &QAbstractItemModel::dataChanged);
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
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 0);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 499);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(rows(nullptr), QStringList{"Forelder"});
    EXPECT_EQ(rows(parent).size(), 500);
    EXPECT_EQ(rows(parent->child(0)), QStringList{"barnebarn"});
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
    EXPECT_EQ(removed.count(), 2);
    EXPECT_TRUE(rows(parent).isEmpty());
    list.clear();
    EXPECT_EQ(list.topLevelCount(), 0);
}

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
    b->setHasChildren(true);
    list.setExpanded(b, true);
    EXPECT_FALSE(list.isExpanded(b));
}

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
    auto* doomed = new TreeList(&list);
    TreeListNode* leaf = doomed->addChild(doomed->addChild(nullptr));
    int owned = 0;
    leaf->setData(&owned);
    int focusMoves = 0;
    doomed->OnChangeNode = [&](TreeListNode*, TreeListNode*) { ++focusMoves; };
    doomed->setFocusedNode(leaf);
    QStringList heard;
    QObject::connect(doomed, &TreeList::aboutToBeDestroyed, [&] {
        // What an owner does when it detaches: read and clear what its rows carry.
        heard << QString::number(doomed->topLevelNode(0)->childCount());
        EXPECT_EQ(leaf->data(), &owned);
        leaf->setData(nullptr);
    });
    delete doomed;
    EXPECT_EQ(heard, QStringList{"1"});
    EXPECT_EQ(focusMoves, 1);
}

} // namespace
