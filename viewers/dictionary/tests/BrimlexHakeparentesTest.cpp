// The bracket-part sub-editor in the article editor on the demo database: its pages and
// lists, order numbers of new rows, moves, the older sources' lookup, the "<ordform>"
// button, read-only articles and the preview.
#include "viewers/dictionary/tests/BrimlexHakeparentesTestSupport.h"

#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "foundation/ZylImageList.h"
#include "platform/Package.h"
#include "schema/ZYL_SearchDialog.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexHtmlView.h"

#include <QAction>
#include <QActionGroup>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace brimlextest {
namespace {

using namespace hakeparentes;

// Adds to the shared fixture two ways of acting on the lists: text put into a cell, and the
// commands of the action list. Tests that write do so in the editor's own transaction and end with
// a rollback; the one that also commits deletes its row through the second session.
class BrimlexHakeparentes : public HakeparentesTest {
protected:
    // Commits text into the field's cell of the grid's current row, as the cell editor does.
    bool type(TZylGrid* grid, const char* field, const QString& text) {
        // The column is sought by field name, so the tests do not depend on column order. With no
        // focused row, qMax turns the negative row into 0.
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->column(c)->fieldName() == QLatin1String(field))
                return grid->model()->setData(grid->model()->index(qMax(0, grid->focusedRow()), c), text, Qt::EditRole);
        ADD_FAILURE() << "no column " << field;
        return false;
    }
    QAction* action(const char* name) {
        for (QAction* a : hp()->ActionListRedigerHakeparentes->actions())
            if (a->objectName() == QLatin1String(name))
                return a;
        ADD_FAILURE() << "no action " << name;
        return nullptr;
    }
};

// Follows the binding through four states: bound, given the same services again, unbound, and
// bound through the article node.
TEST_F(BrimlexHakeparentes, OpeningBindsTheBracketPartWithItsPagesListsAndPreview) {
    const Node bracket = openBok();
    ASSERT_TRUE(bracket);
    EXPECT_EQ(frontTab(), QStringLiteral("Hakeparentes"));
    EXPECT_EQ(hp()->GetTreeNode(), bracket);
    EXPECT_EQ(hp()->GetArtikkelNode(), editor->ArticleNode());
    EXPECT_EQ(captions(bracket), (QStringList{"Uttale", "Eldre kjelder", "Avvikande skriftformer", "Målføreformer",
                                              "Etymologi"}));
    QStringList pages;
    for (int i = 0; i < hp()->PageControl->count(); ++i)
        pages << hp()->PageControl->tabText(i);
    EXPECT_EQ(pages, (QStringList{"Uttale", "Eldre kjelder", "Avvikande skriftformer", "Målføreformer", "Etymologi"}));
    EXPECT_EQ(hp()->PageControl->currentWidget(), hp()->TSUttale);
    EXPECT_EQ(column(hp()->DataSetUttale, "UTTALE"), (QStringList{"bo:k", "bu:k"}));
    for (int i = 0; i < ListeCount; ++i)
        EXPECT_TRUE(hp()->Liste(i)->isActive()) << Oppsett(i).dataSet;
    EXPECT_EQ(column(hp()->DataSetMaalfoereForm, "FORM"), QStringList{"bauk"});
    const QString preview = hp()->HTMLViewerHakeparentesTekst->toPlainText();
    for (const char* text : {"bo:k", "bu:k", "Hald.", "bauk"})
        EXPECT_TRUE(preview.contains(QString::fromUtf8(text))) << text << " in " << preview.toStdString();
    QStringList menu;
    for (QAction* a : hp()->HTMLViewerHakeparentesTekst->actions())
        menu << a->text();
    EXPECT_EQ(menu, (QStringList{"Frisk opp", "Kopier", "Skriv ut ..."}));
    // The button acts on the selection in an open cell editor; taking the focus on a click would
    // pull it away from that editor.
    EXPECT_EQ(hp()->SpeedButtonOrdform->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(hp()->OraclePackageRediger->parent(), hp());
    // Required fields carry the labels the refusal names.
    EXPECT_TRUE(hp()->DataSetUttale->fieldByName(QStringLiteral("UTTALE"))->required());
    EXPECT_EQ(hp()->DataSetEldreKjelder->fieldByName(QStringLiteral("KODE"))->displayLabel(), QStringLiteral("Litteraturkode"));

    // The same services again: the pending edit stays, nothing is read again.
    platform::DataSet* uttale = hp()->DataSetUttale;
    // A reread would throw this edit away: the state would no longer be dsEdit and "bok:" would be
    // gone.
    uttale->edit();
    uttale->fieldByName(QStringLiteral("UTTALE"))->setAsString(QStringLiteral("bok:"));
    hp()->SetDBServices(hp()->GetDBServices());
    EXPECT_EQ(uttale->state(), platform::dsEdit);
    EXPECT_EQ(current(uttale, "UTTALE"), QStringLiteral("bok:"));
    uttale->cancel();

    // Unbound, every list is closed and the preview empty; "Frisk opp" then sends nothing.
    hp()->SetTreeNode({});
    for (int i = 0; i < ListeCount; ++i)
        EXPECT_FALSE(hp()->Liste(i)->isActive()) << Oppsett(i).dataSet;
    EXPECT_TRUE(hp()->HTMLViewerHakeparentesTekst->toPlainText().isEmpty());
    // The start of the last statement stands for whether anything was sent: unchanged after the
    // refresh means no new one. It must not be empty, or two empty texts would compare equal and
    // prove nothing.
    const QString before = lastStatementStart();
    ASSERT_FALSE(before.isEmpty());
    hp()->ActionHTMLRefresh->trigger();
    EXPECT_EQ(lastStatementStart(), before);
    EXPECT_TRUE(hp()->HTMLViewerHakeparentesTekst->toPlainText().isEmpty());

    // Bound again through the article node.
    hp()->SetArtikkelNode(editor->ArticleNode());
    EXPECT_EQ(hp()->GetTreeNode(), bracket);
    EXPECT_TRUE(hp()->DataSetEtymLitt->isActive());
    EXPECT_TRUE(hp()->HTMLViewerHakeparentesTekst->toPlainText().contains(QStringLiteral("bauk")));
}

TEST_F(BrimlexHakeparentes, ANewRowGoesLastUnderItsParentAndTheFirstGetsZero) {
    ASSERT_TRUE(openBok());
    // Each new row goes one above the largest order its parent's rows hold; older sources
    // and places get theirs from the server.
    for (int liste = 0; liste < ListeCount; ++liste) {
        if (liste == EtymTilvising)
            continue;   // its rows come from pasting
        SCOPED_TRACE(Oppsett(liste).dataSet);
        platform::DataSet* dataSet = hp()->Liste(liste);
        // Stays empty for the lists whose order the server sets: their order field must still be
        // blank after the append.
        QString expected;
        if (Oppsett(liste).clientOrder) {
            // Starting at -1 would make the sum below 0 for a list without rows, but the assertion
            // demands rows, so the first-row case is left to the end of the test. For the
            // pronunciations the largest is 1, which gives 2.
            int largest = -1;
            for (const QString& order : column(dataSet, "REKKEFOLGE"))
                largest = qMax(largest, order.toInt());
            ASSERT_GE(largest, 0) << "bok has rows in every list";
            expected = QString::number(largest + 1);
        }
        dataSet->append();
        const QString field = liste == EldreKjelder ? QStringLiteral("ORDNING") : QStringLiteral("REKKEFOLGE");
        EXPECT_EQ(dataSet->fieldByName(field)->asString(), expected);
        EXPECT_FALSE(dataSet->fieldByName(QString::fromLatin1(Oppsett(liste).key))->isNull());
        dataSet->cancel();
    }
    // A new form is shown from the start.
    hp()->DataSetMaalfoereForm->append();
    EXPECT_EQ(current(hp()->DataSetMaalfoereForm, "VIS_FORM"), QStringLiteral("1"));
    hp()->DataSetMaalfoereForm->cancel();

    // Below a new entry, the first written form gets 0, the next 1.
    hp()->DataSetAltSkrift->append();
    // The entry is posted before forms are added, since they hang below it; being new, it gives
    // them an empty list to start from.
    hp()->DataSetAltSkrift->post();
    for (const char* expected : {"0", "1"}) {
        hp()->DataSetAltSkrForm->append();
        EXPECT_EQ(current(hp()->DataSetAltSkrForm, "REKKEFOLGE"), QString::fromLatin1(expected));
        hp()->DataSetAltSkrForm->fieldByName(QStringLiteral("SKRIFTFORM"))->setAsString(QStringLiteral("bóc"));
        // The post matters: the second form gets 1 because the first one, with 0, is in the list
        // by then.
        hp()->DataSetAltSkrForm->post();
    }
    editor->Rollback();
}

// Two rounds of append and post, the first ended by a commit and the second by a rollback. seen()
// looks from outside the editor's transaction, so it tells whether the row was committed, while
// the tree, the list and the preview show it from the post on.
TEST_F(BrimlexHakeparentes, SavingCommitsANewPronunciationAndUndoingDropsIt) {
    const Node bracket = openBok();
    ASSERT_TRUE(bracket);
    const Node root = findBelow(bracket, BrimlexNode::HPUttaleRot);
    // The counts 0 and 1 below hold only if no other row has this text, hence the suffix.
    const QString saved = QStringLiteral("bók") + suffix();
    const QString count = QStringLiteral("select count(*) from zyl_leks_brimlex.v_hp_uttale where uttale = '%1'");
    platform::DataSet* uttale = hp()->DataSetUttale;
    uttale->append();
    EXPECT_EQ(current(uttale, "REKKEFOLGE"), QStringLiteral("2"));
    uttale->fieldByName(QStringLiteral("UTTALE"))->setAsString(saved);
    uttale->post();
    EXPECT_EQ(captions(root).last(), saved);
    EXPECT_TRUE(hp()->HTMLViewerHakeparentesTekst->toPlainText().contains(saved));
    EXPECT_EQ(seen(count.arg(saved)), QStringLiteral("0"));
    // The command is enabled in idle time, not by the post itself, and triggering a disabled
    // QAction does nothing, so the test waits for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return afterIdle([&] { return editor->ActionCommit()->isEnabled(); }); }, testsupport::kPatienceMs));
    editor->ActionCommit()->trigger();
    EXPECT_EQ(seen(count.arg(saved)), QStringLiteral("1"));
    // The row is committed, so a rollback in the editor cannot take it away; it is deleted through
    // the second session.
    second->execute(QStringLiteral("delete from zyl_leks_brimlex.hp_uttale where uttale = '%1'").arg(saved));
    second->commit();

    // Undone, the row and its node are gone and nobody saw them.
    routed(findBelow(editor->ArticleNode(), BrimlexNode::Hakeparentes));
    uttale = hp()->DataSetUttale;
    uttale->append();
    uttale->fieldByName(QStringLiteral("UTTALE"))->setAsString(QStringLiteral("bóg"));
    uttale->post();
    ASSERT_TRUE(QTest::qWaitFor([&] { return afterIdle([&] { return editor->ActionRollback()->isEnabled(); }); }, testsupport::kPatienceMs));
    editor->ActionRollback()->trigger();
    EXPECT_FALSE(captions(findBelow(editor->ArticleNode(), BrimlexNode::HPUttaleRot)).contains(QStringLiteral("bóg")));
    EXPECT_FALSE(column(hp()->DataSetUttale, "UTTALE").contains(QStringLiteral("bóg")));
    EXPECT_EQ(seen(count.arg(QStringLiteral("bóg"))), QStringLiteral("0"));
}

// A refused post must leave things as they were: the row still in insert state, so it can be
// corrected or cancelled, and no node added to the tree.
TEST_F(BrimlexHakeparentes, ARequiredFieldLeftEmptyRefusesThePost) {
    ASSERT_TRUE(openBok());
    const Node root = findBelow(hp()->GetTreeNode(), BrimlexNode::HPUttaleRot);
    const int nodes = captions(root).size();
    platform::DataSet* uttale = hp()->DataSetUttale;
    uttale->append();
    uttale->fieldByName(QStringLiteral("UTTALE"))->setAsString(QString());
    // contains() is case sensitive, so the column name UTTALE in the message would not pass; the
    // label "Uttale" must be there.
    const QString message = raisedMessage([&] { uttale->post(); });
    EXPECT_TRUE(message.contains(QStringLiteral("Uttale"))) << message.toStdString();
    EXPECT_EQ(uttale->state(), platform::dsInsert);
    EXPECT_EQ(root->GetChildCount(), nodes);
    uttale->cancel();
    // An older source needs its literature item.
    hp()->DataSetEldreKjelder->append();
    // raisedMessage() gives this fixed text when nothing was thrown; a different text means the
    // post was refused.
    EXPECT_NE(raisedMessage([&] { hp()->DataSetEldreKjelder->post(); }), QStringLiteral("<nothing raised>"));
    hp()->DataSetEldreKjelder->cancel();
    editor->Rollback();
}

TEST_F(BrimlexHakeparentes, MovesSwapNeighboursAndKeepTheMovedRowCurrent) {
    ASSERT_TRUE(openBok());
    // The two lists cover both names of the order column, rekkefolge and ordning.
    const struct {
        int liste;
        const char* view;
        const char* order;
    } cases[] = {{Uttale, "v_hp_uttale", "rekkefolge"}, {EldreKjelder, "v_hp_eldre_kjelde", "ordning"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Oppsett(c.liste).dataSet);
        platform::DataSet* dataSet = hp()->Liste(c.liste);
        const QString keyField = QString::fromLatin1(Oppsett(c.liste).key);
        dataSet->last();
        ASSERT_EQ(dataSet->recNo(), 2);
        const QString moved = current(dataSet, Oppsett(c.liste).key);
        const QString first = column(dataSet, Oppsett(c.liste).key).first();
        // recNo counts from 1, so the last of the two rows stands at 2. Passing true moves it
        // towards the front: the keys go from first, moved to moved, first, and recNo from 2 to 1,
        // as the current row follows the move.
        hp()->MoveRecord(dataSet, true);
        EXPECT_EQ(dataSet->recNo(), 1);
        EXPECT_EQ(current(dataSet, Oppsett(c.liste).key), moved);
        EXPECT_EQ(column(dataSet, Oppsett(c.liste).key), (QStringList{moved, first}));
        // Reads the keys in stored order through the editor's own session, which sees the
        // uncommitted swap; that shows the order numbers themselves were changed, not just the
        // rows in the data set.
        const auto order = [&] {
            return editorSession()
                ->execute(QStringLiteral("select string_agg(%1::text, ',' order by %2) from zyl_leks_brimlex.%3 "
                                         "where artikkel_id = 1")
                              .arg(keyField.toLower(), QString::fromLatin1(c.order), QString::fromLatin1(c.view)))
                .text(0, 0);
        };
        EXPECT_EQ(order(), moved + u',' + first);
        // Forward from the first place changes nothing.
        hp()->MoveRecord(dataSet, true);
        EXPECT_EQ(order(), moved + u',' + first);
        EXPECT_EQ(current(dataSet, Oppsett(c.liste).key), moved);
    }
    // The commands of a list work through their triggers: back, new, post, delete.
    platform::DataSet* uttale = hp()->DataSetUttale;
    uttale->first();
    const QString firstKey = current(uttale, "UTT_ID");
    // From the first of two rows, back leads to place 2, and the key shows that the same row is
    // still current.
    action("ActionUttaleBakover")->trigger();
    EXPECT_EQ(uttale->recNo(), 2);
    EXPECT_EQ(current(uttale, "UTT_ID"), firstKey);
    action("ActionUttaleNy")->trigger();
    EXPECT_EQ(uttale->state(), platform::dsInsert);
    uttale->fieldByName(QStringLiteral("UTTALE"))->setAsString(QStringLiteral("bók"));
    // Two rows become three with the post and two again after the delete; the rollback at the end
    // undoes the moves as well.
    action("ActionUttalePost")->trigger();
    EXPECT_EQ(column(uttale, "UTTALE").size(), 3);
    action("ActionUttaleSlett")->trigger();
    EXPECT_EQ(column(uttale, "UTTALE").size(), 2);
    EXPECT_EQ(action("ActionUttaleNy")->toolTip(), QStringLiteral("Ny uttale"));
    EXPECT_EQ(action("ActionEtymLittSlett")->toolTip(), QStringLiteral("Delete"));
    EXPECT_EQ(hp()->ActionListRedigerHakeparentes->actions().size(), 6 * 4 + 5);
    EXPECT_EQ(hp()->ImageListRediger->Count(), 5);
    EXPECT_FALSE(action("ActionEtymLittBakover")->icon().isNull());
    EXPECT_TRUE(action("ActionEtymLittBakover")->associatedObjects().isEmpty()) << "placed on no control";
    editor->Rollback();
}

TEST_F(BrimlexHakeparentes, TheOlderSourceCodeIsChosenOrRefused) {
    ASSERT_TRUE(openBok());
    TZylGrid* grid = hp()->DBGridEldreKjelde;
    platform::DataSet* dataSet = hp()->DataSetEldreKjelder;
    TZylGridColumn* kode = grid->columnByFieldName(QStringLiteral("KODE"));
    ASSERT_EQ(kode->columnClass(), TZylGridColumnClass::Button);
    // Read anew at each call, since the lookups below must leave the stored codes unchanged.
    // "Hald." comes first here because the list keeps its own order, while the dialog sorts by
    // code.
    const auto codes = [&] { return column(dataSet, "KODE"); };
    EXPECT_EQ(codes(), (QStringList{"Hald.", "Bratt."}));

    // The button on a new row lists the older collections only; the chosen one is shown.
    dataSet->append();
    QString text = QStringLiteral("");
    QStringList listed;
    // Ordered by code, "Bratt." comes first and is taken.
    testsupport::clickInNextModal(QStringLiteral("Velge"));
    kode->onEditButtonClick()(*kode, 0, text);
    // The dialog's data set is still open after the window closes, so the rows it offered can be
    // read. "Vik." is absent because it is no older source.
    platform::DataSet* rows = hp()->ZylSearchDialogEldreKjeldeLitteratur->dataSet();
    ASSERT_TRUE(rows && rows->isActive());
    for (rows->first(); !rows->eof(); rows->next())
        listed << rows->fieldByName(QStringLiteral("NY_KODE"))->asString();
    EXPECT_EQ(listed, (QStringList{"Bratt.", "Hald."}));
    EXPECT_EQ(text, QStringLiteral("Bratt."));
    EXPECT_EQ(current(dataSet, "BIBL_ID"), QStringLiteral("2"));
    dataSet->cancel();

    // Typed: a single hit is taken without a window; none is refused, nothing written.
    dataSet->first();
    // type() writes to the grid's focused row, so the grid is put on the same first row as the
    // data set.
    grid->setFocusedRow(0);
    {
        // A recorder per block keeps the messages of one case out of the other. "Bratt" without
        // its full stop has one hit, which is taken with no window.
        testsupport::MessageRecorder boxes;
        EXPECT_TRUE(type(grid, "KODE", QStringLiteral("Bratt")));
        EXPECT_EQ(current(dataSet, "BIBL_ID"), QStringLiteral("2"));
        EXPECT_TRUE(boxes.texts().isEmpty());
        dataSet->cancel();
    }
    {
        testsupport::MessageRecorder boxes;
        // Armed before the typing: without a hit the window opens and holds up the call until it
        // is cancelled.
        testsupport::clickInNextModal(QStringLiteral("Avbryt"));
        EXPECT_FALSE(type(grid, "KODE", QStringLiteral("Vik.")));
        EXPECT_EQ(boxes.texts(),
                  QStringList{QStringLiteral("Ingen data er valgt. Trykk 'Esc'-knappen for å angre endringar")});
        EXPECT_FALSE(hp()->ZylSearchDialogEldreKjeldeLitteratur->AutoReturn());
        EXPECT_EQ(current(dataSet, "BIBL_ID"), QStringLiteral("1"));
    }
    dataSet->cancel();
    EXPECT_EQ(codes(), (QStringList{"Hald.", "Bratt."}));
    editor->Rollback();
}

TEST_F(BrimlexHakeparentes, OrdformWrapsTheSelectionOfAnOpenTagField) {
    ASSERT_TRUE(openBok());
    // A grid on a page at the back cannot take the focus, so its page is brought forward first.
    hp()->PageControl->setCurrentWidget(hp()->TSEldreKjelde);
    TZylGrid* grid = hp()->DBGridEldreKjelde;
    ASSERT_NO_FATAL_FAILURE(focusGrid(grid));
    hp()->DataSetEldreKjelder->last();   // "Bratt.", SPESIFISERING "bog"
    // Takes the grid as an argument because the pronunciation grid is tried too.
    // cellEditorColumn() is negative while no editor is open, so the wait ends as soon as one is.
    const auto openEditor = [&](TZylGrid* g, const char* field) {
        for (int c = 0; c < g->columnCount(); ++c)
            if (g->column(c)->fieldName() == QLatin1String(field)) {
                g->setFocus();
                g->setCurrentIndex(g->model()->index(qMax(0, g->focusedRow()), c));
                g->edit(g->currentIndex());
            }
        return QTest::qWaitFor([&] { return g->cellEditorColumn() >= 0; }, testsupport::kPatienceMs);
    };
    const auto enabled = [&] {
        hp()->UpdateOrdformAction();
        return hp()->ActionOrdform->isEnabled();
    };
    EXPECT_FALSE(enabled()) << "no editor open";
    ASSERT_TRUE(openEditor(grid, "INNLEIING"));
    EXPECT_FALSE(enabled()) << "not a tag field";
    grid->closePersistentEditor(grid->currentIndex());
    grid->setFocus();

    // Selections at the start, the middle, the end, none, and a text with "æøå".
    const struct {
        // start and length count characters, not UTF-8 bytes: in "sjå bog" the word begins at 4,
        // though å takes two bytes. Length 0 puts an empty pair of tags at the cursor, so "bog" at
        // 1 becomes b, the tags, og.
        const char* text;
        int start;
        int length;
        const char* expected;
    } cases[] = {
        {"bog", 0, 3, "<ordform>bog</ordform>"},
        {"a bog b", 2, 3, "a <ordform>bog</ordform> b"},
        {"sjå bog", 4, 3, "sjå <ordform>bog</ordform>"},
        {"bog", 1, 0, "b<ordform></ordform>og"},
        {"æøå", 0, 3, "<ordform>æøå</ordform>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(openEditor(grid, "SPESIFISERING"));
        // Text and selection are set in the open editor; the row's field must have the new text
        // right after the click, without waiting for a post.
        grid->setCellEditorText(QString::fromUtf8(c.text));
        grid->setCellEditorSelection(c.start, c.length);
        ASSERT_TRUE(enabled());
        hp()->SpeedButtonOrdform->click();
        EXPECT_EQ(grid->cellEditorText(), QString::fromUtf8(c.expected));
        EXPECT_EQ(current(hp()->DataSetEldreKjelder, "SPESIFISERING"), QString::fromUtf8(c.expected));
        EXPECT_GE(grid->cellEditorColumn(), 0) << "the editor stays open";
    }
    // Leaves the cell editor before the post. The field was rewritten five times, so the text
    // saved is the last case's, "æøå" in its tags.
    grid->setFocus();
    hp()->DataSetEldreKjelder->post();
    EXPECT_EQ(seen(QStringLiteral("select count(*) from zyl_leks_brimlex.v_hp_eldre_kjelde where spesifisering = "
                                  "'<ordform>æøå</ordform>'")),
              QStringLiteral("0"))
        << "not committed";
    // The editor's session sees its own uncommitted row, where the count above, taken from
    // outside, is 0.
    EXPECT_EQ(editorSession()
                  ->execute(QStringLiteral("select spesifisering from zyl_leks_brimlex.v_hp_eldre_kjelde where ek_id = %1")
                                .arg(current(hp()->DataSetEldreKjelder, "EK_ID")))
                  .text(0, 0),
              QStringLiteral("<ordform>æøå</ordform>"));

    // Never in the pronunciation grid, never while read-only.
    hp()->PageControl->setCurrentWidget(hp()->TSUttale);
    ASSERT_TRUE(openEditor(hp()->DBGridUttale, "UTTALE"));
    EXPECT_FALSE(enabled());
    // A text longer than its column cannot be typed.
    auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(line);
    EXPECT_EQ(line->maxLength(), 1000);
    hp()->PageControl->setCurrentWidget(hp()->TSEldreKjelde);
    ASSERT_TRUE(openEditor(grid, "SPESIFISERING"));
    EXPECT_TRUE(enabled());
    // Nothing else changes between the two checks, so it is the read-only state that switches the
    // action off.
    hp()->SetReadOnly(true);
    EXPECT_FALSE(enabled());
    hp()->SetReadOnly(false);
    grid->setFocus();
    editor->Rollback();
}

// Three articles in turn: "mjolk" disables the grids, article 3 leaves them enabled over read-only
// lists, and article 1 lifts the lock again.
TEST_F(BrimlexHakeparentes, ArticleKindsDisableOrLockTheLists) {
    ASSERT_TRUE(open());
    // The id is looked up by the word, while the two articles further down are named by fixed ids.
    const QString mjolk = caption(QStringLiteral("select artikkel_id from zyl_leks_brimlex.v_artikkel where ord = 'mjolk'"));
    ASSERT_FALSE(mjolk.isEmpty());
    editor->ShowObject(mjolk, {});
    routed(findBelow(editor->ArticleNode(), BrimlexNode::Hakeparentes));
    for (int i = 0; i < ListeCount; ++i)
        EXPECT_FALSE(hp()->Grid(i)->isEnabled()) << Oppsett(i).grid;

    // "bokstav" belongs to another editor: every list read-only, the grids enabled.
    editor->ShowObject(QStringLiteral("3"), {});
    routed(findBelow(editor->ArticleNode(), BrimlexNode::Hakeparentes));
    EXPECT_TRUE(hp()->GetReadOnly());
    for (int i = 0; i < ListeCount; ++i) {
        EXPECT_TRUE(hp()->Liste(i)->readOnly()) << Oppsett(i).dataSet;
        EXPECT_TRUE(hp()->Grid(i)->isEnabled()) << Oppsett(i).grid;
    }
    editor->ShowObject(QStringLiteral("1"), {});
    EXPECT_FALSE(hp()->GetReadOnly());
}

TEST_F(BrimlexHakeparentes, ThePreviewFollowsPostsDeletesAndRefresh) {
    ASSERT_TRUE(openBok());
    const auto preview = [&] { return hp()->HTMLViewerHakeparentesTekst->toPlainText(); };
    platform::DataSet* uttale = hp()->DataSetUttale;
    uttale->append();
    uttale->fieldByName(QStringLiteral("UTTALE"))->setAsString(QStringLiteral("bøøk"));
    uttale->post();
    EXPECT_TRUE(preview().contains(QStringLiteral("bøøk")));
    uttale->deleteRecord();
    EXPECT_FALSE(preview().contains(QStringLiteral("bøøk")));
    // The marker replaces the preview's text, so finding "bu:k" afterwards shows that the refresh
    // built it again and did not just leave it.
    hp()->HTMLViewerHakeparentesTekst->setPlainText(QStringLiteral("marker"));
    hp()->ActionHTMLRefresh->trigger();
    EXPECT_TRUE(preview().contains(QStringLiteral("bu:k")));
    editor->Rollback();
}

} // namespace
} // namespace brimlextest
