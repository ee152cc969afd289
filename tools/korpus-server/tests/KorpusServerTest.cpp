// The demo corpus server through the window's HTTP client: the form's cookie opens the
// search, the search finds whole words as the form sent them, and the routes answer as
// the window expects.
#include "tools/korpus-server/KorpusServer.h"

#include "platform/HttpClient.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QXmlStreamReader>

namespace {

using korpus::Sentence;

const QList<Sentence> kSentences = {
    {10, QStringLiteral("A1"), QStringLiteral("Huset stod ved eit hus.")},
    {20, QStringLiteral("A1"), QStringLiteral("Eit HUS og husa.")},
    {30, QStringLiteral("B2"), QStringLiteral("Ingen hushald her.")},
    {40, QStringLiteral("B2"), QStringLiteral("Pluss+minus er ord.")},
};

struct Line {
    QString left, searched, right, ref, textid;
    bool operator==(const Line&) const = default;
};

// The lines of a concordance reply (and its search string), read element by element.
QList<Line> linesOf(const QByteArray& xml, QString* searchstr = nullptr)
{
    QXmlStreamReader in(xml);
    QList<Line> lines;
    Line line;
    while (!in.atEnd()) {
        if (in.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = in.name().toString();
        if (name == QLatin1String("concordance") || name == QLatin1String("concheader")
            || name == QLatin1String("info"))
            continue;
        if (name == QLatin1String("concline")) {
            line = {};
            continue;
        }
        const QString text = in.readElementText();
        if (name == QLatin1String("searchstr") && searchstr)
            *searchstr = text;
        else if (name == QLatin1String("leftcontext"))
            line.left = text;
        else if (name == QLatin1String("searched"))
            line.searched = text;
        else if (name == QLatin1String("rightcontext"))
            line.right = text;
        else if (name == QLatin1String("ref"))
            line.ref = text;
        else if (name == QLatin1String("textid")) {
            line.textid = text;
            lines.append(line);
        }
    }
    EXPECT_FALSE(in.hasError()) << in.errorString().toStdString() << xml.constData();
    return lines;
}

TEST(KorpusServer, SearchesWholeWordsAfterTheFormsCookie)
{
    korpus::KorpusServer server(kSentences);
    ASSERT_TRUE(server.listening());
    platform::HttpClient client;

    try {
        client.post(server.url("/sok"), "sokjeord=hus&maks=50");
        FAIL() << "a search without the form's session must be refused";
    } catch (const platform::HttpError& e) {
        EXPECT_EQ(e.status(), 403);
        EXPECT_TRUE(e.message().contains(server.url("/sok").toString())) << e.message().toStdString();
    }

    const QString page = QString::fromUtf8(client.get(server.url("/sokjeskjema")));
    EXPECT_TRUE(page.contains(QStringLiteral("action=\"%1\"").arg(server.url("/sok").toString())));
    EXPECT_TRUE(page.contains(QStringLiteral("method=\"post\"")));
    EXPECT_TRUE(page.contains(QStringLiteral("<option selected>50</option>")));
    EXPECT_TRUE(page.contains(server.url("/bilete/logo.png").toString()));
    EXPECT_FALSE(QImage::fromData(client.get(server.url("/bilete/logo.png"))).isNull());
    EXPECT_TRUE(QString::fromUtf8(client.get(server.url("/om"))).contains(QStringLiteral("Demokorpus")));

    struct Case {
        QByteArray body;
        QList<Line> lines;
    };
    const QList<Case> cases = {
        {"sokjeord=hus&maks=50",
         {{"Huset stod ved eit", "hus", ".", "A1", "10"}, {"Eit", "HUS", "og husa.", "A1", "20"}}},
        {"sokjeord=hus*&maks=50",
         {{"", "Huset", "stod ved eit hus.", "A1", "10"}, {"Huset stod ved eit", "hus", ".", "A1", "10"},
          {"Eit", "HUS", "og husa.", "A1", "20"}, {"Eit HUS og", "husa", ".", "A1", "20"},
          {"Ingen", "hushald", "her.", "B2", "30"}}},
        {"sokjeord=hus*&maks=2",
         {{"", "Huset", "stod ved eit hus.", "A1", "10"}, {"Huset stod ved eit", "hus", ".", "A1", "10"}}},
        {"sokjeord=%48US&maks=1", {{"Huset stod ved eit", "hus", ".", "A1", "10"}}},
        // "+" is no blank here: it stays part of the word.
        {"sokjeord=pluss+minus&maks=10", {{"", "Pluss+minus", "er ord.", "B2", "40"}}},
        {"sokjeord=&maks=10", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.constData());
        EXPECT_EQ(linesOf(client.post(server.url("/sok"), c.body)), c.lines);
    }

    server.setCannedReply(QByteArray("<canned/>"));
    EXPECT_EQ(client.post(server.url("/sok"), "sokjeord=hus"), "<canned/>");
    server.setCannedReply(std::nullopt);
    QString searchstr;
    EXPECT_EQ(linesOf(client.post(server.url("/sok"), "sokjeord=ved&maks=5"), &searchstr).size(), 1);
    EXPECT_EQ(searchstr, QStringLiteral("ved"));

    try {
        client.get(server.url("/annan"));
        FAIL() << "an unknown path must raise";
    } catch (const platform::HttpError& e) {
        EXPECT_EQ(e.status(), 404);
    }
}

TEST(KorpusServer, DecodesFormBodiesWithoutTouchingPlus)
{
    using Pairs = QList<QPair<QString, QString>>;
    EXPECT_EQ(korpus::decodeFormBody("a=1&b=x%26y%20z&c=p+q&d"),
              (Pairs{{"a", "1"}, {"b", "x&y z"}, {"c", "p+q"}, {"d", ""}}));
    EXPECT_EQ(korpus::decodeFormBody("q=%C3%A6"), (Pairs{{"q", QStringLiteral("æ")}}));
    EXPECT_EQ(korpus::decodeFormBody(""), Pairs{});
}

} // namespace
