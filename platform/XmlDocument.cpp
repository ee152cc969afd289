#include "platform/XmlDocument.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

namespace platform {

EXmlParseError::EXmlParseError(const QString& reason, int line)
    : Exception(QStringLiteral("%1 (line %2)").arg(reason).arg(line)), reason_(reason), line_(line) {}

XmlDocument::XmlDocument(const QString& text) { parse(text.toUtf8(), "UTF-8"); }

XmlDocument::XmlDocument(const QByteArray& bytes) { parse(bytes, nullptr); }

XmlDocument::~XmlDocument() { xmlFreeDoc(doc_); }

xmlNode* XmlDocument::documentElement() const { return xmlDocGetRootElement(doc_); }

void XmlDocument::parse(const QByteArray& bytes, const char* encoding) {
    xmlInitParser();
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt)
        throw EXmlParseError(QStringLiteral("out of memory"), 0);
    // NOERROR/NOWARNING keep libxml2 from printing: the error comes back as the exception.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    doc_ = xmlCtxtReadMemory(ctxt, bytes.constData(), int(bytes.size()), nullptr, encoding, options);
    if (!doc_ || !ctxt->wellFormed) {
        const xmlError* err = xmlCtxtGetLastError(ctxt);
        const QString reason = err && err->message
            ? QString::fromUtf8(err->message).trimmed()
            : QStringLiteral("not well-formed XML");
        const int line = err ? err->line : 0;
        xmlFreeDoc(doc_);
        doc_ = nullptr;
        xmlFreeParserCtxt(ctxt);
        throw EXmlParseError(reason, line);
    }
    xmlFreeParserCtxt(ctxt);
}

} // namespace platform
