// The search window's main road on the demo database: the data module starts in
// application -1, the system-case package is linked and the standard browse is
// registered as the program does; browsing SYSTEMSAK opens the window, F5 searches on
// the window's own session, the viewer follows the focused row, steps with "Neste" and
// saves a case the test made itself (deleted afterwards).
#include "foundation/L1Utils.h"
#include "foundation/ZYL_Basis.h"
#include "foundation/ZylDataSetThread.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "foundation/ZylInspector.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/PgResult.h"
#include "platform/Session.h"
#include "schema/ZYL_DoaMetaController.h"
#include "schema/ZYL_MetaData.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_QueryInspector.h"
#include "schema/ZYL_QuerySystem.h"
#include "schema/ZYL_SearchTreeLayout.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/Forms/ZYLF_FMain.h"
#include "shell/Forms/ZYLF_FObjektRedigering.h"
#include "shell/Units/ZYL_Application.h"
#include "shell/Units/Zyl_StandardBrowseImplementation.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"
#include "viewers/common/ZYL_RecordActions.h"
#include "viewers/systemcases/ZYLV_SystemSak.h"
#include "shell/tests/StartedDataModule.h"
#include "tests/support/AfterIdle.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

#include <unistd.h>

namespace {

using testsupport::afterIdle;

// Waits for the idle cycle to enable the action and triggers it.
void trigger(QAction* action) {
    // Qt ignores a trigger on a disabled action, so triggering before the idle cycle has run could
    // do nothing without a word. A failed ASSERT leaves this helper only; the calling test goes on
    // with the failure recorded.
    ASSERT_TRUE(QTest::qWaitFor([&] { return afterIdle([&] { return action->isEnabled(); }); }, testsupport::kPatienceMs))
        << action->text().toStdString();
    action->trigger();
}

// Each test drives the window over the started data module, while the session "second" prepares
// rows, checks results from outside and cleans up.
class SearchWindowMainRoad : public ::testing::Test {
protected:
    void SetUp() override {
        // A connection apart from the data module's: it sees just what the window has committed,
        // and it can hold locks against the window.
        second = testsupport::connectedSession(QStringLiteral("zyltest"));
        ASSERT_TRUE(testsupport::startDataModuleWithPackage(QStringLiteral("zyltest"), zylsystemsak::InitializeLinkedPackage,
                                                            zylsystemsak::LinkPackage));
        ZylSetBrowseImplementation(zyl::Ref<IZylBrowseImplementation>(new TZYLStandardBrowseImplementation));
    }
    void TearDown() override {
        // The window goes before the cleanup, since its session could still hold a lock on the
        // test's case that the delete would wait for. If the window is already gone the QPointer
        // gives null, and deleting null does nothing.
        delete window.data();
        if (ownCaseMade)
            run(QStringLiteral("delete from zyl_system.systemsak where saksnr = %1").arg(ownCase));
        ZylSetBrowseImplementation({});
        // If the start failed there is no data module, and so nothing to unregister or finalize.
        if (!ZYLFdmMain)
            return;
        ZYLFdmMain->UnRegisterViewers();
        zylsystemsak::FinalizeLinkedPackage();
        delete std::exchange(ZYLFdmMain, nullptr);
    }
    // Commits at once, because the window reads on another session and would not see an
    // uncommitted row.
    void run(const QString& sql) {
        second->execute(sql);
        second->commit();
    }
    // The new window is looked up among the top-level widgets, which works as long as no main
    // window takes it in as an MDI child. EXPECT is used because ASSERT cannot leave a function
    // that returns a value; the callers assert on the result.
    TfrmObjektRedigering* openSystemCases() {
        ZYLFdmMain->TheMetaController->BrowseTableByName(QStringLiteral("SYSTEMSAK"), QStringLiteral("ZYL_SYSTEM"));
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<TfrmObjektRedigering*>(widget))
                window = form;
        EXPECT_TRUE(window);
        return window;
    }
    bool searching() { return IsSessionSearching(window->ResultDataSet()->session()); }
    // Runs a search and waits for its end.
    void search() {
        window->acExecuteSearch->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !searching(); }, testsupport::kPatienceMs));
    }
    // Gives the first column bound to the field, or -1 after recording a failure.
    int gridColumnOf(const QString& fieldName) {
        for (int c = 0; c < window->Grid()->columnCount(); ++c)
            if (window->Grid()->column(c)->fieldName() == fieldName)
                return c;
        ADD_FAILURE() << "no column " << fieldName.toStdString();
        return -1;
    }

    std::unique_ptr<platform::Session> second;
    // Becomes null by itself when the window is destroyed, which TearDown and the closing test
    // rely on.
    QPointer<TfrmObjektRedigering> window;
    // The process id keeps test processes running at the same time on one machine apart: process
    // 4321 uses case 104321. Tests within one process share the number, so each must have its case
    // deleted before the next inserts it.
    const int ownCase = 100000 + int(getpid());
    bool ownCaseMade = false;
};

TEST_F(SearchWindowMainRoad, OpensSearchesShowsTheFocusedCaseStepsAndSaves) {
    run(QStringLiteral("insert into zyl_system.systemsak (saksnr, beskrivelse, status) values (%1, 'Prøvesak', 'Ny')")
            .arg(ownCase));
    // Set after the insert, so TearDown deletes the case only if this test got it in.
    ownCaseMade = true;
    testsupport::MessageRecorder recorder;
    ASSERT_TRUE(openSystemCases());
    TZylMetaData_Table* table = window->GetTable();

    // What the window shows before a search.
    EXPECT_EQ(window->windowTitle(), table->DisplayName());
    EXPECT_EQ(window->Header1->text(), table->DisplayName());
    EXPECT_EQ(window->cboSortering->currentText(), QStringLiteral("...primærnøkkel..."));
    EXPECT_EQ(window->cboSearchLayout->itemText(0), QStringLiteral("..Fullt søketre.."));
    ASSERT_EQ(window->PageControl2->count(), 2);
    EXPECT_EQ(window->PageControl2->tabText(1), QStringLiteral("Objektvisning"));
    EXPECT_FALSE(window->PageControl2->tabIcon(1).isNull());
    EXPECT_EQ(window->acExecuteSearch->shortcut(), QKeySequence(Qt::Key_F5));
    // The expected captions are worked out from the table's default layout instead of being
    // written here, so the test follows changes in the metadata.
    const zyl::Ref<IZylSearchTreeLayout> defaultLayout =
        TZylSearchTreeLayout::CreateFromTableNode(window->QueryBuilder()->GetRootNode());
    QStringList expectedRows;
    for (const auto& field : defaultLayout->GetRootGroup()->GetFieldList())
        expectedRows << field->GetCaption();
    QStringList rows;
    for (TZylInspectorRow* row : window->Inspector()->topLevelRows())
        rows << row->caption();
    EXPECT_EQ(rows, expectedRows);
    // Keeps the comparison above from passing on two empty lists.
    EXPECT_GT(rows.size(), 1);

    // F5 with a text in a row: the search runs on the worker over the window's own
    // session while everything but "Stopp" is disabled.
    TZylInspectorRow* description = nullptr;
    // Some rows may carry no field, so that is asked before the field is fetched.
    for (TZylInspectorRow* row : window->Inspector()->rows())
        if (ZylInspectorRow_HasNodeField(row)
            && ZylInspectorRow_GetNodeField(row)->GetField()->Name() == QStringLiteral("BESKRIVELSE"))
            description = row;
    ASSERT_TRUE(description);
    // The test's own case has a description, and the steps further down need this search to find
    // it.
    ZylInspectorRow_SetSearchText(description, QStringLiteral("%"));
    window->acExecuteSearch->trigger();
    // The test does not wait between the trigger and these checks, because they describe the state
    // while the search runs. A message here would mean that the search was refused.
    ASSERT_EQ(recorder.texts(), QStringList());
    EXPECT_TRUE(searching());
    EXPECT_TRUE(window->acTerminateQuery->isEnabled());
    EXPECT_FALSE(window->Inspector()->isEnabled());
    EXPECT_FALSE(window->cboLayout->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !searching(); }, testsupport::kPatienceMs));
    EXPECT_FALSE(window->acTerminateQuery->isEnabled());
    EXPECT_TRUE(window->Inspector()->isEnabled());
    platform::Session* windowSession = window->ResultDataSet()->session();
    EXPECT_NE(windowSession, ZYLFdmMain->mainSession);
    // Two session objects could in principle share a connection; different backend processes rule
    // that out.
    EXPECT_NE(windowSession->backendPid(), ZYLFdmMain->mainSession->backendPid());

    // The grid holds exactly the rows the same statement gives through libpq.
    const platform::PgResult expected = second->execute(window->GetResultSQL());
    second->rollback();
    // At least two rows are needed, as the focus moves between rows 0 and 1 below.
    ASSERT_GT(expected.rowCount(), 1) << window->GetResultSQL().toStdString();
    ASSERT_TRUE(window->KeyField());
    const int keyColumn = gridColumnOf(window->KeyField()->fieldName());
    const int expectedKey = expected.columnIndex(QStringLiteral("SAKSNR"));
    ASSERT_GE(keyColumn, 0);
    ASSERT_GE(expectedKey, 0);
    ASSERT_EQ(window->Grid()->rowCount(), expected.rowCount());
    int ownRow = -1;
    for (int r = 0; r < expected.rowCount(); ++r) {
        EXPECT_EQ(window->Grid()->cellValue(r, keyColumn).toString(), expected.text(r, expectedKey)) << r;
        if (expected.text(r, expectedKey) == QString::number(ownCase))
            ownRow = r;
    }
    ASSERT_GE(ownRow, 0);
    EXPECT_EQ(window->Grid()->summaryField(), window->KeyField()->fieldName());
    EXPECT_EQ(window->Grid()->summaryText(), QStringLiteral(" Antall: %1").arg(expected.rowCount()));

    // Focus resting on a row shows it 100 ms later; ten quick moves show once, the last.
    auto* viewer = dynamic_cast<TZYLV_SystemSak*>(window->Viewer()->GetControl());
    ASSERT_TRUE(viewer);
    int shown = 0;
    // LoadObject opens the data set once for each case it shows, so counting the Opened changes
    // counts the cases shown. Other changes add 0.
    QObject::connect(viewer->CaseDataSet(), &platform::DataSet::changed, viewer,
                     [&](platform::DataSetChange change, int) { shown += change == platform::DataSetChange::Opened; });
    auto* caseNumber = viewer->findChild<QLineEdit*>(QStringLiteral("ed_saksnr"));
    ASSERT_TRUE(caseNumber);
    // The focus alternates from row 1 at i = 0 to row 0 at i = 9, and the call after the loop
    // leaves it on row 0.
    for (int i = 0; i < 10; ++i)
        window->Grid()->setFocusedRow(i % 2 == 0 ? 1 : 0);
    window->Grid()->setFocusedRow(0);
    // Waiting for the first opening alone could end too early. With the timer at rest as well, no
    // further showing is pending, so the count of exactly 1 means something.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown > 0 && !window->ChangeNodeTimer->isActive(); }, testsupport::kPatienceMs));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(caseNumber->text(), window->Grid()->cellValue(0, keyColumn).toString());

    // The viewer's "Neste" shows the next row's case.
    trigger(viewer->RecordActions()->NextAction);
    ASSERT_TRUE(QTest::qWaitFor([&] { return caseNumber->text() == window->Grid()->cellValue(1, keyColumn).toString(); }, testsupport::kPatienceMs));
    EXPECT_EQ(window->Grid()->focusedRow(), 1);

    // "Lagre" commits the change to the test's own case on the window's session.
    window->Grid()->setFocusedRow(ownRow);
    // The viewer follows the focus with a delay; typing before the number has changed would edit
    // the former case.
    ASSERT_TRUE(QTest::qWaitFor([&] { return caseNumber->text() == QString::number(ownCase); }, testsupport::kPatienceMs));
    auto* proposal = viewer->findChild<QPlainTextEdit*>(QStringLiteral("ed_forslag"));
    ASSERT_TRUE(proposal);
    proposal->setFocus();
    // Real key events are sent, so the edit starts the way it does for a user, which setting the
    // text directly would not show.
    QTest::keyClicks(proposal, QStringLiteral("Frå søkjevindauget"));
    trigger(viewer->RecordActions()->SaveAction);
    // Read on the other session, which sees committed data only: a change merely posted in the
    // window's transaction would not show here.
    EXPECT_EQ(second->execute(QStringLiteral("select forslag from zyl_system.systemsak where saksnr = %1").arg(ownCase))
                  .text(0, 0),
              QStringLiteral("Frå søkjevindauget"));
    second->rollback();
}

// The window's session waits 5 s for a row lock, across its rollbacks; the viewer's edit
// takes the row lock without waiting, so a case another session holds is refused at the
// first key instead of freezing the window.
TEST_F(SearchWindowMainRoad, ARowAnotherSessionHoldsRefusesTheViewersEditAtOnce) {
    run(QStringLiteral("insert into zyl_system.systemsak (saksnr, beskrivelse, status) values (%1, 'Prøvesak', 'Ny')")
            .arg(ownCase));
    ownCaseMade = true;
    ASSERT_TRUE(openSystemCases());
    platform::Session* windowSession = window->ResultDataSet()->session();
    // The update opens a transaction on the window's session and the rollback discards it,
    // 'Omgjort' included. PostgreSQL undoes a SET made inside a transaction that rolls back, so
    // reading the setting afterwards shows that the timeout was not lost that way.
    windowSession->execute(QStringLiteral("update zyl_system.systemsak set forslag = 'Omgjort' where saksnr = %1").arg(ownCase));
    windowSession->rollback();
    EXPECT_EQ(windowSession->execute(QStringLiteral("select current_setting('lock_timeout')")).text(0, 0),
              QStringLiteral("5s"));
    // Ends the transaction that reading the setting opened.
    windowSession->rollback();

    search();
    const int keyColumn = gridColumnOf(window->KeyField()->fieldName());
    int ownRow = -1;
    for (int r = 0; r < window->Grid()->rowCount(); ++r)
        if (window->Grid()->cellValue(r, keyColumn).toString() == QString::number(ownCase))
            ownRow = r;
    ASSERT_GE(ownRow, 0);
    auto* viewer = dynamic_cast<TZYLV_SystemSak*>(window->Viewer()->GetControl());
    ASSERT_TRUE(viewer);
    auto* caseNumber = viewer->findChild<QLineEdit*>(QStringLiteral("ed_saksnr"));
    auto* proposal = viewer->findChild<QPlainTextEdit*>(QStringLiteral("ed_forslag"));
    ASSERT_TRUE(caseNumber && proposal);
    window->Grid()->setFocusedRow(ownRow);
    // The case must be loaded before the lock is taken, so that the refusal below comes from the
    // edit and not from the loading.
    ASSERT_TRUE(QTest::qWaitFor([&] { return caseNumber->text() == QString::number(ownCase); }, testsupport::kPatienceMs));

    // Not committed on purpose: the row lock lasts until this session's rollback further down.
    second->execute(QStringLiteral("select 1 from zyl_system.systemsak where saksnr = %1 for update").arg(ownCase));
    proposal->setFocus();
    // Made here and not earlier, so it records only the messages that the typing causes.
    testsupport::MessageRecorder recorder;
    QTest::keyClicks(proposal, QStringLiteral("Låst"));
    ASSERT_FALSE(recorder.texts().isEmpty());
    // Four keys are typed and each may try to start the edit anew, so the number of messages is
    // left open, but every one must name the lock.
    for (const QString& text : recorder.texts())
        EXPECT_TRUE(text.contains(QStringLiteral("could not obtain lock"))) << text.toStdString();
    // The refused edit has left nothing to save.
    EXPECT_FALSE(viewer->RecordActions()->SaveAction->isEnabled());
    // Releases the row, and the next statement reads it in a new transaction. The field must still
    // be null: neither the typed text nor the 'Omgjort' rolled back earlier was stored.
    second->rollback();
    EXPECT_TRUE(second->execute(QStringLiteral("select forslag is null from zyl_system.systemsak where saksnr = %1").arg(ownCase))
                    .value(0, 0).toBool());
    second->rollback();
}

TEST_F(SearchWindowMainRoad, F5WhileASearchRunsIsRefusedAndClosingWaitsForTheSearch) {
    ASSERT_TRUE(openSystemCases());
    testsupport::MessageRecorder recorder;
    window->acExecuteSearch->trigger();
    ASSERT_TRUE(searching());
    // The second F5 comes while the first search runs. It must give exactly one message and leave
    // that search going.
    window->acExecuteSearch->trigger();
    EXPECT_EQ(recorder.texts(),
              QStringList{QStringLiteral("Du må vente til forrige søk har gjort seg ferdig før du kan starte et nytt søk.")});
    EXPECT_TRUE(searching()) << "the running search goes on";
    // Closing breaks and waits; the window then goes.
    window->close();
    // The QPointer turns null when the window is destroyed, so waiting for null waits for the real
    // end of it. TearDown then has no window left to delete.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, testsupport::kPatienceMs));
}

} // namespace

namespace {

TEST_F(SearchWindowMainRoad, ViewModeOnePutsTheViewerBelowTheGridAtAHeightThePanelAllows) {
    ASSERT_TRUE(openSystemCases());
    QWidget* control = window->Viewer()->GetControl();
    const int viewerHeight = window->ViewerHeight();
    // The viewer may take the panel's height less 50, but gets at least 50. A panel of 120 gives
    // 70. A panel of 60 would give 10, raised to 50. A panel of 1000 leaves room for 950, so there
    // the viewer's own height plus 32 decides unless it is larger.
    const struct {
        int rightSide;
        int expected;
    } cases[] = {
        {120, 70},
        {60, 50},
        {1000, std::min(viewerHeight + 32, 950)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rightSide);
        window->pnlRightSide->resize(window->pnlRightSide->width(), c.rightSide);
        // Each pass ends with the viewer hidden and the mode back at 0, so this trigger switches
        // to mode 1 every time.
        window->acVisningsmodus->trigger();
        EXPECT_EQ(window->Visningsmodus(), 1);
        EXPECT_TRUE(window->acVisningsmodus->isChecked());
        EXPECT_EQ(window->pnlViewer->height(), std::max(50, c.expected));
        // It is the same control in both modes: it moves from its tab page to the panel, and the
        // tab count falls from 2 to 1.
        EXPECT_EQ(control->parentWidget(), window->pnlViewer);
        EXPECT_EQ(window->PageControl2->count(), 1);
        // The browser hides it again: page mode, the search page in front.
        zyl::queryInterface<IZYLObjectViewerBrowser_WithViewerControl>(window->Browser())->SetViewerVisible(false);
        EXPECT_EQ(window->Visningsmodus(), 0);
        EXPECT_FALSE(window->acVisningsmodus->isChecked());
        EXPECT_EQ(window->pnlViewer->height(), 0);
        EXPECT_EQ(window->PageControl2->count(), 2);
        EXPECT_TRUE(window->IsSearchPageActive());
    }
}

// Records the size/move notices of the application.
class SizeMoveRecorder {
public:
    // Both notices go into one list, so the test checks their order as well as their number.
    void enter(QObject* sender) { events << QStringLiteral("enter ") + sender->objectName(); }
    void exit(QObject* sender) { events << QStringLiteral("exit ") + sender->objectName(); }
    QStringList events;
};

TEST_F(SearchWindowMainRoad, InAnMdiSubWindowAPressOnTheFrameStartsAndTheReleaseEndsASizeMove) {
    TFormMain mainWindow;
    // Set before the browse so that the window opens inside this main window, and cleared right
    // after it, before any ASSERT can leave the test, so that the global does not keep pointing at
    // a local object.
    FormMain = &mainWindow;
    SizeMoveRecorder recorder;
    const zyl::Ref<IZylApplicationEvents> events = GetZylApplication()->GetApplicationEvents();
    events->AddEnterSizeMoveHandler(TZylNotifyHandler(&recorder, &SizeMoveRecorder::enter));
    events->AddExitSizeMoveHandler(TZylNotifyHandler(&recorder, &SizeMoveRecorder::exit));
    mainWindow.show();
    ZYLFdmMain->TheMetaController->BrowseTableByName(QStringLiteral("SYSTEMSAK"), QStringLiteral("ZYL_SYSTEM"));
    FormMain = nullptr;
    // openSystemCases does not serve here: the window is now a descendant of the main window and
    // not a top-level widget.
    window = mainWindow.findChild<TfrmObjektRedigering*>();
    ASSERT_TRUE(window);
    auto* subWindow = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    ASSERT_TRUE(subWindow);
    // Three pixels below the top edge and halfway across lies on the subwindow's frame, outside
    // the form it holds: a width of 400 gives the point (200, 3).
    QTest::mousePress(subWindow, Qt::LeftButton, {}, QPoint(subWindow->width() / 2, 3));
    QTest::mouseRelease(subWindow, Qt::LeftButton, {}, QPoint(subWindow->width() / 2, 3));
    EXPECT_EQ(recorder.events, (QStringList{"enter frmObjektRedigering", "exit frmObjektRedigering"}));
    // The handlers point at the local recorder and are removed before it goes. A handler built
    // anew from the same object and method stands for the one added.
    events->RemoveEnterSizeMoveHandler(TZylNotifyHandler(&recorder, &SizeMoveRecorder::enter));
    events->RemoveExitSizeMoveHandler(TZylNotifyHandler(&recorder, &SizeMoveRecorder::exit));
    // Deleted while the main window still exists. The QPointer is null afterwards, so TearDown
    // does not delete the window again.
    delete window.data();
}

} // namespace
