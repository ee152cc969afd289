// Moving the focused tree part one place forward or backward in the editor, on the demo
// article "blad" (970) in the editor's own transaction, rolled back at the end: the rule
// table, the enable rules, the tree and sub-editor afterwards and what the database holds.
#include "BrimlexEditorTestSupport.h"

#include "foundation/ZylProperties.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubLemma.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubDefinisjon.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexMoveRules.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

namespace brimlextest {
namespace {

// Flattens a rule to one line, so that a whole table compares as a list of strings and a failure
// shows the wrong entry readably. Arguments keep their table order. A rule for Brimlex#Definisjon
// with DEFINISJON_ID taken from the node and the rebind flag set reads "Brimlex#Definisjon
// flytt_tydingsbolk(DEFINISJON_ID=N) rebind".
QString describe(const MoveRule& rule) {
    QStringList args;
    for (const MoveArgument& a : rule.arguments) {
        // N stands for the moved node's own id, N.X for its property X, P for the parent's id and
        // G for the grandparent's; an Integer source prints its constant. There is no default
        // branch, so a new source needs its own case here to show up in the text.
        switch (a.source) {
        case MoveArgumentSource::NodeId: args << a.name + QStringLiteral("=N"); break;
        case MoveArgumentSource::NodeProperty: args << a.name + QStringLiteral("=N.") + a.property; break;
        case MoveArgumentSource::ParentId: args << a.name + QStringLiteral("=P"); break;
        case MoveArgumentSource::GrandparentId: args << a.name + QStringLiteral("=G"); break;
        case MoveArgumentSource::Integer: args << a.name + QStringLiteral("=%1").arg(a.value); break;
        }
    }
    // An owner other than these two adds no suffix, which is how flytt_underoppslag and the
    // attestation rules appear in the expected lists.
    const char* owner = rule.dataSetOwner == MoveDataSetOwner::LemmaEditor         ? " lemma"
                        : rule.dataSetOwner == MoveDataSetOwner::BracketPartEditor ? " hp"
                                                                                   : "";
    return BrimlexNodeTypeName(rule.nodeType) + u' ' + rule.procedure + u'(' + args.join(u',') + u')'
           + QString::fromLatin1(owner) + (rule.rebindSenseBlock ? QStringLiteral(" rebind") : QString());
}

TEST(BrimlexFlyttRules, TheTablesNameEveryMovablePartsProcedureAndArguments) {
    QStringList byType;
    for (const MoveRule& rule : MoveRulesByNodeType())
        byType << describe(rule);
    // The lists are compared element by element, so the order of the table counts too, and a new
    // rule must be entered at its own place. Tydingstekst and Dome share flytt_tyding and are told
    // apart by the constant ER_SITAT, 0 for a definition and 1 for an example.
    EXPECT_EQ(byType, (QStringList{
        "Brimlex#Lemma flytt_lemma(ARTIKKEL_ID=N.ARTIKKEL_ID,LEMMA_ID=N) lemma",
        "Brimlex#Grammatikk flytt_grammatikk(LEMMA_ID=N.LEMMA_ID,GRM_NR=N.GRM_NR) lemma",
        "Brimlex#Definisjon flytt_tydingsbolk(DEFINISJON_ID=N) rebind",
        "Brimlex#Tydingstekst flytt_tyding(DEFINISJON_ID=N.DEFINISJON_ID,TYDING_ID=N,ER_SITAT=0) rebind",
        "Brimlex#Dome flytt_tyding(DEFINISJON_ID=N.DEFINISJON_ID,TYDING_ID=N,ER_SITAT=1) rebind",
        "Brimlex#UnderArtikkel flytt_underoppslag(ARTIKKEL_ID=N)",
        "Brimlex#Samansettingsrekkjer flytt_sms(REKKJE_ID=N) rebind",
        "Brimlex#Samansetting flytt_sms_kryssref(REKKJE_ID=P,REF_ID=N) rebind",
        "Brimlex#TydingstekstTilvising flytt_tyding_kryssref(TYDING_ID=P,REF_ID=N) rebind",
        "Brimlex#TydingstekstKjldAndreLitttilv flytt_tyding_litteratur(TYDING_ID=P,BIBL_ID=N.BIBL_ID) rebind",
        "Brimlex#HPUttale flytt_hp_uttale(ARTIKKEL_ID=P,UTT_ID=N) hp",
        "Brimlex#HPAvvikandeSkriftform flytt_hp_skriftform(ARTIKKEL_ID=P,SF_ID=N) hp",
        "Brimlex#HPAvvikandeSkriftformForm flytt_hp_skriftform_form(SF_ID=P,SF_FORM_ID=N) hp",
        "Brimlex#HPAvvikandeSkriftformKjelde flytt_hp_skriftform_kjelde(SF_FORM_ID=P,SF_KJELDE_ID=N) hp",
        QString::fromUtf8("Brimlex#HPMålføreformInnleiing flytt_hp_maalfoere(ARTIKKEL_ID=P,MF_ID=N) hp"),
        QString::fromUtf8("Brimlex#HPMålføreformUnderkategori flytt_hp_maalfoere_ukat(MF_ID=P,MF_UKAT_ID=N) hp"),
        QString::fromUtf8("Brimlex#HPMålføreformForm flytt_hp_maalfoere_form(MF_UKAT_ID=P,MF_FORM_ID=N) hp"),
        "Brimlex#HPEtymologiTolvek flytt_hp_etymologi_spraak(ARTIKKEL_ID=P,ES_ID=N) hp",
        "Brimlex#HPEtymologiTilvising flytt_hp_etymologi_tilvising(ARTIKKEL_ID=P,REF_ID=N) hp",
        "Brimlex#HPEtymologiKjelde flytt_hp_etymologi_litteratur(ARTIKKEL_ID=P,EL_ID=N) hp"}));
    // These rules are keyed by the group an attestation lies in, not by the attestation's own
    // type. The group is the parent, so the part that owns the list is the grandparent, G, and
    // REF_ID is the attestation itself.
    QStringList byGroup;
    for (const MoveRule& rule : MoveRulesByAttestationGroup())
        byGroup << describe(rule);
    EXPECT_EQ(byGroup, (QStringList{
        "Brimlex#TydingstekstBelegg flytt_tyding_belegg(TYDING_ID=G,REF_ID=N)",
        "Brimlex#HPUttaleBelegg flytt_hp_uttale_belegg(UTT_ID=G,REF_ID=N)",
        "Brimlex#HPEldrekjeldeBelegg flytt_hp_eldre_kjelde_belegg(EK_ID=G,REF_ID=N)",
        "Brimlex#HPAvvikandeSkriftformFormBelegg flytt_hp_skrfrm_form_belegg(SF_FORM_ID=G,REF_ID=N)",
        "Brimlex#HPAvvikandeSkriftformKjeldeBelegg flytt_hp_skriftform_belegg(SF_KJELDE_ID=G,REF_ID=N)",
        QString::fromUtf8("Brimlex#HPMålføreformFormBelegg flytt_hp_mlf_frm_belegg(MF_FORM_ID=G,REF_ID=N)"),
        QString::fromUtf8("Brimlex#HPMålføreformKjeldeBelegg flytt_hp_maalfoere_belegg(MF_KJELDE_ID=G,REF_ID=N)"),
        "Brimlex#HPEtymologiTolvekBelegg flytt_hp_etym_spraak_belegg(ES_ID=G,REF_ID=N)",
        "Brimlex#HPEtymologiKjeldeBelegg flytt_hp_etymologi_litt_belegg(EL_ID=G,REF_ID=N)"}));
}

// The helpers use the editor's live tree and its own session, so every test must call open()
// before them. Reading through the same session is what lets texts() see moves that are not
// committed.
class BrimlexFlytt : public RollingBackEditorTest {
protected:
    // Shows "blad" and returns the node of sense 1 (9701), loaded.
    Node showBlad() {
        editor->ShowObject(QStringLiteral("970"), {});
        // An empty node comes back when the senses or sense 9701 are missing, so a test that uses
        // the result asserts it first.
        const Node senses = findBelow(editor->ArticleNode(), BrimlexNode::Definisjonar);
        return senses ? childWithId(senses, QStringLiteral("9701")) : Node();
    }
    // The ids come in tree order, so comparing them with a list checks the order of the parts as
    // well as their presence.
    static QStringList childIds(const Node& node) {
        QStringList ids;
        for (int i = 0; i < node->GetChildCount(); ++i)
            ids << node->GetChild(i)->GetID();
        return ids;
    }
    // Whether the enable rule, run by the idle cycle, brings the action to the state
    // expected (a wrong state fails only once the wait is over).
    bool settlesEnabled(QAction* action, bool expected = true) {
        // The condition is tried again until it holds or the patience runs out, so a right state
        // returns early. It is read through afterIdle because an action may still show the state
        // of the node focused before.
        return QTest::qWaitFor([&] { return afterIdle([&] { return action->isEnabled() == expected; }); }, testsupport::kPatienceMs);
    }
    void focus(const Node& node) { editor->GetTreeview()->SetFocusedNode(node); }
    // As the user does it: the enable rule has run before the click.
    void trigger(QAction* action) {
        // A fatal assertion ends just this helper: the click is skipped, the test is marked as
        // failed, and the calling test goes on with its next line.
        ASSERT_TRUE(settlesEnabled(action)) << action->text().toStdString();
        action->trigger();
    }
    QString texts(int senseBlock, int erSitat) {
        // Ties in rekkefolge are broken by tyding_id, which keeps the result the same from run to
        // run. With 9712 moved ahead of 9711, texts(9701, 0) gives "9712,9711".
        return editorSession()
            ->execute(QStringLiteral("select string_agg(tyding_id::text, ',' order by rekkefolge, tyding_id) from"
                                     " zyl_leks_brimlex.tyding where definisjon_id = %1 and er_sitat = %2")
                          .arg(senseBlock)
                          .arg(erSitat))
            .text(0, 0);
    }
};

TEST_F(BrimlexFlytt, BothActionsAreEnabledTogetherOnMovableNodesOfAnArticleTheUserMayChange) {
    ASSERT_TRUE(open());
    const Node sense = showBlad();
    ASSERT_TRUE(sense);
    const Node senses = sense->GetParent();
    // The article, "Tydingar" and "Hakeparentes" hold other parts and cannot be moved themselves;
    // the remaining cases are members of a list. "Hakeparentes" stands between movable nodes on
    // purpose of coverage: the actions must go off after having been on, and come on again. The
    // nodes are looked up while the table is built, so the loop asserts each one before focusing
    // it.
    struct Case {
        const char* what;
        Node node;
        bool enabled;
    } const cases[] = {
        {"the article", editor->ArticleNode(), false},
        {"Tydingar", senses, false},
        {"a sense block", sense, true},
        {"a definition text", childWithId(sense, QStringLiteral("9712")), true},
        {"an example", childWithId(sense, QStringLiteral("9714")), true},
        {"Hakeparentes", findBelow(editor->ArticleNode(), BrimlexNode::Hakeparentes), false},
        {"a pronunciation", findBelow(editor->ArticleNode(), BrimlexNode::HPUttale), true},
        {"a headword", findBelow(editor->ArticleNode(), BrimlexNode::Lemma), true},
        {"an attestation", findBelow(childWithId(sense, QStringLiteral("9711")), BrimlexNode::Belegg), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.node);
        focus(c.node);
        // Just the first action is waited for. The second is read straight afterwards, which holds
        // because both are expected to be set in the same idle run.
        EXPECT_TRUE(settlesEnabled(editor->ActionFlyttFramover, c.enabled));
        EXPECT_EQ(editor->ActionFlyttBakover->isEnabled(), c.enabled);
    }
    // "bokstav" belongs to another editor: nothing moves there.
    editor->ShowObject(QStringLiteral("3"), {});
    // The table above shows a definition text as movable in "blad", so the disabled state here
    // comes from the article and not from the kind of node.
    focus(findBelow(editor->ArticleNode(), BrimlexNode::Tydingstekst));
    EXPECT_TRUE(settlesEnabled(editor->ActionFlyttFramover, false));
    EXPECT_FALSE(editor->ActionFlyttBakover->isEnabled());
}

TEST_F(BrimlexFlytt, TheMovesStandOnTheSecondToolBarAndTheTreeMenu) {
    ASSERT_TRUE(open());
    QStringList bar;
    for (QAction* action : editor->ToolBar1->actions())
        bar << (action->isSeparator() ? QStringLiteral("-") : action->text());
    // Takes the entries at positions 3 to 6, so an action added or removed before them shifts the
    // slice and fails the test even if the moves themselves are unchanged.
    EXPECT_EQ(bar.mid(3, 4), (QStringList{"-", "Flytt fram", "Flytt bakover", "Flytt til tydingsbolk"}));
    EXPECT_EQ(editor->ActionFlyttFramover->toolTip(), QStringLiteral("Flytt noden framover"));
    EXPECT_EQ(editor->ActionFlyttBakover->toolTip(), QStringLiteral("Flytt noden bakover"));
    QStringList menu;
    for (QAction* action : editor->PopupMenuRedigerArtikkel->actions())
        menu << (action->isSeparator() ? QStringLiteral("-") : action->text());
    const int at = menu.indexOf(QStringLiteral("Flytt til tydingsbolk"));
    // indexOf gives -1 for a missing entry, and the slice below starts one place before the entry,
    // so the position must be at least 1.
    ASSERT_GT(at, 0);
    EXPECT_EQ(menu.mid(at - 1, 5), (QStringList{"-", "Flytt til tydingsbolk", "-", "Normaliser heimfestingsliste", "-"}));
    // The one-place move forward belongs to the tool bar; the tree menu offers the move to another
    // sense block instead.
    EXPECT_FALSE(menu.contains(QStringLiteral("Flytt fram")));
}

TEST_F(BrimlexFlytt, AMovedTextStaysFocusedAtItsNewPlaceAndTheSenseBlockEditorFollows) {
    ASSERT_TRUE(open());
    const Node sense = showBlad();
    ASSERT_TRUE(sense);
    focus(childWithId(sense, QStringLiteral("9712")));
    trigger(editor->ActionFlyttFramover);
    // Sense 1 starts as 9711, 9712, 9713, 9714, definitions before examples. Moving 9712 one place
    // forward swaps the first two; children after the fourth are left out of the comparison.
    EXPECT_EQ(childIds(sense).mid(0, 4), (QStringList{"9712", "9711", "9713", "9714"}));
    // The focus is compared by id, since a move may load the children again and put new node
    // objects in place of the old ones.
    EXPECT_EQ(focused()->GetID(), QStringLiteral("9712"));
    EXPECT_TRUE(focused()->GetSelected());
    EXPECT_TRUE(sense->GetExpanded());
    EXPECT_EQ(texts(9701, 0), QStringLiteral("9712,9711"));
    // The sense-block sub-editor binds the block above a focused text.
    EXPECT_EQ(editor->SubDefinisjon()->GetTreeNode(), sense);

    // Moving back restores 9711, 9712, which the checks on the examples below take as their
    // starting order.
    trigger(editor->ActionFlyttBakover);
    EXPECT_EQ(texts(9701, 0), QStringLiteral("9711,9712"));
    EXPECT_EQ(focused()->GetID(), QStringLiteral("9712"));

    // An example moves among the examples only; the definitions keep their order.
    focus(childWithId(sense, QStringLiteral("9714")));
    // The examples start as 9713, 9714, so the second one goes to the front of its own list and
    // does not pass the definitions that stand before it in the tree.
    trigger(editor->ActionFlyttFramover);
    EXPECT_EQ(texts(9701, 1), QStringLiteral("9714,9713"));
    EXPECT_EQ(texts(9701, 0), QStringLiteral("9711,9712"));
    EXPECT_EQ(focused()->GetID(), QStringLiteral("9714"));

    // At the front nothing changes and nothing is shown.
    testsupport::MessageRecorder boxes;
    // 9714 is already the first example, yet trigger() requires the action to be enabled: the
    // enable rule does not depend on the place in the list.
    trigger(editor->ActionFlyttFramover);
    EXPECT_EQ(texts(9701, 1), QStringLiteral("9714,9713"));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'\n').toStdString();

    // Only the editor's transaction sees it.
    EXPECT_EQ(caption(QStringLiteral("select string_agg(tyding_id::text, ',' order by rekkefolge) from zyl_leks_brimlex.tyding"
                                     " where definisjon_id = 9701 and er_sitat = 1")),
              QStringLiteral("9713,9714"));
}

TEST_F(BrimlexFlytt, AnEditNotYetPostedIsStoredBeforeTheMove) {
    ASSERT_TRUE(open());
    showBlad();
    const Node headword = findBelow(editor->ArticleNode(), BrimlexNode::Lemma);
    ASSERT_TRUE(headword);
    focus(headword);
    // The headword is focused before its data set is used, and the data set must be active before
    // edit() can put the row in edit mode.
    platform::DataSet* lemmas = editor->SubLemma()->DataSetLemma;
    ASSERT_TRUE(lemmas->isActive());
    // No post follows the new value, so it stays in the data set's buffer. When the query below
    // finds "(a)", the move itself must have stored it.
    lemmas->edit();
    lemmas->fieldByName(QStringLiteral("VOKALPARENTES"))->setAsString(QStringLiteral("(a)"));
    // The only headword: the move changes no order, yet the edit reaches the database.
    trigger(editor->ActionFlyttFramover);
    EXPECT_EQ(editorSession()->execute(QStringLiteral("select vokalparentes from zyl_leks_brimlex.lemma where lemma_id = 970")).text(0, 0),
              QStringLiteral("(a)"));
    EXPECT_EQ(focused()->GetID(), headword->GetID());
}

TEST_F(BrimlexFlytt, AttestationsAndBracketPartsMoveInTheirOwnLists) {
    ASSERT_TRUE(open());
    const Node sense = showBlad();
    ASSERT_TRUE(sense);
    const Node first = childWithId(sense, QStringLiteral("9711"));
    const Node group = findBelow(first, BrimlexNode::TydingstekstBelegg);
    ASSERT_TRUE(group);
    // The children must be loaded before their ids are read. These are attestation ids, although
    // 9711 and 9712 are also the ids of the two definition texts: ids are unique just within one
    // kind of part.
    group->LoadChildrenIfNeeded();
    ASSERT_EQ(childIds(group), (QStringList{"9711", "9712"}));
    focus(group->GetChild(1));
    // The rule is found by the group here: TYDING_ID is 9711, the grandparent, and REF_ID is 9712,
    // the focused attestation.
    trigger(editor->ActionFlyttFramover);
    EXPECT_EQ(childIds(group), (QStringList{"9712", "9711"}));
    EXPECT_EQ(focused()->GetID(), QStringLiteral("9712"));

    const Node pronunciation = childWithId(findBelow(editor->ArticleNode(), BrimlexNode::HPUttaleRot), QStringLiteral("971"));
    ASSERT_TRUE(pronunciation);
    // The parent is fetched before the move, because the pronunciation's node may be replaced by
    // it. This move goes by node type, with the parent's id passed as ARTIKKEL_ID.
    const Node root = pronunciation->GetParent();
    focus(pronunciation);
    trigger(editor->ActionFlyttFramover);
    EXPECT_EQ(childIds(root), (QStringList{"971", "970"}));
    EXPECT_EQ(focused()->GetID(), QStringLiteral("971"));
}

TEST_F(BrimlexFlytt, AnAttestationOfAnotherKindOfGroupCallsNothingButIsFocusedAgain) {
    ASSERT_TRUE(open());
    // A literature source of "bok" 1's first text with an attestation in it.
    editor->ShowObject(QStringLiteral("1"), {});
    // The attestation group of a text's literature source is not among the groups in the rule
    // table, so there is no procedure to call for it.
    const Node source = findBelow(editor->ArticleNode(), BrimlexNode::TydingstekstKjldAndreLitttilv);
    ASSERT_TRUE(source);
    // The row is inserted in the editor's own session, so the tree can read it at once and the
    // rollback removes it. BIBL_ID from the node's properties ties it to this source.
    editorSession()->execute(QStringLiteral("insert into zyl_leks_brimlex.v_def_tyding_litt_belegg"
                                            " (tyding_id, bibl_id, ref_id, ref_tabell_id, ref_objekt, rekkefolge)"
                                            " values (1001, %1, nextval('zyl_leks_brimlex.seq_belegg_refid'), 1200, '1872', 0)")
                                 .arg(source->GetProperties()->GetValue(QStringLiteral("BIBL_ID")).toString()));
    // The tree was read before the insert, so the source has to be loaded again for the new
    // attestation to appear.
    source->Reload();
    const Node attestation = findBelow(source, BrimlexNode::Belegg);
    ASSERT_TRUE(attestation);
    // The id is kept because the node object does not survive the move; the last two checks rely
    // on that, with the same id but another object.
    const QString id = attestation->GetID();
    focus(attestation);
    EXPECT_TRUE(settlesEnabled(editor->ActionFlyttBakover));
    // The recorder starts after the first focus has settled, so what it collects comes from the
    // move and the focusing that follows it.
    testsupport::MessageRecorder boxes;
    trigger(editor->ActionFlyttBakover);
    // Focused again, the slip goes to "Tilvising", where slips have no viewer yet.
    QStringList said = boxes.texts();
    // Takes out every copy of this text, however many there are, so any other message still fails
    // the test.
    said.removeAll(QStringLiteral("Unknown viewer"));
    EXPECT_TRUE(said.isEmpty()) << said.join(u'\n').toStdString();
    EXPECT_EQ(focused()->GetID(), id);
    EXPECT_NE(focused(), attestation); // the group was loaded again
}

} // namespace
} // namespace brimlextest
