// Creating and deleting parts of "bok" from the tree, as demo in the editor's
// transaction; the deletion of a whole article commits, on an article the test makes.

#include "BrimlexEditorTestSupport.h"
#include "foundation/ZylMessageDlg.h"
#include "foundation/ZylSuppressedMessages.h"
#include "platform/DatabaseError.h"
#include "platform/Exception.h"
#include "platform/Session.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubArtikkel.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubLemma.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubSorterar.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexNyArtikkelDialog.h"

#include <QAction>
#include <QLineEdit>
#include <QToolBar>

using namespace brimlextest;

namespace {

// The tests share one open transaction per editor. inEditor reads through the editor's session and
// therefore sees rows that are not yet committed, which is how a pending sense can be checked
// before any commit.
class BrimlexTreeParts : public EditorTest {
protected:
    // Rolls back what a test left pending before the base class tears down. With no article shown
    // there is nothing to undo, as after the deletion of a whole article. The null check covers a
    // test that ended before it had an editor.
    void TearDown() override {
        if (editor && !editor->CurrentObjectID().isEmpty())
            editor->Rollback();
        EditorTest::TearDown();
    }
    void openBok() {
        ASSERT_TRUE(open());
        editor->ShowObject(QStringLiteral("1"), {});
        // Keeps the "Tydingar" node of "bok" in the fixture, where the tests look up its senses
        // and focus it for "Ny tyding".
        senses = findBelow(editor->ArticleNode(), BrimlexNode::Definisjonar);
        ASSERT_TRUE(senses);
    }
    // Gives the first column of the first row as text. No row and an SQL null both give a null
    // string, so an expected "0" or "1" fails on a missing row instead of matching it.
    QString inEditor(const QString& sql) {
        const platform::PgResult r = editorSession()->execute(sql);
        return r.rowCount() == 0 || r.valueIsNull(0, 0) ? QString() : r.text(0, 0);
    }
    // Focuses the node first, since the actions are judged by the focused node, and then updates
    // them at once instead of waiting for idle time. The node stays focused afterwards, so a
    // following trigger() works on it and further isEnabled() calls can be read without another
    // update.
    bool enabledOn(QAction* action, const Node& node) {
        editor->GetTreeview()->SetFocusedNode(node);
        editor->UpdateTreeActions();
        return action->isEnabled();
    }
    // "Nytt underoppslag" through the new-article dialog, with the headword.
    void newSubEntry(const QString& headword) {
        // Registered before the action runs, because the modal dialog holds up the caller until it
        // is closed. The headword is captured by value, as the lambda runs later, from inside the
        // dialog's own event loop.
        testsupport::inNextModal([headword](QWidget* widget) {
            auto* dialog = qobject_cast<TZylLeksBrimlexNyArtikkelDialog*>(widget);
            ASSERT_TRUE(dialog);
            dialog->findChild<QLineEdit*>(QStringLiteral("EditOppslagsform"))->setText(headword);
            dialog->OkAction()->trigger();
        });
        editor->ActionNyttUnderoppslagExecute();
    }

    // A committed article of its own with the headword, found in the list and shown, a
    // new sense block of it pending and the article's node focused; gives their ids.
    void showNewArticleWithPendingSense(const QString& headword, QString& id, QString& pending) {
        // Opens the editor on "bok" first, so that there is an editor to create the new article
        // with. The results go out through id and pending because the ASSERT macros need a
        // function that returns void.
        openBok();
        id = editor->CreateArticle(QStringLiteral("NORMALARTIKKEL"), headword, 0, 0);
        ASSERT_FALSE(id.isEmpty());
        // After this the article is stored for good and the rollback in TearDown no longer removes
        // it. Both tests that use this helper therefore end by deleting it with a delete that
        // commits.
        editor->Commit();
        search(QStringLiteral("ORD"), headword);
        // Exactly one hit is required, since the next line focuses row 0 without looking at what
        // it holds.
        ASSERT_EQ(listedIds(), QStringList{id});
        focusRow(0);
        ASSERT_EQ(editor->CurrentObjectID(), id);
        const Node articleSenses = findBelow(editor->ArticleNode(), BrimlexNode::Definisjonar);
        ASSERT_TRUE(enabledOn(editor->ActionNyTyding, articleSenses));
        editor->ActionNyTyding->trigger();
        // "Ny tyding" leaves the new sense focused, so its id is read from the focused node. This
        // has to happen before the focus goes back to the article.
        pending = focused()->GetID();
        // "Slett" works on the focused node. With the focus left on the new sense, the callers
        // would delete that sense and not the article.
        editor->GetTreeview()->SetFocusedNode(editor->ArticleNode());
    }

    // Stays valid while senses are added below it, but its children do not: a reload replaces
    // them, so they have to be fetched from it again by id.
    Node senses;
};

// One long run in a single transaction, where the later steps build on the earlier ones: a third
// sense, a sub-sense in it, a fourth sense, a sub-entry in that one, and then the deletion of the
// last two.
TEST_F(BrimlexTreeParts, NewSensesSubSensesAndSubEntriesFollowTheRules) {
    openBok();
    const struct {
        QAction* action;
        const char* caption;
        const char* tip;
        const char* status;
    } texts[] = {
        {editor->ActionNyTyding, "Ny tyding", "Ny tyding", "Opprett ny tyding"},
        {editor->ActionNyUndertyding, "Ny undertyding", "Ny undertyding", "Ny undertyding"},
        {editor->ActionNyttUnderoppslag, "Nytt underoppslag", "Nytt underoppslag", "Nytt underoppslag"},
        {editor->ActionSlettFraTre, "Slett", "Slett", "Slett objekt"},
    };
    for (const auto& t : texts) {
        EXPECT_EQ(t.action->text(), QString::fromUtf8(t.caption));
        EXPECT_EQ(t.action->toolTip(), QString::fromUtf8(t.tip));
        EXPECT_EQ(t.action->statusTip(), QString::fromUtf8(t.status));
    }
    // The bar goes on with the moves and the status button.
    EXPECT_EQ(editor->ToolBar1->actions().mid(0, 3),
              (QList<QAction*>{editor->ActionNyTyding, editor->ActionNyUndertyding, editor->ActionNyttUnderoppslag}));
    // "Ny tyding" on "Tydingar": sense 3, last and focused, both counts one higher.
    ASSERT_TRUE(enabledOn(editor->ActionNyTyding, senses));
    // Still judged on "Tydingar", which enabledOn focused on the line before: a sub-sense needs a
    // sense to go into, not the list of senses.
    EXPECT_FALSE(editor->ActionNyUndertyding->isEnabled());
    // Read before the trigger so that the change can be measured. "bok" starts with 2 senses, so
    // the property goes from 2 to 3 and the new sense gets number 3.
    const int blocks = senses->GetProperties()->GetValue(QStringLiteral("TAL_TYDINGAR")).toInt();
    editor->ActionNyTyding->trigger();
    const Node third = focused();
    ASSERT_TRUE(isA(third, BrimlexNode::Definisjon));
    EXPECT_EQ(third, senses->GetChild(senses->GetChildCount() - 1));
    EXPECT_EQ(inEditor("select fullt_defnr from zyl_leks_brimlex.v_definisjonsdel where definisjon_id = "
                       + third->GetID().toUtf8()),
              QStringLiteral("3"));
    EXPECT_EQ(senses->GetProperties()->GetValue(QStringLiteral("TAL_TYDINGAR")).toInt(), blocks + 1);
    EXPECT_EQ(frontTab(), QStringLiteral("Tydingsbolk"));
    // The reload made the senses' nodes anew.
    const Node first = childWithId(senses, QStringLiteral("101"));
    ASSERT_TRUE(first);

    // Each row gives a node, the read-only state and the four expected answers. The new sense
    // stands there twice with only readOnly changed, which shows that it is the read-only state,
    // and not the node, that switches its four actions off.
    const struct {
        const char* name;
        Node node;
        bool readOnly;
        bool nyTyding, nyUndertyding, nyttUnderoppslag, slett;
    } rules[] = {
        {"the senses", senses, false, true, false, false, false},
        {"a sense with texts", first, false, true, false, false, true},
        {"the new sense", third, false, true, true, true, true},
        {"the article", editor->ArticleNode(), false, false, false, false, true},
        {"read-only", third, true, false, false, false, false},
    };
    for (const auto& r : rules) {
        SCOPED_TRACE(r.name);
        // Set before enabledOn, since the actions are worked out again there; a change made
        // afterwards would not show in the four checks.
        editor->SetReadOnlyAll(r.readOnly);
        // This call focuses the node and updates the actions. The three checks after it read the
        // results of that same update, so this one has to stay first.
        EXPECT_EQ(enabledOn(editor->ActionNyTyding, r.node), r.nyTyding);
        EXPECT_EQ(editor->ActionNyUndertyding->isEnabled(), r.nyUndertyding);
        EXPECT_EQ(editor->ActionNyttUnderoppslag->isEnabled(), r.nyttUnderoppslag);
        EXPECT_EQ(editor->ActionSlettFraTre->isEnabled(), r.slett);
    }
    // The last row of the table leaves the editor read-only, and in that state the steps below
    // would find their actions disabled.
    editor->SetReadOnlyAll(false);

    // A sub-sense: then neither below it nor a second sub-entry level.
    ASSERT_TRUE(enabledOn(editor->ActionNyUndertyding, third));
    editor->ActionNyUndertyding->trigger();
    const Node subSense = focused();
    // The sub-sense is a sense node like the others and is told apart by its TYPE property, not by
    // its node type.
    EXPECT_EQ(subSense->GetProperties()->GetValue(QStringLiteral("TYPE")).toString(), QStringLiteral("UNDERTYDING"));
    EXPECT_FALSE(enabledOn(editor->ActionNyUndertyding, subSense));
    EXPECT_FALSE(enabledOn(editor->ActionNyTyding, third)) << "a sense with sub-senses takes no sense";

    // A sub-entry in a new sense: focused, selected, expanded; its senses take one.
    ASSERT_TRUE(enabledOn(editor->ActionNyTyding, senses));
    editor->ActionNyTyding->trigger();
    const Node fourth = focused();
    // The new sense is still focused from the trigger above, so the sub-entry is made inside it.
    newSubEntry(QStringLiteral("bokbind") + suffix());
    const Node subEntry = focused();
    ASSERT_TRUE(isA(subEntry, BrimlexNode::UnderArtikkel));
    EXPECT_TRUE(subEntry->GetSelected());
    EXPECT_TRUE(subEntry->GetExpanded());
    const Node subSenses = findBelow(subEntry, BrimlexNode::Definisjonar);
    ASSERT_TRUE(subSenses);
    ASSERT_TRUE(enabledOn(editor->ActionNyTyding, subSenses));
    editor->ActionNyTyding->trigger();
    const Node subEntrySense = focused();
    EXPECT_FALSE(enabledOn(editor->ActionNyUndertyding, subEntrySense));
    EXPECT_FALSE(enabledOn(editor->ActionNyTyding, subSenses));

    // The database refuses a second sub-entry level: its message, no node, nothing kept.
    const int children = subEntrySense->GetChildCount();
    testsupport::MessageRecorder messages;
    // The enabledOn check above moved the focus to subSenses. Without this line the refused
    // sub-entry would be tried on the wrong node.
    editor->GetTreeview()->SetFocusedNode(subEntrySense);
    newSubEntry(QStringLiteral("x") + suffix());
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts().first().contains(QStringLiteral("Kan ikkje lage underoppslag")));
    EXPECT_EQ(subEntrySense->GetChildCount(), children);

    // "Slett" on the sub-entry and on a sense block.
    const QString subEntryId = subEntry->GetID();
    editor->GetTreeview()->SetFocusedNode(subEntry);
    editor->ActionSlettFraTreExecute();
    EXPECT_EQ(inEditor("select count(*) from zyl_leks_brimlex.v_underartikkel where artikkel_id = " + subEntryId.toUtf8()),
              QStringLiteral("0"));
    EXPECT_FALSE(childWithId(fourth, subEntryId));
    const QString fourthId = fourth->GetID();
    editor->GetTreeview()->SetFocusedNode(fourth);
    editor->ActionSlettFraTreExecute();
    EXPECT_FALSE(childWithId(senses, fourthId));
    // After the deletion the focus has moved up to the parent of the deleted sense, so it does not
    // rest on a node that no longer exists.
    EXPECT_EQ(focused(), senses);
}

// Takes three kinds of reference through "Slett": the headword's link to a metadictionary article,
// an inflection and an attestation. What is deleted here stays in the editor's transaction and is
// undone by TearDown.
TEST_F(BrimlexTreeParts, ReferencesAreDeletedByTheirStatement) {
    ASSERT_TRUE(open());
    // Inserted through the editor's own session, so that the tree can read the rows without a
    // commit, and before ShowObject, so that they are there when the tree loads. Both belong to
    // text 1001, which the two-row case below relies on.
    editorSession()->execute(QStringLiteral(
        "insert into zyl_leks_brimlex.v_def_tyding_belegg (tyding_id, ref_id, ref_tabell_id, ref_objekt) values "
        "(1001, 9001, 1200, '1873'), (1001, 9002, 1200, '1874')"));
    editor->ShowObject(QStringLiteral("1"), {});
    const Node lemma = findBelow(editor->ArticleNode(), BrimlexNode::Lemma);
    const Node metaLink = findBelow(lemma, BrimlexNode::Metaordboksartikkel);
    ASSERT_TRUE(metaLink);
    editor->GetTreeview()->SetFocusedNode(metaLink);
    editor->ActionSlettFraTreExecute();
    EXPECT_EQ(inEditor("select count(*) from zyl_leks_brimlex.v_lemma_metaordboka where lemma_id = 1"),
              QStringLiteral("0"));
    // The row being gone is not enough; the tree has to drop the node as well.
    EXPECT_FALSE(findBelow(lemma, BrimlexNode::Metaordboksartikkel));

    // An inflection goes through the headword sub-editor, which owns its row.
    const Node grammar = findBelow(lemma, BrimlexNode::Grammatikk);
    ASSERT_TRUE(grammar);
    // Children are loaded on demand, so they are brought in before they are counted.
    grammar->LoadChildrenIfNeeded();
    const int inflections = grammar->GetChildCount();
    ASSERT_GT(inflections, 0);
    const Node inflection = grammar->GetChild(0);
    editor->GetTreeview()->SetFocusedNode(inflection);
    // The sub-editor follows the focus at idle time. "Slett" on an inflection uses the row the
    // sub-editor stands on, so the test waits until that is this node; triggering earlier could
    // meet the previous row.
    ASSERT_TRUE(QTest::qWaitFor([&] { return afterIdle([&] { return editor->SubLemma()->GetTreeNode() == inflection; }); }, testsupport::kPatienceMs));
    ASSERT_TRUE(enabledOn(editor->ActionSlettFraTre, inflection));
    editor->ActionSlettFraTre->trigger();
    EXPECT_EQ(grammar->GetChildCount(), inflections - 1);

    // By DELETE_QUERY; one deleting two rows, or none at all, is refused and rolled back.
    const Node text = childWithId(findBelow(editor->ArticleNode(), BrimlexNode::Definisjon), QStringLiteral("1001"));
    const Node group = findBelow(text, BrimlexNode::TydingstekstBelegg);
    ASSERT_TRUE(group);
    // As with the inflections, the group has to load before its two attestations can be counted
    // and picked by index.
    group->LoadChildrenIfNeeded();
    ASSERT_EQ(group->GetChildCount(), 2);
    // In this test the name second means a node and hides the inherited session of the same name
    // that another test uses to hold a lock.
    const Node second = group->GetChild(1);
    // The replaced statement selects by text id alone, so it hits both 9001 and 9002. That gives
    // the "2 rader" in the expected message.
    second->GetProperties()->SetValue(QStringLiteral("DELETE_QUERY"),
                                      QStringLiteral("delete from v_def_tyding_belegg where tyding_id = 1001"));
    EXPECT_TRUE(RaisedMessageOrEmpty([&] { editor->DeleteReference(second); })
                    .contains(QStringLiteral("Forsøk å slette eit belegg, men 2 rader ble sletta")));
    // "blad"'s first text (9711) has attestations of its own.
    EXPECT_EQ(inEditor("select count(*) from zyl_leks_brimlex.v_def_tyding_belegg where tyding_id <> 9711"), QStringLiteral("2"));
    // With no statement at all the refusal comes with a message of its own, not with a row count.
    second->GetProperties()->SetValue(QStringLiteral("DELETE_QUERY"), QVariant());
    EXPECT_TRUE(RaisedMessageOrEmpty([&] { editor->DeleteReference(second); })
                    .contains(QStringLiteral("Finner ikkje slettekommando for belegg")));
    // This node still has the statement it was loaded with. It removes '1873' alone, so the
    // aggregate below comes out as the single value "1874".
    const Node first = group->GetChild(0);
    ASSERT_TRUE(enabledOn(editor->ActionSlettFraTre, first));
    editor->ActionSlettFraTre->trigger();
    EXPECT_EQ(inEditor("select string_agg(ref_objekt, ',') from zyl_leks_brimlex.v_def_tyding_belegg where tyding_id <> 9711"),
              QStringLiteral("1874"));
    EXPECT_EQ(group->GetChildCount(), 1);
}

TEST_F(BrimlexTreeParts, TheWholeArticleGoesAfterAskingAndCommitsAtOnce) {
    // Shown from the list; an unsaved change, made before the delete, is committed with it.
    QString id, pending;
    // An ASSERT inside the helper leaves only the helper. This wrapper stops the test too, which
    // would otherwise go on with an empty id and build broken SQL from it.
    ASSERT_NO_FATAL_FAILURE(showNewArticleWithPendingSense(QStringLiteral("prøveord") + suffix(), id, pending));

    testsupport::MessageRecorder messages;
    // The answer has to be queued before the action, since the box opens and is answered inside
    // the call. With "&Avbryt" the box is shown once and the article stays.
    messages.answerNext(QStringLiteral("&Avbryt"));
    editor->ActionSlettFraTreExecute();
    ASSERT_EQ(messages.messages().size(), 1);
    EXPECT_EQ(messages.messages().first().caption, QStringLiteral("Slett artikkel"));
    EXPECT_EQ(caption("select count(*) from zyl_leks_brimlex.artikkel where artikkel_id = " + id.toUtf8()),
              QStringLiteral("1"));

    messages.answerNext(QStringLiteral("&Slett"));
    editor->ActionSlettFraTreExecute();
    EXPECT_EQ(caption("select count(*) from zyl_leks_brimlex.artikkel where artikkel_id = " + id.toUtf8()),
              QStringLiteral("0"));
    // The pending sense must not outlive its article, so the base table is asked for it by the id
    // noted earlier.
    EXPECT_EQ(caption("select count(*) from zyl_leks_brimlex.definisjonsdel where definisjon_id = " + pending.toUtf8()),
              QStringLiteral("0"));
    EXPECT_TRUE(editor->CurrentObjectID().isEmpty());
    // The tree is left empty and does not move on to another article from the list.
    EXPECT_EQ(editor->RootNode()->GetChildCount(), 0);
    EXPECT_FALSE(listedIds().contains(id));
    // Nor does the header or the sorters keep the deleted article.
    EXPECT_TRUE(editor->SubArtikkel()->GetArtikkelId().isEmpty());
    EXPECT_FALSE(editor->SubArtikkel()->DataSetArtikkel->isActive());
    EXPECT_EQ(editor->SubSorterar()->GetArtikkelId(), 0);
}

// Uses one article for two deletes: the first fails on a lock held by the second session, the
// other succeeds with a remembered answer and thereby also clears the article away.
TEST_F(BrimlexTreeParts, ARememberedAnswerDeletesWithoutAskingAndALockedRowWaitsOnlySoLong) {
    QString id, pending;
    ASSERT_NO_FATAL_FAILURE(showNewArticleWithPendingSense(QStringLiteral("låst") + suffix(), id, pending));

    // A row of the article held by another session: the delete gives up with the lock
    // time-out and is rolled back alone; the article and the pending change stay.
    second->execute(QStringLiteral("update zyl_leks_brimlex.artikkel set artikkeltype = artikkeltype "
                                   "where artikkel_id = %1").arg(id));
    testsupport::MessageRecorder messages;
    messages.answerNext(QStringLiteral("&Slett"));
    // Stays null when nothing is thrown, so a delete that wrongly succeeds fails the comparison
    // below.
    QString state;
    try {
        editor->ActionSlettFraTreExecute();
    } catch (const platform::DatabaseError& e) {
        state = e.sqlState();
    }
    // 55P03 is PostgreSQL's lock_not_available, so the delete stopped on the lock and not on some
    // other database error.
    EXPECT_EQ(state, QStringLiteral("55P03"));
    // Lets go of the row lock. The update set the column to its own value, so holding the lock was
    // its whole effect; without the rollback the second delete would meet the same lock.
    second->rollback();
    EXPECT_EQ(editor->CurrentObjectID(), id);
    // Asked through the editor's session. A rollback of the whole transaction would have taken the
    // uncommitted sense along and given 0.
    EXPECT_EQ(inEditor("select count(*) from zyl_leks_brimlex.v_definisjonsdel where definisjon_id = "
                       + pending.toUtf8()),
              QStringLiteral("1"));
    EXPECT_EQ(caption("select count(*) from zyl_leks_brimlex.artikkel where artikkel_id = " + id.toUtf8()),
              QStringLiteral("1"));

    // Once "&Slett" is remembered for the box, the next delete asks nothing.
    const QString key = QStringLiteral("\\Software\\ZYL\\HiddenMessages");
    // The signature is put together from the caption, type, text and buttons of the box, so a
    // change of its wording in the editor has to be repeated here.
    ZylSuppressMessage(key, ZylMessageSignature(
                                QStringLiteral("Slett artikkel"), ZylMessageType::Confirmation,
                                QStringLiteral("Vil du slette heile artikkelen? Denne operasjonen kan du ikkje angre "
                                               "i ettertid."),
                                {QStringLiteral("&Slett"), QStringLiteral("&Avbryt")}, 0, 1));
    // The recorder already holds the box from the first delete, so the check compares with the
    // number up to now and not with zero.
    const qsizetype asked = messages.messages().size();
    editor->ActionSlettFraTreExecute();
    // The remembered answer would otherwise outlast this delete and keep the box from later tests
    // that expect to be asked.
    ZylClearSuppressedMessages(key);
    EXPECT_EQ(messages.messages().size(), asked);
    EXPECT_EQ(caption("select count(*) from zyl_leks_brimlex.artikkel where artikkel_id = " + id.toUtf8()),
              QStringLiteral("0"));
    EXPECT_TRUE(editor->CurrentObjectID().isEmpty());
}

// "bok" has references pointing to it, so its deletion is refused even after "&Slett" is answered.
// The new sense is made first to show that the refusal undoes the delete and nothing before it.
TEST_F(BrimlexTreeParts, ARefusedDeleteKeepsTheArticleAndItsPendingChanges) {
    openBok();
    ASSERT_TRUE(enabledOn(editor->ActionNyTyding, senses));
    editor->ActionNyTyding->trigger();
    const QString pending = focused()->GetID();
    editor->GetTreeview()->SetFocusedNode(editor->ArticleNode());
    testsupport::MessageRecorder messages;
    messages.answerNext(QStringLiteral("&Slett"));
    // The refusal reaches the caller as an exception, not as a recorded message box, so its text
    // is caught here.
    EXPECT_TRUE(RaisedMessageOrEmpty([&] { editor->ActionSlettFraTreExecute(); })
                    .contains(QStringLiteral("Kan ikkje slette: 3 tilvisingar peikar hit")));
    EXPECT_EQ(editor->CurrentObjectID(), QStringLiteral("1"));
    EXPECT_EQ(inEditor("select count(*) from zyl_leks_brimlex.v_definisjonsdel where definisjon_id = "
                       + pending.toUtf8()),
              QStringLiteral("1"));
    EXPECT_EQ(caption("select count(*) from zyl_leks_brimlex.artikkel where artikkel_id = 1"), QStringLiteral("1"));
}

TEST_F(BrimlexTreeParts, SlettOnATextRecordGoesThroughTheSenseBlockSubEditor) {
    openBok();
    const Node sense = childWithId(senses, QStringLiteral("101"));
    const Node example = childWithId(sense, QStringLiteral("1002"));
    ASSERT_TRUE(example);
    editor->GetTreeview()->SetFocusedNode(example);
    // The sense block's tab comes to the front at idle time after the focus change. The delete
    // goes through that sub-editor, so the test waits for it before triggering.
    ASSERT_TRUE(QTest::qWaitFor([&] { return afterIdle([&] { return frontTab() == QStringLiteral("Tydingsbolk"); }); }, testsupport::kPatienceMs));
    ASSERT_TRUE(enabledOn(editor->ActionSlettFraTre, example));
    editor->ActionSlettFraTre->trigger();
    // Posts what the sub-editor may still hold, so that the query below reads the final state from
    // the database.
    editor->PostPendingEdits();
    EXPECT_FALSE(childWithId(sense, QStringLiteral("1002")));
    EXPECT_EQ(inEditor("select count(*) from zyl_leks_brimlex.tyding where tyding_id = 1002"), QStringLiteral("0"));
}

} // namespace
