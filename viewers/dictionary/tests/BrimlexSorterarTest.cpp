// The sorter sub-editor in the article editor on the demo database: the sorter list of
// the loaded article, the operations on a sorter in the editor's transaction, and the
// actions of a read-only article.
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubSorterar.h"
#include "viewers/dictionary/tests/BrimlexEditorTestSupport.h"

#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "foundation/ZylGridGroupPanel.h"
#include "foundation/ZylImageList.h"
#include "platform/DataSet.h"
#include "platform/Exception.h"
#include "platform/Field.h"
#include "schema/Zyl_ClipBrd.h"
#include "schema/Zyl_Actions.h"
#include "schema/Zyl_MultiObjectViewer.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexDialogLokaliserArtikkel.h"
#include "tests/support/DialogAnswerer.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QInputDialog>
#include <QItemSelectionModel>

#include <optional>

namespace brimlextest {
namespace {

// Each test opens an editor, shows an article and drives the sorter sub-editor through its
// actions, grid and dataset. Results are read back with count() on the editor's own session, which
// sees writes that are not committed. A name question has to be answered ahead of the action that
// asks it, and the answer leaves its record in asked.
class BrimlexSorterar : public RollingBackEditorTest {
protected:
    TZylLeksBrimlexSubSorterar* sorterar() { return editor->SubSorterar(); }
    QStringList listed() {
        QStringList names;
        for (int i = 0; i < sorterar()->ComboBoxSortering->count(); ++i)
            names << sorterar()->ComboBoxSortering->itemText(i);
        return names;
    }
    // Answers the next name question with the text, or cancels it; records what it asked.
    void answerName(const std::optional<QString>& text) {
        // The handler runs later, when the triggered action opens its dialog, so answerName() must
        // be called before trigger(). The text is captured by value because the caller's argument
        // may be gone by then.
        testsupport::inNextModal([this, text](QWidget* modal) {
            auto* dialog = qobject_cast<QInputDialog*>(modal);
            ASSERT_TRUE(dialog);
            // Recorded before the new text is set, so the last part is the name the dialog
            // suggested: renaming "Ledd" gives "Ny sorterar/Sorterarnamn/Ledd".
            asked = dialog->windowTitle() + u'/' + dialog->labelText() + u'/' + dialog->textValue();
            if (text) {
                dialog->setTextValue(*text);
                dialog->accept();
            } else {
                dialog->reject();
            }
        });
    }
    // Returns the first cell of the first row as text, so it serves string_agg lists as well as
    // counts. Running on the editor's session is what makes uncommitted rows visible here.
    QString count(const QString& sql) { return editorSession()->execute(sql).text(0, 0); }

    QString asked;
};

TEST_F(BrimlexSorterar, TheListHoldsTheArticlesSortersWithNoneSelected) {
    ASSERT_TRUE(open());
    const struct {
        const char* article;
        QStringList names;
    } cases[] = {
        {"1", {QStringLiteral("Samansetjingar"), QStringLiteral("Setlar")}},
        {"3", {QStringLiteral("Døme")}},
        {"4", {}},
    };
    // The articles are shown one after another in the same editor, with two, one and no sorters,
    // so names left over from the article before would show up in the comparison. Index -1 and id
    // 0 both mean that no sorter is picked.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.article);
        editor->ShowObject(QString::fromLatin1(c.article), {});
        EXPECT_EQ(listed(), c.names);
        EXPECT_EQ(sorterar()->ComboBoxSortering->currentIndex(), -1);
        EXPECT_EQ(sorterar()->CurrentSorterId(), 0);
    }
    // Each item carries its sorter's id.
    editor->ShowObject(QStringLiteral("1"), {});
    sorterar()->SelectSorter(2);
    EXPECT_EQ(sorterar()->ComboBoxSortering->currentText(), QStringLiteral("Setlar"));
    // An id that is not in the list clears the selection. Sorter 2 was picked just before, so 0
    // here shows that the old pick is not kept.
    sorterar()->SelectSorter(999);
    EXPECT_EQ(sorterar()->CurrentSorterId(), 0);
}

// A new sorter, renamed, filled from the meta-dictionary and deleted, all in the editor's
// transaction: another session never sees it, and "Angre" takes it away.
TEST_F(BrimlexSorterar, SorterOperationsRunInTheEditorsTransaction) {
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("1"), {});
    // Cancelled, nothing is made.
    answerName(std::nullopt);
    sorterar()->ActionNewSort->trigger();
    EXPECT_EQ(asked, QStringLiteral("Ny sorterar/Sorterarnamn/Ny sorterar"));
    EXPECT_EQ(listed().size(), 2);

    answerName(QStringLiteral("Ledd"));
    sorterar()->ActionNewSort->trigger();
    // The list is read again after the insert and the new sorter is picked. It stands ahead of the
    // two stored ones, as its name does in the alphabet, so its place says nothing about its age.
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("Ledd"), QStringLiteral("Samansetjingar"), QStringLiteral("Setlar")}));
    EXPECT_EQ(sorterar()->ComboBoxSortering->currentText(), QStringLiteral("Ledd"));
    const long long id = sorterar()->CurrentSorterId();
    EXPECT_GE(id, 10000);
    // Asked outside the editor's transaction, so the new sorter counts as 0 although the editor
    // already lists it. The table carries its schema name here, which the queries through count()
    // leave out.
    EXPECT_EQ(caption(QStringLiteral("select count(*) from zyl_leks_brimlex.v_sorterar where sorterar_id = %1").arg(id)),
              QStringLiteral("0"));

    answerName(QStringLiteral("Ledd 2"));
    sorterar()->ActionSetSortName->trigger();
    // Renaming asks with the same title and label as making a sorter; the suggested text, now the
    // current name, is what tells the two apart.
    EXPECT_EQ(asked, QStringLiteral("Ny sorterar/Sorterarnamn/Ledd"));
    EXPECT_EQ(sorterar()->ComboBoxSortering->currentText(), QStringLiteral("Ledd 2"));
    // The renamed sorter stays picked under the same id, so a rename changes the row in place and
    // makes no second sorter.
    EXPECT_EQ(sorterar()->CurrentSorterId(), id);

    sorterar()->ActionFyllDataFraMetaordbok->trigger();
    // string_agg joins all the sorter's rows, so this one text checks both what was filled in and
    // that nothing else came with it. The record count below then shows that the dataset was read
    // again after the fill.
    EXPECT_EQ(count(QStringLiteral("select string_agg(ref_tabell_id || '/' || ref_tittel, ',') from v_sorterar_data "
                                   "where sorterar_id = %1").arg(id)),
              QStringLiteral("1100/bok"));
    EXPECT_EQ(sorterar()->OracleDataSetData->recordCount(), 1);

    sorterar()->ActionDeleteSort->trigger();
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("Samansetjingar"), QStringLiteral("Setlar")}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from v_sorterar where sorterar_id = %1").arg(id)), QStringLiteral("0"));
}

// A picked sorter shows its rows with one column per text column; a text typed and
// posted is written to its view (an apostrophe as typed), an emptied one removed, and a
// row still in edit is posted by the editor's post.
TEST_F(BrimlexSorterar, APickedSortersRowsShowAndWriteTheirTexts) {
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("1"), {});
    EXPECT_EQ(sorterar()->DBGrid->columnCount(), 0);
    sorterar()->SelectSorter(1);
    TZylGrid* grid = sorterar()->DBGrid;
    QStringList visible;
    // Hidden columns are passed over, so the list is what the user sees: the two fixed columns
    // first, then the text columns by their position.
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->column(c)->visible())
            visible << grid->column(c)->caption();
    EXPECT_EQ(visible, (QStringList{QStringLiteral("Ikon"), QStringLiteral("Tekst"), QStringLiteral("Gruppe"),
                                    QStringLiteral("Merknad")}));
    platform::DataSet* rows = sorterar()->OracleDataSetData;
    // The digit in a KOLONNE field is the column's id, not its place: KOLONNE2 is "Gruppe" and
    // KOLONNE1 is "Merknad", though "Gruppe" stands first in the grid. A row without a text in a
    // column reads as empty, as in "bokstav:skrift|".
    const auto texts = [&] {
        QStringList out;
        for (rows->first(); !rows->eof(); rows->next())
            out << rows->fieldByName(QStringLiteral("REF_TITTEL"))->asString() + u':' +
                       rows->fieldByName(QStringLiteral("KOLONNE2"))->asString() + u'|' +
                       rows->fieldByName(QStringLiteral("KOLONNE1"))->asString();
        // The loop leaves the cursor at the end, so it is put back on the first row for the edits
        // that follow.
        rows->first();
        return out;
    };
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("bokhandel:yrke|sjå tyding 1"), QStringLiteral("bokstav:skrift|"),
                                    QStringLiteral("lesebok:yrke|")}));
    // Lists the texts as column id/row id=text for rows 1 and 2, "bokhandel" and "bokstav"; the
    // text of "lesebok" stays out. Without coalesce, no texts at all would give null instead of an
    // empty string.
    const QString stored = QStringLiteral("select coalesce(string_agg(kolonne_id || '/' || ref_id || '=' || tekst, ',' "
                                          "order by kolonne_id, ref_id), '') from v_sorterar_tekst where ref_id in (1, 2)");

    rows->first();
    rows->edit();
    rows->fieldByName(QStringLiteral("KOLONNE1"))->setAsString(QStringLiteral("'kvass' ord"));
    rows->post();
    rows->next();
    rows->edit();
    // This is "skrift", the text of row 2 in column 2. Emptying it has to delete the stored row,
    // so 2/2 is missing from the list below, while 2/1=yrke from the first row stays.
    rows->fieldByName(QStringLiteral("KOLONNE2"))->setAsString(QString());
    rows->post();
    EXPECT_EQ(count(stored), QStringLiteral("1/1='kvass' ord,2/1=yrke"));

    // Typed, not left: the editor's post writes it.
    rows->edit();
    // The cursor is still on the second row, so the text belongs to column 1 and row 2 and is
    // stored as 1/2=ny. That row had no text in this column before, so the post has to insert one,
    // not update.
    rows->fieldByName(QStringLiteral("KOLONNE1"))->setAsString(QStringLiteral("ny"));
    editor->PostPendingEdits();
    EXPECT_EQ(rows->state(), platform::dsBrowse);
    EXPECT_EQ(count(stored), QStringLiteral("1/1='kvass' ord,1/2=ny,2/1=yrke"));
    // Picking another sorter posts a pending row too.
    rows->edit();
    rows->fieldByName(QStringLiteral("KOLONNE1"))->setAsString(QStringLiteral("att"));
    // The dataset is filled again for the new sorter, so the pending row has to be posted before
    // that or "att" would be lost. Sorter 2 has no rows, hence the record count of 0.
    sorterar()->SelectSorter(2);
    EXPECT_EQ(count(stored), QStringLiteral("1/1='kvass' ord,1/2=att,2/1=yrke"));
    EXPECT_EQ(rows->recordCount(), 0);

    // Read-only: the rows take no edit.
    editor->Rollback();
    editor->ShowObject(QStringLiteral("3"), {});
    sorterar()->SelectSorter(3);
    // The pointer fetched at the start still serves here: picking a sorter refills the same
    // dataset, and whether it takes edits follows the article shown.
    EXPECT_TRUE(rows->readOnly());
}

// Pasting adds the clipboard's objects of every table, skipping those already there; a
// key that is no whole number ends the paste with the rows made so far shown. Copying
// puts the selected rows' objects on the clipboard, one line per table.
TEST_F(BrimlexSorterar, PasteAddsNewObjectsAndCopyPutsTheSelectedOnTheClipboard) {
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("1"), {});
    // Compared with the server's own answer and not with a fixed list, so the test holds when the
    // set of pasteable tables changes. No sorter is picked yet, so the list does not depend on
    // one.
    EXPECT_EQ(sorterar()->PasteList(), count(QStringLiteral("select referanse.tabell_stotter('def_tyding_belegg')")));
    sorterar()->SelectSorter(1);
    platform::DataSet* rows = sorterar()->OracleDataSetData;
    const auto titles = [&] {
        QStringList out;
        for (rows->first(); !rows->eof(); rows->next())
            out << rows->fieldByName(QStringLiteral("REF_TABELL_ID"))->asString() + u'/' +
                       rows->fieldByName(QStringLiteral("REF_TITTEL"))->asString();
        return out;
    };
    // Puts the objects on the clipboard in the given order, pastes them and returns the error's
    // message, or an empty string when the paste went through. That lets each case be checked in
    // one comparison.
    const auto paste = [&](std::initializer_list<std::pair<int, const char*>> objects) {
        TZylTableObjectsClipboardObject set;
        for (const auto& [table, key] : objects)
            set.AddObject(table, QString::fromLatin1(key));
        set.SaveToClipboard();
        try {
            sorterar()->PasteObjects();
        } catch (const platform::Exception& e) {
            return e.message();
        }
        return QString();
    };
    EXPECT_EQ(paste({{1000, "2"}, {1000, "3"}}), QString());   // only duplicates
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("1000/bokhandel"), QStringLiteral("1000/bokstav"),
                                     QStringLiteral("1000/lesebok")}));
    // Object 3 is there already and is skipped without stopping the paste; the two after it come
    // in, which makes 3 + 2 = 5 rows. New rows go last, in clipboard order.
    EXPECT_EQ(paste({{1000, "3"}, {1000, "4"}, {1100, "1"}}), QString());
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("1000/bokhandel"), QStringLiteral("1000/bokstav"),
                                     QStringLiteral("1000/lesebok"), QStringLiteral("1000/lese"),
                                     QStringLiteral("1100/bok")}));
    // The good key comes first so that the failure strikes after one row is made: 5 + 1 = 6.
    // Object 1 of table 1000 is no duplicate although 1100/1 is present, since an object is known
    // by table and key together.
    EXPECT_NE(paste({{1000, "1"}, {1000, "fem"}}).indexOf(QStringLiteral("fem")), -1);
    EXPECT_EQ(titles().size(), 6);   // "bok" came in before the failure

    // Copy: the selected rows, one line per table.
    TZylGrid* grid = sorterar()->DBGrid;
    TZylActionCopy copy(nullptr);
    grid->clearSelection();
    // The handler is called directly, so the state is worked out at this moment and no event loop
    // is needed. With nothing selected there is nothing to copy.
    sorterar()->ZylActionHandlerGrid->OnUpdate(&copy, grid);
    EXPECT_FALSE(copy.isEnabled());
    // Paste asks for a table of the pasteable list ("#1000#" is none of it here).
    TZylActionPaste pasteAction(nullptr);
    sorterar()->ZylActionHandlerGrid->OnUpdate(&pasteAction, grid);
    EXPECT_EQ(pasteAction.isEnabled(), sorterar()->PasteList().contains(QStringLiteral("#1000#")));
    // The Rows flag widens the selection from the one cell to its whole row. Rows 0 and 4 are
    // "bokhandel" (1000/2) and "bok" (1100/1), picked from two tables so that the copy has to
    // write two lines.
    grid->selectionModel()->select(grid->model()->index(0, 2), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    grid->selectionModel()->select(grid->model()->index(4, 2), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    sorterar()->ZylActionHandlerGrid->OnUpdate(&copy, grid);
    EXPECT_TRUE(copy.isEnabled());
    sorterar()->CopyObjects();
    TZylTableObjectsClipboardObject copied;
    copied.LoadFromClipboard();
    EXPECT_EQ(copied.Lines(), (QStringList{QStringLiteral("1000#2#"), QStringLiteral("1100#1#")}));
}

// The grid's menu over a header adds, renames and deletes text columns; over a fixed
// column the server's refusal shows; away from the headers the column actions are off.
TEST_F(BrimlexSorterar, TheHeaderMenuAddsRenamesAndDeletesTextColumns) {
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("1"), {});
    sorterar()->SelectSorter(1);
    TZylGrid* grid = sorterar()->DBGrid;
    // Gives the column's index in the grid, which SetMenuPlace() takes, not its place on screen;
    // -1 when no column has the caption. It is asked again after each change, because renames and
    // deletes alter what it finds.
    const auto indexOf = [&](const QString& caption) {
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->column(c)->caption() == caption)
                return c;
        return -1;
    };
    const auto captions = [&] {
        QStringList out;
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->column(c)->visible())
                out << grid->column(c)->caption();
        return out;
    };
    TZylLeksBrimlexSubSorterar* s = sorterar();
    const struct {
        const char* name;
        bool overHeader;
        const char* caption;
        long long columnId;
        bool enabled;
    } places[] = {
        {"a text column's header", true, "Gruppe", 2, true},
        {"a fixed column's header", true, "Tekst", 0, true},
        {"a cell", false, "Gruppe", 2, false},
    };
    // The id follows the column and the enabled state follows the header flag, each on its own:
    // over a cell of "Gruppe" the id is still 2 but the actions are off. A fixed column has id 0
    // and leaves them on.
    for (const auto& p : places) {
        SCOPED_TRACE(p.name);
        s->SetMenuPlace(p.overHeader, indexOf(QString::fromUtf8(p.caption)));
        EXPECT_EQ(s->MenuColumnId(), p.columnId);
        for (QAction* action : {s->ActionAddColumn, s->ActionColumnProperties, s->ActionDeleteColumn})
            EXPECT_EQ(action->isEnabled(), p.enabled) << action->text().toStdString();
    }

    s->SetMenuPlace(true, indexOf(QStringLiteral("Gruppe")));
    answerName(QStringLiteral("Klasse"));
    s->ActionColumnProperties->trigger();
    EXPECT_EQ(asked, QStringLiteral("Endre kolonnenamn/Nytt kolonnenamn/Gruppe"));
    EXPECT_EQ(captions(), (QStringList{QStringLiteral("Ikon"), QStringLiteral("Tekst"), QStringLiteral("Klasse"), QStringLiteral("Merknad")}));
    // The row is looked up by id, so this shows that the column kept its id 2 and took a new name.
    // Its texts hang on that id.
    EXPECT_EQ(count(QStringLiteral("select kolonne_namn from v_sorterar_kolonner where kolonne_id = 2")), QStringLiteral("Klasse"));

    // Adding a column asks for no name, so no answer is prepared. The server names it "Ny kolonne"
    // and it comes last.
    s->ActionAddColumn->trigger();
    EXPECT_EQ(captions(), (QStringList{QStringLiteral("Ikon"), QStringLiteral("Tekst"), QStringLiteral("Klasse"), QStringLiteral("Merknad"),
                                       QStringLiteral("Ny kolonne")}));
    s->SetMenuPlace(true, indexOf(QStringLiteral("Klasse")));
    s->ActionDeleteColumn->trigger();
    EXPECT_EQ(captions(), (QStringList{QStringLiteral("Ikon"), QStringLiteral("Tekst"), QStringLiteral("Merknad"), QStringLiteral("Ny kolonne")}));

    // Made only now so that the list holds just the refusal. "Tekst" gives column id 0, which the
    // delete sends to the server as it is; the message names that id, and the four visible columns
    // stay.
    testsupport::MessageRecorder boxes;
    s->SetMenuPlace(true, indexOf(QStringLiteral("Tekst")));
    s->ActionDeleteColumn->trigger();
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_NE(boxes.texts().first().indexOf(QStringLiteral("Finn ikkje sorterarkolonnen 0")), -1);
    EXPECT_EQ(captions().size(), 4);
}

// Selected rows go to a new sorter with their texts: a move takes them out of the
// source, a copy leaves it as it was.
TEST_F(BrimlexSorterar, SelectedRowsMoveOrCopyToANewSorter) {
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("1"), {});
    TZylLeksBrimlexSubSorterar* s = sorterar();
    // Writes a sorter's rows as "title:column=text|column=text", joined by semicolons. The inner
    // coalesce matters for a row without texts: a null there would make the whole row null, and
    // string_agg would drop it silently. The outer one turns a sorter without rows into an empty
    // string.
    const auto rowsOf = [&](long long sorter) {
        return count(QStringLiteral("select coalesce(string_agg(d.ref_tittel || ':' || coalesce(("
                                    "select string_agg(k.kolonne_namn || '=' || t.tekst, '|' order by k.posisjon) "
                                    "from v_sorterar_tekst t join v_sorterar_kolonner k on k.kolonne_id = t.kolonne_id "
                                    "where t.ref_id = d.ref_id), ''), ';' order by d.ref_id), '') "
                                    "from v_sorterar_data d where d.sorterar_id = %1")
                         .arg(sorter));
    };
    const QString picked = QStringLiteral("bokhandel:Gruppe=yrke|Merknad=sjå tyding 1;bokstav:Gruppe=skrift");
    const QString source = rowsOf(1);
    EXPECT_EQ(source, picked + QStringLiteral(";lesebok:Gruppe=yrke"));
    // The copy has to run before the move: it leaves sorter 1 whole, so the move still finds both
    // rows there. In the other order the copy would have only "lesebok" to pick from.
    const struct {
        const char* name;
        QAction* action;
        const char* sorter;
        const char* left;
    } cases[] = {
        {"copy", s->ActionCopyRowToNew, "Kopi",
         "bokhandel:Gruppe=yrke|Merknad=sjå tyding 1;bokstav:Gruppe=skrift;lesebok:Gruppe=yrke"},
        {"move", s->ActionMoveRowsToNew, "Ledd", "lesebok:Gruppe=yrke"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed in each round, because the action before it ended with the new sorter picked.
        s->SelectSorter(1);
        TZylGrid* grid = s->DBGrid;
        for (int row : {0, 1})
            grid->selectionModel()->select(grid->model()->index(row, 2), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Whether the two actions are enabled depends on the selected rows, so their state is
        // brought up to date by hand before it is checked. A disabled action would ignore
        // trigger().
        s->UpdateActions();
        ASSERT_TRUE(c.action->isEnabled());
        answerName(QString::fromLatin1(c.sorter));
        c.action->trigger();
        EXPECT_EQ(s->ComboBoxSortering->currentText(), QString::fromLatin1(c.sorter));
        // The new sorter is the current one now, so its id comes from the list. Both cases must
        // give it the same two rows with the texts in place; what differs is what sorter 1 has
        // left.
        EXPECT_EQ(rowsOf(s->CurrentSorterId()), picked);
        EXPECT_EQ(s->OracleDataSetData->recordCount(), 2);
        EXPECT_EQ(rowsOf(1), QString::fromUtf8(c.left));
    }
}

// Rows come in group mode with their tables' icons; the focused row's object shows
// beside the grid on the editor's session (nothing while the rows are filled), and the
// viewer's steps move the grid's focus over group rows.
TEST_F(BrimlexSorterar, TheFocusedRowsObjectShowsBesideTheGroupedGrid) {
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("1"), {});
    TZylLeksBrimlexSubSorterar* s = sorterar();
    TZylGrid* grid = s->DBGrid;
    EXPECT_FALSE(grid->groupPanelVisible());
    s->SelectSorter(1);
    EXPECT_TRUE(grid->groupPanelVisible());
    EXPECT_EQ(grid->groupPanel()->texts(), QStringList{QStringLiteral("Dra kolonner hit for å gruppere resultatet")});
    EXPECT_FALSE(s->ZylMultiObjectViewer->ViewerOfTableId(1000)) << "filling shows nothing";

    // QImage compares unequal when the formats differ, even with the same pixels, and an icon
    // decoded from bytes may have another format than the list's picture. Both sides are therefore
    // brought to one format first.
    const auto image = [](const QImage& picture) { return picture.convertToFormat(QImage::Format_ARGB32); };
    TImageList* images = editor->GetSmallImages();
    const QByteArray icon = s->TableIcon(1000);
    EXPECT_EQ(image(QImage::fromData(icon)), image(images->Image(editor->GetTableImageIndex(1000))));
    EXPECT_EQ(image(QImage::fromData(s->TableIcon(1100))), image(images->Image(7))) << "the default table image";
    // A table the editor does not know gives empty bytes, not the default picture that table 1100
    // gets.
    EXPECT_TRUE(s->TableIcon(424242).isEmpty());
    EXPECT_EQ(s->OracleDataSetData->fieldByName(QStringLiteral("REF_IMAGE"))->value().toByteArray(), icon);

    // The row the filling focused shows once it is clicked.
    editor->SubSorterar()->SetFocus();
    // Filling has already put the focus on row 0, so the click below does not change the row. The
    // object must appear all the same, which a handler for row changes alone would miss.
    ASSERT_EQ(grid->focusedRow(), 0);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 3)).center());
    const zyl::Ref<IZYLObjectViewer> viewer = s->ZylMultiObjectViewer->ViewerOfTableId(1000);
    ASSERT_TRUE(viewer);
    auto* shown = dynamic_cast<TZYLLeksBrimlexViewer*>(viewer->GetControl());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->CurrentObjectID(), QStringLiteral("2"));
    // The same backend process id means the same connection, so the viewer sees what the editor
    // has written but not committed. A connection of its own would show the stored state.
    EXPECT_EQ(shown->GetDBServices()->SelectInteger(QStringLiteral("select pg_backend_pid()"), -1),
              editor->GetDBServices()->SelectInteger(QStringLiteral("select pg_backend_pid()"), -1));
    // The result tells whether the focus moved. From row 0 there are two steps down, to object 3
    // and then to the last row, and the third gives false; two steps up lead back to object 2.
    EXPECT_TRUE(s->Next(false));
    EXPECT_EQ(shown->CurrentObjectID(), QStringLiteral("3"));
    EXPECT_TRUE(s->Next(false));
    EXPECT_FALSE(s->Next(false));
    EXPECT_TRUE(s->Previous(false));
    EXPECT_TRUE(s->Previous(false));
    EXPECT_EQ(shown->CurrentObjectID(), QStringLiteral("2"));
    EXPECT_FALSE(s->Previous(false));

    // Grouped by "Gruppe": one group row per value, each before its row.
    grid->groupBy(grid->columnByFieldName(QStringLiteral("KOLONNE2")));
    ASSERT_EQ(grid->rowCount(), 5);
    ASSERT_TRUE(grid->isGroupRow(0));
    grid->setFocusedRow(0);
    for (int step = 0; step < 3; ++step) {
        EXPECT_TRUE(s->Next(false));
        EXPECT_FALSE(grid->isGroupRow(grid->focusedRow()));
    }
    EXPECT_FALSE(s->Next(false));
}

// Grouped by "Gruppe", a text typed into a row's cell is written back when the row is
// left and the row keeps its line; an emptied cell deletes its text; a new "Gruppe" places
// the row under its new group.
TEST_F(BrimlexSorterar, TextsAreEditedInTheirCellsUnderGroupRows) {
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("1"), {});
    sorterar()->SelectSorter(1);
    TZylGrid* grid = sorterar()->DBGrid;
    // Looks the column up by its field, as the tests of cell texts need the model's column index
    // and the field name does not change with caption or place.
    const auto columnOf = [grid](const char* field) {
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->column(c)->fieldName() == QLatin1String(field))
                return c;
        return -1;
    };
    // Each line as "Tekst:Gruppe|Merknad", "#" for a group row.
    const auto lines = [&] {
        QStringList out;
        for (int r = 0; r < grid->rowCount(); ++r)
            out << (grid->isGroupRow(r) ? QStringLiteral("#")
                                        : grid->cellValue(r, columnOf("REF_TITTEL")).toString() + u':'
                                              + grid->cellValue(r, columnOf("KOLONNE2")).toString() + u'|'
                                              + grid->cellValue(r, columnOf("KOLONNE1")).toString());
        return out.join(u',');
    };
    // Writes through the model in the edit role, the way a cell's editor hands over its text.
    // False means the model did not take it, as for a group row.
    const auto type = [&](int line, const char* field, const QString& text) {
        return grid->model()->setData(grid->model()->index(line, columnOf(field)), text, Qt::EditRole);
    };
    const QString stored = QStringLiteral("select coalesce(string_agg(kolonne_id || '/' || ref_id || '=' || tekst, ',' "
                                          "order by kolonne_id, ref_id), '') from v_sorterar_tekst where ref_id in (1, 2)");
    grid->groupBy(grid->columnByFieldName(QStringLiteral("KOLONNE2")));
    ASSERT_EQ(lines(), QStringLiteral("#,bokstav:skrift|,#,bokhandel:yrke|sjå tyding 1,lesebok:yrke|"));
    EXPECT_FALSE(grid->model()->flags(grid->model()->index(0, columnOf("KOLONNE1"))) & Qt::ItemIsEditable);
    EXPECT_FALSE(type(0, "KOLONNE1", QStringLiteral("x")));

    ASSERT_TRUE(type(3, "KOLONNE1", QStringLiteral("'kvass' ord")));
    grid->setFocusedRow(1);   // leaving the row writes it back
    EXPECT_EQ(sorterar()->OracleDataSetData->state(), platform::dsBrowse);
    EXPECT_EQ(count(stored), QStringLiteral("1/1='kvass' ord,2/1=yrke,2/2=skrift"));
    EXPECT_EQ(lines(), QStringLiteral("#,bokstav:skrift|,#,bokhandel:yrke|'kvass' ord,lesebok:yrke|"));

    ASSERT_TRUE(type(3, "KOLONNE1", QString()));
    editor->PostPendingEdits();
    EXPECT_EQ(count(stored), QStringLiteral("2/1=yrke,2/2=skrift"));

    ASSERT_TRUE(type(1, "KOLONNE2", QStringLiteral("tal")));
    editor->PostPendingEdits();
    EXPECT_EQ(lines(), QStringLiteral("#,bokstav:tal|,#,bokhandel:yrke|,lesebok:yrke|"));
    ASSERT_TRUE(type(1, "KOLONNE2", QStringLiteral("ånd")));
    editor->PostPendingEdits();
    EXPECT_EQ(lines(), QStringLiteral("#,bokhandel:yrke|,lesebok:yrke|,#,bokstav:ånd|"));
    EXPECT_EQ(count(stored), QStringLiteral("2/1=yrke,2/2=ånd"));
}

// A slip has no viewer: focusing its row says so.
TEST_F(BrimlexSorterar, AFocusedSlipRowShowsUnknownViewer) {
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("1"), {});
    editor->GetDBServices()->ExecSQL(
        QStringLiteral("insert into zyl_leks_brimlex.v_sorterar_data (ref_id, sorterar_id, ref_tabell_id, ref_objekt) "
                       "values (nextval('zyl_leks_brimlex.seq_sorterar_data_ref_id'), 2, 1200, '1871')"),
        false);
    sorterar()->SelectSorter(2);
    TZylGrid* grid = sorterar()->DBGrid;
    ASSERT_EQ(grid->rowCount(), 1);
    // Recording starts before the grid gets the focus, as the message may come from there or from
    // the click. The comparison takes the whole list, so it must come exactly once.
    testsupport::MessageRecorder messages;
    sorterar()->SetFocus();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 3)).center());
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Unknown viewer")});
    EXPECT_FALSE(sorterar()->ZylMultiObjectViewer->ViewerOfTableId(1200));
}

// "Flytt til annan artikkel" finds the target by homograph number and headword; the
// sorter leaves the list and belongs to that article in the editor's transaction.
TEST_F(BrimlexSorterar, ASorterMovesToTheArticleFoundByItsHeadword) {
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("1"), {});
    TZylLeksBrimlexSubSorterar* s = sorterar();
    s->SelectSorter(1);
    QString preset;
    // Capturing by reference works here because the dialog opens and closes inside trigger()
    // below, while these locals still exist. The preset is read before the headword is set; the
    // homograph number stays at its suggested 0.
    testsupport::inNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<TDialogLokaliserArtikkel*>(modal);
        ASSERT_TRUE(dialog);
        preset = dialog->windowTitle() + u'/' + QString::number(dialog->GetHomografnr()) + u'/' + dialog->GetOppslag();
        dialog->SetOppslag(QStringLiteral("bokhandel"));
        dialog->accept();
    });
    s->ActionMoveToArticle->trigger();
    EXPECT_EQ(preset, QStringLiteral("Lokaliser artikkel/0/"));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("Setlar")});
    // Article 2 is "bokhandel", so the headword alone was enough to find it. Read on the editor's
    // session, as the move is not committed.
    EXPECT_EQ(count(QStringLiteral("select artikkel_id from v_sorterar where sorterar_id = 1")), QStringLiteral("2"));
}

// A text column's header dropped elsewhere gives the column its place on the server,
// kept after a refresh; on a read-only article the drop is refused.
TEST_F(BrimlexSorterar, AColumnDraggedInTheHeaderKeepsItsPlace) {
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("1"), {});
    TZylLeksBrimlexSubSorterar* s = sorterar();
    s->SelectSorter(1);
    TZylGrid* grid = s->DBGrid;
    QHeaderView* header = grid->horizontalHeader();
    const auto visualOf = [&](const QString& caption) {
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->column(c)->caption() == caption)
                return header->visualIndex(c);
        return -1;
    };
    // moveSection() sends the same signal as a drag with the mouse, so the sub-editor handles it
    // as a drop. "Merknad" lands on the place of "Gruppe", which slides one to the right.
    header->moveSection(visualOf(QStringLiteral("Merknad")), visualOf(QStringLiteral("Gruppe")));
    const QString order = QStringLiteral("select string_agg(kolonne_namn, ',' order by posisjon) from v_sorterar_kolonner "
                                         "where sorterar_id = %1");
    EXPECT_EQ(count(order.arg(1)), QStringLiteral("Merknad,Gruppe"));
    s->ActionRefreshList->trigger();
    // Picked again after the refresh so that the columns come from the server. The order checked
    // next is then the stored one and not what the header still showed from the drag.
    s->SelectSorter(1);
    EXPECT_LT(visualOf(QStringLiteral("Merknad")), visualOf(QStringLiteral("Gruppe")));

    editor->Rollback();
    editor->ShowObject(QStringLiteral("3"), {});
    s->SelectSorter(3);
    testsupport::MessageRecorder boxes;
    // Sorter 3 has a single text column, so the stored order could not show a change; the message
    // is what proves the refusal. It must come once, also when the header is set right again.
    header->moveSection(visualOf(QStringLiteral("Tyding")), visualOf(QStringLiteral("Tekst")));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Du har ikkje skrivetilgang")});
    EXPECT_EQ(count(order.arg(3)), QStringLiteral("Tyding"));
}

// On a read-only article only "Frisk opp" (and copy) stays enabled; a write asked for anyway is
// refused with "Du har ikkje skrivetilgang".
TEST_F(BrimlexSorterar, AReadOnlyArticleLeavesOnlyTheRefresh) {
    ASSERT_TRUE(open());
    TZylLeksBrimlexSubSorterar* s = nullptr;
    // A new sorter needs just a writable article, while the actions in the last field need a
    // picked sorter too. The four cases are the combinations of the two conditions.
    const struct {
        const char* article;
        bool selected;
        bool newSort;
        bool others;
    } cases[] = {
        {"1", false, true, false},
        {"1", true, true, true},
        {"3", false, false, false},
        {"3", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.article) + (c.selected ? " selected" : ""));
        editor->ShowObject(QString::fromLatin1(c.article), {});
        s = sorterar();
        if (c.selected)
            s->ComboBoxSortering->setCurrentIndex(0);
        // Puts the menu over a header, so that write access alone decides about renaming and
        // deleting a column. Adding one also needs a picked sorter and is therefore checked with
        // the others.
        s->SetMenuPlace(true, 2);
        EXPECT_EQ(s->ActionNewSort->isEnabled(), c.newSort);
        for (QAction* action : {s->ActionColumnProperties, s->ActionDeleteColumn})
            EXPECT_EQ(action->isEnabled(), c.newSort) << action->text().toStdString();
        for (QAction* action : {s->ActionFyllDataFraMetaordbok, s->ActionSetSortName, s->ActionMoveToArticle,
                                s->ActionDeleteSort, s->ActionAddColumn})
            EXPECT_EQ(action->isEnabled(), c.others) << action->text().toStdString();
        EXPECT_TRUE(s->ActionRefreshList->isEnabled());
    }
    QString refused;
    try {
        // The loop ended on article 3, so the sub-editor is still on a read-only article. Should
        // nothing be thrown, the text stays empty and the comparison fails.
        s->CheckWriteAccess();
    } catch (const platform::Exception& e) {
        refused = e.message();
    }
    EXPECT_EQ(refused, QStringLiteral("Du har ikkje skrivetilgang"));
}

} // namespace
} // namespace brimlextest
