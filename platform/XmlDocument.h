#pragma once
// One parsed XML document (libxml2), freed with its holder. Parsing never reaches the
// network, substitutes no entities and loads no external DTD: stored texts are read
// as they stand, and a hostile text cannot make the program fetch or expand anything.

#include "platform/Exception.h"

#include <QByteArray>
#include <QString>

typedef struct _xmlDoc xmlDoc;
typedef struct _xmlNode xmlNode;

namespace platform {

// A text that is not well-formed XML: libxml2's message and the line (and column, from
// 1; 0 when unknown) it stopped at.
class EXmlParseError : public Exception {
public:
    EXmlParseError(const QString& reason, int line, int column = 0, const QString& rawReason = {});
    const char* className() const override { return "EXmlParseError"; }
    const QString& reason() const { return reason_; }
    // libxml2's message as it came, with its closing line feed.
    const QString& rawReason() const { return rawReason_; }
    int line() const { return line_; }
    int column() const { return column_; }

private:
    QString reason_;
    QString rawReason_;
    int line_;
    int column_;
};

class XmlDocument {
public:
    // Parses a text; any encoding declaration inside it is ignored (the text is UTF-8 here).
    explicit XmlDocument(const QString& text);
    // Parses bytes as they would lie in a file: a declared encoding is honoured.
    explicit XmlDocument(const QByteArray& bytes);
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    xmlDoc* doc() const { return doc_; }
    xmlNode* documentElement() const;

private:
    void parse(const QByteArray& bytes, const char* encoding);

    xmlDoc* doc_ = nullptr;
};

} // namespace platform
