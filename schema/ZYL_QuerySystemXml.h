#pragma once
// What the query XML and the layout XML share: parsing a stored text, finding
// elements, reading number attributes, writing a value as character data and writing
// the part of a node tree that a query or a layout uses.

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

typedef struct _xmlNode xmlNode;

namespace platform {
class XmlDocument;
}

class IZylManualXMLWriter;
class IZylTableNode;
class IZylTableNodes;

// The parsed document of a stored text. A text that is not a document with a document
// element raises the internal error with the message and place given; libxml2's own
// account of the fault goes to the trace.
std::unique_ptr<platform::XmlDocument> ZylParseStoredXml(const QString& text, const QString& message,
                                                         const QString& place);

// Every element of that name below the element, in document order.
QList<xmlNode*> ZylXmlElementsNamed(xmlNode* element, const QString& name);

// The attribute as a number, the default when it is absent. A value that is not a
// number raises EConvertError naming the attribute and the value.
int ZylXmlIntegerAttribute(xmlNode* element, const QString& name, int defaultValue);

// The text as UTF-8 character data: markup characters escaped, a line break written
// as CR LF, control characters other than tab dropped.
QByteArray ZylXmlCharacterData(const QString& text);

// Writes node as a Node element (ID, TableID) holding the Node elements of its
// children that are in `written`, in child order; children outside it are left out
// with everything below them.
void ZylWriteNodeTree(IZylManualXMLWriter* writer, IZylTableNode* node, IZylTableNodes* written);
