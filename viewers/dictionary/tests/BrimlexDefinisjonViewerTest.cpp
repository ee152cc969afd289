// The sense-block sub-editor in the article editor on the demo: binding any node below a
// sense block binds the block and fills its number, texts, details and pages; renumbering;
// the inline tags; the article-type rules; the cross references of a text record. Every
// change is rolled back.
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubDefinisjon.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubSorterar.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubTilvising.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksTydingDoeme.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexHtmlView.h"
#include "viewers/dictionary/tests/BrimlexEditorTestSupport.h"

#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "platform/DragEngine.h"
#include "platform/Exception.h"
#include "schema/ZYL_MetaData.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_TableObjectsDragObject.h"
#include "schema/Zyl_Actions.h"
#include "schema/Zyl_ClipBrd.h"
#include "schema/Zyl_MultiObjectViewer.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTabWidget>

namespace brimlextest {
namespace {

// Drives the sense-block sub-editor through its widgets, tree and datasets and compares what they
// show with each other and with the database. A test opens the editor, shows an article by its key
// and focuses a tree node; the focused node decides which block the text frames and the series
// grids are filled for, so routing comes before work in a grid. Posted changes stay in the
// editor's transaction, where a rollback removes them. Tests that commit rows lie outside that
// rollback and delete those rows themselves.
class BrimlexDefinisjon : public RollingBackEditorTest {
protected:
    TZylLeksBrimlexDefinisjonViewer* sense() { return editor->SubDefinisjon(); }
    // Moves the keyboard focus to the sorter panel, then focuses the node, and gives the title of
    // the tab that is in front afterwards. The node is passed on as it is, null included.
    QString routed(const Node& node) {
        editor->SubSorterar()->SetFocus();
        editor->GetTreeview()->SetFocusedNode(node);
        return frontTab();
    }
    // The article's sense list ("Tydingar") and a sense in it by its full number.
    Node senses() { return findBelow(editor->ArticleNode(), BrimlexNode::Definisjonar); }
    // The id is the block's database key, such as "412", not the number A2 shown to the user.
    // Sub-senses such as 421 are found too. Without a sense list the result is a null node.
    Node senseWithId(const QString& id) {
        const Node list = senses();
        return list ? list->FindChild(id, BrimlexNodeType(BrimlexNode::Definisjon), 5, false) : Node();
    }
    // Shows "bok" with the text of its second sense (102) routed to the sense-block
    // sub-editor; gives the text's node (null when there is none).
    Node showSecondSenseText() {
        // The sense is bound first and its text routed after that, and only when it was found. A
        // caller therefore checks the returned node before it relies on the detail grids showing
        // that text.
        editor->ShowObject(QStringLiteral("1"), {});
        const Node second = senseWithId(QStringLiteral("102"));
        routed(second);
        const Node textNode = findBelow(second, BrimlexNode::Tydingstekst);
        if (textNode)
            routed(textNode);
        return textNode;
    }
    // The editor's page of the window in front, so its grids and their editors show.
    void bringEditorToFront() {
        // A QTabWidget keeps its pages in an inner stacked widget, so the tab widget is the page's
        // grandparent. The walk goes on to the top window and brings the right page forward at
        // each tab widget on the way; at other levels the cast gives null and nothing happens.
        for (QWidget* page = editor; page && page->parentWidget(); page = page->parentWidget())
            if (auto* tabs = qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget()))
                tabs->setCurrentWidget(page);
    }
    QString page() { return sense()->PageControlDefDelar->tabText(sense()->PageControlDefDelar->currentIndex()); }
    // Asks for the state of the tab, not of the sheet widget, as it is the tab that the sub-editor
    // enables or disables.
    bool seriesPageEnabled() {
        return sense()->PageControlDefDelar->isTabEnabled(sense()->PageControlDefDelar->indexOf(sense()->TabSheetSamansetting));
    }
    // Opens the cell editor of the field in the text grid's current row.
    void openCell(TZylGrid* grid, const char* field) {
        // Qt gives the keyboard focus only to a widget in the active window, so the window is
        // activated and waited for first. A failed assertion here leaves just this helper; the
        // calling test goes on.
        grid->window()->show();
        grid->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(grid->window(), testsupport::kPatienceMs));
        grid->setFocus();
        // Stays -1 when no column shows the field, which fails the assertion below before an
        // invalid index is used.
        int column = -1;
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->column(c)->fieldName() == QLatin1String(field))
                column = c;
        ASSERT_GE(column, 0);
        // A grid without a focused row reports a negative one; the first row is taken then.
        const int row = std::max(grid->focusedRow(), 0);
        grid->setCurrentIndex(grid->model()->index(row, column));
        grid->setCurrentIndex(grid->model()->index(row, column));
        grid->edit(grid->currentIndex());
        ASSERT_TRUE(QTest::qWaitFor([&] { return grid->editingCell(); }, testsupport::kPatienceMs));
    }
    // Each pair is a table id and a key: {1000, "4"} is article 4, {1100, "4"} is meta article 4.
    // The same key thus names different objects, and the table id decides how a paste treats it.
    static void copy(std::initializer_list<std::pair<int, const char*>> objects) {
        TZylTableObjectsClipboardObject set;
        for (const auto& [table, key] : objects)
            set.AddObject(table, QString::fromLatin1(key));
        set.SaveToClipboard();
    }
};

// Walks through the kinds of node one after the other: a sense, a quotation below it, a sub-sense
// and the list node. Each routing replaces what is bound, so a group of checks holds just for the
// routing directly above it.
TEST_F(BrimlexDefinisjon, ANodeBelowASenseBindsTheBlockAndFillsItsNumberTextsAndPages) {
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("1"), {});
    const Node first = senseWithId(QStringLiteral("101"));
    ASSERT_TRUE(first);
    // Starts from the list node, so that focusing sense 101 afterwards is a change of node.
    routed(senses());
    EXPECT_EQ(routed(first), QStringLiteral("Tydingsbolk"));
    EXPECT_EQ(sense()->GetTreeNode(), first);
    EXPECT_EQ(sense()->DBEditFulltDefNr->text(), QStringLiteral("1"));
    EXPECT_EQ(page(), QStringLiteral("Definisjon"));
    TZylFrameTydingDoeme* definitions = sense()->FrameTyding;
    EXPECT_TRUE(current(definitions->DataSetTyding, "TYDINGSTEKST").startsWith(QStringLiteral("papirark")));
    EXPECT_EQ(column(definitions->DataSetTydingLitteratur, "KODE").join(u';'), QStringLiteral("Hald.;Vik."));
    EXPECT_EQ(column(definitions->DataSetTydingHeimfesting, "BRIMLEXNAMN").join(u';'),
              QStringLiteral("Voss (Vestland);Luster (Vestland)"));
    EXPECT_EQ(column(definitions->DataSetTydingKrysstilvising, "INLINE").join(u';'), QStringLiteral("1;0"))
        << "inline references first";
    // Field group 0 is hidden when the editor connects.
    EXPECT_FALSE(definitions->DBGridTyding->columnByFieldName(QStringLiteral("KJELDETEKST"))->visible());
    EXPECT_FALSE(definitions->DBGridDefTydingKrysstilvising->columnByFieldName(QStringLiteral("TILVISINGTEKST"))->visible());
    EXPECT_FALSE(sense()->DBGridSms->columnByFieldName(QStringLiteral("TEMP_SAMANSETTING"))->visible());
    EXPECT_TRUE(sense()->HTMLViewerDefTekst->toPlainText().contains(QStringLiteral("papirark")));
    // Refreshes asked for while the preview is held come once, at the last release.
    sense()->HTMLViewerDefTekst->clear();
    // The holds are counted: two of them need two releases. The first release leaves one hold and
    // the preview empty, the second lets the refresh through. The text was cleared beforehand,
    // since otherwise the old content would look like a refresh.
    sense()->HoldPreview();
    sense()->HoldPreview();
    sense()->RefreshPreview();
    sense()->ReleasePreview();
    EXPECT_TRUE(sense()->HTMLViewerDefTekst->toPlainText().isEmpty());
    sense()->ReleasePreview();
    EXPECT_TRUE(sense()->HTMLViewerDefTekst->toPlainText().contains(QStringLiteral("papirark")));

    // The quotation's node binds the block too and shows its page on that record.
    const Node quotation = findBelow(first, BrimlexNode::Dome);
    ASSERT_TRUE(quotation);
    routed(quotation);
    // The focused node is the quotation, yet the sub-editor's own node stays the sense block above
    // it.
    EXPECT_EQ(sense()->GetTreeNode(), first);
    EXPECT_EQ(page(), QStringLiteral("Sitat/Døme"));
    EXPECT_EQ(current(sense()->FrameDoeme->DataSetTyding, "TYDING_ID"), quotation->GetID());

    // "lese": a sub-sense disables the number and the series; the list node empties all.
    editor->ShowObject(QStringLiteral("4"), {});
    const Node a = senseWithId(QStringLiteral("421"));
    ASSERT_TRUE(a);
    routed(a);
    // Having a parent is not what disables the number: 412 below lies under 401 and keeps its
    // number and series page enabled, while 421 lies one level deeper, under 412.
    EXPECT_FALSE(sense()->DBEditFulltDefNr->isEnabled());
    EXPECT_FALSE(seriesPageEnabled());
    const Node a2 = senseWithId(QStringLiteral("412"));
    routed(a2);
    EXPECT_TRUE(sense()->DBEditFulltDefNr->isEnabled());
    EXPECT_TRUE(seriesPageEnabled());
    EXPECT_FALSE(sense()->HTMLViewerDefTekst->toPlainText().contains(QStringLiteral("seie fram")));
    // Switching the action redraws the preview of the block already bound, with no new routing.
    // The two texts looked for belong to the sub-senses of 412, so they come and go with the
    // hierarchy.
    sense()->ActionDisplayHierarcy->setChecked(true);
    EXPECT_TRUE(sense()->HTMLViewerDefTekst->toPlainText().contains(QStringLiteral("seie fram")));
    EXPECT_TRUE(sense()->HTMLViewerDefTekst->toPlainText().contains(QStringLiteral("ved ei samling")));
    sense()->ActionDisplayHierarcy->setChecked(false);
    EXPECT_FALSE(sense()->HTMLViewerDefTekst->toPlainText().contains(QStringLiteral("seie fram")));
    routed(senses());
    // With the list node focused no block is bound: the block's dataset is closed, and the text
    // and series datasets must hold no rows left from 412.
    EXPECT_FALSE(sense()->DataSetDefinisjonsdel->isActive());
    EXPECT_EQ(sense()->DBEditFulltDefNr->text(), QString());
    EXPECT_TRUE(column(sense()->FrameTyding->DataSetTyding, "TYDINGSTEKST").isEmpty());
    EXPECT_TRUE(column(sense()->DataSetDefSamansettingsrekkje, "REKKJE_ID").isEmpty());
}

TEST_F(BrimlexDefinisjon, ANewNumberMovesTheBlockAndReloadsTheSenseList) {
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("1"), {});
    routed(senseWithId(QStringLiteral("101")));
    QLineEdit* number = sense()->DBEditFulltDefNr;
    testsupport::MessageRecorder boxes;

    // Left unchanged: nothing happens.
    const Node listBefore = senses()->GetChild(0);
    // The list's first node was kept before the call and is compared as a node, not by its id, so
    // a reload that gave the same order in new nodes would be noticed.
    sense()->MoveSenseBlock();
    EXPECT_EQ(senses()->GetChild(0), listBefore);

    // An unknown number is refused by the server; the tree stays.
    number->setFocus();
    number->selectAll();
    QTest::keyClicks(number, QStringLiteral("9"));
    QTest::keyClick(number, Qt::Key_Return);
    // value(0) gives an empty string when no box came, so a missing refusal fails the check and
    // does not index an empty list.
    EXPECT_EQ(boxes.texts().value(0).contains(QStringLiteral("Ugyldig definisjonsnummer: 9")), true)
        << boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(senses()->GetChild(0), listBefore) << "not reloaded";

    // Selects the refused "9" still in the field, so that the typed "2" replaces it and is not
    // added to it.
    number->selectAll();
    QTest::keyClicks(number, QStringLiteral("2"));
    QTest::keyClick(number, Qt::Key_Return);
    // The recorder still holds the box of the refused number, so a count of 1 means that the
    // successful move raised none.
    EXPECT_EQ(boxes.texts().size(), 1);
    ASSERT_TRUE(focused());
    // The block keeps the focus across the reload, although it is now the second in the list and
    // shows "2".
    EXPECT_EQ(focused()->GetID(), QStringLiteral("101"));
    EXPECT_TRUE(focused()->GetSelected());
    EXPECT_EQ(sense()->DBEditFulltDefNr->text(), QStringLiteral("2"));
    EXPECT_EQ(senses()->GetChild(0)->GetID(), QStringLiteral("102")) << "the former second sense comes first";

    // "Angre" puts the senses back in their order.
    ASSERT_TRUE(QTest::qWaitFor([&] { return afterIdle([&] { return editor->ActionRollback()->isEnabled(); }); }, testsupport::kPatienceMs))
        << "the move is a pending change";
    // The action became enabled only after an idle pass, hence the wait before it. After the
    // rollback the list and the sense are looked up again, not taken from nodes kept earlier.
    editor->ActionRollback()->trigger();
    ASSERT_TRUE(senses());
    EXPECT_EQ(senses()->GetChild(0)->GetID(), QStringLiteral("101"));
    routed(senseWithId(QStringLiteral("101")));
    EXPECT_EQ(sense()->DBEditFulltDefNr->text(), QStringLiteral("1"));
}

// Shows four articles in turn and compares the series types on offer and the enabled grids with
// the row. Article 1, where everything is open, comes last, so what the articles before it
// switched off must be switched on again.
TEST_F(BrimlexDefinisjon, ArticleTypesRuleTheSeriesTypesAndWhichGridsTakeInput) {
    ASSERT_TRUE(open());
    const struct {
        const char* article;
        // The pick list of REKKJETYPE joined with ";". It does not depend on the page being
        // enabled: 943 offers both types while its series page is disabled.
        const char* seriesTypes;
        bool series;
        // Rules the text grid and the literature grid of the quotation page together.
        bool quotations;
        // Rules the text grid and the place grid of the definition page together. The
        // cross-reference grid has a flag of its own, because in 943 it is the one grid here that
        // still takes input.
        bool definitionTexts;
        bool crossReferences;
    } cases[] = {
        {"941", "i sms", true, false, true, true},
        {"942", "hertil", true, false, true, true},
        {"943", "i sms;hertil", false, false, false, true},
        {"1", "i sms;hertil", true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.article);
        editor->ShowObject(QString::fromLatin1(c.article), {});
        const Node block = findBelow(editor->ArticleNode(), BrimlexNode::Definisjon);
        ASSERT_TRUE(block);
        routed(block);
        EXPECT_EQ(sense()->DBGridSms->columnByFieldName(QStringLiteral("REKKJETYPE"))->pickList().join(u';'),
                  QString::fromLatin1(c.seriesTypes));
        EXPECT_EQ(seriesPageEnabled(), c.series);
        EXPECT_EQ(sense()->FrameDoeme->DBGridTyding->isEnabled(), c.quotations);
        EXPECT_EQ(sense()->FrameDoeme->DBGridLitteratur->isEnabled(), c.quotations);
        EXPECT_EQ(sense()->FrameTyding->DBGridTyding->isEnabled(), c.definitionTexts);
        EXPECT_EQ(sense()->FrameTyding->DBGridHeimfesting->isEnabled(), c.definitionTexts);
        EXPECT_EQ(sense()->FrameTyding->DBGridDefTydingKrysstilvising->isEnabled(), c.crossReferences);
    }
}

// Goes from the definition text to the quotation and then to the literature rows of both pages.
// The set of enabled tags belongs to the column of the open cell, so each step opens a cell and
// has the actions worked out again.
TEST_F(BrimlexDefinisjon, TagsWrapTheSelectionOfColumnsThatTakeThem) {
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("1"), {});
    routed(senseWithId(QStringLiteral("101")));
    TZylFrameTydingDoeme* frame = sense()->FrameTyding;
    TZylGrid* grid = frame->DBGridTyding;
    openCell(grid, "TYDINGSTEKST");
    // The first eight characters are the word "papirark".
    grid->setCellEditorSelection(0, 8);
    frame->UpdateTagActions();
    EXPECT_TRUE(frame->ActionOrdform->isEnabled());
    EXPECT_TRUE(frame->ActionMaal->isEnabled());
    EXPECT_FALSE(frame->ActionSitatInnskot->isEnabled());
    EXPECT_FALSE(frame->ActionOrgKursiv->isEnabled());
    frame->ActionOrdform->trigger();
    EXPECT_TRUE(grid->cellEditorText().startsWith(QStringLiteral("<ordform>papirark</ordform> bundne")));
    EXPECT_EQ(grid->cellEditorSelStart(), 0);
    // The eight letters of the word, the name "ordform" twice with seven letters each, and the
    // five signs of "<>" and "</>": 8 + 14 + 5 = 27. The selection covers the tags too, so a
    // second tag would wrap the first.
    EXPECT_EQ(grid->cellEditorSelLength(), 8 + 2 * 7 + 5);
    // The dataset holds the tagged text while the cell editor is still open, so a tag does not
    // wait for the cell to be left.
    EXPECT_TRUE(current(frame->DataSetTyding, "TYDINGSTEKST").startsWith(QStringLiteral("<ordform>papirark</ordform>")));
    // Nothing selected: both tags at the caret, selected.
    grid->setCellEditorSelection(3, 0);
    frame->ActionMaal->trigger();
    // "<maal>" has 6 characters and "</maal>" has 7, so 13 characters from the caret at 3 are
    // exactly the inserted pair.
    EXPECT_EQ(grid->cellEditorText().mid(3, 13), QStringLiteral("<maal></maal>"));
    EXPECT_EQ(grid->cellEditorSelLength(), 13);

    // No editor open, or read-only: no tags.
    frame->window()->setFocus();
    // Taking the focus away and back closes the cell editor: the grid then has the focus but no
    // open cell, which must be enough to disable the tags.
    grid->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !grid->editingCell(); }, testsupport::kPatienceMs));
    frame->UpdateTagActions();
    EXPECT_FALSE(frame->ActionOrdform->isEnabled());

    // The quotation's SITAT takes the quotation tags, not <ordform>.
    sense()->PageControlDefDelar->setCurrentWidget(sense()->TabSheetSitat);
    TZylFrameTydingDoeme* quotes = sense()->FrameDoeme;
    openCell(quotes->DBGridTyding, "SITAT");
    quotes->UpdateTagActions();
    EXPECT_TRUE(quotes->ActionSitatInnskot->isEnabled());
    EXPECT_TRUE(quotes->ActionOrgKursiv->isEnabled());
    EXPECT_TRUE(quotes->ActionMaal->isEnabled());
    EXPECT_FALSE(quotes->ActionOrdform->isEnabled());
    // Set right after the SITAT cell was opened and its tags were found enabled, so the read-only
    // state is what makes the difference.
    sense()->SetReadOnly(true);
    quotes->UpdateTagActions();
    EXPECT_FALSE(quotes->ActionMaal->isEnabled());
    sense()->SetReadOnly(false);

    // SPESIFISERING of a literature row takes <ordform> and <maal> on both pages, and the
    // tag goes into that cell.
    const struct {
        const char* page;
        QWidget* sheet;
        // The frame whose literature grid is used. The quotation page comes first, and both
        // entries run through the same steps.
        TZylFrameTydingDoeme* frame;
    } pages[] = {{"Sitat/Døme", sense()->TabSheetSitat, quotes}, {"Definisjon", sense()->TabSheetTydingstekst, frame}};
    testsupport::MessageRecorder boxes;
    for (const auto& p : pages) {
        SCOPED_TRACE(p.page);
        sense()->PageControlDefDelar->setCurrentWidget(p.sheet);
        platform::DataSet* literature = p.frame->DataSetTydingLitteratur;
        // A page without literature gets a new row, because the cell needs a record to write into.
        // The row is not posted; it is given up at the end of the pass.
        if (literature->isEmpty()) {
            literature->append();
            literature->fieldByName(QStringLiteral("BIBL_ID"))->setValue(1);
        }
        openCell(p.frame->DBGridLitteratur, "SPESIFISERING");
        p.frame->UpdateTagActions();
        EXPECT_TRUE(p.frame->ActionOrdform->isEnabled());
        EXPECT_TRUE(p.frame->ActionMaal->isEnabled());
        EXPECT_FALSE(p.frame->ActionSitatInnskot->isEnabled());
        EXPECT_FALSE(p.frame->ActionOrgKursiv->isEnabled());
        // An empty selection at 0 puts the pair at the very front, so the checks hold whatever
        // text the cell already had.
        p.frame->DBGridLitteratur->setCellEditorSelection(0, 0);
        p.frame->ActionMaal->trigger();
        EXPECT_TRUE(p.frame->DBGridLitteratur->cellEditorText().startsWith(QStringLiteral("<maal></maal>")));
        EXPECT_TRUE(current(literature, "SPESIFISERING").startsWith(QStringLiteral("<maal></maal>")));
        // The key goes to the widget with the focus, which is the open cell's editor. Escape
        // closes the cell, but the record may still be in edit or insert state, so it is cancelled
        // as well before the next page.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !p.frame->DBGridLitteratur->editingCell(); }, testsupport::kPatienceMs));
        if (literature->state() != platform::dsBrowse)
            literature->cancel();
    }
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
}

// The widget handed to PasteReferences decides the kind of reference: the text grid gives inline
// markers, the cross-reference grid separate references. Afterwards the rows, the open editor, the
// stored text and the tree must agree on the same ids.
TEST_F(BrimlexDefinisjon, PastedReferencesBecomeInlineMarkersInTheDefinitionText) {
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("1"), {});
    routed(senseWithId(QStringLiteral("102")));
    TZylFrameTydingDoeme* frame = sense()->FrameTyding;
    TZylGrid* grid = frame->DBGridTyding;
    const QString before = current(frame->DataSetTyding, "TYDINGSTEKST");

    // Caret at the end of the open definition editor: two markers there.
    copy({{1000, "2"}, {1000, "4"}});
    openCell(grid, "TYDINGSTEKST");
    // The caret is set to the length of the old text, so the result can be checked as old text
    // plus markers.
    grid->setCellEditorSelection(int(before.size()), 0);
    frame->PasteReferences(grid);
    // The ids are given when the rows are made, so the expected text is built from them: with 7
    // and 8 it would end in "<iref id='7'/>, <iref id='8'/>".
    const QStringList ids = column(frame->DataSetTydingKrysstilvising, "REF_ID");
    const QStringList inline_ = column(frame->DataSetTydingKrysstilvising, "INLINE");
    ASSERT_EQ(ids.size(), 2);
    EXPECT_EQ(inline_.join(u';'), QStringLiteral("1;1"));
    const QString markers = QStringLiteral("<iref id='%1'/>, <iref id='%2'/>").arg(ids.at(0), ids.at(1));
    EXPECT_EQ(grid->cellEditorText(), before + markers);
    EXPECT_EQ(current(frame->DataSetTyding, "TYDINGSTEKST"), before + markers);
    // The inline references must also stand in the tree, as children of the text's node, without
    // the article having been shown again.
    const Node textNode = findBelow(senseWithId(QStringLiteral("102")), BrimlexNode::Tydingstekst);
    ASSERT_TRUE(textNode);
    for (const QString& id : ids)
        EXPECT_TRUE(textNode->FindChild(id, BrimlexNodeType(BrimlexNode::TydingstekstTilvisingInline), 1, false))
            << "an inline node under the text node for " << id.toStdString();

    // The same article again into the grid adds nothing; a drop adds a separate one on.
    copy({{1000, "2"}});
    // Article 2 is already referred to inline, and that is enough for a paste into the grid to
    // leave it out: the count stays at 2.
    frame->PasteReferences(frame->DBGridDefTydingKrysstilvising);
    EXPECT_EQ(column(frame->DataSetTydingKrysstilvising, "REF_ID").size(), 2);
    // A drop gives a separate reference, INLINE 0, and numbers on after the two pasted ones, which
    // have 0 and 1.
    frame->DropReferences(1000, {QStringLiteral("3")});
    EXPECT_EQ(column(frame->DataSetTydingKrysstilvising, "INLINE").join(u';'), QStringLiteral("1;1;0"));
    EXPECT_EQ(column(frame->DataSetTydingKrysstilvising, "REKKEFOLGE").last(), QStringLiteral("2"));
    // A key that is no whole number appends nothing.
    EXPECT_THROW(frame->DropReferences(1000, {QStringLiteral("4"), QStringLiteral("x")}), platform::Exception);
    // The key "4" stood before the bad one and was not added either, so a list is taken as a whole
    // or not at all.
    EXPECT_EQ(column(frame->DataSetTydingKrysstilvising, "REF_ID").size(), 3);
}

// Drags of table objects through the program's drag engine: onto the cross-reference grid
// and the literature grid of a text record they add separate references numbered on,
// onto the compound grid compounds; another table and a read-only article are refused.
TEST_F(BrimlexDefinisjon, ADragThroughTheDragEngineAddsReferencesNumberedOn) {
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("1"), {});
    routed(senses());
    routed(senseWithId(QStringLiteral("102")));
    TZylFrameTydingDoeme* frame = sense()->FrameTyding;
    // Held for the whole test, as the table pointers used in the drags are fetched from it.
    const zyl::Ref<IZYLMetaData> metadata = ZylCurrentMetaData();
    TZylMetaData_Table* articles = metadata->FindTableByID(1000);
    TZylMetaData_Table* other = nullptr;
    // Looks for the first table that the frame does not list for cross references. The test needs
    // at least one, which the assertion below makes sure of.
    for (int i = 0; i < metadata->GetTableCount() && !other; ++i)
        if (!frame->InCrossReferencePasteList(metadata->GetTable(i)->TableID()))
            other = metadata->GetTable(i);
    ASSERT_TRUE(articles && other);
    platform::DragEngine& engine = platform::DragEngine::instance();
    // Runs one whole drag from start to drop and tells whether the grid accepted it. The drop is
    // made after a refusal too, so the counts checked later show that a refused drop adds nothing.
    const auto drag = [&](TZylGrid* grid, TZylMetaData_Table* table, const QStringList& ids) {
        // The next drag object frees this one.
        auto* objects = new TZylTableObjectsDragObject(frame->DBGridTyding, table);
        for (const QString& id : ids)
            objects->GetObjectIDs()->add(id);
        engine.start(objects);
        engine.moveTo(grid->viewport(), grid->viewport()->rect().center());
        // Read before the drop, because the drop ends the drag.
        const bool accepted = engine.isAccepted();
        // The pointer is over the grid's viewport, yet the engine must name the grid itself as the
        // target.
        EXPECT_EQ(engine.target(), static_cast<QWidget*>(grid));
        engine.drop();
        EXPECT_FALSE(engine.isDragging());
        return accepted;
    };
    platform::DataSet* references = frame->DataSetTydingKrysstilvising;
    // Starts without references, which is why the numbers further down run from 0.
    ASSERT_TRUE(column(references, "REF_ID").isEmpty());

    // "bokstav" onto the cross-reference grid, then two more onto the literature grid.
    EXPECT_TRUE(drag(frame->DBGridDefTydingKrysstilvising, articles, {QStringLiteral("3")}));
    EXPECT_EQ(column(references, "REF_OBJEKT").join(u';'), QStringLiteral("3"));
    EXPECT_EQ(column(references, "INLINE").join(u';'), QStringLiteral("0")) << "a separate reference";
    // Its "Tilvisingstekst" button shows the object; a row without one shows nothing.
    references->append();
    // The appended row has no object yet, so the button must neither change the tab in front nor
    // fill the reference panel. Cancelling that row makes the reference to article 3 current
    // again, and the same call then opens it.
    frame->DBGridDefTydingKrysstilvisingREF_TITTELButtonClick(0);
    EXPECT_EQ(frontTab(), QStringLiteral("Tydingsbolk"));
    EXPECT_TRUE(editor->SubTilvising()->ShownObjectKey().isEmpty());
    references->cancel();
    frame->DBGridDefTydingKrysstilvisingREF_TITTELButtonClick(0);
    EXPECT_EQ(frontTab(), QStringLiteral("Tilvising"));
    EXPECT_EQ(editor->SubTilvising()->ShownTableId(), 1000);
    EXPECT_EQ(editor->SubTilvising()->ShownObjectKey(), QStringLiteral("3"));
    // Articles dropped on the literature grid become cross references of the text, numbered on
    // after the first drop: 3 has 0, then 2 and 4 have 1 and 2.
    EXPECT_TRUE(drag(frame->DBGridLitteratur, articles, {QStringLiteral("2"), QStringLiteral("4")}));
    EXPECT_EQ(column(references, "REF_OBJEKT").join(u';'), QStringLiteral("3;2;4"));
    EXPECT_EQ(column(references, "REKKEFOLGE").join(u';'), QStringLiteral("0;1;2"));
    EXPECT_EQ(references->state(), platform::dsBrowse) << "each row posted";
    EXPECT_TRUE(column(frame->DataSetTydingLitteratur, "BIBL_ID").isEmpty()) << "no literature row";

    EXPECT_FALSE(drag(frame->DBGridDefTydingKrysstilvising, other, {QStringLiteral("5")}));
    sense()->SetReadOnly(true);
    EXPECT_FALSE(drag(frame->DBGridDefTydingKrysstilvising, articles, {QStringLiteral("5")}));
    EXPECT_FALSE(drag(sense()->DBGridSmsKryssref, articles, {QStringLiteral("5")}));
    sense()->SetReadOnly(false);
    // Neither the other table nor the drops on the read-only article added a row.
    EXPECT_EQ(column(references, "REF_OBJEKT").size(), 3);

    // The compound grid of sense 1's series.
    routed(senseWithId(QStringLiteral("101")));
    platform::DataSet* compounds = sense()->DataSetDefSamansettingsrekkjeTilvisingar;
    ASSERT_EQ(column(compounds, "REF_OBJEKT").join(u';'), QStringLiteral("2;3"));
    EXPECT_FALSE(drag(sense()->DBGridSmsKryssref, other, {QStringLiteral("5")}));
    // Sense 101's series already has two compounds with the numbers 0 and 1, so the dropped ones
    // get 2 and 3.
    EXPECT_TRUE(drag(sense()->DBGridSmsKryssref, articles, {QStringLiteral("4"), QStringLiteral("5")}));
    EXPECT_EQ(column(compounds, "REF_OBJEKT").join(u';'), QStringLiteral("2;3;4;5"));
    EXPECT_EQ(column(compounds, "REKKEFOLGE").join(u';'), QStringLiteral("0;1;2;3"));
}

// "blad"'s second sense refers to "bok" and "lese": each row's "Tilvisingstekst" button
// shows its article in the one panel of "Tilvising", and a usage label posted before stays
// pending in the editor's transaction without a question.
TEST_F(BrimlexDefinisjon, TheReferenceButtonsShowTheirArticlesInOnePanelAndLeavePendingWorkAlone) {
    // Created before the editor opens, so a box anywhere in the test would be counted at the end.
    testsupport::MessageRecorder messages;
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("970"), {});
    const Node second = senseWithId(QStringLiteral("9702"));
    ASSERT_TRUE(second);
    routed(senses());
    routed(second);
    TZylFrameTydingDoeme* frame = sense()->FrameTyding;
    // The statement counting the labels names text 9721, so the frame must be on that record
    // before a label is added to it.
    ASSERT_EQ(current(frame->DataSetTyding, "TYDING_ID"), QStringLiteral("9721"));
    platform::DataSet* references = frame->DataSetTydingKrysstilvising;
    ASSERT_EQ(column(references, "REF_OBJEKT").join(u';'), QStringLiteral("1;4"));
    ASSERT_EQ(column(references, "REF_TITTEL").join(u';'), QStringLiteral("bok;lese"));

    platform::DataSet* labels = frame->DataSetTydingBruksmarkering;
    // The label is posted but not committed; it is the pending work that showing other articles
    // must leave as it is.
    labels->append();
    labels->fieldByName(QStringLiteral("BRUKSMARKERING"))->setValue(QStringLiteral("dial."));
    labels->post();
    const zyl::Ref<IZylDBServices> services = editor->GetDBServices();
    const QString label = QStringLiteral(
        "select count(*) from zyl_leks_brimlex.v_def_tyding_bruksmarkering where tyding_id = 9721 and bruksmarkering = 'dial.'");
    // Counted through the editor's own database services, which see its uncommitted row.
    ASSERT_EQ(services->SelectInteger(label, -1), 1);

    TZylLeksBrimlexTilvisingViewer* panel = editor->SubTilvising();
    // The button acts on the current row, so the wanted reference is located first.
    ASSERT_TRUE(references->locate(QStringLiteral("REF_OBJEKT"), QStringLiteral("1")));
    frame->DBGridDefTydingKrysstilvisingREF_TITTELButtonClick(0);
    EXPECT_EQ(frontTab(), QStringLiteral("Tilvising"));
    const zyl::Ref<IZYLObjectViewer> articles = panel->ZylMultiObjectViewer->ViewerOfTableId(1000);
    ASSERT_TRUE(articles);
    // The panel for table 1000 is an article viewer itself, so it can be asked directly which
    // article it shows.
    auto* nested = dynamic_cast<TZYLLeksBrimlexViewer*>(articles->GetControl());
    ASSERT_TRUE(nested);
    EXPECT_EQ(nested->CurrentObjectID(), QStringLiteral("1"));
    ASSERT_TRUE(references->locate(QStringLiteral("REF_OBJEKT"), QStringLiteral("4")));
    frame->DBGridDefTydingKrysstilvisingREF_TITTELButtonClick(0);
    // Compares the viewer object with the one kept from the first click: the second article is
    // loaded into it, with no new viewer made.
    EXPECT_EQ(panel->ZylMultiObjectViewer->ViewerOfTableId(1000).get(), articles.get()) << "no second panel";
    EXPECT_EQ(nested->CurrentObjectID(), QStringLiteral("4"));

    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_TRUE(services->HasPendingChanges(editor, true));
    EXPECT_EQ(services->SelectInteger(label, -1), 1);
    // The rollback takes the label away, which shows that neither of the two articles shown in the
    // panel had led to a commit.
    editor->Rollback();
    EXPECT_EQ(services->SelectInteger(label, -1), 0);
}

// The paste comes from the quotation page with the SITAT cell open. The reference is made as
// usual, but its marker goes to the end of TYDINGSTEKST, and the open cell must not pick it up.
TEST_F(BrimlexDefinisjon, MarkersGoOnlyIntoTheDefinitionText) {
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("1"), {});
    const Node quotation = findBelow(senseWithId(QStringLiteral("102")), BrimlexNode::Dome);
    routed(quotation);
    TZylFrameTydingDoeme* frame = sense()->FrameDoeme;
    TZylGrid* grid = frame->DBGridTyding;
    const QString quote = current(frame->DataSetTyding, "SITAT");
    const QString definition = current(frame->DataSetTyding, "TYDINGSTEKST");
    openCell(grid, "SITAT");
    copy({{1000, "2"}});
    frame->PasteReferences(grid);
    // Gives an empty string when the paste made no row; the assertion then stops the test before
    // the marker is compared.
    const QString id = column(frame->DataSetTydingKrysstilvising, "REF_ID").value(0);
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(grid->cellEditorText(), quote) << "the quotation's editor keeps its text";
    EXPECT_EQ(current(frame->DataSetTyding, "TYDINGSTEKST"), definition + QStringLiteral("<iref id='%1'/>").arg(id))
        << "appended to the stored definition text";
}

TEST_F(BrimlexDefinisjon, LiteratureAndPlacesAreChosenByTheirCodeOrName) {
    ASSERT_TRUE(open());
    const Node textNode = showSecondSenseText();
    ASSERT_TRUE(textNode);
    TZylFrameTydingDoeme* frame = sense()->FrameTyding;
    // Writes the text through the grid's model into the last row, which is the one just appended,
    // and passes on whether the model took it. A field without a column gives false as well.
    const auto type = [](TZylGrid* grid, const char* field, const QString& text) {
        const int row = grid->rowCount() - 1;
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->column(c)->fieldName() == QLatin1String(field))
                return grid->model()->setData(grid->model()->index(row, c), text, Qt::EditRole);
        return false;
    };
    const struct {
        const char* code;
        // The kind of node the row must get: "Hald." counts as an older word collection, "Vik." as
        // other literature.
        BrimlexNode node;
    } literature[] = {{"Vik.", BrimlexNode::TydingstekstKjldAndreLitttilv},
                      {"Hald.", BrimlexNode::TydingstekstKjeldeEldreOrdsamling}};
    for (const auto& c : literature) {
        SCOPED_TRACE(c.code);
        frame->DataSetTydingLitteratur->append();
        ASSERT_TRUE(type(frame->DBGridLitteratur, "KODE", QString::fromLatin1(c.code)));
        frame->DataSetTydingLitteratur->post();
        EXPECT_EQ(current(frame->DataSetTydingLitteratur, "KODE"), QString::fromLatin1(c.code));
        // A literature node's id joins the text's id and the entry's: 1003#3# for "Vik." and
        // 1003#1# for "Hald.". It is looked up after the post, with the BIBL_ID that the typed
        // code led to.
        const Node node = textNode->FindChild(QStringLiteral("1003#%1#").arg(current(frame->DataSetTydingLitteratur, "BIBL_ID")),
                                              BrimlexNodeType(c.node), 1, false);
        EXPECT_TRUE(node);
    }
    EXPECT_EQ(column(frame->DataSetTydingLitteratur, "KODE").join(u';'), QStringLiteral("Vik.;Hald."));

    frame->DataSetTydingHeimfesting->append();
    ASSERT_TRUE(type(frame->DBGridHeimfesting, "BRIMLEXNAMN", QStringLiteral("Luster")));
    // The key is there before the post, so the place is settled when the text is typed.
    EXPECT_EQ(current(frame->DataSetTydingHeimfesting, "STAD_ID"), QStringLiteral("12"));
    frame->DataSetTydingHeimfesting->post();
    EXPECT_TRUE(textNode->FindChild(QStringLiteral("1003#12#"), BrimlexNodeType(BrimlexNode::TydingstekstKjeldeHeimfesting), 1,
                                    false));
    // Nothing found: the dialog opens empty and cancelling refuses the text.
    testsupport::MessageRecorder boxes;
    frame->DataSetTydingHeimfesting->append();
    // Has to be arranged before the text is set, because the modal dialog opens inside that call
    // and would otherwise wait for an answer.
    testsupport::clickInNextModal(QStringLiteral("Avbryt"));
    EXPECT_FALSE(type(frame->DBGridHeimfesting, "BRIMLEXNAMN", QStringLiteral("Qx")));
    // Compares the whole list, so exactly one box with this text must have come.
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Ingen data er valgt. Trykk 'Esc'-knappen for å angre endringar")});
    frame->DataSetTydingHeimfesting->cancel();
}

// A typed place that finds nothing, left by Tab or Return: the empty search is cancelled and
// the cell stays in edit on its own column with the typed text; Escape then undoes it.
TEST_F(BrimlexDefinisjon, ARefusedPlaceStaysInEditWhetherLeftByTabOrReturn) {
    ASSERT_TRUE(open());
    ASSERT_TRUE(showSecondSenseText());
    TZylFrameTydingDoeme* frame = sense()->FrameTyding;
    TZylGrid* grid = frame->DBGridHeimfesting;
    // The test works with real key presses, so the grid must be on a visible page to take the
    // focus.
    bringEditorToFront();
    testsupport::MessageRecorder boxes;
    int shown = 0;
    // Tab and Return must treat the refused text alike, so both run the same steps on a row
    // appended anew.
    for (const Qt::Key leave : {Qt::Key_Tab, Qt::Key_Return}) {
        SCOPED_TRACE(leave == Qt::Key_Tab ? "Tab" : "Return");
        frame->DataSetTydingHeimfesting->append();
        openCell(grid, "BRIMLEXNAMN");
        ASSERT_TRUE(grid->isVisible());
        // The index of the opened cell, kept to prove later that the edit did not move to another
        // column or row.
        const QModelIndex cell = grid->currentIndex();
        // The line edit of this cell's editor (a closed one may not be gone yet).
        QPointer<QLineEdit> line = grid->indexWidget(cell)->findChild<QLineEdit*>();
        ASSERT_TRUE(line);
        ASSERT_TRUE(QTest::qWaitFor([&] { return line->hasFocus(); }, testsupport::kPatienceMs));
        line->setText(QStringLiteral("Qx"));
        testsupport::clickInNextModal(QStringLiteral("Avbryt"));
        QTest::keyClick(line, leave);
        // The recorder keeps the boxes of both passes, so the expected count is one more than the
        // number seen so far.
        ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.texts().size() == shown + 1; }, testsupport::kPatienceMs));
        ++shown;
        EXPECT_EQ(boxes.texts().last(), QStringLiteral("Ingen data er valgt. Trykk 'Esc'-knappen for å angre endringar"));
        // The QPointer turns null when its widget is destroyed, so this tells whether the cell's
        // editor outlived the refusal.
        ASSERT_TRUE(line);
        EXPECT_TRUE(grid->editingCell());
        EXPECT_EQ(grid->currentIndex(), cell);
        EXPECT_TRUE(line->isVisible());
        // It must be the very line edit the user typed into; a new one holding the same text would
        // not do.
        EXPECT_EQ(grid->indexWidget(cell)->findChild<QLineEdit*>(), line.data());
        EXPECT_EQ(grid->cellEditorText(), QStringLiteral("Qx"));
        // The typed text stays in the editor, but no key was taken over into the record.
        EXPECT_TRUE(current(frame->DataSetTydingHeimfesting, "STAD_ID").isEmpty());
        // The dialog and the box may have taken the activation away. The window is made active
        // again and the line must have the focus before Escape is pressed, as the user would have
        // it.
        grid->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(grid->window(), testsupport::kPatienceMs));
        ASSERT_TRUE(QTest::qWaitFor([&] { return line && line->hasFocus(); }, testsupport::kPatienceMs));
        QTest::keyClick(line, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !grid->editingCell(); }, testsupport::kPatienceMs));
        // Escape ended the cell's edit; this gives up the appended record, so that the next pass
        // starts from a new one.
        frame->DataSetTydingHeimfesting->cancel();
    }
    EXPECT_EQ(shown, 2);
}

// A literature code or a place typed into a new row and left by Tab: the single hit is
// taken at once and the editor moves on to the next cell.
TEST_F(BrimlexDefinisjon, ACodeOrPlaceLeftByTabIsPickedAtOnceAndTheEditMovesOn) {
    ASSERT_TRUE(open());
    ASSERT_TRUE(showSecondSenseText());
    TZylFrameTydingDoeme* frame = sense()->FrameTyding;
    bringEditorToFront();
    const struct {
        TZylGrid* grid;
        platform::DataSet* dataSet;
        const char* field;
        const char* typed;
        // The field the pick must fill besides the typed one. The shown text may differ from what
        // was typed: "Luster" becomes "Luster (Vestland)".
        const char* keyField;
        const char* shown;
    } cases[] = {
        {frame->DBGridLitteratur, frame->DataSetTydingLitteratur, "KODE", "Vik.", "BIBL_ID", "Vik."},
        {frame->DBGridHeimfesting, frame->DataSetTydingHeimfesting, "BRIMLEXNAMN", "Luster", "STAD_ID",
         "Luster (Vestland)"},
    };
    testsupport::MessageRecorder boxes;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The row is appended in the grid that has the focus, as Down on its last row does.
        c.grid->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.grid->hasFocus(); }, testsupport::kPatienceMs));
        c.dataSet->append();
        openCell(c.grid, c.field);
        const QModelIndex cell = c.grid->currentIndex();
        QPointer<QLineEdit> line = c.grid->indexWidget(cell)->findChild<QLineEdit*>();
        ASSERT_TRUE(line);
        ASSERT_TRUE(QTest::qWaitFor([&] { return line->hasFocus(); }, testsupport::kPatienceMs));
        line->setText(QString::fromUtf8(c.typed));
        QTest::keyClick(line, Qt::Key_Tab);
        // Waits until the current cell has changed, which happens only if the typed text was
        // accepted; a refused one would stay in its cell.
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.grid->currentIndex() != cell; }, testsupport::kPatienceMs));
        // The edit goes on to another column of the same row.
        EXPECT_EQ(c.grid->currentIndex().row(), cell.row());
        EXPECT_EQ(current(c.dataSet, c.field), QString::fromUtf8(c.shown));
        EXPECT_FALSE(current(c.dataSet, c.keyField).isEmpty());
        // The next cell may have opened an editor of its own. It is closed first, so that the
        // record is cancelled with no cell in edit.
        if (c.grid->editingCell())
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !c.grid->editingCell(); }, testsupport::kPatienceMs));
        c.dataSet->cancel();
    }
    // A single hit needs no choice, so neither a dialog's message nor a warning may appear.
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
}

// A text record the tree has no node for (written by a statement after the tree was
// read): the idle synchronisation's error shows one box, not one each idle pass, and
// shows again only once the situation changed and came back.
TEST_F(BrimlexDefinisjon, ATextRecordWithoutItsNodeShowsOneBoxAtIdle) {
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("1"), {});
    routed(senses());
    routed(senseWithId(QStringLiteral("101")));
    TZylFrameTydingDoeme* frame = sense()->FrameTyding;
    // Written through the editor's own session, so the refresh finds the row although it is not
    // committed. With er_sitat 0 it belongs to the definitions.
    const QString id = editorSession()
                           ->execute(QStringLiteral("insert into zyl_leks_brimlex.v_def_tyding (tyding_id, definisjon_id, "
                                                    "tydingstekst, rekkefolge, er_sitat) values "
                                                    "(nextval('zyl_leks_brimlex.seq_tyding_id'), 101, 'utan node', 9, 0) "
                                                    "returning tyding_id"))
                           .text(0, 0);
    platform::DataSet* texts = frame->DataSetTyding;
    // Reads the rows again but leaves the tree as it was, which gives a record without a node. The
    // row is then made current by its id.
    texts->refresh();
    ASSERT_TRUE(texts->locate(QStringLiteral("TYDING_ID"), id));
    testsupport::MessageRecorder boxes;
    frame->DBGridTyding->window()->show();
    frame->DBGridTyding->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame->DBGridTyding->window(), testsupport::kPatienceMs));
    frame->DBGridTyding->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->DBGridTyding->hasFocus(); }, testsupport::kPatienceMs));
    // The condition is looked at after an idle pass each time, because the error comes from work
    // done at idle and not from the calls above.
    ASSERT_TRUE(QTest::qWaitFor([&] { return afterIdle([&] { return !boxes.texts().isEmpty(); }); }, testsupport::kPatienceMs));
    // Five further idle passes with nothing changed. If the error were reported on each pass, the
    // count below would be well above 1.
    for (int pass = 0; pass < 5; ++pass)
        afterIdle([] { return true; });
    const QString box = QStringLiteral("Kan ikkje lokalisere tydingsnode");
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_NE(boxes.texts().first().indexOf(box), -1) << boxes.texts().first().toStdString();
    // Another row and back: a new situation, a new box.
    texts->first();
    // The first row has its node, so these passes must add no box.
    for (int pass = 0; pass < 3; ++pass)
        afterIdle([] { return true; });
    EXPECT_EQ(boxes.texts().size(), 1);
    // Back on the row without a node, which counts as a new situation and gives the second box;
    // the passes after it must not give a third.
    ASSERT_TRUE(texts->locate(QStringLiteral("TYDING_ID"), id));
    ASSERT_TRUE(QTest::qWaitFor([&] { return afterIdle([&] { return boxes.texts().size() == 2; }); }, testsupport::kPatienceMs));
    for (int pass = 0; pass < 3; ++pass)
        afterIdle([] { return true; });
    EXPECT_EQ(boxes.texts().size(), 2);
}

// Another user's new text took the number the panel gave its own: the post takes the
// next number, without a box.
TEST_F(BrimlexDefinisjon, ANewTextWhoseNumberAnotherUserTookMeanwhileTakesTheNext) {
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("1"), {});
    routed(senses());
    routed(senseWithId(QStringLiteral("101")));
    platform::DataSet* texts = sense()->FrameTyding->DataSetTyding;
    testsupport::MessageRecorder boxes;
    texts->append();
    // The number is given at the append, well before the post, which leaves the time in which
    // another user can take it.
    const int number = texts->fieldByName(QStringLiteral("REKKEFOLGE"))->asInteger();
    const QString planted =
        second
            ->execute(QStringLiteral("insert into zyl_leks_brimlex.tyding (tyding_id, definisjon_id, tydingstekst, "
                                     "rekkefolge, er_sitat) values (nextval('zyl_leks_brimlex.seq_tyding_id'), 101, "
                                     "'frå ein annan', $1, 0) returning tyding_id"),
                      {{number}})
            .text(0, 0);
    // Committed, so that the number is really taken for the editor's session when it posts.
    second->commit();
    texts->fieldByName(QStringLiteral("TYDINGSTEKST"))->setAsString(QStringLiteral("min tekst"));
    try {
        texts->post();
    } catch (const std::exception& e) {
        // Turned into a test failure and not let through, so that the removal of the committed row
        // at the end is still reached.
        ADD_FAILURE() << e.what();
    }
    // If the append had given 3, the planted row holds 3 and the own text must be stored with 4.
    EXPECT_EQ(texts->fieldByName(QStringLiteral("REKKEFOLGE"))->asInteger(), number + 1);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
    editor->Rollback();
    // The editor's rollback does not touch a row committed by the other session, so that row is
    // deleted by the id its insert returned.
    second->execute(QStringLiteral("delete from zyl_leks_brimlex.tyding where tyding_id = ") + planted);
    second->commit();
}

// Entry 1 gives a node for an older word collection and entry 3 one for other literature. Changing
// the entry in one record must therefore exchange the node for one of another type, and the focus
// has to follow it.
TEST_F(BrimlexDefinisjon, AnOlderSourceChangedToOtherLiteratureGetsANodeOfTheOtherType) {
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("1"), {});
    const Node second = senseWithId(QStringLiteral("102"));
    routed(senses());
    routed(second);
    const Node textNode = findBelow(second, BrimlexNode::Tydingstekst);
    ASSERT_TRUE(textNode);
    routed(textNode);
    TZylFrameTydingDoeme* frame = sense()->FrameTyding;
    platform::DataSet* literature = frame->DataSetTydingLitteratur;
    literature->append();
    literature->fieldByName(QStringLiteral("BIBL_ID"))->setValue(1);
    literature->post();
    // Looks for the node by the entry and the type together, so a node with the right id but the
    // old type is not found.
    const auto nodeOf = [&](const char* bibl, BrimlexNode type) {
        return textNode->FindChild(QStringLiteral("1003#%1#").arg(QLatin1String(bibl)), BrimlexNodeType(type), 1, false);
    };
    const Node older = nodeOf("1", BrimlexNode::TydingstekstKjeldeEldreOrdsamling);
    ASSERT_TRUE(older);
    EXPECT_EQ(focused(), older);
    literature->edit();
    literature->fieldByName(QStringLiteral("BIBL_ID"))->setValue(3);
    literature->post();
    // The old node must be gone; the same record would otherwise stand in the tree twice.
    EXPECT_FALSE(nodeOf("1", BrimlexNode::TydingstekstKjeldeEldreOrdsamling));
    const Node other = nodeOf("3", BrimlexNode::TydingstekstKjldAndreLitttilv);
    ASSERT_TRUE(other);
    EXPECT_EQ(focused(), other);
    EXPECT_EQ(current(literature, "KODE"), QStringLiteral("Vik."));
}

TEST_F(BrimlexDefinisjon, AnEditedUsageLabelsNodeTakesItsNewIdBeforeItIsReadAgain) {
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("1"), {});
    const Node second = senseWithId(QStringLiteral("102"));
    routed(senses());
    routed(second);
    const Node label = findBelow(second, BrimlexNode::TydingstekstBruksmarkering);
    ASSERT_TRUE(label);
    routed(label);
    platform::DataSet* labels = sense()->FrameTyding->DataSetTydingBruksmarkering;
    ASSERT_EQ(current(labels, "BRUKSMARKERING"), QStringLiteral("i uttrykk"));
    labels->edit();
    labels->fieldByName(QStringLiteral("BRUKSMARKERING"))->setValue(QStringLiteral("dial."));
    labels->post();
    // The label's text is also its node's id. The node was fetched before the edit and is asked
    // again here, so it is the existing node that changed from "i uttrykk" to "dial.".
    EXPECT_EQ(label->GetID(), QStringLiteral("dial."));
    EXPECT_TRUE(label->GetCaption().contains(QStringLiteral("dial."))) << label->GetCaption().toStdString();
}

TEST_F(BrimlexDefinisjon, TheFramesPanelTypeChoosesItsViewColumnsAndNodes) {
    ASSERT_TRUE(open());
    TZylFrameTydingDoeme* definitions = sense()->FrameTyding;
    TZylFrameTydingDoeme* quotations = sense()->FrameDoeme;
    // The frame's name has 19 characters, so mid(19) leaves the number behind it. The two frames
    // carry neighbouring numbers: with 2 for the quotations the definitions have 1.
    EXPECT_EQ(definitions->objectName(), QStringLiteral("ZylFrameTydingDoeme%1").arg(
                                             quotations->objectName().mid(19).toInt() - 1));
    // The blank after the view's name matters: without it a longer name such as
    // v_def_tyding_litteratur would match as well.
    EXPECT_TRUE(definitions->DataSetTyding->sql().contains(QStringLiteral("from v_def_tyding ")));
    EXPECT_TRUE(quotations->DataSetTyding->sql().contains(QStringLiteral("from v_def_doeme ")));
    EXPECT_FALSE(definitions->DBGridTyding->columnByFieldName(QStringLiteral("SITAT"))->visible());
    EXPECT_TRUE(quotations->DBGridTyding->columnByFieldName(QStringLiteral("SITATFORKLARING"))->visible());
    EXPECT_EQ(definitions->DBGridTyding->columnByFieldName(QStringLiteral("TYDINGSTEKST"))->caption(), QStringLiteral("Definisjon"));
    // Both frames show the field TYDINGSTEKST, but on the quotation page it is the editor's
    // explanation and so has another caption.
    EXPECT_EQ(quotations->DBGridTyding->columnByFieldName(QStringLiteral("TYDINGSTEKST"))->caption(),
              QStringLiteral("Redaksjonell forklaring"));
    EXPECT_EQ(definitions->GetBasisNodetype(), QStringLiteral("Brimlex#Tydingstekst"));
    EXPECT_EQ(quotations->GetBasisNodetype(), QStringLiteral("Brimlex#Dome"));

    // A sense block without texts: entering a detail grid makes one empty record and its node.
    editor->ShowObject(QStringLiteral("1"), {});
    const Node first = senseWithId(QStringLiteral("101"));
    routed(first);
    sense()->PageControlDefDelar->setCurrentWidget(sense()->TabSheetSitat);
    quotations->DataSetTyding->first();
    quotations->DataSetTyding->deleteRecord();
    // The sense must have had just one quotation; with a second one left, the next call would have
    // nothing to make.
    ASSERT_TRUE(quotations->DataSetTyding->isEmpty());
    quotations->EnsureTextRecord();
    ASSERT_FALSE(quotations->DataSetTyding->isEmpty());
    // The record is made as a quotation because the quotation frame makes it; the same call adds
    // its node below the sense.
    EXPECT_EQ(current(quotations->DataSetTyding, "ER_SITAT"), QStringLiteral("1"));
    EXPECT_EQ(quotations->DBGridTyding->model()->index(0, 4).data(Qt::CheckStateRole).toInt(), Qt::Checked) << "Tom";
    EXPECT_TRUE(first->FindChild(current(quotations->DataSetTyding, "TYDING_ID"), BrimlexNodeType(BrimlexNode::Dome), 1, false));

    // The frame has no node type for this value, so asking for one must raise an error and not
    // return some default. The type is set back to 1, the quotation frame's own, before the test
    // ends.
    quotations->SetPanelType(2);
    EXPECT_THROW(quotations->GetBasisNodetype(), std::exception);
    quotations->SetPanelType(1);
}

TEST_F(BrimlexDefinisjon, AnArticleOfAnotherEditorTakesNoTypingPastingOrTags) {
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("3"), {});
    const Node block = findBelow(editor->ArticleNode(), BrimlexNode::Definisjon);
    ASSERT_TRUE(block);
    routed(senses());
    routed(block);
    ASSERT_TRUE(sense()->GetReadOnly());
    TZylFrameTydingDoeme* frame = sense()->FrameTyding;
    QAbstractItemModel* model = frame->DBGridTyding->model();
    // The refusal already shows in the model: the cell lacks the editable flag, so the grid opens
    // no editor for it.
    EXPECT_FALSE(model->flags(model->index(0, 2)) & Qt::ItemIsEditable);
    EXPECT_FALSE(sense()->DBGridSms->model()->flags(sense()->DBGridSms->model()->index(0, 0)) & Qt::ItemIsEditable);
    // Puts an article on the clipboard that could be pasted elsewhere, so the refusal below cannot
    // come from an empty clipboard.
    copy({{1000, "2"}});
    frame->DBGridTyding->window()->show();
    frame->DBGridTyding->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame->DBGridTyding->window(), testsupport::kPatienceMs));
    frame->DBGridTyding->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->DBGridTyding->hasFocus(); }, testsupport::kPatienceMs));
    TZylActionPaste paste(nullptr);
    // Starts as true, so the handler has to refuse the paste itself; one that left the value alone
    // would fail the check.
    bool handles = true;
    frame->ZylActionHandlerTyding->OnHandlesAction(&paste, frame->DBGridTyding, handles);
    EXPECT_FALSE(handles) << "no paste";
    frame->UpdateTagActions();
    for (QAction* action : {frame->ActionOrdform, frame->ActionMaal, frame->ActionOrgKursiv, frame->ActionSitatInnskot})
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
}

// Adds two ways of looking at the result of a paste into the compound grid: the rows as
// "table:key" and the number of articles linked to a meta article. Both go through the editor, so
// they include what is not yet committed.
class BrimlexDefinisjonCompounds : public BrimlexDefinisjon {
protected:
    // The compounds of "bok" 1's series as "table:key" in order.
    QStringList compounds() {
        platform::DataSet* d = sense()->DataSetDefSamansettingsrekkjeTilvisingar;
        // Keys and tables are read as two columns in the same row order and paired by index,
        // giving for example "1000:2".
        const QStringList keys = column(d, "REF_OBJEKT");
        const QStringList tables = column(d, "REF_TABELL_ID");
        QStringList out;
        for (int i = 0; i < keys.size(); ++i)
            out << tables.at(i) + u':' + keys.at(i);
        return out;
    }
    int articlesFor(const char* metaKey) {
        return editorSession()
            ->execute(QStringLiteral("select count(*) from zyl_leks_brimlex.v_artikkel_metaordboka where mo_artikkel_id = %1")
                          .arg(QLatin1String(metaKey)))
            .value(0, 0)
            .toInt();
    }
};

// Takes a meta article with one article through the three answers, then one without an article,
// then a paste that fails halfway, and last a plain drop. The answers that add nothing come first,
// so the rows they start from are still the original two.
TEST_F(BrimlexDefinisjonCompounds, PastedMetaArticlesBecomeTheirArticlesOrNewOnes) {
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("1"), {});
    routed(senses());
    routed(senseWithId(QStringLiteral("101")));
    ASSERT_EQ(compounds(), (QStringList{"1000:2", "1000:3"}));
    const struct {
        const char* answer;   // the box's answer for "lese" (meta 4, one article)
        QStringList added;
        int boxes;
    } cases[] = {
        {"Hopp over", {}, 1},
        {"Avbryt", {}, 1},
        {"Bruk i samansetting", {"1000:4"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        testsupport::MessageRecorder boxes;
        // The answer is laid ready before the paste, because the question is asked in the middle
        // of it.
        boxes.answerNext(QString::fromUtf8(c.answer));
        copy({{1100, "4"}});
        try {
            // An exception is let pass here, since a case is judged by the box and the rows that
            // are left and not by how the call ended.
            sense()->PasteCompounds();
        } catch (const std::exception&) {
        }
        EXPECT_EQ(boxes.texts().size(), c.boxes);
        EXPECT_EQ(boxes.texts().value(0), QStringLiteral("Det finst allereie 1 artikkel(ar) for metaordboksartikkel 4"));
        // Leaves out the two compounds the series had from the start.
        EXPECT_EQ(compounds().mid(2), c.added);
    }
    // "lesar" (meta 8) has none: an article is made and the row points to it.
    copy({{1100, "8"}});
    testsupport::MessageRecorder none;
    sense()->PasteCompounds();
    EXPECT_TRUE(none.texts().isEmpty());
    ASSERT_EQ(articlesFor("8"), 1);
    // Reads the new article's id and type as one text, such as "1234:NORMALARTIKKEL"; the part
    // before the colon is the key that the new compound must point to.
    const QString made = editorSession()
                             ->execute(QStringLiteral("select artikkel_id || ':' || artikkeltype from "
                                                      "zyl_leks_brimlex.v_artikkel where artikkel_id = (select artikkel_id "
                                                      "from zyl_leks_brimlex.v_artikkel_metaordboka where mo_artikkel_id = 8)"))
                             .text(0, 0);
    EXPECT_TRUE(made.endsWith(QStringLiteral(":NORMALARTIKKEL"))) << made.toStdString();
    EXPECT_EQ(compounds().last(), QStringLiteral("1000:") + made.section(u':', 0, 0));

    // A failing creation rolls back to before the walk: the article made first is gone.
    editor->Rollback();
    // After the rollback the sense is bound again by way of the list node, so the next paste works
    // on the series as it was.
    routed(senses());
    routed(senseWithId(QStringLiteral("101")));
    // The order matters: the article for 8 is made first and 99999 fails after it, so there is
    // something to take back. The count for 8 must be 0 again.
    copy({{1100, "8"}, {1100, "99999"}});
    EXPECT_THROW(sense()->PasteCompounds(), std::exception);
    EXPECT_EQ(articlesFor("8"), 0);
    EXPECT_EQ(compounds(), (QStringList{"1000:2", "1000:3"}));

    // A drop numbers on from the series' highest order number.
    sense()->DropCompounds(1000, {QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")});
    // The two existing compounds have 0 and 1, so the three dropped ones get 2, 3 and 4.
    EXPECT_EQ(column(sense()->DataSetDefSamansettingsrekkjeTilvisingar, "REKKEFOLGE").join(u','), QStringLiteral("0,1,2,3,4"));
}

// Meta articles among other objects of one paste: "Hopp over" drops only its own object
// and the walk goes on; "Avbryt" adds nothing and takes back the article made for an
// object before it; a meta article with two articles asks once and adds both.
TEST_F(BrimlexDefinisjonCompounds, EachAnswerForAMetaArticleInAPasteOfSeveral) {
    ASSERT_TRUE(open());
    // A session of its own, because the editor's session has to meet a link that was really
    // committed. The lock timeout makes a wait for a lock end in an error where the test would
    // otherwise hang.
    const std::unique_ptr<platform::Session> planter = testsupport::connectedSessionWithLockTimeout(QStringLiteral("demo"));
    editor->ShowObject(QStringLiteral("1"), {});
    const struct {
        const char* answer;
        std::initializer_list<std::pair<int, const char*>> objects;
        bool secondArticle;   // "fjell" (106) linked to the meta article of "lese" too
        // The compounds expected after the first two. "new" stands for the id of an article made
        // during the case, which is known only afterwards.
        QStringList added;
        // The number of existing articles the question must name.
        const char* box;
        // How many articles "lesar" (meta 8) has at the end. In the "Avbryt" case it comes before
        // the question and must still end at 0.
        int madeForLesar;
    } cases[] = {
        {"Hopp over", {{1100, "4"}, {1000, "5"}}, false, {"1000:5"}, "1", 0},
        {"Avbryt", {{1100, "8"}, {1100, "4"}, {1000, "5"}}, false, {}, "1", 0},
        {"Bruk i samansetting", {{1100, "4"}, {1000, "5"}}, true, {"1000:4", "1000:106", "1000:5"}, "2", 0},
        {"Hopp over", {{1100, "4"}, {1100, "8"}}, false, {"1000:new"}, "1", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // Each case starts by undoing the one before it and binding the sense again, so every row
        // can count on the same two compounds.
        editor->Rollback();
        routed(senses());
        routed(senseWithId(QStringLiteral("101")));
        ASSERT_EQ(compounds(), (QStringList{"1000:2", "1000:3"}));
        // The link planted by another session of the article's editor and taken away again.
        if (c.secondArticle) {
            planter->execute(QStringLiteral("insert into zyl_leks_metaordbok.kopling_brimlex (artikkel_id, artikkel)"
                                            " values (106, 4)"));
            // Until it is committed, the link is invisible to the editor's session, and the
            // question would name one article where the case expects two.
            planter->commit();
        }
        // Runs at the end of each pass, also when an assertion leaves the test early, so the
        // committed link does not reach the next case or a later test.
        const auto removeLink = qScopeGuard([&] {
            if (!c.secondArticle) return;
            planter->execute(QStringLiteral("delete from zyl_leks_metaordbok.kopling_brimlex"
                                            " where artikkel_id = 106 and artikkel = 4"));
            planter->commit();
        });
        testsupport::MessageRecorder boxes;
        boxes.answerNext(QString::fromUtf8(c.answer));
        copy(c.objects);
        try {
            sense()->PasteCompounds();
        } catch (const std::exception&) {
        }
        // The comparison is with a list of one, so a meta article with two articles must ask once
        // for both and not once for each.
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Det finst allereie %1 artikkel(ar) for metaordboksartikkel 4")
                                                 .arg(QLatin1String(c.box))});
        EXPECT_EQ(articlesFor("8"), c.madeForLesar);
        QStringList added = c.added;
        if (c.madeForLesar)
            added.replaceInStrings(QStringLiteral(":new"),
                                   u':' + editorSession()
                                              ->execute(QStringLiteral("select artikkel_id from zyl_leks_brimlex."
                                                                       "v_artikkel_metaordboka where mo_artikkel_id = 8"))
                                              .text(0, 0));
        EXPECT_EQ(compounds().mid(2), added);
    }
}

// "Lagre" commits the article made for a meta article and the compound pointing to it, so
// another session sees both; until then it sees neither. The committed rows go again.
TEST_F(BrimlexDefinisjonCompounds, ASavedNewCompoundArticleIsSeenByAnotherSession) {
    ASSERT_TRUE(open());
    // Set up before anything is saved, so that the committed rows are removed on whichever way the
    // test ends.
    const auto removeSaved = qScopeGuard([&] {
        // Ends whatever transaction the checks left open in this session, so the removal starts in
        // one of its own.
        second->rollback();
        const QString made = QStringLiteral("(select artikkel_id from zyl_leks_brimlex.artikkel_metaordboka "
                                            "where mo_artikkel_id = $1)");
        const QList<platform::BoundValue> meta{platform::BoundValue(8)};
        // The lemma ids are found through the article, so they are put aside before it is deleted.
        // The temporary table goes with the commit.
        second->execute(QStringLiteral("create temp table saved_lemma on commit drop as select lemma_id from "
                                       "zyl_leks_brimlex.artikkel_lemma where artikkel_id in ") + made, meta);
        // The compound refers to the article by table id and a key stored as text, hence the cast.
        // It is removed while the link to the meta article can still tell which key that is.
        second->execute(QStringLiteral("delete from zyl_leks_brimlex.def_samansetting_kryssref where ref_tabell_id = 1000 "
                                       "and ref_objekt in (select artikkel_id::text from zyl_leks_brimlex.artikkel_metaordboka "
                                       "where mo_artikkel_id = $1)"), meta);
        second->execute(QStringLiteral("delete from zyl_leks_brimlex.artikkel where artikkel_id in ") + made, meta);
        // The lemmas go last, by the ids put aside, when the article that used them is gone.
        second->execute(QStringLiteral("delete from zyl_leks_brimlex.lemma where lemma_id in (select lemma_id from saved_lemma)"));
        second->commit();
    });
    editor->ShowObject(QStringLiteral("1"), {});
    routed(senses());
    routed(senseWithId(QStringLiteral("101")));
    copy({{1100, "8"}});
    sense()->PasteCompounds();
    ASSERT_EQ(articlesFor("8"), 1);
    // Asks for the word and the article type as well, so a bare link to the meta article would not
    // be counted.
    const QString seenArticle =
        QStringLiteral("select count(*) from zyl_leks_brimlex.v_artikkel a join zyl_leks_brimlex.v_artikkel_metaordboka m "
                       "using (artikkel_id) where m.mo_artikkel_id = 8 and a.ord = 'lesar' and a.artikkeltype = 'NORMALARTIKKEL'");
    const QString seenCompound =
        QStringLiteral("select count(*) from zyl_leks_brimlex.v_def_samansetting_kryssref k join "
                       "zyl_leks_brimlex.v_artikkel_metaordboka m on k.ref_objekt = m.artikkel_id::text "
                       "where m.mo_artikkel_id = 8 and k.ref_tabell_id = 1000");
    // Both are 0 before saving, although the editor's own session already counts the new article.
    EXPECT_EQ(caption(seenArticle), QStringLiteral("0"));
    EXPECT_EQ(caption(seenCompound), QStringLiteral("0"));
    // The action is enabled at idle, so its state is waited for; triggering a disabled action
    // would do nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return afterIdle([&] { return editor->ActionCommit()->isEnabled(); }); }, testsupport::kPatienceMs));
    editor->ActionCommit()->trigger();
    EXPECT_EQ(caption(seenArticle), QStringLiteral("1"));
    EXPECT_EQ(caption(seenCompound), QStringLiteral("1"));
}

} // namespace
} // namespace brimlextest
