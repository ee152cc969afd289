// The bracket-part sub-editor and the article tree on "bok": nodes position the lists,
// posts add nodes, the grids' rows focus their nodes, and deleting through the tree.
#include "viewers/dictionary/tests/BrimlexHakeparentesTestSupport.h"

#include "foundation/ZylGrid.h"
#include "schema/Zyl_Actions.h"
#include "schema/Zyl_ClipBrd.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexEtymTilvisingHandler.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexHtmlView.h"
#include "tests/support/Patience.h"

#include <QAction>
#include <QTabWidget>

namespace brimlextest {
namespace {

using namespace hakeparentes;

// Fixture for the tree tests. It adds the way from a list's current row to that row's node, so
// that a test can compare the two sides of the synchronisation.
class BrimlexHakeparentesTre : public HakeparentesTest {
protected:
    // The node of the list's current row, by the tree's own search below the bracket part.
    Node rowNode(int liste) {
        // The lookup goes through the row's key value and starts at the node the sub-editor is
        // bound to, so a bracket-part node must have been routed first. Row type and key are
        // matched together, because ids of different tables can be equal.
        const QString key = current(hp()->Liste(liste), Oppsett(liste).key);
        return hp()->GetTreeNode()->FindChild(key, BrimlexNodeType(Oppsett(liste).rowType), 6, false);
    }
};

// Routes one node of each type in the table and checks the page and, going upwards, the current
// row of each list on the node's path.
TEST_F(BrimlexHakeparentesTre, EveryNodeOfBokPositionsItsPageAndTheListsOnItsPath) {
    const Node bracket = openBok();
    ASSERT_TRUE(bracket);
    const struct {
        BrimlexNode type;
        Side page;
    } cases[] = {
        {BrimlexNode::HPUttaleRot, SideUttale},
        {BrimlexNode::HPUttale, SideUttale},
        {BrimlexNode::HPEldrekjelderRot, SideEldreKjelde},
        {BrimlexNode::HPEldrekjelde, SideEldreKjelde},
        {BrimlexNode::HPAvvikandeSkriftformerRot, SideAvvikandeSkriftform},
        {BrimlexNode::HPAvvikandeSkriftform, SideAvvikandeSkriftform},
        {BrimlexNode::HPAvvikandeSkriftformForm, SideAvvikandeSkriftform},
        {BrimlexNode::HPAvvikandeSkriftformKjelde, SideAvvikandeSkriftform},
        {BrimlexNode::HPMaalforeformerRot, SideMaalfoereformar},
        {BrimlexNode::HPMaalforeformInnleiing, SideMaalfoereformar},
        {BrimlexNode::HPMaalforeformUnderkategori, SideMaalfoereformar},
        {BrimlexNode::HPMaalforeformForm, SideMaalfoereformar},
        {BrimlexNode::HPMaalforeformKjelde, SideMaalfoereformar},
        {BrimlexNode::HPEtymologiRot, SideEtymologi},
        {BrimlexNode::HPEtymologiTolvek, SideEtymologi},
        {BrimlexNode::HPEtymologiTilvising, SideEtymologi},
        {BrimlexNode::HPEtymologiKjelde, SideEtymologi},
    };
    // findBelow gives one node per type, so a demo article lacking one of these types stops the
    // test here rather than skipping the case.
    for (const auto& c : cases) {
        const Node node = findBelow(bracket, c.type);
        ASSERT_TRUE(node) << BrimlexNodeTypeName(c.type).toStdString();
        SCOPED_TRACE(BrimlexNodeTypeName(c.type).toStdString() + " " + node->GetCaption().toStdString());
        // Puts another page in front first, so that the page check cannot pass on what the
        // preceding case left. A case expecting SideUttale starts from SideEtymologi; the others,
        // such as SideEldreKjelde, start from SideUttale.
        hp()->PageControl->setCurrentIndex(c.page == SideUttale ? SideEtymologi : SideUttale);
        // routed() gives the focus to the sorting sub-editor before the node change, so this tab
        // name shows that the change itself brought the bracket part forward.
        EXPECT_EQ(routed(node), QStringLiteral("Hakeparentes"));
        EXPECT_EQ(hp()->GetTreeNode(), bracket);
        EXPECT_EQ(hp()->PageControl->currentWidget(), hp()->Page(c.page));
        // Climbs from the node to the bracket part. Section roots have no list, ListeForNodeType
        // is negative for them, and they are passed over; for the other nodes the list's key must
        // equal the node's id.
        for (Node n = node; n && n != bracket; n = n->GetParent()) {
            const int liste = ListeForNodeType(n->GetNodeType());
            if (liste >= 0) {
                EXPECT_EQ(current(hp()->Liste(liste), Oppsett(liste).key), n->GetID()) << Oppsett(liste).dataSet;
            }
        }
        EXPECT_FALSE(hp()->Locating());
    }
    // The place node "Voss" below "bauk": all four dialect-form lists on its path.
    EXPECT_EQ(current(hp()->DataSetMaalfoereForm, "FORM"), QStringLiteral("bauk"));
}

// The first half finds a row that the list has not been told about; the second half feeds the
// locating code paths that cannot be resolved and reads the error.
TEST_F(BrimlexHakeparentesTre, ARowMadeAfterOpeningIsFoundAndMissingRowsRaise) {
    const Node bracket = openBok();
    ASSERT_TRUE(bracket);
    // Goes through the editor's own session, so the row is visible to the lists and the tree
    // before any commit, and the rollback at the end removes it.
    editorSession()->execute(QStringLiteral("insert into zyl_leks_brimlex.v_hp_uttale (utt_id, artikkel_id, uttale, "
                                            "rekkefolge) values (900001, 1, 'bøk', 9)"));
    const Node root = findBelow(bracket, BrimlexNode::HPUttaleRot);
    // Makes the root read its children again, since the statement went past the data set whose
    // posts add nodes.
    root->Reload();
    const Node made = childWithId(root, QStringLiteral("900001"));
    ASSERT_TRUE(made);
    // The test does not refresh DataSetUttale, so routing the node has to bring in row 900001 by
    // itself.
    routed(made);
    EXPECT_EQ(current(hp()->DataSetUttale, "UTTALE"), QStringLiteral("bøk"));

    // Ids without rows, under three kinds of parent, and a path without the bracket part.
    const auto orphan = [](const Node& parent, BrimlexNode type) {
        // Adds a made-up node after the real children are loaded. No row has its id, so only the
        // last step of the path fails.
        parent->LoadChildrenIfNeeded();
        const Node node = parent->AddChild(BrimlexNodeType(type));
        node->SetID(QStringLiteral("999999"));
        return node;
    };
    // The parents are looked up before the loop adds anything. The second one is a real form node,
    // so the lists above the source can be positioned and the error names the source, not the
    // form.
    const struct {
        Node parent;
        BrimlexNode type;
        const char* error;
    } cases[] = {
        {root, BrimlexNode::HPUttale, "Finn ikkje uttaleopplysningar"},
        {findBelow(bracket, BrimlexNode::HPAvvikandeSkriftformForm), BrimlexNode::HPAvvikandeSkriftformKjelde,
         "Finn ikkje kjelde for avvikande skriftform"},
        {findBelow(bracket, BrimlexNode::HPEtymologiRot), BrimlexNode::HPEtymologiTilvising,
         "Finn ikkje etymologisk krysstilvising"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        ASSERT_TRUE(c.parent);
        const Node node = orphan(c.parent, c.type);
        const QString message = raisedMessage([&] {
            // Called directly instead of through a focus change, so that raisedMessage can catch
            // the exception and return its text.
            hp()->LocateRecordsFromAncestorList(GetNodePathUpToType(node, {BrimlexNodeType(BrimlexNode::Hakeparentes)}));
        });
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.error))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("LocateRecordsFromAncestorList"))) << message.toStdString();
        // The flag must be cleared on the way out through an exception too; left set, the frame
        // would still count as locating in the next case.
        EXPECT_FALSE(hp()->Locating());
        // Takes the made-up node out again, so that later searches do not meet a node without a
        // row.
        node->Delete();
    }
    // A path holding just the article node has no bracket part to start from, which is an error of
    // its own, apart from the missing rows above.
    const QString message = raisedMessage([&] { hp()->LocateRecordsFromAncestorList({editor->ArticleNode()}); });
    EXPECT_TRUE(message.contains(QStringLiteral("Finn ikkje hakeparentsnoden"))) << message.toStdString();
    EXPECT_FALSE(hp()->Locating());
    editor->Rollback();
}

// Appends one row to each list in the table and counts its nodes under the expected parent, then
// edits a row whose node is focused.
TEST_F(BrimlexHakeparentesTre, APostedNewRowGetsItsNodeAndAnEditedOneItsCaption) {
    const Node bracket = openBok();
    ASSERT_TRUE(bracket);
    // Takes an id from the language view instead of a fixed number, so that the etymology row
    // refers to a language that exists.
    const QString spraak = editorSession()->execute(QStringLiteral("select min(spraak_id) from zyl_leks_brimlex.v_spraak")).text(0, 0);
    const struct {
        int liste;
        QList<QPair<const char*, QString>> values;
    } cases[] = {
        {Uttale, {{"UTTALE", "bók"}}},
        {EldreKjelder, {{"BIBL_ID", "3"}}},
        {AltSkrift, {}},
        {AltSkrForm, {{"SKRIFTFORM", "bóc"}}},
        {AltSkriftKjelde, {{"BIBL_ID", "3"}}},
        {Maalfoere, {}},
        {MaalfoereUnderkategori, {}},
        {MaalfoereForm, {{"FORM", "bøk"}}},
        {MaalfoereKjelde, {{"STAD_ID", "11"}}},
        {EtymSpraak, {{"SPRAAK_ID", spraak}}},
        {EtymTilvising, {{"REF_TABELL_ID", "1000"}, {"REF_OBJEKT", "2"}, {"REKKEFOLGE", "5"}}},
        {EtymLitt, {{"BIBL_ID", "3"}}},
    };
    // The parent node is resolved before the append, while the master list's current row is still
    // the one that the new row will belong to.
    for (const auto& c : cases) {
        const ListeOppsett& o = Oppsett(c.liste);
        SCOPED_TRACE(o.dataSet);
        // Binds the bracket part afresh, so that a case does not begin on the rows the preceding
        // one left, as AltSkrForm would after the entry appended to AltSkrift.
        routed(bracket);
        platform::DataSet* dataSet = hp()->Liste(c.liste);
        // Nested lists stand on the demo's first parent rows; their nodes exist.
        const Node parent = o.master >= 0 ? rowNode(o.master) : findBelow(bracket, o.sectionRoot);
        ASSERT_TRUE(parent);
        dataSet->append();
        for (const auto& [field, value] : c.values)
            dataSet->fieldByName(QString::fromLatin1(field))->setValue(value);
        dataSet->post();
        // Read after the post, when the row is stored and its key can be compared with node ids.
        const QString key = current(dataSet, o.key);
        int found = 0;
        parent->LoadChildrenIfNeeded();
        // Type and id are compared together, as nodes of different types can share an id: the demo
        // has an entry, a form and a source that are all number 1. Zero hits would mean that the
        // post added no node, two that it was added beside one already loaded.
        for (int i = 0; i < parent->GetChildCount(); ++i)
            if (parent->GetChild(i)->GetID() == key && IsBrimlexNode(parent->GetChild(i), o.rowType))
                ++found;
        EXPECT_EQ(found, 1);
    }

    // An edited row refreshes the focused node's caption.
    const Node buk = childWithId(findBelow(bracket, BrimlexNode::HPUttaleRot), QStringLiteral("2"));
    ASSERT_TRUE(buk);
    routed(buk);
    hp()->DataSetUttale->edit();
    hp()->DataSetUttale->fieldByName(QStringLiteral("UTTALE"))->setAsString(QStringLiteral("bu:g"));
    hp()->DataSetUttale->post();
    // The same node handle is read without a reload, so the post must have changed the caption in
    // place.
    EXPECT_EQ(buk->GetCaption(), QStringLiteral("bu:g"));
    editor->Rollback();
}

TEST_F(BrimlexHakeparentesTre, APostWithoutAParentNodeStillPostsAndTheNodeComesLater) {
    const Node bracket = openBok();
    ASSERT_TRUE(bracket);
    // An entry made by a statement: the list reads it, the tree, loaded before, lacks it.
    const Node root = findBelow(bracket, BrimlexNode::HPAvvikandeSkriftformerRot);
    // Loads the children before the insert. Loaded later, the root would already include entry
    // 900002 and the case of a missing parent node would not arise.
    root->LoadChildrenIfNeeded();
    editorSession()->execute(QStringLiteral("insert into zyl_leks_brimlex.v_hp_skriftform (sf_id, artikkel_id, "
                                            "rekkefolge) values (900002, 1, 9)"));
    hp()->DataSetAltSkrift->refresh();
    // Makes the new entry the current row, so that the form appended below belongs to it.
    ASSERT_TRUE(hp()->DataSetAltSkrift->locate(QStringLiteral("SF_ID"), 900002));
    // Confirms the precondition: the list stands on an entry for which the tree has no node.
    EXPECT_FALSE(hp()->FindAltSkriftNode());
    hp()->DataSetAltSkrForm->append();
    hp()->DataSetAltSkrForm->fieldByName(QStringLiteral("SKRIFTFORM"))->setAsString(QStringLiteral("bóc"));
    hp()->DataSetAltSkrForm->post();
    // Browse state shows that the post was completed and not broken off by the missing parent
    // node.
    EXPECT_EQ(hp()->DataSetAltSkrForm->state(), platform::dsBrowse);
    // Loaded afresh, the entry's node holds the form once.
    root->Reload();
    EXPECT_EQ(captions(childWithId(root, QStringLiteral("900002"))), QStringList{"bóc"});
    editor->Rollback();
}

// Leaving a row unposted and then changing node makes the post happen inside the node change,
// where adding the new node could disturb the positioning under way.
TEST_F(BrimlexHakeparentesTre, APendingRowPostedByANodeChangeGetsItsNodeOnce) {
    const Node bracket = openBok();
    ASSERT_TRUE(bracket);
    const Node root = findBelow(bracket, BrimlexNode::HPUttaleRot);
    const Node bok = childWithId(root, QStringLiteral("1"));
    ASSERT_TRUE(bok);
    hp()->DataSetUttale->append();
    hp()->DataSetUttale->fieldByName(QStringLiteral("UTTALE"))->setAsString(QStringLiteral("bøøk"));
    // Routing another node posts the row while the routed node is bound.
    routed(bok);
    EXPECT_EQ(hp()->DataSetUttale->state(), platform::dsBrowse);
    // Exactly three captions: the pending row was posted rather than dropped, and its node was not
    // added twice.
    EXPECT_EQ(captions(root), (QStringList{"bo:k", "bu:k", "bøøk"}));
    EXPECT_EQ(hp()->GetTreeNode(), bracket);
    // The list ends on the routed node's row, not on the row just posted.
    EXPECT_EQ(current(hp()->DataSetUttale, "UTTALE"), QStringLiteral("bo:k"));
    editor->Rollback();
}

TEST_F(BrimlexHakeparentesTre, MovingInAGridFocusesTheRowsNodeSilently) {
    const Node bracket = openBok();
    ASSERT_TRUE(bracket);
    for (int liste = 0; liste < ListeCount; ++liste) {
        SCOPED_TRACE(Oppsett(liste).dataSet);
        // A grid on a hidden page cannot take the keyboard focus, so its page comes to the front
        // first.
        hp()->PageControl->setCurrentWidget(hp()->Page(Oppsett(liste).page));
        // A fatal assertion inside focusGrid leaves only that helper; this wrapper stops the test
        // as well.
        ASSERT_NO_FATAL_FAILURE(focusGrid(hp()->Grid(liste)));
        platform::DataSet* dataSet = hp()->Liste(liste);
        dataSet->last();
        const Node expected = rowNode(liste);
        ASSERT_TRUE(expected);
        // The tree follows in an idle pass and not in the row change itself, so the check is
        // repeated until the node has the focus or patience runs out.
        ASSERT_TRUE(QTest::qWaitFor([&] { return afterIdle([&] { return focused() == expected; }); }, testsupport::kPatienceMs));
        EXPECT_TRUE(expected->GetSelected());
        // No node change reached the editor: the bound node and the front page stay.
        EXPECT_EQ(hp()->GetTreeNode(), bracket);
        EXPECT_EQ(frontTab(), QStringLiteral("Hakeparentes"));
    }
    // Two pronunciations: the tree follows a move back too.
    hp()->PageControl->setCurrentWidget(hp()->TSUttale);
    ASSERT_NO_FATAL_FAILURE(focusGrid(hp()->DBGridUttale));
    // The loop left this list on its last row, "bu:k", so going to the first is a real move, to
    // "bo:k".
    hp()->DataSetUttale->first();
    const Node bok = rowNode(Uttale);
    ASSERT_TRUE(QTest::qWaitFor([&] { return afterIdle([&] { return focused() == bok; }); }, testsupport::kPatienceMs));

    // A new row in insert leaves the tree where it is.
    hp()->DataSetUttale->append();
    EXPECT_TRUE(afterIdle([&] { return focused() == bok; }));
    hp()->DataSetUttale->cancel();

    // In the steady state an idle pass sends nothing. The session ends a block that only
    // read by itself once it has been idle a while, which a loaded machine can bring in
    // among the passes: ended now, any statement after it is the passes'.
    ASSERT_TRUE(QTest::qWaitFor([&] { return afterIdle([&] { return focused() == bok; }); }, testsupport::kPatienceMs));
    // Stores nothing, since the only row appended in this test was cancelled just above.
    editorSession()->commit();
    const QString before = lastStatementStart();
    // An empty reading on both sides would compare equal and prove nothing.
    ASSERT_FALSE(before.isEmpty());
    for (int i = 0; i < 100; ++i)
        afterIdle([] { return true; });
    // The reading holds the start time as well as the text, so even the same statement sent again
    // would make it differ.
    EXPECT_EQ(lastStatementStart(), before);
}

// Checks the mapping from node to list for each list, then that DeleteNode compares the node with
// the current row before it removes anything.
TEST_F(BrimlexHakeparentesTre, NodesMapToListsAndDeleteOnlyTheCurrentRow) {
    const Node bracket = openBok();
    ASSERT_TRUE(bracket);
    for (int liste = 0; liste < ListeCount; ++liste) {
        const Node node = findBelow(bracket, Oppsett(liste).rowType);
        ASSERT_TRUE(node) << Oppsett(liste).dataSet;
        EXPECT_EQ(hp()->DataSetForNode(node), hp()->Liste(liste));
        // The tree's "Slett" is offered on it.
        routed(node);
        editor->ActionSlettFraTreUpdate(editor->ActionSlettFraTre);
        EXPECT_TRUE(editor->ActionSlettFraTre->isEnabled()) << Oppsett(liste).dataSet;
    }
    // The bracket part is itself no row of a list, so both the mapping and the deletion must raise
    // on it.
    EXPECT_TRUE(raisedMessage([&] { hp()->DataSetForNode(bracket); }).contains(QStringLiteral("Ukjent nodetype")));
    EXPECT_TRUE(raisedMessage([&] { hp()->DeleteNode(bracket); }).contains(QStringLiteral("Finner ikkje nodetype")));

    const Node root = findBelow(bracket, BrimlexNode::HPUttaleRot);
    const Node bok = childWithId(root, QStringLiteral("1"));
    const Node buk = childWithId(root, QStringLiteral("2"));
    ASSERT_TRUE(bok && buk);
    // Makes row 1 current, so that the node of row 2 is the wrong one to delete.
    routed(bok);
    // Not the current row: nothing goes.
    hp()->DeleteNode(buk);
    EXPECT_EQ(column(hp()->DataSetUttale, "UTTALE"), (QStringList{"bo:k", "bu:k"}));
    EXPECT_EQ(root->GetChildCount(), 2);
    // The current row and its node go, the preview with them.
    routed(buk);
    hp()->DeleteNode(buk);
    EXPECT_EQ(column(hp()->DataSetUttale, "UTTALE"), QStringList{"bo:k"});
    EXPECT_EQ(captions(root), QStringList{"bo:k"});
    EXPECT_FALSE(hp()->HTMLViewerHakeparentesTekst->toPlainText().contains(QStringLiteral("bu:k")));
    // Counts in the editor's session, to show that the row has left the database and not just the
    // list.
    EXPECT_EQ(editorSession()->execute(QStringLiteral("select count(*) from zyl_leks_brimlex.v_hp_uttale where utt_id = 2")).text(0, 0),
              QStringLiteral("0"));
    editor->Rollback();
}

TEST_F(BrimlexHakeparentesTre, TheTreesDeleteRemovesAnEntryWithWhatHangsBelowIt) {
    const Node bracket = openBok();
    ASSERT_TRUE(bracket);
    const Node entry = findBelow(bracket, BrimlexNode::HPAvvikandeSkriftform);
    ASSERT_TRUE(entry);
    // Fetched now, because the entry's node is gone from the tree after the deletion.
    const Node root = entry->GetParent();
    routed(entry);
    editor->ActionSlettFraTreUpdate(editor->ActionSlettFraTre);
    // Triggering a disabled QAction does nothing, so without this check a failure would show up
    // only as rows still there.
    ASSERT_TRUE(editor->ActionSlettFraTre->isEnabled());
    editor->ActionSlettFraTre->trigger();
    EXPECT_EQ(root->GetChildCount(), 0);
    const auto count = [&](const char* view, const char* where) {
        return editorSession()
            ->execute(QStringLiteral("select count(*) from zyl_leks_brimlex.%1 where %2")
                          .arg(QString::fromLatin1(view), QString::fromLatin1(where)))
            .text(0, 0);
    };
    EXPECT_EQ(count("v_hp_skriftform", "sf_id = 1"), QStringLiteral("0"));
    EXPECT_EQ(count("v_hp_skriftform_form", "sf_form_id = 1"), QStringLiteral("0"));
    EXPECT_EQ(count("v_hp_skriftform_kjelde", "sf_kjelde_id = 1"), QStringLiteral("0"));
    editor->Rollback();
    // The row is back, which shows that the deletion stayed within the editor's transaction and
    // that the zero counts above were asked with an id that exists.
    EXPECT_EQ(count("v_hp_skriftform_kjelde", "sf_kjelde_id = 1"), QStringLiteral("1"));
}

TEST_F(BrimlexHakeparentesTre, PastedCrossReferencesReloadTheEtymologyRoot) {
    const Node bracket = openBok();
    ASSERT_TRUE(bracket);
    // As the QObject parent, the handler owns its action handler and deletes it along with itself.
    EXPECT_EQ(hp()->EtymTilvisingHandler->ActionHandler()->parent(), hp()->EtymTilvisingHandler);
    ASSERT_FALSE(hp()->PasteableTables().isEmpty());
    // Takes the text between the first and second '#': "#12#15#" would give 12.
    const int table = hp()->PasteableTables().section(u'#', 1, 1).toInt();
    TZylTableObjectsClipboardObject objects;
    objects.AddObject(table, QStringLiteral("2"));
    objects.SaveToClipboard();
    ASSERT_TRUE(hp()->EtymTilvisingHandler->PasteAllowed());
    const int before = hp()->DataSetEtymTilvising->recordCount();
    hp()->EtymTilvisingHandler->Paste();
    EXPECT_EQ(hp()->DataSetEtymTilvising->recordCount(), before + 1);
    // The paste leaves the list on the new row, so its key identifies the node to look for.
    const QString key = current(hp()->DataSetEtymTilvising, "REF_ID");
    EXPECT_TRUE(childWithId(findBelow(bracket, BrimlexNode::HPEtymologiRot), key));
    // Read-only, nothing may be pasted.
    hp()->SetReadOnly(true);
    // The clipboard still holds the object that was accepted above, so the refusal comes from the
    // read-only state alone.
    EXPECT_FALSE(hp()->EtymTilvisingHandler->PasteAllowed());
    hp()->SetReadOnly(false);
    editor->Rollback();
}

TEST_F(BrimlexHakeparentesTre, AfterTheEditorIsGoneAnIdlePassRunsNothingOfIt) {
    ASSERT_TRUE(openBok());
    // QPointer turns null when its object is destroyed, so it can be asked about the frame after
    // the window has gone; hp() cannot, as it goes through the editor.
    QPointer<TZylLeksBrimlexHakeparentesViewer> frame = hp();
    delete window.data();
    EXPECT_FALSE(frame);
    // Lets an idle pass run after the destruction. A callback still registered by the editor would
    // be called here on a destroyed object.
    EXPECT_TRUE(afterIdle([] { return true; }));
}

} // namespace
} // namespace brimlextest
