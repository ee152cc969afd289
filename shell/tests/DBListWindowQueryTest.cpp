// The list window's queries: the list's columns and join added to a table's list query
// by list kind, refusals of list queries the window cannot tie to the list, and the
// queries run on the demo lists.
#include "ListTestSupport.h"

#include "foundation/ZYL_Errors.h"
#include "schema/ZYL_MetaData.h"
#include "schema/ZYL_MetaDataTable.h"
#include "shell/Units/ZylDBListWindowQuery.h"
#include "tests/support/RaisedMessage.h"

#include <gtest/gtest.h>

namespace {

// Checks how a table's list query is tied to one stored list, first as text and then by running
// it. The query gets the list's columns after its own, the list's table in front of its FROM
// tables, and a condition in place of the :liste_objekt marker. What is joined depends on the
// kind: picked lists use the stored object rows, the other kinds the list row and a subquery. The
// text tests compare whole statements, so a change in spacing or column order shows up here.
const QString kPickedColumns = QStringLiteral(
    ", lister__listedata.liste_id \"liste#liste_id\", lister__listedata.objekt_id \"liste#objekt_id\", "
    "lister__listedata.tabell_id \"liste#tabell_id\", lister__listedata.usr \"liste#usr\", "
    "lister__listedata.gruppe_id \"liste#gruppe_id\", lister__listedata.modus \"liste#modus\", "
    "lister__listedata.sortering \"liste#sortering\", lister__listedata.xpos \"liste#xpos\", "
    "lister__listedata.ypos \"liste#ypos\"");

// The columns for lists defined by a query. They carry the same nine aliases in the same order as
// the picked ones, so both kinds of result can be read alike. The object id is the table's own
// key, and sort order and position are -1 because such objects have no stored row to take them
// from.
QString queryColumns(const QString& key) {
    return QStringLiteral(", lister__liste.liste_id \"liste#liste_id\", ") + key
           + QStringLiteral(" \"liste#objekt_id\", lister__liste.tabell_id \"liste#tabell_id\", lister__liste.usr "
                            "\"liste#usr\", lister__liste.gruppe_id \"liste#gruppe_id\", lister__liste.modus "
                            "\"liste#modus\", -1 \"liste#sortering\", -1 \"liste#xpos\", -1 \"liste#ypos\"");
}

TEST(DBListWindowQuery, ListColumnsAndJoinByListKind) {
    struct Case {
        const char* name;
        TZylListQueryKind kind;
        QString base;
        QString subquery;
        QString expected;
    };
    // In the picked case both markers get the table and list conditions. As and binds tighter than
    // or, each side of the or is then limited to list 20 by itself. For the query kinds the equals
    // sign goes too: "= :liste_objekt" becomes "in (...)" followed by the condition on the list
    // row.
    const Case cases[] = {
        {"picked, marker in any case", lqkPicked,
         "SELECT a.x FROM t a WHERE a.id = :LISTE_OBJEKT or a.y = :Liste_Objekt", {},
         "SELECT a.x" + kPickedColumns
             + " FROM lister__listedata, t a WHERE a.id = lister__listedata.objekt_id and lister__listedata.tabell_id "
               "= 101 and lister__listedata.liste_id = 20 or a.y = lister__listedata.objekt_id and "
               "lister__listedata.tabell_id = 101 and lister__listedata.liste_id = 20"},
        {"sql text, lower-case from", lqkSql,
         "select a.x from t a where a.id = :liste_objekt", "select id from t",
         "select a.x" + queryColumns("artikkel_id")
             + " from lister__liste, t a where a.id in (select id from t) and lister__liste.liste_id = 20"},
        {"query xml", lqkQueryXml, "SELECT a.x FROM t a WHERE a.id = :liste_objekt",
         ZylKeyedSubquery("select T1.* from t T1", "artikkel_id"),
         "SELECT a.x" + queryColumns("artikkel_id")
             + " FROM lister__liste, t a WHERE a.id in (select T1.artikkel_id from t T1) and lister__liste.liste_id "
               "= 20"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZylDBListWindowSQL(c.base, c.kind, 101, 20, "artikkel_id", c.subquery, "ARTIKKEL"), c.expected)
            << c.name;

    // A \r\n pair becomes one space, as do a lone \n and a lone \r. The builder needs this, since
    // it does not find a FROM that follows a line break.
    EXPECT_EQ(ZylNormalisedListQuery("select a\r\nfrom b\nwhere\rc"), "select a from b where c");
    // Each star is narrowed to the key field and keeps its alias, here A.* to A.id and B.* to
    // B.id.
    EXPECT_EQ(ZylKeyedSubquery("select A.*, B.* from a A", "id"), "select A.id, B.id from a A");
}

TEST(DBListWindowQuery, ListQueriesThatCannotBeTiedToTheListAreRefused) {
    struct Case {
        TZylListQueryKind kind;
        const char* base;
        const char* message;
    };
    // A picked list needs only the marker, but a query list needs it right after "= ", because
    // that comparison is replaced by in; "<" is therefore refused. The third case has a FROM after
    // a line break, which must be normalised away first. The message names the table and the text
    // that was not found.
    const Case cases[] = {
        {lqkPicked, "SELECT a.x FROM t a", "Listespørringa for ARTIKKEL manglar \":liste_objekt\""},
        {lqkSql, "SELECT a.x FROM t a WHERE a.id < :liste_objekt",
         "Listespørringa for ARTIKKEL manglar \"= :liste_objekt\""},
        {lqkPicked, "SELECT a.x\nFROM t a WHERE a.id = :liste_objekt",
         "Listespørringa for ARTIKKEL manglar \"FROM\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(testsupport::RaisedMessage([&] { ZylDBListWindowSQL(c.base, c.kind, 101, 20, "id", "select 1", "ARTIKKEL"); }),
                  QString::fromUtf8(c.message))
            << c.base;
}

// The queries run on a session whose search path holds no collection schema, as the list
// session's does.
TEST(DBListWindowQuery, QueriesOnTheDemoLists) {
    const auto session = testsupport::connectedSession(QStringLiteral("demo"));
    listtest::MetaControllerOnSession meta(session.get(), 1);
    TZylMetaData_Table* article = meta.controller->MetaData()->FindTableByID(101);
    ASSERT_TRUE(article);
    // Set after the metadata was fetched. The built statements must resolve their names with this
    // path alone.
    session->execute(QStringLiteral("set search_path = zyl_metadata"));

    // A table without a list query of its own gets the default one, which contains the marker
    // already.
    const QString base = article->ListQuery().isEmpty() ? ZylDefaultListQuery(article)
                                                        : ZylNormalisedListQuery(article->ListQuery());
    const QString key = article->PrimaryKeyFieldName();
    const QString picked = ZylDBListWindowSQL(base, lqkPicked, 101, 20, key, {}, "ARTIKKEL");
    const auto pickedRows = session->execute(picked);
    // List 20 holds three picked objects, so more rows would mean that the join is not limited to
    // the list.
    EXPECT_EQ(pickedRows.rowCount(), 3) << picked.toStdString();

    const QString all = ZylDBListWindowSQL(base, lqkSql, 101, 21, key,
                                           QStringLiteral("select artikkel_id from zyl_demo_ordbok.artikkel"),
                                           "ARTIKKEL");
    const auto allRows = session->execute(all);
    // The subquery selects all the articles, so the joined list row must neither drop nor double
    // any of them.
    EXPECT_EQ(allRows.rowCount(),
              session->execute(QStringLiteral("select count(*) from zyl_demo_ordbok.artikkel")).value(0, 0).toInt());
    // In PostgreSQL this also takes back a search path set in the same transaction.
    session->rollback();
}

TEST(DBListWindowQuery, TheDefaultQueryLeavesOutBinaryFields) {
    const auto session = testsupport::connectedSession(QStringLiteral("demo"));
    listtest::MetaControllerOnSession meta(session.get(), 1);
    IZYLMetaData* metaData = meta.controller->MetaData().get();
    // Counts the binary fields met, so the test cannot pass merely because no table had one.
    int binaryFields = 0;
    for (int i = 0; i < metaData->GetTableCount(); ++i) {
        TZylMetaData_Table* table = metaData->GetTable(i);
        // The marker is compared with one column, so tables without a key or with a composite key
        // are left out.
        if (!table->HasPrimaryKey() || table->Key().GetFieldCount() != 1)
            continue;
        const QString sql = ZylDefaultListQuery(table);
        EXPECT_TRUE(sql.endsWith(QStringLiteral(" = :liste_objekt"))) << sql.toStdString();
        for (int f = 0; f < table->GetFieldCount(); ++f) {
            const auto type = table->GetField(f)->GetFieldType();
            if (type == platform::ftBlob || type == platform::ftOraBlob || type == platform::ftGraphic) {
                ++binaryFields;
                // The dot in front ties the match to a qualified column, so the name is not found
                // inside an alias or a longer word that ends in it. Case is ignored because the
                // query may write names differently from the metadata.
                EXPECT_FALSE(sql.contains(QLatin1Char('.') + table->GetField(f)->Name(), Qt::CaseInsensitive))
                    << sql.toStdString();
            }
        }
    }
    // SETEL.FAKSIMILE at least.
    EXPECT_GE(binaryFields, 1);
}

} // namespace
