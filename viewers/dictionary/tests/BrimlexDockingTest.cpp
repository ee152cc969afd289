// Docking sub-editors through a stand-in editor: tabs, the bottom and right panels, the
// dock actions each sub-editor offers, and the base frame's binding and caption.
#include "viewers/dictionary/tests/BrimlexTestEditor.h"

#include "foundation/ZYL_DOABasis.h"
#include "platform/DataSet.h"
#include "foundation/ZYL_Errors.h"
#include "platform/Field.h"
#include "platform/Session.h"
#include "schema/tests/TreeTestDoubles.h"
#include "tests/support/Patience.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"
#include "tests/support/RaisedMessage.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>

namespace {

using brimlextest::CountingSubViewer;
using brimlextest::TestEditor;

// Reads the menu in its own order and leaves out hidden actions, so a place that a sub-editor does
// not allow can still be in the menu and yet be missing here.
QStringList visibleActions(const TZylLeksBrimlexSubViewer& v) {
    QStringList captions;
    for (QAction* a : v.PopupMenu()->actions())
        if (a->isVisible()) captions << a->text();
    return captions;
}

QStringList tabTexts(const QTabWidget* tabs) {
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i) texts << tabs->tabText(i);
    return texts;
}

// Every test starts with two sub-editors that allow all three docked places (7), both docked as
// tabs. The pointers are plain and the fixture never deletes them.
class BrimlexDocking : public ::testing::Test {
protected:
    void SetUp() override {
        editor.show();
        first = new CountingSubViewer(&editor, "Forste", 7);
        second = new CountingSubViewer(&editor, "Andre", 7);
        // The order matters: it gives the tabs "Forste", "Andre" with the second in front and one
        // activation each, and the tests count on from there.
        editor.DockSubViewer(first, 0);
        editor.DockSubViewer(second, 0);
    }
    TestEditor editor;
    CountingSubViewer* first = nullptr;
    CountingSubViewer* second = nullptr;
};

// The number is a mask of allowed places: 7 shows three dock actions, 1 only the one for tabs. The
// menu holds four actions either way for the first sub-editor; the floating one stays last and
// hidden, which is why the visible list is one shorter.
TEST_F(BrimlexDocking, EachSubEditorOffersItsAllowedPlaces) {
    CountingSubViewer tabsOnly(&editor, "Berre", 1);
    EXPECT_EQ(visibleActions(*first), (QStringList{"Vis blant &faner", "Vis til &høgre", "Vis &nede"}));
    EXPECT_EQ(visibleActions(tabsOnly), QStringList{"Vis blant &faner"});
    EXPECT_EQ(first->PopupMenu()->actions().size(), 4);
    EXPECT_EQ(first->PopupMenu()->actions().last()->text(), "Vis &flytande");
}

// At the bottom the panel's members stand side by side, at the right top to bottom.
TEST_F(BrimlexDocking, PanelsTakeMembersHalvingTheLastAndGiveTheSpaceBack) {
    // Position 1 is the bottom panel and 2 the right one; 0, used further down, is the tabs. The
    // outer handle separates the panel from the rest of the editor and has to come and go with it.
    struct Case {
        quint8 position;
        QSplitter* panel;
        QSplitterHandle* outerHandle;
    };
    const Case cases[] = {
        {1, editor.sites->PanelDockSiteBottom(), editor.sites->SplitterDockSiteBottom()},
        {2, editor.sites->PanelDockSiteRight(), editor.sites->SplitterDockSiteRight()},
    };
    QTabWidget* tabs = editor.sites->PageControlMain();
    // Each round ends with both sub-editors back among the tabs, though in the order "Andre",
    // "Forste". The next round does not mind, as it takes the first one out before it reads the
    // tabs.
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.position));
        EXPECT_TRUE(c.panel->isHidden());
        EXPECT_TRUE(c.outerHandle->isHidden());

        editor.DockSubViewer(first, c.position);
        EXPECT_EQ(tabTexts(tabs), QStringList{"Andre"});
        EXPECT_FALSE(c.panel->isHidden());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !c.outerHandle->isHidden(); }, testsupport::kPatienceMs));
        ASSERT_EQ(c.panel->count(), 1);
        EXPECT_EQ(editor.sites->ClientOf(c.panel), first);
        // The comparisons below are measured against this size. Without the wait it could still be
        // 0, and then a halving would prove nothing.
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.panel->sizes().value(0) > 0; }, testsupport::kPatienceMs));
        const int whole = c.panel->sizes().value(0);

        editor.DockSubViewer(second, c.position);
        EXPECT_EQ(tabs->count(), 0);
        ASSERT_EQ(c.panel->count(), 2);
        EXPECT_EQ(c.panel->widget(0), first);
        EXPECT_EQ(c.panel->widget(1), second);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !c.panel->handle(1)->isHidden(); }, testsupport::kPatienceMs));
        EXPECT_EQ(editor.sites->ClientOf(c.panel), second);
        // The handle between the two members takes its width from them, hence the tolerance: with
        // 300 pixels and a handle of 4, each member gets about 148 instead of 150.
        EXPECT_NEAR(c.panel->sizes().value(0), whole / 2, c.panel->handleWidth());
        EXPECT_NEAR(c.panel->sizes().value(1), whole / 2, c.panel->handleWidth());

        editor.DockSubViewer(second, 0);
        EXPECT_EQ(tabTexts(tabs), QStringList{"Andre"});
        EXPECT_EQ(tabs->currentIndex(), 0);
        ASSERT_EQ(c.panel->count(), 1);
        EXPECT_EQ(editor.sites->ClientOf(c.panel), first);
        EXPECT_FALSE(c.panel->isHidden());
        // The remaining member gets the whole space back, but only once the splitter has laid
        // itself out again, so the size is polled while events run.
        EXPECT_TRUE(QTest::qWaitFor([&] { return qAbs(c.panel->sizes().value(0) - whole) <= c.panel->handleWidth(); }, testsupport::kPatienceMs));

        editor.DockSubViewer(first, 0);
        EXPECT_EQ(tabTexts(tabs), (QStringList{"Andre", "Forste"}));
        EXPECT_TRUE(c.panel->isHidden());
        EXPECT_TRUE(QTest::qWaitFor([&] { return c.outerHandle->isHidden(); }, testsupport::kPatienceMs));
        EXPECT_EQ(c.panel->count(), 0);
    }
}

// The parent widget tells where a sub-editor is. Floating makes the editor itself the parent and
// hides the sub-editor, so it is in neither a panel nor a tab until it is docked again.
TEST_F(BrimlexDocking, ActionsDockFloatingKeepsTheSubEditorOnTheEditorAndAnUnknownPlaceIsRefused) {
    first->ActionDockRight()->trigger();
    EXPECT_EQ(first->parentWidget(), editor.sites->PanelDockSiteRight());
    first->ActionDockBottom()->trigger();
    EXPECT_EQ(first->parentWidget(), editor.sites->PanelDockSiteBottom());
    EXPECT_TRUE(editor.sites->PanelDockSiteRight()->isHidden());
    first->ActionFloat()->trigger();
    EXPECT_EQ(first->parentWidget(), &editor);
    EXPECT_TRUE(first->isHidden());
    EXPECT_TRUE(editor.sites->PanelDockSiteBottom()->isHidden());
    EXPECT_EQ(editor.windowTitle(), QString());
    first->ActionDockPanelControl()->trigger();
    EXPECT_EQ(tabTexts(editor.sites->PageControlMain()), (QStringList{"Andre", "Forste"}));

    // A refused place must raise before anything is moved: the tabs are the same afterwards.
    EXPECT_EQ(testsupport::RaisedMessage([&] { editor.DockSubViewer(first, 4); }), "Ukjent docking-posisjon");
    EXPECT_EQ(tabTexts(editor.sites->PageControlMain()), (QStringList{"Andre", "Forste"}));
    EXPECT_TRUE(testsupport::RaisedMessage([&] { editor.DockSubViewer(nullptr, 0); }).startsWith("Assertion failure"));
}

TEST_F(BrimlexDocking, PageActivatedFollowsDockingFocusAndTheUsersPageChanges) {
    QTabWidget* tabs = editor.sites->PageControlMain();
    // Each docking ran AfterDock once: PageActivated and the tab text.
    EXPECT_EQ(first->activations, 1);
    EXPECT_EQ(second->activations, 1);
    EXPECT_EQ(tabTexts(tabs), (QStringList{"Forste", "Andre"}));
    EXPECT_EQ(tabs->currentIndex(), 1);

    // The second tab is already in front, so focusing it changes no page and its count stays 1.
    // Focusing the first one does change the page and raises its count to 2.
    second->SetFocus();
    EXPECT_EQ(second->activations, 1);
    first->SetFocus();
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(first->activations, 2);

    tabs->setCurrentIndex(1);   // as the user's click does
    EXPECT_EQ(second->activations, 2);
    EXPECT_EQ(first->activations, 2);

    first->SetCaption("Lemma");
    EXPECT_EQ(tabTexts(tabs), (QStringList{"Lemma", "Andre"}));
}

// The change count goes 1, 1, 2, 2: binding the same node again is no change, clearing it is one,
// and clearing it a second time is none.
TEST_F(BrimlexDocking, TheBaseBindsANodeOnceAndRefusesAnOwnerThatIsNoEditor) {
    const zyl::Ref<IZylTreeNode> node(new treetest::TreeNodeStub);
    first->SetTreeNode(node);
    EXPECT_EQ(first->treeNodeChanges, 1);
    first->SetTreeNode(node);
    EXPECT_EQ(first->treeNodeChanges, 1);
    EXPECT_EQ(first->GetTreeNode(), node);
    first->SetTreeNode({});
    EXPECT_EQ(first->treeNodeChanges, 2);
    first->SetTreeNode({});
    EXPECT_EQ(first->treeNodeChanges, 2);

    EXPECT_FALSE(first->GetReadOnly());
    first->SetReadOnly(true);
    EXPECT_TRUE(first->GetReadOnly());
    EXPECT_EQ(first->DataSetForNode(node), nullptr);

    // The constructor raises, so orphan never comes to exist and needs no clean-up.
    QWidget plain;
    EXPECT_TRUE(testsupport::RaisedMessage([&] { TZylLeksBrimlexSubViewer orphan(&plain); }).contains("Owner is not a viewer"));
}

TEST_F(BrimlexDocking, TheEditorsPostEditsReachesADataSetOfASubEditorAtTheBottom) {
    const std::unique_ptr<platform::Session> session = testsupport::connectedSession(QStringLiteral("demo"));
    const zyl::Ref<IZylDBServices> services(new TZYLDOADBServices(session.get(), false));
    // The data set belongs to the sub-editor, whose parent becomes the bottom panel when it is
    // docked. The services are given only the editor and must find the data set from there.
    auto* uttale = new platform::DataSet(second);
    uttale->setSession(session.get());
    // The post must stay in the open transaction, or the rollback at the end could not take it
    // back.
    uttale->setCommitOnPost(false);
    uttale->setSql("select t.* from zyl_leks_brimlex.v_hp_uttale t where artikkel_id = 1");
    uttale->open();
    editor.DockSubViewer(second, 1);

    uttale->edit();
    uttale->fieldByName("UTTALE")->setValue("bu:k");
    EXPECT_TRUE(services->HasPendingChanges(&editor, false));
    services->PostEdits(&editor);
    EXPECT_EQ(uttale->state(), platform::dsBrowse);
    // Read through the same session, which sees its own uncommitted row.
    EXPECT_EQ(session->execute("select uttale from zyl_leks_brimlex.v_hp_uttale where utt_id = 1").text(0, 0), "bu:k");
    session->rollback();
}

} // namespace
