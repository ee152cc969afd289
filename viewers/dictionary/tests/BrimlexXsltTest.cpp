// The editor's XSLT transformer: sheets, input options and ampersand protection as one
// table of cases, each giving an output or an error; the sheets' own failures.
#include "viewers/dictionary/ZYLV_LeksBrimlexXSLT.h"

#include "tests/support/HttpTestServer.h"
#include "tests/support/QtPrinters.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexHttpReceiver.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

QString sheet(const QString& body, const QString& output = QStringLiteral("<xsl:output method=\"text\"/>"),
              const QString& doctype = {}) {
    return doctype + QStringLiteral("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">") +
           output + body + QStringLiteral("</xsl:stylesheet>");
}

const QString CopyText = QStringLiteral("<xsl:template match=\"/\"><xsl:value-of select=\".\"/></xsl:template>");
const QString LowerText = QStringLiteral(
    "<xsl:template match=\"/\"><xsl:value-of select=\"translate(., 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', "
    "'abcdefghijklmnopqrstuvwxyz')\"/></xsl:template>");

struct XsltCase {
    const char* name;
    QString sheet;
    bool resolveExternals;
    bool validateOnParse;
    QString input;  // "%DIR%" stands for a directory of the test's own
    bool protect;
    QString output;  // exactly, or
    QString error;   // a text the error holds
};

void PrintTo(const XsltCase& c, std::ostream* os) { *os << c.name; }

class BrimlexXslt : public ::testing::TestWithParam<XsltCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QFile dtd(dir.filePath(QStringLiteral("artikkel.dtd")));
        ASSERT_TRUE(dtd.open(QIODevice::WriteOnly));
        dtd.write("<!ELEMENT a (#PCDATA)><!ENTITY fraDtd \"fr\xC3\xA5 DTD\">");
    }
    QString withDir(const QString& text) const { return QString(text).replace(QStringLiteral("%DIR%"), dir.path()); }

    QTemporaryDir dir;
};

TEST_P(BrimlexXslt, TransformsOrFails) {
    const XsltCase& c = GetParam();
    TZylXSLT xslt;
    xslt.SetResolveExternals(c.resolveExternals);
    xslt.SetValidateOnParse(c.validateOnParse);
    xslt.SetStylesheetXML(withDir(c.sheet));
    try {
        const QString out = xslt.Transform(withDir(c.input), c.protect);
        EXPECT_TRUE(c.error.isEmpty()) << "no error, output " << out.toStdString();
        EXPECT_EQ(out, c.output);
    } catch (const platform::Exception& e) {
        EXPECT_FALSE(c.error.isEmpty()) << e.what();
        EXPECT_TRUE(e.message().contains(c.error)) << e.what();
    }
    // No case may write a file, least of all the one whose sheet asks to.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("ut.txt"))));
}

const QString Nbsp = QStringLiteral("<a>Tre&amp;&nbsp;Bork</a>");
const QString BrokenDtd = QStringLiteral("<!DOCTYPE a [<!ELEMENT a (b)><!ELEMENT b EMPTY>]><a>tekst</a>");
const QString ExternalDtd = QStringLiteral("<!DOCTYPE a SYSTEM \"%DIR%/artikkel.dtd\"><a>&fraDtd;</a>");

INSTANTIATE_TEST_SUITE_P(
    Cases, BrimlexXslt,
    ::testing::Values(
        XsltCase{"protected_entities_come_back", sheet(LowerText), true, false, Nbsp, true, QStringLiteral("tre&amp;&nbsp;bork"), {}},
        XsltCase{"unprotected_unknown_entity", sheet(LowerText), true, false, Nbsp, false, {},
                 QStringLiteral("Entity 'nbsp' not defined")},
        XsltCase{"terminating_message", sheet(QStringLiteral(
                     "<xsl:template match=\"/\"><xsl:message terminate=\"yes\">stoppa her</xsl:message></xsl:template>")),
                 true, false, QStringLiteral("<a/>"), false, {}, QStringLiteral("stoppa her")},
        XsltCase{"empty_input", sheet(CopyText), true, false, {}, true, {}, {}},
        XsltCase{"ill_formed_input", sheet(CopyText), true, false, QStringLiteral("<a><b></a>"), false, {},
                 QStringLiteral("Opening and ending tag mismatch")},
        XsltCase{"utf8_output", sheet(CopyText), true, false, QStringLiteral("<a>æøå</a>"), false, QStringLiteral("æøå"), {}},
        XsltCase{"latin1_output", sheet(CopyText, QStringLiteral("<xsl:output method=\"text\" encoding=\"ISO-8859-1\"/>")),
                 true, false, QStringLiteral("<a>æøå</a>"), false, QStringLiteral("æøå"), {}},
        XsltCase{"windows1252_output",
                 sheet(CopyText, QStringLiteral("<xsl:output method=\"text\" encoding=\"windows-1252\"/>")), true, false,
                 QStringLiteral("<a>æøå €</a>"), false, QStringLiteral("æøå €"), {}},
        XsltCase{"sheet_declaring_latin1_is_read_as_utf8",
                 QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>") +
                     sheet(QStringLiteral("<xsl:template match=\"/\">æøå</xsl:template>")),
                 true, false, QStringLiteral("<a/>"), false, QStringLiteral("æøå"), {}},
        XsltCase{"broken_dtd_validated", sheet(CopyText), true, true, BrokenDtd, false, {}, QStringLiteral("Element a content")},
        XsltCase{"broken_dtd_not_validated", sheet(CopyText), true, false, BrokenDtd, false, QStringLiteral("tekst"), {}},
        XsltCase{"no_dtd_validated", sheet(CopyText), true, true, QStringLiteral("<a>tekst</a>"), false, QStringLiteral("tekst"), {}},
        XsltCase{"external_dtd_resolved", sheet(CopyText), true, false, ExternalDtd, false, QStringLiteral("frå DTD"), {}},
        XsltCase{"external_dtd_not_resolved", sheet(CopyText), false, false, ExternalDtd, false, QString(""), {}},
        XsltCase{"entity_in_sheet_doctype",
                 sheet(QStringLiteral("<xsl:template match=\"/\">a&nbsp;b</xsl:template>"),
                       QStringLiteral("<xsl:output method=\"text\"/>"),
                       QStringLiteral("<!DOCTYPE xsl:stylesheet [<!ENTITY nbsp \"&#160;\">]>")),
                 true, false, QStringLiteral("<a/>"), false, QStringLiteral("a\u00A0b"), {}},
        XsltCase{"xsl_document_writes_nothing",
                 sheet(QStringLiteral("<xsl:template match=\"/\"><xsl:document href=\"%DIR%/ut.txt\" "
                                      "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">hemmeleg</xsl:document>"
                                      "</xsl:template>")).replace(QStringLiteral("version=\"1.0\""), QStringLiteral("version=\"1.1\"")),
                 true, false, QStringLiteral("<a/>"), false, {}, QStringLiteral("refused")}),
    [](const ::testing::TestParamInfo<XsltCase>& info) { return std::string(info.param.name); });

TEST(BrimlexXsltSheet, WithoutSheetTheInputPassesAndAFailedSheetLeavesNone) {
    TZylXSLT xslt;
    EXPECT_EQ(xslt.Transform(QStringLiteral("ikkje xml & &nbsp;"), true), QStringLiteral("ikkje xml & &nbsp;"));

    xslt.SetStylesheetXML(sheet(CopyText));
    EXPECT_EQ(xslt.Transform(QStringLiteral("<a>x</a>"), false), QStringLiteral("x"));

    const struct {
        const char* name;
        QString text;
        QString error;
    } broken[] = {
        {"not_xslt", QStringLiteral("<artikkel/>"), QStringLiteral("document is not a stylesheet")},
        {"not_xml", QStringLiteral("<xsl:stylesheet"), QStringLiteral("Couldn't find end of Start Tag")},
    };
    for (const auto& b : broken) {
        SCOPED_TRACE(b.name);
        xslt.SetStylesheetXML(sheet(CopyText));
        try {
            xslt.SetStylesheetXML(b.text);
            ADD_FAILURE() << "no error";
        } catch (const platform::EXsltError& e) {
            EXPECT_TRUE(e.message().contains(b.error)) << e.what();
        }
        EXPECT_EQ(xslt.Transform(QStringLiteral("<a>x</a>"), false), QStringLiteral("<a>x</a>"));
    }

    xslt.SetStylesheetXML(sheet(CopyText));
    xslt.SetStylesheetXML({});
    EXPECT_EQ(xslt.Transform(QStringLiteral("<a>x</a>"), false), QStringLiteral("<a>x</a>"));
    EXPECT_EQ(xslt.GetStylesheetXML(), QString());
}

const QByteArray PreviewSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<xsl:output method="html" encoding="UTF-8"/>
<xsl:template match="/artikkel"><html><body><h1><xsl:value-of select="oppslag"/></h1>
<p><xsl:value-of select="tyding"/></p></body></html></xsl:template>
</xsl:stylesheet>)";

const QString Article = QStringLiteral(
    "<artikkel><oppslag>bøk</oppslag><tyding>tre&nbsp;med&nbsp;glatt&nbsp;bork</tyding></artikkel>");

QString errorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const platform::Exception& e) {
        return e.message();
    }
    return {};
}

TEST(BrimlexXsltByUrl, FetchesTheSheetOncePerTransformerAndUrl) {
    testsupport::HttpTestServer server;
    server.setContent(QStringLiteral("/xsl/Forhand.xsl"), PreviewSheet, "text/xml");
    const QString url = server.url(QStringLiteral("/xsl/Forhand.xsl")).toString();
    const QString otherCase = server.url(QStringLiteral("/xsl/forhand.xsl")).toString();
    TZylXSLT xslt;
    xslt.SetStylesheetURL(url);
    xslt.SetStylesheetURL(url);
    EXPECT_EQ(server.requestCount(QStringLiteral("/xsl/Forhand.xsl")), 1);
    EXPECT_EQ(xslt.GetStylesheetURL(), url);
    EXPECT_TRUE(xslt.GetStylesheetXML().contains(QStringLiteral("xsl:template"))) << xslt.GetStylesheetXML().toStdString();

    const QString html = xslt.Transform(Article, true);
    EXPECT_TRUE(html.contains(QStringLiteral("bøk"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("tre&nbsp;med&nbsp;glatt&nbsp;bork"))) << html.toStdString();
    EXPECT_TRUE(errorOf([&] { xslt.Transform(Article, false); }).contains(QStringLiteral("Entity 'nbsp' not defined")));

    // Another spelling is another URL, to the transformer and to its cache alike.
    server.setContent(QStringLiteral("/xsl/forhand.xsl"), PreviewSheet, "text/xml");
    xslt.SetStylesheetURL(otherCase);
    EXPECT_EQ(xslt.GetStylesheetURL(), otherCase);
    EXPECT_EQ(server.requestCount(QStringLiteral("/xsl/Forhand.xsl")), 1);
    EXPECT_EQ(server.requestCount(QStringLiteral("/xsl/forhand.xsl")), 1);

    // Each transformer has its own cache.
    TZylXSLT second;
    second.SetStylesheetURL(url);
    EXPECT_EQ(server.requestCount(QStringLiteral("/xsl/Forhand.xsl")), 2);

    xslt.SetStylesheetURL({});
    EXPECT_EQ(xslt.Transform(Article, true), Article);
    EXPECT_EQ(xslt.GetStylesheetXML(), QString());
}

TEST(BrimlexXsltByUrl, AFailedFetchLeavesNoSheetAndTheSameUrlIsAskedAgain) {
    testsupport::HttpTestServer server;
    server.setContent(QStringLiteral("/gammal.xsl"), PreviewSheet, "text/xml");
    TZylXSLT xslt;
    xslt.SetStylesheetURL(server.url(QStringLiteral("/gammal.xsl")).toString());
    const QString fresh = server.url(QStringLiteral("/ny.xsl")).toString();

    const QString error = errorOf([&] { xslt.SetStylesheetURL(fresh); });
    EXPECT_TRUE(error.contains(fresh) && error.contains(QStringLiteral("404"))) << error.toStdString();
    EXPECT_EQ(xslt.GetStylesheetURL(), QString());
    EXPECT_EQ(xslt.GetStylesheetXML(), QString());
    EXPECT_EQ(xslt.Transform(QStringLiteral("<artikkel/>"), true), QStringLiteral("<artikkel/>"));

    // A served document that is no style sheet fails the same way.
    server.setContent(QStringLiteral("/ny.xsl"), "<artikkel/>", "text/xml");
    EXPECT_TRUE(errorOf([&] { xslt.SetStylesheetURL(fresh); }).contains(QStringLiteral("document is not a stylesheet")));
    EXPECT_EQ(xslt.GetStylesheetURL(), QString());

    xslt.HttpReceiver().Clear();
    server.setContent(QStringLiteral("/ny.xsl"), PreviewSheet, "text/xml");
    xslt.SetStylesheetURL(fresh);
    EXPECT_EQ(xslt.GetStylesheetURL(), fresh);
    EXPECT_EQ(server.requestCount(QStringLiteral("/ny.xsl")), 3);
    EXPECT_TRUE(xslt.Transform(Article, true).contains(QStringLiteral("<h1>bøk</h1>")));
}

} // namespace
