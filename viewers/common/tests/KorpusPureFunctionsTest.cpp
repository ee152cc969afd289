// The corpus window's pure parts: the form body as the corpus servers take it, the order
// of lines with and without the smart left-context key, and the concordance reader.
#include "viewers/common/ZYLV_LeksKorpusConcordance.h"
#include "viewers/common/ZYLV_LeksKorpusFormBody.h"
#include "viewers/common/ZYLV_LeksKorpusSortKeys.h"

#include <gtest/gtest.h>

namespace {

// Literal input goes in and the complete result is compared. A form's results become one
// percent-encoded body, a left context becomes a key with its words reversed so that sorting
// starts next to the hit, and an XML reply becomes a header and lines. The concordance reader
// keeps state: each Load replaces the earlier content, also when parsing fails. Text ids are
// converted only when asked for, so a bad one raises at TextId() and not at Load.
TEST(KorpusFormBody, EncodesEachResultAndJoinsThemWithAmpersands)
{
    struct Case {
        QStringList results;
        QByteArray body;
    };
    const QList<Case> cases = {
        {{"a&b c"}, "a%26b%20c"},
        {{QStringLiteral("q=æ")}, "q=%C3%A6"},
        {{"x=#%*<>[]"}, "x=%23%25%2A%3C%3E%5B%5D"},
        {{"a=b+c"}, "a=b+c"},
        {{"t=\t"}, "t=%09"},
        {{"sokjeord=hus", "maks=50", "sok=" + QStringLiteral("Søk")}, "sokjeord=hus&maks=50&sok=S%C3%B8k"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.results.join('|').toStdString());
        EXPECT_EQ(EncodeCorpusFormBody(c.results), c.body);
    }
}

TEST(KorpusSortKeys, SmartKeysAndNorwegianOrderWithoutCase)
{
    // The text is split at each blank, the pieces are reversed and each gets a blank after it: a,
    // b, c gives "c b a ". An empty text is one empty piece and so gives a single blank.
    EXPECT_EQ(SmartSortKey("a b c"), "c b a ");
    EXPECT_EQ(SmartSortKey("og så kom han"), QStringLiteral("han kom så og "));
    EXPECT_EQ(SmartSortKey("a  b"), "b  a ");   // empty pieces kept
    EXPECT_EQ(SmartSortKey(""), " ");
    EXPECT_EQ(SmartSortKey(" a"), "a  ");   // a blank at either end is an empty piece there
    EXPECT_EQ(SmartSortKey("a "), " a ");

    const TZylCorpusCollation collation;
    struct Case {
        QString a, b;
        int order;
    };
    // The first two cases sort the same pair both ways. As keys, "han kom så og " comes before
    // "kom han "; as written, "og" comes after "han". The letters æ, ø and å follow z in that
    // order.
    const QList<Case> cases = {
        // Smart keys: the word nearest the hit decides.
        {SmartSortKey(QStringLiteral("og så kom han")), SmartSortKey("han kom"), -1},
        // Left contexts as they stand: the first word decides.
        {QStringLiteral("og så kom han"), "han kom", 1},
        {"Hus", "hus", 0},
        {QStringLiteral("ære"), QStringLiteral("øy"), -1},
        {QStringLiteral("øy"), QStringLiteral("år"), -1},
        {QStringLiteral("år"), "zebra", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.a + " / " + c.b).toStdString());
        // Compare gives exactly -1, 0 or 1, so the result is tested by equality, and swapping the
        // arguments must turn the sign.
        EXPECT_EQ(collation.Compare(c.a, c.b), c.order);
        EXPECT_EQ(collation.Compare(c.b, c.a), -c.order);
    }
}

TEST(KorpusConcordance, ReadsHeaderAndLinesFromTheirNodes)
{
    TZylLeksConcordance concordance;
    concordance.Load("<concordance><concheader><searchstr>hus</searchstr><searchsystem>DEMO</searchsystem>"
                     "</concheader></concordance>");
    EXPECT_EQ(concordance.Header().SearchStr(), "hus");
    EXPECT_EQ(concordance.Header().SearchSystem(), "DEMO");
    EXPECT_EQ(concordance.LineCount(), 0);

    concordance.Load(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><concordance>"
        "<concheader><searchstr>a</searchstr></concheader>"
        "<concheader><searchstr>second</searchstr><searchsystem>X</searchsystem></concheader>"
        "<concline><leftcontext>Det gamle</leftcontext><searched>huset</searched>"
        "<rightcontext>stod &amp; fall</rightcontext><info><ref>R1</ref><textid> 17 </textid></info></concline>"
        "<other/>"
        "<concline><searched>sol</searched></concline>"
        "<concline><info><textid>abc</textid></info></concline>"
        "<concline><info><textid>\u00a0-18\n</textid></info></concline>"
        "<concline><info><textid>2147483648</textid></info></concline>"
        "<concline><info><textid>4<!-- split -->2</textid></info></concline>"
        "</concordance>").toUtf8());
    EXPECT_EQ(concordance.Header().SearchStr(), "a");
    // The first header alone counts. Its missing search system stays empty and is not filled from
    // the second header.
    EXPECT_EQ(concordance.Header().SearchSystem(), "");
    // The six concline elements count, and the other element between them is passed over without
    // shifting the line numbers.
    ASSERT_EQ(concordance.LineCount(), 6);
    const TZylLeksConcordanceLine& first = concordance.Line(0);
    EXPECT_EQ(first.LeftContext(), "Det gamle");
    EXPECT_EQ(first.Searched(), "huset");
    EXPECT_EQ(first.RightContext(), "stod & fall");
    EXPECT_EQ(first.Ref(), "R1");
    EXPECT_EQ(first.TextId(), 17);
    const TZylLeksConcordanceLine& bare = concordance.Line(1);
    EXPECT_EQ(bare.LeftContext(), "");
    EXPECT_EQ(bare.Ref(), "");
    // A missing text id is -1 and no error, unlike one that is present but cannot be read.
    EXPECT_EQ(bare.TextId(), -1);
    try {
        concordance.Line(2).TextId();
        FAIL() << "a text id that is no integer must raise";
    } catch (const platform::EConvertError& e) {
        EXPECT_TRUE(e.message().contains("abc")) << e.message().toStdString();
    }
    // Any blank around the number, and a number in parts, read as a whole; one past the
    // integers raises.
    EXPECT_EQ(concordance.Line(3).TextId(), -18);
    // The XML comment splits the text into two nodes, "4" and "2", which are joined before the
    // conversion.
    EXPECT_EQ(concordance.Line(5).TextId(), 42);
    // 2147483648 is one more than the largest 32-bit signed integer.
    EXPECT_THROW(concordance.Line(4).TextId(), platform::EConvertError);
}

TEST(KorpusConcordance, ANonXmlReplyRaisesTheParseTextAndLeavesNothing)
{
    TZylLeksConcordance concordance;
    // One line is loaded first, so that the count of 0 at the end shows the failed Load emptied
    // the reader.
    concordance.Load("<concordance><concline/></concordance>");
    ASSERT_EQ(concordance.LineCount(), 1);
    try {
        concordance.Load("<concordance>\n<concline>\n  <a x=1/>\n</concordance>");
        FAIL() << "must raise";
    } catch (const EZylDomParserError& e) {
        // The position counts from 1 and the file position from 0. The first two lines take 14 and
        // 11 bytes with their line breaks, and the unquoted 1 is 7 bytes into the third: 14 + 11 +
        // 7 = 32.
        EXPECT_EQ(e.message(),
                  "XMLDOMParseError: AttValue: \" or ' expected\n"
                  "Sourcetext [  <a x=1/>] at line [3], position [8], (file position [32])");
    }
    EXPECT_EQ(concordance.LineCount(), 0);
}

} // namespace
