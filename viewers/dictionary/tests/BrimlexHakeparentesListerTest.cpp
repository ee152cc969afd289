// The bracket-part sub-editor's lookups on "bok": the drop-down lists of the deviant and
// dialect forms, the search columns of sources, places, languages and literature, the
// nested lists below them, and the etymology's cross references pasted, copied and shown.
#include "viewers/dictionary/tests/BrimlexHakeparentesTestSupport.h"
#include "viewers/dictionary/tests/BrimlexOfferAction.h"

#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "schema/ZYL_SearchDialog.h"
#include "schema/Zyl_Actions.h"
#include "schema/Zyl_ClipBrd.h"
#include "tests/support/DialogAnswerer.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubTilvising.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexEtymTilvisingHandler.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexHtmlView.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexSubEditorKit.h"

#include <QAbstractItemDelegate>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTabWidget>

#include <memory>

namespace brimlextest {
namespace {

using namespace hakeparentes;

// Works the grids of the bracket-part sub-editor as a user would, by drop-down, typed text, column
// button and key, and checks what the grid shows, what the data set holds and what the database
// has stored. The helpers find a cell by field name in the focused row, so the row is focused
// first. A choice leaves the data set in edit state until the test posts or cancels it. Stored
// values are read through the editor's own session, which sees posts not yet committed. The tests
// start from openBok() and end with the editor's Rollback.
class BrimlexHakeparentesLister : public HakeparentesTest {
protected:
    // A missing column is recorded as a failure, but the test goes on with column 0, so callers
    // always have a number they can use.
    static int columnOf(TZylGrid* grid, const char* field) {
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->column(c)->fieldName() == QLatin1String(field))
                return c;
        ADD_FAILURE() << "no column " << field;
        return 0;
    }
    // The focused row may be -1 when none is current, and row 0 is used then.
    static QModelIndex cell(TZylGrid* grid, const char* field) {
        return grid->model()->index(qMax(0, grid->focusedRow()), columnOf(grid, field));
    }
    // The texts a column shows, row by row.
    static QStringList shown(TZylGrid* grid, const char* field) {
        QStringList texts;
        // The display role gives the text of the list entry, which can differ from the stored key:
        // a null key may show as "[inga innleiing]".
        for (int row = 0; row < grid->rowCount(); ++row)
            texts << grid->model()->index(row, columnOf(grid, field)).data(Qt::DisplayRole).toString();
        return texts;
    }
    // The entries of the column's drop-down as its editor offers them.
    static QStringList offered(TZylGrid* grid, const char* field) {
        // The delegate makes the same editor the grid would open, but nothing is shown. The
        // pointer deletes it when the entries have been read.
        const QModelIndex index = cell(grid, field);
        QAbstractItemDelegate* delegate = grid->itemDelegateForIndex(index);
        const std::unique_ptr<QWidget> editor(delegate->createEditor(grid->viewport(), QStyleOptionViewItem(), index));
        auto* combo = qobject_cast<QComboBox*>(editor.get());
        // The marker takes the place of the list, so the caller's comparison fails with a text
        // that tells why.
        if (!combo)
            return {QStringLiteral("<no drop-down>")};
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    }
    // Chooses the entry of that text in the current row's drop-down, or empties it
    // (nullptr), as its editor commits.
    static void choose(TZylGrid* grid, const char* field, const char* text) {
        // Goes through the steps of a real edit by hand: make the editor, load it from the cell,
        // pick the entry, write it back.
        const QModelIndex index = cell(grid, field);
        QAbstractItemDelegate* delegate = grid->itemDelegateForIndex(index);
        const std::unique_ptr<QWidget> editor(delegate->createEditor(grid->viewport(), QStyleOptionViewItem(), index));
        auto* combo = qobject_cast<QComboBox*>(editor.get());
        // A failed assertion leaves only this helper, not the test that called it.
        ASSERT_TRUE(combo);
        // Loading comes before the choice, since afterwards it would put the cell's old value
        // back.
        delegate->setEditorData(combo, index);
        // -1 stands for no entry, and findText returns it for an unknown text too. The next check
        // keeps a misspelt choice from passing as a deletion.
        combo->setCurrentIndex(text ? combo->findText(QString::fromUtf8(text)) : -1);
        ASSERT_TRUE(!text || combo->currentIndex() >= 0) << text;
        // This changes the data set's current row without posting it.
        delegate->setModelData(combo, grid->model(), index);
    }
    // A value as the editor's session sees it, "<null>" for null.
    QString stored(const QString& sql) {
        // The query is used as a single value, so no row and a null both come out as "<null>". The
        // cast lets numbers be compared as text.
        return editorSession()->execute(QStringLiteral("select coalesce((%1)::text, '<null>')").arg(sql)).text(0, 0);
    }
    // Gives false when the column refuses the text, which the search columns do when nothing is
    // found.
    bool type(TZylGrid* grid, const char* field, const QString& text) {
        return grid->model()->setData(cell(grid, field), text, Qt::EditRole);
    }
    // Presses the column's button with the text and answers the dialog with that button
    // ("Velge" takes its first row); the rows it listed as "first|second column".
    QStringList pressButton(TZylGrid* grid, const char* field, TZylSearchDialog* dialog, const QString& typed,
                            const QString& answer = QStringLiteral("Velge")) {
        TZylGridColumn* column = grid->column(columnOf(grid, field));
        QString text = typed;
        // The answer is set up before the press because the dialog blocks the handler until it is
        // closed.
        testsupport::clickInNextModal(answer);
        // The first pair of parentheses fetches the handler, the second calls it.
        column->onEditButtonClick()(*column, 0, text);
        QStringList listed;
        platform::DataSet* rows = dialog->dataSet();
        // The dialog's rows can still be read after it has closed. If it never opened a query the
        // list stays empty.
        if (rows && rows->isActive())
            for (rows->first(); !rows->eof(); rows->next())
                listed << rows->field(1)->asString() + QLatin1Char('|') + rows->field(2)->asString();
        return listed;
    }
};

// Checks the entries first, then the choices, then the drawn button and the reuse of lists already
// read. The choices change the rows, so the starting texts must be read before them.
TEST_F(BrimlexHakeparentesLister, DropDownsStoreTheirKeyAndShowTheListsText) {
    ASSERT_TRUE(openBok());
    // This entry has no introduction, and the list shows the null as a text of its own instead of
    // an empty cell.
    EXPECT_EQ(shown(hp()->DBGridAltSkrift, "INNLEIINGSTEKST_LOOKUP"), QStringList{"[inga innleiing]"});
    EXPECT_EQ(offered(hp()->DBGridAltSkrift, "INNLEIINGSTEKST_LOOKUP"),
              (QStringList{"[inga innleiing]", "jf.", "sjå", "skrive òg"}));
    EXPECT_EQ(offered(hp()->DBGridMaalfoere, "INNLEIINGSTEKST_LOOKUP"),
              (QStringList{"[inga innleiing]", "I målføra:", "Uttalt:"}));
    EXPECT_EQ(offered(hp()->DBGridMaalfUnderkategori, "UNDERKATEGORI_LOOKUP").first(), "[inga underkategori]");
    // This list has no entry for "none", unlike the introductions and subcategories; here an empty
    // binding text shows as an empty cell.
    EXPECT_EQ(offered(hp()->DBGridMaalfKjelde, "BINDETEKST_LOOKUP"), (QStringList{"eller", "jf.", "og"}));
    // Every place row shows its stored binding text, the one without none empty.
    EXPECT_EQ(shown(hp()->DBGridMaalfKjelde, "BINDETEKST_LOOKUP"), (QStringList{"", "og"}));
    EXPECT_EQ(shown(hp()->DBGridMaalfoere, "INNLEIINGSTEKST_LOOKUP"), QStringList{"I målføra:"});
    EXPECT_EQ(shown(hp()->DBGridMaalfUnderkategori, "UNDERKATEGORI_LOOKUP"), QStringList{"vestnorsk"});

    // Each case starts from what the one before it posted and picks a value different from it: the
    // deviant form goes from none to "jf.", to none, to "sjå" and to none again. Choosing the
    // bracketed entry and deleting the text both store null.
    const struct {
        TZylGrid* grid;
        platform::DataSet* dataSet;
        int row;
        const char* field;
        const char* choice;   // nullptr: the text deleted
        const char* stored;   // the key field after the post
        const char* shown;
    } cases[] = {
        {hp()->DBGridAltSkrift, hp()->DataSetAltSkrift, 0, "INNLEIINGSTEKST_LOOKUP", "jf.", "jf.", "jf."},
        {hp()->DBGridAltSkrift, hp()->DataSetAltSkrift, 0, "INNLEIINGSTEKST_LOOKUP", "[inga innleiing]", "<null>",
         "[inga innleiing]"},
        {hp()->DBGridAltSkrift, hp()->DataSetAltSkrift, 0, "INNLEIINGSTEKST_LOOKUP", "sjå", "sjå", "sjå"},
        {hp()->DBGridAltSkrift, hp()->DataSetAltSkrift, 0, "INNLEIINGSTEKST_LOOKUP", nullptr, "<null>", "[inga innleiing]"},
        {hp()->DBGridMaalfoere, hp()->DataSetMaalfoere, 0, "INNLEIINGSTEKST_LOOKUP", "[inga innleiing]", "<null>",
         "[inga innleiing]"},
        {hp()->DBGridMaalfoere, hp()->DataSetMaalfoere, 0, "INNLEIINGSTEKST_LOOKUP", "Uttalt:", "Uttalt:", "Uttalt:"},
        {hp()->DBGridMaalfUnderkategori, hp()->DataSetMaalfoereUnderkategori, 0, "UNDERKATEGORI_LOOKUP",
         "[inga underkategori]", "<null>", "[inga underkategori]"},
        {hp()->DBGridMaalfUnderkategori, hp()->DataSetMaalfoereUnderkategori, 0, "UNDERKATEGORI_LOOKUP", "trøndsk",
         "trøndsk", "trøndsk"},
        {hp()->DBGridMaalfKjelde, hp()->DataSetMaalfoereKjelde, 1, "BINDETEKST_LOOKUP", nullptr, "<null>", ""},
        {hp()->DBGridMaalfKjelde, hp()->DataSetMaalfoereKjelde, 0, "BINDETEKST_LOOKUP", "eller", "eller", "eller"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + (c.choice ? c.choice : "(deleted)"));
        // The cell and the record that is posted both follow the focused row, so this comes before
        // the choice.
        c.grid->setFocusedRow(c.row);
        choose(c.grid, c.field, c.choice);
        // The choice alone must put the data set in edit state; the post that follows needs it.
        ASSERT_TRUE(IsEditing(c.dataSet));
        c.dataSet->post();
        // The position of the data set among the sub-editor's lists gives access to the setup that
        // names its view and key column.
        const int l = [&] {
            for (int i = 0; i < ListeCount; ++i)
                if (hp()->Liste(i) == c.dataSet)
                    return i;
            return -1;
        }();
        // The stored field has the drop-down's name without its ending: cutting seven characters
        // turns BINDETEKST_LOOKUP into BINDETEKST.
        const QString keyField = QString::fromLatin1(c.field).chopped(int(strlen("_LOOKUP")));
        // Reads the row by its key from the view, so the check does not rest on what the data set
        // remembers.
        EXPECT_EQ(stored(QStringLiteral("select %1 from %2 where %3 = %4")
                             .arg(keyField, QString::fromLatin1(Oppsett(l).view), QString::fromLatin1(Oppsett(l).key),
                                  current(c.dataSet, Oppsett(l).key))),
                  QString::fromUtf8(c.stored));
        // Confirms that the stored key is turned back into the list's text after the post.
        EXPECT_EQ(cell(c.grid, c.field).data(Qt::DisplayRole).toString(), QString::fromUtf8(c.shown));
    }

    // The dialect introductions show their drop-down button without an editor open.
    TZylGrid* introductions = hp()->DBGridMaalfoere;
    EXPECT_TRUE(introductions->editButtonsAlwaysShown());
    EXPECT_FALSE(hp()->DBGridMaalfKjelde->editButtonsAlwaysShown());
    // Draws the cell straight into an image, so the result does not depend on a window or an open
    // editor.
    const auto painted = [&] {
        const QModelIndex index = cell(introductions, "INNLEIINGSTEKST_LOOKUP");
        QImage image(120, 24, QImage::Format_ARGB32);
        // A new QImage holds undefined pixels. Unfilled, two pictures of the same cell could
        // differ by chance.
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.initFrom(introductions->viewport());
        option.widget = introductions;
        option.rect = image.rect();
        introductions->itemDelegateForIndex(index)->paint(&painter, option, index);
        return image;
    };
    const QImage withButton = painted();
    // With the button switched off, the same cell has to look different; that is how the picture
    // shows the button was drawn.
    introductions->setEditButtonsAlwaysShown(false);
    EXPECT_NE(painted(), withButton);
    introductions->setEditButtonsAlwaysShown(true);

    // The same services again read no list again.
    int opened = 0;
    // Counts openings only: the comparison adds 1 for such a change and 0 for others.
    QObject::connect(hp()->DataSetMaalfoereBindetekst, &platform::DataSet::changed,
                     [&](platform::DataSetChange change, int) { opened += change == platform::DataSetChange::Opened; });
    // Handing over the services the frame already has must not open the list again, and its
    // entries must still be there afterwards.
    hp()->SetDBServices(hp()->GetDBServices());
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(offered(hp()->DBGridMaalfKjelde, "BINDETEKST_LOOKUP"), (QStringList{"eller", "jf.", "og"}));
    editor->Rollback();
}

// Goes down the levels of both kinds of forms: what is shown for a current row, for a new one, and
// what Ctrl+Delete does in each grid.
TEST_F(BrimlexHakeparentesLister, NestedListsFollowTheirMasterRowAndOnlyTheDialectGridsDelete) {
    ASSERT_TRUE(openBok());
    // An entry shows its forms and a form its sources, and so down the dialect levels.
    EXPECT_EQ(column(hp()->DataSetAltSkrForm, "SKRIFTFORM"), QStringList{"bog"});
    EXPECT_EQ(column(hp()->DataSetAltSkriftKjelde, "KODE"), QStringList{"Bratt."});
    EXPECT_EQ(column(hp()->DataSetMaalfoereForm, "FORM"), QStringList{"bauk"});
    EXPECT_EQ(column(hp()->DataSetMaalfoereKjelde, "MF_FORM_ID").size(), 2);

    // A new entry or introduction empties the grids below it.
    hp()->DataSetAltSkrift->append();
    hp()->DataSetAltSkrift->post();
    hp()->DataSetMaalfoere->append();
    for (TZylGrid* grid : {hp()->DBGridAltSkriftForm, hp()->DBGridAltSkriftKjelde, hp()->DBGridMaalfUnderkategori,
                           hp()->DBGridMaalfForm, hp()->DBGridMaalfKjelde})
        EXPECT_EQ(grid->rowCount(), 0) << grid->objectName().toStdString();
    hp()->DataSetMaalfoere->cancel();

    // A form typed under the new entry gets order 0.
    hp()->DataSetAltSkrForm->append();
    hp()->DataSetAltSkrForm->fieldByName(QStringLiteral("SKRIFTFORM"))->setAsString(QStringLiteral("bòk"));
    hp()->DataSetAltSkrForm->post();
    EXPECT_EQ(stored(QStringLiteral("select rekkefolge from zyl_leks_brimlex.v_hp_skriftform_form where sf_form_id = ") +
                     current(hp()->DataSetAltSkrForm, "SF_FORM_ID")),
              QStringLiteral("0"));

    // A new dialect form is ticked "Vis"; unticked, the view holds 0.
    hp()->DataSetMaalfoere->first();
    hp()->DataSetMaalfoereForm->append();
    hp()->DataSetMaalfoereForm->fieldByName(QStringLiteral("FORM"))->setAsString(QStringLiteral("bøk"));
    TZylGrid* forms = hp()->DBGridMaalfForm;
    // The tick is there before the post, so it comes with the new row itself.
    EXPECT_EQ(cell(forms, "VIS_FORM").data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // Check boxes are changed through the check-state role and not as edited text, and the state
    // goes in as a number.
    ASSERT_TRUE(forms->model()->setData(cell(forms, "VIS_FORM"), int(Qt::Unchecked), Qt::CheckStateRole));
    hp()->DataSetMaalfoereForm->post();
    EXPECT_EQ(stored(QStringLiteral("select vis_form from zyl_leks_brimlex.v_hp_maalfoere_form where mf_form_id = ") +
                     current(hp()->DataSetMaalfoereForm, "MF_FORM_ID")),
              QStringLiteral("0"));

    // Ctrl+Delete: nothing in the deviant-form grids, a question in the dialect-form grids.
    hp()->DataSetMaalfoereForm->first();
    // The flag decides both which tab a grid lies on and whether a question is expected.
    const struct {
        TZylGrid* grid;
        bool dialect;
    } grids[] = {{hp()->DBGridAltSkrift, false},        {hp()->DBGridAltSkriftForm, false},
                 {hp()->DBGridAltSkriftKjelde, false},  {hp()->DBGridMaalfoere, true},
                 {hp()->DBGridMaalfUnderkategori, true}, {hp()->DBGridMaalfForm, true},
                 {hp()->DBGridMaalfKjelde, true}};
    for (const auto& [grid, dialect] : grids) {
        SCOPED_TRACE(grid->objectName().toStdString());
        // A grid on a hidden tab cannot take the keyboard focus, so its tab is brought forward
        // before the key is sent.
        hp()->PageControl->setCurrentWidget(dialect ? hp()->TSMaalfoereformar : hp()->TSAvvikandeSkriftform);
        const int rows = grid->rowCount();
        testsupport::MessageRecorder boxes;
        // "Nei" is ready before the key is pressed. In the deviant-form grids no question comes
        // and the answer goes unused.
        boxes.answerNext(QStringLiteral("Nei"));
        focusGrid(grid);
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        // The whole list of messages is compared, so a second question or an unexpected box fails
        // too.
        EXPECT_EQ(boxes.texts(), dialect ? QStringList{QStringLiteral("Slette posten?")} : QStringList{});
        // A refused deletion and an ignored key both have to leave the number of rows as it was.
        EXPECT_EQ(grid->rowCount(), rows);
    }
    editor->Rollback();
}

// For each search column: a text with one hit, one with none, the button cancelled and the button
// answered. Each step ends in a cancel or changes nothing, so the next starts from the stored row.
TEST_F(BrimlexHakeparentesLister, TheSearchColumnsTakeOneHitRefuseNoneAndListByTheirButton) {
    ASSERT_TRUE(openBok());
    // The keys are looked up by text and not written as numbers. "Hall" finds Hallingdal by its
    // full name although the cell shows "Hl", and "Hald" is enough to get "Hald.", so what is
    // typed and what is shown need not agree.
    const struct {
        TZylGrid* grid;
        platform::DataSet* dataSet;
        const char* field;
        TZylSearchDialog* dialog;
        const char* buttonText;
        QStringList listed;     // rows of the button's dialog, each "code|second column" in part
        const char* oneHit;     // typed and left: taken without a window
        const char* code;       // the cell's text then
        const char* keyField;
        const char* key;        // the chosen row's key, as the view shows it
        const char* none;       // typed: refused
    } cases[] = {
        {hp()->DBGridAltSkriftKjelde, hp()->DataSetAltSkriftKjelde, "KODE", hp()->ZylSearchDialogAltSkrLitteratur, "",
         {"Hald.|", "Bratt.|", "Vik.|"}, "Vik.", "Vik.", "BIBL_ID", "select bibl_id from zyl_leks_setlark.v_bibl_litt_sokefelt where tekst = 'Vik.'",
         "Finst ikkje"},
        {hp()->DBGridMaalfKjelde, hp()->DataSetMaalfoereKjelde, "BRIMLEXNAMN", hp()->ZylSearchDialogHeimfesting, "Hall",
         {"|Hl"}, "Hl", "Hl", "STAD_ID", "select stad_id from zyl_leks_brimlex.v_stad where fullt_namn = 'Hallingdal'",
         "Ulv"},
        {hp()->DBGridEtymSpraak, hp()->DataSetEtymSpraak, "SPRAAK", hp()->ZylSearchDialogSpraak, "ty", {"ty.|tysk"},
         "norr.", "norr.", "SPRAAK_ID", "select spraak_id from zyl_leks_brimlex.v_spraak where brimlex_kode = 'norr.'", "xx"},
        {hp()->DBGridEtymLitt, hp()->DataSetEtymLitt, "KODE", hp()->ZylSearchDialogEtymLitt, "Vik", {"Vik.|"}, "Hald",
         "Hald.", "BIBL_ID", "select bibl_id from zyl_leks_setlark.v_bibl_litt_sokefelt where tekst = 'Hald.'", "Finst ikkje"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog->objectName().toStdString());
        c.grid->setFocusedRow(0);
        {
            testsupport::MessageRecorder boxes;
            EXPECT_TRUE(type(c.grid, c.field, QString::fromUtf8(c.oneHit)));
            EXPECT_TRUE(boxes.texts().isEmpty());
            // The key is already in the row before any post; the cancel below takes it back.
            EXPECT_EQ(current(c.dataSet, c.keyField), stored(QString::fromUtf8(c.key)));
            EXPECT_EQ(current(c.dataSet, c.field), QString::fromUtf8(c.code));
            c.dataSet->cancel();
        }
        // Read after the cancel, so this is the stored key and not the one just chosen.
        const QString before = current(c.dataSet, c.keyField);
        {
            testsupport::MessageRecorder boxes;
            // A text without a hit brings up the search dialog, which is cancelled here. The edit
            // then fails with one message, and the row keeps its key.
            testsupport::clickInNextModal(QStringLiteral("Avbryt"));
            EXPECT_FALSE(type(c.grid, c.field, QString::fromUtf8(c.none)));
            EXPECT_EQ(boxes.texts(),
                      QStringList{QStringLiteral("Ingen data er valgt. Trykk 'Esc'-knappen for å angre endringar")});
            // The same dialog serves the button presses below, so the typed search must not leave
            // this setting on.
            EXPECT_FALSE(c.dialog->AutoReturn());
            EXPECT_EQ(current(c.dataSet, c.keyField), before);
        }
        // A refused text may leave the row in edit state. Ending that first lets the next check
        // show that a cancelled button press starts no edit.
        if (IsEditing(c.dataSet))
            c.dataSet->cancel();
        // The button lists what the text finds; cancelled it changes nothing, else the first
        // row is chosen into the row.
        pressButton(c.grid, c.field, c.dialog, QString::fromUtf8(c.buttonText), QStringLiteral("Avbryt"));
        EXPECT_FALSE(IsEditing(c.dataSet));
        const QStringList listed = pressButton(c.grid, c.field, c.dialog, QString::fromUtf8(c.buttonText));
        // A part of a row is enough: "|Hl" asks for a second column beginning with Hl, whatever
        // the first one holds.
        for (const QString& wanted : c.listed)
            EXPECT_TRUE(std::any_of(listed.cbegin(), listed.cend(), [&](const QString& row) { return row.contains(wanted); }))
                << wanted.toStdString() << " in " << listed.join(u',').toStdString();
        // The first row was chosen into the current row, which is now changed but not posted.
        EXPECT_TRUE(IsEditing(c.dataSet));
        c.dataSet->cancel();
    }

    // The place button on a form without places starts a row and fills it.
    hp()->DataSetMaalfoereForm->append();
    hp()->DataSetMaalfoereForm->fieldByName(QStringLiteral("FORM"))->setAsString(QStringLiteral("bøk"));
    hp()->DataSetMaalfoereForm->post();
    // With no place there is no row to write into, so the button has to start one itself.
    ASSERT_TRUE(hp()->DataSetMaalfoereKjelde->isEmpty());
    pressButton(hp()->DBGridMaalfKjelde, "BRIMLEXNAMN", hp()->ZylSearchDialogHeimfesting, QStringLiteral("Hl"));
    // Insert state shows that the row is new and still waits for its post.
    EXPECT_EQ(hp()->DataSetMaalfoereKjelde->state(), platform::dsInsert);
    EXPECT_EQ(current(hp()->DataSetMaalfoereKjelde, "STAD_ID"),
              stored(QStringLiteral("select stad_id from zyl_leks_brimlex.v_stad where fullt_namn = 'Hallingdal'")));
    hp()->DataSetMaalfoereKjelde->post();
    EXPECT_EQ(column(hp()->DataSetMaalfoereKjelde, "BRIMLEXNAMN"), QStringList{"Hl"});
    editor->Rollback();
}

// The etymology's cross references in the frame: the shared commands offered to its grid.
class BrimlexHakeparentesEtymTilvising : public BrimlexHakeparentesLister {
protected:
    // Each pair is a table number and the key of an object in it, put on the clipboard as one set
    // so a paste finds them together.
    static void copyObjects(std::initializer_list<std::pair<int, const char*>> objects) {
        TZylTableObjectsClipboardObject set;
        for (const auto& [table, key] : objects)
            set.AddObject(table, QString::fromLatin1(key));
        set.SaveToClipboard();
    }
    // Offers the action to the grid as the main window does.
    std::pair<bool, bool> offer(TZylAction& action) { return offerAction(action, hp()->DBGridEtymTilvising); }
    // Gives each reference as table, key and order, as in "1000:3@0,1000:2@1", so one comparison
    // covers what is there and in which order. Without references it gives "<null>".
    QString references(int article) {
        return stored(QStringLiteral("select string_agg(ref_tabell_id || ':' || ref_objekt || '@' || rekkefolge, ',' "
                                     "order by rekkefolge) from zyl_leks_brimlex.v_hp_etymologi_tilvising "
                                     "where artikkel_id = %1")
                          .arg(article));
    }
    // The two commands have no parent and belong to the fixture, which is made anew for each test.
    TZylActionPaste paste{nullptr};
    TZylActionCopy copy{nullptr};
};

// Starts at the etymology's root in the tree, pastes into the grid, and follows the new reference
// to the database, the preview, the tree and the grid.
TEST_F(BrimlexHakeparentesEtymTilvising, APasteAddsTheNewReferencesToTheRootAndThePreviewOnce) {
    const Node bracket = openBok();
    ASSERT_TRUE(bracket);
    routed(findBelow(bracket, BrimlexNode::HPEtymologiRot));
    // Choosing the node must bring the etymology tab forward, or the grid could not take the
    // focus.
    ASSERT_EQ(hp()->PageControl->currentWidget(), hp()->TSEtymologi);
    focusGrid(hp()->DBGridEtymTilvising);
    EXPECT_EQ(hp()->EtymTilvisingHandler->ActionHandler()->objectName(), QStringLiteral("ZylActionHandlerEtymTilvising"));
    // The one reference there at the start decides both what counts as a duplicate and which order
    // comes next.
    ASSERT_EQ(references(1), QStringLiteral("1000:3@0"));

    // Slips alone cannot be pasted.
    copyObjects({{1200, "1871"}});
    // The second half of the pair is false when the paste cannot be done; further down it is true
    // and the references have changed.
    EXPECT_EQ(offer(paste), std::make_pair(true, false));

    // "bokhandel" goes in after the last, "bokstav" is there already; the root is read
    // again and the preview refreshed once for the paste.
    QSignalSpy previews(hp()->HTMLViewerHakeparentesTekst, &QTextEdit::textChanged);
    copyObjects({{1000, "2"}, {1000, "3"}});
    EXPECT_EQ(offer(paste), std::make_pair(true, true));
    // Object 3 is not added a second time, and object 2 gets order 1, one past the last.
    EXPECT_EQ(references(1), QStringLiteral("1000:3@0,1000:2@1"));
    EXPECT_EQ(previews.count(), 1);
    // The root's children are looked up again, since the paste has made the tree read them anew.
    const QStringList children = captions(findBelow(bracket, BrimlexNode::HPEtymologiRot));
    EXPECT_TRUE(std::any_of(children.cbegin(), children.cend(),
                            [](const QString& caption) { return caption.contains(QStringLiteral("bokhandel")); }))
        << children.join(u',').toStdString();
    EXPECT_EQ(hp()->DataSetEtymTilvising->recordCount(), 2);

    // The title button of "bokstav" shows it in the reference sub-editor; a row without
    // an object shows nothing.
    TZylGridColumn* title = hp()->DBGridEtymTilvising->column(columnOf(hp()->DBGridEtymTilvising, "REF_TITTEL"));
    EXPECT_TRUE(title->buttonAlwaysShownLeft());
    // The title comes from the object referred to, so it cannot be typed over; only its button
    // works.
    EXPECT_TRUE(title->readOnly());
    // The first row is object 3, the one the reference sub-editor is expected to show.
    hp()->DataSetEtymTilvising->first();
    QString text;
    title->onEditButtonClick()(*title, 0, text);
    EXPECT_EQ(frontTab(), QStringLiteral("Tilvising"));
    EXPECT_EQ(editor->SubTilvising()->ShownTableId(), 1000);
    EXPECT_EQ(editor->SubTilvising()->ShownObjectKey(), QStringLiteral("3"));
    // Showing a reference is not an edit, so the row must still be unchanged and in browse state.
    EXPECT_EQ(hp()->DataSetEtymTilvising->state(), platform::dsBrowse);
    editor->Rollback();
}

// The clipboard is filled from one article and used in another, with a read-only spell in between.
TEST_F(BrimlexHakeparentesEtymTilvising, CopiedReferencesGoIntoAnotherArticleAndReadOnlyChangesNothing) {
    const Node bracket = openBok();
    ASSERT_TRUE(bracket);
    routed(findBelow(bracket, BrimlexNode::HPEtymologiRot));
    focusGrid(hp()->DBGridEtymTilvising);
    // The row is selected as a whole, besides the grid having the focus, so that the copy has a
    // selected reference to take.
    hp()->DBGridEtymTilvising->selectionModel()->select(hp()->DBGridEtymTilvising->model()->index(0, 0),
                                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(offer(copy), std::make_pair(true, true));
    EXPECT_EQ(ZylClipboardTableIds(), QList<int>{1000});

    // Read-only: no drop-down, button or paste changes anything.
    hp()->SetReadOnly(true);
    // The clipboard holds a reference and no slips, so it is not the kind of object that stops the
    // paste this time.
    EXPECT_EQ(offer(paste), std::make_pair(true, false));
    const struct {
        TZylGrid* grid;
        const char* field;
    } locked[] = {{hp()->DBGridAltSkrift, "INNLEIINGSTEKST_LOOKUP"}, {hp()->DBGridMaalfKjelde, "BINDETEKST_LOOKUP"},
                  {hp()->DBGridMaalfKjelde, "BRIMLEXNAMN"}, {hp()->DBGridEtymSpraak, "SPRAAK"},
                  {hp()->DBGridAltSkriftKjelde, "KODE"}, {hp()->DBGridEtymLitt, "KODE"}};
    // Without the editable flag, a cell opens no editor, and so neither a drop-down nor a field
    // for typing.
    for (const auto& l : locked)
        EXPECT_FALSE(cell(l.grid, l.field).flags() & Qt::ItemIsEditable) << l.field;
    // Editing is allowed again before the paste into the other article, which would otherwise be
    // refused as well.
    hp()->SetReadOnly(false);
    editor->Rollback();

    // In the etymology of an article without references ("bokhandel"): the same reference at
    // order 0.
    editor->ShowObject(QStringLiteral("2"), {});
    // The tree now stands for another article, so the nodes are looked up afresh from its root and
    // not taken from the first one.
    const Node article = editor->ArticleNode();
    ASSERT_TRUE(article);
    routed(findBelow(findBelow(article, BrimlexNode::Hakeparentes), BrimlexNode::HPEtymologiRot));
    focusGrid(hp()->DBGridEtymTilvising);
    // With an empty list, the order 0 expected below can only come from the numbering of a first
    // row.
    ASSERT_EQ(hp()->DataSetEtymTilvising->recordCount(), 0);
    // What was copied has outlived the rollback and the change of article, so no second copy is
    // needed.
    EXPECT_EQ(offer(paste), std::make_pair(true, true));
    EXPECT_EQ(references(2), QStringLiteral("1000:3@0"));
    editor->Rollback();
}

} // namespace
} // namespace brimlextest
