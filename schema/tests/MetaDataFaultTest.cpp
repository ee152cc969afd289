// Bad metadata rows, planted by the test role in the test's own transaction.
#include "MetaDataTestSupport.h"

#include "tests/support/DialogAnswerer.h"

namespace {

using metatest::internalError;
using metatest::messageOf;

// Logs on as a role that may write metadata rows but builds nothing, because each test has to
// plant its rows before or after the build as its case demands.
class MetaDataFault : public metatest::SessionTest {
protected:
    void SetUp() override { logOn(QStringLiteral("zyltest")); }
};

TEST_F(MetaDataFault, UnreadableForeignKeysAreReportedAndDropped)
{
    // The felt_par text alternates from-field and to-field, separated by "#". B_ID exists in both
    // tables, so the second key fails on its to-field alone. In the third, B_ID#B_ID forms a pair
    // and A_ID is left without a partner. The fourth has one full pair followed by nothing.
    plant(R"(
        insert into skjema__tabell (tabell_id, navn, tabell_type, primaer_nokkel_felt, skjema) values
          (9001, 'FEIL_A', 1, 'A_ID', 'ZYL_TEST'), (9002, 'FEIL_B', 1, 'B_ID', 'ZYL_TEST');
        insert into skjema__tabell_for_appl (applikasjon_id, tabell_id) values (900, 9001), (900, 9002);
        insert into skjema__felt (felt_id, tabell_id, navn, data_type) values
          (900101, 9001, 'A_ID', 'NUMBER'), (900102, 9001, 'B_ID', 'NUMBER'), (900201, 9002, 'B_ID', 'NUMBER');
        insert into skjema__fremmed_nokkel (nokkel_id, navn, fra_tabell_id, til_tabell_id, felt_par) values
          (9001, 'FEIL_UKJENT_FRA', 9001, 9002, 'FINST_IKKJE#B_ID'),
          (9002, 'FEIL_UKJENT_TIL', 9001, 9002, 'B_ID#FINST_IKKJE'),
          (9003, 'FEIL_ODDE', 9001, 9002, 'B_ID#B_ID#A_ID'),
          (9004, 'FEIL_SLUTT_HASH', 9001, 9002, 'B_ID#B_ID#');
    )");
    testsupport::MessageRecorder messages;
    IZYLMetaData* meta = build(900);

    const QString intro = QStringLiteral("Fremmednøkkel fra metadatabasen ignorert pga. problem under innlesing:\r\n\r\n");
    // Sorted so that the order in which the keys are read does not matter. In the sorted list
    // "ToField for" precedes "ToField:" because a space sorts before a colon.
    QStringList shown = messages.texts();
    shown.sort();
    EXPECT_EQ(shown, (QStringList{
                         intro + "Fant ikke FromField: FINST_IKKJE i tabell: ZYL_TEST.FEIL_A under innlesing av "
                                 "fremmednøkkel: FEIL_UKJENT_FRA med ID:9001",
                         intro + "Fant ikke ToField for FromField: A_ID under innlesing av fremmednøkkel: FEIL_ODDE "
                                 "med ID:9003",
                         intro + "Fant ikke ToField: FINST_IKKJE i tabell: ZYL_TEST.FEIL_B under innlesing av "
                                 "fremmednøkkel: FEIL_UKJENT_TIL med ID:9002",
                     }));
    // The build went on; a trailing "#" is no error.
    ASSERT_EQ(meta->GetForeignKeyCount(), 1);
    EXPECT_EQ(meta->GetForeignKey(0)->Name(), "FEIL_SLUTT_HASH");
    EXPECT_EQ(meta->GetForeignKey(0)->GetFieldPairCount(), 1);
    // One key here as well: the dropped ones are not linked to their from-table either.
    EXPECT_EQ(table(9001)->ForeignKeys()->GetCount(), 1);
}

TEST_F(MetaDataFault, BadFieldAttributesFailTheFirstGetterOnceAndAreNotReadAgain)
{
    // Each table has a single field with one fault: letter case 3, type NVARCHAR2, search type 7,
    // popup type 3, flag "J", and no type at all. Separate tables are needed because a table's
    // load stops with the fault it raises.
    plant(R"(
        insert into skjema__tabell (tabell_id, navn, tabell_type, skjema) values
          (9011, 'FEIL_BOKSTAV', 1, 'ZYL_TEST'), (9012, 'FEIL_TYPE', 1, 'ZYL_TEST'),
          (9013, 'FEIL_SOEK', 1, 'ZYL_TEST'), (9014, 'FEIL_POPUP', 1, 'ZYL_TEST'),
          (9015, 'FEIL_FLAGG', 1, 'ZYL_TEST'), (9016, 'UTAN_TYPE', 1, 'ZYL_TEST');
        insert into skjema__tabell_for_appl (applikasjon_id, tabell_id)
          select 901, id from generate_series(9011, 9016) id;
        insert into skjema__felt (felt_id, tabell_id, navn, display_navn, data_type, bokstav_type,
                                  default_soeke_type, popup_type, er_obligatorisk) values
          (901101, 9011, 'F', 'Felt', 'VARCHAR2', 3, null, null, null),
          (901201, 9012, 'F', 'Felt', 'NVARCHAR2', 0, 0, 0, '0'),
          (901301, 9013, 'F', 'Felt', 'VARCHAR2', 0, 7, 0, '0'),
          (901401, 9014, 'F', 'Felt', 'VARCHAR2', 0, 0, 3, '0'),
          (901501, 9015, 'F', 'Felt', 'VARCHAR2', 0, 0, 0, 'J'),
          (901601, 9016, 'F', 'Felt', null, 0, 0, 0, '0');
    )");
    const QString unknownType = QStringLiteral("The routine L1FieldTypeNameToFieldType in unit L1DBMisc doesn't "
                                               "implement casting of the type '%1'.\r\nThis routine must be "
                                               "extended to handle this type.");
    // The raised text is matched as a part of the message, so any surrounding wording is left
    // open.
    struct Case { int table; QString raised; };
    const Case cases[] = {
        {9011, "unknown charcase (BOKSTAV_TYPE)"},
        {9012, unknownType.arg("NVARCHAR2")},
        {9013, "unknown default search type. (DEFAULT_SOEKE_TYPE)"},
        {9014, "Assertion failure"},
        {9015, "Forventet boolsk verdi (av type streng) i feltet: ER_OBLIGATORISK, men verdien var: J"},
        {9016, unknownType.arg("")},
    };
    testsupport::MessageRecorder messages;
    build(901);
    // The build is silent because it has not read these attributes yet; the faults wait for the
    // first getter.
    EXPECT_TRUE(messages.texts().isEmpty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        // Still false for the later tables in the list, although earlier ones have been asked: a
        // getter marks its own table alone.
        EXPECT_FALSE(table(c.table)->FieldsLoaded());
        // GetFieldType raises even where the type is fine, as in 9011, because the first getter
        // loads the whole set of attributes and not just the one asked for.
        EXPECT_TRUE(messageOf([&] { table(c.table)->GetField(0)->GetFieldType(); }).contains(c.raised));
        // The table counts as loaded despite the failure, which is what keeps later getters from
        // raising again.
        EXPECT_TRUE(table(c.table)->FieldsLoaded());
    }
    // Repaired rows show whether a later getter reads them again.
    session->execute("update skjema__felt set display_navn = 'Retta', data_type = 'VARCHAR2', bokstav_type = 0, "
                     "default_soeke_type = 0, popup_type = 0, er_obligatorisk = '0' where felt_id between 901101 and "
                     "901601");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        TZylMetaData_Field* field = table(c.table)->GetField(0);
        // A different getter than the one that failed, to show that the failure was reported once
        // for the table and not once per attribute.
        EXPECT_EQ(messageOf([&] { field->GetMandatory(); }), "<nothing raised>");
        // The repaired name must not appear; seeing it would mean that the row had been read a
        // second time.
        EXPECT_NE(field->GetDisplayName(), "Retta");
    }
}

// The attributes of both tables come in one read; the bad row fails its own table's
// getter only, whichever table asks first, and the read is not repeated for the other.
TEST_F(MetaDataFault, ABadRowReadWithOtherTablesFailsOnlyItsOwnTable)
{
    // Letter case 3 is unknown and spoils 9061, while 1 is valid and reads as ecUpperCase in 9062.
    plant(R"(
        insert into skjema__tabell (tabell_id, navn, tabell_type, skjema) values
          (9061, 'FEIL_BOKSTAV', 1, 'ZYL_TEST'), (9062, 'GOD', 1, 'ZYL_TEST');
        insert into skjema__tabell_for_appl (applikasjon_id, tabell_id) values (906, 9061), (906, 9062);
        insert into skjema__felt (felt_id, tabell_id, navn, display_navn, data_type, bokstav_type) values
          (906101, 9061, 'F', 'Feil', 'VARCHAR2', 3), (906201, 9062, 'F', 'God', 'VARCHAR2', 1);
    )");
    // Each pass builds anew, so both orders start with unloaded fields. The field pointers are
    // fetched again after the build because they belong to that pass's metadata.
    for (const bool badFirst : {true, false}) {
        SCOPED_TRACE(badFirst ? "bad table first" : "good table first");
        build(906);
        TZylMetaData_Field* bad = table(9061)->GetField(0);
        TZylMetaData_Field* good = table(9062)->GetField(0);
        // Shared by both orders: it runs ahead of the bad table's getter in one pass and after it
        // in the other.
        const auto askGood = [&] {
            EXPECT_EQ(messageOf([&] { EXPECT_EQ(good->GetDisplayName(), "God"); }), "<nothing raised>");
            EXPECT_EQ(good->GetLetterCase(), ecUpperCase);
        };
        if (!badFirst)
            askGood();
        // Taken after the good table may have been asked, so in that pass the bad getter must
        // leave the count unchanged: its error was found in the earlier read and held back until
        // its own table asked.
        const unsigned long long before = session->statementCount();
        EXPECT_EQ(messageOf([&] { bad->GetFieldType(); }).contains("unknown charcase (BOKSTAV_TYPE)"), true);
        if (!badFirst) {
            EXPECT_EQ(session->statementCount(), before) << "read with the good table";
        }
        EXPECT_TRUE(table(9061)->FieldsLoaded());
        // With the good table first it has been asked by now and is loaded; with the bad one first
        // it is not, since another table's failure does not mark it.
        EXPECT_EQ(table(9062)->FieldsLoaded(), !badFirst);
        if (badFirst)
            askGood();
    }
}

TEST_F(MetaDataFault, EmptyColumnsAndUnusualFlagTextsReadAsDefaultsWithoutRaising)
{
    // Codes and flags left null, and "J" where a flag is "1" or "0": only NORMALISERING
    // reads anything but "0" as set; the rest read as unset.
    plant(R"(
        insert into skjema__tabell (tabell_id, navn, tabell_type, skjema, normalisering) values
          (9051, 'TOMME_FELT', 2, 'ZYL_TEST', 'J'), (9052, 'UTAN_NORMAL', 2, 'ZYL_TEST', null);
        insert into skjema__tabell_for_appl (applikasjon_id, tabell_id) values (905, 9051), (905, 9052);
        insert into skjema__felt (felt_id, tabell_id, navn, data_type, ignorer) values
          (905101, 9051, 'TOM', 'NUMBER', null), (905102, 9051, 'IGNORER_J', 'NUMBER', 'J'),
          (905201, 9052, 'TOM', 'NUMBER', null);
        insert into skjema__fremmed_nokkel (nokkel_id, navn, fra_tabell_id, til_tabell_id, bruk_invers, felt_par,
                                            ignorer) values
          (9051, 'TOM_NOKKEL', 9051, 9052, 'J', 'TOM#TOM', 'J');
    )");
    testsupport::MessageRecorder messages;
    IZYLMetaData* meta = build(905);
    EXPECT_TRUE(messages.texts().isEmpty());
    // "J" counts as set here because it differs from "0", whereas a null in 9052 reads as not
    // normalised.
    EXPECT_TRUE(table(9051)->Normalised());
    EXPECT_FALSE(table(9052)->Normalised());
    ASSERT_EQ(meta->GetForeignKeyCount(), 1) << "IGNORER \"J\" does not hide the key";
    // BRUK_INVERS takes "J" as unset, unlike NORMALISERING above.
    EXPECT_FALSE(meta->GetForeignKey(0)->UseInverse());

    // TOM has a null IGNORER and IGNORER_J has "J"; both must come out alike.
    for (const char* name : {"TOM", "IGNORER_J"}) {
        SCOPED_TRACE(name);
        TZylMetaData_Field* field = table(9051)->MustFindFieldByName(name);
        // The first getter triggers the load, so this is where an error would surface. IGNORER
        // accepts "J" quietly, although the same text in ER_OBLIGATORISK raises.
        EXPECT_EQ(messageOf([&] { field->GetIgnore(); }), "<nothing raised>");
        EXPECT_FALSE(field->GetIgnore());
        EXPECT_FALSE(field->IsContextField());
        EXPECT_FALSE(field->GetIncludeInCopy());
        EXPECT_FALSE(field->GetMandatory());
        EXPECT_EQ(field->GetLetterCase(), ecNormal);
        EXPECT_EQ(field->GetDefaultSearchKind(), 0);
        EXPECT_EQ(field->GetPopupType(), 0);
        EXPECT_EQ(field->GetDefaultWidth(), 0);
        EXPECT_EQ(field->GetDataLength(), 0);
        EXPECT_EQ(field->GetSortNo(), 0);
        // A field without a display name gives an empty string; it does not fall back to its name
        // as a table does.
        EXPECT_EQ(field->GetDisplayName(), "");
        EXPECT_EQ(field->GetDisplayNameWithSuffix(), "");
    }
}

TEST_F(MetaDataFault, AFieldRowAddedAfterTheBuildFailsTheLoadOfItsTable)
{
    // The build must come before the planting: it fixes which fields the table has, and the later
    // attribute read then meets a row for SEINT that matches none of them.
    build(1);
    plant("insert into skjema__felt (felt_id, tabell_id, navn, data_type) values (910401, 104, 'SEINT', 'NUMBER')");
    TZylMetaData_Table* wordClass = table(104);
    // The getter is called on a field that was there all along; the unexpected row fails the load
    // for the table as a whole.
    EXPECT_EQ(messageOf([&] { wordClass->GetField(0)->GetDisplayName(); }),
              internalError("Felt under innlesing av tabell: ZYL_DEMO_ORDBOK.ORDKLASSE ble ikke funnet"));
    EXPECT_TRUE(wordClass->FieldsLoaded());
    // The late row is not added as a field, so finding it takes a new build.
    EXPECT_EQ(wordClass->FindFieldByName("SEINT"), nullptr);
}

TEST_F(MetaDataFault, TableWithoutSchemaOrSortNumber)
{
    // The sort numbers cover text that is not a number, empty text, and a number with blanks
    // around it. In the first row the display name and tab title are empty strings, while the
    // others have nulls.
    plant(R"(
        insert into skjema__tabell (tabell_id, navn, tabell_type, skjema, sorteringsnr, display_navn,
                                    objektviser_flapp_tittel) values
          (9031, 'UTAN_SKJEMA', 1, null, '12a', '', ''),
          (9032, 'TOM_SORTERING', 1, 'ZYL_TEST', '', null, null),
          (9033, 'MED_SORTERING', 1, 'ZYL_TEST', ' 12 ', null, null);
        insert into skjema__tabell_for_appl (applikasjon_id, tabell_id) values (903, 9031), (903, 9032), (903, 9033);
    )");
    build(903);
    TZylMetaData_Table* withoutSchema = table(9031);
    // GetSQLName insists on a schema and raises, whereas GetQualifiedName just leaves the prefix
    // out and returns the bare name.
    EXPECT_EQ(messageOf([&] { withoutSchema->GetSQLName(); }), "Mangler skjema-prefiks på tabellen: UTAN_SKJEMA");
    EXPECT_EQ(withoutSchema->GetQualifiedName(), "UTAN_SKJEMA");
    EXPECT_EQ(withoutSchema->GetObjectTypeKey(), "ObjectType:UTAN_SKJEMA");
    EXPECT_EQ(withoutSchema->DisplayName(), "UTAN_SKJEMA");
    EXPECT_EQ(withoutSchema->ViewerTabTitle(), "Objektvisning");
    // "12a" is rejected as a whole instead of being read as 12, so it gets the same default as
    // empty text.
    EXPECT_EQ(withoutSchema->SortNo(), 1000000000);
    EXPECT_EQ(table(9032)->SortNo(), 1000000000);
    // Surrounding blanks are ignored: " 12 " gives 12.
    EXPECT_EQ(table(9033)->SortNo(), 12);
}

// Categories are global: each bad category row gets a transaction of its own.
struct CategoryFault {
    const char* name;
    // Run as a script after the controllers are made and before the activation.
    const char* planted;
    // Compared with the whole message, not a part of it.
    QString error;
    // Must undo enough of the planted rows for the same controller to activate afterwards.
    const char* repair;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failures instead
// of the raw bytes of the struct.
void PrintTo(const CategoryFault& fault, std::ostream* os)
{
    *os << fault.name;
}

class MetaDataCategoryFault : public metatest::ControllerTest, public ::testing::WithParamInterface<CategoryFault> {};

TEST_P(MetaDataCategoryFault, FailsTheActivationUntilTheRowIsGone)
{
    // Makes the controllers without activating them, so the rows planted next are in place when
    // SetActive builds the metadata.
    makeControllers(902, QStringLiteral("zyltest"));
    plant(GetParam().planted);
    EXPECT_EQ(messageOf([&] { metaController->SetActive(true); }), GetParam().error);
    // A failed activation must leave the controller inactive, otherwise the retry below would
    // prove nothing.
    EXPECT_FALSE(metaController->Active());

    session->executeScript(GetParam().repair);
    // The same controller is used again, which shows that the failed attempt left nothing behind
    // that blocks a new one.
    metaController->SetActive(true);
    EXPECT_TRUE(metaController->Active());
    // Back to the 12 regular categories, so none of the planted ones remains.
    EXPECT_EQ(metaController->MetaData()->GetCategoryCount(), 12);
}

// Undefined fails on a table's reference to category 999, and its repair merely unlinks the table
// from application 902. MissingSuper fails while categories are created, the two cyclic cases
// while the hierarchy is built. In Cycle, 9024 and 9025 point at each other and 9026 hangs below
// them; the error names 9024, a member of the loop. The case names become test names, so they may
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, MetaDataCategoryFault,
    ::testing::Values(
        CategoryFault{"Undefined",
                      "insert into skjema__tabell (tabell_id, navn, tabell_type, skjema, kategori_id) "
                      "values (9021, 'UDEF_KAT', 1, 'ZYL_TEST', 999);"
                      "insert into skjema__tabell_for_appl (applikasjon_id, tabell_id) values (902, 9021);",
                      internalError("Udefinert kategory (id=999) for tabellen \"UDEF_KAT\""),
                      "delete from skjema__tabell_for_appl where applikasjon_id = 902;"},
        CategoryFault{"MissingSuper",
                      "insert into skjema__tabell_kategori (kategori_id, navn, super_kategori_id) "
                      "values (9022, 'Foreldrelaus', 9999);",
                      internalError("Unable to find category with ID: 9999",
                                    "TZYLMetaData.CreateTableCategoriesFromDataset"),
                      "delete from skjema__tabell_kategori where kategori_id = 9022;"},
        CategoryFault{"UnderItself",
                      "insert into skjema__tabell_kategori (kategori_id, navn, super_kategori_id) "
                      "values (9023, 'Sjølvrefererande', 9023);",
                      internalError("Syklisk kategorihierarki: kategori med ID 9023 ligger under seg selv",
                                    "TZYLMetaData.BuildCategoryHierarchy"),
                      "delete from skjema__tabell_kategori where kategori_id = 9023;"},
        CategoryFault{"Cycle",
                      "insert into skjema__tabell_kategori (kategori_id, navn, super_kategori_id) "
                      "values (9024, 'A', 9025), (9025, 'B', 9024), (9026, 'Under A', 9024);",
                      internalError("Syklisk kategorihierarki: kategori med ID 9024 ligger under seg selv",
                                    "TZYLMetaData.BuildCategoryHierarchy"),
                      "delete from skjema__tabell_kategori where kategori_id in (9024, 9025, 9026);"}),
    [](const ::testing::TestParamInfo<CategoryFault>& info) { return info.param.name; });

} // namespace
