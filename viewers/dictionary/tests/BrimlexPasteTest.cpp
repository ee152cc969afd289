// Copy and paste of references in the article tree of "bok", as demo in the editor's
// transaction, which each test leaves rolled back.

#include "BrimlexEditorTestSupport.h"
#include "foundation/ZYL_Errors.h"
#include "platform/DatabaseError.h"
#include "platform/Exception.h"
#include "schema/ZYL_GraphicSymbols.h"
#include "schema/Fra_MetaTreeview.h"
#include "schema/Zyl_ClipBrd.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "viewers/dictionary/ZYLV_FormZYLLeksBrimlexVelgTrenode.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubDefinisjon.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubHakeparentes.h"

#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

using namespace brimlextest;

namespace {

// Pastes through the editor's public calls and checks the outcome twice, in the tree and in the
// database views. openBok() finds the nodes the tests start from, copyToClipboard() fills the real
// system clipboard, and the focused node then decides where PasteFromClipboardToTreeView() puts
// the references. Rows are read through the editor's own session, because nothing is committed and
// another session would not see them. Where a paste asks for a node, the answer has to be arranged
// with answerVelgNode() before the paste starts.
class BrimlexPaste : public RollingBackEditorTest {
protected:
    void openBok() {
        ASSERT_TRUE(open());
        // Object 1 is the article "bok". Its first sense block and text 1001 are the nodes most
        // tests paste on.
        editor->ShowObject(QStringLiteral("1"), {});
        article = editor->ArticleNode();
        sense = findBelow(article, BrimlexNode::Definisjon);
        text = childWithId(sense, QStringLiteral("1001"));
        ASSERT_TRUE(sense && text);
    }
    // Puts the pairs (table, key) on the clipboard and waits until the kept tables
    // follow.
    void copyToClipboard(const QList<QPair<int, QString>>& objects) {
        TZylTableObjectsClipboardObject clipboard;
        QList<int> tables;
        for (const auto& [table, key] : objects) {
            clipboard.AddObject(table, key);
            // Collects the tables without duplicates in order of first appearance, the form in
            // which the clipboard's tables are reported: two slips of table 1200 give the list
            // {1200}.
            if (!tables.contains(table))
                tables << table;
        }
        clipboard.SaveToClipboard();
        // The list of tables is updated when the clipboard change is noticed, which can come after
        // SaveToClipboard() returns. Without the wait a paste test could still see the tables of
        // the previous copy.
        ASSERT_TRUE(QTest::qWaitFor([&] { return ZylClipboardTableIds() == tables; }, testsupport::kPatienceMs));
    }
    // Must use the editor's session to see its uncommitted rows. No row and NULL both give an
    // empty string, so an owner without references reads as empty.
    QString inEditor(const QString& sql) {
        const platform::PgResult r = editorSession()->execute(sql);
        return r.rowCount() == 0 || r.valueIsNull(0, 0) ? QString() : r.text(0, 0);
    }
    // Writes the references as "table:key" in their stored order, for example
    // "1200:1873,1200:1875", so one comparison covers content, order and number.
    QString references(const char* view, const QString& owner) {
        return inEditor(QStringLiteral("select string_agg(ref_tabell_id || ':' || ref_objekt, ',' order by rekkefolge) "
                                       "from zyl_leks_brimlex.%1 where %2")
                            .arg(QString::fromLatin1(view), owner));
    }
    static QStringList childCaptions(const Node& node) {
        QStringList captions;
        // Children are loaded on demand, so without this call a node not yet opened could look
        // empty.
        node->LoadChildrenIfNeeded();
        for (int i = 0; i < node->GetChildCount(); ++i)
            captions << node->GetChild(i)->GetCaption();
        return captions;
    }
    // Answers "Velg node": the existing row, or a new node of the type with the text.
    static void answerVelgNode(int row, BrimlexNode type = BrimlexNode::Count, const QString& newText = {},
                               QStringList* listed = nullptr) {
        // Only registers the answer; it runs when the dialog appears during the paste. The
        // arguments are captured by value because this function has returned by then, and the list
        // behind the pointer must live until the dialog has been answered.
        testsupport::inNextModal([=](QWidget* widget) {
            auto* dialog = qobject_cast<TZYLLeksBrimlexVelgTrenode*>(widget);
            ASSERT_TRUE(dialog);
            if (listed)
                for (int r = 0; r < dialog->GridExistingNodes->model()->rowCount(); ++r)
                    *listed << dialog->GridExistingNodes->model()->index(r, 1).data().toString();
            // Count stands for "no new node": the row is then selected in the grid, or the dialog
            // is cancelled if the row is negative. With another type the row is ignored.
            if (type == BrimlexNode::Count) {
                if (row < 0) {
                    dialog->ButtonCancel->click();
                    return;
                }
                dialog->GridExistingNodes->selectRow(row);
            } else {
                dialog->RadioButtonCreateNew->setChecked(true);
                // The node types are offered as radio buttons, so the wanted one is found by its
                // display name. If none matches, the dialog keeps the type it had.
                for (QRadioButton* radio : dialog->RadioGroupNodeType->findChildren<QRadioButton*>())
                    if (radio->text() == BrimlexNodeType(type)->GetDisplayName())
                        radio->setChecked(true);
                dialog->EditNewNodeText->setText(newText);
            }
            dialog->ButtonOK->click();
        });
    }

    Node article;
    Node sense;
    Node text;
};

TEST_F(BrimlexPaste, TargetsListsAndThePasteTestFollowTheRules) {
    openBok();
    const Node group = findBelow(text, BrimlexNode::TydingstekstBelegg);
    const Node lemma = findBelow(article, BrimlexNode::Lemma);
    const Node metaLink = findBelow(lemma, BrimlexNode::Metaordboksartikkel);
    const Node crossReference = findBelow(text, BrimlexNode::TydingstekstTilvising);
    const Node pronunciationRoot = findBelow(article, BrimlexNode::HPUttaleRot);
    const Node dialectRoot = findBelow(article, BrimlexNode::HPMaalforeformerRot);
    ASSERT_TRUE(group && lemma && metaLink && crossReference && pronunciationRoot && dialectRoot);
    // The group that holds a text's attestations is no target itself; a paste on it goes to the
    // text above it. A text and a sense block are their own targets.
    EXPECT_EQ(editor->GetPasteTargetNode(group), text);
    EXPECT_EQ(editor->GetPasteTargetNode(text), text);
    EXPECT_EQ(editor->GetPasteTargetNode(sense), sense);
    EXPECT_FALSE(editor->GetPasteTargetNode({}));

    // Each list has the form "#table#table#". Where a node takes two kinds of reference the lists
    // are joined, so "#1200#1500##1000#1001#" means attestations from 1200 or 1500, then cross
    // references to 1000 or 1001.
    const struct {
        const char* name;
        Node node;
        const char* lists;
    } lists[] = {
        {"lemma", lemma, "#1100#"},
        {"meta link", metaLink, "#1100#"},
        {"sense block", sense, "#1200#1500#"},
        {"text: attestations, then cross references", text, "#1200#1500##1000#1001#"},
        {"group of the text", group, "#1200#1500##1000#1001#"},
        {"cross reference", crossReference, "#1000#1001#"},
        {"pronunciations", pronunciationRoot, "#1200#1500#"},
        {"dialect forms: forms, then sources", dialectRoot, "#1200#1500##1200#1500#"},
        {"article", article, ""},
        {"none", {}, ""},
    };
    for (const auto& l : lists)
        EXPECT_EQ(editor->GetPasteableTableIds(l.node), QString::fromUtf8(l.lists)) << l.name;

    // Shows that the table lists alone do not decide. A meta link reports "#1100#" and a cross
    // reference reports "#1000#1001#", yet neither accepts a paste. One supported table is enough
    // on a text: 1100 is not taken there, but 1200 beside it is.
    const struct {
        const char* name;
        QList<QPair<int, QString>> clipboard;
        Node focused;
        bool readOnly;
        bool canPaste;
    } tests[] = {
        {"an article on a text", {{1000, "4"}}, text, false, true},
        {"an article on its sense block", {{1000, "4"}}, sense, false, false},
        {"a slip on the sense block", {{1200, "1873"}}, sense, false, true},
        {"the second table supported", {{1100, "1"}, {1200, "1873"}}, group, false, true},
        {"read-only", {{1200, "1873"}}, text, true, false},
        {"a meta article on the lemma", {{1100, "2"}}, lemma, false, true},
        {"a meta article on a meta link", {{1100, "2"}}, metaLink, false, false},
        {"an article on a cross reference", {{1000, "4"}}, crossReference, false, false},
    };
    for (const auto& t : tests) {
        SCOPED_TRACE(t.name);
        copyToClipboard(t.clipboard);
        // Pasting depends on the focus and on the read-only state, so both are set anew in every
        // round and nothing carries over from the previous case.
        editor->GetTreeview()->SetFocusedNode(t.focused);
        editor->SetReadOnlyAll(t.readOnly);
        EXPECT_EQ(editor->CanPasteToTreeView(), t.canPaste);
    }
    editor->SetReadOnlyAll(false);
    // Something else on the clipboard: nothing to paste.
    QGuiApplication::clipboard()->setText(QStringLiteral("1000#4#"));
    // The text looks like a clipboard line for article 4 but was set as plain text, so it must not
    // count as copied objects.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ZylClipboardTableIds().isEmpty(); }, testsupport::kPatienceMs));
    editor->GetTreeview()->SetFocusedNode(text);
    EXPECT_FALSE(editor->CanPasteToTreeView());
}

TEST_F(BrimlexPaste, ATextTakesCrossReferencesAndAttestationsAndSkipsTheRest) {
    openBok();
    // "lese", a slip, a meta article no text takes, a hostile key, the slip again.
    copyToClipboard({{1000, "4"}, {1200, "1873"}, {1100, "1"}, {1000, "1); drop table x; --"}, {1200, "1875"}});
    editor->GetTreeview()->SetFocusedNode(text);
    // The text already has a cross reference, which is why the expected value below is this string
    // followed by a comma and the new one.
    const QString before = references("v_def_tyding_kryssref", "tyding_id = 1001");
    editor->PasteFromClipboardToTreeView();
    // Of the five objects three are stored: article 4 as a cross reference and the slips 1873 and
    // 1875 as attestations, in clipboard order. The meta article and the malformed key are passed
    // over without stopping the slip that comes after them.
    EXPECT_EQ(references("v_def_tyding_kryssref", "tyding_id = 1001"), before + QStringLiteral(",1000:4"));
    EXPECT_EQ(references("v_def_tyding_belegg", "tyding_id = 1001"), QStringLiteral("1200:1873,1200:1875"));
    EXPECT_EQ(inEditor("select count(*) from zyl_leks_brimlex.v_def_tyding_kryssref where ref_objekt like '1)%'"),
              QStringLiteral("0"));

    // The highest ref_id is the row just written. Looking for its node by that id proves that the
    // tree was given the database's own key.
    const Node crossReference = text->FindChild(inEditor("select max(ref_id) from zyl_leks_brimlex.v_def_tyding_kryssref"),
                                                BrimlexNodeType(BrimlexNode::TydingstekstTilvising), 1, false);
    ASSERT_TRUE(crossReference);
    EXPECT_EQ(crossReference->GetCaption().contains(QStringLiteral("lese")), true) << crossReference->GetCaption().toStdString();
    const zyl::Ref<IZYLGraphicSymbol> articleSymbol = editor->GetMetaData()->GetGraphicSymbolProvider()->FindSymbol(
        QStringLiteral("ObjectType:ZYL_LEKS_BRIMLEX.V_ARTIKKEL"), false);
    // The node carries the symbol of the article it refers to, not one for cross references in
    // general.
    EXPECT_EQ(crossReference->GetGraphicSymbol(), articleSymbol);
    const Node group = findBelow(text, BrimlexNode::TydingstekstBelegg);
    EXPECT_EQ(childCaptions(group), (QStringList{"Setel 1873: ho las i ei gamal bok", "Setel 1875: han las boka til endes"}));
    // The text is opened, so the user sees what was pasted.
    EXPECT_TRUE(text->GetExpanded());

    // The same slip again is refused by the database and skipped without a word.
    copyToClipboard({{1200, "1873"}});
    testsupport::MessageRecorder messages;
    // The refusal must leave the transaction usable as well: the query right after it still reads
    // the two slips.
    editor->PasteFromClipboardToTreeView();
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(references("v_def_tyding_belegg", "tyding_id = 1001"), QStringLiteral("1200:1873,1200:1875"));
    EXPECT_EQ(group->GetChildCount(), 2);

    // Copying the new cross reference and pasting it on the second sense's text.
    editor->GetTreeview()->ClearSelection();
    // The selection was cleared first because copying takes the selected nodes, not the focused
    // one.
    crossReference->SetSelected(true);
    editor->CopyFromTreeViewToClipboard();
    // The node is copied as what it refers to: table 1000, the article, and not as the reference
    // row. That is what makes it possible to paste it elsewhere.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ZylClipboardTableIds() == QList<int>{1000}; }, testsupport::kPatienceMs));
    // The second sense block is a sibling of the first, so it is reached through their common
    // parent.
    const Node secondText = childWithId(childWithId(sense->GetParent(), QStringLiteral("102")), QStringLiteral("1003"));
    ASSERT_TRUE(secondText);
    editor->GetTreeview()->SetFocusedNode(secondText);
    editor->PasteFromClipboardToTreeView();
    EXPECT_EQ(references("v_def_tyding_kryssref", "tyding_id = 1003"), QStringLiteral("1000:4"));
}

TEST_F(BrimlexPaste, ASenseBlockAsksForTheTextExistingOrNew) {
    openBok();
    // Two slips are copied, but the node is asked for once and then takes both.
    copyToClipboard({{1200, "1873"}, {1200, "1874"}});
    editor->GetTreeview()->SetFocusedNode(sense);

    // Cancelled: nothing written, nothing said.
    QStringList listed;
    answerVelgNode(-1, BrimlexNode::Count, {}, &listed);
    testsupport::MessageRecorder messages;
    // Cancelling leaves the paste with EAbort, the exception that ends an action without a
    // message; the recorder checks that no box came up.
    EXPECT_THROW(editor->PasteFromClipboardToTreeView(), EAbort);
    // The dialog offers the two texts the sense block already has, and row 1 of them is the
    // example 1002 chosen next.
    EXPECT_EQ(listed.size(), 2);
    // "blad"'s first text (9711) has attestations of its own.
    EXPECT_EQ(inEditor("select count(*) from zyl_leks_brimlex.v_def_tyding_belegg where tyding_id <> 9711"), QStringLiteral("0"));

    // The example chosen; it takes the focus.
    answerVelgNode(1);
    editor->PasteFromClipboardToTreeView();
    // Both slips go to the chosen text, in the order they were copied.
    EXPECT_EQ(references("v_def_tyding_belegg", "tyding_id = 1002"), QStringLiteral("1200:1873,1200:1874"));

    EXPECT_EQ(focused()->GetID(), QStringLiteral("1002"));

    // A new example: focused, in the sense-block sub-editor, both slips below it.
    editor->GetTreeview()->SetFocusedNode(sense);
    // The row is without meaning here, as a type is given and the dialog is told to create a node.
    answerVelgNode(0, BrimlexNode::Dome, QStringLiteral("ho las boka"));
    editor->PasteFromClipboardToTreeView();
    // The new example has the highest id under sense block 101. It is fetched from the database
    // and then compared with the focused node.
    const QString example = inEditor("select max(tyding_id) from zyl_leks_brimlex.v_def_doeme where definisjon_id = 101");
    EXPECT_EQ(inEditor("select tydingstekst from zyl_leks_brimlex.v_def_doeme where tyding_id = " + example.toUtf8()),
              QStringLiteral("ho las boka"));
    EXPECT_EQ(references("v_def_tyding_belegg", "tyding_id = " + example), QStringLiteral("1200:1873,1200:1874"));
    EXPECT_EQ(focused()->GetID(), example);
    EXPECT_TRUE(isA(focused(), BrimlexNode::Dome));
    EXPECT_EQ(frontTab(), QStringLiteral("Tydingsbolk"));
    EXPECT_EQ(childCaptions(findBelow(focused(), BrimlexNode::TydingstekstBelegg)).size(), 2);
    // The recorder has been listening since the cancelled paste, so this covers all three rounds.
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(BrimlexPaste, BracketPartsTakeAttestationsAndMakeTheirForms) {
    openBok();
    const Node dialectRoot = findBelow(article, BrimlexNode::HPMaalforeformerRot);
    ASSERT_TRUE(dialectRoot);
    copyToClipboard({{1200, "1873"}, {1200, "1874"}});
    editor->GetTreeview()->SetFocusedNode(dialectRoot);
    QStringList listed;
    // The dialect forms are the parent of several levels, so pasting slips there asks for a form:
    // an existing one such as "bauk", or here a new one with the text "bokje".
    answerVelgNode(0, BrimlexNode::HPMaalforeformForm, QStringLiteral("bokje"), &listed);
    editor->PasteFromClipboardToTreeView();
    ASSERT_FALSE(listed.isEmpty());
    EXPECT_EQ(listed.first(), QStringLiteral("bauk"));
    const QString form = inEditor("select max(mf_form_id) from zyl_leks_brimlex.v_hp_maalfoere_form");
    // A form belongs to a sub-category, which belongs to an introduction. The paste had to make
    // both, and "bokje//" shows that they were left without text.
    EXPECT_EQ(inEditor("select form || '/' || coalesce(u.underkategori, '') || '/' || coalesce(m.innleiingstekst, '') "
                       "from zyl_leks_brimlex.v_hp_maalfoere_form f join zyl_leks_brimlex.v_hp_maalfoere_underkategori u "
                       "using (mf_ukat_id) join zyl_leks_brimlex.v_hp_maalfoere m using (mf_id) where f.mf_form_id = "
                       + form.toUtf8()),
              QStringLiteral("bokje//"));
    // The slips hang on the form itself, not on the introduction or the sub-category above it.
    EXPECT_EQ(references("v_hp_maalfoere_form_belegg", "del_id = '" + form + "'"), QStringLiteral("1200:1873,1200:1874"));
    EXPECT_TRUE(isA(focused(), BrimlexNode::HPMaalforeformForm));
    EXPECT_EQ(childCaptions(findBelow(focused(), BrimlexNode::HPMaalforeformFormBelegg)).size(), 2);
    // The bracket-part sub-editor shows the new form, read once its list is refreshed.
    EXPECT_EQ(frontTab(), QStringLiteral("Hakeparentes"));
    // Three things must agree after the paste: the tab in front, the page within it and the
    // current record. The user can then go on editing the form that was just made.
    EXPECT_EQ(editor->SubHakeparentes()->PageControl->currentWidget(), editor->SubHakeparentes()->TSMaalfoereformar);
    EXPECT_EQ(editor->SubHakeparentes()->DataSetMaalfoereForm->fieldByName(QStringLiteral("MF_FORM_ID"))->asString(), form);
    EXPECT_EQ(editor->SubHakeparentes()->DataSetMaalfoereForm->fieldByName(QStringLiteral("FORM"))->asString(),
              QStringLiteral("bokje"));

    // The same slip on a pronunciation: the database's refusal ends the paste, the
    // first stays.
    const Node pronunciation = findBelow(article, BrimlexNode::HPUttale);
    ASSERT_TRUE(pronunciation);
    // One slip given twice: the first goes in and the second violates the database's rule. Unlike
    // on a text, where such a refusal is skipped, the error here comes out to the caller.
    copyToClipboard({{1200, "1875"}, {1200, "1875"}});
    editor->GetTreeview()->SetFocusedNode(pronunciation);
    EXPECT_THROW(editor->PasteFromClipboardToTreeView(), platform::DatabaseError);
    EXPECT_EQ(references("v_hp_uttale_belegg", "del_id = '" + pronunciation->GetID() + "'"), QStringLiteral("1200:1875"));

    // A creation that fails takes its nodes and rows back (the introduction and the
    // sub-category went in before the blank form was refused).
    const int children = dialectRoot->GetChildCount();
    // Counted before the attempt, to compare with the count after it: creating a form writes the
    // introduction and the sub-category first, and neither may remain when the form itself is
    // refused.
    const QString introductions = inEditor("select count(*) from zyl_leks_brimlex.v_hp_maalfoere");
    EXPECT_THROW(editor->CreateMaalfoereForm(dialectRoot, QStringLiteral(" ")), platform::DatabaseError);
    EXPECT_EQ(dialectRoot->GetChildCount(), children);
    EXPECT_EQ(inEditor("select count(*) from zyl_leks_brimlex.v_hp_maalfoere"), introductions);
    // A pronunciation is no place for a dialect form, so the call raises an error about the node
    // type.
    EXPECT_TRUE(RaisedMessageOrEmpty([&] { editor->CreateMaalfoereForm(pronunciation, QStringLiteral("x")); })
                    .contains(QStringLiteral("Handterer ikkje denne nodetypen")));
}

TEST_F(BrimlexPaste, TheLemmaTakesEveryObjectUntilOneFails) {
    openBok();
    const Node lemma = findBelow(article, BrimlexNode::Lemma);
    // The order matters: the meta article comes first and is accepted, then the slip, which a
    // lemma cannot refer to.
    copyToClipboard({{1100, "2"}, {1200, "1873"}});
    editor->GetTreeview()->SetFocusedNode(lemma);
    // The database refuses the slip; the paste stops there and the link before it stays.
    EXPECT_TRUE(RaisedMessageOrEmpty([&] { editor->PasteFromClipboardToTreeView(); })
                    .contains(QStringLiteral("Tabell 1200 kan ikkje refererast her")));
    // Link 1100:1 was there from the start and 1100:2 is the one pasted before the error. A
    // failing object does not take back those before it.
    EXPECT_EQ(inEditor("select string_agg(ref_tabell_id || ':' || ref_objekt, ',' order by ref_id) "
                       "from zyl_leks_brimlex.v_lemma_metaordboka where lemma_id = " + lemma->GetID().toUtf8()),
              QStringLiteral("1100:1,1100:2"));
    EXPECT_EQ(childCaptions(lemma).size(), lemma->GetChildCount());

    // A hostile key is refused before anything runs.
    copyToClipboard({{1100, "1); drop table x; --"}});
    // Here the malformed key raises an error, while a paste on a text passes over such a key in
    // silence.
    EXPECT_NE(RaisedMessageOrEmpty([&] { editor->PasteFromClipboardToTreeView(); }).indexOf(QStringLiteral("Ugyldig")), -1);
}

TEST_F(BrimlexPaste, CopyPutsOneLinePerTableAndRefusesNodesWithoutOne) {
    openBok();
    const Node crossReference = findBelow(text, BrimlexNode::TydingstekstTilvising);
    const Node metaLink = findBelow(findBelow(article, BrimlexNode::Lemma), BrimlexNode::Metaordboksartikkel);
    editor->GetTreeview()->ClearSelection();
    crossReference->SetSelected(true);
    // Two nodes that refer to different tables, so the copy has to write one line for each.
    metaLink->SetSelected(true);
    editor->CopyFromTreeViewToClipboard();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ZylClipboardTableIds().size() == 2; }, testsupport::kPatienceMs));
    TZylTableObjectsClipboardObject clipboard;
    clipboard.LoadFromClipboard();
    // A line is the table followed by its keys, each closed by "#": "1000#3#" is article 3 and
    // "1100#1#" is meta article 1.
    EXPECT_EQ(clipboard.Lines(), (QStringList{"1000#3#", "1100#1#"}));

    const Node senses = sense->GetParent();
    // Added to the two nodes still selected. The heading above the sense blocks refers to no
    // object, and a single such node makes the whole copy fail.
    senses->SetSelected(true);
    EXPECT_TRUE(RaisedMessageOrEmpty([&] { editor->CopyFromTreeViewToClipboard(); })
                    .contains(QStringLiteral("Kan ikke klippe ut objekttypen Brimlex#Definisjonar")));
    // Read again from the clipboard: the refused copy must not have replaced the earlier content,
    // not even with the two nodes that could be copied.
    clipboard.LoadFromClipboard();
    EXPECT_EQ(clipboard.Lines(), (QStringList{"1000#3#", "1100#1#"}));
}

TEST_F(BrimlexPaste, TheTreesKeysServeTheTreeOnlyWhileItHasTheFocus) {
    openBok();
    window->show();
    window->activateWindow();
    // Focus and shortcuts work in the active window, so the rest of the test depends on this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, testsupport::kPatienceMs));
    QWidget* control = editor->GetTreeview()->GetControl();
    // Their keys belong to the tree frame and what lies in it.
    for (QAction* action : {editor->ZylActionCopy, editor->ZylActionCut, editor->ZylActionPaste, editor->ActionSlettFraTre}) {
        SCOPED_TRACE(action->text().toStdString());
        // With this context a shortcut works while the focus is in the widget that holds the
        // action or in one of its children. Both checks are therefore needed: the context, and
        // that the action was added to the tree's frame.
        EXPECT_EQ(action->shortcutContext(), Qt::WidgetWithChildrenShortcut);
        EXPECT_TRUE(editor->FraMetaTreeview->actions().contains(action));
    }
    EXPECT_EQ(editor->ZylActionPaste->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    EXPECT_EQ(editor->ActionSlettFraTre->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    EXPECT_TRUE(editor->PopupMenuRedigerArtikkel->actions().contains(editor->ZylActionPaste));

    // The viewer's page in front, as where the user works in the tree.
    for (QWidget* w = editor; w; w = w->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
            tabs->setCurrentWidget(w);
    // A page of a tab widget sits inside an inner stacked widget, hence the two steps up in the
    // loop above. Every tab widget around the editor is switched, since one hidden page would keep
    // the tree from taking the focus.
    ASSERT_TRUE(QTest::qWaitFor([&] { return control->isVisible(); }, testsupport::kPatienceMs));
    editor->GetTreeview()->SetFocusedNode(text);
    copyToClipboard({{1200, "1873"}});
    // Outside the tree "Lim inn" serves nothing.
    QLineEdit outside(window);
    // A child added to a window that is already visible stays hidden until shown, and a hidden
    // field cannot take the focus.
    outside.show();
    outside.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return outside.hasFocus(); }, testsupport::kPatienceMs));
    // Brings the actions up to date with the new focus at once, so the check does not depend on
    // when that would happen by itself.
    editor->UpdateTreeActions();
    EXPECT_FALSE(editor->ZylActionPaste->isEnabled());
    // The clipboard holds a slip that the focused text would accept, so the focus outside the tree
    // is the only reason for nothing to be pasted.
    QTest::keyClick(&outside, Qt::Key_P, Qt::ControlModifier);
    EXPECT_FALSE(afterIdle([&] { return !references("v_def_tyding_belegg", "tyding_id = 1001").isEmpty(); }));

    // In the tree it pastes, once.
    control->setFocus();
    // The action is updated again on each try, because the focus may reach the tree a little
    // later. A shortcut of an action that is still disabled would do nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        editor->UpdateTreeActions();
        return editor->ZylActionPaste->isEnabled();
    }, testsupport::kPatienceMs));
    QTest::keyClick(control, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(references("v_def_tyding_belegg", "tyding_id = 1001"), QStringLiteral("1200:1873"));

    // Ctrl+Delete on the new attestation deletes it.
    const Node group = findBelow(text, BrimlexNode::TydingstekstBelegg);
    // Fatal, since the next step takes the first child.
    ASSERT_EQ(group->GetChildCount(), 1);
    editor->GetTreeview()->SetFocusedNode(group->GetChild(0));
    // The focus moved from the text to the attestation, so the delete action has to be updated
    // before its shortcut is pressed.
    editor->UpdateTreeActions();
    QTest::keyClick(control, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(group->GetChildCount(), 0);
    // The row is gone from the database too, not just the node from the tree.
    EXPECT_EQ(references("v_def_tyding_belegg", "tyding_id = 1001"), QString());

    // On the sense block itself "Lim inn" stays disabled for a cross reference.
    copyToClipboard({{1000, "4"}});
    // The sense block would ask for a text when given slips, but it does not take references to
    // table 1000, so the tree having the focus is not enough.
    editor->GetTreeview()->SetFocusedNode(sense);
    editor->UpdateTreeActions();
    EXPECT_FALSE(editor->ZylActionPaste->isEnabled());
}

} // namespace
