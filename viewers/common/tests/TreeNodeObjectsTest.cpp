// Tree-node objects and their editor frames without a database: column texts growing the
// tree, the helpers finding rows by their objects' class, the frames' stack and focus,
// and what the objects do without a viewer.
#include "viewers/common/Frm_TreeNodeObjects.h"
#include "viewers/common/U_TreeNodeObjects.h"

#include "foundation/ZYL_Errors.h"
#include "platform/TreeList.h"
#include "schema/ZYL_StackedPanelControl.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using platform::TreeList;
using platform::TreeListNode;

// Two kinds of objects, as a viewer's subclasses are.
class TZylTestFieldObject : public TZylBasicTreeNodeObject {
    Q_OBJECT
public:
    using TZylBasicTreeNodeObject::TZylBasicTreeNodeObject;
};

// The Q_OBJECT macro gives each kind its own meta-object class name. Without it an object would
// report the name of its nearest base that has the macro, and the two kinds could not be told
// apart by name.
class TZylTestRecordObject : public TZylBasicTreeNodeObject {
    Q_OBJECT
public:
    using TZylBasicTreeNodeObject::TZylBasicTreeNodeObject;
};

namespace {

class TreeNodeObjectsTest : public ::testing::Test {
protected:
    // A row carrying a new object of the kind, or no data for kind "".
    TreeListNode* add(TreeListNode* parent, const QString& kind)
    {
        TreeListNode* node = tree.addChild(parent);
        node->setCaption(kind);
        // Stays null for any kind other than the two above, so a misspelt kind also gives a row
        // without data instead of failing.
        TZylBasicTreeNodeObject* object = nullptr;
        if (kind == "field")
            object = new TZylTestFieldObject(nullptr, &owner);
        else if (kind == "record")
            object = new TZylTestRecordObject(nullptr, &owner);
        if (object)
            object->SetNode(node);
        return node;
    }

    // Declared before the tree and therefore destroyed after it: the rows go first, then this
    // owner.
    QObject owner;
    TreeList tree;
};

TEST_F(TreeNodeObjectsTest, ThreeColumnTextsGrowATreeOfOneColumn)
{
    TreeListNode* node = tree.addChild(nullptr);
    auto* object = new TZylTestFieldObject(nullptr, &owner);
    object->UpdateNode();   // no row yet: nothing happens
    object->SetNode(node);
    EXPECT_EQ(node->data(), object);
    EXPECT_EQ(ZylNodeObject(node), object);
    // Three texts meet a tree that has one column. UpdateNode must add two columns before the
    // second and third texts have a place.
    object->ColumnTexts = QStringList({"[245] Tittel", "a", "Ordsamling"});
    object->ImageIndex = 3;
    object->UpdateNode();
    EXPECT_EQ(tree.columnCount(), 3);
    EXPECT_EQ(node->caption(), "[245] Tittel");
    EXPECT_EQ(node->text(1), "a");
    EXPECT_EQ(node->text(2), "Ordsamling");
    EXPECT_EQ(node->imageIndex(), 3);
    object->ColumnTexts = QStringList{"[100]"};
    object->UpdateNode();
    EXPECT_EQ(tree.columnCount(), 3);   // columns never shrink
}

TEST_F(TreeNodeObjectsTest, TheHelpersFindRowsByTheClassOfTheirObjects)
{
    // record                (top level)
    //   -                   (no data)
    //     field  <- fieldDeep
    //   record  <- inner
    // field                 (top level, never tested by the tree-wide search)
    TreeListNode* top = add(nullptr, "record");
    // The row without data stands between top and fieldDeep, so a downward search has to go
    // through it and an upward search has to pass over it.
    TreeListNode* plain = add(top, "");
    TreeListNode* fieldDeep = add(plain, "field");
    TreeListNode* inner = add(top, "record");
    TreeListNode* topField = add(nullptr, "field");
    // The searches run while the array is initialised, so each entry already holds its result when
    // the loop compares it. Names are matched on the object's own class, not on inheritance: both
    // kinds derive from TZylBasicTreeNodeObject, yet searching for that name finds nothing.
    // Upwards from fieldDeep, "record" fails on the field itself, passes plain and stops at top.
    struct Case {
        const char* what;
        TreeListNode* found;
        TreeListNode* expected;
    } const cases[] = {
        {"tree: a top-level match is skipped, a hit two levels down",
         FindTreeListNodeByClass(&tree, "TZylTestFieldObject"), fieldDeep},
        {"tree: other letter case", FindTreeListNodeByClass(&tree, "tzyltestrecordobject"), inner},
        {"tree: no such class", FindTreeListNodeByClass(&tree, "TZylBasicTreeNodeObject"), nullptr},
        {"child: the child before its descendants", FindChildNodeByClass(top, "TZylTestRecordObject"), inner},
        {"child: the node itself is not tested", FindChildNodeByClass(topField, "TZylTestFieldObject"), nullptr},
        {"ancestor: the node itself", FindAncestorNodeByClass(fieldDeep, "TZylTestFieldObject"), fieldDeep},
        {"ancestor: passing a node without data", FindAncestorNodeByClass(fieldDeep, "TZYLTESTRECORDOBJECT"), top},
        {"ancestor: from a node without data", FindAncestorNodeByClass(plain, "TZylTestRecordObject"), top},
        {"ancestor: none at the top", FindAncestorNodeByClass(topField, "TZylTestRecordObject"), nullptr},
        {"ancestor: no node", FindAncestorNodeByClass(nullptr, "TZylTestRecordObject"), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.found, c.expected);
    }
}

TEST_F(TreeNodeObjectsTest, WithoutAViewerAnObjectSaysSoAndEditsNothing)
{
    // Has to exist before Show, whose message it collects.
    testsupport::MessageRecorder boxes;
    TZylTestFieldObject object(nullptr, &owner);
    object.Show();
    EXPECT_EQ(boxes.texts(), QStringList{"Framvisar er ikkje implementert"});
    // Caught by hand instead of with EXPECT_THROW, because the message is compared as well.
    // ADD_FAILURE covers the case where Delete returns normally.
    try {
        object.Delete();
        ADD_FAILURE() << "deleted without a viewer";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), "Kan ikkje slette node");
    }
    QString message;
    // Starts as true so that the false expected below can only come from EditCell.
    bool accepted = true;
    object.EditCell(1, "ny", message, accepted);
    EXPECT_FALSE(accepted);
    EXPECT_EQ(message, "Redigering er ikkje implementert");
    object.Focus();   // nothing to focus: no failure
    EXPECT_TRUE(object.ReadOnly);
    EXPECT_EQ(object.ImageIndex, 0);
    EXPECT_FALSE(object.Session);
}

// Two frames on one stack in a window that is really shown. Qt reports a widget as visible only
// when its ancestors are shown too, so the visibility and focus checks depend on that.
class TreeNodeFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(400, 300);
        stack = new TZylStackedPanelControl(&window);
        stack->resize(400, 300);
        first = new TZylBasicTreeNodeObjectViewerFrame(stack);
        second = new TZylBasicTreeNodeObjectViewerFrame(stack);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, testsupport::kPatienceMs));
    }

    QWidget window;
    TZylStackedPanelControl* stack = nullptr;
    TZylBasicTreeNodeObjectViewerFrame* first = nullptr;
    TZylBasicTreeNodeObjectViewerFrame* second = nullptr;
};

TEST_F(TreeNodeFrameTest, ShowingAnObjectOfTheSecondFrameLeavesOnlyItsPanelVisible)
{
    // The frame was constructed with the stack, but its parent is a panel of its own, and that
    // panel is what belongs to the stack.
    EXPECT_EQ(first->parentWidget(), first->Panel());
    EXPECT_EQ(first->Panel()->StackedPanelControl(), stack);
    // Local objects, so they are destroyed at the end of the test, before the fixture's window and
    // frames.
    TZylTestFieldObject forFirst(first, &window);
    TZylTestRecordObject forSecond(second, &window);
    forFirst.Show();
    EXPECT_EQ(first->CurrentObject(), &forFirst);
    EXPECT_TRUE(first->isVisible());
    forSecond.Show();
    EXPECT_EQ(second->CurrentObject(), &forSecond);
    EXPECT_EQ(stack->ActivePanel(), second->Panel());
    EXPECT_TRUE(second->Panel()->isVisible());
    EXPECT_FALSE(first->Panel()->isVisible());
    EXPECT_FALSE(first->Panel()->isEnabled());
    forSecond.Delete();   // the one shown: the base deletes nothing and allows it
}

TEST_F(TreeNodeFrameTest, AFrameForgetsAnObjectThatWasFreed)
{
    auto* object = new TZylTestFieldObject(first, &window);
    object->Show();
    ASSERT_EQ(first->CurrentObject(), object);
    // Deleted directly, without telling the frame first. The frame must then answer null, not a
    // dangling pointer.
    delete object;
    EXPECT_EQ(first->CurrentObject(), nullptr);
}

TEST_F(TreeNodeFrameTest, WrongOwnersAndDeletingAnotherObjectAreAssertions)
{
    QWidget notAStack;
    EXPECT_THROW(TZylBasicTreeNodeObjectViewerFrame{&notAStack}, EAssertionFailed);
    EXPECT_THROW(TZylBasicTreeNodeObjectViewerFrame{nullptr}, EAssertionFailed);
    TZylTestFieldObject shown(first, &window);
    // Has the same frame as the object shown but is never shown itself, so its Delete is refused:
    // a frame deletes only its current object.
    TZylTestFieldObject other(first, &window);
    shown.Show();
    EXPECT_THROW(other.Delete(), EAssertionFailed);
    EXPECT_THROW(first->DeleteNodeObject(nullptr), EAssertionFailed);
}

TEST_F(TreeNodeFrameTest, TheFirstControlTakingTheTabKeyGetsTheFocusWithItsTextSelected)
{
    // The order of creation matters. The label, the disabled edit and the edit with NoFocus each
    // fail for a different reason, which makes target the first that qualifies. The check box
    // after it would qualify too, and so proves that the search stops at the first.
    new QLabel("Tekst", second);
    auto* disabled = new QLineEdit("av", second);
    disabled->setEnabled(false);
    auto* noFocus = new QLineEdit("utan fokus", second);
    noFocus->setFocusPolicy(Qt::NoFocus);
    auto* target = new QLineEdit("Ordsamling", second);
    auto* later = new QCheckBox("seinare", second);
    for (QWidget* control : second->findChildren<QWidget*>())
        control->show();   // made after the window was shown
    TZylTestFieldObject object(second, &window);
    object.Show();
    // A widget has the keyboard focus only while its window is active, so the wait must succeed
    // before Focus is called.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, testsupport::kPatienceMs));
    object.Focus();
    EXPECT_TRUE(target->hasFocus());
    EXPECT_EQ(target->selectedText(), "Ordsamling");
    EXPECT_FALSE(later->hasFocus());

    // A frame without such a control changes nothing.
    first->Panel()->SetActive(true);
    // Read after the panel switch, because hiding the panel that holds the focus can itself move
    // it. Only the effect of FocusFirstControl is compared.
    QWidget* before = QApplication::focusWidget();
    first->FocusFirstControl();
    EXPECT_EQ(QApplication::focusWidget(), before);
}

} // namespace

#include "TreeNodeObjectsTest.moc"
