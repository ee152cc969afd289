// The meta-article viewer's rules without window or session: the picture of a headword
// form by level and end, the caption of a word element, and the statements over a
// connection table, with what a key value may not smuggle in.
#include "platform/Exception.h"
#include "tests/support/QtPrinters.h"
#include "viewers/metadictionary/MetaArticleRules.h"

#include <gtest/gtest.h>

namespace {

using namespace zylleksmetaordbok;

// A fixed day handed in as today, so the results do not depend on the clock.
const QDate kToday(2026, 12, 13);

// The end counts by its date, not its time: an end at 00:00 today is still current, while 23:59
// the day before has expired. Each expired picture is the current one plus 4, so Hovudform goes
// from 10 to 14.
TEST(MetaordbokLogic, WordImageByLevelAndEnd)
{
    const QDateTime yesterday(kToday.addDays(-1), QTime(23, 59));
    const QDateTime todayMidnight(kToday, QTime(0, 0));
    const QDateTime todayLate(kToday, QTime(23, 59));
    const QDateTime tomorrow(kToday.addDays(1), QTime(0, 0));
    // Level names match by exact case: "hovudform" gets the same 13 and 17 as "Ikkje normert" and
    // the empty level.
    const struct {
        const char* level;
        int current;
        int expired;
    } levels[] = {{"Hovudform", 10, 14}, {"Sideform", 11, 15}, {"Klammeform", 12, 16},
                  {"Ikkje normert", 13, 17}, {"hovudform", 13, 17}, {"", 13, 17}};
    for (const auto& l : levels) {
        SCOPED_TRACE(l.level);
        const QString level = QString::fromUtf8(l.level);
        EXPECT_EQ(WordImage(level, yesterday, kToday), l.expired);
        EXPECT_EQ(WordImage(level, todayMidnight, kToday), l.current);
        EXPECT_EQ(WordImage(level, todayLate, kToday), l.current);
        EXPECT_EQ(WordImage(level, tomorrow, kToday), l.current);
        // An older row without an end never runs out.
        EXPECT_EQ(WordImage(level, QDateTime(), kToday), l.current);
    }
}

TEST(MetaordbokLogic, ElementCaption)
{
    // The discarded part comes before the joint, and an empty part drops out together with its
    // sign, so "kvinne" without a joint ends at "- e".
    const struct {
        const char* form;
        const char* glue;
        const char* discard;
        const char* caption;
    } cases[] = {{"arbeid", "s", "", "arbeid + s"},
                 {"arbeid", "s", "e", "arbeid - e + s"},
                 {"kvinne", "", "e", "kvinne - e"},
                 {"liv", "", "", "liv"},
                 {"", "", "", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(ElementCaption(QString::fromUtf8(c.form), QString::fromUtf8(c.glue), QString::fromUtf8(c.discard)),
                  QString::fromUtf8(c.caption));
}

// One number and one text key, so the clauses show both a bare and a quoted value.
const QList<KeyField> kIdAndCode{{"ID", "NUMBER"}, {"KODE", "VARCHAR2"}};

TEST(MetaordbokLogic, StatementsOverTheConnectionTable)
{
    EXPECT_EQ(KeyFieldList(kIdAndCode), QStringLiteral("ID,KODE"));
    EXPECT_EQ(KeyFieldList({}), QString());
    EXPECT_EQ(SelectStatement(QStringLiteral("KOPLING_SETEL"), {{"SETEL_ID", "NUMBER"}}),
              QStringLiteral("select artikkel, SETEL_ID, row_number() over () as rownum, rowid from KOPLING_SETEL "
                             "where artikkel = :artikkel"));
    // The column names are joined by a bare comma, the bind names by a comma and a space; the
    // whole text is compared, so a change of spacing fails here.
    EXPECT_EQ(ConnectionInsert(QStringLiteral("KOPLING_X"), kIdAndCode),
              QStringLiteral("insert into KOPLING_X (artikkel, status, ID,KODE) values (:artikkel, :status, :ID, :KODE)"));
}

// The key values come as one string, split at "#" in the order of the key fields: "3#abc" gives ID
// the bare 3 and KODE the quoted 'abc'.
TEST(MetaordbokLogic, WhereClauseFor)
{
    const struct {
        const char* keyValues;
        const char* clause;
    } cases[] = {
        {"3#abc", "where artikkel = 17 and ID = 3 and KODE = 'abc'"},
        {"", "where artikkel = 17"},
        // A wrong number of parts gives the article alone.
        {"3", "where artikkel = 17"},
        {"3#a#b", "where artikkel = 17"},
        // A quote stays a quote.
        {"3#o'neill", "where artikkel = 17 and ID = 3 and KODE = 'o''neill'"},
        {"3#x' or '1'='1", "where artikkel = 17 and ID = 3 and KODE = 'x'' or ''1''=''1'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WhereClauseFor(17, QString::fromUtf8(c.keyValues), kIdAndCode), QString::fromUtf8(c.clause))
            << c.keyValues;
    // A NUMBER value stands unquoted in the clause, so text that is no number must throw. Each
    // sample has the right two parts; with another count the article-only clause would come back
    // instead of the refusal.
    for (const char* notANumber : {"x#abc", "1 or 1=1#abc", "3;drop#abc"}) {
        try {
            WhereClauseFor(17, QString::fromUtf8(notANumber), kIdAndCode);
            ADD_FAILURE() << notANumber << " was taken";
        } catch (const platform::Exception& e) {
            // Only the start is compared, as the refused text differs from sample to sample.
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("ID er ikkje eit tal"))) << e.message().toStdString();
        }
    }
}

// VARCHAR2 is recognised in either case, and 0 is the answer for DATE, which gets no bind letter.
TEST(MetaordbokLogic, KeyBindTypes)
{
    EXPECT_EQ(KeyBindType(QStringLiteral("VARCHAR2")), 's');
    EXPECT_EQ(KeyBindType(QStringLiteral("varchar2")), 's');
    EXPECT_EQ(KeyBindType(QStringLiteral("INTEGER")), 'i');
    EXPECT_EQ(KeyBindType(QStringLiteral("NUMBER")), 'i');
    EXPECT_EQ(KeyBindType(QStringLiteral("DATE")), 0);
}

// A row's display values: the result rows' values of one column in their order, a
// null left out without its "/", a repeated value kept, the whole cut to 20 characters.
TEST(MetaordbokLogic, DisplayValuesJoinedAndCut)
{
    struct Case {
        const char* name;
        QVariantList values;
        QString shown;
    };
    const QList<Case> cases{
        {"two values", {QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("A/B")},
        {"null first", {QVariant(), QStringLiteral("st. v.")}, QStringLiteral("st. v.")},
        {"null last", {QStringLiteral("lese"), QVariant()}, QStringLiteral("lese")},
        {"repeated", {1891, 1891}, QStringLiteral("1891/1891")},
        {"only nulls", {QVariant(), QVariant()}, QString()},
        {"long", {QStringLiteral("abcdefghijklmnop"), QStringLiteral("qrstuvwxyz")}, QStringLiteral("abcdefghijklmnop/qrs")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts null for each case, because AddDisplayValue adds to the string it is given.
        QString entry;
        for (const QVariant& value : c.values)
            AddDisplayValue(entry, value);
        // The slash counts towards the 20: the long case keeps 16 letters, the slash and 3 more.
        EXPECT_EQ(DisplayFieldText(entry), c.shown);
    }
}

} // namespace
