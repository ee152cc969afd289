// The editor's XSLT transformer: sheets, input options and ampersand protection as one
// table of cases, each giving an output or an error; the sheets' own failures; sheets that
// try to reach files or servers; the URLs a sheet may come from.
#include "viewers/dictionary/ZYLV_LeksBrimlexXSLT.h"

#include "foundation/ZylSettings.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/QtPrinters.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexHttpReceiver.h"
#include "tests/support/RaisedMessage.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// Builds a version 1.0 sheet around the body. The doctype comes first because XML wants it before
// the root element, and output precedes body, so an xsl:import passed in that argument stands
// ahead of the other top-level elements, as XSLT demands. The default text method lets results be
// compared as plain strings, with no XML declaration.
QString sheet(const QString& body, const QString& output = QStringLiteral("<xsl:output method=\"text\"/>"),
              const QString& doctype = {}) {
    return doctype + QStringLiteral("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">") +
           output + body + QStringLiteral("</xsl:stylesheet>");
}

// Gives the string value of the whole document: <a>x</a> becomes x.
const QString CopyText = QStringLiteral("<xsl:template match=\"/\"><xsl:value-of select=\".\"/></xsl:template>");
// Lowers only the 26 letters A to Z. It changes the text around the entities, so the protected
// case shows that they come back intact even when the sheet rewrites its input.
const QString LowerText = QStringLiteral(
    "<xsl:template match=\"/\"><xsl:value-of select=\"translate(., 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', "
    "'abcdefghijklmnopqrstuvwxyz')\"/></xsl:template>");

// The error field decides which outcome is expected: when it is empty the transformation must
// return output exactly. An empty output is no sign of failure, since empty input and an
// unresolved external entity both give one.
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

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// XsltCase; without it a failing case would be printed as raw bytes.
void PrintTo(const XsltCase& c, std::ostream* os) { *os << c.name; }

class BrimlexXslt : public ::testing::TestWithParam<XsltCase> {
protected:
    // Writes the DTD that ExternalDtd refers to. The entity value is UTF-8, the default encoding
    // of a DTD without a declaration, and the space after \xA5 ends the hex escape. The QFile
    // closes when SetUp returns, so the text is on disk before the test body reads it.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QFile dtd(dir.filePath(QStringLiteral("artikkel.dtd")));
        ASSERT_TRUE(dtd.open(QIODevice::WriteOnly));
        dtd.write("<!ELEMENT a (#PCDATA)><!ENTITY fraDtd \"fr\xC3\xA5 DTD\">");
    }
    // The cases are built before any fixture exists, so they cannot know the directory and carry
    // "%DIR%" instead. Both the sheet and the input go through here.
    QString withDir(const QString& text) const { return QString(text).replace(QStringLiteral("%DIR%"), dir.path()); }

    // Made anew for each case and removed with its contents afterwards, so a file left by one case
    // cannot affect another.
    QTemporaryDir dir;
};

TEST_P(BrimlexXslt, TransformsOrFails) {
    const XsltCase& c = GetParam();
    TZylXSLT xslt;
    xslt.SetResolveExternals(c.resolveExternals);
    xslt.SetValidateOnParse(c.validateOnParse);
    // Stands outside the try: each of these sheets has to load, and an expected error has to come
    // from Transform. An exception here fails the test.
    xslt.SetStylesheetXML(withDir(c.sheet));
    try {
        const QString out = xslt.Transform(withDir(c.input), c.protect);
        EXPECT_TRUE(c.error.isEmpty()) << "no error, output " << out.toStdString();
        EXPECT_EQ(out, c.output);
    } catch (const platform::Exception& e) {
        // Needed besides the next check: every message contains the empty string, so an unexpected
        // exception would otherwise pass in a case that expects output.
        EXPECT_FALSE(c.error.isEmpty()) << e.what();
        EXPECT_TRUE(e.message().contains(c.error)) << e.what();
    }
    // No case may write a file, least of all the one whose sheet asks to.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("ut.txt"))));
}

// nbsp is not one of the five entities XML predefines, and no DTD declares it here, so the parser
// accepts this text only when the ampersands are protected.
const QString Nbsp = QStringLiteral("<a>Tre&amp;&nbsp;Bork</a>");
// Well-formed but invalid: the DTD wants an element b inside a, which holds text instead. Only
// validation turns it down.
const QString BrokenDtd = QStringLiteral("<!DOCTYPE a [<!ELEMENT a (b)><!ELEMENT b EMPTY>]><a>tekst</a>");
// The entity is declared only in the file SetUp writes, so the output tells whether that file was
// read: "frå DTD" when it was, empty when not.
const QString ExternalDtd = QStringLiteral("<!DOCTYPE a SYSTEM \"%DIR%/artikkel.dtd\"><a>&fraDtd;</a>");

// Options matter in pairs: the same document is run with validation or external resolving on and
// off. The encoding cases expect the same characters back whatever encoding the sheet names for
// its output; the euro sign is in windows-1252 but not in ISO-8859-1. xsl:document belongs to XSLT
// 1.1, hence the changed version attribute in the last case. The closing lambda makes the case
// names part of the test names, so they must be unique and hold only letters, digits and
// underscores.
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
    // With no sheet the text is not even parsed: this input is not XML, and it comes back
    // unchanged with protection switched on.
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
        // A working sheet is set before each broken one, so that the check after the failure can
        // tell a dropped sheet from one that was kept.
        xslt.SetStylesheetXML(sheet(CopyText));
        try {
            // A broken sheet is reported when it is set, not at the first Transform.
            xslt.SetStylesheetXML(b.text);
            ADD_FAILURE() << "no error";
        } catch (const platform::EXsltError& e) {
            EXPECT_TRUE(e.message().contains(b.error)) << e.what();
        }
        // The kept sheet would have given "x"; the whole input coming back means that none is set.
        EXPECT_EQ(xslt.Transform(QStringLiteral("<a>x</a>"), false), QStringLiteral("<a>x</a>"));
    }

    xslt.SetStylesheetXML(sheet(CopyText));
    // Empty text takes the sheet away without an error, unlike text that is broken.
    xslt.SetStylesheetXML({});
    EXPECT_EQ(xslt.Transform(QStringLiteral("<a>x</a>"), false), QStringLiteral("<a>x</a>"));
    EXPECT_EQ(xslt.GetStylesheetXML(), QString());
}

// Held as UTF-8 bytes, the form in which the test server sends it. The XML declaration has to
// follow the opening parenthesis directly, as nothing may precede it in a document.
const QByteArray PreviewSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<xsl:output method="html" encoding="UTF-8"/>
<xsl:template match="/artikkel"><html><body><h1><xsl:value-of select="oppslag"/></h1>
<p><xsl:value-of select="tyding"/></p></body></html></xsl:template>
</xsl:stylesheet>)";

// Uses nbsp without declaring it, so it can be transformed only with protection on; the tests use
// that to show both outcomes.
const QString Article = QStringLiteral(
    "<artikkel><oppslag>bøk</oppslag><tyding>tre&nbsp;med&nbsp;glatt&nbsp;bork</tyding></artikkel>");

// The style-sheet server of the editor's settings while it lives.
class RegisteredServer {
public:
    // The destructor removes the key and does not put back an earlier value, so two of these must
    // not be alive at the same time.
    explicit RegisteredServer(const QString& url) { settings()->setValue(QStringLiteral("StylesheetServer"), url); }
    ~RegisteredServer() { settings()->remove(QStringLiteral("StylesheetServer")); }
    // Not copyable: the copy's destructor would remove the setting while the first object still
    // counts on it.
    RegisteredServer(const RegisteredServer&) = delete;
    RegisteredServer& operator=(const RegisteredServer&) = delete;

private:
    // Opened for a single statement; the QSettings object is destroyed at its end, and pending
    // changes are written out then.
    static std::unique_ptr<QSettings> settings() {
        return ZylOpenSettings(QStringLiteral("\\Software\\ZYL\\Viewers\\ZylLeksBrimlex"));
    }
};

// Follows the request counts of the server, which tell a sheet taken from the cache from one
// fetched again.
TEST(BrimlexXsltByUrl, FetchesTheSheetOncePerTransformerAndUrl) {
    testsupport::HttpTestServer server;
    // Has to be in place before the first SetStylesheetURL, which turns down addresses outside the
    // registered server.
    const RegisteredServer registered(server.url(QStringLiteral("/")).toString());
    server.setContent(QStringLiteral("/xsl/Forhand.xsl"), PreviewSheet, "text/xml");
    const QString url = server.url(QStringLiteral("/xsl/Forhand.xsl")).toString();
    const QString otherCase = server.url(QStringLiteral("/xsl/forhand.xsl")).toString();
    TZylXSLT xslt;
    xslt.SetStylesheetURL(url);
    // Setting the URL that is already set sends no request; the count below stays at 1.
    xslt.SetStylesheetURL(url);
    EXPECT_EQ(server.requestCount(QStringLiteral("/xsl/Forhand.xsl")), 1);
    EXPECT_EQ(xslt.GetStylesheetURL(), url);
    EXPECT_TRUE(xslt.GetStylesheetXML().contains(QStringLiteral("xsl:template"))) << xslt.GetStylesheetXML().toStdString();

    const QString html = xslt.Transform(Article, true);
    EXPECT_TRUE(html.contains(QStringLiteral("bøk"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("tre&nbsp;med&nbsp;glatt&nbsp;bork"))) << html.toStdString();
    // The same article without protection fails on its entity, so the output above owes its nbsp
    // to the second argument.
    EXPECT_TRUE(testsupport::RaisedMessageOrEmpty([&] { xslt.Transform(Article, false); }).contains(QStringLiteral("Entity 'nbsp' not defined")));

    // Another spelling is another URL, to the transformer and to its cache alike.
    server.setContent(QStringLiteral("/xsl/forhand.xsl"), PreviewSheet, "text/xml");
    // The two paths differ only in the case of one letter. Were they compared without regard to
    // case, this call would change nothing, and the new path would count 0 requests instead of 1.
    xslt.SetStylesheetURL(otherCase);
    EXPECT_EQ(xslt.GetStylesheetURL(), otherCase);
    EXPECT_EQ(server.requestCount(QStringLiteral("/xsl/Forhand.xsl")), 1);
    EXPECT_EQ(server.requestCount(QStringLiteral("/xsl/forhand.xsl")), 1);

    // Each transformer has its own cache.
    TZylXSLT second;
    second.SetStylesheetURL(url);
    // The second request comes from the second transformer: the sheet held by the first is not
    // shared.
    EXPECT_EQ(server.requestCount(QStringLiteral("/xsl/Forhand.xsl")), 2);

    // An empty URL clears the sheet as empty text does, and the article then passes through with
    // its entities untouched.
    xslt.SetStylesheetURL({});
    EXPECT_EQ(xslt.Transform(Article, true), Article);
    EXPECT_EQ(xslt.GetStylesheetXML(), QString());
}

// The URL under test answers in three ways in turn: 404, a document that is no sheet, and a
// working sheet.
TEST(BrimlexXsltByUrl, AFailedFetchLeavesNoSheetAndTheSameUrlIsAskedAgain) {
    testsupport::HttpTestServer server;
    const RegisteredServer registered(server.url({}).toString());
    server.setContent(QStringLiteral("/gammal.xsl"), PreviewSheet, "text/xml");
    TZylXSLT xslt;
    // Loads a good sheet first, so that the empty URL and text after the failure show it was
    // dropped.
    xslt.SetStylesheetURL(server.url(QStringLiteral("/gammal.xsl")).toString());
    const QString fresh = server.url(QStringLiteral("/ny.xsl")).toString();

    const QString error = testsupport::RaisedMessageOrEmpty([&] { xslt.SetStylesheetURL(fresh); });
    EXPECT_TRUE(error.contains(fresh) && error.contains(QStringLiteral("404"))) << error.toStdString();
    EXPECT_EQ(xslt.GetStylesheetURL(), QString());
    EXPECT_EQ(xslt.GetStylesheetXML(), QString());
    EXPECT_EQ(xslt.Transform(QStringLiteral("<artikkel/>"), true), QStringLiteral("<artikkel/>"));

    // A served document that is no style sheet fails the same way.
    server.setContent(QStringLiteral("/ny.xsl"), "<artikkel/>", "text/xml");
    EXPECT_TRUE(testsupport::RaisedMessageOrEmpty([&] { xslt.SetStylesheetURL(fresh); }).contains(QStringLiteral("document is not a stylesheet")));
    // The fetch itself succeeded this time; the URL is still not kept, because it stands for a
    // sheet that is in use.
    EXPECT_EQ(xslt.GetStylesheetURL(), QString());

    xslt.HttpReceiver().Clear();
    server.setContent(QStringLiteral("/ny.xsl"), PreviewSheet, "text/xml");
    xslt.SetStylesheetURL(fresh);
    EXPECT_EQ(xslt.GetStylesheetURL(), fresh);
    // One request for each of the three answers: the failed URL is never taken for one that is
    // already set, and after Clear() the sheet is fetched from the server.
    EXPECT_EQ(server.requestCount(QStringLiteral("/ny.xsl")), 3);
    EXPECT_TRUE(xslt.Transform(Article, true).contains(QStringLiteral("<h1>bøk</h1>")));
}

TEST(BrimlexXsltByUrl, LoadsOnlyTheProgramsSheetsAndThoseBelowTheRegisteredServer) {
    testsupport::HttpTestServer server, other;
    // Both servers offer all three paths, so a case that does not load was refused for its address
    // and not for want of a document.
    for (testsupport::HttpTestServer* s : {&server, &other})
        for (const char* path : {"/stilark/a.xsl", "/annan/a.xsl", "/stilarkx.xsl"})
            s->setContent(QString::fromUtf8(path), PreviewSheet, "text/xml");
    const QString host = QStringLiteral("127.0.0.1:%1").arg(server.port());
    // Registered without a closing slash, which is what makes the "/stilarkx.xsl" case telling: as
    // plain text that path starts with "/stilark", yet it does not lie below it.
    const QString registeredUrl = QStringLiteral("http://%1/stilark").arg(host);
    struct Case {
        const char* name;
        QString registered;   // the setting
        QString url;
        bool loaded;
    };
    // The scheme in capitals still counts as the same server. The dots lead from
    // /stilark/../annan/a.xsl to /annan/a.xsl, outside the registered path. In "the server's
    // address as a user part" the text before the @ is only a user name, and the host is the other
    // server. Registering an address does not open everything: one with a user part and one with
    // the file scheme are turned down even when the sheet lies below them.
    const Case cases[] = {
        {"the program's own sheet", {}, QStringLiteral("qrc:/dictionary/xsl/standard.xsl"), true},
        {"below the registered server", registeredUrl, QStringLiteral("http://%1/stilark/a.xsl").arg(host), true},
        {"the host in capitals", registeredUrl, QStringLiteral("HTTP://127.0.0.1:%1/stilark/a.xsl").arg(server.port()), true},
        {"no server registered", {}, QStringLiteral("http://%1/stilark/a.xsl").arg(host), false},
        {"another server", registeredUrl, other.url(QStringLiteral("/stilark/a.xsl")).toString(), false},
        {"another path of the server", registeredUrl, QStringLiteral("http://%1/annan/a.xsl").arg(host), false},
        {"a path only starting like it", registeredUrl, QStringLiteral("http://%1/stilarkx.xsl").arg(host), false},
        {"out of it by dots", registeredUrl, QStringLiteral("http://%1/stilark/../annan/a.xsl").arg(host), false},
        {"a user part", registeredUrl, QStringLiteral("http://ola@%1/stilark/a.xsl").arg(host), false},
        {"the server's address as a user part", registeredUrl,
         QStringLiteral("http://%1@%2/stilark/a.xsl").arg(host, other.url({}).authority()), false},
        {"https for http", registeredUrl, QStringLiteral("https://%1/stilark/a.xsl").arg(host), false},
        {"a registered server with a user part", QStringLiteral("http://ola@%1/stilark").arg(host),
         QStringLiteral("http://ola@%1/stilark/a.xsl").arg(host), false},
        {"a registered file directory", QStringLiteral("file:///tmp"), QStringLiteral("file:///tmp/a.xsl"), false},
        {"a file", registeredUrl, QStringLiteral("file:///etc/passwd"), false},
        {"a path", registeredUrl, QStringLiteral("/etc/passwd"), false},
        {"ftp", registeredUrl, QStringLiteral("ftp://%1/stilark/a.xsl").arg(host), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one turn of the loop, so the setting is gone before the next case writes its
        // own.
        const RegisteredServer registered(c.registered);
        // The servers keep their requests across the cases, so the count is taken before the call
        // and compared with the one after it.
        const int asked = server.requests().size() + other.requests().size();
        TZylXSLT xslt;
        const QString error = testsupport::RaisedMessageOrEmpty([&] { xslt.SetStylesheetURL(c.url); });
        if (c.loaded) {
            EXPECT_EQ(error, QString());
            // The URL is kept as it was given, with the scheme in capitals where the case has it
            // so.
            EXPECT_EQ(xslt.GetStylesheetURL(), c.url);
            EXPECT_TRUE(xslt.Transform(QStringLiteral("<artikkel><oppslag>bøk</oppslag></artikkel>"), true)
                            .contains(QStringLiteral("bøk")));
        } else {
            // The whole message is compared, so it has to quote the URL just as the caller wrote
            // it.
            EXPECT_EQ(error, QStringLiteral("Stilarket [%1] er ikkje frå programmet eller stilarktenaren").arg(c.url));
            EXPECT_EQ(xslt.GetStylesheetURL(), QString());
            EXPECT_EQ(xslt.Transform(Article, true), Article);
            // The refusal comes before any connection: neither server has seen a request.
            EXPECT_EQ(server.requests().size() + other.requests().size(), asked);
        }
    }
}

// Sheets given as text that try to read or write a file or reach a server: each fails,
// nothing secret comes out and no request reaches the server.
TEST(BrimlexXsltSheet, ASheetReachesNoFileAndNoServer) {
    testsupport::HttpTestServer server;
    // The same word lies on the server and in a local file, so one check on the outcome covers
    // both ways of getting at it.
    server.setContent(QStringLiteral("/hemmeleg.xml"), "<a>L\xC3\x98YNDOM</a>", "text/xml");
    server.setContent(QStringLiteral("/ark.xsl"), sheet(CopyText).toUtf8(), "text/xml");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString secret = dir.filePath(QStringLiteral("hemmeleg.xml"));
    // A working sheet whose template writes the word, so an include that was let through would
    // show in the output.
    const QString included = dir.filePath(QStringLiteral("inn.xsl"));
    for (const auto& [path, text] : {std::pair{secret, QByteArray("<a>L\xC3\x98YNDOM</a>")},
                                     std::pair{included, sheet(QStringLiteral("<xsl:template match=\"/\">LØYNDOM</xsl:template>"))
                                                             .toUtf8()}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // The address ends up between single quotes inside a double-quoted attribute, so it must
    // contain neither kind of quote.
    const auto documentOf = [](const QString& url) {
        return sheet(QStringLiteral("<xsl:template match=\"/\"><xsl:value-of select=\"document('%1')\"/></xsl:template>").arg(url));
    };
    // The refusals come at different moments: document() is evaluated while transforming, whereas
    // includes, imports and the DTD belong to reading the sheet. The import goes into the argument
    // for the output element because it has to be the first child of the stylesheet. Where the
    // refused address is known in full, the whole message is expected.
    const struct {
        const char* name;
        QString sheet;
        QString refusal;   // what the error says
    } cases[] = {
        {"document() of a file", documentOf(secret), QStringLiteral("Local file read for %1 refused").arg(secret)},
        {"document() of a file URL", documentOf(QUrl::fromLocalFile(secret).toString()), QStringLiteral("refused")},
        {"document() of the server", documentOf(server.url(QStringLiteral("/hemmeleg.xml")).toString()),
         QStringLiteral("Network file read for %1 refused").arg(server.url(QStringLiteral("/hemmeleg.xml")).toString())},
        {"xsl:include of a file", sheet(QStringLiteral("<xsl:include href=\"%1\"/>").arg(included)), QStringLiteral("refused")},
        {"xsl:import over http",
         sheet(CopyText, QStringLiteral("<xsl:import href=\"%1\"/><xsl:output method=\"text\"/>")
                             .arg(server.url(QStringLiteral("/ark.xsl")).toString())),
         QStringLiteral("refused")},
        {"an external entity of the sheet",
         sheet(QStringLiteral("<xsl:template match=\"/\">&e;</xsl:template>"), QStringLiteral("<xsl:output method=\"text\"/>"),
               QStringLiteral("<!DOCTYPE xsl:stylesheet [<!ENTITY e SYSTEM \"%1\">]>").arg(secret)),
         QStringLiteral("refused")},
        {"the sheet's DTD from the server",
         QStringLiteral("<!DOCTYPE xsl:stylesheet SYSTEM \"%1\">").arg(server.url(QStringLiteral("/ark.dtd")).toString())
             + sheet(CopyText),
         QStringLiteral("refused")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TZylXSLT xslt;
        // Holds the result or the message behind a prefix, so that one string shows which of the
        // two happened. Setting the sheet and transforming share the try, as either may raise the
        // refusal.
        QString outcome;
        try {
            xslt.SetStylesheetXML(c.sheet);
            outcome = QStringLiteral("output ") + xslt.Transform(QStringLiteral("<a>x</a>"), false);
        } catch (const platform::Exception& e) {
            outcome = QStringLiteral("error ") + e.message();
        }
        // Applies to error messages too: a refusal must not quote the content it withheld.
        EXPECT_FALSE(outcome.contains(QStringLiteral("LØYNDOM"))) << outcome.toStdString();
        EXPECT_TRUE(outcome.startsWith(QStringLiteral("error ")) && outcome.contains(c.refusal)) << outcome.toStdString();
    }
    // Counted over all the cases together, so it also covers the DTD address, for which the server
    // has no content: asking for it would already be a request.
    EXPECT_EQ(server.requests().size(), 0);
}

} // namespace
