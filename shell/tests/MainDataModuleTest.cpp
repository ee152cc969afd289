// Start-up of the main data module against the demo database.
#include "foundation/L1Utils.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZYL_SessionMonitor.h"
#include "platform/Query.h"
#include "platform/Session.h"
#include "schema/ZYL_ConstraintHandlers.h"
#include "schema/ZYL_DoaMetaController.h"
#include "ExplorerTestSupport.h"
#include "schema/ZYL_TableObjectsDragObject.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/Units/ZYL_DynamicModuleVersionControl.h"
#include "shell/Units/ZYL_ExplorerImages.h"
#include "shell/Units/ZYL_ExplorerDBObjects.h"
#include "shell/Units/ZYL_ExplorerListViewer.h"
#include "shell/Units/ZYL_ProgressDialog.h"
#include "tests/support/DemoIds.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

namespace {

// Starts the main data module with different command lines and checks what Initialize leaves
// behind: two connected sessions, the chosen application, message boxes, dialogs made on demand
// and the explorer's directory tree. The fixture puts a fresh module in the global ZYLFdmMain, and
// initializeWith sets the process's command line before it runs Initialize. Tests that need a
// module made in another way, or one for each case, delete the global one and make it anew. Values
// read through selectOn let the main and the list session be compared.
QString logonValue() {
    return QStringLiteral("demo/demo@") + testsupport::serviceName();
}

// Gives the first column of the first row. It neither commits nor rolls back, so a caller that
// needs the session outside a transaction must end it itself.
QVariant selectOn(platform::Session* session, const QString& sql) {
    platform::Query query;
    query.setSession(session);
    query.setSql(sql);
    query.execute();
    return query.field(0);
}

class MainDataModule : public ::testing::Test {
protected:
    void SetUp() override { ZYLFdmMain = new TZYLFdmMain; }
    void TearDown() override {
        // The global is null before the destructor runs, and a test that has already deleted the
        // module leaves a null here, which delete accepts.
        delete std::exchange(ZYLFdmMain, nullptr);
        // The command line belongs to the process, so arguments left here would reach the next
        // test.
        SetCommandLineParameters({});
    }
    TZYLFdmMain::TInitializeResult initializeWith(const QStringList& arguments) {
        // The first entry stands where the program's name does in a real command line; the
        // arguments come after it.
        SetCommandLineParameters(QStringList{"zylvard"} + arguments);
        return ZYLFdmMain->Initialize(-1);
    }
};

TEST_F(MainDataModule, InitializeLogsOnFromTheCommandLineAndChoosesTheApplication) {
    using enum TZYLFdmMain::TConnectAhead;
    struct Case {
        QStringList arguments;
        // Empty when the start-up never got as far as choosing an application, which differs from
        // the -1 found when no -a is given.
        std::optional<int> applicationId;
        QStringList boxes;
        TZYLFdmMain::TConnectAhead connectAhead = No;
    };
    const Case cases[] = {
        {{"-u", logonValue()}, -1, {}},
        {{"/U", logonValue(), "-a", "7"}, 7, {}},
        {{"-a", "7", "-U", logonValue()}, 7, {}},
        // A bad application id ends the start-up steps with a box; the program runs on.
        {{"-u", logonValue(), "-a", "x"}, std::nullopt, {"'x' is not a valid integer value"}},
        // As the program makes it: the connections asked for while the module is made.
        {{"-u", logonValue()}, -1, {}, FromCommandLine},
        {{"-a", "7", "-U", logonValue()}, 7, {}, FromCommandLine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString() + (c.connectAhead == FromCommandLine ? " ahead" : ""));
        // Each case gets a module of its own; otherwise the sessions and the application of the
        // case before would still be there.
        delete ZYLFdmMain;
        // Set before the module is made, not only in initializeWith, because FromCommandLine has
        // the constructor ask for connections from these arguments.
        SetCommandLineParameters(QStringList{"zylvard"} + c.arguments);
        ZYLFdmMain = new TZYLFdmMain(nullptr, c.connectAhead);
        testsupport::MessageRecorder recorder;
        ASSERT_EQ(initializeWith(c.arguments), TZYLFdmMain::TInitializeResult::Continue);
        EXPECT_TRUE(ZYLFdmMain->mainSession->isConnected());
        EXPECT_TRUE(ZYLFdmMain->listSession->isConnected());
        EXPECT_EQ(ZYLFdmMain->ActivatedApplicationID(), c.applicationId);
        // Fatal, so that front() below is reached only when the expected box was in fact recorded.
        ASSERT_EQ(recorder.texts(), c.boxes);
        if (!c.boxes.isEmpty()) {
            EXPECT_EQ(recorder.messages().front().type, ZylMessageType::Plain);
        }
    }
    // Start-up registered the advanced string search, once however often it ran.
    ASSERT_TRUE(ZylConstraintReaders());
    EXPECT_TRUE(ZylConstraintReaders()->Find(QStringLiteral("AdvancedString")));
}

TEST_F(MainDataModule, TheRegisterDialogPicksExistingPackageOrProgramFilesInTheModuleDirectory) {
    QTemporaryDir modules;
    // Kept so that the directory can be put back before the temporary one goes away.
    const QString before = ZYLFdmMain->ModuleVersionControl->BplDirectory();
    ZYLFdmMain->ModuleVersionControl->SetBplDirectory(modules.path());
    // Set before the logon: a cancelled logon has it too.
    testsupport::clickInNextModal("Avbryt");
    // With no arguments Initialize opens the logon dialog and waits in it, so the click had to be
    // arranged beforehand.
    EXPECT_EQ(initializeWith({}), TZYLFdmMain::TInitializeResult::Halt);
    // Put back before the dialog is first asked for: that it still opens in the temporary
    // directory shows that Initialize took the directory, not the later call.
    ZYLFdmMain->ModuleVersionControl->SetBplDirectory(before);
    QFileDialog* dialog = ZYLFdmMain->RegisterViewerOpenDialog();
    EXPECT_EQ(dialog->directory().absolutePath(), QDir(modules.path()).absolutePath());
    EXPECT_EQ(dialog->nameFilters(), (QStringList{"Pakker (*.so)", "Programfiler (*)"}));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_TRUE(dialog->testOption(QFileDialog::ReadOnly));
}

TEST_F(MainDataModule, TheRegisterDialogIsMadeOnlyWhenFirstAsked) {
    // Looks through the widgets of the whole application, hidden ones too, so a dialog made early
    // is counted even if it was never shown.
    const auto fileDialogs = [] {
        int count = 0;
        for (QWidget* widget : QApplication::allWidgets())
            count += qobject_cast<QFileDialog*>(widget) != nullptr;
        return count;
    };
    ASSERT_EQ(initializeWith({"-u", logonValue()}), TZYLFdmMain::TInitializeResult::Continue);
    EXPECT_EQ(fileDialogs(), 0);
    QFileDialog* dialog = ZYLFdmMain->RegisterViewerOpenDialog();
    EXPECT_EQ(fileDialogs(), 1);
    // The second call gives the same dialog, and the count stays at 1.
    EXPECT_EQ(ZYLFdmMain->RegisterViewerOpenDialog(), dialog);
    EXPECT_EQ(fileDialogs(), 1);
}

// Its text measured at making would load the font database before the start's connections
// are asked for.
TEST_F(MainDataModule, TheUpgradeProgressDialogIsMadeOnlyWhenFirstAsked) {
    TZylModuleVersionControl* control = ZYLFdmMain->ModuleVersionControl;
    // The dialog is made as a child of the version control object, so searching its children tells
    // whether it exists yet.
    EXPECT_TRUE(control->findChildren<TZylProgressDialog*>().isEmpty());
    TZylProgressDialog* progress = control->ProgressDialog();
    // Asking for the dialog makes it but does not show it.
    EXPECT_FALSE(progress->Visible());
    EXPECT_EQ(control->ProgressDialog(), progress);
    EXPECT_EQ(control->findChildren<TZylProgressDialog*>().size(), 1);
}

TEST_F(MainDataModule, GivingUpTheListSessionIsShownAndSkipsTheLaterSteps) {
    // The list session copies the main session's handlers; this one refuses it alone.
    ZYLFdmMain->mainSession->beforeLogOn = [](platform::Session* sender) {
        // The sender tells the sessions apart: the main session passes and logs on, any other is
        // refused by the exception.
        if (sender != ZYLFdmMain->mainSession)
            throw Exception("listesesjonen nektes");
    };
    testsupport::MessageRecorder recorder;
    // Answers the box that reports the failed connection by giving up. It must be set before
    // Initialize, which shows the box while it runs.
    recorder.answerNext("&Avbryt");
    // Losing the list session does not halt the program: the result is still Continue, with the
    // main session connected.
    EXPECT_EQ(initializeWith({"-u", logonValue(), "-a", "7"}), TZYLFdmMain::TInitializeResult::Continue);
    EXPECT_TRUE(ZYLFdmMain->mainSession->isConnected());
    EXPECT_FALSE(ZYLFdmMain->listSession->isConnected());
    // Application 7 was asked for, yet none is active, so the step that chooses it was skipped.
    EXPECT_EQ(ZYLFdmMain->ActivatedApplicationID(), std::nullopt);
    EXPECT_EQ(recorder.texts(), (QStringList{"Klarte ikke å opprette ny kobling til databasen.", "Operasjon avbrutt."}));
    // Guards back() below, which needs a message to look at.
    ASSERT_EQ(recorder.messages().size(), 2);
    EXPECT_EQ(recorder.messages().back().type, ZylMessageType::Plain);
}

TEST_F(MainDataModule, CancelledLogonHaltsWithoutAMessage) {
    testsupport::MessageRecorder recorder;
    // Arranged first, since Initialize does not return while the logon dialog is open.
    testsupport::clickInNextModal("Avbryt");
    EXPECT_EQ(initializeWith({}), TZYLFdmMain::TInitializeResult::Halt);
    EXPECT_FALSE(ZYLFdmMain->mainSession->isConnected());
    EXPECT_FALSE(ZYLFdmMain->listSession->isConnected());
    EXPECT_TRUE(recorder.messages().isEmpty());
}

TEST_F(MainDataModule, ListSessionSharesUserRolesAndSchemaOnItsOwnConnection) {
    ASSERT_EQ(initializeWith({"-u", logonValue()}), TZYLFdmMain::TInitializeResult::Continue);
    platform::Session* main = ZYLFdmMain->mainSession;
    platform::Session* list = ZYLFdmMain->listSession;
    // Different server processes prove that the list session has a connection of its own and does
    // not borrow the main session's.
    EXPECT_NE(list->backendPid(), main->backendPid());
    // Each query runs on both sessions, and the answers must agree: the logged-on user, the
    // enabled roles and the current schema.
    for (const char* sql : {"select session_user::text", "select zyl_role_admin.get_enabled_roles()",
                            "select upper(current_schema())"}) {
        SCOPED_TRACE(sql);
        EXPECT_EQ(selectOn(list, sql), selectOn(main, sql));
    }
    // Being equal is not enough, as two sessions without roles would agree too; this pins the
    // roles themselves.
    EXPECT_EQ(selectOn(list, "select zyl_role_admin.get_enabled_roles()"), demoids::kDemoApplicationRoles);
    EXPECT_EQ(ZYLFdmMain->GetDBServices()->GetLogonUsername(), "demo");
}

// The server ends every connection of the program, as a restart does: the list session's
// next use logs on anew with the user's roles and schema, the alert listener listens again
// on connections of its own, and the main session serves again.
TEST_F(MainDataModule, TheSessionsAndTheAlertListenerLogOnAnewAfterTheServerEndedThem) {
    ASSERT_EQ(initializeWith({"-u", logonValue()}), TZYLFdmMain::TInitializeResult::Continue);
    platform::Session* main = ZYLFdmMain->mainSession;
    platform::Session* list = ZYLFdmMain->listSession;
    const QString rolesSql = "select zyl_role_admin.get_enabled_roles()", schemaSql = "select upper(current_schema())";
    const QVariant roles = selectOn(list, rolesSql), schema = selectOn(list, schemaSql);
    // The reads above opened transactions. Both are ended here, so that neither session is inside
    // one when its connection is cut.
    list->commit();
    main->commit();
    // The listening connection; its lookup logs on only when an alert needs it.
    const QList<int> listeners = ZylSessionMonitor().ListenerBackendPids();
    ASSERT_FALSE(listeners.isEmpty());
    // The process ids are noted while the connections live, both to end them and to recognise
    // later that a new one has taken their place.
    const QList<int> ended = listeners + QList<int>{main->backendPid(), list->backendPid()};
    // A listener serves its database for the process's life: an earlier session of another
    // test login may have made it. Each connection is ended by its own login.
    const auto observer = testsupport::connectedSession(QStringLiteral("demo"));
    for (const int pid : ended) {
        // Finds which login owns the connection, for example demo for the two sessions of the
        // module.
        const QString login = observer->execute(QStringLiteral("select usename from pg_stat_activity where pid = $1"),
                                                {{pid, platform::otInteger}}).text(0, 0);
        // The second argument makes the server wait up to 10000 ms for the process to be gone, so
        // the checks below do not meet a connection that is still closing.
        testsupport::connectedSession(login)->execute(QStringLiteral("select pg_terminate_backend($1, 10000)"),
                                                      {{pid, platform::otInteger}});
    }

    // The first use after the cut: the query succeeds on a new connection, and the roles are those
    // read before it.
    EXPECT_EQ(selectOn(list, rolesSql), roles);
    EXPECT_EQ(selectOn(list, schemaSql), schema);
    // A process id outside the ended ones shows that the answers came from a new connection.
    EXPECT_FALSE(ended.contains(list->backendPid()));
    // The listener comes back by itself and not through a call made here, so its process id is
    // polled while Qt's events are served. An empty list, a 0 or an ended id means it is not back
    // yet.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QList<int> now = ZylSessionMonitor().ListenerBackendPids();
            return !now.isEmpty() && now[0] != 0 && !ended.contains(now[0]);
        },
        testsupport::kPatienceMs));
    EXPECT_EQ(selectOn(main, "select 5").toInt(), 5);
    EXPECT_FALSE(ended.contains(main->backendPid()));
}

TEST_F(MainDataModule, OnlyTheMainSessionGetsTheUsersLanguage) {
    struct Case { QLocale::Language language; const char* setting; };
    // Both Norwegian languages give NORWEGIAN, while German gives no setting at all, so the main
    // session must then read as empty.
    for (const Case& c : {Case{QLocale::NorwegianNynorsk, "NORWEGIAN"}, Case{QLocale::NorwegianBokmal, "NORWEGIAN"},
                          Case{QLocale::English, "ENGLISH"}, Case{QLocale::Swedish, "SWEDISH"},
                          Case{QLocale::German, ""}}) {
        SCOPED_TRACE(c.setting);
        // The language takes effect at logon, so each case needs a module that has not logged on
        // yet.
        delete ZYLFdmMain;
        ZYLFdmMain = new TZYLFdmMain;
        // Must come before Initialize, which logs the main session on.
        ZYLFdmMain->SetUserLocale(QLocale(c.language));
        ASSERT_EQ(initializeWith({"-u", logonValue()}), TZYLFdmMain::TInitializeResult::Continue);
        // The true makes PostgreSQL give null instead of an error for a setting never made, and
        // coalesce turns that null into an empty text.
        const QString setting = "select coalesce(current_setting('zyl.nls_language', true), '')";
        EXPECT_EQ(selectOn(ZYLFdmMain->mainSession, setting), c.setting);
        EXPECT_EQ(selectOn(ZYLFdmMain->listSession, setting), "");
    }
}

TEST_F(MainDataModule, TheDirectoryControllerIsAComponentReachedThroughTheApplication) {
    ASSERT_EQ(initializeWith({"-u", logonValue()}), TZYLFdmMain::TInitializeResult::Continue);
    // The handle is kept past the module's end on purpose; the last line of the test uses it
    // again.
    const zyl::Ref<IZylDirectoryController> handle = GetZylApplication()->GetDirectoryController();
    TZylDirectoryController* controller = handle->GetController();
    EXPECT_EQ(controller, ZYLFdmMain->ZylDirectoryController);
    EXPECT_EQ(controller->objectName(), "ZylDirectoryController");
    EXPECT_EQ(controller->parent(), ZYLFdmMain);
    auto* root = dynamic_cast<TZylDBRootDirectoryObject*>(controller->GetRootDirectory());
    // The cast gives null for a root of another class, and the lines below would then follow a
    // null pointer.
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetMetaController(), ZYLFdmMain->TheMetaController);
    EXPECT_EQ(root->GetSession(), ZYLFdmMain->listSession);
    // Items draw overlay 0 as the small list's image 6.
    const TZylExplorerImages small(ZYLFdmMain->TheMetaController->GetSmallImages());
    EXPECT_FALSE(small.overlay(0).isNull());
    EXPECT_EQ(small.overlay(0), small.image(6));
    EXPECT_TRUE(small.overlay(3).isNull());

    // Declared outside the block and apart from the module, so it can still be read after both the
    // viewer and the module are gone.
    explorertest::LiveCounter counter;
    {
        // The viewer lives in this block only, so it is destroyed before the module that owns its
        // controller.
        TZylDirectoryContentListViewer viewer;
        viewer.SetDirectoryController(controller);
        // The database root's three directories.
        QStringList shown;
        for (int i = 0; i < viewer.GetListView()->count(); ++i)
            shown << viewer.GetListView()->item(i).caption;
        // Sorted because the test is about which directories there are, not their order.
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, (QStringList{"Datakilder", "Utvalg", "Verktøy"}));
        // Not deleted here: the controller takes the tree over with SetRootDirectory, and the
        // empty counter at the end shows that the tree went with the module.
        auto* testRoot = new explorertest::TestDirectory("Rot", nullptr, &counter);
        new explorertest::TestDirectory("Utval", testRoot, &counter);
        new explorertest::TestContent("Liste", testRoot, &counter);
        // The viewer is already attached, so this also checks that it fills itself anew when the
        // root is changed.
        controller->SetRootDirectory(testRoot);
        ASSERT_EQ(viewer.GetListView()->count(), 2);
        // Directories come before contents: by name alone, Liste would stand ahead of Utval.
        EXPECT_EQ(viewer.GetListView()->item(0).caption, "Utval");
        EXPECT_EQ(viewer.GetListView()->item(1).caption, "Liste");
    }
    delete std::exchange(ZYLFdmMain, nullptr);
    // The root and both its children are gone, so deleting the module freed the whole tree.
    EXPECT_TRUE(counter.live.isEmpty());
    // A handle that outlives its controller raises the text for a gone object instead of giving a
    // dangling pointer.
    EXPECT_EQ(explorertest::raisedText([&] { handle->GetController(); }), ZylObjectGoneText);
}

// The start-up's explorer root: the list catalogue as demo sees it, over the list session.
TEST_F(MainDataModule, TheExplorerRootShowsTheCatalogueOverTheListSession) {
    ASSERT_EQ(initializeWith({"-u", logonValue(), "-a", "1"}), TZYLFdmMain::TInitializeResult::Continue);
    auto* root = dynamic_cast<TZylDBRootDirectoryObject*>(ZYLFdmMain->ZylDirectoryController->GetRootDirectory());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetName(), QGuiApplication::applicationDisplayName());
    EXPECT_EQ(root->ImageIndex, 2);
    ASSERT_EQ(root->GetSubDirectoryCount(), 3);
    // The list catalogue is the second of the three directories; the cast fails if their order
    // changes.
    auto* lists = dynamic_cast<TZylDBSelectionRootDirectoryObject*>(root->GetSubDirectory(1));
    ASSERT_NE(lists, nullptr);
    EXPECT_EQ(lists->GetSession(), ZYLFdmMain->listSession);
    QStringList owners;
    // Joins each directory's name with its column 1, so Felles with postgres there becomes
    // Felles/postgres.
    for (int i = 0; i < lists->GetSubDirectoryCount(); ++i)
        owners << lists->GetSubDirectory(i)->GetName() + "/" + lists->GetSubDirectory(i)->Columns.value(1);
    std::sort(owners.begin(), owners.end());
    EXPECT_EQ(owners, (QStringList{"Felles/postgres", "demo/demo"}));
    const zyl::Ref<IZylDirectoryContentController> work = lists->FindDirectory(12)->GetContentController();
    TZylDirectoryOperations* operations = work->GetOperations();
    // Fatal, as items 0 and 3 are read next.
    ASSERT_EQ(operations->Count(), 8);
    EXPECT_EQ(operations->GetItem(0)->GetCaption(), "Ny katalog");
    EXPECT_EQ(operations->GetItem(3)->GetName(), "ZylExplorerMenuCreateNewList_101");
}

// Table objects dragged from a search window reach a directory as their own drag object.
TEST_F(MainDataModule, ADirectoryTakesATableObjectsDragAsItself) {
    ASSERT_EQ(initializeWith({"-u", logonValue(), "-a", "1"}), TZYLFdmMain::TInitializeResult::Continue);
    TZylMetaData_Table* table = ZYLFdmMain->GetMetaData()->FindTableByID(101);
    ASSERT_TRUE(table);
    explorertest::ObjectLog log;
    auto* root = new explorertest::TestDirectory("Rot", nullptr, nullptr, &log);
    // The directory must offer an operation for the drop to carry out; its caption comes back in
    // the log.
    root->addDropOps({{"Legg til", true}});
    ZYLFdmMain->ZylDirectoryController->SetRootDirectory(root);
    TZylDirectoryContentListViewer viewer;
    viewer.SetDirectoryController(ZYLFdmMain->ZylDirectoryController);
    explorertest::InputState input;
    // The drag object is built from the table itself, not from anything in the explorer tree,
    // which makes it foreign to the directory.
    TZylTableObjectsDragObject drag(&viewer, table);
    viewer.GetOperationsObject()->DragDrop(&viewer, &drag, 1, 1);
    // The log line gives the directory, the event, the operation's caption and the kind of source,
    // and being the only line it shows that the drop arrived once.
    EXPECT_EQ(log.lines, QStringList{"Rot:drop:Legg til:foreign"});
    // Compares addresses: the directory received this very drag object, not a copy or a wrapper
    // around it.
    EXPECT_EQ(root->lastForeignSource, &drag);
}

} // namespace

