#pragma once
// Small readers over elements of a parsed XML document (platform/XmlDocument.h).

#include <QString>

typedef struct _xmlNode xmlNode;

// The attribute's value when the element has the attribute (an empty value too), else
// the default.
QString XDomGetAttributeDefault(xmlNode* element, const QString& attributeName, const QString& defaultValue);

// The element's text content: every text, CDATA and entity text below it, in document
// order, untrimmed; comments and processing instructions are not text.
QString XDomGetTextContent(xmlNode* element);

// The first direct child element whose qualified name is exactly the name; null when
// there is none.
xmlNode* XDomFindChildElement(xmlNode* element, const QString& name);
