// The preview's transform: TZylXSLT::Transform of a generated article of about 300 kB
// (400 senses, æøå, "&nbsp;") with a preview sheet, with the ampersands protected and
// without, beside bare libxslt calls on the same UTF-8 bytes (parse, apply, serialise).
#include "viewers/dictionary/ZYLV_LeksBrimlexXSLT.h"

#include <QByteArray>
#include <QString>
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

namespace {

// It must stay an array rather than a pointer, because bare() takes its length from sizeof. The
// match on /artikkel and tyding ties it to the element names article() writes.
const char PreviewSheet[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<xsl:output method="html" encoding="UTF-8"/>
<xsl:template match="/artikkel">
  <html><head><title><xsl:value-of select="oppslag"/></title></head>
  <body><h1><xsl:value-of select="oppslag"/></h1><ol><xsl:apply-templates select="tyding"/></ol></body></html>
</xsl:template>
<xsl:template match="tyding">
  <li id="t{@nr}"><span class="tekst"><xsl:value-of select="tekst"/></span>
  <xsl:for-each select="sitat"><i><xsl:value-of select="."/></i> <b><xsl:value-of select="@kjelde"/></b></xsl:for-each></li>
</xsl:template>
</xsl:stylesheet>)";

// nbsp: how a non-breaking space is written ("&nbsp;" wants protection, "&#160;" not).
QString article(const QString& nbsp) {
    QString xml = QStringLiteral("<artikkel><oppslag>bøk</oppslag>");
    // The number goes into nr, from which the sheet makes the list item's id: round 1 gives "t1",
    // round 400 gives "t400". Each round also adds four quotations for the inner for-each.
    for (int i = 1; i <= 400; ++i) {
        xml += QStringLiteral("<tyding nr=\"%1\"><tekst>lauvtre med glatt bork og nøtter i skål, æ ø å%2%1, "
                              "veks i Sør-Noreg og på Vestlandet%2heilt til Hordaland; tre%2med%2glatt%2bork</tekst>"
                              "<sitat kjelde=\"Aasen 1873\">Boki stend i skogen ved åa og ber nøtter kvar haust%2"
                              "til gleda for born og ekorn, og lauvet gulnar seint</sitat>"
                              "<sitat kjelde=\"Vinje 1861\">Under bøki kvilde han i skuggen%2ein heil dag</sitat>"
                              "<sitat kjelde=\"Garborg 1895\">Ho gjekk under bøkene%2og høyrde lauvet susa i vinden, "
                              "og det var som om skogen sjølv song for henne om kvelden</sitat>"
                              "<sitat kjelde=\"Duun 1920\">Dei hogg bøk til ved%2og sette nye tre der dei gamle stod, "
                              "so skogen skulle stå når dei sjølve var borte</sitat>"
                              "</tyding>")
                   .arg(i)
                   .arg(nbsp);
    }
    return xml + QStringLiteral("</artikkel>");
}

// Built on the first call and kept for the process, so both sides of a pair read the same text and
// later calls cost nothing. The calls stand outside the timed loops.
const QString& protectedArticle() {
    static const QString text = article(QStringLiteral("&nbsp;"));
    return text;
}
const QString& plainArticle() {
    // A numeric reference needs no declaration, whereas XML predefines no nbsp entity; this text
    // can therefore be parsed as it stands.
    static const QString text = article(QStringLiteral("&#160;"));
    return text;
}

void OursProtected(benchmark::State& state) {
    TZylXSLT xslt;
    // Neither the sheet nor the article carries a DTD to validate against.
    xslt.SetValidateOnParse(false);
    xslt.SetStylesheetXML(QString::fromUtf8(PreviewSheet));
    const QString& input = protectedArticle();
    for (auto _ : state)
        benchmark::DoNotOptimize(xslt.Transform(input, true));
    // Counted in UTF-8 bytes, since æ, ø and å take two each and the QString's length would give
    // too little. Done after the loop, so the conversion is not timed.
    state.counters["input_kB"] = double(input.toUtf8().size()) / 1024;
}

void OursPlain(benchmark::State& state) {
    TZylXSLT xslt;
    xslt.SetValidateOnParse(false);
    xslt.SetStylesheetXML(QString::fromUtf8(PreviewSheet));
    const QString& input = plainArticle();
    for (auto _ : state)
        benchmark::DoNotOptimize(xslt.Transform(input, false));
}

// Bare libxslt over bytes made before timing: the protected text, or the plain one.
void bare(benchmark::State& state, const QByteArray& bytes) {
    // The "- 1" leaves out the array's terminating zero, which is not part of the XML.
    xmlDocPtr sheetDoc = xmlReadMemory(PreviewSheet, int(sizeof PreviewSheet - 1), nullptr, "UTF-8", XSLT_PARSE_OPTIONS);
    // The stylesheet takes over sheetDoc, so xsltFreeStylesheet at the end releases both; freeing
    // sheetDoc separately would free it twice.
    xsltStylesheetPtr sheet = xsltParseStylesheetDoc(sheetDoc);
    for (auto _ : state) {
        // Parsed anew in each round, so that the time covers parse, apply and serialise, while the
        // sheet is compiled once before the loop.
        xmlDocPtr doc = xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, "UTF-8",
                                      XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_DTDLOAD);
        xmlDocPtr result = xsltApplyStylesheet(sheet, doc, nullptr);
        xmlChar* out = nullptr;
        int size = 0;
        // Serialises by the sheet's xsl:output, here HTML in UTF-8, into a buffer that libxslt
        // allocates and the caller must release with xmlFree.
        xsltSaveResultToString(&out, &size, result, sheet);
        benchmark::DoNotOptimize(out);
        xmlFree(out);
        xmlFreeDoc(result);
        xmlFreeDoc(doc);
    }
    xsltFreeStylesheet(sheet);
}

void BareProtected(benchmark::State& state) {
    // A copy, because replace() changes the string in place and the shared article must keep its
    // ampersands for OursProtected.
    QString protectedText = protectedArticle();
    // "&nbsp;" becomes "###AMP###nbsp;", plain text to the parser. The replacement happens before
    // the timing starts, and bare() leaves the marks in its output.
    bare(state, protectedText.replace(u'&', QStringLiteral("###AMP###")).toUtf8());
}

void BarePlain(benchmark::State& state) { bare(state, plainArticle().toUtf8()); }

} // namespace

// The names pair each transform with its bare counterpart, so a filter on "Xslt/Protected" runs
// both.
BENCHMARK(OursProtected)->Name("Xslt/Protected/Ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BareProtected)->Name("Xslt/Protected/Bare")->Unit(benchmark::kMillisecond);
BENCHMARK(OursPlain)->Name("Xslt/Plain/Ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BarePlain)->Name("Xslt/Plain/Bare")->Unit(benchmark::kMillisecond);
