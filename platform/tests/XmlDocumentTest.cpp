// The libxml2 holder: well-formed texts parse, broken ones raise one error naming the
// line, and nothing outside the text is ever read into the document.
#include "platform/XmlDocument.h"

#include <gtest/gtest.h>
#include <libxml/tree.h>

#include <QTemporaryDir>
#include <QFile>

namespace {

// xmlNodeGetContent gives a copy the caller must free, so the text is converted first and released
// after. A null result becomes an empty string.
QString contentOf(xmlNode* node) {
    xmlChar* c = xmlNodeGetContent(node);
    const QString s = QString::fromUtf8(reinterpret_cast<const char*>(c));
    xmlFree(c);
    return s;
}

TEST(XmlDocument, ParsesTextAndBytes) {
    platform::XmlDocument fromText(QStringLiteral("<?xml version=\"1.0\"?>\r\n<Søk a=\"æ\">x</Søk>"));
    ASSERT_NE(fromText.documentElement(), nullptr);
    EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char*>(fromText.documentElement()->name)), "Søk");
    EXPECT_EQ(contentOf(fromText.documentElement()), "x");

    // Bytes keep their declared encoding: 0xE6 is "æ" in Latin-1.
    platform::XmlDocument fromBytes(QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE6</a>"));
    EXPECT_EQ(contentOf(fromBytes.documentElement()), QStringLiteral("æ"));
}

TEST(XmlDocument, BrokenTextRaisesOneErrorWithItsLine) {
    struct Case { const char* text; int line; };
    const Case cases[] = {
        {"", 1},
        {"<a>", 1},
        {"<a>\n<b>\n</a>", 3},
        {"<a x=\"1\" x=\"2\"/>", 1},
        {"<a/><b/>", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            platform::XmlDocument doc{QString::fromUtf8(c.text)};
            // Reached when the constructor did not throw, which is a failure here.
            ADD_FAILURE() << "no error";
        } catch (const platform::EXmlParseError& e) {
            EXPECT_EQ(e.line(), c.line);
            EXPECT_FALSE(e.reason().isEmpty());
            EXPECT_TRUE(e.message().endsWith(QStringLiteral("(line %1)").arg(c.line))) << e.what();
        }
    }
}

// Declares an entity that points to a real, readable file, so a parser that loaded it would show
// "SECRET" in the content.
TEST(XmlDocument, ExternalEntitiesAreNeitherReadNorSubstituted) {
    QTemporaryDir dir;
    QFile secret(dir.filePath("secret.txt"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("SECRET");
    secret.close();
    const QString text = QStringLiteral("<!DOCTYPE a [<!ENTITY e SYSTEM \"file://%1\">]><a>&e;</a>")
                             .arg(secret.fileName());
    platform::XmlDocument doc(text);
    xmlNode* root = doc.documentElement();
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->children, nullptr);
    // The reference stays in the tree as a node of its own. Had it been replaced, the first child
    // would have another type.
    EXPECT_EQ(root->children->type, XML_ENTITY_REF_NODE);
    EXPECT_FALSE(contentOf(root).contains("SECRET"));
}

} // namespace
