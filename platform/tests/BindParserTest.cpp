// Where the bind parser sees `:name` variables and where it must not.
#include "platform/BindParser.h"
#include "platform/BoundStatement.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// One statement and the variables expected in it, in text order; an empty names string means none.
struct BindCase {
    const char* label;
    const char* sql;
    const char* names;   // found names joined by ","
};

class BindParserCases : public ::testing::TestWithParam<BindCase> {};

TEST_P(BindParserCases, FindsExactlyTheVariables) {
    const BindCase& c = GetParam();
    const QString sql = QString::fromUtf8(c.sql);
    QStringList found;
    for (const BindReference& r : findBindVariables(sql)) {
        found.append(r.name);
        // The position is that of the colon and the length counts it: `:B_2` has length 4 and the
        // name B_2.
        EXPECT_EQ(sql.mid(r.position, r.length), u':' + r.name);
    }
    // Comparing the joined names checks order, spelling and repeats at once, so an extra or a
    // missed variable also fails.
    EXPECT_EQ(found.join(u','), QString::fromUtf8(c.names)) << c.sql;
}

// Repeated variables are reported once per occurrence in their own spelling, hence a,A,a. A
// doubled quote does not end a literal, block comments nest, and a dollar quote ends only at its
// own tag, so `$x$` inside `$tag$` closes nothing. An unterminated literal runs to the end of the
// text.
const BindCase kBindCases[] = {
    {"plain", "select * from t where a = :a and b = :B_2", "a,B_2"},
    {"cast", "select :a::integer, x::text from t", "a"},
    {"assignment", "begin :x := :y + 1; z := 2; end;", "x,y"},
    {"string literal", "select ':no', 'it''s :no', :yes from dual", "yes"},
    {"escape string", "select E'\\' :no', :yes", "yes"},
    {"quoted identifier", "select \"a:no\", \"b\"\":no\" from t where c = :yes", "yes"},
    {"line comment", "select :a -- :no\n, :b", "a,b"},
    {"block comment", "select /* :no /* nested :no */ still :no */ :a", "a"},
    {"dollar quote", "select $$ :no $$, $tag$ :no $x$ :no $tag$, :a", "a"},
    {"positional parameter", "select $1, :a", "a"},
    {"hash and dollar in names", "select :logg#laast, :v$x from t", "logg#laast,v$x"},
    {"digit is no name", "select arr[1:2], :a", "a"},
    {"repeated", "select :a, :A, :a", "a,A,a"},
    {"letters beyond ascii", "select :før", "før"},
    {"unterminated literal", "select :a, 'open :no", "a"},
    {"no variable", "select 1, '{1,2}' from t", ""},
};

INSTANTIATE_TEST_SUITE_P(Table, BindParserCases, ::testing::ValuesIn(kBindCases),
                         [](const auto& info) {
                             std::string n = info.param.label;
                             // Test names may hold only letters, digits and underscores, so "line
                             // comment" becomes line_comment; labels must stay distinct after
                             // this. The cast is needed because isalnum is undefined for negative
                             // char values.
                             for (char& ch : n) if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST(BindParser, ReplacesVariablesAndKeepsTheRest) {
    const QString sql = QStringLiteral("select ':x', :x::int, :y -- :x");
    // The callback gets the name without its colon, and its result replaces colon and name
    // together, so the `::int` after `:x` survives.
    const QString out = replaceBindVariables(sql, findBindVariables(sql), [](const QString& n) { return u'<' + n + u'>'; });
    EXPECT_EQ(out, QStringLiteral("select ':x', <x>::int, <y> -- :x"));
}

TEST(BindParser, FirstWordAndWordsSkipCommentsAndLiterals) {
    EXPECT_EQ(firstWord(QStringLiteral("  -- note\n /* c */ BEGIN null; end;")), QStringLiteral("begin"));
    EXPECT_EQ(firstWord(QStringLiteral("Declare x int; begin null; end;")), QStringLiteral("declare"));
    // Text without a word gives an empty string.
    EXPECT_EQ(firstWord(QStringLiteral("-- only a comment")), QString());
    // Plain words, and words a plain beginning does not end.
    const struct { const char* sql; const char* word; } plain[] = {
        {"  Commit;", "commit"}, {"select(1)", "select"}, {"\tWITH\nx", "with"}, {"E'x' y", "e"},
        {"u&\"x\" y", "u"}, {"ab$c$ d", "ab$c$"}, {"rollback", "rollback"}, {"  ", ""}, {"", ""},
    };
    for (const auto& p : plain)
        EXPECT_EQ(firstWord(QString::fromUtf8(p.sql)), QString::fromUtf8(p.word)) << p.sql;
    EXPECT_EQ(firstWord(QStringLiteral("Velæ x")), QStringLiteral("velæ"));
    // Long statements: what comes before the word, or the word itself, reaches past the
    // part of the text looked at first.
    const QString pad(300, u'x');
    // The padding puts the deciding characters around offset 256. After 255 spaces the two dashes
    // sit at offsets 255 and 256; after 254 the `$$` ends at 255; after 253 the word values starts
    // at 253 and runs on past 256.
    const struct { QString sql, word; } long_[] = {
        {"/* " + pad + " */ Select 1", "select"},
        {"'" + pad + "' with", "with"},
        {pad + " from", pad},
        {QString(255, u' ') + "--\nselect " + pad, "select"},
        {QString(254, u' ') + "$$ " + pad + " $$ begin", "begin"},
        {QString(255, u' ') + "$t$ " + pad + " $t$ declare", "declare"},
        {QString(253, u' ') + "values" + pad, "values" + pad},
        {"-- " + pad, ""},
    };
    for (const auto& l : long_)
        EXPECT_EQ(firstWord(l.sql), l.word.toLower()) << l.sql.toStdString();

    // The word matches in any case but only whole and standing alone: committed, the variable
    // `:commit` and the qualified `x.commit` do not count, nor does text in literals or comments.
    const struct { const char* sql; bool found; } words[] = {
        {"begin insert into t values (1); COMMIT; end;", true},
        {"begin insert into t values ('commit'); end;", false},
        {"begin null; -- commit\nend;", false},
        {"begin :commit := 1; x.commit := 2; end;", false},
        {"begin committed := 1; end;", false},
    };
    for (const auto& w : words)
        EXPECT_EQ(containsWord(QString::fromUtf8(w.sql), QStringLiteral("commit")), w.found) << w.sql;
}

} // namespace

// A plan made once binds the text again with other values; a text or variables of other
// names need a plan of their own.
TEST(BindParser, APlanBindsItsTextWithEachCallsValues) {
    // The list order (a, B) differs on purpose from the order in the text (b, a), and B is spelled
    // both ways there.
    QList<BindVariable> variables{{QStringLiteral("a"), otInteger, 1, {}}, {QStringLiteral("B"), otString, "x", {}}};
    const QString sql = QStringLiteral("select :b, :a, :B::text");
    const BindPlan plan = planBinding(sql, variables);
    // Changed after planning, so the values checked below can only come from the bind call.
    variables[0].value = 2;
    variables[1].value = QStringLiteral("y");
    const BoundStatement bound = bindStatement(plan, variables);
    // Numbers follow first appearance in the text: `:b` becomes $1, `:a` becomes $2, and `:B`
    // shares $1 because names ignore case. The parameters below follow the same order, y before 2.
    EXPECT_EQ(bound.sql, QStringLiteral("select $1, $2, $1::text"));
    ASSERT_EQ(bound.params.size(), 2);
    EXPECT_EQ(bound.params[0].value, QVariant(QStringLiteral("y")));
    EXPECT_EQ(bound.params[1].value, QVariant(2));
    EXPECT_EQ(bound.sql, bindStatement(sql, variables).sql);
    // A plan fits only the identical text with the same names in the same order; one added space,
    // swapped variables or a shorter list each rule it out.
    EXPECT_TRUE(plan.fits(sql, variables));
    EXPECT_FALSE(plan.fits(sql + u' ', variables));
    EXPECT_FALSE(plan.fits(sql, {variables[1], variables[0]}));
    EXPECT_FALSE(plan.fits(sql, variables.mid(0, 1)));
}
