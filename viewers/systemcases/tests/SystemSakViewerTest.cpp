// The system-case viewer end to end on the demo database: the data module starts without
// "-a", links the package as the program does and makes the viewer of SYSTEMSAK, which
// browses over a clone whose current schema is ZYL_SYSTEM. The demo cases are never
// changed for good: a test that commits makes its own case and deletes it afterwards.
#include "foundation/L1Utils.h"
#include "foundation/ZYL_Basis.h"
#include "foundation/ZylMessageDlg.h"
#include "foundation/ZylSuppressedMessages.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/Query.h"
#include "platform/Session.h"
#include "schema/ZYL_DoaMetaController.h"
#include "schema/ZYL_GUIController.h"
#include "schema/ZYL_MetaData.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/Units/ZYLF_UViewerDefinitions.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestBrowser.h"
#include "tests/support/TestSession.h"
#include "viewers/common/ZYL_RecordActions.h"
#include "viewers/systemcases/ZYLV_SystemSak.h"
#include "shell/tests/StartedDataModule.h"
#include "tests/support/AfterIdle.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <functional>
#include <unistd.h>

namespace {

// The delete test stores its remembered answer under this key and TearDown clears it, so no later
// test has a confirmation answered without a dialog.
const QString hiddenMessages = QStringLiteral("\\Software\\ZYL\\HiddenMessages");

using testsupport::afterIdle;

// Each test works with two database sessions. The viewer edits through a clone of the data
// module's connection, where changes stay uncommitted until Save; the second session shows what
// has really been committed. Tests call linkPackages before openViewer, because the viewer class
// comes from the linked package.
class SystemSakViewer : public ::testing::Test {
protected:
    // A failed assertion here skips the test body, but TearDown still runs, which is why it checks
    // its pointers before using them.
    void SetUp() override {
        second = testsupport::connectedSession(QStringLiteral("zyltest"));
        ASSERT_EQ(testsupport::startDataModule(QStringLiteral("zyltest")), TZYLFdmMain::TInitializeResult::Continue);
    }
    void TearDown() override {
        // The viewer's session goes first, with whatever it left uncommitted.
        if (viewer)
            viewer->SetBrowser({});
        // With the browser already gone, this drops the fixture's own hold on the clone. It has to
        // come before the delete below: an uncommitted change to the own case would keep its row
        // locked, and the second session would wait for it.
        services.reset();
        if (ownCaseMade)
            run(QStringLiteral("delete from zyl_system.systemsak where saksnr = %1").arg(ownCase));
        viewer = nullptr;
        if (ZYLFdmMain) {
            // Unregistering works on the living data module, so it comes before the delete.
            ZYLFdmMain->UnRegisterViewers();
            zylsystemsak::FinalizeLinkedPackage();
        }
        // The exchange sets the global to null before the destructor runs, so the next test starts
        // without a stale pointer. Deleting null does nothing.
        delete std::exchange(ZYLFdmMain, nullptr);
        ZylClearSuppressedMessages(hiddenMessages);
    }

    // As the program does after Initialize.
    void linkPackages() {
        zylsystemsak::InitializeLinkedPackage();
        // This only hands over the function; LinkPackages runs it. A test can therefore link again
        // later by calling LinkPackages alone.
        ZYLFdmMain->SetLinkPackages(zylsystemsak::LinkPackage);
        ZYLFdmMain->LinkPackages();
    }
    // The viewer of SYSTEMSAK from the GUI controller, browsing over a clone in ZYL_SYSTEM.
    TZYLV_SystemSak* openViewer() {
        TZylMetaData_Table* table = ZYLFdmMain->GetMetaData()->FindTableByName(QStringLiteral("SYSTEMSAK"), QStringLiteral("ZYL_SYSTEM"));
        // ASSERT macros cannot be used in a function that returns a value, so failures are
        // recorded here and reported as null. The callers stop on that with ASSERT_TRUE.
        EXPECT_TRUE(table);
        if (!table)
            return nullptr;
        const zyl::Ref<IZYLObjectViewer> made = ZYLFdmMain->GUIController->CreateViewer(table, ovsFirst);
        // A control of another class gives null here and fails the expectation below instead of
        // being used as the wrong type.
        viewer = made ? dynamic_cast<TZYLV_SystemSak*>(made->GetControl()) : nullptr;
        EXPECT_TRUE(viewer);
        if (!viewer)
            return nullptr;
        services = ZYLFdmMain->GetDBServices()->CloneConnection();
        // Lets unqualified names resolve in ZYL_SYSTEM for this connection, as the count on plain
        // systemsak in the New step needs. The second session has no such setting and writes the
        // schema out.
        zyl::queryInterface<IZylOracleDBServices>(services)->SetCurrentSchema(QStringLiteral("ZYL_SYSTEM"));
        // The fixture keeps the same services, so a test can query inside the viewer's transaction
        // or build another browser on it.
        viewer->SetBrowser(zyl::Ref<IZYLObjectViewerBrowser>(new testsupport::TestBrowser(services)));
        return viewer;
    }
    void makeOwnCase() {
        run(QStringLiteral("insert into zyl_system.systemsak (saksnr, beskrivelse, status) values (%1, 'Prøvesak', 'Ny')")
                .arg(ownCase));
        // Set only after the insert is committed. If the insert throws, for instance because the
        // number is taken, TearDown does not delete a row this test never made.
        ownCaseMade = true;
    }
    // Commits at once, so the viewer's session can see the row and no lock is left to block it.
    void run(const QString& sql) {
        second->execute(sql);
        second->commit();
    }
    // From the second session, which sees only what was committed.
    QString committed(const QString& sql) {
        // Takes the first column of the first row, so the query should select a single value.
        const QString value = second->execute(sql).value(0, 0).toString();
        second->rollback();
        return value;
    }
    template <class Widget>
    Widget* child(const char* name) {
        // Searches the whole widget tree below the viewer, and the type must match as well as the
        // name: asking for ed_status as a QLineEdit finds nothing when it is a QComboBox.
        Widget* widget = viewer->findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_TRUE(widget) << name;
        return widget;
    }
    // Waits for the idle cycle to bring the action to the state and triggers it.
    void trigger(QAction* action) {
        // The wait is needed because triggering a disabled action does nothing, and the actions
        // change state only at idle. On a timeout the assertion leaves this helper without
        // triggering.
        ASSERT_TRUE(QTest::qWaitFor([&] { return afterIdle([&] { return action->isEnabled(); }); }, testsupport::kPatienceMs))
            << action->text().toStdString();
        action->trigger();
    }

    std::unique_ptr<platform::Session> second;
    zyl::Ref<IZylDBServices> services;
    TZYLV_SystemSak* viewer = nullptr;
    // The process id keeps test runs on the same machine from sharing a case: process 4321 uses
    // case 104321.
    const int ownCase = 100000 + int(getpid());
    bool ownCaseMade = false;
};

// The steps share one viewer and depend on their order: the browser is removed in one step and put
// back in the next, and the undo of a new case leaves the dataset empty before the own case is
// shown.
TEST_F(SystemSakViewer, ShowsEditsCreatesAndSavesCases) {
    linkPackages();
    makeOwnCase();
    ASSERT_TRUE(openViewer());
    TZylRecordActions* actions = viewer->RecordActions();
    const struct Step {
        const char* name;
        std::function<void()> run;
    } steps[] = {
        {"object_name_ends_in_the_counter",
         [&] { EXPECT_TRUE(viewer->objectName().endsWith(QString::number(ViewerFrameCounter))); }},
        {"shows_case_2",
         [&] {
             viewer->ShowObject(QStringLiteral("2"), {});
             EXPECT_EQ(child<QPlainTextEdit>("ed_beskrivelse")->toPlainText(),
                       committed(QStringLiteral("select beskrivelse from zyl_system.systemsak where saksnr = 2")));
             EXPECT_EQ(child<QLineEdit>("ed_saksnr")->text(), QStringLiteral("2"));
         }},
        {"labels_from_the_metadata",
         [&] {
             // The field is named beskrivelse, so this text can only come from the metadata.
             EXPECT_EQ(child<QLabel>("lb_beskrivelse")->text(), QStringLiteral("Skildring"));
             // "status" says no more than the field name.
             EXPECT_EQ(child<QLabel>("lb_status")->text(), QStringLiteral("Status"));
             EXPECT_EQ(actions->NewAction->toolTip(), QStringLiteral("Opprett nytt objekt"));
         }},
        {"group_box_title_from_the_metadata",
         [&] { EXPECT_EQ(child<QGroupBox>("gb_kommentar_bruker")->title(), QStringLiteral("Kommentar frå brukar")); }},
        {"previous_and_next_disabled_without_a_browser",
         [&] {
             viewer->SetBrowser({});
             ASSERT_TRUE(QTest::qWaitFor([&] {
                 return afterIdle([&] { return !actions->PreviousAction->isEnabled() && !actions->NextAction->isEnabled(); });
             }, testsupport::kPatienceMs));
         }},
        {"previous_and_next_enabled_with_a_browser",
         [&] {
             // Uses the same services as before, so the later steps go on in the same session.
             viewer->SetBrowser(zyl::Ref<IZYLObjectViewerBrowser>(new testsupport::TestBrowser(services)));
             ASSERT_TRUE(QTest::qWaitFor([&] {
                 return afterIdle([&] { return actions->PreviousAction->isEnabled() && actions->NextAction->isEnabled(); });
             }, testsupport::kPatienceMs));
         }},
        {"status_offers_bug_and_ok",
         [&] {
             QComboBox* status = child<QComboBox>("ed_status");
             // findText returns -1 for a missing text, so 0 or more means the choice is offered.
             EXPECT_GE(status->findText(QStringLiteral("Bug")), 0);
             EXPECT_GE(status->findText(QStringLiteral("OK")), 0);
         }},
        {"new_shows_max_plus_one_and_undo_removes_it",
         [&] {
             // Read before New is triggered. The own case is committed and counts too: if 104321
             // is the highest number, the new case must show 104322.
             const int next =
                 committed(QStringLiteral("select max(saksnr) + 1 from zyl_system.systemsak")).toInt();
             trigger(actions->NewAction);
             EXPECT_EQ(child<QLineEdit>("ed_saksnr")->text(), QString::number(next));
             EXPECT_EQ(viewer->CaseDataSet()->fieldByName("INNMELDTDATO")->asDateTime().date(), QDate::currentDate());
             trigger(actions->UndoAction);
             // Asked through the viewer's own connection, since the second session would not see
             // an uncommitted row whether or not Undo removed it.
             EXPECT_EQ(services->SelectInteger(
                           QStringLiteral("select count(*) from systemsak where saksnr = %1").arg(next), -1),
                       0);
             EXPECT_TRUE(viewer->CaseDataSet()->isEmpty());
         }},
        {"an_edit_saved_is_read_by_a_second_session",
         [&] {
             // Save commits, so this step edits the test's own case and not a demo case.
             viewer->ShowObject(QString::number(ownCase), {});
             QPlainTextEdit* proposal = child<QPlainTextEdit>("ed_forslag");
             proposal->setFocus();
             QTest::keyClicks(proposal, QStringLiteral("Lag ein knapp"));
             trigger(actions->SaveAction);
             EXPECT_EQ(committed(QStringLiteral("select forslag from zyl_system.systemsak where saksnr = %1").arg(ownCase)),
                       QStringLiteral("Lag ein knapp"));
             // New becomes available again only when no changes are pending, so this also shows
             // that Save left nothing behind.
             ASSERT_TRUE(QTest::qWaitFor([&] { return afterIdle([&] { return actions->NewAction->isEnabled(); }); }, testsupport::kPatienceMs));
         }},
    };
    // A failed ASSERT inside a step returns only from its lambda, so the remaining steps still
    // run; the trace tells which step failed.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.run();
    }
}

TEST_F(SystemSakViewer, NewIsDisabledWhileChangesArePending) {
    linkPackages();
    ASSERT_TRUE(openViewer());
    viewer->ShowObject(QStringLiteral("1"), {});
    QAction* newAction = viewer->RecordActions()->NewAction;
    // Seeing New enabled first proves that the typed x is what disables it afterwards.
    ASSERT_TRUE(QTest::qWaitFor([&] { return afterIdle([&] { return newAction->isEnabled(); }); }, testsupport::kPatienceMs));
    QTest::keyClicks(child<QPlainTextEdit>("ed_objekter"), QStringLiteral("x"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return afterIdle([&] { return !newAction->isEnabled(); }); }, testsupport::kPatienceMs));
    // Needs no wait of its own: the idle cycle that disabled New is expected to have enabled Save
    // as well.
    EXPECT_TRUE(viewer->RecordActions()->SaveAction->isEnabled());
    // Undo leaves the demo case as it was.
    viewer->RecordActions()->UndoAction->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return afterIdle([&] { return newAction->isEnabled(); }); }, testsupport::kPatienceMs));
}

TEST_F(SystemSakViewer, AnIdThatIsNoWholeNumberFailsByName) {
    linkPackages();
    ASSERT_TRUE(openViewer());
    try {
        // The leading 2 must not be accepted as case 2; the whole text has to be a number.
        viewer->ShowObject(QStringLiteral("2x"), {});
        FAIL() << "no error";
    } catch (const platform::Exception& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("'2x'"))) << e.message().toStdString();
    }
    // The bad id is refused before the dataset is opened.
    EXPECT_FALSE(viewer->CaseDataSet()->isActive());
}

TEST_F(SystemSakViewer, AnEmptiedTableGivesCaseOne) {
    linkPackages();
    ASSERT_TRUE(openViewer());
    // In the viewer's transaction only, which the test never commits.
    services->ExecSQL(QStringLiteral("delete from zyl_system.systemsak"), false);
    // The highest number in an empty table is null, and null plus one is still null, so the first
    // case needs the number 1 from elsewhere.
    viewer->ClearObject(true);
    EXPECT_EQ(viewer->CurrentObjectID(), QStringLiteral("1"));
    EXPECT_EQ(viewer->CaseDataSet()->fieldByName("SAKSNR")->asInteger(), 1);
    viewer->Rollback();
}

TEST_F(SystemSakViewer, DeleteWithTheRememberedAnswerThenSaveRemovesTheCase) {
    linkPackages();
    makeOwnCase();
    // The signature has to match the viewer's question in title, type, text and buttons, and be
    // stored before Delete is triggered. Otherwise the dialog would open with nothing in this test
    // to answer it.
    ZylSuppressMessage(hiddenMessages,
                       ZylMessageSignature(QStringLiteral("Slett objekt"), ZylMessageType::Confirmation,
                                           QStringLiteral("Vil du slette objektet?"),
                                           {QStringLiteral("&Slett"), QStringLiteral("&Avbryt")}, 0, 1));
    ASSERT_TRUE(openViewer());
    viewer->ShowObject(QString::number(ownCase), {});
    TZylRecordActions* actions = viewer->RecordActions();
    trigger(actions->DeleteAction);
    EXPECT_TRUE(viewer->CaseDataSet()->isEmpty());
    // Not committed yet.
    EXPECT_EQ(committed(QStringLiteral("select count(*) from zyl_system.systemsak where saksnr = %1").arg(ownCase)),
              QStringLiteral("1"));
    // Save must be enabled although the dataset is now empty, because the uncommitted deletion is
    // itself a pending change.
    trigger(actions->SaveAction);
    EXPECT_EQ(committed(QStringLiteral("select count(*) from zyl_system.systemsak where saksnr = %1").arg(ownCase)),
              QStringLiteral("0"));
}

TEST_F(SystemSakViewer, AGivenRuleEnablesSaveAndUndoInsteadOfThePendingChanges) {
    linkPackages();
    ASSERT_TRUE(openViewer());
    viewer->ShowObject(QStringLiteral("1"), {});
    TZylRecordActions* actions = viewer->RecordActions();
    bool dirty = true;
    // The rule captures dirty by reference, so changing the variable is enough and the next idle
    // cycle picks it up.
    actions->SetPendingChangesRule([&] { return dirty; });
    // New must be the opposite of the other two: states(true) waits for Save and Undo enabled and
    // New disabled, and gives false if that does not come in time.
    const auto states = [&](bool saveAndUndo) {
        return QTest::qWaitFor([&] {
            return afterIdle([&] {
                return actions->SaveAction->isEnabled() == saveAndUndo && actions->UndoAction->isEnabled() == saveAndUndo
                       && actions->NewAction->isEnabled() == !saveAndUndo;
            });
        }, testsupport::kPatienceMs);
    };
    ASSERT_TRUE(states(true));
    dirty = false;
    ASSERT_TRUE(states(false));
    // A change in the dataset no longer counts.
    QTest::keyClicks(child<QPlainTextEdit>("ed_objekter"), QStringLiteral("x"));
    // Posting puts the edit into the viewer's transaction. The rule still says false, so Save must
    // stay disabled.
    viewer->CaseDataSet()->post();
    ASSERT_TRUE(states(false));
    // Takes the posted x back out of demo case 1.
    viewer->Rollback();
}

TEST_F(SystemSakViewer, AGivenDeleteHandlerRunsOnlyAfterTheConfirmation) {
    linkPackages();
    ASSERT_TRUE(openViewer());
    viewer->ShowObject(QStringLiteral("1"), {});
    TZylRecordActions* actions = viewer->RecordActions();
    int deletes = 0;
    actions->SetDeleteHandler([&] { ++deletes; });
    // The expected counts are running totals: still 0 after the cancel, then 1 after the confirmed
    // delete.
    const struct {
        const char* button;
        int deletes;
    } answers[] = {{"&Avbryt", 0}, {"&Slett", 1}};
    testsupport::MessageRecorder messages;
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer.button);
        // The answer is queued before the trigger, because the dialog is opened and answered
        // inside it.
        messages.answerNext(QString::fromUtf8(answer.button));
        trigger(actions->DeleteAction);
        EXPECT_EQ(deletes, answer.deletes);
        // The row stays: the handler, not the dataset, deletes.
        EXPECT_FALSE(viewer->CaseDataSet()->isEmpty());
    }
}

TEST_F(SystemSakViewer, AFieldMissingFromTheMetadataIsShownAndTheViewerStillOpens) {
    // Planted in the main session's transaction and rolled back when the session goes.
    platform::Session* main = ZYLFdmMain->mainSession;
    // Rows that refer to the deleted field would otherwise stop the delete. Deferred constraints
    // are checked at commit, which this transaction never reaches.
    main->execute(QStringLiteral("set constraints all deferred"));
    main->execute(QStringLiteral("delete from skjema__felt where felt_id = 220005"));
    // Switching the controller off and on makes it read the metadata again, now without the field.
    // This has to happen before the viewer is made.
    ZYLFdmMain->TheMetaController->SetActive(false);
    ZYLFdmMain->TheMetaController->SetActive(true);
    linkPackages();
    // Created before openViewer, since the message appears while the viewer is being opened.
    testsupport::MessageRecorder messages;
    ASSERT_TRUE(openViewer());
    // An assertion rather than an expectation, because first() below needs a list that is not
    // empty.
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts().first().startsWith(QStringLiteral("Problem under init: \r\n\r\n")));
    EXPECT_TRUE(messages.texts().first().contains(QStringLiteral("LOSNING"), Qt::CaseInsensitive));
    viewer->ShowObject(QStringLiteral("3"), {});
    EXPECT_EQ(child<QLineEdit>("ed_saksnr")->text(), QStringLiteral("3"));
}

TEST_F(SystemSakViewer, LinkingAgainAfterUnregisteringAddsThePackageOnce) {
    linkPackages();
    ZYLFdmMain->UnRegisterViewers();
    EXPECT_EQ(ZylLoadablePackageList()->Count(), 0);
    ZYLFdmMain->LinkPackages();
    // The repeated call is deliberate: the count must still be 1 after it.
    ZYLFdmMain->LinkPackages();
    ASSERT_EQ(ZylLoadablePackageList()->Count(), 1);
    // The list holds the package name in upper case.
    EXPECT_EQ(ZylLoadablePackageList()->Item(0)->PackageName(), QStringLiteral("ZYLSYSTEMSAKPACKAGE.SO"));
    EXPECT_EQ(ZylLoadablePackageList()->Item(0)->GetPackage()->GetViewerNames(), QStringLiteral("TZYLV_SystemSak"));
    ASSERT_TRUE(openViewer());
    viewer->ShowObject(QStringLiteral("4"), {});
    EXPECT_EQ(child<QLineEdit>("ed_saksnr")->text(), QStringLiteral("4"));
}

} // namespace
