// "Datakilder" and "Verktøy" of the database explorer: the category tree of the demo
// applications, the search-form entries and what table objects dropped on them offer and
// run, and the tool entries.
#include "ExplorerDBTestSupport.h"

#include "foundation/L1StringList.h"
#include "foundation/ZYL_Errors.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_OperationSystem.h"
#include "schema/ZYL_TableObjectsDragObject.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/DemoIds.h"

#include <gtest/gtest.h>

namespace {

using namespace demoids;


// The category tree below a directory, one "name: entries" line per directory.
void describe(TZylDirectoryObject* directory, const QString& indent, QStringList& lines) {
    // Subdirectories and contents are loaded separately, and both are needed before this
    // directory's line and its children can be written.
    directory->EnsureSubDirectoriesLoaded();
    directory->EnsureContentsLoaded();
    QStringList entries;
    // Assumes that each entry is a search-form entry, as the cast is used without a check.
    for (TZylDirectoryContentObject* obj : directory->ContentList().Items())
        entries << QString::number(dynamic_cast<TZylDBSearchSystemDirectoryContentObject*>(obj)->GetTableId());
    lines << indent + directory->GetName() + QStringLiteral(": ") + entries.join(u' ');
    // Depth first, with two more spaces per level, so a directory two levels down starts with four
    // spaces.
    for (TZylDirectoryContentObject* sub : directory->SubDirectoryList().Items())
        describe(static_cast<TZylDirectoryObject*>(sub), indent + QStringLiteral("  "), lines);
}

// Searches a directory's own entries first and then its subdirectories in depth. If a table is
// listed in several categories, the first one met is returned; nullptr means that none was found.
TZylDBSearchSystemDirectoryContentObject* entryOf(TZylDirectoryObject* directory, int tableId) {
    directory->EnsureSubDirectoriesLoaded();
    directory->EnsureContentsLoaded();
    for (TZylDirectoryContentObject* obj : directory->ContentList().Items())
        if (auto* entry = dynamic_cast<TZylDBSearchSystemDirectoryContentObject*>(obj); entry->GetTableId() == tableId)
            return entry;
    for (TZylDirectoryContentObject* sub : directory->SubDirectoryList().Items())
        if (auto* found = entryOf(static_cast<TZylDirectoryObject*>(sub), tableId))
            return found;
    return nullptr;
}

// Stands in for a real operation: it counts its runs and copies out the ids it was handed.
class CountingHandler final : public TZylOperationBase {
public:
    void Execute(const zyl::Ref<IZylOperationArguments>& arguments) override {
        ++executed;
        const zyl::Ref<IZylTableObjectIterator> objects = arguments->GetObjects();
        // First moves to the first object and returns false when there is none, so an empty set
        // adds no ids but still counts as a run.
        for (bool more = objects->First(); more; more = objects->Next())
            ids << objects->GetObjectID();
    }
    // Kept apart from the ids, because two runs with one object each would leave the same list as
    // one run with two.
    int executed = 0;
    QStringList ids;
};

TEST(ExplorerDBSources, TheCategoryTreeOfEachApplication) {
    // Application 1 shows three categories, one with a subdirectory, while application 2 shows
    // only Bibliografi. The two spaces and four spaces in the expected lines are the levels
    // written by describe.
    for (const auto& [application, expected] :
         {std::pair{1, QStringList{"Datakilder: ", "  Ordbok: ", "    Referansetabellar: ", "  Setelarkiv: ",
                                   "  Bibliografi: "}},
          std::pair{2, QStringList{"Datakilder: ", "  Bibliografi: "}}}) {
        SCOPED_TRACE(application);
        auto session = testsupport::connectedSession(QStringLiteral("demo"));
        // Declared after the session and before the directory controller. Locals are destroyed in
        // reverse, so the tree goes first and the session it uses goes last.
        listtest::MetaControllerOnSession controllers(session.get(), application);
        TZylDirectoryController controller;
        auto* root = new TZylDBRootDirectoryObject;
        // The meta controller and the session must be in place before the subdirectories are
        // loaded, as the tree is built from them.
        root->SetMetaController(controllers.controller);
        root->SetSession(session.get());
        controller.SetRootDirectory(root);
        root->EnsureSubDirectoriesLoaded();
        QStringList lines;
        // Subdirectory 0 of the root is Datakilder, the same one the explorer fixture calls
        // sources.
        describe(root->GetSubDirectory(0), {}, lines);
        // Names only: the tables of each category are checked against the metadata below.
        for (QString& line : lines)
            line = line.left(line.indexOf(u':') + 2);
        // The cut above keeps the colon and one space, so a line like "  Ordbok: 5 6" is compared
        // as "  Ordbok: ".
        EXPECT_EQ(lines, expected);
    }
}

TEST(ExplorerDBSources, EntriesComeInReverseTableOrder) {
    explorerdbtest::DemoExplorer explorer;
    explorer.sources->EnsureSubDirectoriesLoaded();
    ASSERT_GT(explorer.sources->GetSubDirectoryCount(), 0);
    TZylDirectoryObject* ordbok = explorer.sources->GetSubDirectory(0);
    // The same object as ordbok, seen as the class that gives access to its metadata category.
    auto* directory = dynamic_cast<TZylDBSearchSystemDirectoryObject*>(ordbok);
    ordbok->EnsureContentsLoaded();
    QList<int> shown, expected;
    for (TZylDirectoryContentObject* obj : ordbok->ContentList().Items())
        shown << dynamic_cast<TZylDBSearchSystemDirectoryContentObject*>(obj)->GetTableId();
    // Counts down to match the order shown: with three tables the expected ids are those of tables
    // 2, 1 and 0.
    for (int i = directory->GetCategory()->GetTableCount() - 1; i >= 0; --i)
        expected << directory->GetCategory()->GetTable(i)->TableID();
    EXPECT_EQ(shown, expected);
    ASSERT_FALSE(shown.isEmpty());
    auto* entry = dynamic_cast<TZylDBSearchSystemDirectoryContentObject*>(ordbok->GetContent(0));
    EXPECT_EQ(entry->Columns.value(0), QStringLiteral("Datakilder"));
    EXPECT_EQ(entry->GetName(), explorer.table(entry->GetTableId())->DisplayName());
    EXPECT_EQ(entry->ImageIndex, explorer.table(entry->GetTableId())->ImageIndex());
    // Set to true beforehand, so that the false shows that the entry refused. It comes from
    // metadata and is not something to delete.
    bool success = true;
    entry->Delete(success);
    EXPECT_FALSE(success);
}

TEST(ExplorerDBSources, DroppedObjectsAreBrowsedOrHandedToAnOperation) {
    explorerdbtest::DemoExplorer explorer;
    TZylDBSearchSystemDirectoryContentObject* articles = entryOf(explorer.sources, kArticleTable);
    ASSERT_NE(articles, nullptr);
    const zyl::Ref<IZylOperationSystem> system = explorer.controllers->controller->MetaData()->GetOperationSystem();
    // The reference passed to the operation system owns the handler; this pointer is kept to read
    // the counts afterwards.
    auto* handler = new CountingHandler;
    // The names of application, table and operation must match the metadata. The operation name
    // comes back as the ending of the offered operation's name below.
    ASSERT_TRUE(system->RegisterHandler(QStringLiteral("ZYL_DEMO_ORDBOK"), QStringLiteral("ARTIKKEL"),
                                        QStringLiteral("KNYT_TIL_KJELDE"), zyl::Ref<IZylOperationHandler>(handler)));

    QWidget source;
    // Makes a drag of objects 1 and 2 of the given table, so that only the table differs between
    // the cases.
    const auto dragOf = [&](int tableId) {
        auto* drag = new TZylTableObjectsDragObject(&source, explorer.table(tableId));
        for (const char* id : {"1", "2"})
            drag->GetObjectIDs()->add(QString::fromLatin1(id));
        return drag;
    };
    // Fills ops for the caller, who executes items from it later, and returns them as name/caption
    // for comparison.
    const auto offered = [&](TZylTableObjectsDragObject* drag, TZylDirectoryOperations& ops) {
        articles->GetDropOperations(&ops, {nullptr, drag}, {});
        QStringList names;
        for (int i = 0; i < ops.Count(); ++i)
            names << ops.GetItem(i)->GetName() + u'/' + ops.GetItem(i)->GetCaption();
        EXPECT_EQ(ops.DefaultIndex(), -1);
        return names;
    };

    // Sources dropped on the articles: accepted through the operation, which runs once.
    TZylTableObjectsDragObject* sources = dragOf(kSourceTable);
    // The two tables differ, so it is the registered operation from sources to articles that makes
    // the drop acceptable.
    EXPECT_TRUE(articles->CanAcceptDrop(sources, {}));
    TZylDirectoryOperations ops;
    EXPECT_EQ(offered(sources, ops), (QStringList{"ZylExplorerMenuBrowseTableObjects/Vis objekter i søkeskjema",
                                                  "ZylExplorerMetaDataOperation_KNYT_TIL_KJELDE/Knyt artiklar til kjelde"}));
    articles->ExecuteDropOperation(nullptr, ops.GetItem(0), {nullptr, sources});   // other table: nothing
    // Arranged before the call, since executing the operation opens a modal dialog and does not
    // return until that is answered.
    testsupport::clickInNextModal(QStringLiteral("OK"));
    articles->ExecuteDropOperation(nullptr, ops.GetItem(1), {nullptr, sources});
    // One run in all shows that browsing, executed just before, did not reach the handler.
    EXPECT_EQ(handler->executed, 1);
    EXPECT_EQ(handler->ids, (QStringList{"1", "2"}));

    // An operation that is gone is an internal error.
    ops.GetItem(1)->Data = -5;
    // Data holds the internal id by which the operation is looked up at execution. With -5 the
    // lookup finds nothing, and that id must appear in the message.
    try {
        articles->ExecuteDropOperation(nullptr, ops.GetItem(1), {nullptr, sources});
        // Reached only if the call returns normally; without it a missing exception would pass
        // unnoticed.
        ADD_FAILURE() << "nothing raised";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Klarte ikke finne operasjon med intern-ID=-5"))) << e.message().toStdString();
    }

    // Articles on the articles are accepted as they are; objects of a table no operation
    // takes are refused.
    EXPECT_TRUE(articles->CanAcceptDrop(dragOf(kArticleTable), {}));
    TZylDBSearchSystemDirectoryContentObject* sourceEntry = entryOf(explorer.sources, kSourceTable);
    ASSERT_NE(sourceEntry, nullptr);
    // Direction matters: sources can be dropped on articles, but no operation takes articles
    // dropped on sources.
    EXPECT_FALSE(sourceEntry->CanAcceptDrop(dragOf(kArticleTable), {}));
    // A plain widget as drag source carries no table objects and is refused.
    EXPECT_FALSE(articles->CanAcceptDrop(&source, {}));
}

TEST(ExplorerDBSources, TheToolsDirectoryHoldsItsThreeEntries) {
    explorerdbtest::DemoExplorer explorer;
    explorer.tools->EnsureContentsLoaded();
    QStringList seen;
    for (TZylDirectoryContentObject* obj : explorer.tools->ContentList().Items()) {
        TZylDirectoryOperations* ops = obj->GetOperations();
        // Stops before GetItem(0) is used on an entry that has no operation.
        ASSERT_EQ(ops->Count(), 1);
        // One line per entry: name, image index, operation name, caption and default index. The 0
        // at the end means that the single operation is also the default.
        seen << QStringLiteral("%1/%2/%3/%4/%5")
                    .arg(obj->GetName())
                    .arg(obj->ImageIndex)
                    .arg(ops->GetItem(0)->GetName(), ops->GetItem(0)->GetCaption())
                    .arg(ops->DefaultIndex());
    }
    EXPECT_EQ(seen, (QStringList{"Utforsker/8/ZylDirectoryOperationExplore/Åpne/0",
                                 "Endre passord/9/ZylExplorerSetDBPassword/Åpne/0",
                                 "SQL-vindu/10/ZylExplorerOpenSQLWindow/Åpne/0"}));
    // The entries lie directly in the directory, with no level below them.
    EXPECT_EQ(explorer.tools->GetSubDirectoryCount(), 0);
}

} // namespace
