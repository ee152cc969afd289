// Report rows of the list catalogue in demo's work directory: loading, opening and running
// through a recording report service, deleting and moving rows the test plants (seen
// from a second session), and the select of a stored list's object ids.
#include "shell/Units/ZYL_ExplorerDBReports.h"

#include "ExplorerDBTestSupport.h"

#include "foundation/L1StringList.h"
#include "foundation/ZYL_Errors.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_TableObjectsDragObject.h"
#include "shell/Units/ZYL_ListerPakke.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/DemoIds.h"
#include "tests/support/RaisedMessage.h"

#include <gtest/gtest.h>

namespace {

using namespace demoids;

// Destination of the move that has to fail in the delete test. The row is gone by then, so nothing
// ends up in this directory.
constexpr int kNavigatorDirectory = 11;
// The standard navigator: its shortcut to the articles to check is of this application's.
constexpr int kStandardNavigator = 4;

// Turns each open or run request into one line of text, so a test can compare a whole sequence of
// calls with a list. The object is reference counted and lives as long as a reference is held, in
// these tests the one in ZylReportService.
class RecordingReportService final : public zyl::InterfacedObject, public IZylReportService {
public:
    // The report interface is answered here first; other ids are passed on to the base class.
    bool queryInterface(const zyl::Guid& iid, void** out) override {
        return zyl::answerInterfaces<IZylReportService>(this, iid, out) || zyl::InterfacedObject::queryInterface(iid, out);
    }
    // This method and ExecuteReport leave no trace in calls, so a report object that went through
    // them would show up as a missing line.
    void EditReportTemplates(int, TZylMetaData_Table*, const QString&, TZYL_MetaController*) override {}
    void ExecuteReport(int, TZylMetaData_Table*, const QString&, TZYL_MetaController*) override {}
    void OpenReport(const QString& name, int directoryId, TZylMetaData_Table* table, const QString& ids,
                    TZYL_MetaController*) override {
        // The ids are appended after the last arg(), so a percent sign in a select cannot be taken
        // for a placeholder. A null table is written as 0. Opening report Artikkeloversyn with no
        // ids gives "open Artikkeloversyn 12 101: ", with the trailing space.
        calls << QStringLiteral("open %1 %2 %3: ").arg(name).arg(directoryId).arg(table ? table->TableID() : 0) + ids;
    }
    void RunReport(const QString& name, int directoryId, TZylMetaData_Table* table, const QString& ids,
                   TZYL_MetaController*) override {
        // Same layout as for opening. The ids are either a comma-separated list such as 1,2,3 or a
        // select that yields them.
        calls << QStringLiteral("run %1 %2 %3: ").arg(name).arg(directoryId).arg(table ? table->TableID() : 0) + ids;
    }
    // One line per call, oldest first, so comparing the list also checks order and number of
    // calls.
    QStringList calls;
};

// Finds the first entry that is both of class T and has exactly this name. Entries of other
// classes with the same name are passed over, and nullptr means no match.
template <class T>
T* contentNamed(TZylDirectoryObject* directory, const QString& name) {
    // Contents are loaded on demand; without this the list could still be empty on the first
    // lookup.
    directory->EnsureContentsLoaded();
    for (TZylDirectoryContentObject* obj : directory->ContentList().Items())
        if (T* found = dynamic_cast<T*>(obj); found && obj->GetName() == name)
            return found;
    return nullptr;
}

class ExplorerDBReports : public ::testing::Test {
protected:
    // Undoes what a test left in the shared demo database, also after a failed assertion.
    void TearDown() override {
        // Dropping the global reference makes the next test start without a report service, which
        // the test for a missing service depends on. The raw pointer in service must not be used
        // after this.
        ZylReportService.reset();
        // Planted rows go before the directory below, because a moved row lies in that directory.
        // The list also holds ids whose row a test has deleted itself, and the function is called
        // for those too.
        for (int id : planted)
            asPlanter(QStringLiteral("select zyl_metadata.lister__test_rapport_slett(%1)::text").arg(id));
        if (testDirectory > 0) {
            // A failed test may have left a transaction open in the explorer's session; it is
            // dropped so that the commit below covers the removal of the directory alone.
            explorer.session->rollback();
            TZylListerPakke(explorer.session.get()).katalog_slett(testDirectory);
            explorer.session->commit();
        }
    }

    // A report row of demo's in the work directory, made as zyltest may.
    int plant(const QString& name) {
        // The name goes into the statement between quotes just as it is, so it must not contain an
        // apostrophe.
        const QString id = asPlanter(
            QStringLiteral("select zyl_metadata.lister__test_rapport_ny(%1, '%2', 'ZYL_DEMO_ORDBOK', 'ARTIKKEL', 'demo')")
                .arg(kWorkDirectory)
                .arg(name));
        // Noted at once, so that TearDown removes the row even if the test stops at its next
        // assertion.
        planted << id.toInt();
        return planted.last();
    }
    // Looks up the report object by its row id among the loaded contents, and returns nullptr when
    // there is none. Tests also use that null to see that an object has left the directory.
    TZylDBReportObject* reportWithId(TZylDirectoryObject* directory, int id) {
        directory->EnsureContentsLoaded();
        for (TZylDirectoryContentObject* obj : directory->ContentList().Items())
            if (auto* report = dynamic_cast<TZylDBReportObject*>(obj); report && report->GetReportId() == id)
                return report;
        return nullptr;
    }
    // Runs a select of the test's own functions as zyltest, committed; its first value.
    QString asPlanter(const QString& sql) {
        platform::Query query;
        query.setSession(planter.get());
        query.setSql(sql);
        query.execute();
        const QString value = query.fieldAsString(0);
        // The commit is what makes the planted or removed row visible to the sessions of the
        // explorer and the observer.
        planter->commit();
        return value;
    }
    // The reference in ZylReportService owns the object; service is a plain pointer to the same
    // one, kept for reading calls.
    void useRecordingService() { ZylReportService = zyl::Ref<IZylReportService>(service = new RecordingReportService); }

    // Has to stand before work, whose initialiser searches the tree built here.
    explorerdbtest::DemoExplorer explorer;
    // Null if the directory is not found. Tests that do not check it themselves rely on it being
    // there.
    TZylDBSelectionDirectoryObject* work = explorer.lists->FindDirectory(kWorkDirectory);
    // Reads from outside the explorer's session, so it sees a change only once that is committed.
    listtest::Observer observer;
    // Logged in as another user than the explorer, since the functions that plant and remove rows
    // are run as zyltest.
    std::unique_ptr<platform::Session> planter = testsupport::connectedSession(QStringLiteral("zyltest"));
    QList<int> planted;
    // Stays 0 unless a test creates a directory, and TearDown removes one only when this is
    // positive.
    int testDirectory = 0;
    // Null until useRecordingService has been called.
    RecordingReportService* service = nullptr;
};

TEST_F(ExplorerDBReports, RowsLoadWithTrimmedNamesTablesAndOperations) {
    ASSERT_NE(work, nullptr);
    const struct {
        int id;
        const char* name;
        // Report 43 has no table in the metadata to show for itself and is expected to report -1,
        // while the other two resolve to the article table.
        int tableId;
    } cases[] = {{40, "Artikkelrapport", kArticleTable}, {42, "Artikkeloversyn", kArticleTable}, {43, "Gamal rapport", -1}};
    QWidget source;
    auto* drag = new TZylTableObjectsDragObject(&source, explorer.table(kArticleTable));
    drag->GetObjectIDs()->add(QStringLiteral("1"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        TZylDBReportObject* report = reportWithId(work, c.id);
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(report->GetName(), QString::fromUtf8(c.name));
        EXPECT_EQ(report->GetTableId(), c.tableId);
        EXPECT_EQ(report->GetDirectoryId(), kWorkDirectory);
        EXPECT_EQ(report->ImageIndex, 8);
        // Accepting depends on the table of the dragged objects: articles are taken by 40 and 42,
        // and refused by 43 with its table id -1.
        EXPECT_EQ(report->CanAcceptDrop(drag, {}), c.tableId == kArticleTable);
        QStringList operations;
        for (int i = 0; i < report->GetOperations()->Count(); ++i)
            operations << report->GetOperations()->GetItem(i)->GetCaption();
        // Separators count as items, so the indexes are 0 for Åpne, 2 for Egenskaper and 4 for
        // Slett. Tests pick operations by these positions.
        EXPECT_EQ(operations, (QStringList{"Åpne", "-", "Egenskaper", "-", "Slett"}));
        EXPECT_EQ(report->GetOperations()->DefaultIndex(), 0);
    }
    // The first loaded of a directory comes back; none for an empty directory.
    EXPECT_EQ(LoadReports(work, QStringLiteral("select item_id rapport_id, folder_id katalog_id, item_name namn, "
                                               "skjema_navn, tabell_navn from rapporter__rapport where item_id < 0")),
              nullptr);

    // What is fixed after loading stays; the name shows a message and stays too.
    TZylDBReportObject* report = reportWithId(work, 42);
    // The ids can be set only while Loading is true. Outside loading the setters raise, whereas
    // SetName below just shows a message and returns.
    EXPECT_EQ(testsupport::RaisedMessage([&] { report->SetReportId(7); }), QStringLiteral("Kan ikke endre rapport-id"));
    EXPECT_EQ(testsupport::RaisedMessage([&] { report->SetTableId(7); }), QStringLiteral("Kan ikke endre tabelltype"));
    // Created only now, so that it collects the messages of the next two statements and nothing
    // earlier.
    testsupport::MessageRecorder messages;
    report->SetName(QStringLiteral("Nytt namn"));
    // Item 2 is Egenskaper, which gives the second of the two identical messages; the first comes
    // from SetName.
    report->ExecuteOperation(nullptr, report->GetOperations()->GetItem(2));
    EXPECT_EQ(messages.texts(), (QStringList{"Funksjonen er ikke implementert", "Funksjonen er ikke implementert"}));
    EXPECT_EQ(report->GetName(), QStringLiteral("Artikkeloversyn"));
    // The stored name has trailing spaces. Loading trims them for the object, but the row keeps
    // them, which also shows that SetName wrote nothing.
    EXPECT_EQ(observer.seen(QStringLiteral("select item_name from rapporter__rapport where item_id = 42")),
              (QStringList{"Artikkeloversyn   "}));
}

// Runs without useRecordingService, so ZylReportService is empty throughout.
TEST_F(ExplorerDBReports, OpeningAndRunningNeedTheReportService) {
    TZylDBReportObject* report = reportWithId(work, 42);
    ASSERT_NE(report, nullptr);
    const QString unavailable = QStringLiteral("Rapporter er ikke tilgjengelig i denne versjonen");
    EXPECT_EQ(testsupport::RaisedMessage([&] { report->ExecuteOperation(nullptr, report->GetOperations()->GetItem(0)); }), unavailable);
    QWidget source;
    auto* drag = new TZylTableObjectsDragObject(&source, explorer.table(kArticleTable));
    drag->GetObjectIDs()->add(QStringLiteral("1"));
    TZylDirectoryOperations operations;
    report->GetDropOperations(&operations, {nullptr, drag}, {});
    // The operations are offered even without a service; the lack of one is reported only when an
    // operation is executed.
    ASSERT_EQ(operations.Count(), 2);
    EXPECT_EQ(testsupport::RaisedMessage([&] { report->ExecuteDropOperation(nullptr, operations.GetItem(0), {nullptr, drag}); }),
              unavailable);
}

TEST_F(ExplorerDBReports, DropsRunTheReportOnObjectsAndLists) {
    useRecordingService();
    TZylDBReportObject* report = reportWithId(work, 42);
    ASSERT_NE(report, nullptr);
    // Item 0 is Åpne. It passes no ids, hence the empty end of the first recorded line.
    report->ExecuteOperation(nullptr, report->GetOperations()->GetItem(0));

    QWidget source;
    auto* drag = new TZylTableObjectsDragObject(&source, explorer.table(kArticleTable));
    for (const char* id : {"1", "2", "3"})
        drag->GetObjectIDs()->add(QString::fromLatin1(id));
    TZylDirectoryOperations operations;
    report->GetDropOperations(&operations, {nullptr, drag}, {});
    ASSERT_EQ(operations.Count(), 2);
    EXPECT_EQ(operations.GetItem(0)->GetName(), QStringLiteral("ZylExplorerReportPrintPreview"));
    EXPECT_EQ(operations.GetItem(0)->GetCaption(), QStringLiteral("Skriv til skjerm"));
    EXPECT_EQ(operations.GetItem(1)->GetName(), QStringLiteral("ZylExplorerReportPrint"));
    EXPECT_EQ(operations.GetItem(1)->GetCaption(), QStringLiteral("Skriv ..."));
    // With -1 no operation is preselected, so a drop has to be settled by a choice between screen
    // and printer.
    EXPECT_EQ(operations.DefaultIndex(), -1);
    // Item 1 is printing, while the list drops below use item 0, the preview. Both arrive at the
    // service as RunReport.
    report->ExecuteDropOperation(nullptr, operations.GetItem(1), {nullptr, drag});

    // A list, a shortcut to it, a search-form shortcut and two lists at once.
    auto* list = contentNamed<TZylDBSelectionObject>(work, QStringLiteral("Artiklar til kontroll"));
    // Has the same name as the list but lies in another directory, so it is a different object
    // that points to the same stored list.
    auto* shortcut = contentNamed<TZylDBSelectionObject>(explorer.lists->FindDirectory(kStandardNavigator),
                                                        QStringLiteral("Artiklar til kontroll"));
    auto* searchList = contentNamed<TZylDBSelectionObject>(work, QStringLiteral("Artiklar etter oppslagsord"));
    ASSERT_TRUE(list && shortcut && searchList);
    ASSERT_EQ(shortcut->GetShortcutType(), QStringLiteral("LISTE"));
    // Offers the objects to the report and runs the preview. An ASSERT inside a lambda leaves only
    // the lambda, so a wrong count is recorded as a failure but the test goes on.
    const auto dropOf = [&](std::initializer_list<TZylDirectoryContentObject*> objects) {
        TZylDirectoryContentObjectList dropped;
        for (TZylDirectoryContentObject* obj : objects)
            dropped.Add(obj);
        TZylDirectoryOperations ops;
        report->GetDropOperations(&ops, {&dropped, nullptr}, {});
        ASSERT_EQ(ops.Count(), 2);
        report->ExecuteDropOperation(nullptr, ops.GetItem(0), {&dropped, nullptr});
    };
    dropOf({list});
    dropOf({shortcut});
    dropOf({list, searchList});
    // List 20 is what both the list and its shortcut resolve to. The service gets this select in
    // place of fetched ids.
    const QString picked = QStringLiteral("select objekt_id from lister__listedata where liste_id = 20");
    // Three list drops follow the opening and the drop of articles, yet there are four lines:
    // dropping two lists at once runs nothing, although both operations were offered.
    EXPECT_EQ(service->calls, (QStringList{"open Artikkeloversyn 12 101: ", "run Artikkeloversyn 12 101: 1,2,3",
                                           "run Artikkeloversyn 12 101: " + picked,
                                           "run Artikkeloversyn 12 101: " + picked}));

    // What a report accepts from the explorer: one list or list shortcut of its table.
    const auto accepts = [&](std::initializer_list<TZylDirectoryContentObject*> objects) {
        // Goes through the drag object the explorer itself would use, which carries interfaces of
        // the entries and not table object ids.
        TZylDirectoryObjectDragObject drag(&source);
        for (TZylDirectoryContentObject* obj : objects)
            drag.Objects.Add(obj->GetInterface());
        return report->CanAcceptDrop(&drag, {});
    };
    EXPECT_TRUE(accepts({list}));
    EXPECT_TRUE(accepts({shortcut}));
    // Either list might do alone; it is the number that makes the report refuse.
    EXPECT_FALSE(accepts({list, searchList}));
    EXPECT_FALSE(accepts({contentNamed<TZylDBSelectionObject>(work, QStringLiteral("Blanda"))}));
    // A report is no list, so it is refused even though it belongs to the same article table.
    EXPECT_FALSE(accepts({reportWithId(work, 40)}));
}

// Follows one planted row through deletion and another through a move, and checks both the objects
// in the tree and the committed rows.
TEST_F(ExplorerDBReports, DeletingAndMovingPlantedRowsIsCommitted) {
    const int gone = plant(QStringLiteral("Skal bort"));
    const int moved = plant(QStringLiteral("Skal flyttast"));
    TZylDBReportObject* report = reportWithId(work, gone);
    ASSERT_NE(report, nullptr);
    const QString seenGone = QStringLiteral("select item_id::text from rapporter__rapport where item_id = %1").arg(gone);
    // Deleting through the controller also takes the object out of its directory, so report must
    // not be used after this call.
    explorer.controller->DeleteObject(report);
    EXPECT_EQ(reportWithId(work, gone), nullptr);
    EXPECT_TRUE(observer.seen(seenGone).isEmpty());

    // A second delete of the same row finds nothing and commits nothing.
    TZylDBReportObject* again = reportWithId(work, moved);
    // Loading lifts the ban on changing the id. The live object of one row can then be pointed at
    // the row just deleted, which imitates a row that has disappeared behind the explorer's back.
    again->Loading = true;
    const QString name = again->GetReportName();
    again->SetReportId(gone);
    again->Loading = false;
    // Starts as true, so the false afterwards must have been set by Delete before it raised.
    bool success = true;
    EXPECT_EQ(testsupport::RaisedMessage([&] { again->Delete(success); }), QStringLiteral("Kan ikke slette rapport"));
    EXPECT_FALSE(success);
    EXPECT_EQ(testsupport::RaisedMessage([&] { again->SetDirectoryId(kNavigatorDirectory); }), QStringLiteral("Kan ikke flytte rapport"));
    // A refused move must leave the object in its old directory, in step with the database.
    EXPECT_EQ(again->GetDirectoryId(), kWorkDirectory);
    // The real id is put back, since the move below has to find an existing row.
    again->Loading = true;
    again->SetReportId(moved);
    again->Loading = false;

    TZylListerPakke pakke(explorer.session.get());
    // Stored in the fixture's member, not in a local, so that TearDown removes the directory
    // however the test ends.
    testDirectory = pakke.katalog_ny(testsupport::uniqueName("rapportar"), kWorkDirectory);
    explorer.session->commit();
    // Dropped on another directory, a report offers "Flytt" alone.
    TZylDBSelectionDirectoryObject* target = explorer.lists->FindDirectory(testDirectory);
    ASSERT_NE(target, nullptr);
    TZylDirectoryContentObjectList dropped;
    dropped.Add(again);
    TZylDirectoryOperations operations;
    target->GetDropOperations(&operations, {&dropped, nullptr}, {});
    ASSERT_EQ(operations.Count(), 1);
    EXPECT_EQ(operations.GetItem(0)->GetCaption(), QStringLiteral("Flytt"));
    target->ExecuteDropOperation(nullptr, operations.GetItem(0), {&dropped, nullptr});
    EXPECT_EQ(again->GetDirectoryId(), testDirectory);
    // The object is moved in the tree as well as in the table; the query below confirms the row
    // from another session.
    EXPECT_EQ(again->GetParent(), target);
    EXPECT_EQ(observer.seen(QStringLiteral("select folder_id::text from rapporter__rapport where item_id = %1").arg(moved)),
              (QStringList{QString::number(testDirectory)}));
    EXPECT_EQ(name, QStringLiteral("Skal flyttast"));
}

TEST_F(ExplorerDBReports, TheObjectIdsOfAStoredList) {
    const struct {
        const char* name;
        QString expected;   // empty: only checked by running it
    } cases[] = {
        {"Artiklar til kontroll", QStringLiteral("select objekt_id from lister__listedata where liste_id = 20")},
        {"Alle artiklar", {}},
        {"Artiklar etter oppslagsord", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* list = contentNamed<TZylDBSelectionObject>(work, QString::fromUtf8(c.name));
        ASSERT_NE(list, nullptr);
        QString sql;
        GetListObjectIdsSQL(list, sql);
        // An empty expectation means the text of the select is not fixed here. Such a select is
        // still run below.
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(sql, c.expected);
        }
        // Every kind runs as it is handed on.
        const QStringList ids = observer.seen(sql);
        // For query kind 2 an empty result is accepted, so there the check is only that the select
        // runs.
        if (list->GetQueryKind() != 2) {
            EXPECT_FALSE(ids.isEmpty());
        }
    }
}

} // namespace
