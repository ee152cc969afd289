// The database explorer against the demo catalogue, as demo unless said: the application
// root and its three directories, list directories and rows with their column texts and
// images, the content controller's operations, directories made and renamed, drops
// (seen from a second session), the lookups of the catalogue root and the special
// directories. Changes happen in a directory of the test's own under demo's work
// directory, removed afterwards.
#include "shell/Units/ZYL_ExplorerDBObjects.h"

#include "ListTestSupport.h"

#include "foundation/L1StringList.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylImageList.h"
#include "platform/DatabaseError.h"
#include "schema/ZYL_MetaData.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_TableObjectsDragObject.h"
#include "shell/Units/ZYL_DBList.h"
#include "shell/Units/ZYL_ListerPakke.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/DemoIds.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace demoids;


// Runs the explorer's object tree against the demo catalogue in a real database session. The
// fixture logs a user on, builds the root and keeps the "Utvalg" directory, from which the tests
// look up directories and rows. Changes are made through the tree's own operations, and the
// observer's separate session then reads the tables, so a change counts only once it is committed.
// Tests that write work in a directory of their own, which the tear-down deletes. Names are
// compared sorted, as the loading order is not under test.
QStringList namesOf(const TZylDirectoryContentObjectList& list) {
    QStringList names;
    for (TZylDirectoryContentObject* obj : list.Items())
        names << obj->GetName();
    std::sort(names.begin(), names.end());
    return names;
}

// Loads both lists of the directory, then searches the sub-directories before the contents. An
// object with the right name but another type is passed over and the search goes on, so a
// directory and a row may share a name. Null means that no object had both.
template <class T>
T* childNamed(TZylDirectoryObject* directory, const QString& name) {
    directory->EnsureSubDirectoriesLoaded();
    directory->EnsureContentsLoaded();
    for (const auto* list : {&directory->SubDirectoryList(), &directory->ContentList()})
        for (TZylDirectoryContentObject* obj : list->Items())
            if (obj->GetName() == name)
                if (T* found = dynamic_cast<T*>(obj))
                    return found;
    return nullptr;
}

// Turns the outcome of a call into one comparable string: the SQLSTATE for a database error, such
// as 42501, and the message for another Exception. The marker at the end makes a call that raises
// nothing fail the comparison. Exceptions of other types pass through to the test framework.
QString stateOrMessageRaised(const std::function<void()>& call) {
    try {
        call();
    } catch (const platform::DatabaseError& e) {
        return e.sqlState();
    } catch (const Exception& e) {
        return e.message();
    }
    return QStringLiteral("<nothing raised>");
}

class ExplorerDBObjects : public ::testing::Test {
protected:
    void SetUp() override { logOn(QStringLiteral("demo")); }
    void TearDown() override {
        // The tree goes first, while the session it was given is still open.
        controller.reset();
        if (testDirectory > 0) {
            // A test may end with a failed statement or uncommitted rows. PostgreSQL refuses
            // further statements in a failed transaction, so the rollback has to come before the
            // delete.
            session->rollback();
            TZylListerPakke(session.get()).katalog_slett(testDirectory);
            session->commit();
        }
        controllers.reset();
    }

    void logOn(const QString& user) {
        // A test may call this again to change user. The old tree and meta controller are dropped
        // before the session is replaced, because both were set up with a pointer to it.
        controller.reset();
        controllers.reset();
        session = testsupport::connectedSession(user);
        controllers = std::make_unique<listtest::MetaControllerOnSession>(session.get(), 1);
        controller = std::make_unique<TZylDirectoryController>();
        root = new TZylDBRootDirectoryObject;
        // The root gets its meta controller and session before it is handed to the controller and
        // asked to load its sub-directories.
        root->SetMetaController(controllers->controller);
        root->SetSession(session.get());
        controller->SetRootDirectory(root);
        root->EnsureSubDirectoriesLoaded();
        // Index 1 is "Utvalg". The cast gives null if another type of directory stands there.
        lists = dynamic_cast<TZylDBSelectionRootDirectoryObject*>(root->GetSubDirectory(1));
    }

    // A directory of the test's own under demo's work directory, committed.
    TZylDBSelectionDirectoryObject* makeTestDirectory() {
        TZylListerPakke pakke(session.get());
        // The id is kept in the fixture at once, so that the tear-down removes the directory even
        // when the test stops early.
        testDirectory = pakke.katalog_ny(testsupport::uniqueName("test"), kWorkDirectory);
        // Without this commit the observer's session would not see the directory, and a rollback
        // later in the test would take it away.
        session->commit();
        TZylDBSelectionDirectoryObject* found = lists->FindDirectory(testDirectory);
        EXPECT_NE(found, nullptr);
        return found;
    }

    TZylMetaData_Table* table(int id) { return controllers->controller->MetaData()->FindTableByID(id); }

    // Declared before the objects that use it, so that it is destroyed after them.
    std::unique_ptr<platform::Session> session;
    std::unique_ptr<listtest::MetaControllerOnSession> controllers;
    std::unique_ptr<TZylDirectoryController> controller;
    // This pointer and the next are set anew by each logOn.
    TZylDBRootDirectoryObject* root = nullptr;
    TZylDBSelectionRootDirectoryObject* lists = nullptr;
    // Zero means that the test made no directory, and the tear-down then deletes nothing.
    int testDirectory = 0;
    // Reads through a session of its own, so it sees what the tested session has committed and not
    // its pending changes.
    listtest::Observer observer;
};

TEST_F(ExplorerDBObjects, TheRootShowsItsDirectoriesAndTheCatalogue) {
    EXPECT_EQ(root->GetName(), QGuiApplication::applicationDisplayName());
    EXPECT_EQ(root->ImageIndex, 2);
    // An assertion that stops the test, as does the count of children below, since the loop reads
    // children 0 to 2 by index.
    ASSERT_EQ(root->GetSmallImages()->Count(), 11);
    ASSERT_EQ(root->GetSubDirectoryCount(), 3);
    const struct {
        QString name;
        int image, selected, overlay;
    } children[] = {{"Datakilder", 4, 4, 1}, {"Utvalg", 5, 5, 0}, {"Verktøy", 5, 5, -1}};
    for (int i = 0; i < 3; ++i) {
        TZylDirectoryObject* child = root->GetSubDirectory(i);
        EXPECT_EQ(child->GetName(), children[i].name);
        EXPECT_EQ(child->ImageIndex, children[i].image) << i;
        EXPECT_EQ(child->SelectedImageIndex, children[i].selected) << i;
        EXPECT_EQ(child->OverlayIndex, children[i].overlay) << i;
    }
    const zyl::Ref<IZylDirectoryContentController> content = lists->GetContentController();
    QStringList columns;
    for (int i = 0; i < content->GetColumns()->Count(); ++i)
        columns << content->GetColumns()->GetItem(i)->Caption;
    EXPECT_EQ(columns, (QStringList{"Navn", "Type", "Eier"}));

    lists->EnsureSubDirectoriesLoaded();
    // The sort goes by character code, which puts the capital F of "Felles" before the small d of
    // "demo".
    EXPECT_EQ(namesOf(lists->SubDirectoryList()), (QStringList{"Felles", "demo"}));
    // Column 1 is the owner here, as the name is not among Columns. value() gives an empty string
    // for a missing column, so a short list fails the comparison instead of breaking the test run.
    EXPECT_EQ(childNamed<TZylDBSelectionDirectoryObject>(lists, "demo")->Columns.value(1), QStringLiteral("demo"));
    EXPECT_EQ(childNamed<TZylDBSelectionDirectoryObject>(lists, "Felles")->Columns.value(1), QStringLiteral("postgres"));

    // Neither the root nor "Utvalg" goes, and nothing is asked of the database.
    controller->DeleteObject(lists);
    controller->DeleteObject(root);
    // Pointers are compared, so a root or "Utvalg" that had been rebuilt would fail as well as one
    // that was gone.
    EXPECT_EQ(controller->GetRootDirectory(), root);
    EXPECT_EQ(root->GetSubDirectory(1), lists);
}

TEST_F(ExplorerDBObjects, ListRowsShowTableOwnerAndShortcutKind) {
    TZylDBSelectionDirectoryObject* work = lists->FindDirectory(kWorkDirectory);
    ASSERT_NE(work, nullptr);
    TZylDBSelectionDirectoryObject* navigator = lists->FindDirectory(11);
    ASSERT_NE(navigator, nullptr);
    TZylDBSelectionDirectoryObject* standard = lists->FindDirectory(4);
    ASSERT_NE(standard, nullptr);
    // Taken from the metadata, so that the rows are held to the table's own image and not to a
    // fixed number.
    const int articleImage = table(kArticleTable)->ImageIndex();
    // By id: a synchronisation of demo's navigator may have copied a row of the same name.
    const auto rowOf = [](TZylDBSelectionDirectoryObject* directory, int id) -> TZylDBSelectionObject* {
        directory->EnsureContentsLoaded();
        for (TZylDirectoryContentObject* obj : directory->ContentList().Items())
            if (auto* row = dynamic_cast<TZylDBSelectionObject*>(obj); row && row->GetListId() == id)
                return row;
        return nullptr;
    };
    // A row whose table the dictionary does not know shows "Ukjent tabelltype" in place of a table
    // name. Rows 20 and 34 share both name and table and differ in overlay and owner, which is why
    // each row is found by its id.
    const struct {
        TZylDBSelectionDirectoryObject* directory;
        int id;
        const char* name;
        QString type;
        int image, overlay;
        const char* owner;
    } cases[] = {
        {work, 20, "Artiklar til kontroll", table(kArticleTable)->DisplayName(), articleImage, 1, "demo"},
        {work, 23, "Blanda", "Ukjent tabelltype", 7, 1, "demo"},
        {standard, 34, "Artiklar til kontroll", table(kArticleTable)->DisplayName(), articleImage, 2, "postgres"},
        // demo's navigator is of the program's own application's dictionary, not this one's.
        {navigator, 30, "Artiklar til kontroll", "Ukjent tabelltype", 7, 2, "demo"},
        {navigator, 31, "Arbeidslister", "Ukjent tabelltype", 0, 0, "demo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TZylDBSelectionObject* row = rowOf(c.directory, c.id);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->GetName(), QString::fromUtf8(c.name));
        // The whole list is compared, so a row must have exactly these two columns, the type and
        // then the owner.
        EXPECT_EQ(row->Columns, (QStringList{c.type, QString::fromLatin1(c.owner)}));
        EXPECT_EQ(row->ImageIndex, c.image);
        EXPECT_EQ(row->OverlayIndex, c.overlay);
    }
    // Found by name, with the cast inside childNamed passing over anything that is not a list row.
    // It shows the image of the article table, with overlay 0.
    auto* search = childNamed<TZylDBSelectionObject>(standard, "Søk i artiklar");
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->ImageIndex, articleImage);
    EXPECT_EQ(search->OverlayIndex, 0);
    EXPECT_EQ(search->Columns.value(1), QStringLiteral("postgres"));
}

TEST_F(ExplorerDBObjects, OperationsOfTheShownDirectory) {
    const zyl::Ref<IZylDirectoryContentController> work = lists->FindDirectory(kWorkDirectory)->GetContentController();
    TZylDirectoryOperations* operations = work->GetOperations();
    QStringList names;
    for (int i = 0; i < operations->Count(); ++i)
        names << operations->GetItem(i)->GetName();
    // One new list per ordinary table, in the metadata's order of tables.
    QStringList expected = {"ZylExplorerMenuCreateDirectory", "ZylDirectoryOperationShortcut", "Splitter"};
    const zyl::Ref<IZYLMetaData> metaData = controllers->controller->MetaData();
    QList<int> ordinary;
    // Only tables of kind 0 get an entry for a new list.
    for (int i = 0; i < metaData->GetTableCount(); ++i)
        if (metaData->GetTable(i)->TableKind() == 0)
            ordinary << metaData->GetTable(i)->TableID();
    // Built before the ids are sorted, because the menu must follow the metadata's order. Sorting
    // first would compare against the wrong sequence.
    for (int id : ordinary)
        expected << QStringLiteral("ZylExplorerMenuCreateNewList_%1").arg(id);
    EXPECT_EQ(names, expected);
    std::sort(ordinary.begin(), ordinary.end());
    EXPECT_EQ(ordinary, (QList<int>{101, 102, 103, 107, 108}));
    EXPECT_EQ(operations->GetItem(0)->GetCaption(), QStringLiteral("Ny katalog"));
    EXPECT_FALSE(operations->GetItem(1)->GetEnabled());
    // Items 0 to 2 are the fixed entries, so item 3 is the first table's. Its Data carries the
    // table id, here that of the article table.
    EXPECT_EQ(operations->GetItem(3)->Data, kArticleTable);
    EXPECT_EQ(operations->GetItem(3)->GetCaption(), table(kArticleTable)->DisplayName());
    EXPECT_EQ(work->GetOperations()->Count(), names.size());   // built once

    TZylDBSelectionDirectoryObject* standard = lists->FindDirectory(4);
    // The same call on directory 4 gives an empty set, not even the entry for a new directory.
    EXPECT_EQ(standard->GetContentController()->GetOperations()->Count(), 0);
    auto* shortcut = childNamed<TZylDBSelectionObject>(standard, "Søk i artiklar");
    TZylDirectoryOperations* rowOperations = shortcut->GetOperations();
    EXPECT_FALSE(rowOperations->GetItem(rowOperations->IndexOfName("ZylDirectoryOperationDelete"))->GetEnabled());
    // Starts as true, so the false expected below can only come from CanRename.
    bool allow = true;
    standard->GetContentController()->CanRename(shortcut, allow);
    EXPECT_FALSE(allow);
}

TEST_F(ExplorerDBObjects, DirectoriesAreMadeRenamedAndDeleted) {
    TZylDBSelectionDirectoryObject* test = makeTestDirectory();
    ASSERT_NE(test, nullptr);
    // Loading first matters: with the sub-directories loaded, the new directory is committed and
    // appears in the tree. The unloaded case further down behaves otherwise.
    test->EnsureSubDirectoriesLoaded();
    const zyl::Ref<IZylDirectoryContentController> content = test->GetContentController();
    TZylDirectoryOperations* operations = content->GetOperations();
    content->ExecuteOperation(nullptr, operations->GetItem(operations->IndexOfName("ZylExplorerMenuCreateDirectory")));
    auto* made = childNamed<TZylDBSelectionDirectoryObject>(test, "Ny katalog");
    ASSERT_NE(made, nullptr);
    // Limited to children of the test's own directory, so the expected list holds exactly the
    // names made here.
    const QString names = QStringLiteral("select namn from lister__katalog where forelder_id = %1").arg(testDirectory);
    EXPECT_EQ(observer.seen(names), QStringList{"Ny katalog"});
    content->RenameObject(made, QStringLiteral("Omdøypt"));
    EXPECT_EQ(made->GetName(), QStringLiteral("Omdøypt"));
    EXPECT_EQ(observer.seen(names), QStringList{"Omdøypt"});
    // A type is set first so that clearing it has something to undo. The empty string must be
    // stored as null: coalesce turns null into the marker, while a stored empty text would come
    // back empty.
    made->SetDirectoryType(QStringLiteral("STANDARDNAVIGATOR"));
    made->SetDirectoryType(QString());
    EXPECT_EQ(observer.seen(QStringLiteral("select coalesce(katalogtype, '<null>') from lister__katalog where katalog_id = %1")
                                .arg(made->GetDirectoryId())),
              QStringList{"<null>"});

    // Sub-directories not loaded: nothing read, nothing committed.
    const int quiet = made->CreateDirectory();
    EXPECT_FALSE(made->SubDirectoriesLoaded);
    EXPECT_EQ(observer.seen(QStringLiteral("select count(*) from lister__katalog where katalog_id = %1").arg(quiet)),
              QStringList{"0"});
    // Drops the uncommitted row, which the commit of the deletion below would otherwise store
    // along with it.
    session->rollback();

    controller->DeleteObject(made);
    EXPECT_EQ(childNamed<TZylDBSelectionDirectoryObject>(test, "Omdøypt"), nullptr);
    EXPECT_EQ(observer.seen(names), QStringList{});
    // Starts as true, so that the false afterwards shows that Delete reported the failure as well
    // as raising it.
    bool success = true;
    // 42501 is PostgreSQL's state for insufficient privilege: demo may not delete directory 4.
    EXPECT_EQ(stateOrMessageRaised([&] { lists->FindDirectory(4)->Delete(success); }), QStringLiteral("42501"));
    EXPECT_FALSE(success);
    // Ends the transaction that the refused statement left in a failed state.
    session->rollback();
}

TEST_F(ExplorerDBObjects, DropsOnADirectoryMakeListsShortcutsAndMoves) {
    TZylDBSelectionDirectoryObject* test = makeTestDirectory();
    ASSERT_NE(test, nullptr);
    QWidget source;

    // One table: "Ny liste", the list shows the table's name, the objects are stored.
    auto* drag = new TZylTableObjectsDragObject(&source, table(kArticleTable));
    for (const char* id : {"1", "2", "5"})
        drag->GetObjectIDs()->add(QString::fromLatin1(id));
    // The same drag is accepted by the test's directory and refused by directory 4, so the answer
    // depends on the target and not only on what is dragged.
    EXPECT_TRUE(test->CanAcceptDrop(drag, {}));
    EXPECT_FALSE(lists->FindDirectory(4)->CanAcceptDrop(drag, {}));
    TZylDirectoryOperations operations;
    const TZylDroppedObjects dropped{nullptr, drag};
    test->GetDropOperations(&operations, dropped, {});
    ASSERT_EQ(operations.Count(), 1);
    EXPECT_EQ(operations.GetItem(0)->GetName(), ZylOpCreateNewList);
    EXPECT_EQ(operations.GetItem(0)->GetCaption(), QStringLiteral("Ny liste"));
    EXPECT_TRUE(operations.GetItem(0)->GetDefault());
    // Runs the operation that GetDropOperations offered, with the same dropped objects: the
    // operation tells what to do and the objects what to do it with.
    test->ExecuteDropOperation(nullptr, operations.GetItem(0), dropped);
    test->EnsureContentsLoaded();
    ASSERT_EQ(test->ContentList().Count(), 1);
    auto* list = dynamic_cast<TZylDBSelectionObject*>(test->ContentList().GetItem(0));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Columns.value(0), table(kArticleTable)->DisplayName());
    // Each stored object carries its own table id, so dropping 1, 2 and 5 of table 101 gives three
    // rows that all end in 101.
    EXPECT_EQ(observer.seen(QStringLiteral("select objekt_id || '/' || tabell_id from lister__listedata where liste_id = %1 "
                                           "order by objekt_id").arg(list->GetListId())),
              (QStringList{"1/101", "2/101", "5/101"}));

    // Objects of two tables: a list of several tables, each group with its own table.
    auto* mixed = new TZylDBListObjectsDragObject(&source, 0);
    // Two objects of different tables make the list itself belong to no table. Its table id is
    // then null, which coalesce shows as 0, while the objects keep 101 and 108.
    mixed->AddObject(table(kArticleTable), QStringLiteral("3"));
    mixed->AddObject(table(kSlipTable), QStringLiteral("4"));
    const TZylDroppedObjects droppedMixed{nullptr, mixed};
    TZylDirectoryOperations mixedOperations;
    test->GetDropOperations(&mixedOperations, droppedMixed, {});
    test->ExecuteDropOperation(nullptr, mixedOperations.GetItem(0), droppedMixed);
    // Both lists lie in the same directory. Asking for objects 3 and 4 leaves out the first list,
    // which holds 1, 2 and 5.
    EXPECT_EQ(observer.seen(QStringLiteral("select d.objekt_id || '/' || d.tabell_id || '/' || coalesce(l.tabell_id, 0) "
                                           "from lister__listedata d join lister__liste l using (liste_id) "
                                           "where l.katalog_id = %1 and d.objekt_id in (3, 4) order by 1").arg(testDirectory)),
              (QStringList{"3/101/0", "4/108/0"}));
    // The row of the first list takes one-table objects of its table only.
    EXPECT_TRUE(list->CanAcceptDrop(new TZylTableObjectsDragObject(&source, table(kArticleTable)), {}) == false);
    auto* more = new TZylTableObjectsDragObject(&source, table(kArticleTable));
    more->GetObjectIDs()->add(QStringLiteral("4"));
    EXPECT_TRUE(list->CanAcceptDrop(more, {}));
    auto* others = new TZylTableObjectsDragObject(&source, table(kSlipTable));
    others->GetObjectIDs()->add(QStringLiteral("4"));
    EXPECT_FALSE(list->CanAcceptDrop(others, {}));

    // A shortcut to the list, then moving the list into a new sub-directory: committed.
    TZylDirectoryContentObjectList rows;
    rows.Add(list);
    TZylDirectoryOperations rowOperations;
    // As in the test of directories, the sub-directories are loaded first so that the new
    // directory is committed and the observer can see what is moved into it.
    test->EnsureSubDirectoriesLoaded();
    const int subId = test->CreateDirectory();
    auto* sub = lists->FindDirectory(subId);
    ASSERT_NE(sub, nullptr);
    // For objects of the explorer itself the first member is filled and the drag object is null,
    // the reverse of the drops above.
    sub->GetDropOperations(&rowOperations, {&rows, nullptr}, {});
    ASSERT_EQ(rowOperations.Count(), 2);
    EXPECT_EQ(rowOperations.GetItem(0)->GetCaption(), QStringLiteral("Flytt"));
    EXPECT_EQ(rowOperations.GetItem(1)->GetCaption(), QStringLiteral("Lag snarvei"));
    // The shortcut, item 1, is made before the move, item 0, so the move also shows that a list
    // can change directory while a shortcut refers to it.
    sub->ExecuteDropOperation(nullptr, rowOperations.GetItem(1), {&rows, nullptr});
    sub->ExecuteDropOperation(nullptr, rowOperations.GetItem(0), {&rows, nullptr});
    // The row object itself changes parent, so the pointer from before the move is still the list.
    EXPECT_EQ(list->GetParent(), sub);
    EXPECT_EQ(observer.seen(QStringLiteral("select katalog_id from lister__liste where liste_id = %1").arg(list->GetListId())),
              QStringList{QString::number(subId)});
    EXPECT_EQ(observer.seen(QStringLiteral("select snarvegtype from lister__liste where snarveg_til_liste_id = %1")
                                .arg(list->GetListId())),
              QStringList{"LISTE"});

    // A directory on its own descendant: only a shortcut, and the drop is refused.
    TZylDirectoryContentObjectList directories;
    directories.Add(test);
    TZylDirectoryOperations directoryOperations;
    // The dragged directory is the parent of the target, and moving it there would make a loop.
    // "Flytt" is therefore absent and one operation remains, where the list had two.
    sub->GetDropOperations(&directoryOperations, {&directories, nullptr}, {});
    ASSERT_EQ(directoryOperations.Count(), 1);
    EXPECT_EQ(directoryOperations.GetItem(0)->GetName(), ZylOpShortcut);
    auto* directoryDrag = new TZylDirectoryObjectDragObject(&source);
    directoryDrag->Objects.Add(test->GetInterface());
    EXPECT_FALSE(sub->CanAcceptDrop(directoryDrag, {}));
    delete directoryDrag;
}

TEST_F(ExplorerDBObjects, ARowsHandleIsAStoredListUntilTheRowGoes) {
    TZylDBSelectionDirectoryObject* work = lists->FindDirectory(kWorkDirectory);
    auto* row = childNamed<TZylDBSelectionObject>(work, "Artiklar til kontroll");
    ASSERT_NE(row, nullptr);
    // The handle is a counted reference to an interface and not to the row itself, so it can be
    // held after the row is deleted.
    const zyl::Ref<IZylDBList> list = zyl::queryInterface<IZylDBList>(row->GetInterface());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->GetListID(), 20);
    EXPECT_EQ(list->GetName(), QStringLiteral("Artiklar til kontroll"));
    EXPECT_EQ(list->GetTableID(), kArticleTable);
    EXPECT_TRUE(list->IsWritable());
    // The handle does not offer an iterator over its objects and raises a message. Callers get the
    // ids through the SQL text checked next.
    EXPECT_EQ(stateOrMessageRaised([&] { list->GetObjectIterator(); }), QStringLiteral("Ikkje implementert"));
    EXPECT_EQ(list->GetObjectIDsSQLQuery(), QStringLiteral("select objekt_id from lister__listedata where liste_id = 20"));
    delete row;
    // The handle stays usable after the deletion: a call on it raises the text for a missing
    // object.
    EXPECT_EQ(stateOrMessageRaised([&] { list->GetListID(); }), ZylObjectGoneText);
}

TEST_F(ExplorerDBObjects, TheCatalogueRootFindsDirectoriesAndLists) {
    EXPECT_EQ(lists->FindDirectory(kWorkDirectory)->GetDirectoryName(), QStringLiteral("Arbeidslister"));
    // Id 0 stands for the catalogue root and gives the very object that was asked.
    EXPECT_EQ(lists->FindDirectory(0), lists);
    for (int missing : {2, 999999})   // zyltest's root is unreadable for demo
        EXPECT_EQ(lists->FindDirectory(missing), nullptr) << missing;
    EXPECT_EQ(lists->GetUserRootDirectory()->GetDirectoryId(), 1);
    EXPECT_EQ(lists->GetNavigatorDirectory()->GetDirectoryId(), 11);
    EXPECT_EQ(lists->GetLastUsedDirectory()->GetDirectoryId(), 10);
    ASSERT_NE(lists->FindList(20), nullptr);
    EXPECT_EQ(lists->FindList(20)->GetListName(), QStringLiteral("Artiklar til kontroll"));
    EXPECT_EQ(lists->FindList(24), nullptr);
    EXPECT_EQ(lists->FindList(999999), nullptr);
}

// zyltest has no special directories: they are made and committed, then found again.
TEST_F(ExplorerDBObjects, SpecialDirectoriesAreMadeOnceForAUserWithout) {
    // The set-up has already logged on as demo, so this replaces the session and the whole tree.
    logOn(QStringLiteral("zyltest_spesial"));
    listtest::Observer zyltest(QStringLiteral("zyltest_spesial"));
    const QString special = QStringLiteral("select namn || '/' || forelder_id || '/' || katalogtype from lister__katalog "
                                           "where usr = 'zyltest_spesial' and katalogtype is not null order by katalogtype");
    // The test needs a user without special directories. Any left behind by an interrupted run
    // would stop it here.
    ASSERT_EQ(zyltest.seen(special), QStringList{});
    TZylDBSelectionDirectoryObject* navigator = lists->GetNavigatorDirectory();
    ASSERT_NE(navigator, nullptr);
    TZylDBSelectionDirectoryObject* lastUsed = lists->GetLastUsedDirectory();
    ASSERT_NE(lastUsed, nullptr);
    // Ordered by type, so the navigator comes first. It lies under directory 54, and the directory
    // for last used lists lies under the navigator, whose id is known only once it is made.
    const QStringList made = {QStringLiteral("Navigator/54/NAVIGATOR"),
                              QStringLiteral("Sist brukt/%1/SIST_AKSESSERT").arg(navigator->GetDirectoryId())};
    EXPECT_EQ(zyltest.seen(special), made);
    // A second request must give the same objects and leave the stored rows as they were, so
    // nothing is made twice.
    EXPECT_EQ(lists->GetNavigatorDirectory(), navigator);
    EXPECT_EQ(lists->GetLastUsedDirectory(), lastUsed);
    EXPECT_EQ(zyltest.seen(special), made);
    // The tear-down knows nothing of these directories, as testDirectory is still 0, so the test
    // removes them itself. Deleting the navigator takes the directory beneath it along, and the
    // commit leaves the user as the next run needs it.
    TZylListerPakke(session.get()).katalog_slett(navigator->GetDirectoryId());
    session->commit();
    EXPECT_EQ(zyltest.seen(special), QStringList{});

    // For this user no root directory is found to put a navigator under, so the request raises a
    // message instead of returning null.
    logOn(QStringLiteral("zylgjest"));
    EXPECT_EQ(stateOrMessageRaised([&] { lists->GetNavigatorDirectory(); }), QStringLiteral("Kan ikke finne bruker sin rotkatalog"));
}

} // namespace
