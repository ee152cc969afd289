// The maintenance dialog against the database: registering the program and package files
// with their viewers, deleting versions and packages with all that hangs on them, editing
// read roles, viewers and their tables. Rows are committed, named per process, removed after.
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylMessage.h"
#include "platform/DataSet.h"
#include "platform/Exception.h"
#include "platform/Field.h"
#include "platform/PgResult.h"
#include "platform/Session.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/Forms/ZYLF_FDynamicVersionControl.h"
#include "shell/Forms/ZYLF_FMain.h"
#include "shell/Units/ZYL_DynamicModuleVersionControl.h"
#include "shell/Units/ZylIniFile.h"
#include "shell/tests/StartedDataModule.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/VersionRecordFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QApplication>
#include <QComboBox>
#include <QSpinBox>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

using platform::DataSet;

// Two connections are at work: the dialog writes through the data module's session, while the
// observer reads on a connection of its own and so sees committed rows only. A count taken through
// the observer therefore proves the commit as well as the row.
class VersionControlDialog : public ::testing::Test {
protected:
    // A failed assertion here ends SetUp, but GoogleTest still runs TearDown, which must cope with
    // members that were never set.
    void SetUp() override {
        ASSERT_EQ(testsupport::startDataModule(QStringLiteral("zyltest")), TZYLFdmMain::TInitializeResult::Continue);
        session = ZYLFdmMain->mainSession;
        observer = testsupport::connectedSession(QStringLiteral("zyltest"));
        control.SetSession(session);
        ASSERT_TRUE(store.isValid());
    }
    void TearDown() override {
        // This process's names end in "_<pid>" or carry it before "." or "_"; another
        // process's pid may hold these digits inside its own.
        const QString ownName = QStringLiteral("_%1($|[._])").arg(QCoreApplication::applicationPid());
        // Null when SetUp stopped before the observer was connected.
        if (observer) {
            // Ends whatever transaction the last count left open. After a failed statement
            // PostgreSQL would otherwise refuse the deletes below.
            observer->rollback();
            // Each entry holds a table and its key column together, so the first becomes "delete
            // from app__viewer where viewer_id ~ $1". For pid 123 the pattern finds "VCPROG_123",
            // "VCPAKKE_123.SO" and a viewer ending in "_123_ny", but not "VCPROG_1234".
            for (const QString& table : {QStringLiteral("app__viewer where viewer_id"), QStringLiteral("app__pakke where pakke_id"),
                                     QStringLiteral("app__applikasjon where app_id")})
                observer->execute(QStringLiteral("delete from %1 ~ $1").arg(table), {{ownName}});
            observer->commit();
        }
        // The dialog works on the data module's session through the version control, so it has to
        // go before the module does.
        dialog.reset();
        // The global is null before the destructor runs, and deleting null does nothing when the
        // module was never made.
        delete std::exchange(ZYLFdmMain, nullptr);
    }

    // The reference holds until the next call or TearDown, as the fixture owns the dialog. Refresh
    // runs here so that a test can read the datasets at once; rows registered later need another
    // Refresh.
    TVersionControlDlg& makeDialog() {
        dialog = std::make_unique<TVersionControlDlg>(nullptr, &control);
        dialog->Refresh();
        return *dialog;
    }
    // Gives the first cell of the first row as a number, which serves for a plain column such as
    // prioritet as well as for count(*). The value is bound as $1 and may be used several times in
    // the statement.
    int count(const QString& sql, const QString& value) {
        observer->rollback();   // a fresh snapshot
        return observer->execute(sql, {{value}}).value(0, 0).toInt();
    }
    // A copy of the test package under a name of this test's own.
    QString packageCopy() {
        // The unique file name does double duty: in upper case it is the package's key, and its
        // stem ends the names of the viewers inside, so neither collides with another process's
        // rows. The copy disappears with the temporary directory.
        const QString file = QDir(store.path()).filePath(testsupport::uniqueName(QStringLiteral("vcpakke")) + ".so");
        // EXPECT and not ASSERT, since GoogleTest's fatal assertions return without a value and
        // cannot stand in a function that returns one.
        EXPECT_TRUE(QFile::copy(QStringLiteral(ZYL_VIEWER_PACKAGE_FIXTURE), file));
        return file;
    }
    // Drops only the last suffix: "vcpakke_123.so" gives "vcpakke_123".
    static QString stem(const QString& file) { return QFileInfo(file).completeBaseName(); }

    // Borrowed from the data module and not valid after it is deleted.
    platform::Session* session = nullptr;
    std::unique_ptr<platform::Session> observer;
    QTemporaryDir store;
    TZylModuleVersionControl control;
    std::unique_ptr<TVersionControlDlg> dialog;
};

// Finds a grid by the dataset behind it, so the tests need no widget names. Grids without a data
// source are passed over, and null comes back when none matches, which callers check before use.
TZylGrid* gridOf(const TVersionControlDlg& dialog, const DataSet* dataSet) {
    for (TZylGrid* grid : dialog.findChildren<TZylGrid*>())
        if (grid->dataSource() && grid->dataSource()->dataSet() == dataSet)
            return grid;
    return nullptr;
}

// Caught by hand because the message matters too; EXPECT_THROW would check the type alone.
TEST(VersionControlDialogCreation, RefusedWithoutTheVersionControl) {
    try {
        TVersionControlDlg dialog(nullptr, nullptr);
        ADD_FAILURE() << "made without version control";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.message().contains("Versjonskontroll initialisert med feil constructor")) << e.message().toStdString();
    }
}

TEST_F(VersionControlDialog, RegistersTheProgramAndDeletesAVersionWithItsLinksOnlyWhenConfirmed) {
    const QString program = testsupport::uniqueName(QStringLiteral("vcprog"));
    QFile file(QDir(store.path()).filePath(program));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("program body " + testsupport::versionRecord({3, 1, 4, 1}));
    // Closing writes out the buffered bytes before the registration reads the file by name.
    file.close();
    control.SetProgramFileName(file.fileName());
    TVersionControlDlg& dlg = makeDialog();
    EXPECT_EQ(dlg.windowTitle(), "Applikasjonsvedlikahald");
    EXPECT_TRUE(dlg.ApplicationDataSet->isEmpty());

    // Has to exist before the first message box, which it records and answers in place of a user;
    // with no answer queued, the box gets its default.
    testsupport::MessageRecorder messages;
    dlg.RegisterApplication();
    EXPECT_EQ(messages.texts(), QStringList{"Registrering av moduler er utført"});
    EXPECT_FALSE(session->inTransaction());
    dlg.Refresh();
    ASSERT_EQ(dlg.ApplicationDataSet->recordCount(), 1);
    EXPECT_EQ(dlg.ApplicationDataSet->fieldByName("APP_ID")->asString(), program.toUpper());
    EXPECT_EQ(dlg.ApplicationDataSet->fieldByName("VERSJON_TEKST")->asString(), "3.1.4.1");
    EXPECT_FALSE(dlg.ApplicationRequiredPackagesDataSet->isEmpty()) << "the layer libraries go with it";
    const QString links = QStringLiteral("select count(*) from app__app_pakke_ver_kpl where app_id = $1");
    // Read on the observer's connection, so the links are known to be committed, and kept as the
    // figure the dataset and the grid must both match.
    const int linked = count(links, program.toUpper());
    EXPECT_EQ(linked, dlg.ApplicationRequiredPackagesDataSet->recordCount());
    // The grids show what their datasets read.
    const QList<TZylGrid*> grids{gridOf(dlg, dlg.ApplicationDataSet), gridOf(dlg, dlg.ApplicationRequiredPackagesDataSet)};
    ASSERT_TRUE(grids[0] && grids[1]);
    // The wait runs the event loop, giving the grids a chance to take in their rows, and gives up
    // after the patience limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return grids[0]->rowCount() == 1 && grids[1]->rowCount() == linked; }, testsupport::kPatienceMs));
    EXPECT_EQ(grids[0]->cellValue(0, 1).toString(), "3.1.4.1");

    // A second registration of the same version is refused and leaves nothing open.
    EXPECT_THROW(dlg.RegisterApplication(), Exception);
    EXPECT_FALSE(session->inTransaction());

    // Rows are not added here.
    dlg.ApplicationDataSet->append();
    EXPECT_THROW(dlg.ApplicationDataSet->post(), Exception);
    dlg.ApplicationDataSet->cancel();

    const QString versions = QStringLiteral("select count(*) from app__app_versjonar where app_id = $1");
    dlg.DeleteCurrent(dlg.ApplicationDataSet);   // answered with the default, No
    // Two boxes so far, the registration's and this question. The refused second registration
    // raised an exception and showed none.
    ASSERT_EQ(messages.messages().size(), 2);
    EXPECT_EQ(messages.messages().last().defaultIndex, 1);
    EXPECT_EQ(count(versions, program.toUpper()), 1);
    // Queued beforehand, because the question opens and closes inside DeleteCurrent. It covers a
    // single box, after which the default applies again.
    messages.answerNext(ZylButtonYes());
    dlg.DeleteCurrent(dlg.ApplicationDataSet);
    EXPECT_EQ(count(versions, program.toUpper()), 0);
    EXPECT_EQ(count(links, program.toUpper()), 0);
}

TEST_F(VersionControlDialog, PackagesRegisterTheirViewersOnceAndADeletedPackageTakesAllAlong) {
    const QString package = packageCopy();
    const QString id = QFileInfo(package).fileName().toUpper();
    const QStringList viewers{"TZylProveViewerA_" + stem(package), "TZylProveViewerB_" + stem(package)};
    TVersionControlDlg& dlg = makeDialog();
    testsupport::MessageRecorder messages;
    // Unlike the program, the same package file may be registered again: the second round must
    // raise nothing and must leave the same single rows as the first.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        dlg.RegisterPackages({package});
        EXPECT_EQ(messages.texts().last(), "Registrering av moduler er utført");
        EXPECT_FALSE(session->inTransaction());
        // The join yields a row for each package link of the viewer, so 1 rules out a missing link
        // and a doubled one alike.
        for (const QString& viewer : viewers)
            EXPECT_EQ(count("select count(*) from app__viewer v join app__viewer_pakke p using (viewer_id) "
                            "where v.viewer_id = $1 and v.viewer_namn = $1 and v.prioritet = 1",
                            viewer),
                      1);
    }
    // One closing message for each round and nothing else, so no error box came up in between.
    EXPECT_EQ(messages.texts().size(), 2) << messages.texts().join('|').toStdString();
    EXPECT_EQ(count("select count(*) from app__pakke where pakke_id = $1 and reg_prosedyre = 'RegisterPackage'", id), 1);

    // Packages with viewers, or all; the version shown as a.b.c.d.
    dlg.Refresh();
    // Moving to the package row also sets which versions PackageVersionDataSet shows, so the
    // version is read only after the locate.
    ASSERT_TRUE(dlg.PackagesDataSet->locate("PAKKE_ID", id));
    EXPECT_EQ(dlg.PackageVersionDataSet->fieldByName("VERSJON_TEKST")->asString(), "1.0.0.1");
    // The versions' grid follows the package row.
    TZylGrid* versionGrid = gridOf(dlg, dlg.PackageVersionDataSet);
    ASSERT_TRUE(versionGrid);
    ASSERT_TRUE(QTest::qWaitFor([&] { return versionGrid->rowCount() == 1 && versionGrid->cellValue(0, 1) == "1.0.0.1"; }, testsupport::kPatienceMs));
    dlg.ShowAllPackages(true);
    const int all = dlg.PackagesDataSet->recordCount();
    dlg.PackagesDataSet->last();
    EXPECT_GE(dlg.PackagesDataSet->recordCount(), all);

    // A role edit writes only that column.
    ASSERT_TRUE(dlg.PackagesDataSet->locate("PAKKE_ID", id));
    // concat_ws leaves out nulls. Before the edit the role is null and the text has three parts,
    // version, size and md5; afterwards it must be the same text with "|DEVELOPER" added. Any
    // change to the other columns, file contents included, would show in the comparison.
    const QString row = QStringLiteral("select concat_ws('|', versjon, bytes, md5(bpl), \"ktrl#les_rolle\") "
                                       "from app__pakke_versjonar where pakke_id = $1");
    observer->rollback();
    const QString before = observer->execute(row, {{id}}).value(0, 0).toString();
    dlg.PackageVersionDataSet->edit();
    dlg.PackageVersionDataSet->fieldByName("KTRL#LES_ROLLE")->setAsString("DEVELOPER");
    dlg.PackageVersionDataSet->post();
    observer->rollback();
    EXPECT_EQ(observer->execute(row, {{id}}).value(0, 0).toString(), before + "|DEVELOPER");
    // Package rows are neither added nor changed here.
    dlg.PackagesDataSet->edit();
    // The field accepts the value; it is the post that refuses. The cancel afterwards restores the
    // real key for the deletion below.
    dlg.PackagesDataSet->fieldByName("PAKKE_ID")->setAsString("ANNA");
    EXPECT_THROW(dlg.PackagesDataSet->post(), Exception);
    dlg.PackagesDataSet->cancel();

    messages.answerNext(ZylButtonYes());
    dlg.DeleteCurrent(dlg.PackagesDataSet);
    EXPECT_EQ(count("select count(*) from app__pakke where pakke_id = $1", id), 0);
    EXPECT_EQ(count("select count(*) from app__pakke_versjonar where pakke_id = $1", id), 0);
    // Looks for the A viewer only. An underscore in LIKE stands for any one character, so the
    // pattern is wider than the name, which can only make an expected 0 stricter.
    EXPECT_EQ(count("select count(*) from app__viewer where viewer_id like $1 || '%'", "TZylProveViewer"
                                                                                       + QString("A_") + stem(package)),
              0);
}

TEST_F(VersionControlDialog, AViewerKeepsItsTablesWhenRenamedAndLooksUpTheirNames) {
    const QString package = packageCopy();
    const QString viewer = "TZylProveViewerA_" + stem(package);
    TVersionControlDlg& dlg = makeDialog();
    testsupport::MessageRecorder messages;
    dlg.RegisterPackages({package});
    dlg.Refresh();
    // Choosing the viewer's row decides which tables ViewerTableDataSet shows, here none yet.
    ASSERT_TRUE(dlg.ViewerDataSet->locate("VIEWER_NAMN", viewer));
    DataSet* tables = dlg.ViewerTableDataSet;
    EXPECT_TRUE(tables->isEmpty());
    dlg.AddViewerTable(101);
    // A table it has already is refused and leaves no row behind.
    EXPECT_THROW(dlg.AddViewerTable(101), Exception);
    // Browse state shows that the refused row was given up and not left half edited, which would
    // disturb the steps below.
    EXPECT_EQ(tables->state(), platform::dsBrowse);
    EXPECT_EQ(tables->recordCount(), 1);
    ASSERT_TRUE(tables->locate("TABELL_ID", 101));
    // The dataset's row is found by the number 101; the text shown is looked up from it.
    EXPECT_EQ(tables->fieldByName("TABELL_NAMN")->asString(), "ZYL_DEMO_ORDBOK - ARTIKKEL");
    const QString tableRows = QStringLiteral("select count(*) from app__viewer_tabell where viewer_id = $1 and tabell_id = 101");
    EXPECT_EQ(count(tableRows, viewer), 1);

    // Through the grids: the table chosen from the drop-down, the priority in a spin box.
    const QList<TZylGrid*> grids{gridOf(dlg, dlg.ViewerDataSet), gridOf(dlg, tables)};
    ASSERT_TRUE(grids[0] && grids[1]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return grids[1]->rowCount() == 1; }, testsupport::kPatienceMs));
    EXPECT_EQ(grids[1]->cellValue(0, 0).toString(), "ZYL_DEMO_ORDBOK - ARTIKKEL");
    QAbstractItemModel* model = grids[1]->model();
    QStyleOptionViewItem option;
    // The delegate is asked for its editor directly, with no key presses or focus needed. The
    // editor is a child of the viewport, but this pointer deletes it at the end of the test,
    // before the dialog goes, so it is freed once.
    const std::unique_ptr<QWidget> editor(grids[1]->itemDelegate()->createEditor(grids[1]->viewport(), option, model->index(0, 0)));
    auto* choices = qobject_cast<QComboBox*>(editor.get());
    ASSERT_TRUE(choices);
    choices->setCurrentIndex(choices->findText("ZYL_DEMO_ORDBOK - TYDING"));
    // Writes the chosen table to the row. The observer then finds 102 although the test never
    // posts, so the change through the model was both posted and committed.
    grids[1]->itemDelegate()->setModelData(choices, model, model->index(0, 0));
    EXPECT_EQ(count("select count(*) from app__viewer_tabell where viewer_id = $1 and tabell_id = 102", viewer), 1);
    // Back to 101, which the counts after the renaming rely on.
    EXPECT_TRUE(model->setData(model->index(0, 0), 101, Qt::EditRole));
    // The database may hold other viewers, so the row is searched for by name; -1 means absent and
    // stops the test at the assertion below.
    const int line = [&] {
        for (int r = 0; r < grids[0]->rowCount(); ++r)
            if (grids[0]->cellValue(r, 0) == viewer)
                return r;
        return -1;
    }();
    ASSERT_GE(line, 0);
    const std::unique_ptr<QWidget> spinEditor(
        grids[0]->itemDelegate()->createEditor(grids[0]->viewport(), option, grids[0]->model()->index(line, 1)));
    auto* spin = qobject_cast<QSpinBox*>(spinEditor.get());
    ASSERT_TRUE(spin);
    EXPECT_EQ(spin->maximum(), 99);
    EXPECT_TRUE(grids[0]->model()->setData(grids[0]->model()->index(line, 1), 7, Qt::EditRole));
    // Here the helper returns the priority itself, not a number of rows.
    EXPECT_EQ(count("select prioritet from app__viewer where viewer_id = $1", viewer), 7);
    // Makes sure that the renaming below hits this viewer, whatever row the grid edit left
    // current.
    ASSERT_TRUE(dlg.ViewerDataSet->locate("VIEWER_NAMN", viewer));

    const QString renamed = viewer + "_ny";
    dlg.ViewerDataSet->edit();
    dlg.ViewerDataSet->fieldByName("VIEWER_NAMN")->setAsString(renamed);
    // The key follows the name while the row is still being edited, before anything is posted.
    EXPECT_EQ(dlg.ViewerDataSet->fieldByName("VIEWER_ID")->asString(), renamed);
    dlg.ViewerDataSet->post();
    // The link to table 101 is found under the new key, so the renaming carried it along.
    EXPECT_EQ(count(tableRows, renamed), 1);
    EXPECT_EQ(tables->recordCount(), 1);

    // A viewer added by hand is keyed by its name and starts first in line.
    const QString added = testsupport::uniqueName(QStringLiteral("TZylHandViewer"));
    dlg.AddViewer(added);
    EXPECT_EQ(count("select count(*) from app__viewer where viewer_id = $1 and viewer_namn = $1 and prioritet = 1", added), 1);

    // The table's side names its viewers by looking them up.
    dlg.Refresh();
    // The same link seen from the other end: the current table decides which viewers
    // TableViewerDataSet lists.
    ASSERT_TRUE(dlg.TableDataSet->locate("TABELL_ID", 101));
    EXPECT_TRUE(dlg.TableViewerDataSet->locate("VIEWER_ID", renamed));
    EXPECT_EQ(dlg.TableViewerDataSet->fieldByName("VIEWER_NAMN")->asString(), renamed);
}

TEST_F(VersionControlDialog, SynchronizingDownloadsTheModulesAgainAndRestartsWithTheMainLogon) {
    const QString package = packageCopy();
    // The program's path is in the same directory as the package copy, where the backup file is
    // looked for below. No program file is made there.
    control.SetProgramFileName(QDir(store.path()).filePath(QStringLiteral("zylvard")));
    TVersionControlDlg& dlg = makeDialog();
    testsupport::MessageRecorder messages;
    dlg.RegisterPackages({package});
    // Loads the package under its upper-case key, so that there is a module in use for Synchronize
    // to fetch again.
    control.FindOrLoadModule(QFileInfo(package).fileName().toUpper());
    QStringList started;
    // Replaces the real start of a process: the name of the restart file is noted, and true
    // reports that the start succeeded.
    control.SetProcessStarter([&](const QString& iniFile) {
        started << iniFile;
        return true;
    });
    int quits = 0;
    // Counts the request to quit instead of ending the test program.
    dlg.OnQuit = [&] { ++quits; };
    dlg.Synchronize();
    // Registered in this run, the module downloads whole: no error box.
    EXPECT_EQ(messages.texts().size(), 1) << messages.texts().join("|").toStdString();
    EXPECT_TRUE(QFile::exists(package + ".bak")) << "downloaded again";
    EXPECT_EQ(started, QStringList{control.GetRestartIniFileName()});
    const auto restart = ZylIniReadSection(control.GetRestartIniFileName(), QStringLiteral("restart"));
    const auto cmdline = std::find_if(restart.begin(), restart.end(), [](const auto& p) { return p.first == "cmdline"; });
    // Fatal, because the next check reads through the iterator.
    ASSERT_NE(cmdline, restart.end());
    EXPECT_EQ(cmdline->second.trimmed(), "-u zyltest/zyltest@" + testsupport::serviceName());
    EXPECT_EQ(quits, 1);
    QFile::remove(control.GetRestartIniFileName());
}

TEST_F(VersionControlDialog, AFileWhoseViewersCannotBeReadIsShownAndTheNextGoesOn) {
    // Loadable, with a version record, but without the package entries.
    QFile source(QStringLiteral(ZYL_PACKAGE_FIXTURE));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QFile broken(QDir(store.path()).filePath(testsupport::uniqueName(QStringLiteral("vcbrutt")) + ".so"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The version record goes after the library's own bytes, which leaves the library loadable.
    broken.write(source.readAll() + testsupport::versionRecord({1, 0, 0, 1}));
    broken.close();
    const QString package = packageCopy();
    TVersionControlDlg& dlg = makeDialog();
    testsupport::MessageRecorder messages;
    // The broken file comes first, so the good one is registered only if the loop survives the
    // error.
    dlg.RegisterPackages({broken.fileName(), package});
    ASSERT_EQ(messages.texts().size(), 2);
    EXPECT_TRUE(messages.texts().at(0).contains("RegisterPackage")) << messages.texts().at(0).toStdString();
    EXPECT_EQ(messages.texts().at(1), "Registrering av moduler er utført");
    // Both files have a version row: failing to read the viewers does not undo the registration of
    // the package itself.
    for (const QString& file : {broken.fileName(), package})
        EXPECT_EQ(count("select count(*) from app__pakke_versjonar where pakke_id = $1", QFileInfo(file).fileName().toUpper()), 1);
    // The A and the B viewer of the good package.
    EXPECT_EQ(count("select count(*) from app__viewer_pakke where pakke_id = $1", QFileInfo(package).fileName().toUpper()), 2);
}

TEST_F(VersionControlDialog, TheMainWindowMakesItOnceAfterClosingItsWindows) {
    auto window = std::make_unique<TFormMain>();
    // The global only borrows the window; the unique_ptr above owns it.
    FormMain = window.get();
    testsupport::MessageRecorder messages;
    TVersionControlDlg* made = nullptr;
    // The first round creates the dialog and the second must show the same object again.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        messages.answerNext(QStringLiteral("&Lukk vindu"));
        QString title;
        // Closes the dialog once it shows; the window closing its children turns the loop before.
        QTimer closer;
        // The dialog's modal loop keeps timers running while trigger() below is still waiting.
        // Every 10 ms this checks whether the dialog is the active modal window, and only then
        // notes the title and accepts, so the earlier question box is left alone.
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (VersionControlDlg && QApplication::activeModalWidget() == VersionControlDlg) {
                title = VersionControlDlg->windowTitle();
                VersionControlDlg->accept();
                closer.stop();
            }
        });
        closer.start(10);
        // Returns only once the timer has closed the dialog.
        window->Action(QStringLiteral("ActionAdminModules"))->trigger();
        ASSERT_FALSE(messages.messages().isEmpty());
        EXPECT_TRUE(messages.messages().last().text.contains("lukke alle vindu"));
        EXPECT_EQ(title, "Applikasjonsvedlikahald");
        if (!made)
            made = VersionControlDlg;
        EXPECT_EQ(VersionControlDlg, made);
    }
    // Destroying the window takes the dialog with it and clears its global pointer, as the last
    // check confirms.
    window.reset();
    FormMain = nullptr;
    EXPECT_EQ(VersionControlDlg, nullptr);
}

} // namespace
