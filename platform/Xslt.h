#pragma once
// XSLT on libxslt: a compiled style sheet and its transform of a text. The only place
// that calls libxslt. Every error carries all texts libxml2 and libxslt reported for the
// call, in order. A sheet reads and writes no file and no network, neither when it is
// compiled (xsl:import, xsl:include, external entities) nor when it runs (document(),
// xsl:document): a sheet that tries fails. Only the input's own DTD is read.

#include "platform/Exception.h"
#include "platform/XmlDocument.h"

#include <QByteArray>
#include <QString>

typedef struct _xsltStylesheet xsltStylesheet;

namespace platform {

// A style sheet that does not parse or compile, or a transform that did not complete.
class EXsltError : public Exception {
public:
    using Exception::Exception;
    const char* className() const override { return "EXsltError"; }
};

// How the input of a transform is parsed. Entities are always substituted and the
// network never reached; resolveExternals loads an external DTD (and its entities);
// validateOnParse fails a document whose DTD it breaks (one without DTD passes).
struct XmlInputOptions {
    bool resolveExternals = true;
    bool validateOnParse = true;
};

class XsltStylesheet {
public:
    // A text: it is UTF-8 whatever its declaration says.
    explicit XsltStylesheet(const QString& text);
    // Bytes as a server gave them: the declared encoding holds (UTF-8 when none).
    // baseUrl names the sheet in the parser's messages.
    XsltStylesheet(const QByteArray& bytes, const QString& baseUrl);
    ~XsltStylesheet();
    XsltStylesheet(const XsltStylesheet&) = delete;
    XsltStylesheet& operator=(const XsltStylesheet&) = delete;

    // The sheet's text decoded from the encoding the parser found in it.
    const QString& text() const { return text_; }

    // Parses input (UTF-8), applies the sheet and decodes its output from the output
    // encoding. Input that does not parse raises EXmlParseError; a transform that did
    // not complete raises EXsltError. Safe from several threads at once.
    QString transform(const QString& input, const XmlInputOptions& options) const;

private:
    void compile(const QByteArray& bytes, const char* encoding, const QByteArray& baseUrl);

    xsltStylesheet* style_ = nullptr;
    QString text_;
};

} // namespace platform
