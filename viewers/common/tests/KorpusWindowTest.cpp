// The corpus window on the demo database and an in-process corpus server behind a test
// corpus row: the corpora and their forms, a search through the form into the grid, the
// details of the focused line with the application's copy and select all, copying lines
// as excerpts (once each, and nothing kept when a save fails), and the replies and
// corpus rows it refuses.
#include "viewers/common/ZYLV_LeksKorpusVelKorpusbelegg.h"
#include "viewers/common/ZYLV_LeksKorpusSortKeys.h"

#include "foundation/ZYL_DOABasis.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "foundation/ZylGridGroupPanel.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/HtmlFormView.h"
#include "platform/PopupMenu.h"
#include "platform/Session.h"
#include "schema/Zyl_Actions.h"
#include "schema/Zyl_ClipBrd.h"
#include "schema/tests/MetaDataTestSupport.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestSession.h"
#include "tools/korpus-server/KorpusServer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QTextBrowser>

#include <algorithm>

namespace {

// The window is driven through its own widgets. A search goes from the form to the corpus server,
// and the reply comes back as a data set in the grid; from there the focused line fills the detail
// views, and a copy saves excerpts and puts their ids on the clipboard. The server and the owner
// session serve the whole suite, while each test has its own demo session, metadata and window.
// Corpus rows and excerpts are committed, so a rollback does not remove them and TearDown deletes
// them. The process id keeps the corpus name apart from that of another run, and the leading A
// puts it first in the list.
const QString kCorpus = QStringLiteral("A_korpustest_%1").arg(QCoreApplication::applicationPid());

class KorpusWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new korpus::KorpusServer(korpus::readCorpus(testsupport::conninfo()));
        // The static pointer takes over ownership from the unique_ptr, and TearDownTestSuite
        // deletes it.
        owner = testsupport::connectedSession(QStringLiteral("zyltest")).release();
        removeTestCorpora();   // what a run that was stopped midway left
    }
    static void TearDownTestSuite() {
        delete owner;
        delete server;
    }

    void SetUp() override {
        // The row must be committed before the window opens, since the window reads the corpora on
        // another session and the tests expect this one in its list.
        plantCorpus(kCorpus, server->url("/sokjeskjema").toString(), "ZYL_LEKS_KORPUS", "EXCERPTA");
        session = testsupport::connectedSession(QStringLiteral("demo"));
        metaData = metatest::buildMetaData(session.get(), -1);
        services = zyl::Ref<IZylDBServices>(new TZYLDOADBServices(session.get(), false));
        window = std::make_unique<TZYLFormCorpus>();
        // Services and metadata go in before show(): the list of corpora comes from the database,
        // and each excerpt table is looked up in the metadata.
        window->SetDBServices(services);
        window->SetMetaData(metaData);
        window->show();
        // The server outlives the test, so a reply planted by an earlier one would otherwise
        // answer the searches of this one.
        server->setCannedReply(std::nullopt);
    }
    void TearDown() override {
        // The window works on the session and the services, so it goes before the transaction is
        // ended.
        window.reset();
        // This also ends a transaction that a database error has aborted; PostgreSQL would refuse
        // the delete below in it.
        if (session) session->rollback();
        if (owner) {
            removeTestCorpora();
            owner->commit();
        }
        // An excerpt is changed and deleted by the user who saved it alone.
        if (!saved.isEmpty()) {
            session->execute(QStringLiteral("delete from zyl_leks_korpus.excerpta where id in (%1)").arg(saved.join(',')));
            session->commit();
        }
    }

    static void removeTestCorpora() {
        // A bare underscore in LIKE stands for any character, so it is escaped to match only
        // itself. The names with B come from the test of a corpus row the window refuses.
        owner->execute(QStringLiteral("delete from zyl_leks_korpus.corpora where name like 'A\\_korpustest\\_%' or name like 'B\\_korpustest\\_%'"));
        owner->commit();
    }
    static void plantCorpus(const QString& name, const QString& url, const QString& schema, const QString& table) {
        platform::PgResult r = owner->execute(
            QStringLiteral("insert into zyl_leks_korpus.corpora (name, search_form_url, database_schema, excerpt_table)"
                           " values (%1, %2, %3, %4)")
                .arg(owner->quoteLiteral(name), owner->quoteLiteral(url), owner->quoteLiteral(schema),
                     owner->quoteLiteral(table)));
        owner->commit();
    }

    // Types the word into the form and presses its "Søk".
    void search(const QString& word) {
        // The form is built from the server's page, so its widgets are found by type and text and
        // not through members of the window. A failed assertion leaves only this helper, and the
        // calling test goes on.
        QLineEdit* field = window->FormView()->widget()->findChild<QLineEdit*>();
        ASSERT_TRUE(field);
        field->setText(word);
        for (QPushButton* b : window->FormView()->widget()->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Søk")) {
                // The click runs the search to its end: the callers read the results directly
                // afterwards without waiting.
                b->click();
                return;
            }
        FAIL() << "no Søk button";
    }
    // Finds the column by its field name, so callers do not depend on positions. A missing column
    // gives a text that no expected value equals, so the comparison fails and shows why.
    QString cell(int row, const char* field) {
        TZylGrid* grid = window->Grid();
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->column(c)->fieldName() == QLatin1String(field))
                return grid->cellValue(row, c).toString();
        return QStringLiteral("<no column>");
    }
    void selectRows(const QList<int>& rows) {
        TZylGrid* grid = window->Grid();
        grid->clearSelection();
        // Select without Clear adds each row to those before it, hence the clearSelection() first.
        for (int r : rows)
            grid->selectionModel()->select(grid->model()->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The copy on the grid is enabled only while the grid has the focus, and a widget gets the
        // focus only in an active window. The wait lets the change of focus arrive.
        QApplication::setActiveWindow(window.get());
        grid->setFocus();
        EXPECT_TRUE(QTest::qWaitFor([grid] { return grid->hasFocus(); }, testsupport::kPatienceMs));
        EXPECT_EQ(grid->selectedRowCount(), rows.size());
    }
    // Counted on the owner's session, which sees only what the window's session has committed.
    QString excerptCount() {
        return owner->execute(QStringLiteral("select count(*) from zyl_leks_korpus.excerpta")).text(0, 0);
    }

    static inline korpus::KorpusServer* server = nullptr;
    static inline platform::Session* owner = nullptr;
    // Members are destroyed in reverse order, so the session is declared first and outlives the
    // metadata, the services and the window built on it.
    std::unique_ptr<platform::Session> session;
    zyl::Ref<IZYLMetaData> metaData;
    zyl::Ref<IZylDBServices> services;
    std::unique_ptr<TZYLFormCorpus> window;
    QStringList saved;
};

TEST_F(KorpusWindow, LoadsTheCorporaAndTheFirstFormWithItsPicture) {
    ASSERT_GE(window->CorpusBox()->count(), 2);
    EXPECT_EQ(window->CorpusBox()->itemText(0), kCorpus);
    EXPECT_TRUE(window->CorpusBox()->findText(QStringLiteral("Demokorpus")) > 0);
    // The id the metadata gives for the schema and table named in the planted row. The grid and
    // the clipboard carry the same number.
    EXPECT_EQ(window->CurrentCorpus()->ExcerptTableId, 1500);
    EXPECT_TRUE(window->SmartSort()->isChecked());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Søk i korpus"));
    EXPECT_TRUE(window->FormView()->widget()->findChild<QLineEdit*>());
    // The form's picture was fetched from the server and is shown.
    const auto labels = window->FormView()->widget()->findChildren<QLabel*>();
    // A label without a picture has a null pixmap, so one that is not null shows the image
    // arrived.
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel* l) { return !l->pixmap().isNull(); }));

    // A corpus whose excerpt table the metadata lacks stops the list with its error.
    plantCorpus(QStringLiteral("B_korpustest_%1").arg(QCoreApplication::applicationPid()),
                server->url("/sokjeskjema").toString(), "ZYL_LEKS_KORPUS", "UKJEND");
    testsupport::MessageRecorder boxes;
    try {
        // Reads the list anew, now with the second row. Both planted rows are removed in TearDown.
        window->LoadCorpora();
        FAIL() << "must raise";
    } catch (const platform::Exception& e) {
        EXPECT_TRUE(e.message().contains("UKJEND")) << e.message().toStdString();
    }
}

TEST_F(KorpusWindow, ASearchFillsTheGridAndTheDetailsFollowTheFocusedLine) {
    testsupport::MessageRecorder boxes;
    search(QStringLiteral("hus"));
    // A search started by the button may report its error in a message box and not as an
    // exception, so the absence of boxes is checked too.
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('\n').toStdString();
    platform::DataSet* results = window->Results();
    ASSERT_TRUE(results->isActive());
    EXPECT_GE(results->recordCount(), 5);

    struct Expected { const char* field; const char* label; bool visible; };
    const Expected fields[] = {
        {"TEXTID", "TextId", false}, {"REFID", "Litteratur-id", true},
        {"LEFTCONTEXT", "Venstrekontekst", true}, {"SEARCHED", "Tilslag", true},
        {"RIGHTCONTEXT", "Høgrekontekst", true}, {"LEFTCONTEXT_SMARTSORT", "Smartsortering", false},
        {"REF_TABELL_ID", "", false}, {"REF_OBJEKT", "", false}};
    TZylGrid* grid = window->Grid();
    // Hidden fields have grid columns as well: five carry values for the copy, the sorting and the
    // details, and the checks below go by position in the data set's order.
    ASSERT_EQ(grid->columnCount(), 8);
    for (int c = 0; c < 8; ++c) {
        SCOPED_TRACE(fields[c].field);
        EXPECT_EQ(results->field(c)->fieldName(), QString::fromUtf8(fields[c].field));
        EXPECT_EQ(grid->column(c)->caption(), QString::fromUtf8(fields[c].label));
        EXPECT_EQ(grid->column(c)->visible(), fields[c].visible);
    }
    EXPECT_TRUE(grid->groupPanelVisible());
    EXPECT_EQ(grid->groupPanel()->texts(), QStringList{"Dra kolonner hit for å gruppere resultatet"});
    EXPECT_EQ(grid->column(2)->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(grid->column(3)->alignment(), Qt::AlignCenter);
    // The column's alignment must also come out of the model, for the cells themselves.
    EXPECT_EQ(grid->model()->data(grid->model()->index(0, 2), Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(cell(0, "SEARCHED").toLower(), "hus");
    EXPECT_EQ(cell(0, "REF_TABELL_ID"), "1500");
    // No excerpt belongs to a fresh line yet. The copy test expects the same 0 after a copy that
    // failed.
    EXPECT_EQ(cell(0, "REF_OBJEKT"), "0");
    EXPECT_EQ(cell(0, "LEFTCONTEXT_SMARTSORT"), SmartSortKey(cell(0, "LEFTCONTEXT")));

    grid->setFocusedRow(1);
    // The details may follow the focus with a delay, so the test waits for the hit of the second
    // line to appear.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->LineText()->toPlainText().contains(cell(1, "SEARCHED")); }, testsupport::kPatienceMs));
    const QString sentence = window->LineText()->toPlainText();
    EXPECT_TRUE(window->LineText()->toHtml().contains("font-weight")) << "the line's sentence in bold";
    EXPECT_TRUE(window->LineInfo()->toPlainText().contains(cell(1, "REFID")));
    window->Level()->setValue(1);
    // Level 1 shows the sentence with its surroundings, so the text must grow.
    EXPECT_GT(window->LineText()->toPlainText().size(), sentence.size());

    // The application's copy and select all reach the detail views through their handlers.
    TZylActionCopy copy(nullptr);
    TZylActionSelectAll selectAll(nullptr);
    for (QTextBrowser* view : {window->LineText(), window->LineInfo()}) {
        SCOPED_TRACE(view->objectName().toStdString());
        ASSERT_TRUE(FindActionHandler(view));
        ASSERT_TRUE(copy.HandlesTarget(view));
        ASSERT_TRUE(selectAll.HandlesTarget(view));
        view->moveCursor(QTextCursor::Start);
        // UpdateTarget sets whether the action is enabled from the view's present state. It must
        // be called again after the selection changes, or the action keeps its old state.
        copy.UpdateTarget(view);
        EXPECT_FALSE(copy.isEnabled()) << "nothing selected";
        selectAll.UpdateTarget(view);
        EXPECT_TRUE(selectAll.isEnabled());
        selectAll.ExecuteTarget(view);
        // Only the lengths are compared: selectedText() has Unicode paragraph separators where
        // toPlainText() has line breaks.
        EXPECT_EQ(view->textCursor().selectedText().size(), view->toPlainText().size());
        copy.UpdateTarget(view);
        ASSERT_TRUE(copy.isEnabled());
        // Cleared so that the comparison cannot succeed on text left by the view before.
        QApplication::clipboard()->clear();
        copy.ExecuteTarget(view);
        EXPECT_EQ(QApplication::clipboard()->text(), view->toPlainText());
    }
    // On the grid the copy is "copy as citations": off unless the grid has the focus.
    window->LineText()->setFocus();
    copy.UpdateTarget(grid);
    EXPECT_FALSE(copy.isEnabled());

    // The pop-up menu: its items; "Kopier alle som tekst" copies every line and leaves the
    // selection as it was.
    QStringList items;
    // The function given here runs in place of showing the menu. It notes the items, with "-" for
    // a separator, and triggers the second one.
    const platform::PopupFunction previous = platform::setPopupFunction([&](QMenu* menu, const QPoint&) {
        for (QAction* a : menu->actions())
            items << (a->isSeparator() ? QStringLiteral("-") : a->text());
        menu->actions().at(1)->trigger();
    });
    selectRows({0});
    emit grid->customContextMenuRequested(QPoint(5, 5));
    // Put back at once, because the lambda refers to the local list of items.
    platform::setPopupFunction(previous);
    EXPECT_EQ(items, (QStringList{"Kopier utvalgte som tekst", "Kopier alle som tekst", "-", "Eksporter data..."}));
    // Counts lines whether or not the last one ends in a break: five lines give 4 + 1 - 0 or 5 + 1
    // - 1.
    EXPECT_EQ(QApplication::clipboard()->text().count(QLatin1Char('\n')) + 1 - (QApplication::clipboard()->text().endsWith('\n') ? 1 : 0),
              results->recordCount());
    EXPECT_EQ(grid->selectedRowCount(), 1);

    // Sorting on the left context: by the smart key, and as written once unchecked.
    const int left = 2;
    ASSERT_EQ(grid->column(left)->fieldName(), "LEFTCONTEXT");
    const TZylCorpusCollation collation;
    for (bool smart : {true, false}) {
        SCOPED_TRACE(smart);
        window->SmartSort()->setChecked(smart);
        // Sorting by another column first makes each round arrive at the left context anew, in
        // ascending order, with the check box as it now stands.
        grid->sortBy(1);
        grid->sortBy(left);
        ASSERT_TRUE(grid->sortAscending());
        for (int r = 1; r < grid->rowCount(); ++r) {
            const char* field = smart ? "LEFTCONTEXT_SMARTSORT" : "LEFTCONTEXT";
            // Lines with equal contexts are allowed, hence not strictly less.
            EXPECT_LE(collation.Compare(cell(r - 1, field), cell(r, field)), 0) << r;
        }
    }
    // Grouped by the literature: group rows end with their count in brackets.
    grid->groupBy(grid->column(1));
    // Group rows take part in the grid's row numbers, so the first row is now a group and no line.
    ASSERT_TRUE(grid->isGroupRow(0));
    const QString groupText = grid->model()->data(grid->model()->index(0, grid->firstVisibleColumn())).toString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Litteratur-id : \\S+ \\[\\d+\\]$")).match(groupText).hasMatch())
        << groupText.toStdString();
    grid->ungroup(grid->column(1));

    // An empty reply: no lines, no group mode.
    search(QStringLiteral("finstikkje"));
    // An empty result is still an open data set with no records. A refused reply closes it
    // instead.
    EXPECT_TRUE(results->isActive());
    EXPECT_EQ(results->recordCount(), 0);
    EXPECT_FALSE(grid->groupPanelVisible());
}

TEST_F(KorpusWindow, CopyingSavesEachLineOnceAndAFailedCopyKeepsNothing) {
    search(QStringLiteral("sol"));
    ASSERT_GE(window->Results()->recordCount(), 2);
    // The table may hold other excerpts, so the test compares with this number and not with a
    // fixed one.
    const QString before = excerptCount();
    selectRows({0, 1});
    // Ctrl+C: the application's copy on the focused grid.
    TZylActionCopy copy(nullptr);
    ASSERT_TRUE(copy.HandlesTarget(window->Grid()));
    copy.UpdateTarget(window->Grid());
    ASSERT_TRUE(copy.isEnabled());
    copy.ExecuteTarget(window->Grid());
    const QString first = QApplication::clipboard()->mimeData()->text();
    TZylTableObjectsClipboardObject objects;
    objects.LoadFromClipboard();
    // Both lines belong to the same table and share one clipboard line: the table's id, then the
    // ids of the two excerpts, separated by "#".
    ASSERT_EQ(objects.Lines().size(), 1);
    const QStringList line = objects.Lines().at(0).split('#');
    ASSERT_EQ(line.size(), 4) << objects.Lines().at(0).toStdString();
    EXPECT_EQ(line.at(0), "1500");
    // These rows are committed. They are noted before further checks so that TearDown deletes them
    // even if the test stops early.
    saved << line.at(1) << line.at(2);
    EXPECT_EQ(excerptCount().toInt(), before.toInt() + 2) << "committed, seen from another session";
    EXPECT_EQ(first.count('\n') + (first.endsWith('\n') ? 0 : 1), 2) << first.toStdString();

    window->CopyAsCitations();
    TZylTableObjectsClipboardObject again;
    again.LoadFromClipboard();
    // The second copy gives the same ids and adds no rows: a line already saved is not saved
    // again.
    EXPECT_EQ(again.Lines(), objects.Lines());
    EXPECT_EQ(excerptCount().toInt(), before.toInt() + 2);
    EXPECT_EQ(owner->execute(QStringLiteral("select string_agg(username, ',') from zyl_leks_korpus.excerpta where id in (%1)")
                                 .arg(saved.join(','))).text(0, 0),
              "DEMO,DEMO");

    // The second line's reference does not fit its column: nothing of this copy stays.
    server->setCannedReply(QByteArray(
        "<concordance><concheader><searchstr>sol</searchstr><searchsystem>DEMOKORPUS</searchsystem></concheader>"
        "<concline><leftcontext>a</leftcontext><searched>sol</searched><rightcontext>b</rightcontext>"
        "<info><ref>STRAND1995</ref><textid>4001</textid></info></concline>"
        "<concline><leftcontext>c</leftcontext><searched>sol</searched><rightcontext>d</rightcontext>"
        "<info><ref>RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR</ref><textid>4006</textid></info></concline>"
        "</concordance>"));
    // The planted reply reaches the grid only through a new search.
    search(QStringLiteral("sol"));
    ASSERT_EQ(window->Results()->recordCount(), 2);
    selectRows({0, 1});
    testsupport::MessageRecorder boxes;
    EXPECT_THROW(window->CopyAsCitations(), platform::Exception);
    EXPECT_EQ(excerptCount().toInt(), before.toInt() + 2);
    // The first line must not keep the id of an excerpt that was rolled back, or a later copy
    // would point to a row that does not exist.
    EXPECT_EQ(cell(0, "REF_OBJEKT"), "0");
    TZylTableObjectsClipboardObject unchanged;
    unchanged.LoadFromClipboard();
    // The clipboard is written only when the saves have succeeded, so it still holds the earlier
    // copy.
    EXPECT_EQ(unchanged.Lines(), objects.Lines());
}

TEST_F(KorpusWindow, RefusedRepliesAndFormsLeaveNoResults) {
    struct Case {
        const char* name;
        std::function<void()> run;
        QString error;
    };
    const QList<Case> cases = {
        {"GET form", [&] { window->Submit(server->url("/sok").toString(), "GET", {"sokjeord=hus"}); },
         QStringLiteral("Støtter førebels ikkje GET-metoden")},
        {"not XML",
         [&] {
             server->setCannedReply(QByteArray("ikkje xml"));
             search(QStringLiteral("hus"));
         },
         "XMLDOMParseError: Start tag expected, '<' not found\nSourcetext [ikkje xml] at line [1], position [1], (file position [0])"},
        {"bad text id",
         [&] {
             // The first line is good and the second is not: one bad id refuses the whole reply,
             // and no part of it is shown.
             server->setCannedReply(QByteArray("<concordance><concline><info><textid>1001</textid></info></concline>"
                                               "<concline><info><textid>abc</textid></info></concline></concordance>"));
             search(QStringLiteral("hus"));
         },
         "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the reply planted by the case before, which would otherwise answer the good
        // search below.
        server->setCannedReply(std::nullopt);
        // Each case starts from a filled grid, so that the closed data set and the missing columns
        // afterwards are the work of the refusal.
        search(QStringLiteral("hus"));
        ASSERT_TRUE(window->Results()->isActive());
        testsupport::MessageRecorder boxes;
        QStringList errors;
        try {
            c.run();
        } catch (const platform::Exception& e) {
            errors << e.message();
        }
        // Submit called directly raises, while a search through the button may end in a message
        // box. The two are collected together, and the error must be reported exactly once.
        errors << boxes.texts();
        ASSERT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
        EXPECT_TRUE(errors.at(0).contains(c.error)) << errors.at(0).toStdString();
        EXPECT_FALSE(window->Results()->isActive());
        EXPECT_EQ(window->Grid()->columnCount(), 0);
    }

    // A form that cannot be fetched: the error, and the window stays.
    server->setCannedReply(std::nullopt);
    // Changes only the window's own record of the corpus and not the row in the database.
    window->CurrentCorpus()->SearchFormUrl = server->url("/borte").toString();
    try {
        window->LoadSearchForm();
        FAIL() << "a 404 must raise";
    } catch (const platform::HttpError& e) {
        EXPECT_EQ(e.status(), 404);
    }
    EXPECT_TRUE(window->isVisible());
}

TEST_F(KorpusWindow, TheCorpusSchemaIsANameNeverSql) {
    search(QStringLiteral("hus"));
    ASSERT_GE(window->Results()->recordCount(), 1);
    // The double quote would end a quoted identifier if it were not doubled. Handled as a name,
    // the whole text is one schema that the database does not have, which gives the expected
    // error.
    window->CurrentCorpus()->DatabaseSchema = QStringLiteral("zyl_leks_korpus\".x; drop table zyl_leks_korpus.setning; --");
    try {
        window->ShowLineDetails();
        FAIL() << "must raise";
    } catch (const platform::Exception& e) {
        EXPECT_TRUE(e.message().contains("does not exist")) << e.message().toStdString();
    }
    // Asked on the owner's session: the table is still there and still has rows.
    EXPECT_EQ(owner->execute(QStringLiteral("select count(*) > 0 from zyl_leks_korpus.setning")).text(0, 0), "t");
}

TEST_F(KorpusWindow, EachOpeningWorksOnASessionOfItsOwn) {
    // The window deletes itself when closed, and a QPointer turns null at that moment, so the end
    // of the test can watch for it.
    QPointer<TZYLFormCorpus> first = OpenCorpusWindow(services, metaData);
    QPointer<TZYLFormCorpus> second = OpenCorpusWindow(services, metaData);
    ASSERT_TRUE(first && second);
    auto backend = [](TZYLFormCorpus* w) {
        // Each PostgreSQL connection has a server process of its own, so different process ids
        // mean different sessions.
        return w->Results()->session()->execute(QStringLiteral("select pg_backend_pid()")).text(0, 0);
    };
    const QString own = session->execute(QStringLiteral("select pg_backend_pid()")).text(0, 0);
    EXPECT_NE(backend(first), own);
    EXPECT_NE(backend(second), own);
    EXPECT_NE(backend(first), backend(second));
    EXPECT_EQ(first->CorpusBox()->itemText(0), kCorpus);
    // The lock timeout is set per session, so the window's new session must be given it on
    // opening.
    EXPECT_EQ(first->Results()->session()->execute(QStringLiteral("show lock_timeout")).text(0, 0), "5s");
    first->close();
    second->close();
    // The deletion may be deferred to the event loop, which runs while qWaitFor waits.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !first && !second; }, testsupport::kPatienceMs));
}

} // namespace
