/*
 * Parses XML with libxml2 into a tree that the XmlDocument owns, or throws EXmlParseError. Both
 * constructors go through parse, which hangs a FirstError on the parser context; keepFirstError
 * fills it during the parse, and parse reads it back when the text is rejected. A constructor that
 * throws runs no destructor, so parse frees the tree and the context itself before throwing.
 */
#include "platform/XmlDocument.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

namespace platform {

namespace {

// The first error is where the text went wrong; libxml2 keeps going and its last error
// often names only the end of the text.
struct FirstError {
    bool set = false;
    QString message;
    int line = 0;
    int column = 0;
};

// libxml2 calls this for its reports, passing userData as data. Warnings and whatever follows the
// first error are dropped.
void keepFirstError(void* data, xmlErrorPtr error)
{
    auto* ctxt = static_cast<xmlParserCtxtPtr>(data);
    auto* first = static_cast<FirstError*>(ctxt->_private);
    if (!first || first->set || !error || error->level < XML_ERR_ERROR)
        return;
    first->set = true;
    first->message = QString::fromUtf8(error->message ? error->message : "");
    first->line = error->line;
    // For parser errors libxml2 puts the column in int2.
    first->column = error->int2;
}

} // namespace

EXmlParseError::EXmlParseError(const QString& reason, int line, int column, const QString& rawReason)
    : Exception(QStringLiteral("%1 (line %2)").arg(reason).arg(line)),
      reason_(reason), rawReason_(rawReason.isEmpty() ? reason : rawReason), line_(line), column_(column) {}

XmlDocument::XmlDocument(const QString& text) { parse(text.toUtf8(), "UTF-8"); }

XmlDocument::XmlDocument(const QByteArray& bytes) { parse(bytes, nullptr); }

XmlDocument::~XmlDocument() { xmlFreeDoc(doc_); }

// The node belongs to the document, so it must not be used after this object is gone.
xmlNode* XmlDocument::documentElement() const { return xmlDocGetRootElement(doc_); }

void XmlDocument::parse(const QByteArray& bytes, const char* encoding) {
    xmlInitParser();
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt)
        throw EXmlParseError(QStringLiteral("out of memory"), 0);
    // NOERROR/NOWARNING keep libxml2 from printing: the error comes back as the exception.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    FirstError first;
    ctxt->_private = &first;
    ctxt->userData = ctxt;
    ctxt->sax->serror = keepFirstError;
    doc_ = xmlCtxtReadMemory(ctxt, bytes.constData(), int(bytes.size()), nullptr, encoding, options);
    if (!doc_ || !ctxt->wellFormed) {
        const xmlError* err = xmlCtxtGetLastError(ctxt);
        // Falls back on the context's last error when the handler kept none.
        if (!first.set && err) {
            first.set = true;
            first.message = QString::fromUtf8(err->message ? err->message : "");
            first.line = err->line;
            first.column = err->int2;
        }
        const QString reason = first.message.trimmed().isEmpty() ? QStringLiteral("not well-formed XML")
                                                                 : first.message.trimmed();
        // Left untrimmed: a message "x" with a line feed gives the reason "x", while the line feed
        // stays here.
        const QString rawReason = first.message.isEmpty() ? reason : first.message;
        const int line = first.line;
        const int column = first.column;
        xmlFreeDoc(doc_);
        doc_ = nullptr;
        xmlFreeParserCtxt(ctxt);
        throw EXmlParseError(reason, line, column, rawReason);
    }
    xmlFreeParserCtxt(ctxt);
}

} // namespace platform
