// Reports of the demo dictionary's articles (application 1): the catalogue and its
// menu, what is read once, and runs from the objects to the print preview, with the
// faults of the formats, the sheets, the block and the server.
#include "MetaDataTestSupport.h"

#include "platform/PgResult.h"
#include "schema/F_HTMLPrint.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_Reports.h"
#include "schema/ZYL_TableObjectIterators.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/PreviewCloser.h"
#include "tests/support/Patience.h"

#include <QApplication>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSet>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

namespace {

// The objects a report runs on, and which of the two groups it asked for.
class TestObjects final : public zyl::InterfacedObject, public IZylTableObjectIteratorProvider {
public:
    // The table is kept as a plain pointer and handed on to the iterators, so the metadata that
    // holds it must outlive this object.
    TestObjects(TZylMetaData_Table* table, QStringList ids) : table_(table), ids_(std::move(ids)) {}
    bool queryInterface(const zyl::Guid& iid, void** out) override
    {
        // The provider interface is tried first, and the base class is asked when it does not
        // match.
        return zyl::answerInterfaces<IZylTableObjectIteratorProvider>(this, iid, out)
               || InterfacedObject::queryInterface(iid, out);
    }
    // Builds a new iterator for each call, so a second run starts again at the first object. The
    // flag is recorded but does not change the list: both groups get the same ids.
    zyl::Ref<IZylTableObjectIterator> GetTableObjectIterator(bool allRows) override
    {
        askedForAll << allRows;
        const zyl::Ref<TZylSimpleTableObjectIterator> iterator(new TZylSimpleTableObjectIterator);
        for (const QString& id : ids_)
            iterator->Add(table_, id);
        return iterator;
    }
    // One entry per request in the order they came, so a test sees how often as well as for which
    // group: a run for the marked objects and then one for all leaves {false, true}.
    QList<bool> askedForAll;

private:
    TZylMetaData_Table* table_;
    QStringList ids_;
};

class Reports : public metatest::SessionTest {
protected:
    void SetUp() override
    {
        logOn(QStringLiteral("zyltest"));
        // Each planted report serves a different fault, apart from PRØVE'S, which has a working
        // block and two formats that fail: a sheet name without a sheet row, and PDF. Its
        // apostrophe also takes a quote character through the lookups by report name. The rows
        // must be in place before the metadata is built and the reports are read, as results once
        // read are kept.
        plant(QStringLiteral(R"(
            insert into zyl_metadata.rapport__stylesheet (navn, display_navn, url) values
              ('prove_ukjend_url', 'Ukjend', 'zyl:finst/ikkje.xsl');
            insert into zyl_metadata.rapport__rapport (rapportnavn, tittel, implementasjon) values
              ('PRØVE''S', 'Prøve''s', 'begin [%ResultatObjekt%].resultatbuffer := ''<p>to format</p>''; end;'),
              ('PRØVE_FEIL', 'Feil', 'begin raise exception ''Rapporten feila''; end;'),
              ('PRØVE_BROTEN', 'Broten', 'begin [%ResultatObjekt%].resultatbuffer := ''<artiklar''; end;'),
              ('PRØVE_URL', 'Ukjend URL', 'begin [%ResultatObjekt%].resultatbuffer := ''<artiklar/>''; end;');
            insert into zyl_metadata.rapport__rapport_objekttype (rapportnavn, tabell_id) values
              ('PRØVE''S', 101), ('PRØVE_FEIL', 101), ('PRØVE_BROTEN', 101), ('PRØVE_URL', 101);
            insert into zyl_metadata.rapport__rapport_med_format (rapportnavn, formatnavn, stylesheetnavn) values
              ('PRØVE''S', 'XHTML', 'finst_ikkje'), ('PRØVE''S', 'PDF', null),
              ('PRØVE_FEIL', 'XHTML', null), ('PRØVE_BROTEN', 'XHTML', 'artikkelliste'),
              ('PRØVE_URL', 'XHTML', 'prove_ukjend_url');
        )"));
        build(1);
        ZylSetCurrentMetaData(metaData);
        articles = table(101);
    }

    QString scalar(const QString& sql) { return session->execute(sql).value(0, 0).toString(); }
    // The headwords are pasted into the SQL as they stand, so the caller passes quoted literals
    // such as 'bok', 'lese'. The ids come in headword order. When nothing matches, the aggregate
    // is null, and skipping empty parts turns that into an empty list instead of one empty id.
    QStringList articleIds(const QString& headwords)
    {
        return scalar(QStringLiteral("select string_agg(artikkel_id::text, ',' order by oppslag) "
                                     "from zyl_demo_ordbok.artikkel where oppslag in (%1)")
                          .arg(headwords))
            .split(u',', Qt::SkipEmptyParts);
    }
    // The report entries a menu gets for the table's reports.
    std::unique_ptr<QMenu> reportMenu(const zyl::Ref<IZylTableObjectIteratorProvider>& objects)
    {
        auto menu = std::make_unique<QMenu>();
        // Hidden to begin with, so a test can tell whether adding the entries made the menu
        // visible.
        menu->menuAction()->setVisible(false);
        AddReportActionsToMenu(articles->GetReports(), menu.get(), objects);
        return menu;
    }
    // Finds an entry by its exact caption, double spaces included, and takes the first match. A
    // missing caption is recorded as a failure and gives a null pointer.
    static TZylReportAction* entry(QMenu* menu, const QString& caption)
    {
        for (QAction* action : menu->actions())
            if (action->text() == caption)
                return qobject_cast<TZylReportAction*>(action);
        ADD_FAILURE() << "no entry " << caption.toStdString();
        return nullptr;
    }
    // Counts the server sessions of zyltest in this database, whoever opened them. The tests
    // therefore compare with a count taken before the runs and do not expect zero.
    int userBackends() { return scalar(QStringLiteral("select count(*) from pg_stat_activity where usename = 'zyltest' and datname = current_database()")).toInt(); }

    TZylMetaData_Table* articles = nullptr;
};

TEST_F(Reports, MenuHasAnEntryPerReportAndFormatForTheSelectedAndForAllObjects)
{
    // The list of ids is empty, yet the menu gets its entries: they come from the table's reports,
    // and the objects matter first when a report runs.
    const zyl::Ref<TestObjects> objects(new TestObjects(articles, {}));
    const std::unique_ptr<QMenu> menu = reportMenu(objects);
    EXPECT_TRUE(menu->menuAction()->isVisible());
    const QList<QAction*> actions = menu->actions();
    // Seven pairs of report and format for the marked objects, a separator at index 7, and the
    // same seven for all objects: 7 + 1 + 7 = 15.
    ASSERT_EQ(actions.size(), 15);
    EXPECT_TRUE(actions.at(7)->isSeparator());
    const auto captions = [&](int from, const QString& group) {
        // Seven positions are read and seven different captions are expected, so equal sets also
        // mean that no caption stands twice within a group.
        QSet<QString> texts;
        for (int i = from; i < from + 7; ++i)
            texts << actions.at(i)->text();
        // The server gives the reports in no particular order; a report's formats by their number.
        EXPECT_EQ(texts, (QSet<QString>{
                             "Artikkelliste  [XHTML, artikkelliste]  " + group,
                             "Tal på artiklar  [XHTML, ]  " + group,
                             "Prøve's  [XHTML, finst_ikkje]  " + group,
                             "Prøve's  [PDF, ]  " + group,
                             "Feil  [XHTML, ]  " + group,
                             "Broten  [XHTML, artikkelliste]  " + group,
                             "Ukjend URL  [XHTML, prove_ukjend_url]  " + group,
                         }));
    };
    captions(0, QStringLiteral("(markerte)"));
    captions(8, QStringLiteral("(alle)"));
    EXPECT_FALSE(entry(menu.get(), "Artikkelliste  [XHTML, artikkelliste]  (markerte)")->AllObjects());
    EXPECT_TRUE(entry(menu.get(), "Artikkelliste  [XHTML, artikkelliste]  (alle)")->AllObjects());

    // A second build appends the entries again.
    AddReportActionsToMenu(articles->GetReports(), menu.get(), objects);
    // Twice 15: the second build clears nothing and brings its own separator.
    EXPECT_EQ(menu->actions().size(), 30);

    // The word senses have no reports: the menu stays as it was.
    QMenu senses;
    senses.menuAction()->setVisible(false);
    AddReportActionsToMenu(table(102)->GetReports(), &senses, objects);
    EXPECT_FALSE(senses.menuAction()->isVisible());
    EXPECT_TRUE(senses.actions().isEmpty());
}

TEST_F(Reports, ImplementationsAndStyleSheetsAreReadOnceMissesIncluded)
{
    const zyl::Ref<IZylReportStylesheets> sheets = metaData->GetReports()->GetStylesheets();
    ASSERT_TRUE(sheets);
    // The row is stored as artikkelliste. The lookup ignores case, and the sheet found keeps the
    // spelling it was asked for as its name.
    const zyl::Ref<IZylReportStylesheet> sheet = sheets->FindStylesheet(QStringLiteral("ArtikkelListe"));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->GetName(), "ArtikkelListe");
    EXPECT_EQ(sheet->GetDisplayName(), "Artikkelliste");
    EXPECT_EQ(sheet->GetURL(), "zyl:rapport/artikkelliste.xsl");
    // This miss has to happen before the script below adds the row, because the later lookup of
    // the same name tests that the miss is remembered.
    EXPECT_FALSE(sheets->FindStylesheet(QStringLiteral("ny")));

    zyl::Ref<IZylReport> report;
    const zyl::Ref<IZylReportsForObjectType> reports = articles->GetReports();
    // The server promises no order for the reports, so the one wanted is found by name and not by
    // index.
    for (int i = 0; i < reports->GetCount(); ++i)
        if (reports->GetReport(i)->GetName() == "PRØVE'S")
            report = reports->GetReport(i);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->GetFormats()->GetCount(), 2);
    // This first read is what gets kept. It must stand before the script that changes the block,
    // or the comparison at the end would have the new text on both sides.
    const QString implementation = report->GetImplementation();
    EXPECT_TRUE(implementation.contains("to format"));

    // What the server holds from now on is not asked for again.
    session->executeScript(QStringLiteral(R"(
        update zyl_metadata.rapport__stylesheet set url = 'zyl:anna.xsl' where navn = 'artikkelliste';
        insert into zyl_metadata.rapport__stylesheet (navn, display_navn, url) values ('ny', 'Ny', 'zyl:ny.xsl');
        update zyl_metadata.rapport__rapport set implementasjon = 'begin null; end;' where rapportnavn = 'PRØVE''S';
    )"));
    EXPECT_EQ(sheets->FindStylesheet(QStringLiteral("ArtikkelListe"))->GetURL(), "zyl:rapport/artikkelliste.xsl");
    // The row ny exists by now, so a fresh query would find it. The answer is the earlier miss.
    EXPECT_FALSE(sheets->FindStylesheet(QStringLiteral("ny")));
    EXPECT_EQ(report->GetImplementation(), implementation);
    // Compares the pointers: the table hands out the same reports object again, not an equal copy.
    EXPECT_EQ(articles->GetReports().get(), reports.get());
}

TEST_F(Reports, ARunShowsTheResultOfTheListedObjectsInThePrintPreview)
{
    const QStringList ids = articleIds(QStringLiteral("'bok', 'lese'"));
    ASSERT_EQ(ids.size(), 2);
    const zyl::Ref<TestObjects> objects(new TestObjects(articles, ids));
    const std::unique_ptr<QMenu> menu = reportMenu(objects);
    // Taken before the first run, to compare with once the runs are over.
    const int backends = userBackends();
    // Landscape differs from the printer's usual portrait, so a preview that left its own
    // orientation behind would show in the check after the run.
    ZylHTMLPrinter()->setPageOrientation(QPageLayout::Landscape);
    // It stays in force for the whole test, so its count runs on over the three runs: 1, 2, 3.
    testsupport::PreviewCloser previews;

    entry(menu.get(), "Artikkelliste  [XHTML, artikkelliste]  (markerte)")->trigger();
    EXPECT_EQ(previews.shown, 1);
    EXPECT_EQ(objects->askedForAll, QList<bool>{false});
    const QString document = GetHTMLPrintForm()->HTMLViewer1->toPlainText();
    for (const char* word : {"bok", "substantiv", "lese", "verb"})
        EXPECT_TRUE(document.contains(QString::fromUtf8(word))) << word << "\n" << document.toStdString();
    // The word bokstav contains bok and would satisfy the search above by itself. Its absence
    // shows that the match comes from the listed article.
    EXPECT_FALSE(document.contains("bokstav")) << document.toStdString();
    // The preview's settings do not outlive it.
    EXPECT_EQ(ZylHTMLPrinter()->pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(GetHTMLPrintForm()->PrintMargins.top(), 1);

    // Without a sheet the result is shown as the block wrote it; the second run replaces the first.
    entry(menu.get(), "Tal på artiklar  [XHTML, ]  (alle)")->trigger();
    EXPECT_EQ(previews.shown, 2);
    // The flag differs for the second run, but TestObjects gives the same two ids, which is why
    // the report for all objects also counts 2.
    EXPECT_EQ(objects->askedForAll, (QList<bool>{false, true}));
    EXPECT_EQ(GetHTMLPrintForm()->HTMLViewer1->toPlainText().trimmed(), "Tal på artiklar: 2");

    // No objects: the list is empty and the report still runs.
    const zyl::Ref<TestObjects> none(new TestObjects(articles, {}));
    const std::unique_ptr<QMenu> emptyMenu = reportMenu(none);
    entry(emptyMenu.get(), "Tal på artiklar  [XHTML, ]  (markerte)")->trigger();
    EXPECT_EQ(previews.shown, 3);
    EXPECT_EQ(GetHTMLPrintForm()->HTMLViewer1->toPlainText().trimmed(), "Tal på artiklar: 0");

    // Every run's session is gone afterwards.
    EXPECT_TRUE(QTest::qWaitFor([&] { return userBackends() == backends; }, testsupport::kPatienceMs)) << userBackends() << " " << backends;
    // The test's landscape setting would otherwise stay on the printer for whatever uses it next.
    ZylHTMLPrinter()->setPageOrientation(QPageLayout::Portrait);
}

TEST_F(Reports, FaultsComeWithTheirTextAndNoPreview)
{
    const zyl::Ref<TestObjects> objects(new TestObjects(articles, articleIds(QStringLiteral("'bok'"))));
    const std::unique_ptr<QMenu> menu = reportMenu(objects);
    testsupport::PreviewCloser previews;
    const int backends = userBackends();
    // The cases follow a run through its stages: a format that is not supported, a sheet that is
    // not found, a block that raises, a result that is not XML, and a URL the server does not
    // know.
    const struct {
        const char* entry;
        QString error;
    } cases[] = {
        {"Prøve's  [PDF, ]  (markerte)",
         QStringLiteral("Rapportsystemet er ikke ferdig i denne versjonen av applikasjonen, formatet: PDF er ennå ikke "
                        "støttet. Muligens hjelper det å oppgradere til nyere versjon av applikasjonen.")},
        {"Prøve's  [XHTML, finst_ikkje]  (markerte)",
         QStringLiteral("Intern feil, fant ikke stylesheet for denne rapporten: finst_ikkje")},
        {"Feil  [XHTML, ]  (markerte)", QStringLiteral("Rapporten feila")},
        {"Broten  [XHTML, artikkelliste]  (markerte)", QStringLiteral("error parsing XML document")},
        {"Ukjend URL  [XHTML, prove_ukjend_url]  (markerte)",
         QStringLiteral("Fant ikke stilark med URL: zyl:finst/ikkje.xsl")},
    };
    for (const auto& c : cases) {
        // RunReport is called directly instead of triggering the action, so that the exception
        // reaches messageOf. Qt does not support exceptions thrown through its signal handling.
        const QString message = metatest::messageOf([&] { RunReport(entry(menu.get(), QString::fromUtf8(c.entry))); });
        // Looks for the text within the message, as a server error can carry more around it.
        EXPECT_TRUE(message.contains(c.error)) << c.entry << ": " << message.toStdString();
    }

    EXPECT_EQ(previews.shown, 0);
    // The server may drop a session slightly after the client has closed it, so the count is
    // polled until it is back where it was. Failed runs must give up their sessions just as
    // successful ones do.
    EXPECT_TRUE(QTest::qWaitFor([&] { return userBackends() == backends; }, testsupport::kPatienceMs)) << userBackends() << " " << backends;
    // The planted rows are still there: each failure undid only itself.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from zyl_metadata.rapport__rapport where rapportnavn like 'PRØVE%'")), "4");
}

} // namespace
