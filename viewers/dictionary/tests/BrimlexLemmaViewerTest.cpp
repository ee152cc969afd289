// The lemma sub-editor in the article editor on the demo database: binding articles and
// sub-articles, positioning on nodes, the grids following into the tree, new rows and
// their nodes, deleting nodes, read-only articles, and saving through the editor.
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubLemma.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubSorterar.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexHtmlView.h"
#include "viewers/dictionary/tests/BrimlexEditorTestSupport.h"

#include "foundation/ZylProperties.h"
#include "platform/Exception.h"
#include "schema/ZYL_SearchDialog.h"
#include "schema/Zyl_ClipBrd.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubTilvising.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexReferanser.h"
#include "schema/Zyl_Actions.h"
#include "schema/ZYL_MetaData.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_TableObjectsDragObject.h"
#include "platform/DragEngine.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"

#include "foundation/ZylGridButtonDelegate.h"
#include "foundation/ZylGridCellButtonDelegate.h"

#include <QLineEdit>

namespace brimlextest {
namespace {

// Base fixture for the viewer's tests. The helpers here reach everything through editor, so a test
// calls them only after open() has succeeded. Nodes are always looked up from the article node
// downwards and compared as handles, which lets a test tell a kept node from a replaced one.
class BrimlexLemmaViewer : public EditorTest {
protected:
    TZylLeksBrimlexLemmaViewer* lemma() { return editor->SubLemma(); }
    // Brings another sub-editor to the front and focuses node as the user would.
    QString routed(const Node& node) {
        // Focus first goes to a different sub-editor, so that focusing the node has to bring the
        // right page forward itself. Without this step the returned tab could simply be the one
        // that was already in front.
        editor->SubSorterar()->SetFocus();
        editor->GetTreeview()->SetFocusedNode(node);
        return frontTab();
    }
    // Finds an inflection by the end of its caption, because the caption starts with the state:
    // "bøker" matches "fu: bøker". Only the grammar node that findBelow gives is searched. The
    // result is a null node when there is no grammar node or no matching form, so callers assert
    // on it.
    Node inflectionNode(const Node& lemmaNode, const QString& form) {
        const Node grammar = findBelow(lemmaNode, BrimlexNode::Grammatikk);
        if (!grammar)
            return {};
        // The inflection nodes are loaded on demand; the loop below could otherwise count no
        // children and report a form as absent.
        grammar->LoadChildrenIfNeeded();
        for (int i = 0; i < grammar->GetChildCount(); ++i)
            if (grammar->GetChild(i)->GetCaption().endsWith(form))
                return grammar->GetChild(i);
        return {};
    }
    // Captions of the direct children in tree order. It loads nothing itself, so the node's
    // children must be in the tree already.
    QStringList captions(const Node& node) {
        QStringList out;
        for (int i = 0; i < node->GetChildCount(); ++i)
            out << node->GetChild(i)->GetCaption();
        return out;
    }
};

TEST_F(BrimlexLemmaViewer, HeadwordNodesBindArticlesAndSubArticlesAndPositionTheGrids) {
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("1"), {});
    const Node article = editor->ArticleNode();
    const Node bok = findBelow(article, BrimlexNode::Lemma);
    ASSERT_TRUE(bok);
    EXPECT_EQ(routed(bok), QStringLiteral("Oppslag"));
    EXPECT_EQ(lemma()->GetArtikkelNode(), article);
    EXPECT_EQ(column(lemma()->DataSetLemma, "ORD"), QStringList{QStringLiteral("bok")});
    EXPECT_EQ(current(lemma()->DataSetLemma, "HOMOGRAFNR"), QStringLiteral("0"));
    EXPECT_EQ(current(lemma()->DataSetGrammatikk, "ORDKLASSE"), QStringLiteral("substantiv"));
    EXPECT_EQ(column(lemma()->DataSetBoyingsform, "BOYINGSFORM"),
              (QStringList{QStringLiteral("boka"), QStringLiteral("bøker"), QStringLiteral("bøkene")}));
    const QString preview = lemma()->HTMLViewerOppslagTekst->toPlainText();
    EXPECT_TRUE(preview.contains(QStringLiteral("bok")) && preview.contains(QStringLiteral("bøkene"))) << preview.toStdString();
    EXPECT_EQ(lemma()->InflectionPasteList(), QStringLiteral("#1000#1001#"));

    // The inflection node positions all three grids.
    const Node boker = inflectionNode(bok, QStringLiteral("bøker"));
    ASSERT_TRUE(boker);
    routed(boker);
    EXPECT_EQ(current(lemma()->DataSetBoyingsform, "BOYINGSFORM"), QStringLiteral("bøker"));
    EXPECT_EQ(lemma()->BoyingsformNodeId(), boker->GetID());
    EXPECT_EQ(lemma()->DataSetForNode(boker), lemma()->DataSetBoyingsform);
    EXPECT_EQ(lemma()->DataSetForNode(bok), lemma()->DataSetLemma);
    // raisedMessage gives "<nothing raised>" when the call returns normally. Finding the expected
    // words therefore proves both that the call raised and that it raised this error.
    EXPECT_NE(raisedMessage([&] { lemma()->DataSetForNode(article); }).indexOf(QStringLiteral("Ukjent nodetype")), -1);

    // Binding the same article node again loads nothing: a marker in the preview stays.
    lemma()->HTMLViewerOppslagTekst->setPlainText(QStringLiteral("marker"));
    lemma()->SetArtikkelNode(article);
    EXPECT_EQ(lemma()->HTMLViewerOppslagTekst->toPlainText(), QStringLiteral("marker"));
    // "Frisk opp" reads it again; the menu holds the three items.
    QStringList items;
    for (QAction* action : lemma()->HTMLViewerOppslagTekst->actions())
        items << action->text();
    EXPECT_EQ(items, (QStringList{"Frisk opp", "Kopier", "Skriv ut ..."}));
    lemma()->ActionHTMLRefresh->trigger();
    // Equality with the text read at the start shows that the refresh replaced the marker
    // completely instead of adding to it.
    EXPECT_EQ(lemma()->HTMLViewerOppslagTekst->toPlainText(), preview);

    // A sub-article's headword: the introduction instead of the grammar, and of the
    // headword columns only "Oppslag"; the normal article's headword restores them.
    editor->ShowObject(QStringLiteral("4"), {});
    const Node subArticle = findBelow(editor->ArticleNode(), BrimlexNode::UnderArtikkel);
    ASSERT_TRUE(subArticle);
    const Node leseOpp = findBelow(subArticle, BrimlexNode::Lemma);
    // The search starts at the article node, which also has a sub-article with a headword of its
    // own. The "normal" case below confirms by its word "lese" that this is the article's own
    // headword and not "lese opp".
    const Node lese = findBelow(editor->ArticleNode(), BrimlexNode::Lemma);
    ASSERT_TRUE(leseOpp && lese);
    const struct {
        const char* name;
        Node node;
        bool sub;
        const char* ord;
    } cases[] = {{"sub-article", leseOpp, true, "lese opp"}, {"normal", lese, false, "lese"}};
    // The order of the cases matters: the sub-article comes first and hides panel and columns, so
    // the normal headword after it tests that they come back, not merely that they were never
    // hidden.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(routed(c.node), QStringLiteral("Oppslag"));
        EXPECT_EQ(current(lemma()->DataSetLemma, "ORD"), QString::fromUtf8(c.ord));
        // isVisibleTo asks whether the panel would show if the viewer did. The answer does not
        // depend on the window being on screen, which this test never asks for.
        EXPECT_EQ(lemma()->PanelUnderartikkelInnleiing->isVisibleTo(lemma()), c.sub);
        EXPECT_EQ(lemma()->PanelGrammatikk->isVisibleTo(lemma()), !c.sub);
        EXPECT_EQ(lemma()->DataSetUnderartikkel->isActive(), c.sub);
        for (const char* field : {"HOMOGRAFNR", "LEDDANALYSE", "VOKALPARENTES"})
            EXPECT_EQ(lemma()->DBGridLemma->columnByFieldName(QString::fromLatin1(field))->visible(), !c.sub) << field;
        EXPECT_TRUE(lemma()->DBGridLemma->columnByFieldName(QStringLiteral("ORD"))->visible());
    }
}

// The nodes are fetched while the row still exists; deleting it behind the tree's back then leaves
// a node that points at nothing, which is the situation the locate error is for.
TEST_F(BrimlexLemmaViewer, ANodeWhoseRowIsGoneGivesTheLocateErrorAndClearsTheFlag) {
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("1"), {});
    const Node bok = findBelow(editor->ArticleNode(), BrimlexNode::Lemma);
    const Node boka = inflectionNode(bok, QStringLiteral("boka"));
    ASSERT_TRUE(boka);
    routed(bok);
    // The delete runs in the editor's own session, so the refresh on the next line sees it
    // although nothing is committed, and the Rollback at the end brings the row back for the other
    // tests.
    editorSession()->execute(QStringLiteral("delete from zyl_leks_brimlex.v_boyingsform where boyingsform = 'boka'"));
    lemma()->DataSetBoyingsform->refresh();
    // The path holds the inflection node and its ancestors up to the article node. Headword and
    // grammar entry can still be found, so it is the inflection step that has to raise.
    const QList<Node> path = GetNodePathUpToType(boka, {BrimlexNodeType(BrimlexNode::Artikkel)});
    EXPECT_NE(raisedMessage([&] { lemma()->LocateRecordsFromAncestorList(path); })
                  .indexOf(QStringLiteral("Kan ikkje lokalisere bøying. Prøv å friske opp treet på nytt")),
              -1);
    // The flag has to be cleared on the way out of an exception too. If it stayed set, the viewer
    // would go on reporting a positioning that ended long ago.
    EXPECT_FALSE(lemma()->Locating());
    // This list holds the headword node alone, with no article node to match the one the viewer is
    // bound to, so the check on the article raises instead of the search for a row.
    EXPECT_NE(raisedMessage([&] { lemma()->LocateRecordsFromAncestorList({bok}); })
                  .indexOf(QStringLiteral("Artikkel-node stemmer ikkje med lemma sin artikkel-node")),
              -1);
    EXPECT_FALSE(lemma()->Locating());
    editor->Rollback();
}

TEST_F(BrimlexLemmaViewer, RowMovesFocusTheMatchingNodeSilently) {
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("1"), {});
    const Node bok = findBelow(editor->ArticleNode(), BrimlexNode::Lemma);
    const Node boka = inflectionNode(bok, QStringLiteral("boka"));
    const Node boker = inflectionNode(bok, QStringLiteral("bøker"));
    ASSERT_TRUE(boka && boker);
    routed(boka);
    // Keyboard focus only arrives in an active window, and the viewer's active data set depends on
    // which grid has the focus. Both are awaited below before the row moves.
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, testsupport::kPatienceMs));
    lemma()->DBGridBoyingsform->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return GetActiveDataSet(lemma()) == lemma()->DataSetBoyingsform; }, testsupport::kPatienceMs));
    // Taken before the row moves, so that the comparisons below can tell the node the viewer is
    // bound to from the node focused in the tree.
    const Node bound = lemma()->GetTreeNode();
    lemma()->DataSetBoyingsform->next();
    // The tree follows a row move in an idle pass and not inside next(), so the focus is polled
    // after idle instead of being read at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return afterIdle([&] { return focused() == boker; }); }, testsupport::kPatienceMs));
    EXPECT_EQ(frontTab(), QStringLiteral("Oppslag"));
    // The editor heard of no node change: the bound node stays.
    EXPECT_EQ(lemma()->GetTreeNode(), bound);

    // While a row is being inserted the tree stays.
    lemma()->DataSetBoyingsform->append();
    EXPECT_TRUE(afterIdle([&] { return focused() == boker; }));
    lemma()->DataSetBoyingsform->cancel();

    // An update of a shared command follows as well, before any idle pass.
    TZylActionPaste paste(nullptr);
    // The cancelled append returned the cursor to "bøker", so one step back is "boka". No idle
    // pass runs between this move and the check, which leaves the update of the paste command as
    // the only thing that can move the focus.
    lemma()->DataSetBoyingsform->prior();
    paste.updateForFocus();
    EXPECT_EQ(focused(), boka);
    EXPECT_EQ(lemma()->GetTreeNode(), bound);
}

TEST_F(BrimlexLemmaViewer, NewRowsGetTheirDefaultsAndTheirNodesInTheEditorsTransaction) {
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("1"), {});
    const Node article = editor->ArticleNode();
    const Node bok = findBelow(article, BrimlexNode::Lemma);
    routed(bok);

    // A second headword goes after "bok", before the other children, linked as 2.
    platform::DataSet* lemmas = lemma()->DataSetLemma;
    lemmas->append();
    lemmas->fieldByName(QStringLiteral("ORD"))->setAsString(QStringLiteral("bøk"));
    lemmas->post();
    // Only the first three children are compared: the place of the new headword between "bok" and
    // the first other child is what counts, not how many children follow.
    EXPECT_EQ(captions(article).mid(0, 3), (QStringList{"bok", "bøk", "Hakeparentes"}));
    EXPECT_EQ(article->GetChild(1)->GetID(), current(lemmas, "LEMMA_ID"));
    // Asked in the editor's session, because the new link is not committed. Aggregating in order
    // gives a single text, so a gap or a repeated number would show at once: "1,2" and not "1,1"
    // or "1,3".
    const platform::PgResult links = editorSession()->execute(
        QStringLiteral("select string_agg(rekkefolge::text, ',' order by rekkefolge) from zyl_leks_brimlex.v_artikkel_lemma "
                       "where artikkel_id = 1"));
    EXPECT_EQ(links.text(0, 0), QStringLiteral("1,2"));

    // The new headword's first grammar entry is number 1; the next max + 1, placed last.
    platform::DataSet* grammar = lemma()->DataSetGrammatikk;
    // The expected text is GRM_NR and REKKEFOLGE joined by a bar: number 1 at place 0, then number
    // 2 at place 1. The first row has to be posted before the second append, since the second
    // takes its values from what already exists.
    for (const char* expected : {"1|0", "2|1"}) {
        grammar->append();
        EXPECT_EQ(current(grammar, "GRM_NR") + u'|' + current(grammar, "REKKEFOLGE"), QString::fromLatin1(expected));
        grammar->fieldByName(QStringLiteral("ORDKLASSE"))->setAsString(QStringLiteral("substantiv"));
        grammar->post();
    }
    // The node is still the second child, as adding grammar entries changes only what lies below
    // it. Each of the two posts must have given it one child.
    const Node newLemmaNode = article->GetChild(1);
    EXPECT_EQ(newLemmaNode->GetChildCount(), 2);

    // An inflection starts at paradigm 1/1 with both print flags set; posted, its node
    // comes under the grammar node and the preview shows it; the second session never sees it.
    platform::DataSet* forms = lemma()->DataSetBoyingsform;
    // The second grammar entry is the current row after the loop, so the inflection belongs to
    // that one, and its node is sought below the entry that GrammatikkNodeId() names.
    forms->append();
    // Four one-digit fields joined in order: paradigm group, paradigm number and the two print
    // flags. Each must be 1, so any other default shows as a different digit at its place.
    EXPECT_EQ(current(forms, "PARADIGMEGRUPPE") + current(forms, "PARADIGMENUMMER") + current(forms, "TRYKK_TILSTAND") +
                  current(forms, "TRYKK_BOYINGSFORM"),
              QStringLiteral("1111"));
    forms->fieldByName(QStringLiteral("TILSTAND"))->setAsString(QStringLiteral("eb"));
    forms->fieldByName(QStringLiteral("BOYINGSFORM"))->setAsString(QStringLiteral("bøkja"));
    forms->post();
    EXPECT_TRUE(lemma()->HTMLViewerOppslagTekst->toPlainText().contains(QStringLiteral("bøkja")));
    // The ids come from the current rows and the nodes from the tree. Finding one by the other
    // shows that both sides build the id alike, which positioning and deleting rely on.
    const Node grammarNode = childWithId(newLemmaNode, lemma()->GrammatikkNodeId());
    ASSERT_TRUE(grammarNode);
    EXPECT_TRUE(childWithId(grammarNode, lemma()->BoyingsformNodeId()));
    EXPECT_EQ(seen(QStringLiteral("select count(*) from zyl_leks_brimlex.v_boyingsform where boyingsform = 'bøkja'")),
              QStringLiteral("0"));

    editor->Rollback();
    // The outside session counted nothing before the rollback either if all went well. What this
    // catches is a commit somewhere along the way, since a committed headword would survive the
    // rollback.
    EXPECT_EQ(seen(QStringLiteral("select count(*) from zyl_leks_brimlex.v_lemma where ord = 'bøk'")), QStringLiteral("0"));
}

// The node's id is made of values from the row, so editing one of them makes the old id stale. The
// handle is taken before the edit and checked after it: a replaced node would leave this handle
// with its old id.
TEST_F(BrimlexLemmaViewer, AnEditedInflectionsNodeTakesItsNewId) {
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("1"), {});
    const Node bok = findBelow(editor->ArticleNode(), BrimlexNode::Lemma);
    const Node boker = inflectionNode(bok, QStringLiteral("bøker"));
    ASSERT_TRUE(boker);
    routed(boker);
    platform::DataSet* forms = lemma()->DataSetBoyingsform;
    forms->edit();
    forms->fieldByName(QStringLiteral("PARADIGMENUMMER"))->setAsString(QStringLiteral("2"));
    forms->post();
    // Of the parts, "substantiv" is the word class, 2 the paradigm number just entered and "fu"
    // the state. The caption on the next line shows only state and form, so it stays the same
    // although the id changes.
    EXPECT_EQ(boker->GetID(), QStringLiteral("1#1#substantiv#-#2#fu#"));
    EXPECT_EQ(boker->GetCaption(), QStringLiteral("fu: bøker"));
    editor->Rollback();
}

TEST_F(BrimlexLemmaViewer, DeleteNodeDeletesOnlyTheMatchingRow) {
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("1"), {});
    const Node article = editor->ArticleNode();
    const Node bok = findBelow(article, BrimlexNode::Lemma);
    const Node boka = inflectionNode(bok, QStringLiteral("boka"));
    const Node boker = inflectionNode(bok, QStringLiteral("bøker"));
    ASSERT_TRUE(boka && boker);
    // Puts the inflection grid on "bøker". That makes "boka" a node whose row exists but is not
    // the current one, which is the case tried first.
    routed(boker);
    platform::DataSet* forms = lemma()->DataSetBoyingsform;

    // Not the current row: nothing goes.
    lemma()->DeleteNode(boka);
    EXPECT_EQ(forms->recordCount(), 3);
    // Another type raises.
    EXPECT_NE(raisedMessage([&] { lemma()->DeleteNode(article); }).indexOf(QStringLiteral("Finner ikkje nodetype")), -1);
    // The matching row and node go.
    const Node grammar = boker->GetParent();
    lemma()->DeleteNode(boker);
    EXPECT_EQ(column(forms, "BOYINGSFORM"), (QStringList{QStringLiteral("boka"), QStringLiteral("bøkene")}));
    EXPECT_EQ(grammar->GetChildCount(), 2);
    // Other tests expect article 1 of the demo database with its three inflections, so the
    // deletion must not be committed.
    editor->Rollback();
}

TEST_F(BrimlexLemmaViewer, AnArticleOfAnotherEditorIsReadOnly) {
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("3"), {});
    routed(findBelow(editor->ArticleNode(), BrimlexNode::Lemma));
    EXPECT_TRUE(lemma()->GetReadOnly());
    // The lock is checked on the data sets themselves and not only on the viewer's flag, since
    // edits, appends and deletes go through them. The object name in the output tells which one
    // stayed open.
    for (platform::DataSet* dataSet : {lemma()->DataSetLemma, lemma()->DataSetGrammatikk, lemma()->DataSetBoyingsform,
                                       lemma()->DataSetUnderartikkel})
        EXPECT_TRUE(dataSet->readOnly()) << dataSet->objectName().toStdString();
    // Going back to an article that may be edited shows that the state is worked out anew for each
    // article and does not stick from the previous one.
    editor->ShowObject(QStringLiteral("1"), {});
    EXPECT_FALSE(lemma()->GetReadOnly());
}

} // namespace
} // namespace brimlextest

namespace brimlextest {
namespace {

// Deriving gives these tests the lookup helpers but does not run the base fixture's tests again.
// The helpers here work the grid's model and the search dialogs directly, without a cell editor on
// screen.
class BrimlexLemmaValidation : public BrimlexLemmaViewer {
protected:
    // Commits text into the field's cell of the grid's last row, as the cell editor does.
    bool type(TZylGrid* grid, const char* field, const QString& text) {
        // The column is found by field name, so the order of the grid's columns does not matter.
        // The result of setData is passed on: false means that the validation refused the text.
        // The last row is the target because the tests append just before.
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->column(c)->fieldName() == QLatin1String(field))
                return grid->model()->setData(grid->model()->index(grid->rowCount() - 1, c), text, Qt::EditRole);
        // ADD_FAILURE records the failure and carries on, which a function with a return value
        // needs; the ASSERT macros return without a value and do not compile here.
        ADD_FAILURE() << "no column " << field;
        return false;
    }
    // Walks the dialog's rows from the first to the end and leaves the cursor there. A data set
    // that is not open gives an empty list, the same as a search without hits.
    static QStringList listed(TZylSearchDialog* dialog, const char* field) {
        QStringList values;
        platform::DataSet* rows = dialog->dataSet();
        if (!rows->isActive())
            return values;
        for (rows->first(); !rows->eof(); rows->next())
            values << rows->fieldByName(QString::fromLatin1(field))->asString();
        return values;
    }
};

TEST_F(BrimlexLemmaValidation, WordClassAndStateAreCheckedAndChosenThroughTheirDialogs) {
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("1"), {});
    routed(findBelow(editor->ArticleNode(), BrimlexNode::Lemma));
    platform::DataSet* grammar = lemma()->DataSetGrammatikk;
    TZylGrid* grid = lemma()->DBGridGrammatikk;
    grammar->append();
    // The recorder keeps the texts of all boxes in order for the rest of the test. The later
    // checks count on that: two refused word classes are entries 0 and 1, and the missing word
    // class is entry 2.
    testsupport::MessageRecorder boxes;

    // An existing word class is taken without a window.
    EXPECT_TRUE(type(grid, "ORDKLASSE", QStringLiteral("interjeksjon")));
    EXPECT_EQ(current(grammar, "ORDKLASSE"), QStringLiteral("interjeksjon"));

    // A partial one opens the dialog with it as search text; cancel refuses.
    const struct {
        const char* typed;
        const char* listed;
    } partial[] = {{"pr", "preposisjon,pronomen"}, {"o'", ""}};
    // "pr" is the start of two word classes, so the dialog has something to choose from. "o'"
    // finds none, and its quote must reach the search as plain text without upsetting the query.
    for (const auto& c : partial) {
        SCOPED_TRACE(c.typed);
        QStringList seenRows;
        QString seenText;
        // type() does not return while the dialog is open, so the reading is scheduled beforehand
        // and runs in the dialog's own event loop. It is set up ahead of the click on "Avbryt", as
        // text and rows have to be read before the dialog closes.
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget() != nullptr; }, testsupport::kPatienceMs));
            seenText = lemma()->ZylSearchDialogOrdklasse->SearchText();
            seenRows = listed(lemma()->ZylSearchDialogOrdklasse, "ORDKLASSE");
        });
        testsupport::clickInNextModal(QStringLiteral("Avbryt"));
        EXPECT_FALSE(type(grid, "ORDKLASSE", QString::fromUtf8(c.typed)));
        EXPECT_EQ(seenText, QString::fromUtf8(c.typed));
        EXPECT_EQ(seenRows.join(u','), QString::fromLatin1(c.listed));
        EXPECT_EQ(current(grammar, "ORDKLASSE"), QStringLiteral("interjeksjon"));
        // value() gives an empty text for an index outside the list, so a box that never came
        // makes the comparison fail instead of stopping the program with an index of -1.
        EXPECT_EQ(boxes.texts().value(boxes.texts().size() - 1), QStringLiteral("Ingen ordklasse valgt"));
    }
    EXPECT_EQ(boxes.texts().size(), 2);

    // A state needs a word class first; a single hit returns at once.
    grammar->fieldByName(QStringLiteral("ORDKLASSE"))->setValue(QVariant());
    EXPECT_FALSE(type(grid, "TILSTAND", QStringLiteral("obj.")));
    EXPECT_EQ(boxes.texts().value(2), QStringLiteral("Du må først velge ordklasse"));
    // The next validation still runs.
    EXPECT_TRUE(type(grid, "ORDKLASSE", QStringLiteral("pronomen")));
    EXPECT_TRUE(type(grid, "TILSTAND", QStringLiteral("obj.")));
    EXPECT_EQ(current(grammar, "TILSTAND"), QStringLiteral("obj."));
    // Still three: neither the full word class nor the single state that fits it brought up a
    // message.
    EXPECT_EQ(boxes.texts().size(), 3);
    grammar->cancel();
}

// Through the cell editor itself: a word class the dialog leaves unchosen keeps its cell
// open with the typed text; an existing one then closes it.
TEST_F(BrimlexLemmaValidation, ARefusedWordClassLeavesItsCellInEditWithTheTypedText) {
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("1"), {});
    routed(findBelow(editor->ArticleNode(), BrimlexNode::Lemma));
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, testsupport::kPatienceMs));
    platform::DataSet* grammar = lemma()->DataSetGrammatikk;
    TZylGrid* grid = lemma()->DBGridGrammatikk;
    grid->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->hasFocus(); }, testsupport::kPatienceMs));
    grammar->append();
    const QModelIndex cell = grid->model()->index(grid->rowCount() - 1, 0);
    // The index above is built with column 0, so this makes sure that the word class is what gets
    // edited before anything is typed.
    ASSERT_EQ(grid->column(0)->fieldName(), QStringLiteral("ORDKLASSE"));
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    auto* line = grid->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(line);
    line->setText(QStringLiteral("pr"));
    testsupport::MessageRecorder boxes;
    testsupport::clickInNextModal(QStringLiteral("Avbryt"));
    QTest::keyClick(line, Qt::Key_Return);
    // The box is awaited instead of read right after the key press, so the test holds whether the
    // cell is committed at once or by way of the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.texts().isEmpty(); }, testsupport::kPatienceMs));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Ingen ordklasse valgt")});
    EXPECT_TRUE(grid->editingCell());
    // Comparing the pointers shows that it is the same editor, left open, and not a new one opened
    // after the old was closed. The field checked below is still empty, so the typed text lives
    // only in the cell.
    EXPECT_EQ(grid->viewport()->findChild<QLineEdit*>(), line);
    EXPECT_EQ(line->text(), QStringLiteral("pr"));
    EXPECT_EQ(current(grammar, "ORDKLASSE"), QString());

    line->setText(QStringLiteral("preposisjon"));
    QTest::keyClick(line, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !grid->editingCell(); }, testsupport::kPatienceMs));
    EXPECT_EQ(current(grammar, "ORDKLASSE"), QStringLiteral("preposisjon"));
    // The count is unchanged from the refusal, so the full word class was accepted without another
    // message.
    EXPECT_EQ(boxes.texts().size(), 1);
    grammar->cancel();
}

TEST_F(BrimlexLemmaValidation, TheStateButtonListsTheWordClassesStatesAndRestoresAutoReturn) {
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("1"), {});
    routed(findBelow(editor->ArticleNode(), BrimlexNode::Lemma));
    TZylSearchDialog* dialog = lemma()->ZylSearchDialogTilstand;
    // Checked before the button is used, because the check after the cancelled dialog says
    // something about restoring only if the setting was on to begin with.
    ASSERT_TRUE(dialog->AutoReturn());
    QStringList seenRows;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget() != nullptr; }, testsupport::kPatienceMs));
        seenRows = listed(dialog, "TILSTAND");
    });
    testsupport::clickInNextModal(QStringLiteral("Avbryt"));
    QString chosen;
    EXPECT_FALSE(lemma()->TilstandEditButtonClick(chosen));
    // The expected states are read from the database in their listed order, for the word class of
    // the current grammar row. The test thus checks content and order without repeating the demo
    // data.
    const platform::PgResult expected = editorSession()->execute(QStringLiteral(
        "select string_agg(tilstand, ',' order by rekkefolge) from zyl_leks_brimlex.v_ordklasse_tilstand "
        "where ordklasse = 'substantiv'"));
    EXPECT_EQ(seenRows.join(u','), expected.text(0, 0));
    EXPECT_TRUE(dialog->AutoReturn());

    // A dialog whose search raises still gets its auto-return back.
    TZylSearchDialog* classes = lemma()->ZylSearchDialogOrdklasse;
    // The handler is kept so that it can be put back. raisedMessage catches the exception thrown
    // by the replacement, so the line that restores the handler is always reached.
    const auto query = classes->OnQueryRequest;
    classes->OnQueryRequest = [](QString&, QString&) { throw platform::Exception(QStringLiteral("søket feila")); };
    EXPECT_NE(raisedMessage([&] { lemma()->DBGridGrammatikkORDKLASSEEditButtonClick(chosen); }).indexOf(QStringLiteral("søket feila")),
              -1);
    classes->OnQueryRequest = query;
    EXPECT_TRUE(classes->AutoReturn());

    // Without a word class the button only says so.
    testsupport::MessageRecorder boxes;
    // A fresh row has no word class yet. No click is scheduled this time, since the button has to
    // return with its message before any dialog opens.
    lemma()->DataSetGrammatikk->append();
    EXPECT_FALSE(lemma()->TilstandEditButtonClick(chosen));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Du må først velge ordklasse")});
    lemma()->DataSetGrammatikk->cancel();
}

} // namespace
} // namespace brimlextest

namespace brimlextest {
namespace {

// Every test here starts on the headword of article 1 and ends with a rollback, so rows left
// posted or in edit never reach the next test. If opening fails in SetUp, the test body is skipped
// but TearDown still runs, which is why editor is checked for null there.
class BrimlexLemmaReferences : public BrimlexLemmaViewer {
protected:
    void SetUp() override {
        BrimlexLemmaViewer::SetUp();
        ASSERT_TRUE(open());
        editor->ShowObject(QStringLiteral("1"), {});
        routed(findBelow(editor->ArticleNode(), BrimlexNode::Lemma));
        // The title is asked from the same database the viewer works on, for object 3 of table
        // 1000, so the tests compare with it and need no fixed text.
        title = editorSession()->execute(QStringLiteral("select referanse.tittel_fra_objektid(1000, 3)")).text(0, 0);
    }
    void TearDown() override {
        if (editor)
            editor->Rollback();
        BrimlexLemmaViewer::TearDown();
    }
    // Fills the clipboard with pairs of table and key. The key stays text all the way, which
    // allows a case such as "3x" that is no number.
    static void copy(std::initializer_list<std::pair<int, const char*>> objects) {
        TZylTableObjectsClipboardObject set;
        for (const auto& [table, key] : objects)
            set.AddObject(table, QString::fromLatin1(key));
        set.SaveToClipboard();
    }
    // The object set is a temporary that lives to the end of the full expression, so the raw
    // pointer holds during the call and must not be kept after it.
    void paste() { lemma()->PasteInflectionReferences(GetReferenceObjectsFromClipboard().get()); }
    // Asks the update handler about a throwaway action. A new QAction is enabled, so false means
    // that the handler disabled it, and no menu or focus is needed for the question.
    bool pasteEnabled() {
        QAction action;
        lemma()->ZylActionHandlerBoyingsform->OnUpdate(&action, lemma()->DBGridBoyingsform);
        return action.isEnabled();
    }

    QString title;
};

TEST_F(BrimlexLemmaReferences, PasteAppendsOneReferenceRowAndRefusesASecond) {
    platform::DataSet* forms = lemma()->DataSetBoyingsform;
    ASSERT_FALSE(title.isEmpty());
    // Article 1 has three inflections, so 4 means one new row in edit. Two articles raise an error
    // and still give 4, because the first object's row is already there when the second is
    // refused. Objects of table 12 are passed over without counting. "3x" leaves paste enabled,
    // since only the table is judged there, and raises before any row is added.
    const struct {
        const char* name;
        std::initializer_list<std::pair<int, const char*>> objects;
        const char* error;   // "" for none
        int rowsAfter;       // rows including the one in edit
        bool enabled;
    } cases[] = {
        {"one article", {{1000, "3"}}, "", 4, true},
        {"two articles", {{1000, "3"}, {1000, "1"}}, "Kan berre lime inn ei bøyingstilvising om gongen", 4, true},
        {"another table only", {{12, "3"}}, "", 3, false},
        {"another table skipped", {{12, "3"}, {1000, "3"}}, "", 4, true},
        {"a key that is no number", {{1000, "3x"}}, "3x", 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        copy(c.objects);
        EXPECT_EQ(pasteEnabled(), c.enabled);
        const QString error = raisedMessage([&] { paste(); });
        if (*c.error)
            EXPECT_NE(error.indexOf(QString::fromUtf8(c.error)), -1) << error.toStdString();
        else
            EXPECT_EQ(error, QStringLiteral("<nothing raised>"));
        // recordCount leaves out a row that is still in insert, so it is added here to make the
        // cases comparable.
        EXPECT_EQ(forms->recordCount() + (forms->state() == platform::dsInsert ? 1 : 0), c.rowsAfter);
        if (forms->state() == platform::dsInsert) {
            EXPECT_EQ(current(forms, "REF_TITTEL"), title);
            // A paste fills the form itself with the title as well as the reference; the drop
            // tested further down leaves the form empty.
            EXPECT_EQ(current(forms, "BOYINGSFORM"), title);
            EXPECT_EQ(current(forms, "REF_TABELL_ID") + u'/' + current(forms, "REF_OBJEKT"), QStringLiteral("1000/3"));
            forms->cancel();
        }
    }
    // A read-only article disables paste.
    copy({{1000, "3"}});
    lemma()->SetReadOnly(true);
    EXPECT_FALSE(pasteEnabled());
    lemma()->SetReadOnly(false);
}

TEST_F(BrimlexLemmaReferences, OneDraggedObjectOfAPasteableTableDropsAsARowInEdit) {
    EXPECT_TRUE(lemma()->DBGridBoyingsformAcceptsDrag(1000, 1));
    EXPECT_FALSE(lemma()->DBGridBoyingsformAcceptsDrag(1000, 2));
    EXPECT_FALSE(lemma()->DBGridBoyingsformAcceptsDrag(100, 1));   // "#1000#" does not hold "#100#"
    platform::DataSet* forms = lemma()->DataSetBoyingsform;
    lemma()->DBGridBoyingsformDragDrop(1000, QStringLiteral("3"));
    EXPECT_EQ(forms->state(), platform::dsInsert);
    EXPECT_EQ(current(forms, "REF_TITTEL"), title);
    // Unlike a paste, a drop sets only the reference and leaves the form to the user.
    EXPECT_EQ(current(forms, "BOYINGSFORM"), QString());

    // Completed and posted, its button shows the referenced object.
    forms->fieldByName(QStringLiteral("TILSTAND"))->setAsString(QStringLiteral("eb"));
    forms->fieldByName(QStringLiteral("PARADIGMENUMMER"))->setAsString(QStringLiteral("5"));
    forms->fieldByName(QStringLiteral("BOYINGSFORM"))->setAsString(QStringLiteral("bokstaven"));
    forms->post();
    EXPECT_EQ(current(forms, "REF_TITTEL"), title);
    // The cell's button, as the user clicks it.
    TZylGridColumn* refColumn = lemma()->DBGridBoyingsform->columnByFieldName(QStringLiteral("REF_TITTEL"));
    QString editText;
    // Calls the handler stored in the column, so this also shows that the viewer has connected
    // one. What counts is the page that comes to the front; editText is only there to fill the
    // parameter.
    refColumn->onEditButtonClick()(*refColumn, 0, editText);
    EXPECT_EQ(frontTab(), QStringLiteral("Tilvising"));
    EXPECT_EQ(editor->SubTilvising()->ShownTableId(), 1000);
    EXPECT_EQ(editor->SubTilvising()->ShownObjectKey(), QStringLiteral("3"));
    EXPECT_NE(raisedMessage([&] { lemma()->DBGridBoyingsformDragDrop(1000, QStringLiteral("drei")); }).indexOf(QStringLiteral("drei")), -1);
}

// The search buttons of the grammar and inflection grids and the reference button show in
// every row without editing; one click on one does what the cell editor's button does.
TEST_F(BrimlexLemmaReferences, ButtonsShowInEveryRowAndOneClickActs) {
    platform::DataSet* forms = lemma()->DataSetBoyingsform;
    // The row with a reference is made first and posted, since the reference button needs an
    // object to show and the grids must be out of edit when the clicks begin.
    lemma()->DBGridBoyingsformDragDrop(1000, QStringLiteral("3"));
    forms->fieldByName(QStringLiteral("TILSTAND"))->setAsString(QStringLiteral("eb"));
    forms->fieldByName(QStringLiteral("PARADIGMENUMMER"))->setAsString(QStringLiteral("5"));
    forms->fieldByName(QStringLiteral("BOYINGSFORM"))->setAsString(QStringLiteral("bokstaven"));
    forms->post();
    window->show();
    // Exposed is enough here, as the clicks go straight to the viewport. The window has to be laid
    // out, though, for the cell rectangles below to mean anything.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, testsupport::kPatienceMs));
    const struct {
        const char* name;
        TZylGrid* grid;
        const char* field;
        const char* dialogCaption;   // "" for the reference button
    } cases[] = {
        {"word class", lemma()->DBGridGrammatikk, "ORDKLASSE", "Finn grammatikk"},
        {"grammar state", lemma()->DBGridGrammatikk, "TILSTAND", "Finn grammatikktilstand"},
        {"inflection state", lemma()->DBGridBoyingsform, "TILSTAND", "Finn grammatikktilstand"},
        {"reference", lemma()->DBGridBoyingsform, "REF_TITTEL", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TZylGrid* grid = c.grid;
        int column = -1;
        for (int i = 0; i < grid->columnCount(); ++i)
            if (grid->column(i)->fieldName() == QLatin1String(c.field))
                column = i;
        ASSERT_GE(column, 0);
        // focusedRow can be negative when no row has the focus; the first row then serves instead.
        const int row = grid->focusedRow() >= 0 ? grid->focusedRow() : 0;
        const QRect cell = grid->visualRect(grid->model()->index(row, column));
        ASSERT_FALSE(cell.isEmpty());
        ASSERT_FALSE(grid->editingCell());
        const bool reference = !*c.dialogCaption;
        // Two delegates draw the buttons, each with its own placing. The rectangle is asked from
        // the one that belongs to the column, so the click hits the button and not the text beside
        // it.
        const QRect button = reference ? TZylGridCellButtonDelegate::buttonRect(cell) : TZylGridButtonDelegate::buttonRect(cell);
        QString seenCaption;
        // Only the search buttons open a dialog. For the reference button nothing is scheduled,
        // because a waiting click would find no window to act on.
        if (!reference) {
            QTimer::singleShot(0, [&] {
                ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget() != nullptr; }, testsupport::kPatienceMs));
                seenCaption = QApplication::activeModalWidget()->windowTitle();
            });
            testsupport::clickInNextModal(QStringLiteral("Avbryt"));
        }
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, button.center());
        if (reference) {
            EXPECT_EQ(frontTab(), QStringLiteral("Tilvising"));
            EXPECT_EQ(editor->SubTilvising()->ShownObjectKey(), QStringLiteral("3"));
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !seenCaption.isEmpty(); }, testsupport::kPatienceMs));
            EXPECT_EQ(seenCaption, QString::fromUtf8(c.dialogCaption));
            // Cancelled: the cell's editor stays open with the text it had.
            if (auto* line = grid->editingCell() ? grid->viewport()->findChild<QLineEdit*>() : nullptr)
                QTest::keyClick(line, Qt::Key_Escape);
        }
    }
}

// A drag of table objects through the program's drag engine onto the inflection grid:
// one object of a pasteable table drops as a row in edit; two objects, another table or
// a read-only article are not accepted.
TEST_F(BrimlexLemmaReferences, ADragThroughTheDragEngineReachesTheInflectionGrid) {
    const zyl::Ref<IZYLMetaData> metadata = ZylCurrentMetaData();
    TZylMetaData_Table* articles = metadata->FindTableByID(1000);
    // Takes the first table whose id is not in the viewer's paste list, so the case stays right
    // whatever that list holds.
    TZylMetaData_Table* other = nullptr;
    for (int i = 0; i < metadata->GetTableCount() && !other; ++i)
        if (!lemma()->InInflectionPasteList(metadata->GetTable(i)->TableID()))
            other = metadata->GetTable(i);
    ASSERT_TRUE(articles && other);
    platform::DataSet* forms = lemma()->DataSetBoyingsform;
    QWidget* viewport = lemma()->DBGridBoyingsform->viewport();
    platform::DragEngine& engine = platform::DragEngine::instance();
    const struct {
        const char* name;
        TZylMetaData_Table* table;
        QStringList ids;
        bool readOnly;
        bool accepted;
    } cases[] = {
        {"one article", articles, {QStringLiteral("3")}, false, true},
        {"two articles", articles, {QStringLiteral("3"), QStringLiteral("1")}, false, false},
        {"another table", other, {QStringLiteral("3")}, false, false},
        {"a read-only article", articles, {QStringLiteral("3")}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the drag starts, because the grid decides during moveTo whether it accepts.
        lemma()->SetReadOnly(c.readOnly);
        // The next drag object frees this one.
        auto* drag = new TZylTableObjectsDragObject(window->Grid(), c.table);
        for (const QString& id : c.ids)
            drag->GetObjectIDs()->add(id);
        engine.start(drag);
        engine.moveTo(viewport, viewport->rect().center());
        EXPECT_EQ(engine.isAccepted(), c.accepted);
        // The target is the grid although the drag was moved over its viewport. It is reported for
        // refused drags too, so target() alone does not say that a drop would do anything.
        EXPECT_EQ(engine.target(), static_cast<QWidget*>(lemma()->DBGridBoyingsform));
        // drop() is called for refused drags as well: it must end the drag and leave the data set
        // browsing, without a row.
        engine.drop();
        EXPECT_FALSE(engine.isDragging());
        EXPECT_EQ(forms->state(), c.accepted ? platform::dsInsert : platform::dsBrowse);
        if (c.accepted) {
            EXPECT_EQ(current(forms, "REF_TABELL_ID") + u'/' + current(forms, "REF_OBJEKT"), QStringLiteral("1000/3"));
            EXPECT_EQ(current(forms, "REF_TITTEL"), title);
            forms->cancel();
        }
        lemma()->SetReadOnly(false);
    }
}

} // namespace
} // namespace brimlextest

namespace brimlextest {
namespace {

// The article's node in the tree is captioned with its headword: "Lagre" shows the new one.
TEST_F(BrimlexLemmaViewer, TheArticlesCaptionFollowsASavedHeadword) {
    ASSERT_TRUE(open());
    // This test commits, so its words get a suffix instead of relying on a rollback to keep them
    // apart from other rows.
    const QString before = QStringLiteral("fyrst") + suffix(), after = QStringLiteral("sidan") + suffix();
    const QString id = editorSession()
                           ->execute(QStringLiteral("select rediger.ny_artikkel(artikkeltype => 'NORMALARTIKKEL', ord => $1, "
                                                    "homografnr => 0)"),
                                     {platform::BoundValue(before)})
                           .text(0, 0);
    // Committed before the article is shown, so that the editor's own commit further down has only
    // the changed headword to save.
    editorSession()->commit();
    editor->ShowObject(id, {});
    ASSERT_TRUE(editor->ArticleNode());
    // Makes sure that the old word is in the caption now; its absence after saving would prove
    // nothing otherwise.
    EXPECT_TRUE(editor->ArticleNode()->GetCaption().contains(before)) << editor->ArticleNode()->GetCaption().toStdString();
    routed(findBelow(editor->ArticleNode(), BrimlexNode::Lemma));
    platform::DataSet* lemmas = lemma()->DataSetLemma;
    lemmas->edit();
    lemmas->fieldByName(QStringLiteral("ORD"))->setAsString(after);
    lemmas->post();
    editor->Commit();
    // The article node is asked for again after the commit, so the check does not depend on the
    // tree keeping the same node.
    const QString caption = editor->ArticleNode()->GetCaption();
    EXPECT_TRUE(caption.contains(after)) << caption.toStdString();
    EXPECT_FALSE(caption.contains(before)) << caption.toStdString();
}

TEST_F(BrimlexLemmaViewer, PostedRowsStayInTheEditorsTransactionUntilSaved) {
    ASSERT_TRUE(open());
    const QString ord = QStringLiteral("lagring") + suffix();
    const QString id = editorSession()
                           ->execute(QStringLiteral("select rediger.ny_artikkel(artikkeltype => 'NORMALARTIKKEL', ord => $1, "
                                                    "homografnr => 0)"),
                                     {platform::BoundValue(ord)})
                           .text(0, 0);
    editorSession()->commit();
    editor->ShowObject(id, {});
    const Node headword = findBelow(editor->ArticleNode(), BrimlexNode::Lemma);
    ASSERT_TRUE(headword);
    routed(headword);

    platform::DataSet* grammar = lemma()->DataSetGrammatikk;
    // A new article has no grammar entry, and inflections belong to one, so this row has to be
    // posted before any form is added.
    grammar->append();
    grammar->fieldByName(QStringLiteral("ORDKLASSE"))->setAsString(QStringLiteral("substantiv"));
    grammar->post();
    platform::DataSet* forms = lemma()->DataSetBoyingsform;
    // Adds a form to the current grammar entry and posts it. State and form differ from call to
    // call while the paradigm number stays 2, so the two forms are told apart by their states "fu"
    // and "fb".
    const auto addForm = [&](const char* tilstand, const char* form) {
        forms->append();
        forms->fieldByName(QStringLiteral("PARADIGMENUMMER"))->setAsString(QStringLiteral("2"));
        forms->fieldByName(QStringLiteral("TILSTAND"))->setAsString(QString::fromLatin1(tilstand));
        forms->fieldByName(QStringLiteral("BOYINGSFORM"))->setAsString(QString::fromUtf8(form));
        forms->post();
    };
    addForm("fu", "bøkjer");
    // The join limits the count to this article, so equal forms elsewhere do not disturb it. Both
    // places are filled in one call to arg, the article's id first and the form second.
    const QString count = QStringLiteral("select count(*) from zyl_leks_brimlex.v_boyingsform b "
                                         "join zyl_leks_brimlex.v_artikkel_lemma al on al.lemma_id = b.lemma_id "
                                         "where al.artikkel_id = %1 and b.boyingsform = '%2'");
    EXPECT_EQ(seen(count.arg(id, QStringLiteral("bøkjer"))), QStringLiteral("0"));
    editor->Commit();
    EXPECT_EQ(seen(count.arg(id, QStringLiteral("bøkjer"))), QStringLiteral("1"));

    // A second form posted and undone: gone, and never seen outside.
    routed(findBelow(editor->ArticleNode(), BrimlexNode::Lemma));
    addForm("fb", "bøkjene");
    EXPECT_TRUE(lemma()->HTMLViewerOppslagTekst->toPlainText().contains(QStringLiteral("bøkjene")));
    EXPECT_EQ(seen(count.arg(id, QStringLiteral("bøkjene"))), QStringLiteral("0"));
    // "Angre", once the editor has seen the pending change.
    ASSERT_TRUE(QTest::qWaitFor([&] { return afterIdle([&] { return editor->ActionRollback()->isEnabled(); }); }, testsupport::kPatienceMs));
    editor->ActionRollback()->trigger();
    const Node grammarNode = findBelow(editor->ArticleNode(), BrimlexNode::Grammatikk);
    ASSERT_TRUE(grammarNode);
    grammarNode->LoadChildrenIfNeeded();
    // Exactly one caption is left: the saved form survived the undo, and the one posted after the
    // save is gone from the tree.
    EXPECT_EQ(captions(grammarNode), QStringList{QStringLiteral("fu: bøkjer")});
    EXPECT_EQ(seen(count.arg(id, QStringLiteral("bøkjene"))), QStringLiteral("0"));
}

} // namespace
} // namespace brimlextest

namespace brimlextest {
namespace {

TEST_F(BrimlexLemmaViewer, LeavingAGridPostsTheEditorsPendingEdits) {
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("1"), {});
    const Node boker = inflectionNode(findBelow(editor->ArticleNode(), BrimlexNode::Lemma), QStringLiteral("bøker"));
    ASSERT_TRUE(boker);
    routed(boker);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, testsupport::kPatienceMs));
    // The tree lies outside the viewer's grids, so moving the focus there counts as leaving the
    // grid.
    QWidget* tree = editor->GetTreeview()->GetControl();
    platform::DataSet* forms = lemma()->DataSetBoyingsform;
    testsupport::MessageRecorder boxes;

    lemma()->DBGridBoyingsform->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lemma()->DBGridBoyingsform->hasFocus(); }, testsupport::kPatienceMs));
    // The change is made in the data set without opening a cell editor, so the only thing that can
    // post it is the grid losing the focus.
    forms->edit();
    forms->fieldByName(QStringLiteral("BOYINGSFORM"))->setAsString(QStringLiteral("bøkar"));
    tree->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return forms->state() == platform::dsBrowse; }, testsupport::kPatienceMs));
    EXPECT_EQ(current(forms, "BOYINGSFORM"), QStringLiteral("bøkar"));

    // A row the database refuses stays in insert, its box shown once, nothing committed.
    lemma()->DBGridBoyingsform->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lemma()->DBGridBoyingsform->hasFocus(); }, testsupport::kPatienceMs));
    forms->append();
    forms->fieldByName(QStringLiteral("BOYINGSFORM"))->setAsString(QStringLiteral("utan tilstand"));
    tree->setFocus();
    // The recorder has been running since before the first edit, so a count of one also says that
    // leaving the grid with a valid row showed no box.
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.texts().size() == 1; }, testsupport::kPatienceMs));
    EXPECT_EQ(forms->state(), platform::dsInsert);
    forms->cancel();
    // The first edit was posted, but only within the editor's transaction, so the outside session
    // must still count none.
    EXPECT_EQ(seen(QStringLiteral("select count(*) from zyl_leks_brimlex.v_boyingsform where boyingsform = 'bøkar'")),
              QStringLiteral("0"));
    editor->Rollback();
}

} // namespace
} // namespace brimlextest
