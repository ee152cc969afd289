// The slip viewer's part frames on the demo slips as "demo": what each shows for its
// node, and the captions and pictures the nodes make of their rows.
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "schema/ZYL_SearchDialog.h"
#include "platform/DataSet.h"
#include "platform/DatabaseError.h"
#include "platform/Field.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "tests/support/QtPrinters.h"
#include "viewers/slips/Fra_LeksSetelFlagg.h"
#include "viewers/slips/Fra_LeksSetelKommentar.h"
#include "viewers/slips/Fra_LeksSetelLitteratur.h"
#include "viewers/slips/Fra_LeksSetelLogg.h"
#include "viewers/slips/Fra_LeksSetelOrd.h"
#include "viewers/slips/Fra_LeksSetelRegistrant.h"
#include "viewers/slips/Fra_LeksSetelStad.h"
#include "viewers/slips/U_LeksSetelNodes.h"
#include "viewers/slips/tests/SlipViewerTestSupport.h"

#include <algorithm>

#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

namespace {

using SlipFrames = slipstest::SlipViewerFixture;

// A part's frame shows the part whose node has the focus, so the cases load a slip and focus a
// child before reading a frame. Child indexes count the parts below the slip from zero and shift
// with what stands before them: slip 1871 has one word, so its collector is child 1, while 1873
// has the words "bok" and "lese" and its collector is child 2.
TEST_F(SlipFrames, TheCollectorShowsHisNumberAndWhatIsKnownOfHim)
{
    viewer->ShowObject(QStringLiteral("1871"), {});
    viewer->CardStructure()->setFocusedNode(child(1));
    EXPECT_EQ(viewer->FrameRegistrant()->MemoComment()->toPlainText(),
              QStringLiteral("Brimlex-numer: 1\nKari Nordbø\nVangsgata 4, 5700 Voss\nlærar\n\n"
                             "Samla ord på Voss og i Hardanger 1930-1955."));
    viewer->ShowObject(QStringLiteral("1873"), {});
    viewer->CardStructure()->setFocusedNode(child(2));
    // The text ends after the name, with no empty lines where the other collector has an address,
    // an occupation and a remark.
    EXPECT_EQ(viewer->FrameRegistrant()->MemoComment()->toPlainText(), QStringLiteral("Brimlex-numer: 2\nPer Rustad"));
}

TEST_F(SlipFrames, AFlagShowsItsExplanation)
{
    viewer->ShowObject(QStringLiteral("1871"), {});
    viewer->CardStructure()->setFocusedNode(child(8));
    // The frame shows the flag's explanation, which is longer than the caption "korrekturlest" the
    // node carries in the tree.
    EXPECT_EQ(viewer->FrameFlagg()->FlagExplanation()->text(), QStringLiteral("Setelen er lesen mot kjelda og retta."));
}

TEST_F(SlipFrames, TheLogIsNewestFirstWithTheChosenRowsText)
{
    viewer->ShowObject(QStringLiteral("1871"), {});
    viewer->CardStructure()->setFocusedNode(child(9));
    platform::DataSet* log = viewer->FrameLogg()->DataSet();
    ASSERT_TRUE(log->isActive());
    // A database copy is handed from process to process as the cases left it, and a case
    // that saved this slip has logged it since: the installed rows are the two oldest.
    QStringList rows;
    // Users and dates are collected in the same pass, so both lists are in the order the data set
    // delivers.
    QList<QDateTime> dates;
    for (log->first(); !log->eof(); log->next()) {
        rows << log->fieldByName(QStringLiteral("LOGG#BRUKER"))->asString();
        dates << log->fieldByName(QStringLiteral("LOGG#DATO"))->asDateTime();
    }
    // Without this guard the index size() - 2 below could be negative.
    ASSERT_GE(rows.size(), 2);
    // Newest first puts the installed rows at the end, whatever later saves have added in front.
    // With five rows, mid(3) gives rows 3 and 4.
    EXPECT_EQ(rows.mid(rows.size() - 2), (QStringList{"DEMO", "KARI"}));
    // Reading backwards turns newest first into ascending order, which is what is_sorted checks.
    // Equal dates pass.
    EXPECT_TRUE(std::is_sorted(dates.crbegin(), dates.crend())) << "newest first";
    // The loop above left the data set past its last row, so it goes back to the start and steps
    // to the newer of the two installed rows. With five rows that is three steps, from row 0 to
    // row 3. The text box follows the data set's current row.
    log->first();
    for (int i = 0; i < rows.size() - 2; ++i)
        log->next();
    EXPECT_EQ(viewer->FrameLogg()->Tekst()->toPlainText(), QStringLiteral("kontekst"));
    QStringList captions;
    for (int i = 0; i < viewer->FrameLogg()->Grid()->columnCount(); ++i)
        captions << viewer->FrameLogg()->Grid()->column(i)->caption();
    EXPECT_EQ(captions, (QStringList{"SETEL_ID", "Status", "Brukar", "Dato"}));
    // The key column is hidden but still counted by columnCount(), so its caption is in the list
    // above.
    EXPECT_FALSE(viewer->FrameLogg()->Grid()->column(0)->visible());
}

TEST_F(SlipFrames, TheWordFrameShowsTheWordItsGrammarAndTypes)
{
    viewer->ShowObject(QStringLiteral("1871"), {});
    viewer->CardStructure()->setFocusedNode(child(0));
    EXPECT_EQ(viewer->FrameOrd()->OrdformEdit()->text(), QStringLiteral("bok"));
    EXPECT_EQ(viewer->FrameOrd()->DataSetGrammar()->fieldByName(QStringLiteral("GRAMMATIKK"))->asString(),
              QStringLiteral("f"));
    EXPECT_EQ(viewer->FrameOrd()->DataSetWordType()->fieldByName(QStringLiteral("ORDTYPE"))->asString(),
              QStringLiteral("substantiv"));
    // The pick list offers the choices for the column, in alphabetical order, and not just the
    // type this word has.
    EXPECT_EQ(viewer->FrameOrd()->WordTypeGrid()->column(0)->pickList(),
              (QStringList{"adjektiv", "adverb", "substantiv", "verb"}));
}

// The grammar column of slip 1871's word "bok" (grammar "f"): the search offers the
// wished codes until "Vis alle"; the edit button asks even for a single hit. All of it is
// rolled back with the slip.
TEST_F(SlipFrames, TheGrammarSearchFindsAnUnwishedCodeOnlyAfterVisAlle)
{
    viewer->ShowObject(QStringLiteral("1871"), {});
    viewer->window()->show();
    viewer->CardStructure()->setFocusedNode(child(0));
    TFrameLeksSetelOrd* frame = viewer->FrameOrd();
    TZylGrid* grid = frame->GrammarGrid();
    platform::DataSet* grammar = frame->DataSetGrammar();
    TZylSearchDialog* search = frame->GrammarSearchDialog();
    EXPECT_TRUE(grid->editButtonsAlwaysShown());
    EXPECT_EQ(grid->column(0)->columnClass(), TZylGridColumnClass::Button);
    // Counts the rows of the search window's grid, which is found by its object name. A window
    // without a child called "Grid" would give a null pointer here.
    const auto rowsShown = [](QWidget* window) { return window->findChild<TZylGrid*>(QStringLiteral("Grid"))->rowCount(); };
    // The key is looked up in the database, so the case does not depend on the number the code was
    // given there.
    const QString stV = viewer->OwnDBServices()->SelectString(
        QStringLiteral("select gram_id::text from v_grammatikk where grammatikk = 'st. v.'"), {});
    testsupport::MessageRecorder messages;

    // "st." is not wished: no row until "Vis alle", whose single hit is taken at once.
    QList<int> counts;
    // The answer is set up before setData, because that call does not return until the search
    // window has closed. The count is taken before the click, so it shows what the wished codes
    // alone gave.
    testsupport::inNextModal([&](QWidget* window) {
        counts << rowsShown(window);
        window->findChild<QPushButton*>(QStringLiteral("ButtonViewAll"))->click();
    });
    // Setting the cell through the model takes the same way as typing in the grid. True means that
    // the search found a code for the text.
    EXPECT_TRUE(grid->model()->setData(grid->model()->index(0, 0), QStringLiteral("st."), Qt::EditRole));
    EXPECT_EQ(counts, QList<int>{0});
    // The choice of "Vis alle" outlives the window, and the next search below starts from it.
    EXPECT_TRUE(frame->ShowAll());
    EXPECT_EQ(grammar->fieldByName(QStringLiteral("GRAMMATIKK"))->asString(), QStringLiteral("st. v."));
    // Both the shown code and its key must change. A new text with the old key would look right
    // and store the wrong code.
    EXPECT_EQ(grammar->fieldByName(QStringLiteral("GRAM_ID"))->asString(), stV);
    // Reading the view on the viewer's own session shows that the row is already posted, though
    // not committed. The aggregate holds one code, so "f" was replaced and not joined by a second
    // row.
    EXPECT_EQ(viewer->OwnDBServices()->SelectString(
                  QStringLiteral("select string_agg(grammatikk, ',') from v_ord_grammatikk where ord_id = %1")
                      .arg(grammar->fieldByName(QStringLiteral("ORD_ID"))->asString()),
                  {}),
              QStringLiteral("st. v."));

    // "s" over all codes: two rows; "Vis ønska" again: none; a cancel leaves the row.
    counts.clear();
    // The window opens with all codes because "Vis alle" is still in force. The two counts are
    // taken on either side of the click, which gives 2 and then 0.
    testsupport::inNextModal([&](QWidget* window) {
        counts << rowsShown(window);
        window->findChild<QPushButton*>(QStringLiteral("ButtonViewNormal"))->click();
        counts << rowsShown(window);
        window->findChild<QPushButton*>(QStringLiteral("ButtonCancel"))->click();
    });
    // A cancelled search makes setData return false, which tells the grid that the typed "s" was
    // not taken.
    EXPECT_FALSE(grid->model()->setData(grid->model()->index(0, 0), QStringLiteral("s"), Qt::EditRole));
    EXPECT_EQ(counts, (QList<int>{2, 0}));
    // The return to the wished codes is kept even though the search itself was cancelled.
    EXPECT_FALSE(frame->ShowAll());
    // No edit is left open after the cancel, so nothing half typed can be posted when the focus
    // moves.
    EXPECT_EQ(grammar->state(), platform::dsBrowse);
    EXPECT_EQ(grammar->fieldByName(QStringLiteral("GRAMMATIKK"))->asString(), QStringLiteral("st. v."));

    // The edit button shows the window for the single hit "m" too, and restores the
    // automatic return afterwards.
    bool autoReturnInside = true;
    // The row is focused by hand before OK, since the window stays open here for its single hit.
    testsupport::inNextModal([&](QWidget* window) {
        autoReturnInside = search->AutoReturn();
        counts << rowsShown(window);
        window->findChild<TZylGrid*>(QStringLiteral("Grid"))->setFocusedRow(0);
        window->findChild<QPushButton*>(QStringLiteral("ButtonOK"))->click();
    });
    QString text = QStringLiteral("m");
    // The column's handler is called directly with the column, row 0 and the text. The text goes
    // in by reference, so the handler can change it; here the chosen code equals what was passed.
    grid->column(0)->onEditButtonClick()(*grid->column(0), 0, text);
    // The variable starts as true, so this also fails if the window never opened.
    EXPECT_FALSE(autoReturnInside);
    EXPECT_TRUE(search->AutoReturn());
    EXPECT_EQ(text, QStringLiteral("m"));
    EXPECT_EQ(grammar->fieldByName(QStringLiteral("GRAMMATIKK"))->asString(), QStringLiteral("m"));
    // The handler posts the chosen code itself, without waiting for the user to leave the row.
    EXPECT_EQ(grammar->state(), platform::dsBrowse);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
}

TEST_F(SlipFrames, ANewWordHasItsFormSelectedAndAnEditedWordIsWrittenOnLeaving)
{
    viewer->ShowObject(QStringLiteral("1876"), {});
    viewer->window()->show();
    viewer->NewWord();
    QLineEdit* ordform = viewer->FrameOrd()->OrdformEdit();
    // Focus arrives only when the window has become active, which the window system does in its
    // own time, hence the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ordform->hasFocus(); }, testsupport::kPatienceMs));
    // The whole placeholder is selected, so the first key typed replaces it.
    EXPECT_EQ(ordform->selectedText(), QStringLiteral("(nytt ord)"));
    ordform->setText(QStringLiteral("bokleg"));
    // Qt sends textEdited for typing but not for setText, so the case sends it to make the change
    // count as the user's.
    Q_EMIT ordform->textEdited(ordform->text());
    // Leaving the word's node is what writes it; there is no explicit save here.
    viewer->CardStructure()->setFocusedNode(viewer->CardStructure()->topLevelNode(0));
    // The new word has the higher ord_id and therefore comes last in the list.
    EXPECT_EQ(viewer->OwnDBServices()->SelectString(
                  QStringLiteral("select string_agg(ordform, ',' order by ord_id) from v_ord where setel_id = 1876"), {}),
              QStringLiteral("bokje,bokleg"));
}

TEST_F(SlipFrames, OnlyTheOwnerMakesACommentPrivateAndTheCaptionFollowsTheText)
{
    viewer->ShowObject(QStringLiteral("1871"), {});
    TFrameLeksSetelKommentar* frame = viewer->FrameKommentar();
    // This comment belongs to KARI and is shown because it is not private; the box is disabled for
    // demo.
    viewer->CardStructure()->setFocusedNode(child(7));
    EXPECT_EQ(frame->Eigar()->text(), QStringLiteral("KARI"));
    EXPECT_FALSE(frame->Privat()->isEnabled());
    EXPECT_FALSE(frame->Privat()->isChecked());
    viewer->CardStructure()->setFocusedNode(child(6));
    EXPECT_EQ(frame->Eigar()->text(), QStringLiteral("DEMO"));
    ASSERT_TRUE(frame->Privat()->isEnabled());
    frame->Privat()->click();
    frame->Kommentar()->setPlainText(QStringLiteral("Sjå òg\nsetel 1874."));
    // Moving to another node writes the comment and renews its caption.
    viewer->CardStructure()->setFocusedNode(child(0));
    EXPECT_EQ(child(6)->caption(), QStringLiteral("Sjå òg setel 1874."));
    // The first letter is lesetilgang, N after the click, and the rest is the comment. Its line
    // break is kept in the database; only the caption turns it into a blank.
    EXPECT_EQ(viewer->OwnDBServices()->SelectString(
                  QStringLiteral("select lesetilgang || kommentar from v_kommentar where setel_id = 1871 and eigar = 'DEMO'"),
                  {}),
              QStringLiteral("NSjå òg\nsetel 1874."));
}

TEST_F(SlipFrames, APlaceShowsTheDatabasesDescription)
{
    viewer->ShowObject(QStringLiteral("1871"), {});
    viewer->CardStructure()->setFocusedNode(child(3));
    const QString shown = viewer->FrameStad()->RichEdit()->toPlainText();
    // Only fragments are looked for, so the wording and layout around them may change without
    // breaking the case.
    for (const char* part : {"Voss", "kommune", "1235", "Hordaland", "Setlar"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(part))) << part << " in " << shown.toStdString();
    // Taken off the slip, without a question.
    testsupport::MessageRecorder messages;
    // The recorder set up just before would catch a question, and the empty list below proves that
    // none was asked.
    viewer->DeleteFocusedNode();
    EXPECT_EQ(messages.texts(), QStringList());
    EXPECT_EQ(viewer->OwnDBServices()->SelectInteger(
                  QStringLiteral("select count(*) from v_setel_stad where setel_id = 1871"), -1),
              0);
}

TEST_F(SlipFrames, AnotherRecordGivesTheLiteratureNodeItsCaptionAndAnUnknownOneIsRefused)
{
    viewer->ShowObject(QStringLiteral("1871"), {});
    viewer->CardStructure()->setFocusedNode(child(2));
    TFrameLeksSetelLitteratur* frame = viewer->FrameLitteratur();
    EXPECT_EQ(frame->ForfattarTittel()->text(), QStringLiteral("Haldorsen: Ordsamling frå Hardanger"));
    EXPECT_EQ(frame->PosisjonEdit()->text(), QStringLiteral("s. 14"));
    platform::DataSet* row = frame->DataSet();
    row->edit();
    // No record has this key. The database finds that out at post(), not when the value is set.
    row->fieldByName(QStringLiteral("BIBL_ID"))->setValue(999999);
    try {
        row->post();
        ADD_FAILURE() << "an unknown record was taken";
    } catch (const platform::DatabaseError& e) {
        // 23503 is PostgreSQL's code for a foreign key violation.
        EXPECT_EQ(e.sqlState(), QStringLiteral("23503"));
    }
    // The caption follows a successful post only, so after the refusal it still names the old
    // record.
    EXPECT_EQ(child(2)->caption(), QStringLiteral("[Hald.] Haldorsen: Ordsamling frå Hardanger"));
    // There is no second edit(): the refused post leaves the row being edited, and the valid key
    // goes into that same edit. Leaving the node then posts it.
    row->fieldByName(QStringLiteral("BIBL_ID"))->setValue(2);
    viewer->CardStructure()->setFocusedNode(child(0));
    EXPECT_EQ(child(2)->caption(), QStringLiteral("[Bratt.] Brattegard: Gamle ord"));
    // The cast gives null for a node of another kind, so it is checked before use.
    auto* literature = qobject_cast<TZylTreeNodeLeksSetelLitteraturObjekt*>(ZylNodeObject(child(2)));
    ASSERT_TRUE(literature);
    EXPECT_EQ(literature->BiblId(), 2);
}

struct CaptionCase {
    const char* comment;
    const char* caption;
};

TEST(SlipFrameCaptions, ACommentsLineBreaksBecomeBlanksAndItIsCutAt80)
{
    // "\r\n" counts as one break and gives one blank, while a lone "\r" or "\n" also gives one
    // each, so "a\n\nb" gets two. Blanks are not merged.
    const CaptionCase cases[] = {
        {"ein linje", "ein linje"},
        {"a\r\nb", "a b"},
        {"a\nb\rc", "a b c"},
        {"a\n\nb", "a  b"},
        {"", ""},
    };
    for (const CaptionCase& c : cases)
        EXPECT_EQ(TZylTreeNodeLeksSetelKommentarObjekt::Caption(QString::fromUtf8(c.comment)),
                  QString::fromUtf8(c.caption))
            << c.comment;
    EXPECT_EQ(TZylTreeNodeLeksSetelKommentarObjekt::Caption(QString(100, u'x')), QString(80, u'x'));
    // The pair becomes one blank, so 79 + 1 + 2 makes 82 characters, of which the first 80 remain.
    // The blank at the end is not trimmed.
    EXPECT_EQ(TZylTreeNodeLeksSetelKommentarObjekt::Caption(QString(79, u'x') + QStringLiteral("\r\nyy")),
              QString(79, u'x') + u' ');
}

TEST(SlipFrameCaptions, EveryFlagHasItsPicture)
{
    // Letter case matters: "sgml" gives 13, but "Sgml" gives 5, the same picture as "sjekk
    // tyding". The numbers are those that follow the "#" for flags in the trees of the viewer's
    // load cases.
    const struct {
        const char* flag;
        int image;
    } cases[] = {{"uleseleg kjelde", 10}, {"uleseleg oppslag", 10}, {"illustrasjon", 9},    {"tilvising", 9},
                 {"korrekturlest", 8},    {"dobbelt og lik", 8},    {"enkeltregistrert", 8}, {"ukjent kstatus", 6},
                 {"felted", 13},          {"sgml", 13},             {"sjekk tyding", 5},     {"Sgml", 5}};
    for (const auto& c : cases)
        EXPECT_EQ(TZylTreeNodeLeksSetelFlaggObjekt::FlagImage(QString::fromUtf8(c.flag)), c.image) << c.flag;
}

} // namespace
