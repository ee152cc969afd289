// Table objects on the metadata of application 1: iterators, the object list grouped
// by table, and the drag objects that carry them.
#include "MetaDataTestSupport.h"

#include "foundation/L1StringList.h"
#include "foundation/ZylDataSource.h"
#include "platform/Field.h"
#include "platform/DataSet.h"
#include "schema/ZYL_TableObjectIterators.h"
#include "schema/ZYL_TableObjectList.h"
#include "schema/ZYL_TableObjectsDragObject.h"

#include <QWidget>

#include <utility>
#include <vector>

namespace {

using metatest::internalError;
using metatest::messageOf;

using Entry = std::pair<int, QString>;   // table id, object id

// First() and Next() both tell whether there is an entry to read, so the table and id are fetched
// only while the iterator stands on one. The iterator is left past its end, which callers use to
// check that reading there is refused.
std::vector<Entry> walk(IZylTableObjectIterator* iterator) {
    std::vector<Entry> entries;
    for (bool more = iterator->First(); more; more = iterator->Next())
        entries.emplace_back(iterator->GetTable()->TableID(), iterator->GetObjectID());
    EXPECT_TRUE(iterator->Eof());
    return entries;
}

// Zero stands for no table, so a missing single table can be compared as a number.
int idOf(TZylMetaData_Table* table) { return table ? table->TableID() : 0; }

class TableObjects : public metatest::SessionTest {
protected:
    void SetUp() override {
        logOn();
        build(1);
    }
    // Tests leave their last drag object alive. It is freed here while the control and the session
    // are still in place, before the base class tears down. Deleting a null pointer does nothing.
    void TearDown() override {
        delete TZylDragControlObject::Current();
        metatest::SessionTest::TearDown();
    }

    // The caller owns the dataset, which lets a test free it while an iterator still refers to it.
    std::unique_ptr<platform::DataSet> openDataSet(const QString& sql) {
        auto dataSet = std::make_unique<platform::DataSet>();
        dataSet->setSession(session.get());
        dataSet->setSql(sql);
        dataSet->open();
        return dataSet;
    }

    // Entries are added one at a time, so the first entry of a table decides where that table
    // comes in the list.
    zyl::Ref<TZylCombinedSingleAndMultiTypeObjectList> listOf(const std::vector<Entry>& entries) {
        zyl::Ref<TZylCombinedSingleAndMultiTypeObjectList> list(new TZylCombinedSingleAndMultiTypeObjectList);
        for (const auto& [tableId, objectId] : entries)
            list->Add(table(tableId), objectId);
        return list;
    }

    // The source control given to the drag objects. As a member of the fixture it lives until
    // after TearDown has freed the last of them.
    QWidget control;
};

TEST_F(TableObjects, SimpleIteratorKeepsASingleTableOnlyWhileEveryEntryHasIt) {
    // singleAfter is the id of the single table expected after this addition, or 0 for none. With
    // tables 101, 101, 102, 101 it goes 101, 101, 0, 0: a later entry of the first table does not
    // bring it back.
    struct Step { int tableId; const char* objectId; int singleAfter; };
    struct Case { const char* name; std::vector<Step> steps; };
    const Case cases[] = {
        {"empty", {}},
        {"one table", {{101, "1", 101}, {101, "2", 101}}},
        {"another table clears it for good", {{101, "1", 101}, {101, "2", 101}, {102, "3", 0}, {101, "4", 0}}},
        {"the same id twice is kept twice", {{107, "9", 107}, {107, "9", 107}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zyl::Ref<TZylSimpleTableObjectIterator> iterator(new TZylSimpleTableObjectIterator);
        EXPECT_EQ(iterator->GetSingleTable(), nullptr);
        std::vector<Entry> added;
        for (const Step& s : c.steps) {
            // Add returns the position of the new entry, counted from zero, which equals the
            // number of entries added before it.
            EXPECT_EQ(iterator->Add(table(s.tableId), s.objectId), int(added.size()));
            added.emplace_back(s.tableId, s.objectId);
            EXPECT_EQ(idOf(iterator->GetSingleTable()), s.singleAfter);
        }
        EXPECT_EQ(walk(iterator.get()), added);
        EXPECT_THROW(iterator->GetObjectID(), EAssertionFailed);
        EXPECT_THROW(iterator->GetTable(), EAssertionFailed);
        // The iterator stands past its end after the walk, so this also checks that First()
        // rewinds. It is false only when there is nothing to read.
        EXPECT_EQ(iterator->First(), !added.empty());

        // The copy must give the same entries in the same order, and the same answer about a
        // single table, including none for a mixed or empty iterator.
        const auto copy = TZylSimpleTableObjectIterator::CreateFromIterator(iterator.get());
        EXPECT_EQ(walk(copy.get()), added);
        EXPECT_EQ(copy->GetSingleTable(), iterator->GetSingleTable());
    }
    EXPECT_THROW(TZylSimpleTableObjectIterator().Add(nullptr, "1"), EAssertionFailed);
}

TEST_F(TableObjects, DatasetIteratorGivesTheKeyOfEveryRow) {
    struct Case { const char* name; const char* sql; std::vector<Entry> entries; };
    // The keys are deliberately out of numerical order, so that the walk is seen to follow the
    // rows as the dataset gives them. The numeric key comes out as text.
    const Case cases[] = {
        {"rows", "select * from (values (17, 'a'), (5, 'b'), (1000, 'c')) v(artikkel_id, oppslag)",
         {{101, "17"}, {101, "5"}, {101, "1000"}}},
        {"no rows", "select artikkel_id from zyl_demo_ordbok.artikkel where false", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dataSet = openDataSet(c.sql);
        zyl::Ref<IZylTableObjectIterator> iterator(new TZylDatasetTableObjectIterator(dataSet.get(), table(101)));
        EXPECT_EQ(walk(iterator.get()), c.entries);
        // Holds for both cases: past the last row, and in a dataset that had no rows from the
        // start.
        EXPECT_THROW(iterator->GetObjectID(), EAssertionFailed);
        EXPECT_EQ(idOf(iterator->GetSingleTable()), 101);

        // A copy keeps the table even when there is nothing to copy.
        const auto copy = TZylSimpleTableObjectIterator::CreateFromIterator(iterator.get());
        EXPECT_EQ(walk(copy.get()), c.entries);
        EXPECT_EQ(idOf(copy->GetSingleTable()), 101);

        // The window may free its dataset: reading then is an assertion, not a crash.
        dataSet.reset();
        EXPECT_THROW(iterator->First(), EAssertionFailed);
    }
}

// With the grid's data source the walk runs with the controls disabled and the current
// row comes back at its end, also when it is broken off.
TEST_F(TableObjects, DatasetIteratorWithControlsPutsTheCurrentRowBack) {
    auto dataSet = openDataSet("select * from (values (17), (5), (1000), (8)) v(artikkel_id)");
    TZylDataSource source;
    source.setDataSet(dataSet.get());
    // Moves to the second row, 5. Had the dataset stayed on the first row, a plain rewind could
    // not be told from a real return to the current row.
    dataSet->next();
    ASSERT_EQ(dataSet->fieldByName("artikkel_id")->asString(), "5");
    // Counts the signals that reach the controls. Moving over four rows and back again must give a
    // single one, when the walk has ended.
    int notices = 0;
    QObject::connect(&source, &TZylDataSource::dataChanged, [&] { ++notices; });

    zyl::Ref<IZylTableObjectIterator> iterator(
        new TZylDatasetTableObjectIterator(dataSet.get(), table(101), &source));
    EXPECT_FALSE(source.controlsDisabled()) << "only the walk disables them";
    QStringList ids;
    for (bool more = iterator->First(); more; more = iterator->Next()) {
        EXPECT_TRUE(source.controlsDisabled());
        ids << iterator->GetObjectID();
    }
    EXPECT_EQ(ids, (QStringList{"17", "5", "1000", "8"}));
    EXPECT_TRUE(iterator->Eof());
    // Calling Next() again after the end must neither start a new walk nor disable the controls
    // once more.
    EXPECT_FALSE(iterator->Next());
    EXPECT_FALSE(source.controlsDisabled());
    EXPECT_EQ(dataSet->fieldByName("artikkel_id")->asString(), "5");
    EXPECT_EQ(notices, 1) << "the controls hear once where the dataset stands";

    // Broken off after two rows: the row comes back when the iterator goes.
    iterator->First();
    iterator->Next();
    EXPECT_TRUE(source.controlsDisabled());
    // Drops the only reference, so the iterator is destroyed in the middle of its walk. Its
    // destructor must then enable the controls and restore the row, as the normal end does.
    iterator.reset();
    EXPECT_FALSE(source.controlsDisabled());
    EXPECT_EQ(dataSet->fieldByName("artikkel_id")->asString(), "5");
}

TEST_F(TableObjects, DatasetIteratorRefusesTablesAndDatasetsWithoutTheKey) {
    // The dataset does have a column hendingslogg_id, so the first refusal comes from the table
    // itself: its primary key is not a single field. Table 101 has a usable key, but the dataset
    // lacks that column.
    auto dataSet = openDataSet("select 1 as hendingslogg_id, 2 as oppslag");
    EXPECT_EQ(messageOf([&] { TZylDatasetTableObjectIterator(dataSet.get(), table(106)); }),
              internalError("Systemet krever at det er en primærnøkkel bestående av ett felt i tabellen: "
                            "HENDINGSLOGG men dette var ikke tilfelle",
                            "TZylMetaData_Table.PrimaryKeyFieldName"));
    EXPECT_THROW(TZylDatasetTableObjectIterator(dataSet.get(), table(101)), EAssertionFailed);
    EXPECT_THROW(TZylDatasetTableObjectIterator(nullptr, table(101)), EAssertionFailed);
    EXPECT_THROW(TZylDatasetTableObjectIterator(dataSet.get(), nullptr), EAssertionFailed);
}

TEST_F(TableObjects, CombinedListGroupsIdsByTableAndIsSingleTypeOnlyWithOneTable) {
    const QString qualifiedOfKjelde = table(107)->GetQualifiedName();
    struct Case {
        const char* name;
        std::vector<Entry> entries;
        std::vector<int> tables;              // in order of first addition
        std::vector<QStringList> idsPerTable;
        bool singleType;
    };
    // In "two tables" the additions 102:7, 101:1 and 102:8 give the tables 102 and 101 in that
    // order, with 7 and 8 gathered under the first. An empty list is not single-type either.
    const Case cases[] = {
        {"empty", {}, {}, {}, false},
        {"one table, the same id twice", {{101, "1"}, {101, "1"}}, {101}, {{"1", "1"}}, true},
        {"two tables", {{102, "7"}, {101, "1"}, {102, "8"}}, {102, 101}, {{"7", "8"}, {"1"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto list = listOf(c.entries);
        // Stops the test on a wrong count, since the loop below uses these indexes on the list.
        ASSERT_EQ(list->GetTableCount(), int(c.tables.size()));
        for (size_t i = 0; i < c.tables.size(); ++i) {
            EXPECT_EQ(idOf(list->GetTable(int(i))), c.tables[i]);
            EXPECT_EQ(list->FindObjectIDsFor(table(c.tables[i]), true)->toStringList(), c.idsPerTable[i]);
        }
        // Table 107 occurs in none of the cases. The flag decides what a missing table gives: null
        // when false, an error naming the table when true.
        EXPECT_EQ(list->FindObjectIDsFor(table(107), false), nullptr);
        EXPECT_EQ(messageOf([&] { list->FindObjectIDsFor(table(107), true); }),
                  internalError("Klarte ikke finne tabellen: " + qualifiedOfKjelde,
                                "TZylCombinedSingleAndMultiTypeObjectList.FindObjectIDsFor"));

        IZylSingleTypeObjectList* single = list.get();
        if (c.singleType) {
            EXPECT_EQ(idOf(single->GetTable()), c.tables[0]);
            EXPECT_EQ(single->GetObjectIDs()->toStringList(), c.idsPerTable[0]);
        } else {
            // The message gives the number of tables found, so it reads 0 for the empty list and 2
            // for the mixed one. Each method puts its own name in the error.
            const QString found = QStringLiteral("Forventet én objekttype i lista, men fant %1.").arg(c.tables.size());
            EXPECT_EQ(messageOf([&] { single->GetObjectIDs(); }),
                      internalError(found, "TZylCombinedSingleAndMultiTypeObjectList.GetObjectIDs"));
            EXPECT_EQ(messageOf([&] { single->GetTable(); }),
                      internalError(found, "TZylCombinedSingleAndMultiTypeObjectList.GetTable"));
        }

        // The drop target's view of the same list.
        auto* dragObject = new TZylObjectsDragObject_SingleOrMultiTypeOrNone(&control, list);
        // The cast picks the same interface of the list as the drag object returns. Equal pointers
        // show that the list is shared and not copied.
        EXPECT_EQ(dragObject->MultiTypeList().get(), static_cast<IZylMultiTypeObjectList*>(list.get()));
        EXPECT_EQ(bool(dragObject->SingleTypeList()), c.singleType);
    }
    // The position returned counts within the table's own group: 101 already holds one id, so "3"
    // gets 1, though it is the third entry in the list.
    EXPECT_EQ(listOf({{101, "1"}, {102, "2"}})->Add(table(101), "3"), 1);
    // A drag object may be made without a list; both views are then empty and nothing is raised.
    auto* noList = new TZylObjectsDragObject_SingleOrMultiTypeOrNone(&control, {});
    EXPECT_FALSE(noList->MultiTypeList());
    EXPECT_FALSE(noList->SingleTypeList());
}

TEST_F(TableObjects, DragObjectWrapperIteratesTheIdsTheCreatorFilled) {
    struct Case { const char* name; QStringList ids; };
    const Case cases[] = {{"no ids", {}}, {"ids", {"3", "1", "3"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* dragObject = new TZylTableObjectsDragObject(&control, table(101));
        for (const QString& id : c.ids)
            dragObject->GetObjectIDs()->add(id);
        zyl::Ref<IZylTableObjectIterator> iterator(new TZylTableObjectIterator_DragObjectWrapper(dragObject));
        std::vector<Entry> expected;
        for (const QString& id : c.ids)
            expected.emplace_back(101, id);
        EXPECT_EQ(walk(iterator.get()), expected);
        EXPECT_EQ(iterator->First(), !c.ids.isEmpty());
        // With three ids the third Next() passes the last one, and reading is then refused. With
        // no ids the iterator is past its end all along, and the repeated Next() calls must be
        // harmless.
        EXPECT_THROW((iterator->Next(), iterator->Next(), iterator->Next(), iterator->GetObjectID()), EAssertionFailed);

        // The single table is read once and kept; the current entry follows the drag object.
        EXPECT_EQ(idOf(iterator->GetSingleTable()), 101);
        // Changing the table now separates the two answers: GetSingleTable() keeps 101, which it
        // has already read, while GetTable() asks the drag object and gets 102.
        dragObject->SetSourceTable(table(102));
        EXPECT_EQ(idOf(iterator->GetSingleTable()), 101);
        if (iterator->First()) {
            EXPECT_EQ(idOf(iterator->GetTable()), 102);
        }

        // The next drag frees this drag object; the iterator must not read freed memory.
        new TZylTableObjectsDragObject(&control, table(101));
        EXPECT_THROW(iterator->Eof(), EAssertionFailed);
    }
    EXPECT_THROW(TZylTableObjectsDragObject(&control, nullptr), EAssertionFailed);
    EXPECT_THROW(TZylTableObjectIterator_DragObjectWrapper(nullptr), EAssertionFailed);
}

TEST_F(TableObjects, SingleTypeDragObjectForwardsToItsList) {
    const auto list = listOf({{101, "1"}});
    auto* dragObject = new TZylTableObjectsDragObject_SingleType(&control, list);
    // Added after the drag object was made, and still seen through it, because both refer to the
    // same list.
    list->Add(table(101), "2");
    EXPECT_EQ(idOf(dragObject->GetSourceTable()), 101);
    EXPECT_EQ(dragObject->GetObjectIDs()->toStringList(), QStringList({"1", "2"}));
    EXPECT_EQ(dragObject->MultiTypeList().get(), static_cast<IZylMultiTypeObjectList*>(list.get()));
    // The source table comes from the list here, so setting another one is refused with an error.
    EXPECT_EQ(messageOf([&] { dragObject->SetSourceTable(table(102)); }),
              internalError("Ikke meningen å kalles", "TZylTableObjectsDragObject_SingleType.SetSourceTable"));

    zyl::Ref<IZylTableObjectIterator> iterator(new TZylTableObjectIterator_DragObjectWrapper(dragObject));
    EXPECT_EQ(walk(iterator.get()), (std::vector<Entry>{{101, "1"}, {101, "2"}}));

    // A list that is not single-type any more cannot be dragged as one.
    list->Add(table(102), "3");
    EXPECT_EQ(messageOf([&] { TZylTableObjectsDragObject_SingleType(&control, list); }),
              internalError("Forventet én objekttype i lista, men fant 2.",
                            "TZylCombinedSingleAndMultiTypeObjectList.GetTable"));
    EXPECT_THROW(TZylTableObjectsDragObject_SingleType(&control, {}), EAssertionFailed);
}

} // namespace
