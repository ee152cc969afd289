// The normaliser's rules without window or session: the search statement for every base
// and condition (texts only ever as literals, a comparison without status as none, no
// connection table), the count, the sort key and comparison, and a form's divided text.
#include "tests/support/QtPrinters.h"
#include "viewers/metadictionary/NormaliserRules.h"

#include <QCollator>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

using namespace zylleksmetaordbok;

// The order counts: the tables are joined with union in list order, so all_equal_two_tables
// expects KOPLING_BRIMLEX before KOPLING_SETEL. In cases without a status comparison the tables
// leave no trace in the statement.
const QStringList kTwoTables{QStringLiteral("KOPLING_BRIMLEX"), QStringLiteral("KOPLING_SETEL")};

// One search with the connection tables it may use and the whole statement expected. The text is
// compared exactly, so double spaces and the trailing blank are part of the expectation and change
// with any edit of how the pieces are joined.
struct SqlCase {
    const char* name;
    NormaliserSearch search;
    QStringList tables;
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SqlCase. A failure then names the case instead of dumping the bytes of the struct.
void PrintTo(const SqlCase& c, std::ostream* os) { *os << c.name; }

class NormaliserSearchSql : public ::testing::TestWithParam<SqlCase> {};

TEST_P(NormaliserSearchSql, AsBuilt)
{
    EXPECT_EQ(BuildSearchSQL(GetParam().search, GetParam().tables), QString::fromUtf8(GetParam().expected));
}

// The defaults let a case give just the values it is about, and an empty text means no condition
// on that field. The braces fill NormaliserSearch by position, so headword, grammar, level,
// comparison and status must keep this order there.
NormaliserSearch searchOf(const char* headword, const char* grammar = "", const char* level = "",
                          StatusComparison comparison = StatusComparison::None, const char* status = "")
{
    return {QString::fromUtf8(headword), QString::fromUtf8(grammar), QString::fromUtf8(level), comparison,
            QString::fromUtf8(status)};
}

// Without headword, grammar or level the base is v_artikkel, otherwise v_oppslagsform. A headword
// in a full pair of brackets is compared in normalised form; any other, such as "[gammal", by
// upper case and like. AllEqual is written as "no row differs", so an article without connection
// rows meets it, while the two Some comparisons need a row that matches. With an empty table list
// the same reading leaves plain true for AllEqual and false for SomeEqual.
INSTANTIATE_TEST_SUITE_P(
    Cases, NormaliserSearchSql,
    ::testing::Values(
        SqlCase{"nothing_all_articles", searchOf(""), kTwoTables, "select distinct t1.artikkel from v_artikkel t1 "},
        SqlCase{"headword_like", searchOf("ga%"), kTwoTables,
                   "select distinct t1.artikkel from v_oppslagsform t1 where  upper(t1.oppslagsform) like "
                   "(select upper('ga%') from dual) "},
        SqlCase{"brackets_normalised", searchOf("[gammal]"), kTwoTables,
                   "select distinct t1.artikkel from v_oppslagsform t1 where  substr(zyl_charutil.normalize("
                   "t1.oppslagsform), 1, 200) like (select substr(zyl_charutil.normalize_arg('[gammal]'), 1, 200) "
                   "from dual) "},
        SqlCase{"one_bracket_is_like", searchOf("[gammal"), kTwoTables,
                   "select distinct t1.artikkel from v_oppslagsform t1 where  upper(t1.oppslagsform) like "
                   "(select upper('[gammal') from dual) "},
        SqlCase{"apostrophe_doubled", searchOf("rock'n'roll"), kTwoTables,
                   "select distinct t1.artikkel from v_oppslagsform t1 where  upper(t1.oppslagsform) like "
                   "(select upper('rock''n''roll') from dual) "},
        SqlCase{"crafted_text_stays_text", searchOf("x' or '1'='1"), kTwoTables,
                   "select distinct t1.artikkel from v_oppslagsform t1 where  upper(t1.oppslagsform) like "
                   "(select upper('x'' or ''1''=''1') from dual) "},
        SqlCase{"level_alone", searchOf("", "", "Hovudform"), kTwoTables,
                   "select distinct t1.artikkel from v_oppslagsform t1 where  t1.normalniva = 'Hovudform' "},
        SqlCase{"headword_and_level", searchOf("a%", "", "Side'form"), kTwoTables,
                   "select distinct t1.artikkel from v_oppslagsform t1 where  upper(t1.oppslagsform) like "
                   "(select upper('a%') from dual)  and t1.normalniva = 'Side''form' "},
        SqlCase{"grammar_like", searchOf("", "subst%"), kTwoTables,
                   "select distinct t1.artikkel from v_oppslagsform t1, v_oppslagsform_grammatikk t2 where "
                   "t1.oppslag = t2.oppslag and t2.grammatikk like 'subst%' "},
        SqlCase{"grammar_null", searchOf("", "NULL"), kTwoTables,
                   "select distinct t1.artikkel from v_oppslagsform t1 where not exists ( select oppslag from "
                   "v_oppslagsform_grammatikk t2 where t1.oppslag = t2.oppslag) "},
        SqlCase{"grammar_null_and_headword", searchOf("ga%", "NULL"), kTwoTables,
                   "select distinct t1.artikkel from v_oppslagsform t1 where not exists ( select oppslag from "
                   "v_oppslagsform_grammatikk t2 where t1.oppslag = t2.oppslag) and upper(t1.oppslagsform) like "
                   "(select upper('ga%') from dual) "},
        SqlCase{"all_equal_two_tables", searchOf("", "", "", StatusComparison::AllEqual, "ok"), kTwoTables,
                   "select distinct t1.artikkel from v_artikkel t1 where   not exists (select artikkel from "
                   "KOPLING_BRIMLEX where artikkel = t1.artikkel and status <> 'ok'  union select artikkel from "
                   "KOPLING_SETEL where artikkel = t1.artikkel and status <> 'ok' )"},
        SqlCase{"some_equal_one_table", searchOf("", "", "", StatusComparison::SomeEqual, "feil"),
                   QStringList{QStringLiteral("KOPLING_SETEL")},
                   "select distinct t1.artikkel from v_artikkel t1 where   exists (select artikkel from KOPLING_SETEL "
                   "where artikkel = t1.artikkel and status = 'feil' )"},
        SqlCase{"some_different_status_quoted", searchOf("", "", "", StatusComparison::SomeDifferent, "o'k"),
                   QStringList{QStringLiteral("KOPLING_SETEL")},
                   "select distinct t1.artikkel from v_artikkel t1 where   exists (select artikkel from KOPLING_SETEL "
                   "where artikkel = t1.artikkel and status <> 'o''k' )"},
        SqlCase{"comparison_after_headword", searchOf("l%", "", "", StatusComparison::SomeEqual, "ok"),
                   QStringList{QStringLiteral("KOPLING_SETEL")},
                   "select distinct t1.artikkel from v_oppslagsform t1 where  upper(t1.oppslagsform) like "
                   "(select upper('l%') from dual)  and  exists (select artikkel from KOPLING_SETEL where "
                   "artikkel = t1.artikkel and status = 'ok' )"},
        SqlCase{"comparison_without_status_is_none",
                   searchOf("", "", "", StatusComparison::SomeEqual, ""), kTwoTables,
                   "select distinct t1.artikkel from v_artikkel t1 "},
        SqlCase{"no_table_all_equal_finds_all", searchOf("", "", "", StatusComparison::AllEqual, "ok"), {},
                   "select distinct t1.artikkel from v_artikkel t1 where   true"},
        SqlCase{"no_table_some_equal_finds_none", searchOf("", "", "", StatusComparison::SomeEqual, "ok"), {},
                   "select distinct t1.artikkel from v_artikkel t1 where   false"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NormaliserCount, ReplacesTheFirstSelectAndTellsTheNumber)
{
    // The condition holds the select phrase once more inside a literal. Replacing each occurrence
    // would alter the value searched for, so the second one must come out untouched, and the added
    // parenthesis closes right after t1.artikkel.
    EXPECT_EQ(CountSQL(QStringLiteral("select distinct t1.artikkel from v_artikkel t1 where x = 'select distinct "
                                      "t1.artikkel'")),
              QStringLiteral("select count(distinct t1.artikkel) from v_artikkel t1 where x = 'select distinct "
                             "t1.artikkel'"));
    EXPECT_EQ(CountText(3), QStringLiteral("Søket vil finne 3 artiklar"));
    EXPECT_EQ(CountText(0), QStringLiteral("Søket vil finne 0 artiklar"));
}

TEST(NormaliserSort, KeysByPreference)
{
    // The key is built in steps whose order shows in the result: marks and split character go
    // first, then doubles are reduced. "rock'n'roll" becomes "rocknroll" and then "rocknrol". With
    // the first option off, "hus-vegg" keeps its hyphen and gives "hus-veg". The asterisk is not
    // one of the special marks: it goes when it is the split character and stays when that is
    // empty.
    const struct {
        const char* text;
        bool special;
        bool doubles;
        const char* split;
        const char* key;
    } cases[] = {
        {"gammal", true, true, "*", "gamal"},
        {"gamal", true, true, "*", "gamal"},
        {"gammal", false, false, "*", "gammal"},
        {"gammal", false, true, "*", "gamal"},
        {"hus-vegg", true, false, "*", "husvegg"},
        {"hus-vegg", false, true, "*", "hus-veg"},
        {"rock'n'roll", true, true, "*", "rocknrol"},
        {"arbeid*s*liv", true, true, "*", "arbeidsliv"},
        {"arbeid#s#liv", true, true, "#", "arbeidsliv"},
        {"arbeid*s*liv", true, false, "", "arbeid*s*liv"},
        {"(a \"b\"?)", true, false, "*", "ab"},
        // A letter left out between two equal letters makes them a double.
        {"a-a", true, true, "*", "a"},
        {"", true, true, "*", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Filled by position: special marks, double letters, split character. Swapping the two
        // flags would still compile.
        SortOptions options{c.special, c.doubles, QString::fromUtf8(c.split)};
        EXPECT_EQ(SortKey(QString::fromUtf8(c.text), options), QString::fromUtf8(c.key));
    }
}

TEST(NormaliserSort, ComparesKeysWithoutCaseAndNumbersAsNumbers)
{
    // The Norwegian order puts "æ" after "z", which the "ære" and "zebra" check below depends on.
    // Language and case rule both travel in the collator, so the caller has to set them before
    // comparing.
    QCollator collator{QLocale(QLocale::NorwegianBokmal)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Relies on the defaults of SortOptions having the double-letter rule on; the checks that
    // expect "gamal" and "gammal" to be equal fail if that default changes.
    const SortOptions on;
    const SortOptions off{false, false, QStringLiteral("*")};
    // A comparison promises a sign and no particular size, so results are reduced to -1, 0 or 1
    // before they are checked.
    const auto sign = [](int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
    EXPECT_EQ(CompareTexts(QStringLiteral("gamal"), QStringLiteral("gammal"), false, on, collator), 0);
    // With the rule off the keys stay apart, and the fourth letter decides: "a" in "gamal" comes
    // before "m" in "gammal".
    EXPECT_EQ(sign(CompareTexts(QStringLiteral("gamal"), QStringLiteral("gammal"), false, off, collator)), -1);
    EXPECT_EQ(sign(CompareTexts(QStringLiteral("gammal"), QStringLiteral("gard"), false, on, collator)), -1);
    EXPECT_EQ(CompareTexts(QStringLiteral("Gamal"), QStringLiteral("gamal"), false, on, collator), 0);
    EXPECT_EQ(sign(CompareTexts(QStringLiteral("ære"), QStringLiteral("zebra"), false, on, collator)), 1);
    // The third argument turns on comparison by number. As text "10" would come before "9", since
    // "1" sorts before "9".
    EXPECT_EQ(sign(CompareTexts(QStringLiteral("9"), QStringLiteral("10"), true, on, collator)), -1);
    EXPECT_EQ(sign(CompareTexts(QStringLiteral("10"), QStringLiteral("9"), true, on, collator)), 1);
    // When one side is not a number, as with "x" or an empty text, the numeric comparison gives 0
    // and puts neither first.
    EXPECT_EQ(CompareTexts(QStringLiteral("x"), QStringLiteral("9"), true, on, collator), 0);
    EXPECT_EQ(CompareTexts(QStringLiteral(""), QStringLiteral("9"), true, on, collator), 0);
}

TEST(NormaliserDivided, FormFromItsElements)
{
    // An element holds its word, the joint after it and the ending dropped from it. "kvinne"
    // without "e" plus "folk" spells "kvinnfolk", so the form can be divided, but the dropped
    // letter makes it complex. "hus" plus "mur" does not spell "husvegg", so the form is shown
    // whole behind a split character and also counts as complex. Without elements the form stands
    // alone and is not complex.
    const struct {
        const char* name;
        const char* form;
        QList<WordElement> elements;
        const char* split;
        const char* shown;
        bool complex;
    } cases[] = {
        {"joint", "arbeidsliv", {{"arbeid", "s", ""}, {"liv", "", ""}}, "*", "arbeid*s*liv", false},
        {"dropped_letter", "kvinnfolk", {{"kvinne", "", "e"}, {"folk", "", ""}}, "*", "kvinn*folk", true},
        {"another_word", "husvegg", {{"hus", "", ""}, {"mur", "", ""}}, "*", "*husvegg", true},
        {"no_analysis", "gamal", {}, "*", "gamal", false},
        {"other_split_char", "arbeidsliv", {{"arbeid", "s", ""}, {"liv", "", ""}}, "#", "arbeid#s#liv", false},
        // Without a split character the parts run together and still spell the word.
        {"empty_split_char", "husvegg", {{"hus", "", ""}, {"vegg", "", ""}}, "", "husvegg", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as false for each row, so a true seen afterwards was set by the call.
        bool complex = false;
        EXPECT_EQ(DividedHeadword(QString::fromUtf8(c.form), c.elements, QString::fromUtf8(c.split), complex),
                  QString::fromUtf8(c.shown));
        EXPECT_EQ(complex, c.complex);
    }
}

TEST(NormaliserTypedHeadword, SplitsIntoElementsWithJoints)
{
    // Writes each element as form/order/joint with a blank between elements, so one string
    // compares the whole list. An empty list gives an empty string.
    const auto text = [](const QList<TypedElement>& elements) {
        QStringList out;
        for (const TypedElement& e : elements)
            out << e.form + u'/' + QString::number(e.order) + u'/' + e.joint;
        return out.join(u' ');
    };
    // The order is the part's index in the typed text, and a joint uses up an index: "arbeid" is
    // 0, "s" is 1, so "liv" gets 2. Without the split character in the text, or with an empty one,
    // no elements come back. A lone "*" gives two empty parts, numbered 0 and 1, since an empty
    // part is not taken as a joint.
    const struct {
        const char* typed;
        const char* split;
        const char* elements;
    } cases[] = {
        {"arbeid*s*liv", "*", "arbeid/0/s liv/2/"},
        {"hus*vegg", "*", "hus/0/ vegg/1/"},
        // A trailing one-letter part is the last element's joint.
        {"hus*vegg*e", "*", "hus/0/ vegg/1/e"},
        {"hus#vegg", "#", "hus/0/ vegg/1/"},
        {"hus*vegg", "#", ""},
        {"husvegg", "*", ""},
        {"hus*vegg", "", ""},
        {"*", "*", "/0/ /1/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(text(SplitTypedHeadword(QString::fromUtf8(c.typed), QString::fromUtf8(c.split))),
                  QString::fromUtf8(c.elements));
    }
}

TEST(NormaliserLiteral, QuotesDoubled)
{
    // The three quotes inside become six, and one more is put at each end. Quotes that already
    // look doubled are doubled again, because the input is plain text and not SQL.
    EXPECT_EQ(SqlLiteral(QStringLiteral("a'b''c")), QStringLiteral("'a''b''''c'"));
    // A null string gives an empty literal and not the SQL word null.
    EXPECT_EQ(SqlLiteral(QString()), QStringLiteral("''"));
    // The backslash goes through unchanged and just the quote after it is doubled, so the literal
    // counts on a server that reads a backslash as an ordinary character.
    EXPECT_EQ(SqlLiteral(QStringLiteral("\\'")), QStringLiteral("'\\'''"));
}

} // namespace
