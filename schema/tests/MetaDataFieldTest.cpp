// Field metadata: ids and names from the build, the rest loaded per table on first use;
// the metadata queries' columns read by name.
#include "MetaDataTestSupport.h"

#include "foundation/ZYL_Errors.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "schema/ZYL_MetaDataColumns.h"

namespace {

// Checks when field attributes are fetched and how columns are read by name. The first fixture
// builds the metadata of application 1 before each test, then watches two things: which tables
// report their fields as loaded, and how far the session's statement count moves. Because reading
// one attribute changes both, what must hold before a load is asserted before the first attribute
// is read. The second fixture builds no metadata and runs small literal selects through the column
// helpers, mixing datasets whose columns stand in different places.
class MetaDataField : public metatest::SessionTest {
protected:
    void SetUp() override
    {
        logOn();
        build(1);
    }

    // Looks at FieldsLoaded() and TableID() alone, so that asking the question does not itself
    // load a table. The ids come in the order of GetTable, which lets a test compare the whole
    // list.
    QList<int> loadedTables()
    {
        QList<int> loaded;
        for (int i = 0; i < metaData->GetTableCount(); ++i)
            if (metaData->GetTable(i)->FieldsLoaded())
                loaded << metaData->GetTable(i)->TableID();
        return loaded;
    }
};

TEST_F(MetaDataField, TheFirstAttributeAskedForLoadsTheFieldsOfThatTableOnly)
{
    TZylMetaData_Table* article = table(101);
    QStringList names;
    for (int i = 0; i < article->GetFieldCount(); ++i)
        names << article->GetField(i)->Name();
    // Stored order; the field without a sort number comes last.
    EXPECT_EQ(names, (QStringList{"ARTIKKEL_ID", "OPPSLAG", "SORTFORM", "ARTIKKELTYPE", "ORDKLASSE_ID", "STATUS_ID",
                                  "HOVUDARTIKKEL_ID", "OPPRETTA", "MERKNAD"}));
    // The name is given in lower case while the stored one is OPPSLAG, so this also shows that the
    // lookup ignores case.
    TZylMetaData_Field* headword = article->MustFindFieldByName("oppslag");
    EXPECT_EQ(headword->FieldID(), 10102);
    EXPECT_EQ(headword->Table(), article);
    EXPECT_TRUE(loadedTables().isEmpty()) << "ids, names and tables load nothing";

    // This is the first attribute asked for, and the read that triggers the load. It has to stay
    // below the check for an empty list, which would fail after it.
    EXPECT_EQ(headword->GetDisplayName(), "Oppslagsord");
    // Table 101 stands alone here although the statement brings rows for other tables too: a table
    // counts as loaded once it has taken its own rows.
    EXPECT_EQ(loadedTables(), QList<int>{101});
    EXPECT_EQ(headword->GetDataTypeName(), "VARCHAR2");
    EXPECT_EQ(headword->GetFieldType(), platform::ftString);
    EXPECT_EQ(headword->GetDataLength(), 1000);
    EXPECT_TRUE(headword->GetMandatory());
    EXPECT_TRUE(headword->GetIncludeInCopy());
    EXPECT_EQ(headword->GetDefaultWidth(), 200);
    EXPECT_TRUE(headword->HasDefaultWidth());
    EXPECT_EQ(headword->GetShortDescription(), "Oppslagsordet slik det står i ordboka");
    // Another field of the same table, so its attributes are already there. The list of loaded
    // tables is compared again below to show that nothing more was loaded.
    EXPECT_EQ(article->MustFindFieldByName("ORDKLASSE_ID")->GetPopupQuery(),
              "select ordklasse_id as id, namn as tekst from zyl_demo_ordbok.ordklasse order by namn");
    EXPECT_FALSE(article->MustFindFieldByName("MERKNAD")->HasDefaultWidth());
    EXPECT_EQ(loadedTables(), QList<int>{101});
}

TEST_F(MetaDataField, AttributesReadFromTheFieldRows)
{
    // One field and the attributes expected of it. The field is looked up by table id and name, so
    // a row can come from whichever table shows the value best.
    struct Case {
        int table;
        const char* field;
        const char* displayName;
        platform::TFieldType type;
        bool ignore;
        TEditCharCase letterCase;
        int searchKind;
        int popupType;
        const char* withSuffix;
        int sortNo;
    };
    // The suffix follows the type: the string fields end in " (%)", the CLOB in " (K)", and the
    // number, date and BLOB fields show the plain display name. MERKNAD has sort number 0, the
    // reading of a field stored without one, although it comes last in its table's order.
    const Case cases[] = {
        {101, "OPPSLAG", "Oppslagsord", platform::ftString, false, ecNormal, 1, 0, "Oppslagsord (%)", 2},
        {101, "SORTFORM", "Sorteringsform", platform::ftString, true, ecNormal, 0, 0, "Sorteringsform (%)", 3},
        {101, "ARTIKKELTYPE", "Artikkeltype", platform::ftString, false, ecLowerCase, 0, 2, "Artikkeltype (%)", 4},
        {101, "ORDKLASSE_ID", "Ordklasse", platform::ftFloat, false, ecNormal, 0, 1, "Ordklasse", 5},
        {101, "OPPRETTA", "Oppretta", platform::ftDate, false, ecNormal, 2, 0, "Oppretta", 8},
        {101, "MERKNAD", "Merknad", platform::ftOraClob, false, ecNormal, 0, 0, "Merknad (K)", 0},
        {104, "KODE", "Kode", platform::ftString, false, ecUpperCase, 0, 0, "Kode (%)", 2},
        {108, "FAKSIMILE", "Faksimile", platform::ftOraBlob, false, ecNormal, 0, 0, "Faksimile", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        TZylMetaData_Field* field = table(c.table)->MustFindFieldByName(c.field);
        EXPECT_EQ(field->GetDisplayName(), c.displayName);
        EXPECT_EQ(field->GetFieldType(), c.type);
        EXPECT_EQ(field->GetIgnore(), c.ignore);
        EXPECT_EQ(field->GetLetterCase(), c.letterCase);
        EXPECT_EQ(field->GetDefaultSearchKind(), c.searchKind);
        EXPECT_EQ(field->GetPopupType(), c.popupType);
        EXPECT_EQ(field->GetDisplayNameWithSuffix(), c.withSuffix);
        EXPECT_EQ(field->GetSortNo(), c.sortNo);
    }
}

// The first table that needs its attributes reads those of every table not loaded yet in
// one statement; the others take their rows later without asking the server again.
TEST_F(MetaDataField, OneStatementReadsTheAttributesOfEveryTableNotLoadedYet)
{
    // Log-on and build have already run statements on this session, so the test compares
    // differences and not the counter itself.
    const unsigned long long start = session->statementCount();
    EXPECT_EQ(table(101)->MustFindFieldByName("OPPSLAG")->GetDisplayName(), "Oppslagsord");
    const unsigned long long firstLoad = session->statementCount() - start;
    EXPECT_EQ(firstLoad, 1u) << "read whole, no cursor's declare, fetches and close";

    const unsigned long long afterFirst = session->statementCount();
    // Reading one attribute of each field makes its table take the rows fetched earlier. The check
    // further down that the number of loaded tables equals the table count depends on this loop.
    for (int i = 0; i < metaData->GetTableCount(); ++i) {
        TZylMetaData_Table* other = metaData->GetTable(i);
        for (int f = 0; f < other->GetFieldCount(); ++f)
            other->GetField(f)->GetDisplayName();
    }
    EXPECT_EQ(session->statementCount(), afterFirst) << "every table was read with the first";
    EXPECT_EQ(table(104)->MustFindFieldByName("KODE")->GetDisplayName(), "Kode");
    EXPECT_EQ(loadedTables().size(), metaData->GetTableCount());

    // A new build reads again, once.
    build(1);
    // Taken after the build, so that the build's own statements stay out of the difference. Table
    // 104 is asked first this time, showing that the shared read does not depend on which table
    // starts it.
    const unsigned long long rebuilt = session->statementCount();
    EXPECT_EQ(table(104)->MustFindFieldByName("KODE")->GetDisplayName(), "Kode");
    EXPECT_EQ(table(101)->MustFindFieldByName("OPPSLAG")->GetDisplayName(), "Oppslagsord");
    EXPECT_EQ(session->statementCount() - rebuilt, firstLoad);
}

// A build reads each kind of metadata with one statement, however many rows it has: the
// tables, their field ids and names, keys, categories, operations, picture fields, image
// formats, images, small and large icons, tree node types and their children.
TEST_F(MetaDataField, ABuildReadsEachKindOfMetadataWithOneStatement)
{
    // SetUp has built once already; the second build is the one measured. Small and large icons
    // count as two kinds, which makes twelve. Field attributes are not among them, as they wait
    // for their first use.
    const unsigned long long before = session->statementCount();
    build(1);
    EXPECT_EQ(session->statementCount() - before, 12u);
}

// Needs a session but no metadata: the selects consist of literals, so the tests depend on no
// stored rows.
class MetaDataColumns : public metatest::SessionTest {
protected:
    void SetUp() override { logOn(); }

    // The caller owns the dataset, which keeps a plain pointer to the session. As a local of the
    // test body it is destroyed before TearDown lets the session go.
    std::unique_ptr<platform::DataSet> open(const QString& sql)
    {
        auto dataset = std::make_unique<platform::DataSet>();
        dataset->setSession(session.get());
        dataset->setSql(sql);
        dataset->open();
        return dataset;
    }
};

TEST_F(MetaDataColumns, EachDatasetAnswersWithItsOwnColumnWhateverWasAskedBefore)
{
    // The shared columns are in opposite order: tabell_id is at position 0 here and at 1 in the
    // second dataset. A position remembered from one and used on the other would give the wrong
    // value.
    const auto first = open(QStringLiteral("select 1 as tabell_id, 'a' as navn, null::integer as kategori_id"));
    const auto second = open(QStringLiteral("select 'b' as navn, 2 as tabell_id"));
    struct Case {
        platform::DataSet* dataset;
        const char* column;
        QString text;
    };
    // Asked in turns, so each read follows one of the other dataset.
    const Case cases[] = {
        {first.get(), "TABELL_ID", "1"}, {second.get(), "TABELL_ID", "2"}, {first.get(), "NAVN", "a"},
        {second.get(), "NAVN", "b"},     {second.get(), "navn", "b"},      {first.get(), "TABELL_ID", "1"},
        {first.get(), "KATEGORI_ID", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(metadatacolumns::text(c.dataset, c.column), c.text);
        // The text alone could match by chance; the field's own dataset proves where it was found.
        EXPECT_EQ(metadatacolumns::field(c.dataset, c.column)->dataSet(), c.dataset);
    }
    EXPECT_EQ(metadatacolumns::integer(first.get(), "KATEGORI_ID", 7), 7) << "NULL reads as the default";
    EXPECT_EQ(metadatacolumns::integer(second.get(), "TABELL_ID"), 2);
}

TEST_F(MetaDataColumns, AColumnTheDatasetLacksRaisesNamingIt)
{
    // Here tabell_id is at position 1, while the second dataset has position 0 only. A remembered
    // position must therefore be checked against the column count as well as the name.
    const auto first = open(QStringLiteral("select 1 as kategori_id, 2 as tabell_id"));
    const auto second = open(QStringLiteral("select 3 as tabell_id"));
    EXPECT_EQ(metadatacolumns::integer(first.get(), "KATEGORI_ID"), 1);
    EXPECT_EQ(metadatacolumns::integer(first.get(), "TABELL_ID"), 2);
    // Its place in the first lies past the second's columns.
    EXPECT_EQ(metadatacolumns::integer(second.get(), "TABELL_ID"), 3);
    try {
        metadatacolumns::integer(second.get(), "KATEGORI_ID");
        // FAIL records the failure and returns from the test, so a read that raises nothing cannot
        // pass unnoticed.
        FAIL() << "read a column the dataset lacks";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.message().contains(u"KATEGORI_ID")) << e.message().toStdString();
    }
}

} // namespace
