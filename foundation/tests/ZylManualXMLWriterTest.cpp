// The hand-steered XML writer: documents come out byte for byte, attribute values
// are quoted so that libxml2 reads them back unchanged, and misuse is reported.
#include "foundation/ZylManualXMLWriter.h"

#include "foundation/ZYL_Errors.h"
#include "foundation/ZylXDom.h"
#include "platform/XmlDocument.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Script = std::function<void(TZylManualXMLWriter&)>;

// The expected documents below are written with this indent of three blanks.
zyl::Ref<TZylManualXMLWriter> newXmlWriter() {
    zyl::Ref<TZylManualXMLWriter> w(new TZylManualXMLWriter);
    w->SetIndentString("   ");
    return w;
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores. The script gets a fresh writer.
struct DocumentCase {
    const char* name;
    Script script;
    QByteArray expected;
};

class ManualXMLWriterDocuments : public ::testing::TestWithParam<DocumentCase> {};

TEST_P(ManualXMLWriterDocuments, ComeOutByteForByte) {
    auto w = newXmlWriter();
    GetParam().script(*w);
    EXPECT_EQ(w->AsString(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ManualXMLWriterDocuments, ::testing::Values(
    DocumentCase{"NestedElementsOnOwnLines", [](TZylManualXMLWriter& w) {
        // The two flags ask for a line step before and after the tag. Steps that meet give one
        // break: the one after Query's start tag and the one before Constraints put a single CR LF
        // between them. The step after the last end tag leaves nothing behind.
        w.StartElement("Query", true, true);
        w.StartElement("Constraints", true, true);
        w.EndElement("Constraints", true, true);
        w.EndElement("Query", true, true);
    }, "<Query>\r\n   <Constraints>\r\n   </Constraints>\r\n</Query>"},
    DocumentCase{"ValueOnOneLine", [](TZylManualXMLWriter& w) {
        w.StartElement("Query", true, true);
        w.StartElement("Value", true, false);
        w.Text("x");
        w.EndElement("Value", false, true);
        w.EndElement("Query", true, true);
    }, "<Query>\r\n   <Value>x</Value>\r\n</Query>"},
    DocumentCase{"BlankBetweenInlineElements", [](TZylManualXMLWriter& w) {
        // The step after this tag is the document's first and so writes nothing, which keeps the
        // whole paragraph on one line.
        w.StartElement("p", false, true);
        w.SimpleElement("b", "a", false, false);
        w.Text(" ");
        w.SimpleElement("i", "b", false, false);
        w.EndElement("p", false, false);
    }, "<p><b>a</b> <i>b</i></p>"},
    DocumentCase{"TextBreakHasNoIndent", [](TZylManualXMLWriter& w) {
        w.StartElement("a", true, true);
        w.StartElement("b", true, true);
        // The break comes from the step after b's start tag. Text gets no indent, since blanks
        // there would become part of the content; the end tag is indented again.
        w.Text("t");
        w.EndElement("b", true, false);
        w.EndElement("a", true, false);
    }, "<a>\r\n   <b>\r\nt\r\n   </b>\r\n</a>"},
    DocumentCase{"DeclarationAttributesAndEmptyElements", [](TZylManualXMLWriter& w) {
        w.XMLDeclaration();
        w.DocType("Layout");
        // Names and values alternate; the pair with the empty value is left out.
        w.StartElementWithAttributes("Layout", {"Name", "Søk", "Empty", ""}, true, true);
        w.EmptyElementWithAttributes("Field", {"Id", "7", "Title", "Ord \"med\" sitat"}, true, true);
        // The tag stays open for attributes until CloseStartTag, whose argument tells how it ends:
        // true gives an empty element, as here, and false a start tag that takes children, as for
        // Group.
        w.OpenStartTag("Field", true, false);
        w.Attribute("Id", "8");
        w.Attribute("Skipped", "");
        w.CloseStartTag(true);
        w.OpenStartTag("Group", true, true);
        w.CloseStartTag(false);
        w.EmptyElement("Leaf", true, true);
        w.EndElement("Group", true, true);
        w.EndElement("Layout", true, false);
    }, "<?xml version=\"1.0\"?>\r\n<!DOCTYPE Layout>\r\n<Layout Name=\"S\xC3\xB8k\">"
       "\r\n   <Field Id=\"7\" Title='Ord \"med\" sitat'/>\r\n   <Field Id=\"8\"/>"
       "\r\n   <Group>\r\n      <Leaf/>\r\n   </Group>\r\n</Layout>"},
    DocumentCase{"FirstLineStepOnlyStarts", [](TZylManualXMLWriter& w) {
        // The first item asks for no break, so the second one's break only starts the
        // document: stored texts were written this way and are compared as they stand.
        w.StartElement("a", false, false);
        w.SimpleElement("b", "1", true, false);
        // The second step does write: a break and one level of indent, as a is still open.
        w.SimpleElement("c", "2", true, false);
        w.EndElement("a", true, false);
    }, "<a><b>1</b>\r\n   <c>2</c>\r\n</a>"},
    DocumentCase{"CDataCommentAndInstruction", [](TZylManualXMLWriter& w) {
        w.StartElement("a", true, true);
        // Unlike plain text, a CDATA section is indented after a break. The comment and the
        // instruction follow on the same line.
        w.CDATA("<x & y>");
        w.Comment(" c ");
        w.ProcessingInstruction("pi", "d");
        w.EndElement("a", true, false);
    }, "<a>\r\n   <![CDATA[<x & y>]]><!-- c --><?pi d?>\r\n</a>"}),
    [](const auto& info) { return std::string(info.param.name); });

// Two elements are still open at Reset. The next one comes out at the margin without a leading
// break, so both the depth and the first-step rule start over.
TEST(ZylManualXMLWriter, ResetStartsTheNextDocumentAfresh) {
    auto w = newXmlWriter();
    w->StartElement("a", true, true);
    w->StartElement("b", true, true);
    w->Reset();
    w->StartElement("Query", true, true);
    w->EndElement("Query", true, true);
    EXPECT_EQ(w->AsString(), "<Query>\r\n</Query>");
}

// Double quotes are the rule; a value with double quotes but no apostrophe gets single ones, and
// with both kinds the double ones are escaped. An ampersand is escaped even where it already
// begins an entity, so that the value reads back as the same characters.
TEST(QuoteAttributeValue, ChoosesQuotesAndEscapes) {
    struct Case { QByteArray value, quoted; };
    const Case cases[] = {
        {"plain", "\"plain\""},
        {"", "\"\""},
        {"say \"hi\"", "'say \"hi\"'"},
        {"it's", "\"it's\""},
        {"\"it's\"", "\"&quot;it's&quot;\""},
        {"a & b < c > d", "\"a &amp; b &lt; c > d\""},
        {"&quot;", "\"&amp;quot;\""},
        {"<\"&'", "\"&lt;&quot;&amp;'\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuoteAttributeValue(c.value), c.quoted) << c.value.constData();
}

TEST(QuoteAttributeValue, ValuesReadBackThroughLibxml2) {
    const QStringList values{"plain", "say \"hi\"", "it's", "\"it's\"", "a & b < c > d", "&quot;", "æøå <&> '\""};
    auto w = newXmlWriter();
    w->OpenStartTag("a", true, false);
    for (qsizetype i = 0; i < values.size(); ++i)
        w->Attribute("v" + QByteArray::number(i), values[i].toUtf8());
    // Ending as an empty element makes the text a complete document for the parser.
    w->CloseStartTag(true);

    platform::XmlDocument doc(QString::fromUtf8(w->AsString()));
    // The fallback "?" is none of the values, so a lost attribute shows as a mismatch.
    for (qsizetype i = 0; i < values.size(); ++i)
        EXPECT_EQ(XDomGetAttributeDefault(doc.documentElement(), QStringLiteral("v%1").arg(i), "?"), values[i]);
}

TEST(ZylManualXMLWriter, MisusedAttributeListsAreReported) {
    auto w = newXmlWriter();
    try {
        w->Attributes({"a", "1", "b"});
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.message().contains("AttributeNameAndValues must have an even number of elements/strings."));
        EXPECT_TRUE(e.message().endsWith("ZylManualXMLWriter.Attributes")) << e.what();
    }
    QByteArrayList many;
    // 51 pairs make 102 strings, an even count, so here it is the length of the list that fails
    // the assertion.
    for (int i = 0; i < 51; ++i)
        many << "n" << "v";
    EXPECT_THROW(w->Attributes(many), EAssertionFailed);
    // Both lists are refused before a byte is written.
    EXPECT_EQ(w->Size(), 0);
}

TEST(ZylManualXMLWriter, AnswersItsInterfaces) {
    auto w = newXmlWriter();
    auto xml = zyl::queryInterface<IZylManualXMLWriter>(w);
    ASSERT_TRUE(xml);
    xml->EmptyElement("x", true, true);
    EXPECT_EQ(zyl::queryInterface<IzylWriterWithIndentHandling>(xml)->AsString(), "<x/>");
}

} // namespace
