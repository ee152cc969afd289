// Looking tables, fields, categories and foreign keys up in the metadata of application 1.
#include "MetaDataTestSupport.h"

namespace {

using metatest::internalError;
using metatest::messageOf;

// Looks up tables, fields, categories and keys in metadata built once per test for application 1,
// and changes nothing in it. Two kinds of call are set against each other: those that answer a
// miss with null, and those that raise an internal error. Expected errors are made by raising the
// same kind of error with the expected message and place, so the comparison covers the full text
// and not just the message.
class MetaDataLookup : public metatest::SessionTest {
protected:
    void SetUp() override
    {
        logOn();
        build(1);
    }
};

TEST_F(MetaDataLookup, TablesAreFoundByNameAndSchema)
{
    // Built once, since the text names the table without its schema.
    const QString notUnique = internalError("Tabellnavnet [STATUS] er ikke unikt.", "TZylMetaData.FindTableByName");
    struct Case { const char* name; const char* schema; int found; QString error; };
    // A found value of 0 stands for a null result, and a filled error for a call that must raise.
    // SETEL is found with its schema as argument or as prefix, but not without one; STATUS exists
    // in two schemas, so without one it raises instead of giving either.
    const Case cases[] = {
        {"SETEL", "ZYL_DEMO_ARKIV", 108, {}},
        {"ZYL_DEMO_ARKIV.SETEL", "", 108, {}},
        {"zyl_demo_arkiv.setel", "", 108, {}},
        {"SETEL", "", 0, {}},
        {"artikkel", "zyl_demo_ordbok", 101, {}},
        {"ARTIKKEL", "ZYL_DEMO_ARKIV", 0, {}},
        {"STATUS", "ZYL_DEMO_ORDBOK", 105, {}},
        {"status", "zyl_demo_arkiv", 109, {}},
        {"STATUS", "", 0, notUnique},
        {"FINST_IKKJE", "", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 / %2").arg(c.name, c.schema).toStdString());
        if (!c.error.isEmpty()) {
            // The call raises, so there is no table to compare and the loop goes on to the next
            // case.
            EXPECT_EQ(messageOf([&] { metaData->FindTableByName(c.name, c.schema); }), c.error);
            continue;
        }
        TZylMetaData_Table* found = metaData->FindTableByName(c.name, c.schema);
        EXPECT_EQ(found ? found->TableID() : 0, c.found);
    }
    // Where FindTableByName refuses the ambiguous STATUS, this call settles for the first match,
    // 105 and not 109.
    EXPECT_EQ(metaData->FindFirstTableByName("STATUS", "")->TableID(), 105);
    EXPECT_EQ(metaData->TableByName("SETEL", "ZYL_DEMO_ARKIV")->TableID(), 108);
    // The message gives the name as it was asked for: bare when the schema is empty, with the
    // schema in front when one was passed, as the next check shows.
    EXPECT_EQ(messageOf([&] { metaData->TableByName("FINST_IKKJE", ""); }),
              internalError("Meta-tabellen FINST_IKKJE ikke funnet.", "TZylMetaData.TableByName"));
    EXPECT_EQ(messageOf([&] { metaData->TableByName("SETEL", "ZYL_DEMO_ORDBOK"); }),
              internalError("Meta-tabellen ZYL_DEMO_ORDBOK.SETEL ikke funnet.", "TZylMetaData.TableByName"));
}

TEST_F(MetaDataLookup, IdLookupsGiveNoneOrRaiseAtTheCallersPlace)
{
    EXPECT_EQ(metaData->FindTableByID(999), nullptr);
    EXPECT_EQ(metaData->FindTableByID(110)->Name(), "ARTIKKELTYPE");
    EXPECT_EQ(metaData->FindFieldByID(10802)->Name(), "OPPSLAG");
    EXPECT_EQ(metaData->FindTableOfField(10802)->TableID(), 108);
    EXPECT_EQ(metaData->FindTableOfField(424242), nullptr);
    // The last argument is the caller's place. It has no effect on a hit, but becomes the place in
    // the error when the id is unknown.
    EXPECT_EQ(metaData->FieldByID(10102, "Test")->Table()->TableID(), 101);
    EXPECT_EQ(messageOf([&] { metaData->FieldByID(424242, "Test"); }),
              internalError("Unable to find field with ID: 424242", "Test"));
    EXPECT_EQ(metaData->CategoryByID(11, "Test")->Name(), "Referansetabellar");
    EXPECT_EQ(messageOf([&] { metaData->CategoryByID(77, "Test"); }),
              internalError("Unable to find category with ID: 77", "Test"));
}

TEST_F(MetaDataLookup, TableNamesForSqlAndSymbols)
{
    TZylMetaData_Table* slip = table(108);
    EXPECT_EQ(slip->GetQualifiedName(), "ZYL_DEMO_ARKIV.SETEL");
    EXPECT_EQ(slip->GetSQLName(), "ZYL_DEMO_ARKIV.SETEL");
    EXPECT_EQ(slip->GetNameWithoutSchema(), "SETEL");
    EXPECT_EQ(slip->GetObjectTypeKey(), "ObjectType:ZYL_DEMO_ARKIV.SETEL");
    EXPECT_EQ(table(109)->GetObjectTypeKey(), "ObjectType:ZYL_DEMO_ARKIV.STATUS");

    TStringList tables;
    EXPECT_EQ(metaData->GetTables(&tables), 10);
    // Fatal on purpose: index 9 below exists only if there are ten entries.
    ASSERT_EQ(tables.count(), 10);
    EXPECT_EQ(tables.strings(9), "ZYL_DEMO_ARKIV.SETEL");
    // Each name carries an object that holds its table, so a caller can go from the list entry to
    // the table without a new lookup.
    EXPECT_EQ(tables.objects(9).boxAs<TZylMetaDataTableObject>()->table(), slip);
}

TEST_F(MetaDataLookup, PrimaryKeysOfOneFieldOnly)
{
    EXPECT_EQ(table(101)->PrimaryKeyFieldName(), "ARTIKKEL_ID");
    EXPECT_EQ(table(101)->GetSinglePrimaryKeyField(), table(101)->MustFindFieldByName("artikkel_id"));
    // A table without a primary key shows the two behaviours side by side:
    // GetSinglePrimaryKeyField gives null, while PrimaryKeyFieldName raises and names the table.
    TZylMetaData_Table* log = table(106);
    EXPECT_FALSE(log->HasPrimaryKey());
    EXPECT_EQ(log->GetSinglePrimaryKeyField(), nullptr);
    EXPECT_EQ(messageOf([&] { log->PrimaryKeyFieldName(); }),
              internalError("Systemet krever at det er en primærnøkkel bestående av ett felt i tabellen: HENDINGSLOGG "
                            "men dette var ikke tilfelle",
                            "TZylMetaData_Table.PrimaryKeyFieldName"));
    EXPECT_EQ(messageOf([&] { log->MustFindFieldByName("FINST_IKKJE"); }),
              internalError("Forventet å finne feltet: FINST_IKKJE i tabellen: HENDINGSLOGG, men gjorde det ikke",
                            "TZylMetaData_Table.MustFindFieldByName"));
}

TEST_F(MetaDataLookup, ForeignKeysBetweenTables)
{
    // The table that holds the key comes first, the table it points to second. One key leads from
    // 102 to 101; the cases below ask the other way round and find none.
    EXPECT_EQ(metaData->MustFindSingleForeignKeyRelatingTables(102, 101, {})->Name(), "TYDING_ARTIKKEL");
    struct Case { int from, to, count; const char* place; };
    // Two keys are as wrong as none, since the call demands exactly one. An empty place falls back
    // to the method's own name in the error, and a given place replaces it.
    for (const Case& c : {Case{108, 101, 2, ""}, Case{101, 102, 0, ""}, Case{101, 102, 0, "Kallar.Metode"}}) {
        SCOPED_TRACE(c.place);
        EXPECT_EQ(messageOf([&] { metaData->MustFindSingleForeignKeyRelatingTables(c.from, c.to, c.place); }),
                  internalError(QStringLiteral("Systemet forventet å finne nøyaktig én fremmednøkkel mellom tabellene "
                                               "med ID %1 og %2, men istedet ble %3 nøkler funnet")
                                    .arg(c.from)
                                    .arg(c.to)
                                    .arg(c.count),
                                *c.place ? QString(c.place)
                                         : QStringLiteral("TZYLMetaData.MustFindSingleForeignKeyRelatingTables")));
    }

    TZylMetaData_Table* slip = table(108);
    EXPECT_EQ(metaData->FindSingularForeignKeyForField(slip->MustFindFieldByName("ARTIKKEL_ID"))->Name(),
              "SETEL_ARTIKKEL");
    // Its only key has two pairs.
    EXPECT_EQ(metaData->FindSingularForeignKeyForField(slip->MustFindFieldByName("OPPSLAG")), nullptr);
    // A to-field is not a from-field.
    EXPECT_EQ(metaData->FindSingularForeignKeyForField(table(101)->MustFindFieldByName("ARTIKKEL_ID")), nullptr);

    // The list starts with one null entry to show that it is not cleared. The calls add 3 and 5,
    // so 1 + 3 + 5 gives the 9 checked at the end.
    QList<TZylMetaData_ForeignKey*> keys{nullptr};
    EXPECT_EQ(metaData->GetForeignKeysToTable(101, &keys, true), 3);
    EXPECT_EQ(metaData->GetForeignKeysToTable(101, &keys, false), 5);
    EXPECT_EQ(keys.size(), 9) << "appended after what the list held";
}

} // namespace
