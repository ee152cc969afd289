/*
 * Reads attributes, text and child elements from a libxml2 tree and converts between its UTF-8
 * strings and QString. Each public function asserts its element first and leaves the tree
 * unchanged; a node it returns still belongs to the tree.
 */
#include "foundation/ZylXDom.h"

#include "foundation/ZYL_Errors.h"

#include <libxml/tree.h>

namespace {

// The pointer is valid while the QByteArray lives, which is why callers hold the converted name in
// a local.
const xmlChar* xml(const QByteArray& utf8) { return reinterpret_cast<const xmlChar*>(utf8.constData()); }

// Takes over a string that libxml2 allocated.
QString takeXmlString(xmlChar* s) {
    const QString result = QString::fromUtf8(reinterpret_cast<const char*>(s));
    xmlFree(s);
    return result;
}

QString qualifiedName(const xmlNode* node) {
    const QString local = QString::fromUtf8(reinterpret_cast<const char*>(node->name));
    // The prefix is part of the result: a node b with prefix a gives "a:b", so a search for "b"
    // passes it by.
    if (node->ns && node->ns->prefix)
        return QString::fromUtf8(reinterpret_cast<const char*>(node->ns->prefix)) + QLatin1Char(':') + local;
    return local;
}

} // namespace

QString XDomGetAttributeDefault(xmlNode* element, const QString& attributeName, const QString& defaultValue) {
    ZYL_ASSERT(element);
    const QByteArray name = attributeName.toUtf8();
    if (!xmlHasProp(element, xml(name)))
        return defaultValue;
    return takeXmlString(xmlGetProp(element, xml(name)));
}

QString XDomGetTextContent(xmlNode* element) {
    ZYL_ASSERT(element);
    return takeXmlString(xmlNodeGetContent(element));
}

xmlNode* XDomFindChildElement(xmlNode* element, const QString& name) {
    ZYL_ASSERT(element);
    for (xmlNode* child = element->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE && qualifiedName(child) == name)
            return child;
    return nullptr;
}
