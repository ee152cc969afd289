// The report viewer on the demo reports as DEMO: the pages an owner and another see, the
// runs and their outputs, the search form's values as a run's generation data, running,
// copying and scheduling a run, and a new report. What the viewer leaves in its
// transaction is rolled back; a test that saves restores the run it saved.
#include "foundation/L1DebugWindow.h"
#include "foundation/ZylDataSetThread.h"
#include "foundation/ZylInspector.h"
#include "platform/DataSet.h"
#include "platform/Exception.h"
#include "platform/Field.h"
#include "platform/HtmlFormView.h"
#include "platform/PdfView.h"
#include "platform/PgResult.h"
#include "platform/Session.h"
#include "schema/ZYL_DoaMetaController.h"
#include "schema/ZYL_MetaDataField.h"
#include "schema/ZYL_QueryInspector.h"
#include "schema/ZYL_QuerySystem.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "tests/support/AfterIdle.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RecordingTraceServer.h"
#include "tests/support/TestSession.h"
#include "viewers/common/ZYL_RecordActions.h"
#include "viewers/common/tests/ViewerFixture.h"
#include "viewers/reports/ZYLP_InitZYLRapport.h"
#include "viewers/reports/ZYLP_StaticLinkZYLRapport.h"
#include "viewers/reports/ZYLV_FormZYLRapportNesteTidspunktHjelper.h"
#include "viewers/reports/ZYLV_FrameZYLRapport.h"
#include "viewers/reports/ZYLV_FrameZYLRapportGenerationData.h"
#include "viewers/reports/ZYLV_RapportTabsheet.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

#include <memory>

namespace {

using testsupport::afterIdle;

// The generation data stored for run 1, "Substantiv og verb", compared as text with what the
// database holds and written back after a test has saved other data. Each choice is one value
// inside the input of its name, so the two ordklasse choices share an input. A field left empty
// has no input: the form shows grunnform as empty though it is not mentioned here.
const QString kSubstAndVerb = QStringLiteral(
    "<data formtype=\"html\"><form number=\"0\"><input name=\"ordklasse\"><value>subst</value><value>verb</value></input>"
    "<input name=\"format\"><value>tekst</value></input></form></data>");

// Each test starts with report 1 in the viewer and a second database session beside it. The viewer
// works in its own transaction, so what the second session reads tells whether a change was
// committed or is only pending.
class ReportViewer : public viewertest::BrowsedViewerFixture<TZYLRapport> {
protected:
    ReportViewer()
        : BrowsedViewerFixture({zylrapport::InitializePackage, zylrapport::LinkPackage, zylrapport::FinalizePackage}) {}

    void SetUp() override {
        second = testsupport::connectedSessionWithLockTimeout(QStringLiteral("demo"));
        BrowsedViewerFixture::SetUp();
        // A fatal assertion leaves only the function it stands in, so a failed base set-up comes
        // back here like a successful one. Without this check the viewer would be used before it
        // exists.
        if (HasFatalFailure())
            return;
        browseTable("V_ZYLRPT_RAPPORT", "ZYLRPT", "TITTEL");
        viewer->ShowObject(QStringLiteral("1"), {});
    }
    // Also runs after a set-up that stopped half-way, hence the tests of both pointers. The
    // viewer's pending changes are rolled back while its definition and session still exist,
    // before the window and the base's parts go.
    void TearDown() override {
        if (viewer)
            viewer->Definition()->session()->rollback();
        closeWindow();
        if (second)
            second->rollback();
        BrowsedViewerFixture::TearDown();
    }
    // Gives the first column of the first row as the second session sees it. The text is taken out
    // before the rollback, which ends the transaction the query began, so no lock or old view of
    // the data stays between two calls.
    QString committed(const QString& sql) {
        const QString text = second->execute(sql).text(0, 0);
        second->rollback();
        return text;
    }
    // The run of that title made current.
    void showRun(const char* title) {
        // The assertion ends this helper only: after a title that is not found the calling test
        // goes on with the run that was current before.
        ASSERT_TRUE(viewer->Runs()->locate(QStringLiteral("TITTEL"), QString::fromUtf8(title))) << title;
    }
    QString runField(const char* field) const { return viewer->Runs()->fieldByName(QString::fromLatin1(field))->asString(); }
    // Walks the viewer's own data set and so moves its current run. Afterwards the first run is
    // current, whichever it was before; a test that needs another one calls showRun again.
    QStringList runTitles() const {
        QStringList titles;
        platform::DataSet* runs = viewer->Runs();
        for (runs->first(); !runs->eof(); runs->next())
            titles << runs->fieldByName(QStringLiteral("TITTEL"))->asString();
        runs->first();
        return titles;
    }
    // The captions of the shown run pages.
    QStringList visibleRunPages() const {
        // A hidden page keeps its place and index in the tab widget, so the pages have to be asked
        // one by one; their count says nothing about what the user sees.
        QStringList captions;
        for (int i = 0; i < viewer->RunPages()->count(); ++i)
            if (viewer->RunPages()->isTabVisible(i))
                captions << viewer->RunPages()->tabText(i);
        return captions;
    }
    // Searches all output tabs, hidden ones too, and gives null for an unknown caption. The casts
    // to the memo or PDF class in the tests rely on the caption belonging to a tab of that class.
    TZYLRapportTabsheet* tab(const char* caption) const {
        for (TZYLRapportTabsheet* t : viewer->OutputTabs())
            if (t->Caption() == QString::fromLatin1(caption))
                return t;
        return nullptr;
    }
    // Looks again and again, through afterIdle, until the action has the wanted state or
    // kPatienceMs is over. Waiting for a disabled action ends at the first look that finds it so;
    // it does not prove that the action stays disabled.
    void waitEnabled(QAction* action, bool enabled = true) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return afterIdle([&] { return action->isEnabled() == enabled; }); }, testsupport::kPatienceMs))
            << action->text().toStdString();
    }

    // Sees only what the viewer has committed. Its own changes need a commit of their own, since
    // TearDown rolls back whatever is left.
    std::unique_ptr<platform::Session> second;
};

// The PDF tab renders its pages again when the user has moved or sized the tab's own
// window, or another one while the tab's is maximised.
TEST_F(ReportViewer, ThePdfTabRendersAgainAfterItsWindowWasMovedOrSized) {
    showRun("Alle ordklassar (PDF)");
    auto* pdf = static_cast<TZYLRapportTabsheetPDF*>(tab("PDF"));
    viewer->RunPages()->setCurrentWidget(pdf);
    // The viewer's own page in front in its shown window.
    for (QWidget* inner = pdf; inner->parentWidget(); inner = inner->parentWidget())
        if (auto* stack = qobject_cast<QStackedWidget*>(inner->parentWidget()))
            stack->setCurrentWidget(inner);
    // The loop above has brought every stacked page that holds the tab to the front, from the
    // inside out, so showing the window now makes the tab itself visible.
    window->show();
    // Null until the view exists and has a label with a page. Looked up at each call instead of
    // kept, so that no label replaced by a later rendering is used.
    const auto page = [&] { return pdf->View() ? pdf->View()->widget()->findChild<QLabel*>() : nullptr; };
    ASSERT_TRUE(QTest::qWaitFor([&] { return page() != nullptr; }, testsupport::kPatienceMs));
    // A pixmap's cache key changes with its content, so a new rendering is noticed even when it
    // looks the same and has the same size. The key is read right after the notice: the rendering
    // has to happen within the call, not later from the event loop.
    const auto renderedAgain = [&](QObject* moved) {
        const qint64 before = page()->pixmap().cacheKey();
        ZYLFdmMain->NotifyExitSizeMove(moved);
        return page()->pixmap().cacheKey() != before;
    };
    QWidget elsewhere;
    // The tab's window is not maximised yet, so the move of a foreign window must leave the pages
    // alone. The same notice counts below, once the window is maximised.
    EXPECT_FALSE(renderedAgain(&elsewhere));
    EXPECT_TRUE(renderedAgain(window.data()));
    window->showMaximized();
    EXPECT_TRUE(renderedAgain(&elsewhere));
}

TEST_F(ReportViewer, ShowsTheDefinitionTheRunsAndTheirOutputs) {
    QTabWidget* pages = viewer->DefinitionPages();
    EXPECT_EQ(pages->tabText(pages->currentIndex()), QStringLiteral("Administrasjon"));
    // DEMO owns report 1 and sees every definition page. Report 2, further down, is the
    // counterpart with two pages hidden.
    for (int i = 0; i < pages->count(); ++i)
        EXPECT_TRUE(pages->isTabVisible(i)) << pages->tabText(i).toStdString();
    EXPECT_EQ(viewer->findChild<QLineEdit*>(QStringLiteral("ed_prosedyre"))->text(),
              QStringLiteral("zylrpt_rapportar.lemma_per_ordklasse"));
    EXPECT_EQ(viewer->findChild<QComboBox*>(QStringLiteral("ed_skjemaformat"))->currentText(), QStringLiteral("html"));
    EXPECT_FALSE(viewer->findChild<QCheckBox*>(QStringLiteral("cb_epostmelding"))->isChecked());
    // Reading the titles leaves the first run current, so the loop below begins with the run
    // already shown.
    EXPECT_EQ(runTitles(), QStringList({QStringLiteral("Månadleg oversikt"), QStringLiteral("Substantiv og verb"),
                                        QStringLiteral("Alle ordklassar (PDF)")}));

    // Every demo run shown as it was stored: nothing to save.
    for (const char* title : {"Månadleg oversikt", "Alle ordklassar (PDF)", "Substantiv og verb"}) {
        SCOPED_TRACE(title);
        showRun(title);
        // Filling the search form from the stored data must not write a differently built text
        // back into the record; that would show up here as something to save. The loop ends on
        // "Substantiv og verb", whose form is read next.
        waitEnabled(viewer->RecordActions()->SaveAction, false);
        EXPECT_FALSE(viewer->RecordActions()->UndoAction->isEnabled());
    }
    // One entry per choice, the name repeated for each, and an empty text field as a name with
    // nothing after the equals sign.
    EXPECT_EQ(viewer->SearchForm()->formData(0),
              QStringList({QStringLiteral("ordklasse=subst"), QStringLiteral("ordklasse=verb"), QStringLiteral("grunnform="),
                           QStringLiteral("format=tekst")}));
    // The run's access list is read while its page is in front, or while it holds an edit.
    platform::DataSet* runAccess = viewer->RunAccess();
    EXPECT_FALSE(runAccess->isActive());
    viewer->RunPages()->setCurrentIndex(1);
    ASSERT_TRUE(runAccess->isActive());
    // The new row is an edit in progress, which closing the data set would lose. After the cancel
    // the set is still open, because only a change of page decides about it: hence the step to
    // page 1 and back to 0 before it is expected closed.
    runAccess->append();
    viewer->RunPages()->setCurrentIndex(0);
    EXPECT_TRUE(runAccess->isActive()) << "an edit keeps it";
    runAccess->cancel();
    viewer->RunPages()->setCurrentIndex(1);
    viewer->RunPages()->setCurrentIndex(0);
    EXPECT_FALSE(runAccess->isActive());
    EXPECT_EQ(visibleRunPages(), QStringList({QStringLiteral("Søkjeskjema"), QStringLiteral("Administrasjon"),
                                              QStringLiteral("Tekst"), QStringLiteral("XML"), QStringLiteral("HTML")}));
    // An output tab loads when it comes to the front, once per run.
    EXPECT_FALSE(tab("Tekst")->Loaded());
    viewer->RunPages()->setCurrentWidget(tab("Tekst"));
    ASSERT_TRUE(tab("Tekst")->Loaded());
    const QString text = static_cast<TZYLRapportTabsheetMemo*>(tab("Tekst"))->Memo()->toPlainText();
    // The anchors pin the whole text, so an extra line fails. The counts are left open, as they
    // follow the demo data.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\Asubst: \\d+\\nverb: \\d+\\n\\z")).match(text).hasMatch()) << text.toStdString();
    viewer->RunPages()->setCurrentWidget(tab("XML"));
    EXPECT_EQ(tab("XML")->MimeType(), QStringLiteral("application/xml"));
    viewer->RunPages()->setCurrentWidget(tab("Tekst"));
    // The tab has come to the front a second time, and asking for the same run again does nothing
    // and answers false.
    EXPECT_FALSE(tab("Tekst")->Load(tab("Tekst")->RunId())) << "loaded already";

    // The PDF run: its file goes when another run shows, even when it vanished before.
    showRun("Alle ordklassar (PDF)");
    EXPECT_EQ(visibleRunPages(), QStringList({QStringLiteral("Søkjeskjema"), QStringLiteral("Administrasjon"),
                                              QStringLiteral("PDF")}));
    auto* pdf = static_cast<TZYLRapportTabsheetPDF*>(tab("PDF"));
    viewer->RunPages()->setCurrentWidget(pdf);
    ASSERT_FALSE(pdf->FileName().isEmpty());
    EXPECT_EQ(pdf->View()->pageCount(), 1);
    // Kept here because the tab's own file name changes with the next run, and the old file has to
    // be looked for after that.
    const QString first = pdf->FileName();
    showRun("Substantiv og verb");
    EXPECT_FALSE(QFile::exists(first));
    showRun("Alle ordklassar (PDF)");
    viewer->RunPages()->setCurrentWidget(pdf);
    // Taken away behind the viewer's back. Showing the next run then has nothing to delete, but
    // must neither throw nor keep the old name.
    ASSERT_TRUE(QFile::remove(pdf->FileName()));
    EXPECT_NO_THROW(showRun("Månadleg oversikt"));
    EXPECT_TRUE(pdf->FileName().isEmpty());
    EXPECT_EQ(visibleRunPages(), QStringList({QStringLiteral("Søkjeskjema"), QStringLiteral("Administrasjon")}));

    // Data that is no XML leaves the form's defaults.
    viewer->Runs()->edit();
    viewer->Runs()->fieldByName(QStringLiteral("GENERERINGSDATA"))->setValue(QStringLiteral("ikkje <xml"));
    viewer->ShowSearchForm();
    // A list without any choice gives no entry at all, so ordklasse is missing here, while the
    // empty text field is still listed and format has its default.
    EXPECT_EQ(viewer->SearchForm()->formData(0), QStringList({QStringLiteral("grunnform="), QStringLiteral("format=tekst")}));
    // Drops the unreadable data before another report is shown; a pending edit would otherwise
    // still be open on this run.
    viewer->Runs()->cancel();

    // KARI's report, shared with DEMO: neither of the owner's pages; its run has a page only.
    viewer->ShowObject(QStringLiteral("2"), {});
    EXPECT_FALSE(pages->isTabVisible(1));
    EXPECT_FALSE(pages->isTabVisible(2));
    EXPECT_EQ(visibleRunPages(), QStringList({QStringLiteral("Søkjeskjema"), QStringLiteral("Administrasjon"),
                                              QStringLiteral("HTML")}));
    waitEnabled(viewer->RecordActions()->SaveAction, false);

    // No such report: said once, an empty viewer, all outputs hidden; an id that is no
    // number: the conversion error naming it.
    testsupport::MessageRecorder gone;
    viewer->ShowObject(QStringLiteral("999999"), {});
    // Comparing the whole list also proves that the message came once and that no other came with
    // it.
    EXPECT_EQ(gone.texts(), QStringList{QStringLiteral("Objektet finst ikkje lenger.")});
    EXPECT_TRUE(viewer->Definition()->isEmpty());
    EXPECT_EQ(visibleRunPages(), QStringList({QStringLiteral("Søkjeskjema"), QStringLiteral("Administrasjon")}));
    try {
        // The text begins with a valid number, so all of it has to be converted. Reading just the
        // leading 1 would show report 1 without an error.
        viewer->ShowObject(QStringLiteral("1 or 1=1"), {});
        ADD_FAILURE() << "no conversion error";
    } catch (const platform::Exception& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("1 or 1=1"))) << e.message().toStdString();
    }
}

// "Skjemaformat" is a look-up that can be cleared: its empty first item stores null.
TEST_F(ReportViewer, TheFormFormatIsChosenAndClearedToNull) {
    auto* format = viewer->findChild<QComboBox*>(QStringLiteral("ed_skjemaformat"));
    ASSERT_TRUE(format);
    ASSERT_EQ(format->count(), 3);
    EXPECT_EQ(format->itemText(0), QString());
    // Setting the index from code does not send activated, which Qt keeps for a choice made by the
    // user, so it is sent by hand. An empty text finds the empty item 0.
    const auto choose = [&](const QString& text) {
        const int index = format->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        format->setCurrentIndex(index);
        emit format->activated(index);
    };
    // This test commits a changed format of a report the other tests read too. The guard puts html
    // back however the body is left, also after a failed assertion, and commits because TearDown
    // rolls the second session back.
    const auto restore = qScopeGuard([&] {
        second->execute(QStringLiteral("update zylrpt.v_zylrpt_rapport set skjemaformat = 'html' where rapport_id = 1"));
        second->commit();
    });
    platform::Field* stored = viewer->Definition()->fieldByName(QStringLiteral("SKJEMAFORMAT"));
    choose(QStringLiteral("ingen"));
    EXPECT_EQ(stored->asString(), QStringLiteral("ingen"));
    choose(QString());
    EXPECT_TRUE(stored->isNull());
    waitEnabled(viewer->RecordActions()->SaveAction);
    viewer->RecordActions()->SaveAction->trigger();
    // The coalesce gives null a text of its own, so that an empty string stored by mistake would
    // not pass for it.
    EXPECT_EQ(committed(QStringLiteral("select coalesce(skjemaformat, '(null)') from zylrpt.v_zylrpt_rapport where rapport_id = 1")),
              QStringLiteral("(null)"));
    // Shown again, the cleared format is the empty item.
    viewer->ShowObject(QStringLiteral("1"), {});
    // Index 0, not -1: null has to select the empty item instead of leaving the box without a
    // choice.
    EXPECT_EQ(format->currentIndex(), 0);
}

TEST_F(ReportViewer, AChangedFormIsSavedAsTheRunsDataAndRunsAndCopiesShowTheirOutputs) {
    showRun("Substantiv og verb");
    viewer->RunPages()->setCurrentWidget(tab("Tekst"));
    viewer->SearchForm()->setFormData(0, {QStringLiteral("ordklasse=subst"), QStringLiteral("ordklasse=adj"),
                                          QStringLiteral("ordklasse=verb"), QStringLiteral("format=tekst")});
    // The form's change is noticed by the viewer during this wait; the record's data is compared
    // only afterwards.
    waitEnabled(viewer->RecordActions()->SaveAction);
    // Built from what the form gives back, not from the list set above, so the expected text
    // follows the form's own order of the choices. The outer list holds one entry per form, here
    // form 0 alone.
    const QString threeClasses =
        zylrapport::BuildGenerationData(QStringLiteral("html"), {viewer->SearchForm()->formData(0)});
    EXPECT_EQ(runField("GENERERINGSDATA"), threeClasses);

    // Run: the tab shows the new documents and the run's row its new end at once.
    viewer->RunAction->trigger();
    const QString text = static_cast<TZYLRapportTabsheetMemo*>(tab("Tekst"))->Memo()->toPlainText();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\Aadj: \\d+\\nsubst: \\d+\\nverb: \\d+\\n\\z")).match(text).hasMatch())
        << text.toStdString();
    EXPECT_FALSE(runField("GENERERING_SLUTT").isEmpty());
    // The row read again: its end as the viewer's own transaction holds it.
    EXPECT_EQ(viewer->Runs()->fieldByName(QStringLiteral("GENERERING_SLUTT"))->asDateTime(),
              QDateTime::fromString(viewer->Definition()
                                        ->session()
                                        ->execute(QStringLiteral("select to_char(generering_slutt, 'YYYY-MM-DD\"T\"HH24:MI:SS') "
                                                                 "from zylrpt.v_zylrpt_generert where rapport_gen_id = 1"))
                                        .text(0, 0),
                                    Qt::ISODate));
    // Running the report has not committed anything: the second session still reads the two
    // classes stored before.
    EXPECT_EQ(committed(QStringLiteral("select genereringsdata from zylrpt.v_zylrpt_generert where rapport_gen_id = 1")),
              kSubstAndVerb);

    // Copy and run: a new run, focused, with its outputs and the search form in front.
    const int runs = viewer->Runs()->recordCount();
    viewer->CopyAndRunAction->trigger();
    EXPECT_EQ(viewer->Runs()->recordCount(), runs + 1);
    // The source was run 1, so another id shows that the copy has become current. The data and the
    // end checked next are therefore the copy's.
    EXPECT_NE(runField("RAPPORT_GEN_ID"), QStringLiteral("1"));
    EXPECT_EQ(runField("GENERERINGSDATA"), threeClasses);
    EXPECT_FALSE(runField("GENERERING_SLUTT").isEmpty());
    // The text tab was in front until now; copying goes back to the search form.
    EXPECT_EQ(viewer->RunPages()->currentIndex(), 0);
    EXPECT_TRUE(visibleRunPages().contains(QStringLiteral("Tekst")));

    // A new run: traced, an empty form, no e-mail, the owner from the server after the post.
    testsupport::RecordingServer server{2};
    testsupport::ProgramTraceTo traced{server};
    ASSERT_TRUE(L1DebugWindow().Active());
    viewer->Runs()->append();
    // Other lines may come first: waited for by what they say.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !server.received(0).filter(QStringLiteral("NewRecord")).isEmpty(); }, testsupport::kPatienceMs));
    // The wait above is content with one line or more. This comparison demands exactly one.
    EXPECT_EQ(server.received(0).filter(QStringLiteral("NewRecord")),
              QStringList({QStringLiteral("Print|I  OracleDataSetGenererteRapporarNewRecord")}));
    // The three classes of the run shown before must not remain in the new run's form.
    EXPECT_EQ(viewer->SearchForm()->formData(0), QStringList({QStringLiteral("grunnform="), QStringLiteral("format=tekst")}));
    EXPECT_EQ(runField("EPOSTMELDING"), QStringLiteral("0"));
    viewer->Runs()->fieldByName(QStringLiteral("TITTEL"))->setValue(QStringLiteral("Ny køyring"));
    // The owner is not set by the test; it is there after the post has sent the row to the server.
    // The data saved with it holds only the default format, since the empty grunnform gets no
    // input.
    viewer->Runs()->post();
    EXPECT_EQ(runField("EIGAR"), QStringLiteral("DEMO"));
    EXPECT_EQ(runField("GENERERINGSDATA"), QStringLiteral("<data formtype=\"html\"><form number=\"0\"><input name=\"format\">"
                                                          "<value>tekst</value></input></form></data>"));

    // Saved: another session sees the three classes.
    viewer->RecordActions()->SaveAction->trigger();
    EXPECT_EQ(committed(QStringLiteral("select genereringsdata from zylrpt.v_zylrpt_generert where rapport_gen_id = 1")),
              threeClasses);
    // The XML has double quotes only, so it can stand between single quotes in the statement as it
    // is.
    second->execute(QStringLiteral("update zylrpt.v_zylrpt_generert set genereringsdata = '%1' where rapport_gen_id = 1")
                        .arg(kSubstAndVerb));
    // The stored outputs were made for three classes. Running again after the data is restored
    // makes them fit the two classes the other tests expect.
    second->execute(QStringLiteral("select zylrpt_public.kjor_rapport(1)"));
    // Removes the copy and "Ny køyring". The limit takes for granted that the demo runs have ids
    // up to 10 and new ones higher ids.
    second->execute(QStringLiteral("delete from zylrpt.v_zylrpt_generert where rapport_id = 1 and rapport_gen_id > 10"));
    second->commit();
}

TEST_F(ReportViewer, ThePeriodFollowsRepeatAndSetsTheScheduleAndAStart) {
    showRun("Månadleg oversikt");
    auto* repeat = viewer->findChild<QCheckBox*>(QStringLiteral("cb_gen_repeter"));
    EXPECT_TRUE(repeat->isChecked());
    EXPECT_TRUE(viewer->PeriodAction->isEnabled());
    // A click, unlike setting the state from code, also sends the signal of a user's click. The
    // second one brings back the stored setting.
    repeat->click();
    EXPECT_FALSE(viewer->PeriodAction->isEnabled());
    repeat->click();
    EXPECT_TRUE(viewer->PeriodAction->isEnabled());
    // Kept from before the dialog, to show that accepting it untouched changes neither value.
    const QString schedule = runField("NESTE_AUTOSTART");
    const QString start = runField("AUTOSTART");

    QStringList shown;
    // Set up before the action is triggered, since the trigger returns only when the modal dialog
    // has closed. What the dialog shows is gathered in a list and compared after that.
    testsupport::inNextModal([&](QWidget* widget) {
        auto* dialog = qobject_cast<TFormZYLVRapportNextTimeHelper*>(widget);
        ASSERT_TRUE(dialog);
        shown << QString::number(dialog->MonthlyRadio->isChecked()) << QString::number(dialog->WeekRadio->isChecked())
              << dialog->WeekBox->currentText() << dialog->WeekdayBox->currentText()
              << dialog->TimeEdit->time().toString(QStringLiteral("HH:mm:ss"));
        dialog->accept();
    });
    viewer->PeriodAction->trigger();
    EXPECT_EQ(shown, QStringList({QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("Siste veke"), QStringLiteral("Fredag"),
                                  QStringLiteral("07:00:00")}));
    // The stored schedule was read into the controls and built again from them: last Friday of the
    // month at seven has to give the very same text.
    EXPECT_EQ(runField("NESTE_AUTOSTART"), schedule);
    EXPECT_EQ(runField("AUTOSTART"), start) << "a set start stays";

    // A run without a start gets the server's next time.
    showRun("Substantiv og verb");
    viewer->findChild<QCheckBox*>(QStringLiteral("cb_gen_repeter"))->click();
    ASSERT_TRUE(viewer->PeriodAction->isEnabled());
    testsupport::inNextModal([](QWidget* widget) {
        auto* dialog = qobject_cast<TFormZYLVRapportNextTimeHelper*>(widget);
        dialog->DailyRadio->setChecked(true);
        // 6:30 is 6 * 3600 + 30 * 60 = 23400 seconds, the number in the schedules expected below.
        dialog->TimeEdit->setTime(QTime(6, 30));
        dialog->accept();
    });
    viewer->PeriodAction->trigger();
    // Asked in the viewer's own session, where PostgreSQL keeps localtimestamp at the start of the
    // transaction, so the answer does not drift from one reckoned earlier in it. The precision 0
    // drops the fraction, which the format compared below does not have either.
    const QString expected = viewer->Runs()->session()->execute(
        QStringLiteral("select zylrpt_dato.neste_dato(localtimestamp(0), zylrpt_dato.parameter_til_xml(0, 23400, 5, 1, 5, 1))"))
                                 .text(0, 0);
    EXPECT_EQ(runField("NESTE_AUTOSTART"),
              viewer->Runs()->session()->execute(QStringLiteral("select zylrpt_dato.parameter_til_xml(0, 23400, 5, 1, 5, 1)")).text(0, 0));
    EXPECT_EQ(viewer->Runs()->fieldByName(QStringLiteral("AUTOSTART"))->asDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
              expected);
}

TEST_F(ReportViewer, ANewReportIsTheCallersUntilUndone) {
    waitEnabled(viewer->RecordActions()->NewAction);
    viewer->RecordActions()->NewAction->trigger();
    EXPECT_EQ(viewer->Definition()->fieldByName(QStringLiteral("TITTEL"))->asString(), QStringLiteral("Ny rapport"));
    // A new report has its owner at once, and with it the owner's pages; a new run gets its owner
    // only with the post.
    EXPECT_EQ(viewer->Definition()->fieldByName(QStringLiteral("EIGAR"))->asString(), QStringLiteral("DEMO"));
    EXPECT_TRUE(viewer->DefinitionPages()->isTabVisible(2));
    // Taken before the undo, which leaves the viewer empty and without a record to ask.
    const QString id = viewer->CurrentObjectID();
    waitEnabled(viewer->RecordActions()->UndoAction);
    viewer->RecordActions()->UndoAction->trigger();
    EXPECT_TRUE(viewer->Definition()->isEmpty());
    EXPECT_EQ(committed(QStringLiteral("select count(*) from zylrpt.v_zylrpt_rapport where rapport_id = %1").arg(id)),
              QStringLiteral("0"));
}

} // namespace
