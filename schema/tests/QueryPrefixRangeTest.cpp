// A search sorted by the column its prefix pattern constrains also bounds that column by
// a range, which must hold every row the pattern finds under the database's collation.

#include "schema/tests/QuerySystemTestSupport.h"

#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_PrefixRange.h"
#include "schema/ZYL_QueryConstraints.h"
#include "schema/ZYL_QuerySystem_Imp.h"
#include "schema/ZYL_SQLText.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Words where the nb-NO collation differs from plain letters: case, "aa" as "å", æ ø å
// after z, ß as ss, letters with accents, ignorable soft hyphens, þ as th, ü as y.
const char16_t* const kWords[] = {
    u"sol", u"Sol", u"SOL", u"s", u"S", u"ß", u"ßal", u"ſol", u"skjær", u"kj", u"KJ", u"Kjell", u"kjøt",
    u"k\u00ADjøt", u"kj\u00ADøt", u"\u00ADsol", u"aa", u"Aasen", u"aare", u"åker", u"Åse", u"å", u"ære", u"Æsir",
    u"ørn", u"Ørsta", u"abc", u"a", u"A", u"ab", u"-ing", u"-", u"_x", u"zebra", u"Zorro", u"zz", u"þorn",
    u"über", u"yr", u"ýr", u"wien", u"vår", u"kaare", u"kaa", u"ka", u"kå", u"ba", u"bb", u"b\u00ADa", u"hus",
    u"Hus", u"huus", u"hut", u"ïs", u"ìs", u"is", u"thorn", u"Tore"};

// Writes the words as an inline VALUES list, read as table o with the single column ord. The
// comparisons and the sorting are thus done by the database under its own collation, with no
// fixture table involved.
QString wordsTable()
{
    QStringList rows;
    for (const char16_t* word : kWords)
        rows << u'(' + ZylQuotedSQLText(QString::fromUtf16(word)) + u')';
    return QStringLiteral("(values ") + rows.join(u',') + QStringLiteral(") o(ord)");
}

// Selects the words the pattern finds, with the range put in front by AND when there is one. A
// range can then only take rows away, so getting the same list with and without it proves that it
// cut off nothing. Both calls sort alike, which lets the lists be compared whole.
QStringList found(const QString& range, const QString& upperPattern)
{
    const QString where = (range.isEmpty() ? QString() : range + QStringLiteral(" AND ")) + QStringLiteral("upper(o.ord) LIKE ")
                          + ZylQuotedLikePattern(upperPattern);
    return querytest::column(QStringLiteral("select o.ord from ") + wordsTable() + QStringLiteral(" where ") + where
                             + QStringLiteral(" order by o.ord"));
}

TEST(PrefixRangeTest, TheRangeHoldsEveryRowThePatternFinds)
{
    // The lower bound is the text before the first wildcard in lower case; the upper bound steps
    // its last letter on by one, so HU% gives 'hu' to 'hv', and Z% ends at 'æ', the next letter in
    // Norwegian. A final A is dropped, because a following a would make it "aa", sorted as å after
    // z: kaare lies outside 'ka' to 'kb', so KA% falls back to 'k' to 'l'. AB% keeps its a, since
    // b follows. With A% nothing is left to bound.
    const struct {
        const char16_t* pattern;   // upper-cased, as the condition compares it
        const char* range;         // empty: the pattern cannot be bounded
    } cases[] = {
        {u"S%", "o.ord >= 's' AND o.ord < 't'"},
        {u"SS%", "o.ord >= 'ss' AND o.ord < 'st'"},
        {u"KJ%", "o.ord >= 'kj' AND o.ord < 'kk'"},
        {u"KJ_T%", "o.ord >= 'kj' AND o.ord < 'kk'"},
        {u"K_%", "o.ord >= 'k' AND o.ord < 'l'"},
        {u"KA%", "o.ord >= 'k' AND o.ord < 'l'"},
        {u"KAA%", "o.ord >= 'k' AND o.ord < 'l'"},
        {u"AB%", "o.ord >= 'ab' AND o.ord < 'ac'"},
        {u"Z%", "o.ord >= 'z' AND o.ord < 'æ'"},
        {u"TH%", "o.ord >= 'th' AND o.ord < 'ti'"},
        {u"HU%", "o.ord >= 'hu' AND o.ord < 'hv'"},
        {u"B%", "o.ord >= 'b' AND o.ord < 'c'"},
        {u"I%", "o.ord >= 'i' AND o.ord < 'j'"},
        {u"W%", "o.ord >= 'w' AND o.ord < 'x'"},
        {u"Y%", "o.ord >= 'y' AND o.ord < 'z'"},
        {u"AA%", ""},
        {u"A%", ""},
        {u"Å%", ""},
        {u"Æ%", ""},
        {u"-%", ""},
        {u"%", ""},
        {u"_%", ""},
    };
    for (const auto& c : cases) {
        const QString pattern = QString::fromUtf16(c.pattern);
        SCOPED_TRACE(pattern.toStdString());
        const QString range = ZylPrefixRangeCondition(QStringLiteral("o.ord"), pattern);
        EXPECT_EQ(range, QString::fromUtf8(c.range));
        const QStringList all = found(QString(), pattern);
        // Compares rows as well as text: a range can look right and still lose a word that the
        // collation places elsewhere, such as kaa among the KA% words.
        EXPECT_EQ(found(range, pattern), all);
    }
    // The table finds something for the cases that matter.
    EXPECT_EQ(found(QString(), QStringLiteral("KJ%")).size(), 5);
    // Plain s words give only six: sol, Sol, SOL, s, S and skjær. Reaching eight takes at least
    // two of ſol, ß and ßal, so the check also shows that upper() folds such letters to S.
    EXPECT_GE(found(QString(), QStringLiteral("S%")).size(), 8);
}

// Gives the statement for one search text on ORD.OPPSLAG. The constraint goes in while the builder
// is defining, and the sort order is set after the build, so the range has to be decided when
// GetSQL puts the statement together.
QString builtFor(const char* text, int orderByMode, const char* orderBy)
{
    const zyl::Ref<IZylQueryBuilder> builder(
        new TZylQueryBuilder(querytest::metaData(), querytest::table(QStringLiteral("ORD"))));
    builder->EnsureState(IZylQueryBuilder::kStateDefining);
    const zyl::Ref<IZylNodeField> nodeField(new TZylNodeField(
        builder->GetRootNode(), querytest::table(QStringLiteral("ORD"))->FindFieldByName(QStringLiteral("OPPSLAG"))));
    builder->GetConstraints()->Add(
        builder->GetConstraints()->CreateFromText(nodeField.get(), QString::fromUtf8(text)));
    builder->EnsureState(IZylQueryBuilder::kStateBuilt);
    builder->SetOrderByMode(orderByMode);
    builder->SetOrderBy(QString::fromUtf8(orderBy));
    return builder->GetSQL();
}

TEST(PrefixRangeTest, OnlyASearchSortedByThePatternsColumnGetsTheRange)
{
    // Only the first case has both a prefix and a sort on the same column. The others each lack
    // one thing: the sort column, a wildcard, the upper-cased comparison (text in quotes keeps its
    // case), or a fixed start. A null sql asks only that no lower bound appears.
    const struct {
        const char* text;
        int orderByMode;
        const char* orderBy;
        const char* sql;
    } cases[] = {
        {"hu%", IZylQueryBuilder::kOrderByCustom, "OPPSLAG",
         "SELECT ORD.ID FROM LEKS.ORD ORD WHERE ORD.OPPSLAG >= 'hu' AND ORD.OPPSLAG < 'hv' AND "
         "upper(ORD.OPPSLAG) LIKE 'HU%' ORDER BY ORD.OPPSLAG"},
        {"hu%", IZylQueryBuilder::kOrderByPrimaryKey, "",
         "SELECT ORD.ID FROM LEKS.ORD ORD WHERE upper(ORD.OPPSLAG) LIKE 'HU%' ORDER BY ORD.ID"},
        {"hu%", IZylQueryBuilder::kOrderByCustom, "AAR",
         "SELECT ORD.ID FROM LEKS.ORD ORD WHERE upper(ORD.OPPSLAG) LIKE 'HU%' ORDER BY ORD.AAR"},
        {"hus", IZylQueryBuilder::kOrderByCustom, "OPPSLAG",
         "SELECT ORD.ID FROM LEKS.ORD ORD WHERE upper(ORD.OPPSLAG) = 'HUS' ORDER BY ORD.OPPSLAG"},
        {"\"Hu%\"", IZylQueryBuilder::kOrderByCustom, "OPPSLAG",
         "SELECT ORD.ID FROM LEKS.ORD ORD WHERE ORD.OPPSLAG like 'Hu%' ORDER BY ORD.OPPSLAG"},
        {"%us", IZylQueryBuilder::kOrderByCustom, "OPPSLAG", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString sql = builtFor(c.text, c.orderByMode, c.orderBy);
        if (c.sql)
            EXPECT_EQ(sql, QString::fromUtf8(c.sql));
        else
            EXPECT_FALSE(sql.contains(QStringLiteral(">="))) << sql.toStdString();
    }
    // The rows found stay those of the pattern alone.
    EXPECT_EQ(querytest::ids(builtFor("hu%", IZylQueryBuilder::kOrderByCustom, "OPPSLAG")),
              querytest::ids(QStringLiteral("SELECT ORD.ID FROM LEKS.ORD ORD WHERE upper(ORD.OPPSLAG) LIKE 'HU%' "
                                            "ORDER BY ORD.OPPSLAG")));
}

} // namespace
