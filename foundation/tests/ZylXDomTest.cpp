// The DOM helpers on one small document parsed by libxml2.
#include "foundation/ZylXDom.h"

#include "foundation/ZYL_Errors.h"
#include "platform/XmlDocument.h"

#include <gtest/gtest.h>
#include <libxml/tree.h>

namespace {

// The numbers in n tell the Child elements apart, the prefixed one included. The first Child mixes
// every kind of content the text test needs: text, a nested element, a comment, CDATA and an
// instruction.
const QString document = QStringLiteral(
    "<Root xmlns:q=\"urn:q\" Title=\"Søk\" Empty=\"\">"
    "<Child n=\"1\">a<Grand>b</Grand><!-- no -->c<![CDATA[<d>]]><?pi no?> e </Child>"
    "<q:Child n=\"2\"/><Other/><Child n=\"3\"/>"
    "</Root>");

QString nameOf(xmlNode* node) {
    return node ? QString::fromUtf8(reinterpret_cast<const char*>(node->name)) : QStringLiteral("<none>");
}

TEST(ZylXDom, AttributesAbsentPresentAndEmpty) {
    platform::XmlDocument doc(document);
    xmlNode* root = doc.documentElement();
    EXPECT_EQ(XDomGetAttributeDefault(root, "Title", "d"), "Søk");
    EXPECT_EQ(XDomGetAttributeDefault(root, "Empty", "d"), "");
    EXPECT_EQ(XDomGetAttributeDefault(root, "Missing", "d"), "d");
    // Attribute names are matched with regard to case, so this one counts as absent.
    EXPECT_EQ(XDomGetAttributeDefault(root, "title", "d"), "d");
}

// Of two elements with the same name the first is taken. The prefix is part of the name, and Grand
// is not found because it lies one level further down.
TEST(ZylXDom, FindChildElementLooksAtDirectChildrenByQualifiedName) {
    platform::XmlDocument doc(document);
    xmlNode* root = doc.documentElement();
    // A null n means that no element is to be found; an empty one means an element without that
    // attribute.
    struct Case { const char* name; const char* n; };
    const Case cases[] = {{"Child", "1"}, {"q:Child", "2"}, {"Grand", nullptr}, {"child", nullptr}, {"Other", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        xmlNode* found = XDomFindChildElement(root, c.name);
        if (!c.n) {
            EXPECT_EQ(found, nullptr) << nameOf(found).toStdString();
            continue;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(XDomGetAttributeDefault(found, "n", ""), c.n);
    }
}

TEST(ZylXDom, TextContentJoinsTextChildTextAndCData) {
    platform::XmlDocument doc(document);
    xmlNode* child = XDomFindChildElement(doc.documentElement(), "Child");
    ASSERT_NE(child, nullptr);
    // The nested element adds its "b" in place, the comment and the instruction add nothing, and
    // the blanks around "e" are kept.
    EXPECT_EQ(XDomGetTextContent(child), "abc<d> e ");
    EXPECT_EQ(XDomGetTextContent(XDomFindChildElement(doc.documentElement(), "Other")), "");
}

TEST(ZylXDom, MissingElementFailsTheAssertion) {
    EXPECT_THROW(XDomGetTextContent(nullptr), EAssertionFailed);
    EXPECT_THROW(XDomFindChildElement(nullptr, "a"), EAssertionFailed);
    EXPECT_THROW(XDomGetAttributeDefault(nullptr, "a", "b"), EAssertionFailed);
}

} // namespace
