/*
 * Parses stored query and layout XML into a document and offers helpers that read it and write it
 * back. On the way in, a caller parses the text, looks up elements by name and reads their number
 * attributes. On the way out, values are escaped as character data, and the used part of a node
 * tree is written recursively. The functions share no state.
 */
#include "schema/ZYL_QuerySystemXml.h"

#include "foundation/L1DebugWindow.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylManualXMLWriter.h"
#include "foundation/ZylXDom.h"
#include "platform/XmlDocument.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_TableNodeInterfaces.h"

#include <libxml/tree.h>

std::unique_ptr<platform::XmlDocument> ZylParseStoredXml(const QString& text, const QString& message,
                                                         const QString& place)
{
    std::unique_ptr<platform::XmlDocument> document;
    // Only a parse error is caught here. Other exceptions pass through to the caller.
    try {
        document = std::make_unique<platform::XmlDocument>(text);
    } catch (const platform::EXmlParseError& e) {
        L1DebugWindow().Warning(e.message());
    }
    if (!document || !document->documentElement())
        ZylInternalError(message, place);
    return document;
}

namespace {

// Adds a match before descending into it, which gives document order. Matches nested inside other
// matches are found too, but the starting element itself is not tested.
void collectNamed(xmlNode* element, const QByteArray& name, QList<xmlNode*>& found)
{
    for (xmlNode* child = element->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (name == reinterpret_cast<const char*>(child->name))
            found << child;
        collectNamed(child, name, found);
    }
}

} // namespace

QList<xmlNode*> ZylXmlElementsNamed(xmlNode* element, const QString& name)
{
    ZYL_ASSERT(element);
    QList<xmlNode*> found;
    collectNamed(element, name.toUtf8(), found);
    return found;
}

int ZylXmlIntegerAttribute(xmlNode* element, const QString& name, int defaultValue)
{
    ZYL_ASSERT(element);
    // The presence test comes first so that an attribute that exists but is empty raises an error
    // instead of silently giving the default.
    if (!xmlHasProp(element, reinterpret_cast<const xmlChar*>(name.toUtf8().constData())))
        return defaultValue;
    const QString value = XDomGetAttributeDefault(element, name, QString());
    bool ok = false;
    // Surrounding spaces are accepted, so " 12 " gives 12. A number too large for an int fails
    // like any other bad text.
    const int number = value.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("Attributtet %1 har ikke en gyldig heltallsverdi: '%2'").arg(name, value));
    return number;
}

QByteArray ZylXmlCharacterData(const QString& text)
{
    QString data;
    data.reserve(text.size());
    // Both "a\nb" and "a\r\nb" come out with one CR LF. A carriage return with no line feed after
    // it is kept as it is.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            continue; // the line feed that follows writes the line break
        if (c == u'\n')
            data += QStringLiteral("\r\n");
        else if (c == u'&')
            data += QStringLiteral("&amp;");
        else if (c == u'<')
            data += QStringLiteral("&lt;");
        else if (c == u'>')
            data += QStringLiteral("&gt;");
        else if (c.unicode() >= 0x20 || c == u'\t' || c == u'\r')
            data += c;
    }
    return data.toUtf8();
}

// The starting node is written without being looked up in the list. A used node below an unlisted
// one is lost, so the list must also hold the ancestors of each node to be written.
void ZylWriteNodeTree(IZylManualXMLWriter* writer, IZylTableNode* node, IZylTableNodes* written)
{
    writer->StartElementWithAttributes(
        "Node", {"ID", QByteArray::number(node->GetNodeID()), "TableID", QByteArray::number(node->GetTable()->TableID())},
        true, false);
    const zyl::Ref<IZylTableNodes> children = node->GetChildren();
    for (int i = 0; i < children->GetCount(); ++i) {
        const zyl::Ref<IZylTableNode> child = children->GetItem(i);
        if (written->Contains(child.get()))
            ZylWriteNodeTree(writer, child.get(), written);
    }
    writer->EndElement("Node", true, false);
}
