// The standard browse, the search-and-list window and its browser on the demo
// dictionary (application 1): which tables open the window, lists, searches restricted
// to ids, stepping through the result, the errors before a search, and "Stopp".
#include "foundation/L1Utils.h"
#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylDataSetThread.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "foundation/ZylInspector.h"
#include "schema/ZYL_FieldLayoutInterfaces.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/PgResult.h"
#include "platform/Session.h"
#include "schema/ZYL_BrowseTableArguments.h"
#include "schema/ZYL_DoaMetaController.h"
#include "schema/ZYL_MetaData.h"
#include "schema/ZYL_MetaDataField.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_QueryInspector.h"
#include "schema/ZYL_QueryInterfaces.h"
#include "schema/ZYL_TableObjects.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "schema/F_ReferanseTabellRedigering.h"
#include "schema/F_SearchTreeLayoutEditor.h"
#include "schema/ZYL_InspectorRowDragObject.h"
#include "foundation/ZylDBNavigator.h"
#include "foundation/ZylDataSource.h"
#include "shell/Forms/ZYLF_FObjektRedigering.h"
#include "shell/Units/ZYL_DBList.h"
#include "shell/Units/Zyl_StandardBrowseImplementation.h"
#include "shell/tests/StoredTestList.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestSession.h"
#include "tests/support/RaisedMessage.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QComboBox>
#include <QInputDialog>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace {

// The full text of the internal error with that message and place.
QString metatestInternalError(const QString& message, const QString& place) {
    // The error is really raised and its text caught, so the expected string follows whatever
    // ZylInternalError builds from message and place; the replace case of the insert test compares
    // against it.
    return testsupport::RaisedMessage([&] { ZylInternalError(message, place); });
}

using listtest::StoredTestList;

// Gives each test a newly initialised data module and installs the standard browse implementation,
// so that browsing a table by name opens real windows. Windows are found by scanning the
// application's top-level widgets, not through stored pointers, so a window left open counts in
// every later look at windows().
class SearchWindow : public ::testing::Test {
protected:
    // The command line must be in place before Initialize and is cleared before the result is
    // asserted, so a failed start leaves no parameters behind for the next test. The browse
    // implementation is set only once the start has succeeded; a failed assertion here makes
    // googletest skip the test body but still run TearDown.
    void SetUp() override {
        second = testsupport::connectedSession(QStringLiteral("zyltest"));
        ZYLFdmMain = new TZYLFdmMain;
        SetCommandLineParameters({"zylvard", "-u", "zyltest/zyltest@" + testsupport::serviceName()});
        const auto started = ZYLFdmMain->Initialize(application);
        SetCommandLineParameters({});
        ASSERT_EQ(started, TZYLFdmMain::TInitializeResult::Continue);
        ZylSetBrowseImplementation(zyl::Ref<IZylBrowseImplementation>(new TZYLStandardBrowseImplementation));
    }
    // The windows go first, while the data module and its sessions still exist. std::exchange sets
    // ZYLFdmMain to null before the delete runs, so code reached from the destructor already finds
    // the global empty.
    void TearDown() override {
        for (TfrmObjektRedigering* form : windows())
            delete form;
        ZylSetBrowseImplementation({});
        delete std::exchange(ZYLFdmMain, nullptr);
    }
    // Hidden windows are found too, since Qt lists top-level widgets whether shown or not. The
    // list is a copy, which lets TearDown delete the forms while it loops over it.
    static QList<TfrmObjektRedigering*> windows() {
        QList<TfrmObjektRedigering*> found;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<TfrmObjektRedigering*>(widget))
                found << form;
        return found;
    }
    TZYL_MetaController* controller() { return ZYLFdmMain->TheMetaController; }
    TZylMetaData_Table* table(const char* name) {
        return controller()->MetaData()->FindTableByName(QString::fromUtf8(name), QString());
    }
    // Expects to find no other search window open: a second one fails the count, though the first
    // found is still returned. The failure is not fatal and the result may be null, so callers
    // assert the pointer before using it. The form stays with the fixture, which deletes it in
    // TearDown.
    TfrmObjektRedigering* open(const char* tableName) {
        controller()->BrowseTableByName(QString::fromUtf8(tableName), QString());
        const QList<TfrmObjektRedigering*> all = windows();
        EXPECT_EQ(all.size(), 1);
        return all.isEmpty() ? nullptr : all.first();
    }
    // The search state belongs to the session of the form's result data set, so it is asked for
    // there and not on the form.
    static bool searching(TfrmObjektRedigering* form) {
        return IsSessionSearching(form->ResultDataSet()->session());
    }
    // qWaitFor keeps the event loop running, so the search can deliver its result to the form
    // meanwhile. A timeout is a fatal failure, but the assertion returns only from this helper;
    // the calling test goes on with its next line.
    static void waitForSearch(TfrmObjektRedigering* form) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !searching(form); }, testsupport::kPatienceMs));
    }
    // The key column of every grid row.
    static QStringList shownIds(TfrmObjektRedigering* form) {
        // The key column is looked up by field name because its place depends on the layout; the
        // grid must have one. IDs come in grid order, so comparing the list also tests the
        // sorting. Group rows count in rowCount(), so this is meant for an ungrouped grid.
        QStringList ids;
        int key = -1;
        for (int c = 0; c < form->Grid()->columnCount(); ++c)
            if (form->Grid()->column(c)->fieldName() == form->KeyField()->fieldName())
                key = c;
        for (int r = 0; r < form->Grid()->rowCount(); ++r)
            ids << form->Grid()->cellValue(r, key).toString();
        return ids;
    }
    // Reads over the second connection, which sees only what other sessions have committed. A
    // check through it therefore proves that the window's change was committed, not just made.
    QStringList column(const QString& sql) { return testsupport::committedColumn(*second, sql); }

    // Types the text into the next input dialog and accepts it.
    static void answerInput(const QString& text) {
        // Must be called before the action that opens the dialog, because a modal dialog blocks
        // the caller until it closes. The timer then fires inside the dialog's own event loop,
        // polls every 10 ms until a QInputDialog is the active modal widget, answers it once and
        // deletes itself.
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, timer, [timer, text] {
            if (auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
                dialog->setTextValue(text);
                dialog->accept();
                timer->deleteLater();
            }
        });
        timer->start(10);
    }

    // A connection independent of the data module's sessions, used for checking committed data and
    // for cleaning up. As a fixture member it outlives the data module, so it can still be used
    // after the base TearDown.
    std::unique_ptr<platform::Session> second;
    // Passed to Initialize in SetUp, so a derived fixture has to change it before it calls the
    // base SetUp.
    int application = 1;
};

// The query fixture (application 3): LEKS.ORD with its stored search layout 201 and its
// default field layout 201, and no viewer. Layouts the test stores are committed by the
// layout store, so they carry a per-process name and go in TearDown.
class SearchWindowLayouts : public SearchWindow {
protected:
    // The application is chosen first, since the base SetUp hands it to Initialize at once.
    void SetUp() override {
        application = 3;
        SearchWindow::SetUp();
    }
    // The window and the data module are closed before the stored layout is deleted. The commit is
    // needed because the delete would otherwise be rolled back when the second session ends.
    // Deleting a layout that the test has already removed matches no row and does no harm.
    void TearDown() override {
        SearchWindow::TearDown();
        if (!layoutName.isEmpty()) {
            second->execute(QStringLiteral("delete from zyl_metadata.skjema__felt_oppsett where navn = '%1'").arg(layoutName));
            second->commit();
        }
    }
    // Empty as long as the test has stored nothing. It is set before the layout is saved, so
    // TearDown removes the row even when an assertion fails in between.
    QString layoutName;
};

TEST_F(SearchWindow, TableKindsOpenTheWindowTheReferenceEditorOrNothing) {
    // Collects the messages shown from here on; the empty list checked further down means that
    // none of the three tables caused one.
    testsupport::MessageRecorder recorder;
    // ARTIKKEL is an object table, ORDKLASSE a reference table, HENDINGSLOGG neither.
    ASSERT_TRUE(open("ARTIKKEL"));
    controller()->BrowseTableByName(QStringLiteral("ORDKLASSE"), QString());
    QList<TfrmReferanseTabellRedigering*> editors;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* editor = qobject_cast<TfrmReferanseTabellRedigering*>(widget))
            editors << editor;
    // The reference editor is a form class of its own, which windows() does not return and
    // TearDown does not delete, so the test deletes it itself.
    ASSERT_EQ(editors.size(), 1);
    EXPECT_EQ(editors.first()->TableID(), table("ORDKLASSE")->TableID());
    delete editors.first();
    // HENDINGSLOGG neither raises nor opens anything: the one window counted next is still the one
    // for ARTIKKEL.
    EXPECT_NO_THROW(controller()->BrowseTableByName(QStringLiteral("HENDINGSLOGG"), QString()));
    EXPECT_EQ(windows().size(), 1);
    EXPECT_EQ(recorder.texts(), QStringList());

    // The caller gets the window's browser back through the arguments.
    const zyl::Ref<IZylBrowseTableArguments> arguments(new TZylBrowseTableArguments(table("ARTIKKEL"), {}));
    controller()->BrowseTable(arguments);
    ASSERT_TRUE(arguments->GetBrowser());
    // The test leaves open whether browsing ARTIKKEL again gives a second window or the one
    // already there, so it looks for the returned browser among all windows instead of counting
    // them.
    bool found = false;
    for (TfrmObjektRedigering* form : windows())
        found = found || form->Browser().get() == arguments->GetBrowser().get();
    EXPECT_TRUE(found);
}

TEST_F(SearchWindow, ListsShowTheirObjectsOrRefuseTablesTheyCannotShow) {
    // The second constructor argument is the table ID. With 0 the list is refused as
    // heterogeneous, with 999999 as belonging to no known table, and in both cases the error comes
    // before a window is created.
    EXPECT_EQ(testsupport::RaisedMessage([&] {
                  controller()->ShowDBList(zyl::Ref<IZylDBList>(new StoredTestList(20, 0, {}, 0)));
              }),
              QStringLiteral("Heterogene lister er ikke støttet ennå"));
    EXPECT_EQ(testsupport::RaisedMessage([&] {
                  controller()->ShowDBList(zyl::Ref<IZylDBList>(new StoredTestList(20, 999999, {}, 0)));
              }),
              QStringLiteral("Fant ikke tilhørende tabell"));
    EXPECT_TRUE(windows().isEmpty());

    // Demo list 20 holds three articles; the inspector's values do not restrict a list
    // when it opens, F5 then does.
    controller()->ShowDBList(zyl::Ref<IZylDBList>(new StoredTestList(20, 101, {}, 0)));
    ASSERT_EQ(windows().size(), 1);
    TfrmObjektRedigering* form = windows().first();
    waitForSearch(form);
    // The expected IDs come straight from the list's stored rows, and they are compared without
    // sorting, so the window has to show them in ascending order as well.
    const QStringList listed =
        column(QStringLiteral("select objekt_id from zyl_metadata.lister__listedata where liste_id = 20 order by 1"));
    ASSERT_EQ(listed.size(), 3);
    EXPECT_EQ(shownIds(form), listed);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Prøveliste"));
}

// A stored list read from the catalogue over the list session opens the same way.
TEST_F(SearchWindow, AStoredListOpensItsObjectsInTheSearchWindow) {
    // The list is loaded before it is shown; unlike StoredTestList, it takes its table and its
    // objects from the catalogue.
    const zyl::Ref<TZylDBList> list(new TZylDBList(ZYLFdmMain->listSession, controller()));
    list->Load(20);
    controller()->ShowDBList(zyl::Ref<IZylDBList>(list.get()));
    ASSERT_EQ(windows().size(), 1);
    TfrmObjektRedigering* form = windows().first();
    waitForSearch(form);
    const QStringList listed =
        column(QStringLiteral("select objekt_id from zyl_metadata.lister__listedata where liste_id = 20 order by 1"));
    ASSERT_EQ(listed.size(), 3);
    QStringList shown = shownIds(form);
    // Sorted as numbers, since as text "10" would come before "9". Only the set of objects matters
    // here, not the order in which the window shows them.
    std::sort(shown.begin(), shown.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    EXPECT_EQ(shown, listed);
}

TEST_F(SearchWindow, SearchForObjectsTakesIdsAsLiteralsOfTheKeysType) {
    TfrmObjektRedigering* form = open("ARTIKKEL");
    ASSERT_TRUE(form);
    testsupport::MessageRecorder recorder;
    // The IDs are given out of order on purpose: 3 and 1 go in, while the statement holds (1,3),
    // sorted and without quotes because the key is numeric.
    form->SearchForObjects({QStringLiteral("3"), QStringLiteral("1")}, 0);
    waitForSearch(form);
    EXPECT_EQ(shownIds(form), (QStringList{"1", "3"}));
    EXPECT_TRUE(form->GetResultSQL().contains(QStringLiteral("(1,3)"))) << form->GetResultSQL().toStdString();

    // The first ID is valid and the second is not a number, so the whole call is refused. The
    // error is raised before any query starts, which is why the form is not searching and "Stopp"
    // stays disabled afterwards.
    EXPECT_EQ(testsupport::RaisedMessage([&] { form->SearchForObjects({QStringLiteral("1"), QStringLiteral("1) or (1=1")}, 0); }),
              QStringLiteral("Ugyldig objekt-ID for Artikkel-ID: '1) or (1=1'"));
    EXPECT_FALSE(searching(form));
    EXPECT_FALSE(form->acTerminateQuery->isEnabled());

    // No ids: no restriction.
    form->SearchForObjects({}, 0);
    waitForSearch(form);
    EXPECT_EQ(shownIds(form), column(QStringLiteral("select artikkel_id from zyl_demo_ordbok.artikkel order by 1")));
    EXPECT_EQ(recorder.texts(), QStringList());
}

TEST_F(SearchWindow, TheBrowserRefusesBeforeASearchAndStepsTheResultAfterIt) {
    TfrmObjektRedigering* form = open("ARTIKKEL");
    ASSERT_TRUE(form);
    // One browser object stands behind all the interfaces asked for below. Asking twice for the
    // same interface must give the same pointer, so callers may compare them.
    const zyl::Ref<IZYLObjectViewerBrowser> browser = form->Browser();
    const auto remove = zyl::queryInterface<IZYLObjectViewerBrowser_WithRemoveMethod>(browser);
    const auto inserts = zyl::queryInterface<IZYLObjectViewerBrowser_WithInsertMethods>(browser);
    const auto view = zyl::queryInterface<IZYLObjectViewerBrowser_WithViewObjectMethod>(browser);
    const auto control = zyl::queryInterface<IZYLObjectViewerBrowser_WithViewerControl>(browser);
    const auto iterators = zyl::queryInterface<IZylTableObjectIteratorProvider>(browser);
    ASSERT_TRUE(remove && inserts && view && control && iterators);
    EXPECT_EQ(view.get(), zyl::queryInterface<IZYLObjectViewerBrowser_WithViewObjectMethod>(browser).get());

    // Each entry is one call with the message it must raise while no search has been run, so the
    // table has to be worked through before the first search below. The texts are compared letter
    // for letter; rewording a message in the browser means changing it here too.
    const struct {
        const char* name;
        std::function<void()> call;
        QString message;
    } refusals[] = {
        {"next", [&] { browser->Next(false); }, QStringLiteral("Ikke mulig å bla til neste fordi søk ikke er utført.")},
        {"previous", [&] { browser->Previous(false); },
         QStringLiteral("Ikke mulig å bla tilbake til forrige fordi søk ikke er utført.")},
        {"remove", [&] { remove->RemoveCurrentObject(); },
         QStringLiteral("Ikke mulig å fjrene objekt fordi søk ikke er utført.")},
        {"end inserts", [&] { inserts->EndInserts(true, 1, {}); },
         QStringLiteral("Denne operasjonen kan ikke utføres nå, sannsynligvis fordi det ikke er blitt utført noe søk")},
        {"iterator", [&] { iterators->GetTableObjectIterator(true); }, QStringLiteral("Du må først utføre et søk")},
        // The dictionary has no viewers.
        {"view object", [&] { view->ViewObject(QStringLiteral("1"), {}); },
         QStringLiteral("Søkeskjemaet har ingen objektviser.")},
    };
    // The entry's name goes into the failure text, since a mismatch in the loop would not
    // otherwise tell which call it came from.
    for (const auto& r : refusals)
        EXPECT_EQ(testsupport::RaisedMessage(r.call), r.message) << r.name;
    EXPECT_FALSE(control->IsViewerVisible());
    EXPECT_EQ(browser->GetDBServices().get(), form->DBServices().get());

    // From here there is a result, and the stepping methods that refused above must work.
    form->acExecuteSearch->trigger();
    waitForSearch(form);
    const QStringList ids = shownIds(form);
    ASSERT_GE(ids.size(), 3);
    // Stepping starts from the focused row, so it is set explicitly. Next and Previous return
    // whether there was a row to move to, and the focus of the grid follows the current object:
    // row 0, then 1, then 0 again.
    form->Grid()->setFocusedRow(0);
    EXPECT_EQ(form->GetCurrentID(), ids.at(0));
    EXPECT_TRUE(browser->Next(false));
    EXPECT_EQ(form->GetCurrentID(), ids.at(1));
    EXPECT_EQ(form->Grid()->focusedRow(), 1);
    EXPECT_TRUE(browser->Previous(true));
    EXPECT_EQ(form->GetCurrentID(), ids.at(0));
    // On the first row there is nothing before it, so the call returns false.
    EXPECT_FALSE(browser->Previous(false));
    form->Grid()->setFocusedRow(ids.size() - 1);
    // A Next from the last row returns false but still moves the position past the end, so there
    // is no current object and the ID is empty.
    EXPECT_FALSE(browser->Next(false));
    EXPECT_EQ(form->GetCurrentID(), QString()) << "past the end";

    // The iterator over all rows gives every id; a removed row leaves only the result.
    const zyl::Ref<IZylTableObjectIterator> all = iterators->GetTableObjectIterator(true);
    ASSERT_TRUE(all);
    // The step past the end left no current object, so a row has to be focused again before one
    // can be removed. With three IDs shown, data set and grid both go down to two, while the
    // article itself is still counted once in its table.
    form->Grid()->setFocusedRow(0);
    remove->RemoveCurrentObject();
    EXPECT_EQ(form->ResultDataSet()->recordCount(), ids.size() - 1);
    EXPECT_EQ(form->Grid()->rowCount(), ids.size() - 1);
    EXPECT_EQ(column(QStringLiteral("select count(*) from zyl_demo_ordbok.artikkel where artikkel_id = %1").arg(ids.at(0))),
              QStringList{"1"});
}

// "Sortering/Gruppering" turns group mode on and off; expanding and collapsing all work
// only in it; the browser steps over group rows.
TEST_F(SearchWindow, GroupModeGroupsTheResultAndTheBrowserPassesGroupRows) {
    TfrmObjektRedigering* form = open("ARTIKKEL");
    ASSERT_TRUE(form);
    form->acExecuteSearch->trigger();
    waitForSearch(form);
    const QStringList ids = shownIds(form);
    // Two results are the least the stepping below needs: its second data row is grid row 3, which
    // exists only with two groups.
    ASSERT_GE(ids.size(), 2);
    TZylGrid* grid = form->Grid();
    EXPECT_FALSE(form->acExpandAllNodes->isEnabled());
    EXPECT_FALSE(form->acCollapseAllNodes->isEnabled());

    // Group mode brings out the group panel and makes the grid load all records, since groups
    // built from a partly read result would be incomplete.
    form->btnGroupMode->trigger();
    EXPECT_TRUE(form->btnGroupMode->isChecked());
    EXPECT_TRUE(grid->groupPanelVisible() && grid->loadAllRecords());
    EXPECT_TRUE(form->acExpandAllNodes->isEnabled());
    EXPECT_TRUE(form->acCollapseAllNodes->isEnabled());
    // Grouped by the key: a group row above each row.
    const QString key = form->KeyField()->fieldName();
    int keyColumn = -1;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->column(c)->fieldName() == key)
            keyColumn = c;
    // Key values are unique, so every record forms a group of its own and the row count doubles.
    // Three IDs give six rows: group rows at 0, 2 and 4, records at 1, 3 and 5.
    grid->groupBy(grid->column(keyColumn));
    ASSERT_EQ(grid->rowCount(), 2 * ids.size());
    EXPECT_TRUE(grid->isGroupRow(0));
    grid->setFocusedRow(1);
    const zyl::Ref<IZYLObjectViewerBrowser> browser = form->Browser();
    // From the record in row 1 the step passes the group row 2 and lands on row 3. Going back
    // returns to row 1, and from there only the group row 0 is left, which is not an object, so
    // Previous reports false.
    EXPECT_TRUE(browser->Next(false));
    EXPECT_EQ(grid->focusedRow(), 3);
    EXPECT_EQ(form->GetCurrentID(), grid->cellValue(3, keyColumn).toString());
    EXPECT_TRUE(browser->Previous(false));
    EXPECT_EQ(grid->focusedRow(), 1);
    EXPECT_FALSE(browser->Previous(false)) << "only a group row before the first row";

    // Collapsed, only the group rows remain, one for each ID; expanded, the records come back and
    // the count is doubled again.
    form->acCollapseAllNodes->trigger();
    EXPECT_EQ(grid->rowCount(), ids.size());
    form->acExpandAllNodes->trigger();
    EXPECT_EQ(grid->rowCount(), 2 * ids.size());
    // The summary counts records and not grid rows, so the group rows do not add to it.
    EXPECT_EQ(grid->summaryText(), QStringLiteral(" Antall: %1").arg(ids.size()));

    // Leaving group mode also drops the grouping, not just the panel, so the grid is back to one
    // row for each ID and the expand and collapse actions are disabled.
    form->btnGroupMode->trigger();
    EXPECT_FALSE(form->btnGroupMode->isChecked());
    EXPECT_EQ(grid->groupColumnCount(), 0);
    EXPECT_FALSE(form->acExpandAllNodes->isEnabled());
    EXPECT_EQ(grid->rowCount(), ids.size());
}

// The list's query calls pg_sleep(30) in its condition. PostgreSQL evaluates that volatile
// function for each row it tests, so not even the first row comes before 30 seconds have passed,
// and the query is still running when "Stopp" is triggered.
TEST_F(SearchWindow, StopBreaksASlowSearchShowsTheCancelOnceAndTheNextSearchRuns) {
    // A stored SQL list whose rows come late.
    controller()->ShowDBList(zyl::Ref<IZylDBList>(new StoredTestList(
        0, 101, QStringLiteral("select artikkel_id from zyl_demo_ordbok.artikkel where pg_sleep(30) is not null"), 1)));
    ASSERT_EQ(windows().size(), 1);
    TfrmObjektRedigering* form = windows().first();
    // Asserted without waiting: the search must already be under way when ShowDBList returns.
    ASSERT_TRUE(searching(form));
    // The server process ID of the window's own connection, which lets the second connection watch
    // that one backend.
    const int pid = form->ResultDataSet()->session()->backendPid();
    // Waits until the server itself reports the statement as active. Stopping earlier could hit a
    // query that has not reached the server yet, and the test would then not prove that a running
    // one is broken off.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return column(QStringLiteral("select state from pg_stat_activity where pid = %1").arg(pid)) == QStringList{"active"};
    }, testsupport::kPatienceMs));
    // Created only now, so that the count covers the stop and what follows it.
    testsupport::MessageRecorder recorder;
    EXPECT_TRUE(form->acTerminateQuery->isEnabled());
    form->acTerminateQuery->trigger();
    waitForSearch(form);
    // Exactly one message for the cancelled query. The same count is checked again at the end,
    // where the next search must not have added another.
    EXPECT_EQ(recorder.texts().size(), 1) << recorder.texts().join(u'\n').toStdString();
    EXPECT_FALSE(form->acTerminateQuery->isEnabled());
    EXPECT_TRUE(form->Inspector()->isEnabled());

    // Runs over the same form after the cancel, which shows that its session can be used again and
    // that the list's slow query no longer restricts the search.
    form->SearchForObjects({QStringLiteral("1")}, 0);
    waitForSearch(form);
    EXPECT_EQ(shownIds(form), QStringList{"1"});
    EXPECT_EQ(recorder.texts().size(), 1);
}

} // namespace

namespace {

// Application 3 starts with field layout 201 both selected in the combo box and loaded as the
// current layout; the saving and deleting further down must keep those two in step.
TEST_F(SearchWindowLayouts, SearchLayoutRebuildsTheInspectorAndResultLayoutsAreSavedAndDeleted) {
    TfrmObjektRedigering* form = open("ORD");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->PageControl2->count(), 1) << "no viewer, no viewer page";
    EXPECT_EQ(form->cboLayout->currentData().toInt(), 201);
    EXPECT_EQ(form->CurrentLayout()->GetID(), 201);

    form->cboSearchLayout->setCurrentIndex(form->cboSearchLayout->findData(201));
    // Called directly, so the test does not depend on whether setting the index from code reaches
    // the handler.
    form->cboSearchLayoutChange();
    QStringList captions;
    // The captions are compared in order, so the rows must follow the stored layout's sequence.
    // Categories must come up expanded, or their fields would be hidden until the user opens them.
    for (TZylInspectorRow* row : form->Inspector()->topLevelRows()) {
        captions << row->caption();
        if (row->isCategory()) {
            EXPECT_TRUE(form->Inspector()->isExpanded(row->index())) << row->caption().toStdString();
        }
    }
    EXPECT_EQ(captions, (QStringList{"Oppslag (%)", "Kortkode (%)", "Forfattar", "Tyding"}));

    // "Lagre som..." stores the layout under the name typed and makes it current.
    layoutName = testsupport::uniqueName(QStringLiteral("Prøveoppsett"));
    // Prepared before the click, since saving under a new name asks for it in a modal dialog. An
    // ID other than 201 afterwards shows that a new layout was stored and the default one not
    // overwritten.
    answerInput(layoutName);
    form->btnSaveLayoutAsClick();
    ASSERT_TRUE(form->CurrentLayout());
    EXPECT_NE(form->CurrentLayout()->GetID(), 201);
    EXPECT_EQ(form->cboLayout->currentText(), layoutName);
    EXPECT_EQ(column(QStringLiteral("select count(*) from zyl_metadata.skjema__felt_oppsett where navn = '%1'")
                         .arg(layoutName)),
              QStringList{"1"});

    // "Slette" asks first, then removes it and loads the first layout left.
    testsupport::MessageRecorder recorder;
    // The answer is queued before the delete, which asks its question while it runs.
    recorder.answerNext(QStringLiteral("Ja"));
    form->acDeleteLayoutExecute();
    EXPECT_EQ(recorder.texts(), QStringList{"Er du sikker på at du ønsker å slette dette oppsettet?"});
    EXPECT_EQ(column(QStringLiteral("select count(*) from zyl_metadata.skjema__felt_oppsett where navn = '%1'")
                         .arg(layoutName)),
              QStringList{"0"});
    EXPECT_EQ(form->cboLayout->findText(layoutName), -1);
    // Which layout is loaded after the delete is not fixed here, only that there is one and that
    // the combo box points to the same one.
    ASSERT_TRUE(form->CurrentLayout());
    EXPECT_EQ(form->CurrentLayout()->GetID(), form->cboLayout->currentData().toInt());
}

} // namespace

namespace {

// Planted in the main session's transaction, which the data module rolls back.
TEST_F(SearchWindowLayouts, ABrokenDefaultSearchLayoutFallsBackToTheFullSearchTreeAndABrokenChoiceKeepsTheRows) {
    // The rows are planted through this session and not through the second one, so nothing is
    // committed and the stored layouts of other tests are untouched.
    platform::Session* main = ZYLFdmMain->mainSession;
    // Both elements are left open, so the content is not well-formed XML and cannot be read as a
    // layout. The negative ID keeps the row apart from the layouts the fixture has stored with
    // positive ones.
    main->execute(QStringLiteral(
        "insert into zyl_metadata.skjema__soeke_oppsett (soeke_oppsett_id, type_id, navn, soeke_oppsett_innhold) "
        "values (-201, 201, 'Øydelagt', '<SearchTreeLayout><DataModel>')"));
    TZylMetaData_Table* ord = table("ORD");
    // Makes the broken layout the default in the loaded metadata, so that opening the window runs
    // into it without any choice by the user.
    ord->SetDefaultSearchLayoutID(-201);

    testsupport::MessageRecorder recorder;
    TfrmObjektRedigering* form = open("ORD");
    ASSERT_TRUE(form);
    // The failure is reported once and does not stop the window from opening; the combo box then
    // stands on the entry with data 0, the full search tree.
    EXPECT_EQ(recorder.texts().size(), 1) << "the layout's error";
    EXPECT_EQ(form->cboSearchLayout->currentData().toInt(), 0);
    // Keeps the row pointers, not just their captions. The comparison after the failed choice
    // therefore requires the very same row objects, so a broken layout must be detected before the
    // inspector is cleared.
    const QList<TZylInspectorRow*> rows = form->Inspector()->rows();
    EXPECT_GT(rows.size(), 4);

    form->cboSearchLayout->setCurrentIndex(form->cboSearchLayout->findData(-201));
    // RaisedMessage returns "<nothing raised>" when the call goes through, so being different from
    // it means that an error was raised, whatever its wording. Chosen by hand, the broken layout
    // raises; as the default it was only reported.
    EXPECT_NE(testsupport::RaisedMessage([&] { form->cboSearchLayoutChange(); }), QStringLiteral("<nothing raised>"));
    EXPECT_EQ(form->Inspector()->rows(), rows) << "the rows it had";

    // "..Fullt søketre.." as the default stores 0.
    form->cboSearchLayout->setCurrentIndex(0);
    // Index 0 is the full search tree with data 0, and that 0 must reach both the loaded metadata
    // and the table row. The row is read through the main session, because the second connection
    // would not see an uncommitted change.
    form->acSetAsDefaultSearchTreeLayoutExecute();
    EXPECT_EQ(ord->DefaultSearchLayoutID(), 0);
    EXPECT_EQ(main->execute(QStringLiteral(
                               "select default_soeke_oppsett_id from zyl_metadata.skjema__tabell where tabell_id = 201"))
                  .text(0, 0),
              QStringLiteral("0"));
}

} // namespace

namespace {

// ORD's default field layout shows OPPSLAG beside the key.
TEST_F(SearchWindowLayouts, EndInsertsPutsNewObjectsIntoTheResultWithTheirDatabaseValues) {
    // Works only on the search result: the inserts add rows for objects that already exist in
    // leks.ord, and the counts of that table before and after must agree.
    TfrmObjektRedigering* form = open("ORD");
    ASSERT_TRUE(form);
    const auto inserts = zyl::queryInterface<IZYLObjectViewerBrowser_WithInsertMethods>(form->Browser());
    // AddInsert takes the row ID beside the object ID. For an ID with no row, value(0) gives an
    // empty string instead of failing.
    const auto rowIdOf = [&](int id) {
        return column(QStringLiteral("select rowid from leks.ord where id = %1").arg(id)).value(0);
    };
    // Captured by reference in the lambda below, so that one may be called only after the loop has
    // found the OPPSLAG column.
    int headword = -1;
    const auto cell = [&](int row) { return form->Grid()->cellValue(row, headword).toString(); };
    form->SearchForObjects({QStringLiteral("1"), QStringLiteral("2")}, 0);
    waitForSearch(form);
    for (int c = 0; c < form->Grid()->columnCount(); ++c)
        if (form->Grid()->column(c)->fieldName() == QStringLiteral("OPPSLAG"))
            headword = c;
    ASSERT_GE(headword, 0);
    ASSERT_EQ(shownIds(form), (QStringList{"1", "2"}));

    // After the current row, with the values the database holds; the focus stays.
    form->Grid()->setFocusedRow(0);
    // A batch is opened with BeginInserts, filled with AddInsert and carried out by EndInserts,
    // whose second argument chooses the place: 1 after the current row, 0 before it, 2 instead of
    // it. With the focus on 1 in the list 1, 2, the new 3 lands between them.
    inserts->BeginInserts();
    inserts->AddInsert(QStringLiteral("3"), rowIdOf(3));
    inserts->EndInserts(true, 1, {});
    EXPECT_EQ(shownIds(form), (QStringList{"1", "3", "2"}));
    // Only the ID and the row ID were passed in, so the headword in the cell must have been read
    // from the database.
    EXPECT_EQ(cell(1), QStringLiteral("Huus"));
    EXPECT_EQ(form->GetCurrentID(), QStringLiteral("1"));

    // Before the current row, not in given order: still in the order added.
    form->Grid()->setFocusedRow(2);
    // Row 2 holds object 2. Adding 4 and 5 in front of it gives 1, 3, 4, 5, 2, not 5, 4, which
    // inserting each directly in front of the first would give. The current object stays 2
    // although its row moves from index 2 to 4.
    inserts->BeginInserts();
    for (int id : {4, 5})
        inserts->AddInsert(QString::number(id), rowIdOf(id));
    inserts->EndInserts(false, 0, {});
    EXPECT_EQ(shownIds(form), (QStringList{"1", "3", "4", "5", "2"}));
    EXPECT_EQ(form->GetCurrentID(), QStringLiteral("2"));

    // A failing second row is cancelled; the first stays, the position is kept.
    const QStringList articles = column(QStringLiteral("select count(*) from leks.ord"));
    // The first entry is valid and repeats an object already listed, which the result allows. The
    // second has an ID that is not a number, so it fails after the first has gone in: 1 now stands
    // last, after the current 2, and stays there.
    inserts->BeginInserts();
    inserts->AddInsert(QStringLiteral("1"), rowIdOf(1));
    inserts->AddInsert(QStringLiteral("sju"), QStringLiteral("0"));
    EXPECT_NE(testsupport::RaisedMessage([&] { inserts->EndInserts(true, 1, {}); }), QStringLiteral("<nothing raised>"));
    EXPECT_EQ(shownIds(form), (QStringList{"1", "3", "4", "5", "2", "1"}));
    EXPECT_EQ(form->GetCurrentID(), QStringLiteral("2"));
    EXPECT_EQ(column(QStringLiteral("select count(*) from leks.ord")), articles) << "nothing written";

    // Replacing needs a delete handler, which hears the object removed.
    EXPECT_EQ(testsupport::RaisedMessage([&] { inserts->EndInserts(true, 2, {}); }),
              metatestInternalError(QStringLiteral("Manglende Delete Event Handler"),
                                    QStringLiteral("TZylObjectViewerBrowser.EndInserts")));
    // In replace mode the current object 2 gives way to 3, and the handler is told the ID that
    // went out. The list goes from 1, 3, 4, 5, 2, 1 to 1, 3, 4, 5, 3, 1, so only the focused row
    // is replaced and the equal IDs elsewhere are left alone.
    QStringList deleted;
    inserts->BeginInserts();
    inserts->AddInsert(QStringLiteral("3"), rowIdOf(3));
    inserts->EndInserts(true, 2, [&](const QString& id) { deleted << id; });
    EXPECT_EQ(deleted, QStringList{"2"});
    EXPECT_EQ(shownIds(form), (QStringList{"1", "3", "4", "5", "3", "1"}));
    // Replacing takes the object out of the result only; the number of rows in the table is the
    // same as before.
    EXPECT_EQ(column(QStringLiteral("select count(*) from leks.ord")), articles);
}

} // namespace

namespace {

// The inspector's rows drive the window's search: a lookup row searches by the ID behind
// its text, "#NULL" finds empty fields.
TEST_F(SearchWindow, InspectorRowsRestrictTheSearch) {
    TfrmObjektRedigering* form = open("ARTIKKEL");
    ASSERT_TRUE(form);
    // Not every row stands for a field, so HasNodeField is asked before the field is read. A
    // missing field is reported by name but not fatally, and null is returned, which the caller
    // has to assert.
    const auto rowOf = [&](const char* fieldName) -> TZylInspectorRow* {
        for (TZylInspectorRow* row : form->Inspector()->topLevelRows())
            if (ZylInspectorRow_HasNodeField(row)
                && ZylInspectorRow_GetNodeField(row)->GetField()->Name() == QString::fromUtf8(fieldName))
                return row;
        ADD_FAILURE() << fieldName;
        return nullptr;
    };
    // Each case pairs a search text with an independent query that selects the rows it should
    // find, so the test does not rely on fixed IDs.
    const struct {
        const char* field;
        const char* text;
        const char* expected;
    } cases[] = {
        {"ORDKLASSE_ID", "1", "select artikkel_id from zyl_demo_ordbok.artikkel where ordklasse_id = 1 order by 1"},
        {"MERKNAD", "#NULL", "select artikkel_id from zyl_demo_ordbok.artikkel where merknad is null order by 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        TZylInspectorRow* row = rowOf(c.field);
        ASSERT_TRUE(row);
        // The rows keep their values between searches, and all filled rows restrict together.
        // Without clearing, the second case would search for ORDKLASSE_ID 1 and an empty MERKNAD
        // at once and find too few articles.
        form->acClearSearchValuesExecute();
        ZylInspectorRow_SetSearchText(row, QString::fromUtf8(c.text));
        form->acExecuteSearch->trigger();
        waitForSearch(form);
        EXPECT_EQ(shownIds(form), column(QString::fromUtf8(c.expected)));
    }
    EXPECT_EQ(rowOf("ORDKLASSE_ID")->value(), QString()) << "cleared before the last search";
}

} // namespace

namespace {

// The search window's own fixture (application 4): the 250-row view 303.
class SearchWindowFixtureTables : public SearchWindow {
protected:
    // The base SetUp reads the application, so it is set before the call.
    void SetUp() override {
        application = 4;
        SearchWindow::SetUp();
    }
};

// 250 rows: the first block shows at once, scrolling reads the rest, and the rows shown
// survive a commit on the window's session while the result is partly read.
TEST_F(SearchWindowFixtureTables, AResultOfManyBlocksShowsTheFirstAndReadsTheRestThroughACommit) {
    TfrmObjektRedigering* form = open("MANGE");
    ASSERT_TRUE(form);
    // Shown so that the grid has a laid-out viewport to fill and to scroll.
    form->show();
    form->acExecuteSearch->trigger();
    waitForSearch(form);
    TZylGrid* grid = form->Grid();
    // The block size is not fixed here: any first block greater than 0 and smaller than 250 will
    // do. If it held all 250 rows, there would be nothing left to read after the commit.
    const int firstBlock = grid->rowCount();
    ASSERT_GT(firstBlock, 0);
    ASSERT_LT(firstBlock, 250);
    EXPECT_EQ(grid->summaryText(), QStringLiteral(" Antall: %1").arg(firstBlock));
    // In PostgreSQL a commit closes every cursor not declared WITH HOLD, so the remaining rows can
    // be read only if the data set does not depend on a plain open cursor.
    form->ResultDataSet()->session()->commit();
    grid->scrollToBottom();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // Scrolled again at each poll, because new rows move the bottom further down and one
        // scroll may fetch just the next block.
        grid->scrollToBottom();
        return grid->rowCount() == 250;
    }, testsupport::kPatienceMs));
    // Ordering by m.id and not by id matters: the cast column is itself named id, and PostgreSQL
    // would then sort by that text and put 10 before 2.
    EXPECT_EQ(shownIds(form), column(QStringLiteral("select m.id::text from zyl_test_soek.mange m order by m.id")));
    EXPECT_EQ(grid->summaryText(), QStringLiteral(" Antall: 250"));
}

} // namespace

namespace {

// The search window's "Rediger søkeoppsett": a layout designed in the editor and posted
// is the search window's design once its list is refreshed.
TEST_F(SearchWindow, ALayoutDesignedInTheEditorIsTheWindowsDesignAfterARefresh) {
    // The process ID in the name keeps test processes that run side by side apart, since the
    // layout is committed to the shared catalogue.
    const QString name = QStringLiteral("Redigert %1").arg(QCoreApplication::applicationPid());
    TfrmObjektRedigering* form = open("ARTIKKEL");
    ASSERT_TRUE(form);
    form->acEditSearchTreeLayouts->trigger();
    TfrmSearchTreeLayoutEditor* editor = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<TfrmSearchTreeLayoutEditor*>(widget))
            editor = found;
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Søketrelayout"));

    // The navigator's insert puts the layout data set into a new record, which takes the name
    // here, then the design, and is stored by the post below.
    editor->DBNavigator1->click(TZylDBNavigator::Insert);
    editor->SearchLayouts()->fieldByName("NAVN")->setAsString(name);
    // Prepared in advance for the modal dialog in which the new top-level node asks for its
    // caption.
    answerInput(QStringLiteral("Grunndata"));
    editor->btnAddTopLevelNodeClick();
    TZylInspector* design = editor->dxDestInspector;
    // The drop point is the centre of the new Grunndata row in the inspector's coordinates, so
    // both dragged rows are dropped onto it and become its children.
    const QPoint group = design->visualRect(design->topLevelRows().at(0)->index()).center();
    for (int row : {1, 2})
        editor->dxDestInspectorDragDrop(editor->StartRowDrag(editor->dxSourceInspector,
                                                             editor->dxSourceInspector->topLevelRows().at(row)),
                                        group);
    // Comes before the post, because the design has to be written into the record as XML first;
    // the stored content is checked for the node's title right after.
    editor->btnWriteAsXMLClick();
    editor->SearchLayouts()->post();
    // Read after the post, when the record has the ID it is stored under. The content is fetched
    // over the second connection, so the layout must already be committed.
    const QString id = editor->SearchLayouts()->fieldByName("SOEKE_OPPSETT_ID")->asString();
    const QString stored = column(QStringLiteral("select soeke_oppsett_innhold from zyl_metadata.skjema__soeke_oppsett "
                                                 "where soeke_oppsett_id = ") + id).value(0);
    EXPECT_TRUE(stored.contains(QStringLiteral("Title=\"Grunndata\""))) << stored.toStdString();
    // windows() does not cover the editor, so TearDown would leave it open.
    delete editor;

    form->acRefreshSearchTreeLayoutList->trigger();
    // The combo box keeps the ID as an integer in its item data, so the text from the field is
    // converted before the lookup; -1 would mean that the refresh did not bring in the new layout.
    const int index = form->cboSearchLayout->findData(id.toInt());
    ASSERT_GE(index, 0);
    form->cboSearchLayout->setCurrentIndex(index);
    form->cboSearchLayoutChange();
    const QList<TZylInspectorRow*> rows = form->Inspector()->topLevelRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0)->caption(), QStringLiteral("Grunndata"));
    // The two children are the two rows dropped onto the group in the editor.
    EXPECT_EQ(rows.at(0)->childRows().size(), 2);
    // The layout was committed, so closing the window does not remove it; this delete has to be
    // committed as well.
    second->execute(QStringLiteral("delete from zyl_metadata.skjema__soeke_oppsett where soeke_oppsett_id = ") + id);
    second->commit();
}

} // namespace

namespace {

// Each demo search table's stored default layout shows the fields its rows are told apart
// by, beside the key the search adds: the real collections (application -1) and the
// demo dictionary, archive and bibliography (applications 1 and 2).
class DemoLayouts : public SearchWindow, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        // The test parameter is the application, so each instantiation starts the data module for
        // its own set of tables.
        application = GetParam();
        SearchWindow::SetUp();
    }
};

TEST_P(DemoLayouts, EverySearchTableShowsItsTellingColumnsAfterASearch) {
    // The captions are in column order and compared as a list, so a column that moves fails the
    // test just like one that is missing or added.
    const struct {
        int application;
        const char* schema;
        const char* table;
        QStringList captions;
    } cases[] = {
        {-1, "ZYL_LEKS_BRIMLEX", "V_ARTIKKEL", {"Oppslagsord", "Homografnummer", "Artikkeltype", "Status", "Redaktør"}},
        {-1, "ZYL_LEKS_BRIMLEX", "V_DEFINISJONSDEL", {"Oppslag", "Tydingsnummer", "Type"}},
        {-1, "ZYL_LEKS_METAORDBOK", "V_ARTIKKEL", {"Oppslagsformer", "Type", "Kommentar"}},
        {-1, "ZYL_LEKS_SETLARK", "V_SETEL", {"År", "Status", "Kontekst"}},
        {-1, "ZYL_LEKS_SETLARK", "V_BIBLIOGRAFI", {"Forfattar og tittel"}},
        {-1, "ZYL_LEKS_SETLARK", "V_REGISTRANT", {"Namn", "Yrke"}},
        {-1, "ZYL_LEKS_KORPUS", "EXCERPTA", {"Korpus", "Tekst", "Brukar", "Tidspunkt"}},
        {-1, "ZYL_NAMN_ETYMOLOGI", "V_SETEL", {"Kategori", "Arkiv", "Dato"}},
        {-1, "ZYL_LEKS_TAGGER", "V_LEMMA", {"Grunnform", "Funksjon", "Kilde", "Skjult"}},
        {-1, "ZYL_LEKS_TAGGER", "V_PARADIGME", {"Paradigme", "Ordklasse", "Bøyingsgruppe", "Forklaring"}},
        {-1, "ZYL_NAMN_KORTARKIV", "V_STADNAMN", {"Oppslagsform", "Status", "Arkiv", "Informant", "Registreringsdato"}},
        {-1, "ZYL_NAMN_KART", "V_KART", {"Kart-namn", "Herad", "Fylke", "Kart-type"}},
        {-1, "ZYLRPT", "V_ZYLRPT_RAPPORT", {"Tittel", "Skjemaformat", "Eigar"}},
        {-1, "ZYL_TRANSLATION", "V_ZYL_TRANS_STRINGS", {"Kategori", "Standard språkkode", "Eigar"}},
        {1, "ZYL_DEMO_ORDBOK", "ARTIKKEL", {"Oppslagsord", "Artikkeltype"}},
        {1, "ZYL_DEMO_ORDBOK", "TYDING", {"Definisjon"}},
        {1, "ZYL_DEMO_ORDBOK", "BELEGG", {"Sitat"}},
        {1, "", "ZYL_DEMO_ARKIV.SETEL", {"Oppslagsord"}},
        {1, "ZYL_DEMO_BIBLIOGRAFI", "KJELDE", {"Tittel", "Forfattar"}},
        {2, "ZYL_DEMO_BIBLIOGRAFI", "FORFATTAR", {"Namn"}},
    };
    // Counts the cases that belong to the parameter. Without the check after the loop, an
    // application with no entry in the table would pass without testing anything.
    int tables = 0;
    for (const auto& c : cases) {
        if (c.application != GetParam())
            continue;
        ++tables;
        SCOPED_TRACE(c.table);
        controller()->BrowseTableByName(QString::fromUtf8(c.table), QString::fromUtf8(c.schema));
        const QList<TfrmObjektRedigering*> all = windows();
        ASSERT_EQ(all.size(), 1);
        TfrmObjektRedigering* form = all.first();
        form->acExecuteSearch->trigger();
        waitForSearch(form);
        // Hidden columns are left out, and so is the key, which the search adds on its own
        // whatever the layout says.
        QStringList shown;
        for (int i = 0; i < form->Grid()->columnCount(); ++i)
            if (form->Grid()->column(i)->visible()
                && form->Grid()->column(i)->fieldName() != form->KeyField()->fieldName())
                shown << form->Grid()->column(i)->caption();
        EXPECT_EQ(shown, c.captions);
        // Closed in each round, because the next one asserts that exactly one window is open.
        delete form;
    }
    EXPECT_GT(tables, 0);
    // No table a viewer shows is left to a grid of ids.
    EXPECT_EQ(column(QStringLiteral("select t.navn from zyl_metadata.skjema__tabell t"
                                    " join zyl_metadata.skjema__tabell_for_appl a on a.tabell_id = t.tabell_id"
                                    " where a.applikasjon_id = %1 and t.default_felt_oppsett_id is null"
                                    " and exists (select 1 from zyl_metadata.app__viewer_tabell v"
                                    " where v.tabell_id = t.tabell_id)")
                         .arg(GetParam())),
              QStringList());
}

INSTANTIATE_TEST_SUITE_P(Applications, DemoLayouts, ::testing::Values(-1, 1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // A test name may hold only letters, digits and underscores, so the
                             // minus sign of -1 cannot be used and that application gets a word
                             // instead; 1 and 2 become Demo1 and Demo2.
                             return info.param < 0 ? std::string("RealCollections")
                                                   : "Demo" + std::to_string(info.param);
                         });

} // namespace

