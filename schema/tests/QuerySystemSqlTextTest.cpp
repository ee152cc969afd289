// Names and user text as the query system writes them into SQL, run by PostgreSQL.

#include "schema/tests/QuerySystemTestSupport.h"

#include "foundation/ZYL_Basis.h"
#include "platform/Exception.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_SQLText.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Checks how names, user text and object ids are turned into SQL. The helpers return strings,
// which are compared with the exact spelling expected; a column name and the user texts are then
// also put into select statements, so the database shows that it reads them as meant. Names are
// quoted only where needed, and then in lower case, because PostgreSQL folds unquoted names that
// way. Ids follow the type of the key field and become numbers or quoted text.
TEST(SqlTextTest, NamesThatNeedQuotesAreQuotedInTheCaseTheyWereCreatedIn)
{
    const struct {
        const char* name;
        const char* written;
    } cases[] = {
        {"OPPSLAG", "OPPSLAG"},
        {"bok_id", "bok_id"},
        {"LOGG#LAAST", "\"logg#laast\""},
        {"ÅR", "\"år\""},
        {"A\"B", "\"a\"\"b\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZylSQLName(QString::fromUtf8(c.name)), QString::fromUtf8(c.written)) << c.name;

    // The subselect offers its column only as the quoted, lower-case logg#laast, so the select
    // finds it only if the helper quotes and folds the name in the same way.
    const QString column = ZylSQLColumn(QStringLiteral("T"), QStringLiteral("LOGG#LAAST"));
    EXPECT_EQ(querytest::services()->SelectString(
                  QStringLiteral("select ") + column + QStringLiteral(" from (select 'ja' as \"logg#laast\") T"), {}),
              QStringLiteral("ja"));
}

TEST(SqlTextTest, UserTextReachesTheStatementOnlyAsALiteral)
{
    // The zero character is dropped, so a, zero, b becomes 'ab'; PostgreSQL text cannot hold it. A
    // backslash is written once, not doubled.
    const struct {
        QString text;
        QString literal;
        QString selected;
    } cases[] = {
        {QStringLiteral("O'Hara"), QStringLiteral("'O''Hara'"), QStringLiteral("O'Hara")},
        {QStringLiteral("a\\b"), QStringLiteral("'a\\b'"), QStringLiteral("a\\b")},
        {QStringLiteral("x'); drop table leks.ord; --"), QStringLiteral("'x''); drop table leks.ord; --'"),
         QStringLiteral("x'); drop table leks.ord; --")},
        {QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"), QStringLiteral("'ab'"), QStringLiteral("ab")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZylQuotedSQLText(c.text), c.literal);
        EXPECT_EQ(querytest::services()->SelectString(QStringLiteral("select ") + ZylQuotedSQLText(c.text), {}),
                  c.selected);
    }
    // In a LIKE pattern a backslash stands for itself, also at the end.
    EXPECT_EQ(querytest::services()->SelectString(
                  QStringLiteral("select 'ok' where 'a\\' like ") + ZylQuotedLikePattern(QStringLiteral("a\\")), {}),
              QStringLiteral("ok"));
}

} // namespace

namespace {

// Ids from drops and the clipboard become literals of the key field's type.
TEST(SqlTextTest, ObjectIdsBecomeLiteralsOfTheKeysTypeAndMalformedNumbersAreRefused)
{
    TZylMetaData_Field* numeric = querytest::table(QStringLiteral("ORD"))->FindFieldByName(QStringLiteral("ID"));
    TZylMetaData_Field* text = querytest::table(QStringLiteral("ORD"))->FindFieldByName(QStringLiteral("OPPSLAG"));
    ASSERT_TRUE(numeric && text);
    // The id 1) or (1=1 is refused for the number field but becomes one quoted literal for the
    // text field. Numbers lose their surrounding blanks, and a number with an exponent, such as
    // 1e5, is refused.
    const struct {
        TZylMetaData_Field* field;
        const char* id;
        const char* literal;   // empty: refused
    } cases[] = {
        {numeric, "12", "12"},
        {numeric, " -3 ", "-3"},
        {numeric, "1.5", "1.5"},
        {numeric, "1) or (1=1", ""},
        {numeric, "", ""},
        {numeric, "1e5", ""},
        {text, "O'Hara", "'O''Hara'"},
        {text, "1) or (1=1", "'1) or (1=1'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const QString id = QString::fromUtf8(c.id);
        if (*c.literal) {
            EXPECT_EQ(ZylKeyValueLiteral(c.field, id), QString::fromUtf8(c.literal));
            continue;
        }
        try {
            ZylKeyValueLiteral(c.field, id);
            ADD_FAILURE() << "not refused";
        } catch (const platform::Exception& e) {
            // The message quotes the id exactly as given, so an empty one shows as two
            // apostrophes.
            EXPECT_TRUE(e.message().contains(QStringLiteral("'") + id + u'\'')) << e.message().toStdString();
        }
    }
}

} // namespace
