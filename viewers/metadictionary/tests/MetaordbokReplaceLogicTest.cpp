// The normaliser's search-and-replace rules without window or session: matching by text
// and grammar, "$n" in replacements, the clean-up of split characters, and the grammar
// each new element gets by the chosen synchronisation.
#include "platform/Exception.h"
#include "tests/support/QtPrinters.h"
#include "viewers/metadictionary/NormaliserReplaceRules.h"

#include <gtest/gtest.h>

namespace {

using namespace zylleksmetaordbok;

// The two patterns are each optional. One that is given has to match, two have to match together,
// and with neither the search finds nothing instead of everything.
TEST(NormaliserReplace, MatchesByTextGrammarBothOrNeither)
{
    const struct {
        const char* name;
        ReplaceSearch search;
        const char* headword;
        bool matches;
        // True when the pattern itself cannot be compiled, which also counts as no match: "(e"
        // lacks its closing parenthesis.
        bool error;
    } cases[] = {
        {"text", {"e$", "", false, "*"}, "kaste", true, false},
        {"text_elsewhere", {"as", "", false, "*"}, "kaste", true, false},
        {"text_no", {"^e", "", false, "*"}, "kaste", false, false},
        {"grammar", {"", "^v", false, "*"}, "kaste", true, false},
        {"both", {"e$", "^v", false, "*"}, "kaste", true, false},
        {"both_one_fails", {"e$", "^adj", false, "*"}, "kaste", false, false},
        {"neither", {"", "", false, "*"}, "kaste", false, false},
        {"invalid", {"(e", "", false, "*"}, "kaste", false, true},
        {"analysed_skipped", {"vegg", "", true, "*"}, "hus*vegg", false, false},
        {"analysed_kept_without_option", {"vegg", "", false, "*"}, "hus*vegg", true, false},
        {"empty_split_char_is_in_no_text", {"vegg", "", true, ""}, "hus*vegg", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from a stale text shows that ReplaceMatches clears the error when the pattern
        // is valid; without that the check below would fail for each case that expects no error.
        QString error = QStringLiteral("old");
        // The grammar is "v" in each case, so "^v" finds it and "^adj" does not.
        EXPECT_EQ(ReplaceMatches(c.search, QString::fromUtf8(c.headword), QStringLiteral("v"), error), c.matches);
        EXPECT_EQ(!error.isEmpty(), c.error) << error.toStdString();
    }
    QString error;
    EXPECT_FALSE(RegexMatches(QStringLiteral("ab(c"), QStringLiteral("abc"), error));
    // "ab(c" is four characters long, so position 4 is the end of the pattern, where the closing
    // parenthesis is found to be missing.
    EXPECT_TRUE(error.contains(QStringLiteral("posisjon 4"))) << error.toStdString();
}

TEST(NormaliserReplace, ReplacesEveryMatchWithGroups)
{
    // All digits after "$" are read as one group number, and a group the pattern lacks gives empty
    // text. So "$12" turns "kaste" into "kate", not "kas2te", and "$3x" leaves only the "x". A "$"
    // without digits after it stays as it is, while "$$" gives a single one.
    const struct {
        const char* pattern;
        const char* text;
        const char* replacement;
        const char* result;
    } cases[] = {
        {"e$", "kaste", "a", "kasta"},
        {"a$", "kasta", "e", "kaste"},
        {"^hus", "husvegg", "hus*", "hus*vegg"},
        {"(s)(t)", "kaste", "$2$1", "katse"},
        {"(s)", "kaste", "$12", "kate"},
        {"(s)", "kaste", "$3x", "kaxte"},
        {"s", "kaste", "$$", "ka$te"},
        {"s", "kaste", "$", "ka$te"},
        {"s", "kaste", "a$b", "kaa$bte"},
        {"s", "sass", "z", "zazz"},
        // An empty match is replaced once: "$" appends.
        {"$", "kast", "e", "kaste"},
        {"x*", "ab", "-", "-a-b-"},
        // The user's text is never read as Qt's own back-references.
        {"(s)", "kaste", "\\1", "ka\\1te"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " -> " + c.replacement);
        QString error;
        EXPECT_EQ(RegexReplaceAll(QString::fromUtf8(c.pattern), QString::fromUtf8(c.text), QString::fromUtf8(c.replacement),
                                  error),
                  QString::fromUtf8(c.result));
        EXPECT_TRUE(error.isEmpty());
    }
    QString error;
    // An invalid pattern gives the text back unchanged and sets the error, so a caller has to look
    // at the error to tell this from a pattern that matched nothing.
    EXPECT_EQ(RegexReplaceAll(QStringLiteral("[e"), QStringLiteral("kaste"), QStringLiteral("a"), error),
              QStringLiteral("kaste"));
    EXPECT_FALSE(error.isEmpty());
}

TEST(NormaliserReplace, CleansSplitCharacters)
{
    // Repeated split characters become one, and those at either end go. A last part of a single
    // letter is joined to the part before it, so "arbeid*s" becomes "arbeids", but the same letter
    // between two parts stays, and so does a single letter in front, as in "a*bc".
    const struct {
        const char* text;
        const char* clean;
    } cases[] = {{"hus**vegg", "hus*vegg"}, {"*husvegg", "husvegg"}, {"hus*", "hus"},     {"arbeid*s", "arbeids"},
                 {"arbeid*s*liv", "arbeid*s*liv"}, {"***", ""},     {"a*bc", "a*bc"}, {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(CleanSplitCharacters(QString::fromUtf8(c.text)), QString::fromUtf8(c.clean)) << c.text;
}

TEST(NormaliserReplace, ElementsGetTheirGrammarBySynchronisation)
{
    // The first row is in capitals and the rows stand in the opposite order to the elements, so
    // matching by form gives another result than matching by position.
    const QList<GrammarRow> rows{{QStringLiteral("VEGG"), QStringLiteral("subst. f")},
                                 {QStringLiteral("hus"), QStringLiteral("subst. n")}};
    // Writes each element as form+joint=grammar, with nothing after the plus when there is no
    // joint.
    const auto text = [](const QList<ReplaceElement>& elements) {
        QStringList out;
        for (const ReplaceElement& e : elements)
            out << e.form + u'+' + e.joint + u'=' + e.grammar;
        return out.join(u' ');
    };
    // Three parts give two elements, since "s" becomes the joint of "hus" and uses up no grammar
    // row. By position "hus" gets the first row although that row belongs to "VEGG".
    EXPECT_EQ(text(ReplaceElements(QStringLiteral("hus*s*vegg"), QStringLiteral("*"), rows, 0)),
              QStringLiteral("hus+s=subst. f vegg+=subst. n"));
    // With as many rows as elements, counting from the last gives the same pairs as counting from
    // the first.
    EXPECT_EQ(text(ReplaceElements(QStringLiteral("hus*s*vegg"), QStringLiteral("*"), rows, 1)),
              QStringLiteral("hus+s=subst. f vegg+=subst. n"));
    // Mode 2 pairs by form without regard to case, so "vegg" finds the row "VEGG".
    EXPECT_EQ(text(ReplaceElements(QStringLiteral("hus*s*vegg"), QStringLiteral("*"), rows, 2)),
              QStringLiteral("hus+s=subst. n vegg+=subst. f"));
    // Fewer rows than elements: from the last, the first element goes without.
    EXPECT_EQ(text(ReplaceElements(QStringLiteral("ab*bc*cd"), QStringLiteral("*"), rows.mid(0, 1), 1)),
              QStringLiteral("ab+= bc+= cd+=subst. f"));
    // An element that finds no row is kept with empty grammar.
    EXPECT_EQ(text(ReplaceElements(QStringLiteral("kasta"), QStringLiteral("*"), {}, 2)), QStringLiteral("kasta+="));
    EXPECT_THROW(ReplaceElements(QStringLiteral("a*b"), QStringLiteral("*"), rows, 3), platform::Exception);
    // The check above already fails if nothing is thrown, so this second call only has to look at
    // the message.
    try {
        ReplaceElements(QStringLiteral("a*b"), QStringLiteral("*"), rows, 3);
    } catch (const platform::Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Ukjent synkronisering"));
    }
}

} // namespace
