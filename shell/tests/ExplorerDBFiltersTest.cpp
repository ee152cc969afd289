// The open and save dialogs' filters against every kind of object the database explorer
// shows: list rows by shortcut type, table and query kind, search-form entries, and
// objects of other kinds.
#include "shell/Units/ZYL_ExplorerDBFilters.h"

#include "ExplorerDBTestSupport.h"

#include "shell/Units/ZYL_ExplorerDBReports.h"
#include "tests/support/DemoIds.h"

#include <gtest/gtest.h>

namespace {

using namespace demoids;

constexpr int kUnknownTable = 999;
// Rows the fixture did not make (the catalogue's ids start here).
constexpr int kFirstMadeId = 1000;
const char* const kQueryXml = "<Query></Query>";

class ExplorerDBFilters : public ::testing::Test {
protected:
    // A list row held in memory only, under demo's work directory.
    TZylDirectoryContentObject* row(const QString& shortcut, int tableId, const QString& query) {
        auto* row = new TZylDBSelectionObject;
        row->SetParent(work);
        row->Loading = true;
        row->SetTableId(tableId);
        row->SetQuery(query);
        row->SetShortcutType(shortcut);
        row->Loading = false;
        return row;
    }
    TZylDirectoryContentObject* searchForm(int tableId) {
        auto* entry = new TZylDBSearchSystemDirectoryContentObject;
        entry->SetParent(explorer.sources);
        entry->SetTableId(tableId);
        return entry;
    }

    explorerdbtest::DemoExplorer explorer;
    TZylDBSelectionDirectoryObject* work = explorer.lists->FindDirectory(kWorkDirectory);
};

TEST_F(ExplorerDBFilters, EachFilterAcceptsItsKindsOfObject) {
    ASSERT_NE(work, nullptr);
    TZylDirectoryFilterDisplayAllObjects all;
    TZylDirectoryFilterDisplayKnownLists knownLists;
    TZylDirectoryFilterDisplayAllSearchObjects searchObjects;
    TZylDirectoryFilterDisplayKnownObjects knownObjects;
    TZylDirectoryFilterSaveInListOfTableType pickLists;
    pickLists.SetTableId(kArticleTable);
    TZylDirectoryFilterSaveInListOfTableType searchLists;
    searchLists.SetTableId(kArticleTable);
    searchLists.SetListKind(2);
    const TZylDirectoryFilter* filters[] = {&all, &knownLists, &searchObjects, &knownObjects, &pickLists, &searchLists};
    EXPECT_EQ((QStringList{all.Caption, knownLists.Caption, searchObjects.Caption, knownObjects.Caption,
                           pickLists.Caption, searchLists.Caption}),
              (QStringList{"All objekter", "Kjente listetyper", "Kjente søkeskjema", "Kjente objekter", "Plukkliste",
                           "Søkeliste"}));

    auto* report = new TZylDBReportObject;
    report->SetParent(work);
    const QString sql = QStringLiteral("select artikkel_id from zyl_demo_ordbok.artikkel");
    const QString xml = QString::fromLatin1(kQueryXml);
    const struct {
        const char* what;
        TZylDirectoryContentObject* obj;
        const char* accepted;   // by all, known lists, search objects, known objects, pick lists, search lists
    } cases[] = {
        {"pick list of the table", row("", kArticleTable, ""), "110110"},
        {"search list of the table", row("", kArticleTable, xml), "110101"},
        {"SQL list of the table", row("", kArticleTable, sql), "110100"},
        {"pick list of another known table", row("", kSlipTable, ""), "110100"},
        {"list of an unknown table", row("", kUnknownTable, ""), "100000"},
        {"list of several tables", row("", 0, ""), "100000"},
        {"list shortcut of the table", row("LISTE", kArticleTable, ""), "110110"},
        {"list shortcut of an unknown table", row("LISTE", kUnknownTable, ""), "100000"},
        {"directory shortcut", row("KATALOG", 0, ""), "111111"},
        {"search-form shortcut", row("SOKJESKJEMA", kArticleTable, ""), "101100"},
        {"search-form shortcut of an unknown table", row("SOKJESKJEMA", kUnknownTable, ""), "100000"},
        {"search-form entry", searchForm(kArticleTable), "101100"},
        {"search-form entry of an unknown table", searchForm(kUnknownTable), "100000"},
        {"report", report, "100000"},
        {"tool", new TZylDBToolsSQLWindow, "100000"},
    };
    for (const auto& c : cases) {
        QString seen;
        for (const TZylDirectoryFilter* filter : filters) {
            bool accept = false;
            filter->OnFilter(nullptr, c.obj, accept);
            seen += accept ? u'1' : u'0';
        }
        EXPECT_EQ(seen, QString::fromLatin1(c.accepted)) << c.what;
    }
    delete cases[std::size(cases) - 1].obj;
}

TEST_F(ExplorerDBFilters, TheSaveFiltersCaptionFollowsItsListKind) {
    TZylDirectoryFilterSaveInListOfTableType filter;
    EXPECT_EQ(filter.GetListKind(), 0);
    filter.SetListKind(2);
    EXPECT_EQ(filter.Caption, QStringLiteral("Søkeliste"));
    // SQL lists have no caption of their own.
    filter.SetListKind(1);
    EXPECT_EQ(filter.Caption, QStringLiteral("Søkeliste"));
    filter.SetListKind(0);
    EXPECT_EQ(filter.Caption, QStringLiteral("Plukkliste"));
}

TEST_F(ExplorerDBFilters, TheDemoCatalogueThroughTheSearchListFilter) {
    // Search lists of articles and every directory shortcut; no pick list, no search form.
    // Only the fixture's rows count: what a synchronisation of demo's navigator copied
    // there depends on which tests ran before.
    TZylDirectoryFilterSaveInListOfTableType filter;
    filter.SetTableId(kArticleTable);
    filter.SetListKind(2);
    QStringList shown;
    for (int directory : {kWorkDirectory, 11}) {
        TZylDBSelectionDirectoryObject* dir = explorer.lists->FindDirectory(directory);
        ASSERT_NE(dir, nullptr);
        dir->EnsureContentsLoaded();
        for (TZylDirectoryContentObject* obj : dir->ContentList().Items()) {
            bool accept = false;
            auto* row = dynamic_cast<TZylDBSelectionObject*>(obj);
            if (row && row->GetListId() >= kFirstMadeId)
                continue;
            filter.OnFilter(nullptr, obj, accept);
            if (accept)
                shown << obj->GetName();
        }
    }
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"Arbeidslister", "Artiklar etter oppslagsord"}));
}

} // namespace
