// Names and user text as the query system writes them into SQL, run by PostgreSQL.

#include "schema/tests/QuerySystemTestSupport.h"

#include "foundation/ZYL_Basis.h"
#include "schema/ZYL_SQLText.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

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

    const QString column = ZylSQLColumn(QStringLiteral("T"), QStringLiteral("LOGG#LAAST"));
    EXPECT_EQ(querytest::services()->SelectString(
                  QStringLiteral("select ") + column + QStringLiteral(" from (select 'ja' as \"logg#laast\") T"), {}),
              QStringLiteral("ja"));
}

TEST(SqlTextTest, UserTextReachesTheStatementOnlyAsALiteral)
{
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
