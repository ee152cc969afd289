// The metadata of the demo applications as the build reads it.
#include "MetaDataTestSupport.h"

#include "schema/ZYL_TreeViewSystem.h"
#include "tests/support/DialogAnswerer.h"

namespace {

using metatest::SessionTest;

// Lists direct children in index order and does not descend, so a comparison with the result
// checks the sorting too.
QStringList subCategoryNames(const TZylMetaData_TableCategory* category)
{
    QStringList names;
    for (int i = 0; i < category->GetSubCategoryCount(); ++i)
        names << category->GetSubCategory(i)->Name();
    return names;
}

// Covers the tables placed directly in the category; those of its subcategories need a call of
// their own.
QList<int> tableIds(const TZylMetaData_TableCategory* category)
{
    QList<int> ids;
    for (int i = 0; i < category->GetTableCount(); ++i)
        ids << category->GetTable(i)->TableID();
    return ids;
}

// The pointer must not be null. Callers pass the raw pointer of a temporary Ref, which lives to
// the end of the full expression; that is long enough because the names are copied out.
QStringList keyNames(IZylMetaData_ForeignKeys* keys)
{
    QStringList names;
    for (int i = 0; i < keys->GetCount(); ++i)
        names << keys->GetItem(i)->Name();
    return names;
}

class MetaDataBuild : public SessionTest {};

TEST_F(MetaDataBuild, ApplicationOneHasItsTablesKeysAndCategories)
{
    logOn();
    // Has to exist before the build, since it is the build's own messages that are checked below.
    testsupport::MessageRecorder messages;
    IZYLMetaData* meta = build(1);

    EXPECT_EQ(meta->GetApplicationID(), 1);
    // The tables come ordered by name. SETEL carries its schema as a prefix in this application,
    // so it sorts under Z and comes last.
    EXPECT_EQ(metatest::tableNames(meta), (QStringList{"ARTIKKEL", "ARTIKKELTYPE", "BELEGG", "HENDINGSLOGG", "KJELDE",
                                                       "ORDKLASSE", "STATUS", "STATUS", "TYDING",
                                                       "ZYL_DEMO_ARKIV.SETEL"}));
    // Equal names keep the order of their ids.
    EXPECT_EQ(meta->GetTable(6)->TableID(), 105);
    EXPECT_EQ(meta->GetTable(7)->TableID(), 109);
    EXPECT_EQ(meta->GetForeignKeyCount(), 11);
    // Eleven categories below the root plus Referansetabellar under Ordbok make 12; the root
    // itself is not counted.
    EXPECT_EQ(meta->GetCategoryCount(), 12);
    EXPECT_TRUE(messages.texts().isEmpty());

    TZylMetaData_TableCategory* root = meta->GetRootCategory();
    EXPECT_EQ(subCategoryNames(root), (QStringList{"Ordbok", "Setelarkiv", "Bibliografi", "Ordboka", "Metaordboka", "Setlar", "Korpus", "Taggarleksikon", "Stadnamn", "Namneetymologi", "System"}));
    TZylMetaData_TableCategory* dictionary = root->GetSubCategory(0);
    EXPECT_EQ(tableIds(dictionary), (QList<int>{101, 102, 103}));
    EXPECT_EQ(subCategoryNames(dictionary), QStringList{"Referansetabellar"});
    // By SortNo; the two without one by their upper-cased display names.
    EXPECT_EQ(tableIds(dictionary->GetSubCategory(0)), (QList<int>{110, 105, 104}));
    EXPECT_EQ(dictionary->GetSubCategory(0)->Parent(), dictionary);
    // The second STATUS, 109, sits beside SETEL in Setelarkiv, while 105 is a reference table
    // under Ordbok.
    EXPECT_EQ(tableIds(root->GetSubCategory(1)), (QList<int>{108, 109}));
    EXPECT_EQ(tableIds(root->GetSubCategory(2)), QList<int>{107});

    // The build leaves field attributes unread; FieldsLoaded turns true when a getter first needs
    // them.
    for (int i = 0; i < meta->GetTableCount(); ++i) {
        SCOPED_TRACE(meta->GetTable(i)->Name().toStdString());
        EXPECT_EQ(meta->GetTable(i)->ImageIndex(), 7);
        EXPECT_FALSE(meta->GetTable(i)->FieldsLoaded());
    }
    // Table 106 has category ID 0, which the build accepts as having no category, so it must not
    // turn up in any of them.
    for (int i = 0; i < meta->GetCategoryCount(); ++i)
        EXPECT_FALSE(tableIds(meta->GetCategory(i)).contains(106)) << "the log belongs to no category";
}

TEST_F(MetaDataBuild, TablesReadTheirAttributesWithDefaults)
{
    logOn();
    build(1);
    // One expected row per table. An empty key stands for a table without a primary key, category
    // 0 for one without a category, and sortNo 1000000000 for one without a usable sort number,
    // which puts it behind numbered tables. Objektvisning is the tab title used when the table has
    // none of its own.
    struct Case {
        int id;
        int kind;
        const char* key;
        const char* schema;
        const char* qualifiedName;
        int category;
        int sortNo;
        const char* tabTitle;
        bool normalised;
        const char* sequence;
        const char* displayName;
    };
    const Case cases[] = {
        {101, 0, "ARTIKKEL_ID", "ZYL_DEMO_ORDBOK", "ZYL_DEMO_ORDBOK.ARTIKKEL", 10, 10, "Artikkel", false, "ARTIKKEL_SEQ",
         "ARTIKKEL"},
        {104, 1, "ORDKLASSE_ID", "ZYL_DEMO_ORDBOK", "ZYL_DEMO_ORDBOK.ORDKLASSE", 11, 1000000000, "Objektvisning", true,
         "ORDKLASSE_SEQ", "Ordklasse"},
        {106, 2, "", "ZYL_DEMO_ORDBOK", "ZYL_DEMO_ORDBOK.HENDINGSLOGG", 0, 1000000000, "Objektvisning", false, "",
         "HENDINGSLOGG"},
        {108, 0, "SETEL_ID", "ZYL_DEMO_ARKIV", "ZYL_DEMO_ARKIV.SETEL", 20, 10, "Objektvisning", false, "",
         "ZYL_DEMO_ARKIV.SETEL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        TZylMetaData_Table* t = table(c.id);
        // Stops the test on a null table, as the lines below dereference it.
        ASSERT_TRUE(t);
        EXPECT_EQ(t->TableKind(), c.kind);
        // Looks at the first character of the expected key: '\0' for HENDINGSLOGG means no primary
        // key, 'A' for ARTIKKEL means there is one.
        EXPECT_EQ(t->HasPrimaryKey(), *c.key != 0);
        // Key is asked for a field name only when there is a primary key; otherwise an empty
        // string is compared.
        EXPECT_EQ(t->HasPrimaryKey() ? t->Key().GetFieldName(0) : QString(), c.key);
        EXPECT_EQ(t->Schema(), c.schema);
        EXPECT_EQ(t->GetQualifiedName(), c.qualifiedName);
        EXPECT_EQ(t->CategoryID(), c.category);
        EXPECT_EQ(t->SortNo(), c.sortNo);
        EXPECT_EQ(t->ViewerTabTitle(), c.tabTitle);
        EXPECT_EQ(t->Normalised(), c.normalised);
        EXPECT_EQ(t->SequenceName(), c.sequence);
        EXPECT_EQ(t->DisplayName(), c.displayName);
    }
    EXPECT_EQ(table(101)->GetPrimarySearchField()->Name(), "OPPSLAG");
    EXPECT_EQ(table(104)->GetPrimarySearchField()->Name(), "NAMN");
    // A table without a primary search field gives null rather than raising, so callers have to
    // test the result.
    EXPECT_EQ(table(105)->GetPrimarySearchField(), nullptr);
    EXPECT_TRUE(table(101)->ListQuery().contains(":liste_objekt"));
}

TEST_F(MetaDataBuild, ForeignKeysAreLinkedToBothTheirTables)
{
    logOn();
    IZYLMetaData* meta = build(1);
    TZylMetaData_Table* article = table(101);

    // The key from the table to itself is linked from both ends.
    const QStringList articleKeys = keyNames(article->ForeignKeys().get());
    EXPECT_EQ(articleKeys.count("ARTIKKEL_HOVUDARTIKKEL"), 2);
    // The map is keyed by table ID as text. The self-referring key is entered under the table's
    // own ID once for each end, hence the same name twice.
    EXPECT_EQ(keyNames(article->RelatedTableKeys().value("101").get()),
              (QStringList{"ARTIKKEL_HOVUDARTIKKEL", "ARTIKKEL_HOVUDARTIKKEL"}));
    // Two keys join SETEL to ARTIKKEL, so a lookup for this pair returns a list and not a single
    // key.
    EXPECT_EQ(keyNames(article->GetForeignKeysToRelatedTable(table(108)).get()),
              (QStringList{"SETEL_ARTIKKEL", "SETEL_ARTIKKEL_OPPSLAG"}));
    // For a table with no key in common the result is a null Ref, not an empty list.
    EXPECT_FALSE(article->GetForeignKeysToRelatedTable(table(107)));
    // 101 is present because of the self-reference, and 107 is absent because no key joins it to
    // ARTIKKEL.
    EXPECT_EQ(article->RelatedTableKeys().keys(), (QStringList{"101", "102", "104", "105", "106", "108"}));

    QStringList allKeys;
    for (int i = 0; i < meta->GetForeignKeyCount(); ++i)
        allKeys << meta->GetForeignKey(i)->Name();
    EXPECT_FALSE(allKeys.contains("TYDING_ARTIKKEL_GAMMAL")) << "ignored";
    EXPECT_FALSE(allKeys.contains("KJELDE_FORFATTAR")) << "its to-table is not in the application";

    // Fits pairs joined by one key, such as 101 to 105.
    TZylMetaData_ForeignKey* status = meta->MustFindSingleForeignKeyRelatingTables(101, 105, {});
    EXPECT_EQ(status->DisplayName(), "Artikkelstatus");
    TZylMetaData_ForeignKey* mainArticle = meta->MustFindSingleForeignKeyRelatingTables(101, 101, {});
    EXPECT_EQ(mainArticle->Describe(), "ID: 3 Navn: ARTIKKEL_HOVUDARTIKKEL DisplayNavn: Hovudartikkel, FraTabell: "
                                       "ARTIKKEL TilTabell: ARTIKKEL BrukInvers: Ja");
    // The pair is dereferenced below, so a wrong count ends the test here. It runs from
    // HOVUDARTIKKEL_ID to ARTIKKEL_ID, both in table 101.
    ASSERT_EQ(mainArticle->GetFieldPairCount(), 1);
    EXPECT_EQ(mainArticle->FieldPairs()->GetItem(0)->GetFromField()->Name(), "HOVUDARTIKKEL_ID");
    EXPECT_EQ(mainArticle->FieldPairs()->GetItem(0)->GetToField()->Name(), "ARTIKKEL_ID");
    EXPECT_EQ(meta->MustFindSingleForeignKeyRelatingTables(108, 109, {})->Describe(),
              "ID: 11 Navn: SETEL_STATUS DisplayNavn: STATUS, FraTabell: ZYL_DEMO_ARKIV.SETEL TilTabell: STATUS "
              "BrukInvers: Nei");

    // The format text supplies the limits: "640x480" gives width 640 and height 480. SameFormat
    // ignores the case of the x, and a field without a picture has null image info.
    TZylMetaData_ImageInfoForField* picture = table(108)->MustFindFieldByName("FAKSIMILE")->GetImageInfo();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Format(), "640x480");
    EXPECT_EQ(picture->MaxWidth(), 640);
    EXPECT_EQ(picture->MaxHeight(), 480);
    EXPECT_TRUE(picture->SameFormat("640X480"));
    EXPECT_FALSE(table(108)->MustFindFieldByName("OPPSLAG")->GetImageInfo());
}

TEST_F(MetaDataBuild, OtherApplicationsSeeTheirOwnTablesAndEveryCategory)
{
    logOn();
    // The category list is global and has 12 entries whatever the application; what varies is
    // which of them hold tables. An unknown application, 999, therefore builds without messages
    // into metadata with no tables or keys.
    struct Case { int application; QStringList tables; QStringList keys; QStringList categoriesWithTables; };
    const Case cases[] = {
        {2, {"FORFATTAR", "KJELDE"}, {"KJELDE_FORFATTAR"}, {"Bibliografi"}},
        {999, {}, {}, {}},
        {-1, {"EXCERPTA", "SYSTEMSAK", "V_ARTIKKEL", "V_ARTIKKEL", "V_BIBLIOGRAFI", "V_BILETE", "V_DEFINISJONSDEL", "V_KART", "V_LEMMA",
              "V_PARADIGME", "V_REGISTRANT",
              "V_SETEL", "V_SETEL", "V_STADNAMN", "V_ZYL_TRANS_STRINGS", "V_ZYLRPT_RAPPORT"}, {},
         {"Ordboka", "Metaordboka", "Setlar", "Korpus", "Taggarleksikon", "Stadnamn", "Namneetymologi", "System"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.application);
        testsupport::MessageRecorder messages;
        IZYLMetaData* meta = build(c.application);
        // In application 2 both FORFATTAR and KJELDE are present, so KJELDE_FORFATTAR survives
        // here although application 1 drops it.
        EXPECT_EQ(metatest::tableNames(meta), c.tables);
        QStringList keys;
        for (int i = 0; i < meta->GetForeignKeyCount(); ++i)
            keys << meta->GetForeignKey(i)->Name();
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(meta->GetCategoryCount(), 12);
        // Gathered in the order of the metadata's category index, which the expected lists follow.
        QStringList withTables;
        for (int i = 0; i < meta->GetCategoryCount(); ++i)
            if (meta->GetCategory(i)->HasTables())
                withTables << meta->GetCategory(i)->Name();
        EXPECT_EQ(withTables, c.categoriesWithTables);
        EXPECT_TRUE(messages.texts().isEmpty());
    }
}

TEST_F(MetaDataBuild, EachMetadataBecomesTheCurrentOneWithItsOwnSymbolProvider)
{
    logOn();
    IZYLMetaData* first = build(1);
    // Building has a global effect: the current metadata and the current symbol provider both
    // switch to the new instance.
    EXPECT_EQ(ZylCurrentMetaData().get(), first);
    EXPECT_EQ(ZylGraphicSymbolProvider(), first->GetGraphicSymbolProvider());
    // The second build replaces the fixture's metaData, so this extra reference keeps the first
    // instance alive for the comparison of providers at the end.
    const zyl::Ref<IZYLMetaData> kept = metaData;
    IZYLMetaData* second = build(2);
    EXPECT_EQ(ZylCurrentMetaData().get(), second);
    EXPECT_EQ(ZylGraphicSymbolProvider(), second->GetGraphicSymbolProvider());
    // Both instances exist at this point, so different addresses prove that the provider is not
    // shared.
    EXPECT_NE(first->GetGraphicSymbolProvider(), second->GetGraphicSymbolProvider());
    EXPECT_TRUE(zyl::queryInterface<IZylTreeViewSystem>(second->GetTreeViewSystem()));
}

} // namespace
