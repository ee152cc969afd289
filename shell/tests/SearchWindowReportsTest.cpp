// The search window's reports, report-service items, Info page, column chooser and group
// panel on the demo dictionary (application 1), with a viewer of the test's own on the
// articles so that the window has its viewer page.
#include "foundation/L1Utils.h"
#include "foundation/ZYL_Basis.h"
#include "foundation/ZylDataSetThread.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "foundation/ZylGridGroupPanel.h"
#include "platform/DataSet.h"
#include "platform/Exception.h"
#include "platform/Field.h"
#include "platform/PgResult.h"
#include "platform/Session.h"
#include "schema/F_HTMLPrint.h"
#include "schema/Fra_ObjectViewer.h"
#include "schema/Fra_ObjectViewerClass.h"
#include "schema/ZYL_DoaMetaController.h"
#include "schema/ZYL_MetaData.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_Reports.h"
#include "schema/ZYL_TableObjects.h"
#include "schema/ZYL_QueryInterfaces.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/Forms/Fra_ApplicationInfo.h"
#include "shell/Forms/ZYLF_FObjektRedigering.h"
#include "shell/Units/ZYLF_UViewerDefinitions.h"
#include "shell/Units/ZYL_DynamicLoadViewers_Imp.h"
#include "shell/Units/ZYL_ListQuery.h"
#include "shell/Units/Zyl_StandardBrowseImplementation.h"
#include "shell/tests/StoredTestList.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"
#include "tests/support/PreviewCloser.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QUrl>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <functional>

namespace {

// A stored list of the articles with the query kind and text given.
zyl::Ref<IZylDBList> reportsArticleList(int listId, const QString& query, int kind) {
    // 101 is the articles' table ID, the same number as in the rows SetUp inserts for the viewer
    // and in the calls the report service records.
    return zyl::Ref<IZylDBList>(new listtest::StoredTestList(listId, 101, query, kind, QStringLiteral("Artikkelliste")));
}

// The articles' viewer: remembers what it was asked to show.
class ArticleViewer final : public TZylObjectViewerFrame {
public:
    // The same text as the viewer_id in SetUp's inserts; the two must be changed together.
    static constexpr const char* ViewerClassName = "TZylTestArticleViewer";
    ArticleViewer(QObject* owner, TZYL_MetaController* metaController, int tableId)
        : TZylObjectViewerFrame(owner, metaController, tableId) {}
    void ShowObject(const QString& objectId, const zyl::Ref<IZYLObjectViewerArgument>&) override {
        shown << objectId;
    }
    // Each call adds an entry, so a test can check both which object came last and that no further
    // one was shown.
    QStringList shown;
};

// Records the report service's calls.
class TestReportService final : public zyl::InterfacedObject, public IZylReportService {
public:
    bool queryInterface(const zyl::Guid& iid, void** out) override {
        return zyl::answerInterfaces<IZylReportService>(this, iid, out) || zyl::InterfacedObject::queryInterface(iid, out);
    }
    void EditReportTemplates(int applicationId, TZylMetaData_Table* table, const QString& ids,
                             TZYL_MetaController*) override {
        // The ids, or the statement standing in for them, follow the prefix unaltered. A test can
        // therefore cut off "edit 1 101: " and run the rest as SQL.
        calls << QStringLiteral("edit %1 %2: ").arg(applicationId).arg(table->TableID()) + ids;
    }
    void ExecuteReport(int applicationId, TZylMetaData_Table* table, const QString& ids, TZYL_MetaController*) override {
        calls << QStringLiteral("run %1 %2: ").arg(applicationId).arg(table->TableID()) + ids;
    }
    void OpenReport(const QString&, int, TZylMetaData_Table*, const QString&, TZYL_MetaController*) override {}
    void RunReport(const QString&, int, TZylMetaData_Table*, const QString&, TZYL_MetaController*) override {}
    QStringList calls;
};

// Takes the addresses the desktop would open.
class LinkCatcher : public QObject {
    Q_OBJECT
public:
    // Qt calls the handler by its name, which is why open has to be invokable and the class needs
    // Q_OBJECT.
    LinkCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    // The handler holds for the whole program, so https is given back when the object goes;
    // otherwise links in later tests would still be directed here.
    ~LinkCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    Q_INVOKABLE void open(const QUrl& url) { opened << url; }
    QList<QUrl> opened;
};

// Starts the application's main module anew for each test and takes it down again. Windows are
// opened through the meta controller, and a second session reads what the database holds, for
// comparison with what the windows show or hand over.
class SearchWindowReports : public ::testing::Test {
protected:
    void SetUp() override {
        second = testsupport::connectedSession(QStringLiteral("zyltest"));
        ZYLFdmMain = new TZYLFdmMain;
        // Stands in for the program's command line while Initialize runs: the login, and
        // application 1.
        SetCommandLineParameters({"zylvard", "-u", "zyltest/zyltest@" + testsupport::serviceName(), "-a", "1"});
        const auto started = ZYLFdmMain->Initialize(-1);
        // Cleared before the result is checked, since a failed assertion leaves SetUp at once and
        // would otherwise let the parameters live on into the next test.
        SetCommandLineParameters({});
        ASSERT_EQ(started, TZYLFdmMain::TInitializeResult::Continue);
        // The articles' viewer, in the main session's transaction only.
        platform::Session* session = ZYLFdmMain->mainSession;
        // Takes away the viewers already tied to the articles, so that the test's own is the only
        // one for table 101.
        session->execute(QStringLiteral("delete from app__viewer_tabell where tabell_id = 101"));
        session->execute(QStringLiteral("insert into app__viewer (viewer_id, viewer_namn, prioritet) values "
                                        "('TZylTestArticleViewer', 'TZylTestArticleViewer', 1) on conflict do nothing"));
        session->execute(QStringLiteral("insert into app__viewer_pakke values ('TZylTestArticleViewer', 'ZYLTESTARTIKKEL.BPL') "
                                        "on conflict do nothing"));
        // Needs no conflict clause, unlike the two inserts before it: the rows for table 101 were
        // deleted just above.
        session->execute(QStringLiteral("insert into app__viewer_tabell (viewer_id, tabell_id) values "
                                        "('TZylTestArticleViewer', 101)"));
        ZYLFdmMain->RegisterViewers();
        const zyl::Ref<IZylDynamicLoadPackageEx> package = TZylDynamicLoadPackage::Create();
        package->AddViewerClass(ZylViewerClass<ArticleViewer>());
        // The package name is the one inserted for the viewer above. The viewer class is part of
        // the test program, so the package is registered as linked.
        ZylLoadablePackageList()->Add(TZylLoadablePackage::CreateLinked(nullptr, package, "ZYLTESTARTIKKEL.BPL"));
        ZylSetBrowseImplementation(zyl::Ref<IZylBrowseImplementation>(new TZYLStandardBrowseImplementation));
    }
    void TearDown() override {
        // Guarded pointers, since deleting one window may take another with it; such a pointer
        // turns null, and deleting null does nothing. The windows go first, before the main module
        // they work on.
        QList<QPointer<TfrmObjektRedigering>> forms;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<TfrmObjektRedigering*>(widget))
                forms << form;
        for (const QPointer<TfrmObjektRedigering>& form : forms)
            delete form.data();
        // A global, so it must be emptied here: the first test expects the service's menu items to
        // be hidden, which they are only without a service.
        ZylReportService.reset();
        ZylSetBrowseImplementation({});
        if (ZYLFdmMain)
            ZYLFdmMain->UnRegisterViewers();
        // The global is null already while the module's destructor runs, and stays so until the
        // next SetUp.
        delete std::exchange(ZYLFdmMain, nullptr);
    }
    TfrmObjektRedigering* open(const char* tableName) {
        // The browse call gives no window back here, so the new one is found by comparison with
        // the windows that existed before. Windows opened earlier in the same test are thereby
        // passed over.
        QList<QWidget*> before = QApplication::topLevelWidgets();
        ZYLFdmMain->TheMetaController->BrowseTableByName(QString::fromUtf8(tableName), QString());
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<TfrmObjektRedigering*>(widget); form && !before.contains(widget))
                return form;
        ADD_FAILURE() << "no window for " << tableName;
        return nullptr;
    }
    static void waitForSearch(TfrmObjektRedigering* form) {
        // The assertion leaves only this helper when the time runs out; the test that called it
        // goes on with its next line.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !IsSessionSearching(form->ResultDataSet()->session()); }, testsupport::kPatienceMs));
    }
    QStringList column(const QString& sql) { return testsupport::committedColumn(*second, sql); }
    // Sorted by headword, and the tests count on it: for bok, lese and bokstav the ids come as
    // bok, bokstav, lese, so index 2 is lese.
    QStringList articleIds(const QString& condition) {
        return column(QStringLiteral("select artikkel_id from zyl_demo_ordbok.artikkel where %1 order by oppslag")
                          .arg(condition));
    }
    // Shows exactly the articles and selects those at the rows given, in that order.
    static void showAndSelect(TfrmObjektRedigering* form, const QStringList& ids, const QList<int>& rows) {
        form->SearchForObjects(ids, 0);
        waitForSearch(form);
        for (int row : rows)
            form->Grid()->selectionModel()->select(form->Grid()->model()->index(row, 0),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Translates an id to its place in the grid, whose order need not be that of the ids asked
    // for. It finds the key's column first, then compares its values; -1 when the article isn't
    // shown.
    static int rowOf(TfrmObjektRedigering* form, const QString& id) {
        int key = -1;
        for (int c = 0; c < form->Grid()->columnCount(); ++c)
            if (form->Grid()->column(c)->fieldName() == form->KeyField()->fieldName())
                key = c;
        for (int r = 0; r < form->Grid()->rowCount(); ++r)
            if (form->Grid()->cellValue(r, key).toString() == id)
                return r;
        return -1;
    }
    // Compares the whole caption, the double spaces and the scope in brackets included.
    static QAction* reportEntry(TfrmObjektRedigering* form, const QString& caption) {
        for (QAction* action : form->mniReports->actions())
            if (action->text() == caption)
                return action;
        ADD_FAILURE() << "no entry " << caption.toStdString();
        return nullptr;
    }
    // Null both when the window has no viewer and when its viewer is of another class.
    static ArticleViewer* viewerOf(TfrmObjektRedigering* form) {
        return form->Viewer() ? dynamic_cast<ArticleViewer*>(form->Viewer()->GetControl()) : nullptr;
    }

    // Belongs to the fixture object, so it outlives TearDown and the main module deleted there.
    std::unique_ptr<platform::Session> second;
};

TEST_F(SearchWindowReports, ArticlesOfferTheirReportsSensesNoneAndTheServiceItemsStayHidden) {
    TfrmObjektRedigering* articles = open("ARTIKKEL");
    ASSERT_TRUE(articles);
    EXPECT_TRUE(articles->mniReports->menuAction()->isVisible());
    QStringList entries;
    // Hidden actions are left out, so only what the user would see is counted.
    for (QAction* action : articles->mniReports->actions())
        if (action->isVisible())
            entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    // Two reports for the selected rows, a separator, and the same two for all rows.
    ASSERT_EQ(entries.size(), 5);
    // Compared as a set, because the order of the two reports within their group is not part of
    // what is tested; the order of the groups is.
    EXPECT_EQ(QSet<QString>(entries.begin(), entries.begin() + 2),
              (QSet<QString>{"Artikkelliste  [XHTML, artikkelliste]  (markerte)", "Tal på artiklar  [XHTML, ]  (markerte)"}));
    EXPECT_EQ(entries.at(2), "-");
    EXPECT_EQ(QSet<QString>(entries.begin() + 3, entries.end()),
              (QSet<QString>{"Artikkelliste  [XHTML, artikkelliste]  (alle)", "Tal på artiklar  [XHTML, ]  (alle)"}));
    for (QAction* item : {articles->mniEditReportTemplates, articles->mniExecuteReportOfSelected,
                          articles->mniExecuteReportOfAll})
        EXPECT_FALSE(item->isVisible()) << item->text().toStdString();

    TfrmObjektRedigering* senses = open("TYDING");
    ASSERT_TRUE(senses);
    EXPECT_FALSE(senses->mniReports->menuAction()->isVisible());
}

TEST_F(SearchWindowReports, AReportOfTheSelectedRowsListsExactlyThose) {
    TfrmObjektRedigering* form = open("ARTIKKEL");
    ASSERT_TRUE(form);
    const QStringList ids = articleIds(QStringLiteral("oppslag in ('bok', 'lese', 'bokstav')"));
    ASSERT_EQ(ids.size(), 3);
    showAndSelect(form, ids, {});
    // The rows are looked up by id, since the grid may show the three articles in another order
    // than the query gave them.
    for (const QString& id : {ids.at(0), ids.at(2)})   // bok, lese
        form->Grid()->selectionModel()->select(form->Grid()->model()->index(rowOf(form, id), 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Has to exist before the trigger, so that it is there when the preview opens.
    testsupport::PreviewCloser previews;
    reportEntry(form, "Artikkelliste  [XHTML, artikkelliste]  (markerte)")->trigger();
    EXPECT_EQ(previews.shown, 1);
    const QString document = GetHTMLPrintForm()->HTMLViewer1->toPlainText();
    for (const char* word : {"bok", "substantiv", "lese", "verb"})
        EXPECT_TRUE(document.contains(QString::fromUtf8(word))) << word << "\n" << document.toStdString();
    // The word "bok" would also be found inside "bokstav"; only with that one absent does the
    // check above say something about the article bok itself.
    EXPECT_FALSE(document.contains("bokstav")) << document.toStdString();
}

// The walk over every row happens with the grid's controls disabled, and the row and the
// viewer's object stay where they were.
TEST_F(SearchWindowReports, AReportOfAllRowsKeepsTheCurrentRowAndTheViewersObject) {
    TfrmObjektRedigering* form = open("ARTIKKEL");
    ASSERT_TRUE(form);
    ArticleViewer* viewer = viewerOf(form);
    ASSERT_TRUE(viewer);
    const QStringList ids = articleIds(QStringLiteral("oppslag like 'bok%'"));
    ASSERT_EQ(ids.size(), 3);
    showAndSelect(form, ids, {});
    // The ids come as bok, bokhandel, bokstav, so this is the row of bokhandel, wherever the grid
    // has put it.
    const int row = rowOf(form, ids.at(1));
    form->Grid()->setFocusedRow(row);
    // The viewer follows the current row with a delay. Without this wait, its late showing of
    // bokhandel would be taken for an effect of the report.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !viewer->shown.isEmpty() && viewer->shown.last() == ids.at(1); }, testsupport::kPatienceMs));
    const QStringList shownBefore = viewer->shown;
    int moves = 0;
    // Only a context for the connection. Declared after the counter, it is destroyed before it, so
    // the lambda never writes to a counter that is gone.
    QObject counting;
    QObject::connect(form->Grid()->selectionModel(), &QItemSelectionModel::currentRowChanged, &counting, [&] { ++moves; });

    testsupport::PreviewCloser previews;
    reportEntry(form, "Artikkelliste  [XHTML, artikkelliste]  (alle)")->trigger();
    EXPECT_EQ(previews.shown, 1);
    const QString document = GetHTMLPrintForm()->HTMLViewer1->toPlainText();
    for (const char* word : {"bok", "bokhandel", "bokstav"})
        EXPECT_TRUE(document.contains(QString::fromUtf8(word))) << word << "\n" << document.toStdString();
    EXPECT_EQ(form->Grid()->focusedRow(), row);
    EXPECT_EQ(form->GetCurrentID(), ids.at(1));
    EXPECT_EQ(moves, 0);
    // No change of row waits for the viewer's rest, nor was one shown.
    EXPECT_FALSE(form->ChangeNodeTimer->isActive());
    // An unchanged list proves something only together with the idle timer above: with the timer
    // still running, a showing could merely be on its way.
    EXPECT_EQ(viewer->shown, shownBefore);

    // A walk broken off puts the row back when its iterator goes.
    const zyl::Ref<IZylTableObjectIteratorProvider> rows =
        zyl::queryInterface<IZylTableObjectIteratorProvider>(form->Browser());
    ASSERT_TRUE(rows);
    {
        // The argument asks for all rows, not just the selected ones. The inner block is there to
        // release the iterator at its end.
        const zyl::Ref<IZylTableObjectIterator> all = rows->GetTableObjectIterator(true);
        // First and two steps reach the last of the three rows but not the end of the walk, so
        // putting the row back is left to the iterator's destruction.
        all->First();
        all->Next();
        all->Next();
    }
    EXPECT_EQ(form->GetCurrentID(), ids.at(1));
    EXPECT_EQ(form->Grid()->focusedRow(), row);
    // Neither the broken walk nor the return to the row may be noticed as a change of the current
    // row.
    EXPECT_EQ(moves, 0);
}

TEST_F(SearchWindowReports, TheReportServiceGetsTheSelectedIdsOrTheResultsSql) {
    const zyl::Ref<TestReportService> service(new TestReportService);
    // Given before the window is opened, and the three service items are visible in it, where the
    // first test found them hidden.
    ZylReportService = service;
    TfrmObjektRedigering* form = open("ARTIKKEL");
    ASSERT_TRUE(form);
    for (QAction* item : {form->mniEditReportTemplates, form->mniExecuteReportOfSelected, form->mniExecuteReportOfAll})
        EXPECT_TRUE(item->isVisible()) << item->text().toStdString();
    // Taken while the window's query is still without conditions, before the search for single
    // articles. Shown as a list further down, it must give every article.
    const QString everyArticle = form->QueryBuilder()->SaveToXML();
    const QStringList ids = articleIds(QStringLiteral("oppslag in ('bok', 'lese', 'bokstav')"));
    showAndSelect(form, ids, {});

    testsupport::MessageRecorder messages;
    // With nothing selected the two items part ways: running a report refuses with a message,
    // while editing the templates goes on with a statement in place of ids.
    form->mniExecuteReportOfSelected->trigger();
    EXPECT_EQ(messages.texts(), QStringList{"Ingen objekter er merket"});
    EXPECT_TRUE(service->calls.isEmpty());

    form->mniEditReportTemplates->trigger();
    ASSERT_EQ(service->calls.size(), 1);
    const QString prefix = QStringLiteral("edit 1 101: ");
    ASSERT_TRUE(service->calls.at(0).startsWith(prefix));
    // Nothing selected: the statement of the articles the window's query finds.
    const QStringList found = column(service->calls.at(0).mid(prefix.size()));
    for (const QString& id : ids)
        EXPECT_TRUE(found.contains(id)) << id.toStdString() << " " << service->calls.at(0).toStdString();

    // Selected in two steps, lese before bok, so that the ids handed over can be seen to follow
    // the order of selection and not that of the grid.
    form->Grid()->selectionModel()->select(form->Grid()->model()->index(rowOf(form, ids.at(2)), 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    form->Grid()->selectionModel()->select(form->Grid()->model()->index(rowOf(form, ids.at(0)), 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    service->calls.clear();
    form->mniExecuteReportOfSelected->trigger();
    form->mniEditReportTemplates->trigger();
    EXPECT_EQ(service->calls, (QStringList{"run 1 101: " + ids.at(2) + u',' + ids.at(0),
                                           "edit 1 101: " + ids.at(2) + u',' + ids.at(0)}));

    // What "of the result or list" hands over, by the kind of list shown.
    const QString bok = articleIds(QStringLiteral("oppslag = 'bok'")).value(0);
    // For each kind of list the statement handed over is judged by the rows it returns, not by its
    // text, so its form may change as long as the result holds.
    const struct {
        const char* name;
        zyl::Ref<IZylDBList> list;
        QStringList expected;
    } lists[] = {
        {"picked", reportsArticleList(20, {}, lqkPicked),
         column(QStringLiteral("select objekt_id from zyl_metadata.lister__listedata where liste_id = 20"))},
        {"sql", reportsArticleList(0, "select artikkel_id from zyl_demo_ordbok.artikkel where oppslag = 'bok'", lqkSql),
         {bok}},
        {"query xml", reportsArticleList(0, everyArticle, lqkQueryXml),
         column(QStringLiteral("select artikkel_id from zyl_demo_ordbok.artikkel"))},
    };
    for (const auto& l : lists) {
        // The same window takes the three lists in turn; each must replace the one before, or the
        // statement would still be that of the former list.
        form->ShowList(ZYLFdmMain->TheMetaController, l.list);
        waitForSearch(form);
        service->calls.clear();
        form->mniExecuteReportOfAll->trigger();
        ASSERT_EQ(service->calls.size(), 1) << l.name;
        QStringList found = column(service->calls.at(0).mid(QStringLiteral("run 1 101: ").size()));
        // A copy, since the table is constant. Both sides are sorted because the statements
        // promise no particular order.
        QStringList expected = l.expected;
        found.sort();
        expected.sort();
        EXPECT_EQ(found, expected) << l.name << ": " << service->calls.at(0).toStdString();
    }
}

TEST_F(SearchWindowReports, ArticlesGetAnInfoPageAfterTheViewerPageSensesNone) {
    TfrmObjektRedigering* form = open("ARTIKKEL");
    ASSERT_TRUE(form);
    QTabWidget* pages = form->PageControl2;
    // The viewer registered in SetUp accounts for one of the three pages; without it Info would
    // not be at index 2.
    ASSERT_EQ(pages->count(), 3);
    ASSERT_TRUE(form->InfoPage());
    EXPECT_EQ(pages->indexOf(form->InfoPage()), 2);
    EXPECT_EQ(pages->tabText(2), "Info");
    EXPECT_FALSE(form->InfoPage()->findChild<TfraApplicationInfo*>()) << "read only when first shown";

    pages->setCurrentIndex(2);
    auto* frame = form->InfoPage()->findChild<TfraApplicationInfo*>();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->HTMLViewer->toPlainText().contains("Artiklane i ordboka")) << frame->HTMLViewer->toPlainText().toStdString();
    // Leaving the page and coming back must reuse the frame; building it at each showing would
    // leave two behind.
    pages->setCurrentIndex(0);
    pages->setCurrentIndex(2);
    EXPECT_EQ(form->InfoPage()->findChildren<TfraApplicationInfo*>().size(), 1);
    // A link goes to the desktop's handler, not into the page.
    LinkCatcher links;
    const QUrl link(QStringLiteral("https://www.postgresql.org/docs/15/"));
    // Sends the signal a click on a link would give, so the test needs no place in the page to
    // click on.
    emit frame->HTMLViewer->anchorClicked(link);
    EXPECT_EQ(links.opened, QList<QUrl>{link});
    // The page still holds its own text, so the browser hasn't followed the link itself.
    EXPECT_TRUE(frame->HTMLViewer->toPlainText().contains("Artiklane i ordboka"));

    // The viewer docked below the grid and back: page 1 is the viewer's again.
    pages->setCurrentIndex(0);
    // In mode 1 the viewer sits below the grid and its page goes, which takes the count from 3 to
    // 2; mode 0 brings it back.
    form->SetVisningsmodus(1);
    EXPECT_EQ(pages->count(), 2);
    form->SetVisningsmodus(0);
    ASSERT_EQ(pages->count(), 3);
    // The returning viewer has to be put in before Info. Added at the end, it would change places
    // with it.
    EXPECT_EQ(pages->widget(1), form->Viewer()->GetControl());
    EXPECT_EQ(pages->tabText(1), form->GetTable()->ViewerTabTitle());
    EXPECT_EQ(pages->widget(2), form->InfoPage());

    TfrmObjektRedigering* senses = open("TYDING");
    ASSERT_TRUE(senses);
    EXPECT_FALSE(senses->InfoPage());
    for (int i = 0; i < senses->PageControl2->count(); ++i)
        EXPECT_NE(senses->PageControl2->tabText(i), "Info");
}

// "Vise" on a field with fields below it sets them all; a parent shows what its rows share
// or greys; a greyed row clicked takes "1".
TEST_F(SearchWindowReports, TheColumnChoosersCheckCarriesDownAndGreysParents) {
    TfrmObjektRedigering* form = open("ARTIKKEL");
    ASSERT_TRUE(form);
    QTreeWidget* tree = form->treelistColumns;
    // A row with a row under it that has rows under it: three levels.
    QTreeWidgetItem* top = nullptr;
    QTreeWidgetItem* middle = nullptr;
    // Takes the first row in tree order with a grandchild. Both loops test for middle, so the
    // search stops at the first find and top stays its parent.
    for (QTreeWidgetItemIterator it(tree); *it && !middle; ++it)
        for (int i = 0; i < (*it)->childCount() && !middle; ++i)
            if ((*it)->child(i)->childCount() > 0) {
                top = *it;
                middle = (*it)->child(i);
            }
    ASSERT_TRUE(middle) << "no three-level row";
    // Column 1 carries the value as text beside its check box: "1" for shown, "0" for not shown,
    // and empty for a greyed parent.
    const auto value = [](QTreeWidgetItem* row) { return row->text(1); };
    // Does as a user's click would: a checked box is unchecked, and any other, a greyed one
    // included, becomes checked.
    const auto click = [](QTreeWidgetItem* row) {
        row->setCheckState(1, row->checkState(1) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    };
    // Gathers the values at every depth, each row followed by those below it. It is a
    // std::function because a lambda held in auto can't call itself by name.
    std::function<QStringList(QTreeWidgetItem*)> below = [&](QTreeWidgetItem* row) {
        QStringList values;
        for (int i = 0; i < row->childCount(); ++i)
            values << value(row->child(i)) << below(row->child(i));
        return values;
    };

    // With one child only, the parent would share that child's value when it is unchecked, and
    // would never grey.
    ASSERT_GT(top->childCount(), 1);
    const auto allBelow = [&](QTreeWidgetItem* row, const QString& expected) {
        for (const QString& v : below(row))
            EXPECT_EQ(v, expected);
    };

    testsupport::MessageRecorder messages;
    if (value(top) != "1")
        top->setCheckState(1, Qt::Checked);
    EXPECT_EQ(value(top), "1");
    allBelow(top, "1");
    EXPECT_EQ(messages.texts().last(), "Denne operasjonen markerer alle felt under dette hovedfeltet");

    click(middle);
    EXPECT_EQ(messages.texts().last(), "Denne operasjonen fjerner markering på alle felt under dette hovedfeltet");
    EXPECT_EQ(value(middle), "0");
    allBelow(middle, "0");
    EXPECT_EQ(value(top), "") << "the parent greys while a sibling is still checked";
    EXPECT_EQ(top->checkState(1), Qt::PartiallyChecked);
    // The grey has to go all the way up, since a row above top now also has mixed values below it.
    for (QTreeWidgetItem* up = top->parent(); up; up = up->parent())
        EXPECT_EQ(value(up), "");

    // Checked again, the rows below the parent share its value once more.
    const int before = int(messages.texts().size());
    click(middle);
    EXPECT_EQ(value(top), "1");
    allBelow(top, "1");
    // A leaf alone unchecked greys every row above it.
    QTreeWidgetItem* leaf = middle;
    // Goes down along the first children to a row with none below it, the case in which a check
    // concerns that row alone.
    while (leaf->childCount() > 0)
        leaf = leaf->child(0);
    click(leaf);
    EXPECT_EQ(value(leaf), "0");
    for (QTreeWidgetItem* up = leaf->parent(); up; up = up->parent())
        EXPECT_EQ(value(up), "");
    // Of the two clicks since the count was taken, the one on middle gave a message and the one on
    // the leaf none, hence one more.
    EXPECT_EQ(messages.texts().size(), before + 1) << "no box for a row without rows below it";

    // A click on the greyed parent checks it and everything below.
    top->setCheckState(1, Qt::Checked);
    EXPECT_EQ(value(top), "1");
    allBelow(top, "1");
}

TEST_F(SearchWindowReports, TheGroupPanelIsGreyWithItsHintInLightGreyWhenNothingIsGrouped) {
    TfrmObjektRedigering* form = open("ARTIKKEL");
    ASSERT_TRUE(form);
    TZylGridGroupPanel* panel = form->Grid()->groupPanel();
    ASSERT_TRUE(panel);
    // A fixed size, so that the picture has room for the hint however the window was laid out.
    panel->resize(500, 40);
    panel->ensurePolished();
    const QImage image = panel->grab().toImage();
    // A pixel near the corner, to meet the background and not the text.
    EXPECT_EQ(image.pixelColor(1, 1), QColor(0x80, 0x80, 0x80));
    // Counts the pixels that have exactly the hint's colour. Blended edges of the letters don't
    // match, so the check asks only for some and not for a number.
    int hint = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            hint += image.pixelColor(x, y) == QColor(0xC0, 0xC0, 0xC0);
    EXPECT_GT(hint, 0);
    // The pixels show the colour but not the words, so the text is checked by itself.
    EXPECT_EQ(panel->texts(), QStringList{"Dra en eller flere kolonneoverskrifter hit for å gruppere"});
}

} // namespace

#include "SearchWindowReportsTest.moc"
