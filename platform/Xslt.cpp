#include "platform/Xslt.h"

#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>

namespace platform {

namespace {

// The messages of the call running on this thread, or none.
thread_local QByteArray* collecting = nullptr;

void collectGeneric(void*, const char* format, ...) {
    if (!collecting)
        return;
    char chunk[2048];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(chunk, sizeof chunk, format, args);
    va_end(args);
    if (n > 0)
        collecting->append(chunk, qMin<int>(n, int(sizeof chunk) - 1));
}

void collectStructured(void*, xmlErrorPtr error) {
    if (collecting && error && error->message)
        collecting->append(error->message);
}

xsltSecurityPrefsPtr closedPrefs = nullptr;

// A refused access stops the transform, so it fails naming what was refused instead of
// going on with an empty node-set.
int refuse(xsltSecurityPrefsPtr, xsltTransformContextPtr ctxt, const char*) {
    if (ctxt)
        ctxt->state = XSLT_STATE_STOPPED;
    return 0;
}

// Set while this thread parses a style sheet: its external entities and DTD are files
// or the network too. The parser takes a missing one lightly, so the refusal is noted.
thread_local bool parsingSheet = false;
thread_local bool entityRefused = false;
xmlExternalEntityLoader defaultEntityLoader = nullptr;

xmlParserInputPtr guardedEntityLoader(const char* url, const char* id, xmlParserCtxtPtr ctxt) {
    if (parsingSheet) {
        entityRefused = true;
        if (collecting)
            collecting->append(QByteArray("External entity ") + (url ? url : id ? id : "") + " of the style sheet refused\n");
        return nullptr;
    }
    return defaultEntityLoader(url, id, ctxt);
}

// libxslt's error hook is one for the process, so it is set once, before any thread
// transforms, and writes into the calling thread's own buffer. A sheet reaches no file
// and no network: not when it is compiled (xsl:import, xsl:include: the default
// preferences) and not when it runs (document(): each transform's).
void initializeOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xsltInit();
        xsltSetGenericErrorFunc(nullptr, collectGeneric);
        closedPrefs = xsltNewSecurityPrefs();
        for (const xsltSecurityOption option : {XSLT_SECPREF_READ_FILE, XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY,
                                                XSLT_SECPREF_READ_NETWORK, XSLT_SECPREF_WRITE_NETWORK})
            xsltSetSecurityPrefs(closedPrefs, option, refuse);
        xsltSetDefaultSecurityPrefs(closedPrefs);
        defaultEntityLoader = xmlGetExternalEntityLoader();
        xmlSetExternalEntityLoader(guardedEntityLoader);
    });
}

class SheetParse {
public:
    SheetParse() {
        parsingSheet = true;
        entityRefused = false;
    }
    ~SheetParse() { parsingSheet = false; }
    SheetParse(const SheetParse&) = delete;
    SheetParse& operator=(const SheetParse&) = delete;
};

// Collects what libxml2 (through this thread's structured hook) and libxslt report
// while it lives; the previous hook of the thread comes back afterwards.
class ErrorCollector {
public:
    ErrorCollector() : previous_(xmlStructuredError), previousContext_(xmlStructuredErrorContext), outer_(collecting) {
        initializeOnce();
        collecting = &text_;
        xmlSetStructuredErrorFunc(nullptr, collectStructured);
    }
    ~ErrorCollector() {
        xmlSetStructuredErrorFunc(previousContext_, previous_);
        collecting = outer_;
    }
    ErrorCollector(const ErrorCollector&) = delete;
    ErrorCollector& operator=(const ErrorCollector&) = delete;

    QString text(const char* fallback) const {
        const QString t = QString::fromUtf8(text_).trimmed();
        return t.isEmpty() ? QString::fromUtf8(fallback) : t;
    }
    void clear() { text_.clear(); }

private:
    xmlStructuredErrorFunc previous_;
    void* previousContext_;
    QByteArray* outer_;
    QByteArray text_;
};

struct ParserContextDeleter {
    void operator()(xmlParserCtxt* c) const { xmlFreeParserCtxt(c); }
};
using ParserContext = std::unique_ptr<xmlParserCtxt, ParserContextDeleter>;

struct DocDeleter {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using Doc = std::unique_ptr<xmlDoc, DocDeleter>;

struct XmlFreeDeleter {
    void operator()(xmlChar* p) const { xmlFree(p); }
};

struct TransformContextDeleter {
    void operator()(xsltTransformContext* c) const { xsltFreeTransformContext(c); }
};

bool isUtf8(const xmlChar* encoding) {
    return !encoding || xmlStrcasecmp(encoding, BAD_CAST "UTF-8") == 0 || xmlStrcasecmp(encoding, BAD_CAST "UTF8") == 0;
}

// Bytes in a named encoding as text, converted by libxml2's own converters, which know
// every encoding its parser and serialiser know.
QString decode(const char* data, int size, const xmlChar* encoding) {
    if (size <= 0)
        return {};
    if (isUtf8(encoding))
        return QString::fromUtf8(data, size);
    xmlCharEncodingHandlerPtr handler = xmlFindCharEncodingHandler(reinterpret_cast<const char*>(encoding));
    if (!handler)
        throw EXsltError(QStringLiteral("Unknown encoding %1").arg(QString::fromUtf8(reinterpret_cast<const char*>(encoding))));
    xmlBufferPtr in = xmlBufferCreate();
    xmlBufferPtr out = xmlBufferCreate();
    xmlBufferAdd(in, reinterpret_cast<const xmlChar*>(data), size);
    const int written = xmlCharEncInFunc(handler, out, in);
    const QString result = written < 0 ? QString()
                                       : QString::fromUtf8(reinterpret_cast<const char*>(xmlBufferContent(out)), xmlBufferLength(out));
    xmlBufferFree(in);
    xmlBufferFree(out);
    xmlCharEncCloseFunc(handler);
    if (written < 0)
        throw EXsltError(QStringLiteral("The text is not %1").arg(QString::fromUtf8(reinterpret_cast<const char*>(encoding))));
    return result;
}

int lastErrorLine(xmlParserCtxt* ctxt) {
    const xmlError* err = xmlCtxtGetLastError(ctxt);
    return err ? err->line : 0;
}

Doc parseInput(const QByteArray& utf8, const XmlInputOptions& options, ErrorCollector& errors) {
    ParserContext ctxt(xmlNewParserCtxt());
    if (!ctxt)
        throw EXmlParseError(QStringLiteral("out of memory"), 0);
    int flags = XML_PARSE_NOENT | XML_PARSE_NONET;
    if (options.resolveExternals)
        flags |= XML_PARSE_DTDLOAD;
    if (options.validateOnParse)
        flags |= XML_PARSE_DTDVALID;
    Doc doc(xmlCtxtReadMemory(ctxt.get(), utf8.constData(), int(utf8.size()), nullptr, "UTF-8", flags));
    // A validating parse returns invalid documents too; only one that has a DTD can be
    // invalid here, as a document without DTD has nothing to break.
    const bool hasDtd = doc && (doc->intSubset || doc->extSubset);
    const bool invalid = options.validateOnParse && hasDtd && !ctxt->valid;
    if (!doc || !ctxt->wellFormed || invalid)
        throw EXmlParseError(errors.text("not well-formed XML"), lastErrorLine(ctxt.get()));
    errors.clear();
    return doc;
}

} // namespace

XsltStylesheet::XsltStylesheet(const QString& text) : text_(text) { compile(text.toUtf8(), "UTF-8", {}); }

XsltStylesheet::XsltStylesheet(const QByteArray& bytes, const QString& baseUrl) { compile(bytes, nullptr, baseUrl.toUtf8()); }

XsltStylesheet::~XsltStylesheet() { xsltFreeStylesheet(style_); }

void XsltStylesheet::compile(const QByteArray& bytes, const char* encoding, const QByteArray& baseUrl) {
    ErrorCollector errors;
    const SheetParse closed;
    ParserContext ctxt(xmlNewParserCtxt());
    if (!ctxt)
        throw EXsltError(QStringLiteral("out of memory"));
    Doc doc(xmlCtxtReadMemory(ctxt.get(), bytes.constData(), int(bytes.size()), baseUrl.isEmpty() ? nullptr : baseUrl.constData(),
                              encoding, XSLT_PARSE_OPTIONS | XML_PARSE_NONET));
    if (!doc || !ctxt->wellFormed || entityRefused)
        throw EXsltError(errors.text("The style sheet is not well-formed XML"));
    if (!encoding)
        text_ = decode(bytes.constData(), int(bytes.size()), doc->encoding);
    // A failed compile leaves the document with us; a compiled sheet owns it.
    style_ = xsltParseStylesheetDoc(doc.get());
    if (!style_)
        throw EXsltError(errors.text("document is not a stylesheet"));
    doc.release();
    if (style_->errors > 0) {
        const QString reason = errors.text("The style sheet has errors");
        xsltFreeStylesheet(style_);
        style_ = nullptr;
        throw EXsltError(reason);
    }
}

QString XsltStylesheet::transform(const QString& input, const XmlInputOptions& options) const {
    ErrorCollector errors;
    Doc doc = parseInput(input.toUtf8(), options, errors);
    std::unique_ptr<xsltTransformContext, TransformContextDeleter> ctxt(xsltNewTransformContext(style_, doc.get()));
    if (!ctxt)
        throw EXsltError(QStringLiteral("out of memory"));
    xsltSetCtxtSecurityPrefs(closedPrefs, ctxt.get());
    Doc result(xsltApplyStylesheetUser(style_, doc.get(), nullptr, nullptr, nullptr, ctxt.get()));
    if (!result || ctxt->state != XSLT_STATE_OK)
        throw EXsltError(errors.text("The transformation did not complete"));
    xmlChar* bytes = nullptr;
    int size = 0;
    if (xsltSaveResultToString(&bytes, &size, result.get(), style_) < 0)
        throw EXsltError(errors.text("The result could not be written"));
    const std::unique_ptr<xmlChar, XmlFreeDeleter> owned(bytes);
    return decode(reinterpret_cast<const char*>(bytes), size, result->encoding);
}

} // namespace platform
