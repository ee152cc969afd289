// "Generer nye artiklar" on the demo database: the headword search on the worker, the
// generation of articles on the dialog's own session (with its error dialog), the tick
// and type actions, and the dialog's closing rules. Only "OK/Lagre" commits, and its
// articles are deleted again.
#include "viewers/dictionary/ZYLV_LeksBrimlexMangeNyeArtiklarDialog.h"

#include "foundation/ZYL_DOABasis.h"
#include "schema/ZYL_InterfacedMetaController.h"
#include "schema/ZYL_MetaDataInterfaces.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "platform/DataSet.h"
#include "platform/BoundValue.h"
#include "platform/Field.h"
#include "platform/PgResult.h"
#include "platform/Session.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"

#include <gtest/gtest.h>

#include <functional>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

namespace {

// Two database sessions are in play: the fixture's own, behind services, and the one the dialog
// works on. Generated articles show on the dialog's session until they are committed or rolled
// back, and the tests read both sides to tell which happened.
class BrimlexMangeNyeArtiklar : public ::testing::Test {
protected:
    void SetUp() override {
        session = testsupport::connectedSession(QStringLiteral("demo"));
        services = zyl::Ref<IZylDBServices>(new TZYLDOADBServices(session.get(), false));
        // As the editor's services stand: in the dictionary's schema.
        zyl::queryInterface<IZylOracleDBServices>(services)->SetCurrentSchema(QStringLiteral("ZYL_LEKS_BRIMLEX"));
        dialog = std::make_unique<TZylLeksBrimlexMangeNyeArtiklarDialog>();
        dialog->SetDBServices(services);
        dialog->show();
    }
    void TearDown() override {
        // TearDown also runs when SetUp failed, and the dialog may then not exist.
        if (!dialog)
            return;
        // Drops whatever the test generated while the dialog still exists to reach its session.
        dialog->GetDBServices()->Rollback();
        dialog.reset();
        session->rollback();
    }

    // Runs a whole search and returns when the results are open. A failed ASSERT here leaves only
    // this helper, not the test that called it.
    void search(const QString& pattern) {
        dialog->Headword()->setText(pattern);
        // The action's state is refreshed by hand, since triggering it while disabled would do
        // nothing.
        dialog->UpdateActions();
        ASSERT_TRUE(dialog->SearchAction()->isEnabled());
        dialog->SearchAction()->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->Searching(); }, testsupport::kPatienceMs));
        ASSERT_TRUE(dialog->Results()->isActive());
    }
    // The grid row of a headword (the dataset, and so the grid's focus, moves there);
    // -1 when not shown.
    int rowOf(const QString& form) {
        TZylGrid* grid = dialog->Grid();
        platform::DataSet* results = dialog->Results();
        for (int r = 0; r < grid->rowCount(); ++r) {
            // The dataset follows the grid row by row and stays on the match, which value and set
            // rely on to reach the right record. After a miss it is left on the last row tried.
            results->gotoBookmark(grid->rowBookmark(r));
            if (results->fieldByName(QStringLiteral("OPPSLAGSFORM"))->asString() == form)
                return r;
        }
        return -1;
    }
    QString value(const QString& form, const char* field) {
        const int row = rowOf(form);
        // The marker differs from an empty field, so a missing row cannot pass for a blank value.
        if (row < 0) return QStringLiteral("<no row>");
        return dialog->Results()->fieldByName(QString::fromUtf8(field))->asString();
    }
    // rowOf inside the ASSERT does more than check: it also moves the dataset to the row that is
    // edited below.
    void set(const QString& form, const char* field, const QVariant& v) {
        ASSERT_GE(rowOf(form), 0) << form.toStdString();
        platform::DataSet* results = dialog->Results();
        results->edit();
        results->fieldByName(QString::fromUtf8(field))->setValue(v);
        results->post();
    }
    // Homograph numbers of the articles of a headword, as one session sees them.
    QString articles(IZylDBServices* on, const QString& form) {
        // Goes from lemma through its meta dictionary link to the written form. Articles 1, 2 and
        // 3 come back as "1 2 3", a single article with number zero as "0", and no article as an
        // empty string. The form is put straight into the SQL, so it must not contain a quote.
        return on->SelectString(QStringLiteral(
            "select coalesce(string_agg(l.homografnr::text, ' ' order by l.homografnr), '') from zyl_leks_brimlex.lemma l"
            " join zyl_leks_brimlex.lemma_metaordboka lm on lm.lemma_id = l.lemma_id"
            " join zyl_leks_metaordbok.oppslagsform o on o.artikkel::text = lm.ref_objekt"
            " where o.oppslagsform = '%1'").arg(form), QString());
    }

    // Members are destroyed in reverse order, so the session outlives the services, which hold
    // only a bare pointer to it.
    std::unique_ptr<platform::Session> session;
    zyl::Ref<IZylDBServices> services;
    std::unique_ptr<TZylLeksBrimlexMangeNyeArtiklarDialog> dialog;
};

TEST_F(BrimlexMangeNyeArtiklar, TheSearchListsTheFormsWithTheirStatusAndReason) {
    dialog->UpdateActions();
    EXPECT_FALSE(dialog->SearchAction()->isEnabled()) << "no headword";
    EXPECT_FALSE(dialog->GenerateAction()->isEnabled());
    dialog->Headword()->setText(QStringLiteral("s%"));
    dialog->UpdateActions();
    dialog->SearchAction()->trigger();
    // Checked before any event is processed: the trigger has to return with the search still
    // running, and the controls are already locked.
    EXPECT_TRUE(dialog->Searching());
    EXPECT_FALSE(dialog->Headword()->isEnabled());
    EXPECT_FALSE(dialog->OkButton()->isEnabled());
    // Closing while the search runs is refused without a word.
    dialog->reject();
    EXPECT_TRUE(dialog->isVisible());
    // The controls are expected back as soon as Searching turns false, so nothing further is
    // waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->Searching(); }, testsupport::kPatienceMs));
    EXPECT_TRUE(dialog->Headword()->isEnabled());
    EXPECT_TRUE(dialog->OkButton()->isEnabled());

    EXPECT_EQ(value(QStringLiteral("sjø"), "STATUS"), "Har ordbokartikkel");
    EXPECT_EQ(value(QStringLiteral("sol"), "STATUS"), "Utan ordbokartikkel");
    EXPECT_EQ(value(QStringLiteral("sol"), "GRAMMATIKK"), "subst. f");
    EXPECT_EQ(value(QStringLiteral("stein"), "RETURAARSAK"), "Manglar kjelder");
    // The next three values are what a new row starts with: not ticked, the normal type and
    // homograph number 0.
    EXPECT_EQ(value(QStringLiteral("sol"), "GENERER"), "0");
    EXPECT_EQ(value(QStringLiteral("sol"), "ARTIKKELTYPE"), "Normalartikkel");
    EXPECT_EQ(value(QStringLiteral("sol"), "HOMOGRAFNUMMER"), "0");
    // Proves that the pattern filters, as "hus" does not begin with s.
    EXPECT_EQ(rowOf(QStringLiteral("hus")), -1);
    // The pattern is a bound value: a quote finds nothing and breaks nothing.
    search(QStringLiteral("s'%"));
    EXPECT_EQ(dialog->Results()->recordCount(), 0);
}

TEST_F(BrimlexMangeNyeArtiklar, GenerationMakesArticlesOnTheDialogsSessionOnly) {
    // One row of input and its outcome. An error and a made article do not exclude each other, so
    // both are listed.
    struct Case {
        const char* numbers;
        const char* type;
        QString made;       // homograph numbers on the dialog's session
        QString status;
        QString error;      // in the error dialog; empty: none
    };
    // Numbers are separated by blanks or commas, and an empty part is skipped: "1,,2" gives 1 and
    // 2. A bad part stops only what has not been made yet: "1 x" keeps article 1 and also reports
    // 'x', while "x" alone makes nothing and leaves the status as it was.
    const QList<Case> cases = {
        {"1 2,3", "Normalartikkel", "1 2 3", "Nygenerert", {}},
        {"1,,2", "Normalartikkel", "1 2", "Nygenerert", {}},
        {"x", "Normalartikkel", "", "Utan ordbokartikkel", "'x'"},
        {"1 x", "Normalartikkel", "1", "Nygenerert", "'x'"},
        {"1", "Ukjend", "", "Utan ordbokartikkel", "Ukjend artikkeltype"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.numbers);
        // All cases use "sol", so the articles of the case before must be gone before the search
        // reads its status again.
        dialog->GetDBServices()->Rollback();
        search(QStringLiteral("sol"));
        set(QStringLiteral("sol"), "GENERER", 1);
        set(QStringLiteral("sol"), "HOMOGRAFNUMMER", QString::fromUtf8(c.numbers));
        set(QStringLiteral("sol"), "ARTIKKELTYPE", QString::fromUtf8(c.type));
        // A recorder per case keeps the messages apart. The answer must be in place before the
        // trigger, because the error dialog waits for one.
        testsupport::MessageRecorder boxes;
        if (!c.error.isEmpty())
            boxes.answerNext(QStringLiteral("Fortsett"));
        // Generation runs inside this call, unlike the search, so the outcome can be read on the
        // next line.
        dialog->GenerateAction()->trigger();
        EXPECT_EQ(articles(dialog->GetDBServices().get(), QStringLiteral("sol")), c.made);
        // The other session sees nothing, because the new articles are not committed.
        EXPECT_EQ(articles(services.get(), QStringLiteral("sol")), "");
        EXPECT_EQ(value(QStringLiteral("sol"), "STATUS"), c.status);
        // The tick goes away once at least one article was made, even with an error: "1 x" ends at
        // "0". It stays at "1" only when nothing was made, as with "x".
        EXPECT_EQ(value(QStringLiteral("sol"), "GENERER"), c.error.isEmpty() ? "0" : (c.made.isEmpty() ? "1" : "0"));
        if (c.error.isEmpty()) {
            EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('\n').toStdString();
        } else {
            // An ASSERT, since the lines below read the first message.
            ASSERT_EQ(boxes.messages().size(), 1);
            EXPECT_EQ(boxes.messages().at(0).caption, "Feil ved generering");
            EXPECT_TRUE(boxes.texts().at(0).startsWith(
                QStringLiteral("Det oppstod ein feil ved genering av artikkel for [sol]. Feilmelding: ")));
            EXPECT_TRUE(boxes.texts().at(0).contains(c.error)) << boxes.texts().at(0).toStdString();
        }
        EXPECT_TRUE(dialog->StatusBar()->currentMessage().isEmpty());
    }

    // "Avbryt" stops before the next row; the row before keeps its article.
    dialog->GetDBServices()->Rollback();
    // Three ticked rows: skog succeeds, sol fails on "x", and stein comes after the failure. The
    // answer Avbryt must therefore leave skog's article in place, and stein without one and still
    // ticked.
    search(QStringLiteral("s%"));
    set(QStringLiteral("skog"), "GENERER", 1);
    set(QStringLiteral("skog"), "HOMOGRAFNUMMER", QStringLiteral("1"));
    set(QStringLiteral("sol"), "GENERER", 1);
    set(QStringLiteral("sol"), "HOMOGRAFNUMMER", QStringLiteral("x"));
    set(QStringLiteral("stein"), "GENERER", 1);
    testsupport::MessageRecorder boxes;
    boxes.answerNext(QStringLiteral("Avbryt"));
    dialog->GenerateAction()->trigger();
    // A second box would mean that the run went on to another failing row.
    EXPECT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(value(QStringLiteral("skog"), "STATUS"), "Nygenerert");
    EXPECT_EQ(articles(dialog->GetDBServices().get(), QStringLiteral("skog")), "1");
    EXPECT_EQ(articles(dialog->GetDBServices().get(), QStringLiteral("stein")), "");
    EXPECT_EQ(value(QStringLiteral("stein"), "GENERER"), "1");
}

TEST_F(BrimlexMangeNyeArtiklar, TicksTypesAndTheViewersBrowser) {
    search(QStringLiteral("s%"));
    TZylGrid* grid = dialog->Grid();
    // Ticking works on the selection, so none may be left over from the search.
    grid->clearSelection();
    dialog->UpdateActions();
    EXPECT_FALSE(dialog->TickAction()->isEnabled()) << "nothing selected";
    EXPECT_FALSE(dialog->UntickAction()->isEnabled());

    // Both row numbers are fetched before selecting, because rowOf moves the grid's focus.
    const int sol = rowOf(QStringLiteral("sol"));
    const int skog = rowOf(QStringLiteral("skog"));
    for (int r : {sol, skog})
        grid->selectionModel()->select(grid->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    dialog->UpdateActions();
    ASSERT_TRUE(dialog->TickAction()->isEnabled());
    dialog->TickAction()->trigger();
    EXPECT_EQ(value(QStringLiteral("sol"), "GENERER"), "1");
    EXPECT_EQ(value(QStringLiteral("skog"), "GENERER"), "1");
    // A row outside the selection must keep its value.
    EXPECT_EQ(value(QStringLiteral("stein"), "GENERER"), "0");

    // The type items, one per type, made once; a click types every selected row.
    QStringList types;
    for (QAction* a : dialog->TypeMenu()->actions())
        types << a->text();
    EXPECT_TRUE(types.contains(QStringLiteral("Normalartikkel"))) << types.join(',').toStdString();
    EXPECT_FALSE(types.contains(QStringLiteral("Underartikkel")));
    // Whichever type the menu ends with is used, and the expected text is read from the same list,
    // so the test does not depend on the set of types.
    dialog->TypeMenu()->actions().constLast()->trigger();
    EXPECT_EQ(value(QStringLiteral("sol"), "ARTIKKELTYPE"), types.constLast());
    EXPECT_EQ(value(QStringLiteral("skog"), "ARTIKKELTYPE"), types.constLast());

    dialog->UntickAction()->trigger();
    // The selection has survived the menu click, so the untick reaches the same rows.
    EXPECT_EQ(value(QStringLiteral("sol"), "GENERER"), "0");

    // The type cell takes only a listed type, chosen in its drop-down.
    TZylGridColumn* typeColumn = grid->columnByFieldName(QStringLiteral("ARTIKKELTYPE"));
    EXPECT_TRUE(typeColumn->pickListOnly());
    // The drop-down and the menu must offer the same types in the same order.
    EXPECT_EQ(typeColumn->pickList(), types);
    int typeIndex = 0;
    // Has no end test: it relies on the column being in the grid, as the lookup by field name
    // found it there.
    while (grid->column(typeIndex) != typeColumn)
        ++typeIndex;
    const QModelIndex typeCell = grid->model()->index(rowOf(QStringLiteral("skog")), typeIndex);
    grid->setFocus();
    grid->setCurrentIndex(typeCell);
    grid->setCurrentIndex(typeCell);
    grid->edit(typeCell);
    // The cell editor may open only after events have been handled, and the combo box can be
    // fetched only once it exists.
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->editingCell(); }, testsupport::kPatienceMs));
    auto* choices = qobject_cast<QComboBox*>(grid->indexWidget(grid->currentIndex()));
    ASSERT_TRUE(choices);
    EXPECT_FALSE(choices->isEditable());
    EXPECT_EQ(choices->currentText(), types.constLast()) << "the grid shows the type the menu set";
    choices->setCurrentIndex(choices->findText(QStringLiteral("Normalartikkel")));
    // Return closes the editor and writes the choice to the row, which is read back from the
    // dataset below.
    QTest::keyClick(choices, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !grid->editingCell(); }, testsupport::kPatienceMs));
    EXPECT_EQ(value(QStringLiteral("skog"), "ARTIKKELTYPE"), "Normalartikkel");
    // Editing one cell must not spread to the other row, unlike the menu, which types the whole
    // selection.
    EXPECT_EQ(value(QStringLiteral("sol"), "ARTIKKELTYPE"), types.constLast());

    // Ctrl+G toggles the focused row and moves on.
    grid->setFocusedRow(sol);
    dialog->UpdateActions();
    dialog->ToggleAction()->trigger();
    // The focus is read before value is called, because value moves it back to the row it looks
    // up.
    EXPECT_EQ(grid->focusedRow(), sol + 1);
    EXPECT_EQ(value(QStringLiteral("sol"), "GENERER"), "1");

    testsupport::MessageRecorder boxes;
    // Only a message comes of this call, and the recorder made above is there to catch it.
    dialog->BrowseObjects({QStringLiteral("1")});
    EXPECT_EQ(boxes.texts(), QStringList{"Ikkje implementert"});
    grid->setFocusedRow(0);
    // Browsing steps the grid's focused row. At row 0 there is nothing before it, so the last
    // Previous returns false.
    EXPECT_TRUE(dialog->Next(false));
    EXPECT_EQ(grid->focusedRow(), 1);
    EXPECT_TRUE(dialog->Previous(false));
    EXPECT_EQ(grid->focusedRow(), 0);
    EXPECT_FALSE(dialog->Previous(false));

    // A row held elsewhere gives the lock error, kept across rollbacks.
    dialog->GetDBServices()->Rollback();
    // PostgreSQL undoes a plain SET when its transaction rolls back, so reading the value after
    // Rollback shows that the time-out outlasts one.
    EXPECT_EQ(dialog->GetDBServices()->SelectString(QStringLiteral("show lock_timeout"), QString()), "5s");
    // Different backend process numbers prove that the dialog has a connection of its own.
    EXPECT_NE(dialog->GetDBServices()->SelectString(QStringLiteral("select pg_backend_pid()::text"), QString()),
              session->execute(QStringLiteral("select pg_backend_pid()::text")).text(0, 0));

    EXPECT_TRUE(MangeNyeArtiklarEnabled(false));
    EXPECT_FALSE(MangeNyeArtiklarEnabled(true));
}

TEST_F(BrimlexMangeNyeArtiklar, DiscardingRollsTheRunBackAndTheDialogStaysForTheNextUse) {
    // The second round shows that the first left neither results nor articles behind.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        // Keeps the dialog's services reachable after it has closed, so the test can look at that
        // very session.
        zyl::Ref<IZylDBServices> used;
        // Must be set up before the dialog is run, since the run blocks until the dialog closes
        // and the test can act only from inside it.
        testsupport::inNextModal([&](QWidget* modal) {
            auto* bulk = qobject_cast<TZylLeksBrimlexMangeNyeArtiklarDialog*>(modal);
            ASSERT_TRUE(bulk);
            used = bulk->GetDBServices();
            EXPECT_FALSE(bulk->Results()->isActive()) << "every visit starts without results";
            bulk->Headword()->setText(QStringLiteral("sol"));
            bulk->UpdateActions();
            bulk->SearchAction()->trigger();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !bulk->Searching(); }, testsupport::kPatienceMs));
            bulk->Grid()->selectAll();
            bulk->UpdateActions();
            bulk->TickAction()->trigger();
            bulk->GenerateAction()->trigger();
            // The homograph number was left at its starting value, so one article with number 0 is
            // made.
            EXPECT_EQ(articles(bulk->GetDBServices().get(), QStringLiteral("sol")), "0");
            bulk->CancelButton()->click();
        });
        EXPECT_FALSE(RunMangeNyeArtiklar(services, {}, {}));
        ASSERT_TRUE(used);
        // The two checks differ: nothing on the dialog's own session means rolled back, and
        // nothing on the other means never committed.
        EXPECT_EQ(articles(used.get(), QStringLiteral("sol")), "");
        EXPECT_EQ(articles(services.get(), QStringLiteral("sol")), "");
    }
    // The dialog is kept between runs, so it has to be freed explicitly, before TearDown lets go
    // of the sessions.
    FreeMangeNyeArtiklarDialog();
}

TEST_F(BrimlexMangeNyeArtiklar, OkLagreCommitsTheRunForEveryone) {
    // The committed articles go again however the test ends, through the editor's own
    // delete routine, so the demo stays as it was.
    const std::unique_ptr<platform::Session> cleaner = testsupport::connectedSession(QStringLiteral("demo"));
    // Works on committed articles, and must commit in turn for the deletion to last. With nothing
    // to delete the loop is skipped, so a second call does no harm.
    auto removeArticles = [&] {
        const platform::PgResult made = cleaner->execute(QStringLiteral(
            "select al.artikkel_id from zyl_leks_brimlex.artikkel_lemma al"
            " join zyl_leks_brimlex.lemma_metaordboka lm on lm.lemma_id = al.lemma_id"
            " join zyl_leks_metaordbok.oppslagsform o on o.artikkel::text = lm.ref_objekt"
            " where o.oppslagsform = 'sol'"));
        for (int r = 0; r < made.rowCount(); ++r)
            cleaner->execute(QStringLiteral("select rediger.slett_artikkel($1::bigint)"), {platform::BoundValue(made.text(r, 0))});
        cleaner->commit();
    };
    // The destructor also runs when an ASSERT leaves the test early. The guard is declared after
    // the cleaner session and is therefore destroyed before it, while the session can still be
    // used.
    struct Cleanup {
        std::function<void()> run;
        ~Cleanup() { run(); }
    } cleanup{removeArticles};

    testsupport::inNextModal([&](QWidget* modal) {
        auto* bulk = qobject_cast<TZylLeksBrimlexMangeNyeArtiklarDialog*>(modal);
        ASSERT_TRUE(bulk);
        bulk->Headword()->setText(QStringLiteral("sol"));
        bulk->UpdateActions();
        bulk->SearchAction()->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !bulk->Searching(); }, testsupport::kPatienceMs));
        // The fixture's set helper works on the fixture's dialog, not on this one, so the record
        // is edited directly. The search for the exact form has left the dataset on its row.
        bulk->Results()->edit();
        bulk->Results()->fieldByName(QStringLiteral("GENERER"))->setValue(1);
        bulk->Results()->fieldByName(QStringLiteral("HOMOGRAFNUMMER"))->setValue(QStringLiteral("1 2"));
        bulk->Results()->post();
        bulk->GenerateAction()->trigger();
        EXPECT_EQ(bulk->Results()->fieldByName(QStringLiteral("STATUS"))->asString(), "Nygenerert");
        // Read from the other session while the dialog is still open; the same query after OK
        // gives "1 2", so the button is what commits.
        EXPECT_EQ(articles(services.get(), QStringLiteral("sol")), "") << "not before OK/Lagre";
        bulk->OkButton()->click();
    });
    EXPECT_TRUE(RunMangeNyeArtiklar(services, {}, {}));
    FreeMangeNyeArtiklarDialog();
    EXPECT_EQ(articles(services.get(), QStringLiteral("sol")), "1 2");
    // Ends any transaction left open by the read above, and its locks, before another session
    // deletes the articles.
    services->Rollback();

    // Called here so that the result can be checked; the guard's later call then finds nothing
    // left.
    removeArticles();
    EXPECT_EQ(articles(services.get(), QStringLiteral("sol")), "");
}

TEST_F(BrimlexMangeNyeArtiklar, AvbrytBreaksASearchHeldBackByALock) {
    const std::unique_ptr<platform::Session> holder = testsupport::connectedSession(QStringLiteral("zyltest"));
    // This lock mode conflicts even with plain reads, and lasts until the holder's transaction
    // ends.
    holder->execute(QStringLiteral("lock table utvalsfilter_brimlex.returnert in access exclusive mode"));
    // Without the dialog's time-out the search would wait for ever.
    dialog->GetDBServices()->ExecSQL(QStringLiteral("set lock_timeout = 0"), false);
    // Must be read before the search starts, because the session is busy afterwards. The number
    // tells the watcher which backend to look for.
    const QString backend = dialog->GetDBServices()->SelectString(QStringLiteral("select pg_backend_pid()::text"), QString());
    testsupport::MessageRecorder boxes;
    dialog->Headword()->setText(QStringLiteral("s%"));
    dialog->UpdateActions();
    dialog->SearchAction()->trigger();
    ASSERT_TRUE(dialog->Searching());
    // A third session is needed, as the holder keeps its transaction open and the dialog's session
    // is stuck in the search.
    const std::unique_ptr<platform::Session> watcher = testsupport::connectedSession(QStringLiteral("demo"));
    // Breaking too early would prove little: only when the server reports the backend as waiting
    // for a lock is the search really held back.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QString waiting =
            watcher->execute(QStringLiteral("select count(*) from pg_stat_activity where pid = %1 and wait_event_type = 'Lock'")
                                 .arg(backend)).text(0, 0);
        watcher->rollback();   // the activity view is read once per transaction
        return waiting == "1";
    }, testsupport::kPatienceMs)) << "the search waits for the lock";
    dialog->UpdateActions();
    ASSERT_TRUE(dialog->BreakAction()->isEnabled());
    EXPECT_FALSE(dialog->SearchAction()->isEnabled());
    // The table is still locked at this point, so the search can end only by being broken off.
    dialog->BreakAction()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->Searching(); }, testsupport::kPatienceMs));
    // Released only after the search has ended; earlier, the search could have finished by itself
    // and hidden a break that did nothing.
    holder->rollback();
    EXPECT_TRUE(dialog->Headword()->isEnabled());
    // A broken search may leave the results closed or open without rows; both count as 0, and the
    // count is asked for only when they are open.
    EXPECT_EQ(dialog->Results()->isActive() ? dialog->Results()->recordCount() : 0, 0);
    // After a cancelled statement PostgreSQL refuses further commands in that transaction until it
    // is rolled back.
    dialog->GetDBServices()->Rollback();
}

} // namespace
