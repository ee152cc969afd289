// The preview sheets over what the server writes: "hus" (article 101) and its first
// sense block alone through both sheets give the definition text, the separate cross
// reference as it is printed and the example in italics, no two texts glued.
#include "viewers/dictionary/tests/BrimlexDemoDbTest.h"

#include "tests/support/QtPrinters.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

const QString kSenseOne = QStringLiteral("1 bygning som folk bur i sjå heim Dei bygde nytt hus ved sjøen.");

struct PreviewCase {
    const char* name;
    const char* sheet;
    const char* source;
    QString expectedText;   // in the document's text, blanks normalised
};

class BrimlexPreview : public BrimlexDemoDbTest, public ::testing::WithParamInterface<PreviewCase> {};

// The text a reader sees: tags that start a block part it from its neighbours, other
// tags part nothing.
QString readText(const QString& html, bool inlineTagsPart) {
    static const QRegularExpression block(QStringLiteral("</?(html|body|p|div|br)\\b[^>]*>"));
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString text = html;
    text.replace(block, QStringLiteral(" "));
    text.replace(tag, inlineTagsPart ? QStringLiteral(" ") : QString());
    return text.simplified();
}

TEST_P(BrimlexPreview, TextsReadInOrderWithTheExampleInItalics) {
    const PreviewCase& c = GetParam();
    const QString xml = value(QString::fromLatin1(c.source));
    const QString html = sheet(c.sheet).transform(xml, {false, false});
    const QString text = readText(html, false);
    EXPECT_TRUE(text.contains(c.expectedText)) << text.toStdString();
    // Any two texts that only a tag kept apart would read as one word.
    EXPECT_EQ(text, readText(html, true)) << html.toStdString();
    EXPECT_TRUE(html.contains(QRegularExpression(QStringLiteral("<i>\\s*Dei bygde nytt hus ved sjøen\\.\\s*</i>"))))
        << html.toStdString();
    // The standard sheet gives each sense block a part of its own.
    if (QString::fromLatin1(c.sheet) == QStringLiteral("standard.xsl")) {
        const QRegularExpressionMatch first =
            QRegularExpression(QStringLiteral("<div class=\"tyding\">(.*?)</div>"),
                               QRegularExpression::DotMatchesEverythingOption).match(html);
        ASSERT_TRUE(first.hasMatch()) << html.toStdString();
        EXPECT_EQ(readText(first.captured(1), false), kSenseOne);
    }
}

// A sense block previewed alone carries its own number, as in the article and on paper,
// through both sheets.
TEST_F(BrimlexDemoDbTest, ASenseBlockAloneShowsItsOwnNumber) {
    for (const char* name : {"standard.xsl", "kompakt.xsl"}) {
        const QString html = sheet(name).transform(value(QStringLiteral("select xml.definisjonsdel2xml(1012, 1)")), {false, false});
        EXPECT_TRUE(readText(html, false).startsWith(QStringLiteral("2 alle som bur i huset"))) << name << ": "
                                                                                                 << html.toStdString();
    }
}

// The paper sheets lead to an example with a colon, but not after a full stop: one mark.
TEST(BrimlexPaperSheets, AnExampleFollowsAFullStopWithoutAColon) {
    const struct {
        const char* definition;
        const char* first;
        const char* second;
        const char* text;
    } cases[] = {
        {"ark i ei bok", "Ho las.", "Eit til", "1 ark i ei bok: Ho las. Eit til"},
        {"ark i ei bok.", "Ho las", "Eit til", "1 ark i ei bok. Ho las: Eit til"},
    };
    for (const char* file : {"brimlex-a4.fo.xsl", "brimlex-kompakt.fo.xsl"}) {
        QFile sheetFile(QStringLiteral(ZYL_SOURCE_DIR "/db/stilark/") + QLatin1String(file));
        ASSERT_TRUE(sheetFile.open(QIODevice::ReadOnly)) << file;
        const platform::XsltStylesheet paper(QString::fromUtf8(sheetFile.readAll()));
        for (const auto& c : cases) {
            const QString xml = QStringLiteral("<artiklar><artikkel><definisjonsdel fullt_defnr=\"1\">"
                                               "<tyding><tydingstekst>%1</tydingstekst></tyding>"
                                               "<doeme><tydingstekst>%2</tydingstekst></doeme>"
                                               "<doeme><tydingstekst>%3</tydingstekst></doeme>"
                                               "</definisjonsdel></artikkel></artiklar>")
                                    .arg(QLatin1String(c.definition), QLatin1String(c.first), QLatin1String(c.second));
            const QString text = readText(paper.transform(xml, {false, false}), false);
            EXPECT_TRUE(text.contains(QLatin1String(c.text))) << file << ": " << text.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, BrimlexPreview,
    ::testing::Values(
        PreviewCase{"StandardArticle", "standard.xsl", "select xml.artikkel2xml(101)", kSenseOne},
        PreviewCase{"KompaktArticleRunsOn", "kompakt.xsl", "select xml.artikkel2xml(101)",
                    kSenseOne + QStringLiteral(" 2 alle som bur i huset Heile huset vakna av stormen.")},
        PreviewCase{"StandardSenseBlockAlone", "standard.xsl", "select xml.definisjonsdel2xml(1011, 1)", kSenseOne},
        PreviewCase{"KompaktSenseBlockAlone", "kompakt.xsl", "select xml.definisjonsdel2xml(1011, 1)", kSenseOne}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
