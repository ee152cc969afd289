// "Generer utskrift" with the real database, FOP and Poppler: the articles of an
// operation in selection order, a clone that keeps its session within a schema and
// prints what is committed, the server's and the local program's rendering, the busy
// window, the temporary PDF file's deletion and the settings kept across windows.
#include "viewers/dictionary/ZYLV_LeksBrimlexUtskriftGenerer.h"

#include "foundation/ZylSettings.h"
#include "platform/PdfView.h"
#include "platform/Session.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_Operations.h"
#include "schema/ZYL_TableObjectIterators.h"
#include "schema/tests/MetaDataTestSupport.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

using platform::BoundValue;

// The group in which the window's settings are stored. It outlives a single window, so the fixture
// empties it before and after each test.
const QString kSettingsKey = QStringLiteral("\\Software\\ZYL\\Viewers\\ZylLeksBrimlex\\FORendering");

// Gives each test a logged-on session, the article table's metadata and a fresh operation handler.
// The tests reach the window through the handler, and start it either with a selection of rows or
// by calling the window directly.
class PrintWindow : public metatest::SessionTest {
protected:
    void SetUp() override {
        // Comes before the handler is made, since a new window takes up what is stored here.
        ZylOpenSettings(kSettingsKey)->remove(QString());
        logOn(QStringLiteral("demo"));
        build(-1);
        articles = table(1000);
        handler = zyl::Ref<TZYLLeksBrimlexPrintOperations>(new TZYLLeksBrimlexPrintOperations);
    }
    void TearDown() override {
        // The handler goes first, so that anything its window still stores is removed with the
        // rest, and so that it is gone before the base class takes down the session.
        handler = nullptr;
        ZylOpenSettings(kSettingsKey)->remove(QString());
        SessionTest::TearDown();
    }

    QString idOf(const char* headword) {
        // The aggregate always gives exactly one row, so reading row 0 is valid for any headword,
        // and a headword with several articles gives the same one each time.
        return session->execute(QStringLiteral("select min(artikkel_id)::text from zyl_leks_brimlex.v_artikkel where oppslag = $1"),
                                {BoundValue(QString::fromUtf8(headword))})
            .text(0, 0);
    }
    // The operation on rows as the operation system runs it: objects, no source.
    void printSelection(const QStringList& ids) {
        // The ids are added in the order given, which is the selection order the tests look for in
        // IdList and in the PDF.
        const zyl::Ref<TZylSimpleTableObjectIterator> objects(new TZylSimpleTableObjectIterator);
        for (const QString& id : ids)
            objects->Add(articles, id);
        handler->Execute(zyl::Ref<IZylOperationArguments>(new TZylOperationArguments(
            ZylModeOperationOnRow, zyl::Ref<IZylTableObjectIterator>(), zyl::Ref<IZylTableObjectIterator>(objects.get()))));
    }
    // An empty log gives a list with one empty string, not an empty list, so first() can be called
    // at any time.
    QStringList log() { return window()->Log->toPlainText().split(u'\n'); }
    // Each PDF shown leaves one line such as "Opnar [/tmp/x.pdf]", so the number of these lines is
    // the number of PDFs opened since the log was last cleared.
    int opened() { return int(log().filter(QRegularExpression(QStringLiteral("^Opnar \\["))).size()); }
    // Waits until the window is idle with `count` PDFs opened since the log was emptied.
    bool waitForPdf(int count) {
        // Being idle is not enough, as the window is idle before a run starts too; the count tells
        // that the run has come to its end. A caller that does not clear the log must count the
        // earlier PDFs as well, as in waitForPdf(2).
        return QTest::qWaitFor([&] { return !window()->IsBusy() && opened() >= count; }, testsupport::kPatienceMs);
    }
    TZYLLeksBrimlexPrintGenerator* window() { return handler->Window(); }

    TZylMetaData_Table* articles = nullptr;
    zyl::Ref<TZYLLeksBrimlexPrintOperations> handler;
    // Every box is answered, so an unexpected one fails the test instead of hanging it.
    testsupport::MessageRecorder messages;
};

TEST_F(PrintWindow, ThreeSelectedArticlesPrintOnTheServerInSelectionOrder) {
    // This order is neither alphabetical nor the reverse of it, so a print sorted by headword
    // would be noticed.
    const QStringList ids{idOf("lese"), idOf("bok"), idOf("hus")};
    printSelection(ids);
    EXPECT_TRUE(window()->isVisible());
    EXPECT_EQ(window()->IdList(), ids);
    ASSERT_TRUE(waitForPdf(1)) << log().join(u'\n').toStdString();
    EXPECT_EQ(messages.texts(), QStringList());

    // A copy of the log at this moment, used for the order of the steps. The headwords below are
    // looked for in the live log, since they may arrive after the PDF is opened.
    const QStringList lines = log();
    EXPECT_EQ(lines.first(), "Genererer XML frå databasen");
    for (const char* headword : {"lese", "bok", "hus"})
        EXPECT_TRUE(QTest::qWaitFor([&] { return log().contains(QString::fromUtf8(headword)); }, testsupport::kPatienceMs)) << headword;
    // indexOf gives -1 for a line that is missing, so the check for more than 0 demands both that
    // the line is there and that the fetch was logged before it.
    const qsizetype transform = lines.indexOf(QStringLiteral("Transformerer XML til PDF"));
    const qsizetype done = lines.indexOf(QStringLiteral("Fullført transformasjon til PDF"));
    EXPECT_GT(transform, 0);
    EXPECT_GT(done, transform);
    // The opening must follow directly after the finished transformation and name the same file as
    // the window does.
    EXPECT_EQ(lines.at(done + 1), QStringLiteral("Opnar [") + window()->PdfFile() + u']');
    EXPECT_EQ(window()->ProgressBar->value(), 100);
    // Reads the file itself, so that the log's word is not the only proof that a PDF was made.
    QFile pdf(window()->PdfFile());
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    const QString text = window()->PdfView->text();
    EXPECT_GE(window()->PdfView->pageCount(), 1);
    EXPECT_LT(text.indexOf(QStringLiteral("lese")), text.indexOf(QStringLiteral("bok")));
    EXPECT_LT(text.indexOf(QStringLiteral("bok")), text.indexOf(QStringLiteral("hus")));
    // The idle state of the controls: a sheet can be chosen and there is nothing to cancel. During
    // a run it is the other way round.
    EXPECT_TRUE(window()->StyleSheetBox->isEnabled());
    EXPECT_FALSE(window()->ActionCancel->isEnabled());

    // Another sheet renders the XML already fetched: the log keeps its first line and no
    // headword comes twice; the previous PDF file is gone.
    const QString first = window()->PdfFile();
    // Stops the test here if there are not two sheets, since index 1 is used below.
    ASSERT_EQ(window()->StyleSheetBox->count(), 2);
    EXPECT_EQ(window()->StyleSheetBox->itemText(1), "Brimlex kompakt [XSL-FO]");
    // Every sheet's name whole in the box.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return window()->StyleSheetBox->width() >= window()->StyleSheetBox->sizeHint().width(); },
        testsupport::kPatienceMs))
        << window()->StyleSheetBox->width() << " < " << window()->StyleSheetBox->sizeHint().width();
    // Choosing a sheet starts the rendering by itself. The log is not emptied, so the wait is for
    // the second PDF in all.
    window()->StyleSheetBox->setCurrentIndex(1);
    ASSERT_TRUE(waitForPdf(2)) << log().join(u'\n').toStdString();
    EXPECT_EQ(log().first(), "Genererer XML frå databasen");
    EXPECT_EQ(log().count(QStringLiteral("lese")), 1);
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_NE(window()->PdfFile(), first);
    EXPECT_GE(window()->PdfView->pageCount(), 1);
}

TEST_F(PrintWindow, TheEditorsArticlePrintsAsCommittedOnTheSameCloneWithinASchema) {
    const QString bok = idOf("bok");
    printSelection({idOf("lese")});
    ASSERT_TRUE(waitForPdf(1));
    // The server process number identifies the clone's connection: the same number after the next
    // print means that the session was reused.
    const int pid = window()->Session()->backendPid();
    const QList<TZYLLeksBrimlexStyleSheet> sheets = window()->StyleSheets();
    ASSERT_EQ(sheets.size(), 2);
    EXPECT_EQ(sheets.first().name, "Brimlex A4");
    EXPECT_EQ(sheets.first().type, "XSL-FO");
    EXPECT_TRUE(QFileInfo(sheets.first().href).isAbsolute());
    // The second sheet is chosen so that a kept choice can be told from a box reset to index 0.
    window()->StyleSheetBox->setCurrentIndex(1);
    ASSERT_TRUE(waitForPdf(2));

    // An unsaved change of the editor's session stays out of the print.
    session->execute(QStringLiteral("select zyl_role_admin.enable_roles_for_schema('ZYL_LEKS_BRIMLEX')"));
    // The update stays uncommitted in the editor's session. One affected row proves that there
    // really is a change for the print to leave out; with none, the check on the PDF's text would
    // prove nothing.
    EXPECT_EQ(session->execute(QStringLiteral("update zyl_leks_brimlex.v_lemma set ord = 'ulagra_endring' where lemma_id in "
                                              "(select lemma_id from zyl_leks_brimlex.v_artikkel_lemma "
                                              "where artikkel_id = $1::bigint)"),
                               {BoundValue(bok)})
                  .affectedRows(),
              1);
    // The article editor does not go through a selection of rows. It asks the same handler for
    // this interface and hands over a single article id.
    const zyl::Ref<IZYLLeksBrimlexArticlePrinter> printer =
        zyl::queryInterface<IZYLLeksBrimlexArticlePrinter>(zyl::Ref<IZylOperationHandler>(handler.get()));
    ASSERT_TRUE(printer);
    window()->Log->clear();   // so that only the new run's PDF counts
    printer->PrintArticle(articles->GetDBServices(), articles->Schema(), bok);
    EXPECT_EQ(window()->IdList(), QStringList{bok});
    ASSERT_TRUE(waitForPdf(1));
    EXPECT_EQ(window()->Session()->backendPid(), pid);
    EXPECT_EQ(window()->StyleSheetBox->currentIndex(), 1);
    EXPECT_TRUE(window()->PdfView->text().contains(QStringLiteral("bok")));
    // The clone is a session of its own, and PostgreSQL shows it only what others have committed,
    // so the changed word cannot appear while "bok" does.
    EXPECT_FALSE(window()->PdfView->text().contains(QStringLiteral("ulagra_endring")));
    EXPECT_EQ(messages.texts(), QStringList());
    // Takes back the update, so that the database is left unchanged for the other tests.
    session->rollback();
}

TEST_F(PrintWindow, AnotherSchemaGetsItsOwnCloneAndStyleSheetsWithoutRendering) {
    const zyl::Ref<IZylDBServices> services = articles->GetDBServices();
    const QString bok = idOf("bok");
    struct Step {
        const char* schema;
        QStringList sheets;
        // Whether the server process must differ from that of the step before, not from all
        // earlier ones.
        bool newSession;
    };
    // The second step differs from the first only in the case of the schema's name, and must keep
    // the session. Going to ZYL_TEST_UTSKRIFT and back again must change it both times.
    const Step steps[] = {
        {"ZYL_LEKS_BRIMLEX", {"Brimlex A4 [XSL-FO]", "Brimlex kompakt [XSL-FO]"}, true},
        {"zyl_leks_brimlex", {"Brimlex A4 [XSL-FO]", "Brimlex kompakt [XSL-FO]"}, false},
        {"ZYL_TEST_UTSKRIFT", {"Prøveark [XSL-FO]"}, true},
        {"ZYL_LEKS_BRIMLEX", {"Brimlex A4 [XSL-FO]", "Brimlex kompakt [XSL-FO]"}, true},
    };
    // No server process has number 0, so the first step counts as a new session.
    int pid = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.schema);
        window()->Prepare(services, QString::fromUtf8(step.schema), bok, {});
        QStringList shown;
        for (int i = 0; i < window()->StyleSheetBox->count(); ++i)
            shown << window()->StyleSheetBox->itemText(i);
        EXPECT_EQ(shown, step.sheets);
        EXPECT_EQ(window()->StyleSheetBox->currentIndex(), 0);
        EXPECT_EQ(window()->Session()->backendPid() != pid, step.newSession);
        pid = window()->Session()->backendPid();
        EXPECT_EQ(window()->IdList(), QStringList{bok});
    }
    // Filling and selecting the first sheet renders nothing.
    QCoreApplication::processEvents();
    // The pending events have been handled by now, so a rendering put off to the event loop would
    // have left its traces in the log.
    EXPECT_TRUE(window()->Log->toPlainText().isEmpty());
    EXPECT_FALSE(window()->IsBusy());
    EXPECT_TRUE(window()->PdfFile().isEmpty());
    EXPECT_EQ(messages.texts(), QStringList());
}

// One window goes through three parts: a successful run, two programs that fail, and the deletion
// of the PDF file. The later parts render the XML fetched in the first.
TEST_F(PrintWindow, TheLocalProgramRendersLogsItsFailuresAndLeavesNoInputFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Set before the print, so that the very first rendering goes to the local program.
    window()->CheckBoxLocal->setChecked(true);
    printSelection({idOf("hus")});
    ASSERT_TRUE(waitForPdf(1)) << log().join(u'\n').toStdString();
    // Finds the logged command by its beginning and splits it into seven parts: program, -xml,
    // input, -xsl, sheet, -pdf and output. The values are thus at 2, 4 and 6. The split works only
    // as long as no value holds a blank, since the log shows them bare.
    const QString command = log().filter(QStringLiteral("\"/usr/bin/fop\" -xml ")).value(0);
    const QStringList arguments = QProcess::splitCommand(command);
    ASSERT_EQ(arguments.size(), 7) << command.toStdString();
    EXPECT_EQ(arguments.at(4), window()->StyleSheets().first().href);
    EXPECT_EQ(arguments.at(6), window()->PdfFile());
    EXPECT_FALSE(QFileInfo::exists(arguments.at(2)));
    EXPECT_TRUE(window()->PdfView->text().contains(QStringLiteral("hus")));

    struct Case {
        const char* name;
        QString program;
        QStringList expected;   // among the lines logged
    };
    const QString script = dir.filePath(QStringLiteral("feil.sh"));
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\necho feil\nexit 3\n");
    }
    // A newly written file is not executable, and without this the case would test a program that
    // cannot be started instead of one that fails.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const Case cases[] = {
        {"a failing program", script, {QStringLiteral("feil"), QStringLiteral("Prosessen returnerte med feilkode 3")}},
        {"a missing program", dir.filePath(QStringLiteral("finst_ikkje")),
         {QStringLiteral("Kunne ikkje starte programmet [") + dir.filePath(QStringLiteral("finst_ikkje")) + u']'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window()->EditProgram->setText(c.program);
        // With the input file as the only argument, the logged command has just two parts, and the
        // input's path is part 1 below.
        window()->MemoCommandLine->setPlainText(QStringLiteral("\"%in%\""));
        window()->Log->clear();
        window()->TransformToPDF();
        // Read without waiting: a local run has to be over, with all its lines logged, when
        // TransformToPDF returns.
        const QStringList lines = log();
        for (const QString& line : c.expected)
            EXPECT_TRUE(lines.contains(line)) << line.toStdString() << " in\n" << lines.join(u'\n').toStdString();
        EXPECT_EQ(opened(), 0);
        // The pages of the earlier, successful run must not stay in view after a failure.
        EXPECT_EQ(window()->PdfView->pageCount(), 0);
        // The log was emptied before the run, and the command is the second line logged.
        const QString input = QProcess::splitCommand(lines.at(1)).value(1);
        // Makes sure that a real path was found, because an empty string would also pass as a file
        // that does not exist.
        EXPECT_TRUE(input.startsWith(QDir::tempPath())) << input.toStdString();
        EXPECT_FALSE(QFileInfo::exists(input));
    }

    // The PDF file: a missing one counts as deleted; one that cannot go is reported once.
    const QString pdf = window()->PdfFile();
    // The window has a PDF file name also after a failed run, so there is something to close.
    ASSERT_FALSE(pdf.isEmpty());
    QFile::remove(pdf);
    EXPECT_NO_THROW(window()->ClosePDF());
    EXPECT_TRUE(window()->PdfFile().isEmpty());
    window()->TransformToPDF();   // the missing program again: a new, empty PDF file name
    const QString blocked = window()->PdfFile();
    // The file is replaced by a directory of the same name with another inside it, which cannot be
    // deleted as a file.
    ASSERT_TRUE(QFile::remove(blocked));
    ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral("/innhald")));
    EXPECT_THROW(window()->ClosePDF(), std::exception);
    // The directory is still there, so this passes only if the window let go of the name although
    // the deletion failed.
    EXPECT_NO_THROW(window()->ClosePDF());
    QDir(blocked).removeRecursively();
}

// The style sheets' rows name files of the local instance's style-sheet directory; with
// another instance's directory (ZYL_PGBASE) they are outside every one.
TEST_F(PrintWindow, ASheetOutsideTheStyleSheetDirectoriesStartsNoProgram) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The script does nothing but create this file, so its existence tells whether the program was
    // started, whatever the log says.
    const QString marker = dir.filePath(QStringLiteral("starta"));
    const QString script = dir.filePath(QStringLiteral("fop.sh"));
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\ntouch " + marker.toLocal8Bit() + "\n");
    }
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray base = qgetenv("ZYL_PGBASE");
    qputenv("ZYL_PGBASE", dir.path().toLocal8Bit());
    window()->CheckBoxLocal->setChecked(true);
    window()->EditProgram->setText(script);
    printSelection({idOf("hus")});
    // The href is looked up at each call, and value(0) gives an empty sheet instead of failing
    // while the list has none.
    const auto refused = [&] {
        return log().contains(QStringLiteral("Stilarket [%1] ligg ikkje i stilarkmappa, og blir ikkje brukt")
                                  .arg(window()->StyleSheets().value(0).href));
    };
    // waitForPdf cannot be used, as no PDF is to be opened; the refusal in the log marks the end
    // of the run instead.
    const bool done = QTest::qWaitFor([&] { return !window()->IsBusy() && refused(); }, testsupport::kPatienceMs);
    // Put back before the assertion, so that a failed wait does not leave the changed directory to
    // the tests that follow.
    qputenv("ZYL_PGBASE", base);
    ASSERT_TRUE(done) << log().join(u'\n').toStdString();
    EXPECT_FALSE(QFile::exists(marker));
    // No line names the script, so the command was not even logged.
    EXPECT_TRUE(log().filter(script).isEmpty()) << log().join(u'\n').toStdString();
    EXPECT_EQ(opened(), 0);
    EXPECT_TRUE(window()->PdfFile().isEmpty());

    // Back in its directory the same sheet is used.
    window()->TransformToPDF();
    // Only the directory has changed since the refusal, which shows that neither the sheet nor the
    // script was the reason for it. The script writes no PDF, so the marker is all there is to
    // check.
    EXPECT_TRUE(QFile::exists(marker)) << log().join(u'\n').toStdString();
}

// A second session locks the article table to hold the fetch for as long as the test needs, so
// that nothing depends on how fast the server is.
TEST_F(PrintWindow, ABusyWindowRefusesASecondRequestAndClosingAndCancelsTheFetch) {
    const QString bok = idOf("bok"), lese = idOf("lese");
    session->rollback();   // lets go of the article table
    const std::unique_ptr<platform::Session> locker = testsupport::connectedSession(QStringLiteral("zyltest"));
    // This lock conflicts even with a plain select, so the window's fetch has to wait. It would
    // also wait itself for a transaction that has read the table, which is why the test's own
    // session is rolled back first.
    locker->execute(QStringLiteral("lock table zyl_leks_brimlex.artikkel in access exclusive mode"));
    printSelection({bok});
    ASSERT_TRUE(QTest::qWaitFor([&] { return window()->IsBusy(); }, testsupport::kPatienceMs));
    EXPECT_TRUE(window()->ActionCancel->isEnabled());
    EXPECT_FALSE(window()->StyleSheetBox->isEnabled());

    printSelection({lese});
    // The refused request must not have touched the run in progress: the list still holds the
    // first article.
    EXPECT_EQ(window()->IdList(), QStringList{bok});
    EXPECT_FALSE(window()->close());
    EXPECT_TRUE(window()->isVisible());
    // One message for each refusal, in the order they were provoked: first the second request,
    // then the closing.
    EXPECT_EQ(messages.texts(), (QStringList{QStringLiteral("Ei anna generering er i gong. Vent, eller avbryt genereringa."),
                                             QStringLiteral("Avbryt prosesser før du lukker vindauget")}));

    // The fetch waits for the table on the server, so the cancel has a statement to stop
    // (a cancel that reaches the server before the statement is dropped there).
    const int fetcher = window()->Session()->backendPid();
    // Asked through the locking session, which is free to run statements while the fetch stands
    // still. The answer is true once the server lists the locker among those the fetching process
    // waits for.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return locker->execute(QStringLiteral("select $1 = any(pg_blocking_pids($2))"),
                               {{locker->backendPid(), platform::otInteger}, {fetcher, platform::otInteger}})
            .value(0, 0)
            .toBool();
    }, testsupport::kPatienceMs));
    window()->ActionCancel->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window()->IsBusy(); }, testsupport::kPatienceMs));
    // The two refusals above are still recorded, so the cancelled fetch gives the third message,
    // at index 2.
    ASSERT_EQ(messages.messages().size(), 3);
    EXPECT_EQ(messages.messages().at(2).caption, "Feil i henting av data");
    EXPECT_EQ(opened(), 0);
    // Releases the table. Once the window is idle, closing it is allowed.
    locker->rollback();
    EXPECT_TRUE(window()->close());
}

TEST_F(PrintWindow, SettingsAreKeptFromOneWindowToTheNext) {
    window()->CheckBoxLocal->setChecked(true);
    window()->MemoCommandLine->setPlainText(QStringLiteral("-q -xml \"%in%\" -xsl \"%xsl%\" -pdf \"%out%\""));
    // From here window() belongs to the new handler, so the values checked below must have come
    // through the stored settings.
    handler = zyl::Ref<TZYLLeksBrimlexPrintOperations>(new TZYLLeksBrimlexPrintOperations);
    EXPECT_TRUE(window()->CheckBoxLocal->isChecked());
    // The program was not changed, so it still has its default beside the two values that were.
    EXPECT_EQ(window()->EditProgram->text(), "/usr/bin/fop");
    EXPECT_EQ(window()->MemoCommandLine->toPlainText(), "-q -xml \"%in%\" -xsl \"%xsl%\" -pdf \"%out%\"");
}

} // namespace
