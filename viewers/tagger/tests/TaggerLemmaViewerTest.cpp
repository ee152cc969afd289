// The lemma viewer on the demo lexicon: what it shows, a new lemma, the paradigm and
// inflection-number choices, and generating and saving the forms.
#include "viewers/tagger/tests/TaggerTestSupport.h"

#include "foundation/ZylDBNavigator.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "platform/Exception.h"
#include "platform/SentStatement.h"
#include "schema/ZYL_ObjectViewHTML.h"
#include "schema/ZYL_SearchDialog.h"
#include "viewers/common/ZYL_RecordActions.h"
#include "viewers/tagger/ZYLV_FrameZYLLeksTaggerViewer.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <functional>
#include <vector>

namespace {

// Records whether the watched dialog showed and answers it once it does.
class ShowWatcher : public QObject {
public:
    // The filter sits on the dialog's window, so the dialog must outlive the watcher: the
    // destructor uses it again to take the filter off. Without that removal a later watcher on the
    // same dialog would share its events with this one.
    ShowWatcher(QWidget* dialog, std::function<void(QWidget*)> answer) : dialog_(dialog), answer_(std::move(answer)) {
        dialog->installEventFilter(this);
    }
    ~ShowWatcher() override { dialog_->removeEventFilter(this); }
    bool shown = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            shown = true;
            // The answer is queued because the Show event arrives while the dialog is still
            // opening. Run from the event loop, it can read the filled result and close the dialog
            // as a user would. The watcher is the call's context object, so Qt drops an answer
            // that is still waiting when the watcher is destroyed.
            QMetaObject::invokeMethod(this, [this] { answer_(dialog_); }, Qt::QueuedConnection);
        }
        // The event is passed on, so the dialog shows as usual.
        return false;
    }

private:
    QWidget* dialog_;
    std::function<void(QWidget*)> answer_;
};

// The tests drive the real viewer through the object names of its editors, grids and datasets.
// Edits stay in the viewer's own session until they are saved, while committed() tells what is
// visible outside that transaction. A test that changes data without saving has to roll back or
// cancel the row itself.
class TaggerLemmaViewer : public taggertest::ViewerTest {
protected:
    // Opens the viewer's window and shows a first lemma. It returns null when the window could not
    // be opened, so tests wrap the call in ASSERT_TRUE before they touch the viewer.
    TZYLLeksTaggerViewer* open(int lemmaId) {
        viewer = openWindow<TZYLLeksTaggerViewer>("V_LEMMA", "GRUNNFORM");
        if (!viewer)
            return nullptr;
        // The lemma's own dataset is the first one the viewer opens; the details and lookups
        // follow it.
        mainData = viewer->DataSets().first();
        show(lemmaId);
        return viewer;
    }
    void show(int lemmaId) { viewer->ShowObject(QString::number(lemmaId), {}); }
    platform::DataSet* data(const char* name) const { return viewer->DataSet(QString::fromLatin1(name)); }
    QLineEdit* edit(const char* name) const { return viewer->findChild<QLineEdit*>(QString::fromLatin1(name)); }
    TZylGrid* grid(const char* name) const { return viewer->findChild<TZylGrid*>(QString::fromLatin1(name)); }
    TZylGridColumn* gridColumn(const char* gridName, const char* field) const {
        return grid(gridName)->columnByFieldName(QString::fromLatin1(field));
    }
    // A typed text as the grid hands it to the column's validation; the refusal's class
    // and message, or the text the cell then shows.
    QString typed(const char* gridName, const char* field, const QString& text) {
        TZylGridColumn* column = gridColumn(gridName, field);
        QString cell = text;
        try {
            // Calls the column's handler directly and bypasses the grid, so afterwards the row
            // holds just what the handler itself wrote. The test of typed special inflections goes
            // through the grid's model instead.
            column->onValidate()(*column, cell);
        } catch (const platform::Exception& e) {
            // The class name is part of the result because a silent abort has no message: a
            // cancelled search comes out as "EAbort " with the trailing space.
            return QString::fromLatin1(e.className()) + u' ' + e.message();
        }
        return cell;
    }

    // "&Velge" closes the dialog with OK on the result grid's current row.
    static void click(QWidget* dialog, const QString& caption) {
        if (caption == QStringLiteral("&Velge")) {
            static_cast<QDialog*>(dialog)->done(kSearchDialogResultOk);
            return;
        }
        // The buttons are matched by their full caption, including the "&" of the keyboard
        // shortcut.
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == caption) {
                button->click();
                return;
            }
        ADD_FAILURE() << "no button " << caption.toStdString();
    }

    TZYLLeksTaggerViewer* viewer = nullptr;
};

TEST_F(TaggerLemmaViewer, ShowsTheLemmaWithItsPartsAndItsDocumentOnlyWhileTekstIsInFront) {
    ASSERT_TRUE(open(1));
    QStringList names;
    for (platform::DataSet* dataSet : viewer->DataSets())
        names << dataSet->objectName();
    // The list is in opening order. Three of the eleven are lookups, which leaves eight datasets
    // that belong to the lemma.
    EXPECT_EQ(names, (QStringList{"OracleDataSet", "OracleDataSetFunctionLookup", "OracleDataSetLemmaParadigme",
                                  "OracleDataSetLemmaAlternativ", "OracleDataSetAndreMerker", "OracleDataSetAndreMerkerLookup",
                                  "OracleDataSetLemmaRegistrerteFullformer", "OracleDataSetLemmaSpesialBoying",
                                  "OracleDataSetLemmaSubkategori", "OracleDataSetLemmaGenerertFullform",
                                  "OracleDataSetNormeringLookup"}));
    EXPECT_EQ(edit("ed_grunnform")->text(), QStringLiteral("gut"));
    EXPECT_EQ(edit("ed_lemma_id")->text(), QStringLiteral("1"));
    EXPECT_TRUE(edit("ed_lemma_id")->isReadOnly());
    EXPECT_EQ(viewer->findChild<QComboBox*>(QStringLiteral("ed_funksjon"))->currentText(), QStringLiteral("lemma"));
    EXPECT_EQ(edit("ed_kjelde_namn")->text(), QStringLiteral("Ordlista"));
    EXPECT_FALSE(viewer->findChild<QCheckBox*>(QStringLiteral("ed_skjult"))->isChecked());
    platform::DataSet* links = data("OracleDataSetLemmaParadigme");
    // The word class is shown together with the link although a link is stored by its lemma and
    // paradigm.
    EXPECT_EQ(column(links, "PARADIGME_ID") + u'|' + column(links, "ORDKLASSE") + u'|' + column(links, "NORMERING"),
              QStringLiteral("m1|subst|hovudform"));
    platform::DataSet* generated = data("OracleDataSetLemmaGenerertFullform");
    EXPECT_EQ(column(generated, "OPPSLAG"), QStringLiteral("gut,guten,gutar,gutane"));
    EXPECT_EQ(column(generated, "TAG"),
              QStringLiteral("subst mask eint ub,subst mask eint be,subst mask fl ub,subst mask fl be"));
    // Every grid that has a LEMMA_ID column must hide it, as it would repeat the same number on
    // each row.
    for (TZylGrid* each : viewer->findChildren<TZylGrid*>())
        if (TZylGridColumn* id = each->columnByFieldName(QStringLiteral("LEMMA_ID"))) {
            EXPECT_FALSE(id->visible()) << each->objectName().toStdString();
        }
    // Nothing is pending after a lemma is shown, so there is nothing to save or undo. The wait
    // allows for actions that are updated a little later than the data.
    waitEnabled(viewer->RecordActions()->SaveAction, false);
    EXPECT_FALSE(viewer->RecordActions()->UndoAction->isEnabled());
    EXPECT_EQ(viewer->RecordActions()->DeleteAction->toolTip(), QStringLiteral("Slett gjeldende post"));

    auto* pages = viewer->findChild<QTabWidget*>(QStringLiteral("PageControl"));
    auto* html = viewer->findChild<TZylObjectViewHTML*>(QStringLiteral("ZylObjectViewHTML"));
    EXPECT_EQ(pages->tabText(pages->currentIndex()), QStringLiteral("Rediger"));
    // The document is asked for when its page comes to the front. Until then its key stays empty,
    // so moving between lemmas on "Rediger" costs no document request.
    EXPECT_EQ(html->PrimaryKey(), QString()) << "not asked while hidden";
    pages->setCurrentIndex(0);
    EXPECT_EQ(html->PrimaryKey(), QStringLiteral("1"));
    // With "Tekst" already in front, a change of lemma must hand over the new key at once, without
    // another page change.
    show(7);
    EXPECT_EQ(html->PrimaryKey(), QStringLiteral("7"));
}

// Lemma by lemma each dataset is one plain select (no cursor to declare, fetch and close),
// and whether the lemma is still there comes from its own row, not a count asked first.
TEST_F(TaggerLemmaViewer, EachDatasetIsOneSelectAndAGoneLemmaIsSaidFromItsOwnRow) {
    ASSERT_TRUE(open(1));
    const struct {
        int lemma;
        bool there;
    } cases[] = {{7, true}, {999999, false}, {4, true}};
    // The missing lemma stands between two that exist, so the loop also shows that the viewer
    // recovers and fills itself again after having been emptied.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lemma);
        std::vector<platform::SentStatement> sent;
        // The log is attached after the viewer has opened, so the lookups and the first lemma are
        // not counted. It writes into a vector local to this pass and is taken off again before
        // that vector goes away.
        mainData->session()->setStatementLog([&](const platform::SentStatement& s) { sent.push_back(s); });
        const testsupport::MessageRecorder said;
        show(c.lemma);
        mainData->session()->setStatementLog({});
        EXPECT_EQ(said.texts(), c.there ? QStringList() : QStringList{QStringLiteral("Objektet finst ikkje lenger.")});
        // After the message the viewer holds no object at all: no id, no row and an empty header,
        // and not the previous lemma's values.
        EXPECT_EQ(viewer->CurrentObjectID(), c.there ? QString::number(c.lemma) : QString());
        EXPECT_EQ(mainData->recordCount(), c.there ? 1 : 0);
        EXPECT_EQ(edit("ed_lemma_id")->text(), c.there ? QString::number(c.lemma) : QString());
        QStringList selects;
        for (const platform::SentStatement& s : sent) {
            // White space and case are evened out first, so the checks do not depend on how the
            // statement is laid out.
            const QString text = QString::fromUtf8(s.sql).simplified().toLower();
            EXPECT_FALSE(text.contains(QStringLiteral("count(")) || text.startsWith(QStringLiteral("declare"))
                         || text.startsWith(QStringLiteral("fetch")))
                << text.toStdString();
            // The first four words are enough to tell the statements apart in a failure message.
            if (text.startsWith(QStringLiteral("select")))
                selects << text.section(u' ', 0, 3);
        }
        // Eight is the lemma's own row and its seven details; the three lookups are not read
        // again. The number is the same for the missing lemma.
        EXPECT_EQ(selects.size(), 8) << selects.join(u'\n').toStdString();
    }
}

// Lemma by lemma each detail's grid is reset at most once, straight to the next lemma's
// rows (not emptied on the way), holding every row of its dataset in order with the focus
// on the dataset's row; the header's editors go straight to the next lemma's texts and
// each navigator's buttons follow its detail's rows.
TEST_F(TaggerLemmaViewer, EachDetailGridIsFilledOnceAndTheHeaderSetOnceWithTheNextLemma) {
    ASSERT_TRUE(open(1));
    const struct {
        const char* grid;
        const char* dataSet;
        const char* field;
    } details[] = {{"ZylDBGridParadigmer", "OracleDataSetLemmaParadigme", "PARADIGME_ID"},
                   {"ZylDBGridAlternativeParadigmekoder", "OracleDataSetLemmaAlternativ", "ALT_KODE"},
                   {"ZylDBGridRegistrerteFullformer", "OracleDataSetLemmaRegistrerteFullformer", "OPPSLAG"},
                   {"ZylDBGridSpesialboying", "OracleDataSetLemmaSpesialBoying", "BOY_UTTRYKK"},
                   {"ZylDBGridGenererteFullformer", "OracleDataSetLemmaGenerertFullform", "OPPSLAG"}};
    // Starting from lemma 1, the pass shows 4 twice. The repeat covers a reload of the same lemma,
    // where the base form must not change even for a moment.
    for (int lemma : {7, 4, 4, 1}) {
        SCOPED_TRACE(lemma);
        std::vector<int> resets(std::size(details));
        std::vector<QMetaObject::Connection> counting;
        // The counters live in this pass and are captured by reference, so the connections are cut
        // as soon as the lemma has been shown.
        for (size_t d = 0; d < std::size(details); ++d)
            counting.push_back(QObject::connect(grid(details[d].grid)->model(), &QAbstractItemModel::modelReset,
                                                [&resets, d] { ++resets[d]; }));
        QStringList baseForms;
        // Qt sends textChanged for actual changes, so an editor that is cleared on the way to the
        // next lemma would leave an extra empty text in the list.
        counting.push_back(QObject::connect(edit("ed_grunnform"), &QLineEdit::textChanged,
                                            [&baseForms](const QString& text) { baseForms << text; }));
        const QString before = edit("ed_grunnform")->text();
        show(lemma);
        for (const QMetaObject::Connection& c : counting)
            QObject::disconnect(c);
        EXPECT_EQ(edit("ed_lemma_id")->text(), QString::number(lemma));
        EXPECT_EQ(edit("ed_grunnform")->text(), column(mainData, "GRUNNFORM"));
        const QString now = column(mainData, "GRUNNFORM");
        // Going from 1 to 7 must give exactly one text, the new base form, and showing 4 again
        // must give none.
        EXPECT_EQ(baseForms, before == now ? QStringList() : QStringList{now})
            << "no empty text on the way";
        for (size_t d = 0; d < std::size(details); ++d) {
            SCOPED_TRACE(details[d].grid);
            TZylGrid* shown = grid(details[d].grid);
            EXPECT_LE(resets[d], 1) << "an empty grid staying empty is left alone";
            int fieldColumn = 0;
            // The search has no end condition, so the field named in the table must be a column of
            // that grid.
            while (shown->column(fieldColumn)->fieldName() != QLatin1String(details[d].field))
                ++fieldColumn;
            QStringList rows;
            for (int r = 0; r < shown->rowCount(); ++r)
                rows << shown->cellValue(r, fieldColumn).toString();
            // Compares the displayed cells with the dataset's own values in order, so a missing,
            // doubled or misplaced row shows up as a different text.
            EXPECT_EQ(rows.join(u','), column(data(details[d].dataSet), details[d].field));
            // An empty grid has no focused row, which is -1; otherwise the focus is on the first
            // row, where the freshly opened dataset stands.
            EXPECT_EQ(shown->focusedRow(), data(details[d].dataSet)->isEmpty() ? -1 : 0);
            // The two names differ just in their prefix: "ZylDBGridParadigmer" goes with
            // "DBNavigatorParadigmer".
            const QString navigatorName =
                QString::fromLatin1(details[d].grid).replace(QStringLiteral("ZylDBGrid"), QStringLiteral("DBNavigator"));
            const auto* navigator = viewer->findChild<TZylDBNavigator*>(navigatorName);
            ASSERT_TRUE(navigator);
            // Deleting needs a writable dataset with at least one row. Inserting needs only a
            // writable one, so it stays possible in an empty detail.
            EXPECT_EQ(navigator->button(TZylDBNavigator::Delete)->isEnabled(),
                      !data(details[d].dataSet)->readOnly() && !data(details[d].dataSet)->isEmpty());
            EXPECT_TRUE(navigator->button(TZylDBNavigator::Insert)->isEnabled() || data(details[d].dataSet)->readOnly());
        }
    }
}

// Two lemmas are needed, since 7 carries the registered form and the alternative code and 4
// carries the special inflection.
TEST_F(TaggerLemmaViewer, ShowsRegisteredFormsAlternativeCodesAndSpecialInflections) {
    ASSERT_TRUE(open(7));
    platform::DataSet* registered = data("OracleDataSetLemmaRegistrerteFullformer");
    EXPECT_EQ(column(registered, "OPPSLAG") + u'|' + column(registered, "TAG") + u'|' + column(registered, "NORMERING"),
              QStringLiteral("las|verb pret|hovudform"));
    platform::DataSet* alternatives = data("OracleDataSetLemmaAlternativ");
    EXPECT_EQ(column(alternatives, "KJELDE_NAMN") + u'|' + column(alternatives, "ALT_KODE"), QStringLiteral("Ordlista|v3"));
    show(4);
    platform::DataSet* special = data("OracleDataSetLemmaSpesialBoying");
    EXPECT_EQ(column(special, "PARADIGME_ID") + u'|' + column(special, "BOY_NUMMER") + u'|' + column(special, "BOY_TEKST") + u'|'
                  + column(special, "BOY_UTTRYKK"),
              QString::fromUtf8("n2|4|subst nøyt fl be|0+i"));
}

TEST_F(TaggerLemmaViewer, ANewLemmaWaitsInTheViewersTransactionWithItsBaseFormSelected) {
    ASSERT_TRUE(open(1));
    testsupport::MessageRecorder boxes;
    // The focus check further down needs an active window, as Qt gives no widget the keyboard
    // focus in an inactive one.
    window->activateWindow();
    waitEnabled(viewer->RecordActions()->NewAction);
    viewer->RecordActions()->NewAction->trigger();
    EXPECT_EQ(edit("ed_grunnform")->text(), QStringLiteral("(nytt ord)"));
    EXPECT_EQ(viewer->findChild<QComboBox*>(QStringLiteral("ed_funksjon"))->currentText(), QStringLiteral("lemma"));
    // The placeholder is selected as a whole, so the first letter typed replaces it.
    EXPECT_EQ(edit("ed_grunnform")->selectedText(), QStringLiteral("(nytt ord)"));
    // The focus may move after the action has returned, hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == edit("ed_grunnform"); }, testsupport::kPatienceMs));
    waitEnabled(viewer->RecordActions()->SaveAction);
    // A second new lemma cannot be started while the first one is unsaved.
    EXPECT_FALSE(viewer->RecordActions()->NewAction->isEnabled());
    // The new lemma has its id already, but outside the viewer's transaction no such row exists
    // yet.
    EXPECT_EQ(committed(QStringLiteral("select count(*) from zyl_leks_tagger.v_lemma where lemma_id = %1")
                            .arg(viewer->CurrentObjectID())),
              QStringLiteral("0"));
    // Forms can be generated for a lemma that is not saved, because the generator runs in the same
    // transaction and sees the pending row.
    EXPECT_TRUE(viewer->RebuildFullformAction()->isEnabled());
    EXPECT_EQ(boxes.texts(), QStringList());
    // The pending lemma is thrown away before the viewer is emptied. With no lemma shown there is
    // nothing to generate, and the action must be off.
    mainData->session()->rollback();
    viewer->ClearObject(false);
    EXPECT_FALSE(viewer->RebuildFullformAction()->isEnabled());
}

// A paradigm typed into a new link of a new lemma, or chosen by the button.
TEST_F(TaggerLemmaViewer, AParadigmIsTakenOnlyFromTheSearch) {
    ASSERT_TRUE(open(1));
    // Prepares a new lemma instead of an empty viewer, so there is something for the links below
    // to belong to.
    viewer->ClearObject(true);
    platform::DataSet* links = data("OracleDataSetLemmaParadigme");
    struct Case {
        const char* field;
        const char* typed;
        const char* button;   // the dialog's answer; nullptr: no dialog shows
        int rows;             // rows the dialog found
        const char* cell;     // the cell's text, or the refusal
        const char* paradigm; // the row's PARADIGME_ID afterwards
    };
    // "m1" and "adj" have one hit each and are taken without a dialog; "adj" is a word class, yet
    // the cell ends up with the paradigm a1. "subst" has four hits, so the dialog shows and its
    // current row f1 is taken. Chosen from the ORDKLASSE cell, the same row leaves "subst" in the
    // cell and f1 in PARADIGME_ID. No hits also show the dialog, and the quote and backslash are
    // searched as plain text.
    const Case cases[] = {
        {"PARADIGME_ID", "m1", nullptr, 0, "m1", "m1"},
        {"PARADIGME_ID", "adj", nullptr, 0, "a1", "a1"},
        {"PARADIGME_ID", "subst", "&Velge", 4, "f1", "f1"},
        {"ORDKLASSE", "subst", "&Velge", 4, "subst", "f1"},
        {"PARADIGME_ID", "subst", "&Avbryt", 4, "EAbort ", ""},
        {"PARADIGME_ID", "zz", "&Avbryt", 0, "EAbort ", ""},
        {"PARADIGME_ID", "a'b\\", "&Avbryt", 0, "EAbort ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + ' ' + c.typed);
        // Every case gets its own fresh link, which is cancelled at the end, so no choice carries
        // over into the next case.
        links->append();
        int rows = -1;
        bool autoReturnWhileShown = true;
        // Answers the dialog when it shows (a dialog that must not show is cancelled).
        ShowWatcher watcher(viewer->ParadigmDialog()->window(), [&](QWidget* dialog) {
            // Read while the dialog is open, because the automatic return is put back as soon as
            // the search ends.
            rows = viewer->ParadigmDialog()->dataSet()->recordCount();
            autoReturnWhileShown = viewer->ParadigmDialog()->AutoReturn();
            click(dialog, QString::fromLatin1(c.button ? c.button : "&Avbryt"));
        });
        const QString cell = typed("ZylDBGridParadigmer", c.field, QString::fromUtf8(c.typed));
        EXPECT_EQ(cell, QString::fromUtf8(c.cell));
        EXPECT_EQ(watcher.shown, c.button != nullptr);
        if (c.button) {
            EXPECT_EQ(rows, c.rows);
            EXPECT_TRUE(autoReturnWhileShown) << "a typed text takes a single hit at once";
        }
        // Holds for the cancelled cases too, where the validation leaves by an exception.
        EXPECT_TRUE(viewer->ParadigmDialog()->AutoReturn()) << "restored";
        if (links->state() != platform::dsBrowse) {
            EXPECT_EQ(links->fieldByName(QStringLiteral("PARADIGME_ID"))->asString(), QString::fromLatin1(c.paradigm));
        }
        links->cancel();
    }
    // The button searches "%" for an empty cell, always showing the dialog, and posts the
    // chosen link, which is read again with its word class.
    links->append();
    int rows = -1;
    bool autoReturnWhileShown = true;
    {
        ShowWatcher watcher(viewer->ParadigmDialog()->window(), [&](QWidget* dialog) {
            rows = viewer->ParadigmDialog()->dataSet()->recordCount();
            autoReturnWhileShown = viewer->ParadigmDialog()->AutoReturn();
            click(dialog, QStringLiteral("&Velge"));
        });
        TZylGridColumn* id = gridColumn("ZylDBGridParadigmer", "PARADIGME_ID");
        QString cell;
        // Button 0 is the one the search column answers to. The cell text is handed over by
        // reference and comes back as the chosen paradigm.
        id->onEditButtonClick()(*id, 0, cell);
        EXPECT_TRUE(watcher.shown);
        EXPECT_EQ(cell, QStringLiteral("a1"));
    }
    // "%" matches all seven paradigms the dialog can offer, and the current row among them is a1.
    EXPECT_EQ(rows, 7);
    EXPECT_FALSE(autoReturnWhileShown);
    EXPECT_TRUE(viewer->ParadigmDialog()->AutoReturn()) << "restored";
    // Browse state shows that the row was posted. The word class was never typed here; it is there
    // because the link was read again.
    EXPECT_EQ(links->state(), platform::dsBrowse);
    EXPECT_EQ(column(links, "ORDKLASSE"), QStringLiteral("adj"));
}

TEST_F(TaggerLemmaViewer, AnInflectionNumberNeedsAParadigmAndAWholeNumber) {
    ASSERT_TRUE(open(4));
    platform::DataSet* special = data("OracleDataSetLemmaSpesialBoying");
    special->append();
    // A number has a meaning only within a paradigm, so without one the typed value is refused
    // with a message. The class is a plain Exception and not the silent abort, so the user learns
    // why.
    EXPECT_EQ(typed("ZylDBGridSpesialboying", "BOY_NUMMER", QStringLiteral("2")), QStringLiteral("Exception Paradigme er ikke valgt"));
    special->fieldByName(QStringLiteral("PARADIGME_ID"))->setValue(QStringLiteral("n1"));
    // The whole text must be a number: the leading 1 is not picked out and the rest is not passed
    // on to the search.
    EXPECT_EQ(typed("ZylDBGridSpesialboying", "BOY_NUMMER", QStringLiteral("1 or 1=1")),
              QStringLiteral("EConvertError '1 or 1=1' is not a valid integer value"));
    EXPECT_EQ(typed("ZylDBGridSpesialboying", "BOY_NUMMER", QStringLiteral("2")), QStringLiteral("2"));
    EXPECT_EQ(special->fieldByName(QStringLiteral("BOY_NUMMER"))->asString(), QStringLiteral("2"));
    special->cancel();
}

// A value typed into a "Spesialbøying" cell and taken by the search acts as a choice through
// the button: a number is set and the row posted and read again at once; a paradigm sets
// PARADIGME_ID and ORDKLASSE and posts the row only when its number is filled already.
TEST_F(TaggerLemmaViewer, ATypedSpecialInflectionChoicePostsAsTheButtonDoes) {
    ASSERT_TRUE(open(4));
    testsupport::MessageRecorder boxes;
    platform::DataSet* special = data("OracleDataSetLemmaSpesialBoying");
    // Works through the grid's model, so validation, the writing of the cell and the post all take
    // part, unlike in typed().
    TZylGrid* specialGrid = grid("ZylDBGridSpesialboying");
    // Commits text into the field's cell of the appended row, as the cell editor does.
    const auto type = [&](const char* field, const QString& text) {
        // The appended row is the last one in the grid, so the text goes into row rowCount() - 1.
        // The result is that of setData, which tells whether the grid accepted the text.
        for (int c = 0; c < specialGrid->columnCount(); ++c)
            if (specialGrid->column(c)->fieldName() == QLatin1String(field))
                return specialGrid->model()->setData(specialGrid->model()->index(specialGrid->rowCount() - 1, c), text,
                                                      Qt::EditRole);
        ADD_FAILURE() << "no column " << field;
        return false;
    };
    struct Case {
        const char* name;
        const char* presetField;   // set on the new row before typing (nullptr: none)
        const char* presetValue;
        const char* typedField;
        const char* typedText;
        bool posted;
        const char* row;   // PARADIGME_ID|ORDKLASSE|BOY_NUMMER afterwards
    };
    // A row can be posted when it has both paradigm and number. With number 2 set first, typing n1
    // completes the row and posts it; without a number the row stays open with n1 and its word
    // class. Typing number 3 after n1 completes the row from the other side.
    const Case cases[] = {
        {"paradigm into a row with a number", "BOY_NUMMER", "2", "PARADIGME_ID", "n1", true, "n1|subst|2"},
        {"paradigm into a row without a number", nullptr, nullptr, "PARADIGME_ID", "n1", false, "n1|subst|"},
        {"number", "PARADIGME_ID", "n1", "BOY_NUMMER", "3", true, "n1|subst|3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        special->append();
        if (c.presetField)
            special->fieldByName(QString::fromLatin1(c.presetField))->setValue(QString::fromLatin1(c.presetValue));
        // On a refusal the recorded message texts are printed, since they would tell why the grid
        // did not accept the value.
        ASSERT_TRUE(type(c.typedField, QString::fromLatin1(c.typedText))) << boxes.texts().join(u'\n').toStdString();
        // Browse state means posted; a row still being added means that the grid waits for the
        // number.
        EXPECT_EQ(special->state() == platform::dsBrowse, c.posted);
        QStringList row;
        for (const char* field : {"PARADIGME_ID", "ORDKLASSE", "BOY_NUMMER"})
            row << special->fieldByName(QString::fromLatin1(field))->asString();
        EXPECT_EQ(row.join(u'|'), QString::fromLatin1(c.row));
        // Read again with the row: its tag and expression.
        EXPECT_EQ(special->fieldByName(QStringLiteral("BOY_TEKST"))->asString().isEmpty(), !c.posted);
        // The expression comes from the paradigm's line and not from typing, so it is filled
        // exactly when the row has been posted and read again.
        EXPECT_EQ(special->fieldByName(QStringLiteral("BOY_UTTRYKK"))->asString().isEmpty(), !c.posted);
        if (!c.posted)
            special->cancel();
    }
    // Asked through the viewer's own session, which sees the two posted rows beside the original
    // n2/4. The open row of the second case was cancelled and has left nothing behind.
    EXPECT_EQ(mainData->session()
                  ->execute(QStringLiteral("select string_agg(paradigme_id || '/' || boy_nummer, ' ' order by paradigme_id, "
                                           "boy_nummer) from zyl_leks_tagger.v_spesial_boying where lemma_id = 4"))
                  .text(0, 0),
              QStringLiteral("n1/2 n1/3 n2/4"));
    // Posting is not saving: outside the transaction the lemma still has its one special
    // inflection.
    EXPECT_EQ(committed(QStringLiteral("select count(*) from zyl_leks_tagger.v_spesial_boying where lemma_id = 4")),
              QStringLiteral("1"));
    EXPECT_EQ(boxes.texts(), QStringList());
    // Takes back the two posted rows, so the demo lemma is unchanged for the tests that follow.
    mainData->session()->rollback();
}

// Committing: the lemma is the test's own, planted by the second session.
TEST_F(TaggerLemmaViewer, GeneratedFormsAreSeenByOthersOnlyAfterLagre) {
    // Saving commits for real and no rollback can take it back, so the test keeps away from the
    // shared demo lemmas.
    const int own = taggertest::ownLemmaId();
    second->execute(QStringLiteral("insert into zyl_leks_tagger.v_lemma (lemma_id, grunnform, funksjon) values (%1, 'stein', 'lemma')")
                        .arg(own));
    // Must be committed before the viewer opens, as the viewer's session cannot see another
    // session's pending row.
    second->commit();
    ASSERT_TRUE(open(own));
    platform::DataSet* links = data("OracleDataSetLemmaParadigme");
    links->append();
    // Set directly on the field, so the column's validation and its search do not run.
    links->fieldByName(QStringLiteral("PARADIGME_ID"))->setValue(QStringLiteral("m1"));
    links->post();
    // With m1 linked, the four codes give the base form "stein" the same endings that "gut" has in
    // the demo data.
    viewer->RebuildFullformAction()->trigger();
    EXPECT_EQ(column(data("OracleDataSetLemmaGenerertFullform"), "OPPSLAG"), QStringLiteral("stein,steinen,steinar,steinane"));
    const QString count = QStringLiteral("select count(*) from zyl_leks_tagger.v_generert_fullform where lemma_id = %1").arg(own);
    // The forms are in the viewer's grid already, but they belong to its open transaction and no
    // other session can count them.
    EXPECT_EQ(committed(count), QStringLiteral("0"));
    waitEnabled(viewer->RecordActions()->SaveAction);
    viewer->RecordActions()->SaveAction->trigger();
    // One save commits everything that was pending: the four generated forms and the link they
    // were made from.
    EXPECT_EQ(committed(count), QStringLiteral("4"));
    EXPECT_EQ(committed(QStringLiteral("select paradigme_id from zyl_leks_tagger.v_lemma_paradigme where lemma_id = %1").arg(own)),
              QStringLiteral("m1"));
}

} // namespace
