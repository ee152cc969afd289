/*
 * Turns the pairs filled into a search form into XML text and back. Building writes through a
 * libxml2 tree, grouping neighbouring pairs of one name under one element. Reading parses the
 * text, finds one form by its number and flattens the values below it into pairs again. No state
 * is kept between calls, and pairs without a value do not survive the round trip.
 */
#include "viewers/reports/ZYLV_FrameZYLRapportGenerationData.h"

#include "foundation/ZylXDom.h"
#include "platform/XmlDocument.h"

#include <libxml/tree.h>

#include <memory>

namespace zylrapport {

namespace {

// The pointer is valid only as long as the QByteArray. A temporary lasts to the end of the calling
// expression, which is enough because libxml2 copies names and contents.
const xmlChar* xml(const QByteArray& utf8) { return reinterpret_cast<const xmlChar*>(utf8.constData()); }

bool isElement(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, reinterpret_cast<const xmlChar*>(name));
}

// The values below an element, each with its parent's name, in document order.
void collectValues(xmlNode* element, QStringList& pairs) {
    for (xmlNode* child = element->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        // A value is not searched further; other elements are, at whatever depth. The name comes
        // from the direct parent, and a childless value gives "name=".
        if (isElement(child, "value")) {
            const QString name = XDomGetAttributeDefault(child->parent, QStringLiteral("name"), QString());
            pairs << name + QLatin1Char('=') + (child->children ? XDomGetTextContent(child->children) : QString());
        } else {
            collectValues(child, pairs);
        }
    }
}

} // namespace

QString BuildGenerationData(const QString& formType, const QList<QStringList>& forms) {
    const std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(xmlNewDoc(xml("1.0")), xmlFreeDoc);
    xmlNode* root = xmlNewDocNode(doc.get(), nullptr, xml("data"), nullptr);
    xmlDocSetRootElement(doc.get(), root);
    xmlNewProp(root, xml("formtype"), xml(formType.toUtf8()));
    for (qsizetype i = 0; i < forms.size(); ++i) {
        // Written even when no pair in it has a value, so the number stays equal to the index in
        // forms.
        xmlNode* form = xmlNewChild(root, nullptr, xml("form"), nullptr);
        xmlNewProp(form, xml("number"), xml(QByteArray::number(i)));
        xmlNode* input = nullptr;
        QString lastName;
        for (const QString& pair : forms[i]) {
            // Only the first equals sign separates: "a=b=c" is name "a" with value "b=c".
            const qsizetype equals = pair.indexOf(QLatin1Char('='));
            const QString name = equals < 0 ? pair : pair.left(equals);
            const QString value = equals < 0 ? QString() : pair.mid(equals + 1);
            if (value.isEmpty())
                continue;
            // Only neighbours are grouped: a=1, a=2, b=3, a=4 gives three inputs, for a, b and a,
            // which keeps document order. An empty pair is skipped before this test and does not
            // split a group.
            if (!input || name != lastName) {
                input = xmlNewChild(form, nullptr, xml("input"), nullptr);
                xmlNewProp(input, xml("name"), xml(name.toUtf8()));
                lastName = name;
            }
            // Escaped as text: a value is never markup.
            xmlNode* valueElement = xmlNewChild(input, nullptr, xml("value"), nullptr);
            xmlNodeAddContent(valueElement, xml(value.toUtf8()));
        }
    }
    const std::unique_ptr<xmlBuffer, decltype(&xmlBufferFree)> buffer(xmlBufferCreate(), xmlBufferFree);
    // Dumping the root rather than the document leaves out the XML declaration, and format 0 adds
    // no indentation.
    xmlNodeDump(buffer.get(), doc.get(), root, 0, 0);
    return QString::fromUtf8(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())), xmlBufferLength(buffer.get()));
}

QStringList ReadGenerationData(const QString& data, int number) {
    std::unique_ptr<platform::XmlDocument> doc;
    try {
        doc = std::make_unique<platform::XmlDocument>(data);
    } catch (const platform::EXmlParseError&) {
        return {};
    }
    xmlNode* root = doc->documentElement();
    if (!root)
        return {};
    // Compared as text, so number="01" does not match 1.
    const QString wanted = QString::number(number);
    for (xmlNode* form = root->children; form; form = form->next) {
        if (isElement(form, "form") && XDomGetAttributeDefault(form, QStringLiteral("number"), QString()) == wanted) {
            QStringList pairs;
            collectValues(form, pairs);
            return pairs;
        }
    }
    return {};
}

} // namespace zylrapport
