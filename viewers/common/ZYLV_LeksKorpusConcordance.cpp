/*
 * Turns a corpus server's XML reply into a header and lines that look up their texts in the parsed
 * document on demand. Load parses the reply and wraps each "concline" element in a small object
 * that holds only its node and a pointer to the shared text buffers. Those objects point into doc_
 * and texts_, so a reference got from Line or Header must not be used across a later Load or
 * Clear.
 */
#include "viewers/common/ZYLV_LeksKorpusConcordance.h"

#include "foundation/ZylIntegerConversion.h"
#include "platform/XmlDocument.h"

#include <libxml/tree.h>

#include <limits>

namespace {

// A null parent gives null, so lookups can be chained: without "info", child(child(node_, "info"),
// "ref") is null and textOf makes it "".
xmlNode* child(xmlNode* parent, const char* name)
{
    for (xmlNode* n = parent ? parent->children : nullptr; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, BAD_CAST name) == 0)
            return n;
    return nullptr;
}

QString textOfUtf8(const xmlChar* content, platform::TextBuffers* texts)
{
    const char* utf8 = reinterpret_cast<const char*>(content);
    return texts ? texts->text(QByteArrayView(utf8)) : QString::fromUtf8(utf8);
}

// The text content of the element, cut from the buffers when given; "" when it is missing.
QString textOf(xmlNode* node, platform::TextBuffers* texts = nullptr)
{
    if (!node)
        return {};
    // Nearly always one text node: read in place, without the copy the general path makes.
    if (xmlNode* only = node->children; only && !only->next && only->type == XML_TEXT_NODE)
        return textOfUtf8(only->content, texts);
    // libxml2 allocates this copy, so it is freed here once the text has been decoded from it.
    xmlChar* content = xmlNodeGetContent(node);
    const QString text = textOfUtf8(content, texts);
    xmlFree(content);
    return text;
}

// The character offset of a line and column (both from 1) in the text.
int offsetOf(const QString& text, int line, int column)
{
    qsizetype start = 0;
    for (int l = 1; l < line && start >= 0; ++l) {
        start = text.indexOf(QLatin1Char('\n'), start);
        if (start >= 0)
            ++start;
    }
    return start < 0 ? int(text.size()) : int(start) + qMax(column - 1, 0);
}

} // namespace

QString TZylLeksConcordanceHeader::SearchStr() const { return textOf(child(node_, "searchstr")); }
QString TZylLeksConcordanceHeader::SearchSystem() const { return textOf(child(node_, "searchsystem")); }

QString TZylLeksConcordanceLine::LeftContext() const { return textOf(child(node_, "leftcontext"), texts_); }
QString TZylLeksConcordanceLine::Searched() const { return textOf(child(node_, "searched"), texts_); }
QString TZylLeksConcordanceLine::RightContext() const { return textOf(child(node_, "rightcontext"), texts_); }
QString TZylLeksConcordanceLine::Ref() const { return textOf(child(child(node_, "info"), "ref"), texts_); }

int TZylLeksConcordanceLine::TextId() const
{
    xmlNode* id = child(child(node_, "info"), "textid");
    if (!id)
        return -1;
    // Nearly always a plain number in one text node: read from its bytes, no text made per
    // line. Anything else takes the general way, with its error.
    if (xmlNode* only = id->children; only && !only->next && only->type == XML_TEXT_NODE) {
        bool ok = false;
        const qlonglong n = QByteArrayView(reinterpret_cast<const char*>(only->content)).trimmed().toLongLong(&ok);
        // A number such as 3000000000 fits the 64-bit parse but not an int, so it falls through to
        // ZylStrToInt instead of being cut short.
        if (ok && n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
            return int(n);
    }
    return ZylStrToInt(textOf(id));
}

TZylLeksConcordance::TZylLeksConcordance() = default;
TZylLeksConcordance::~TZylLeksConcordance() = default;

void TZylLeksConcordance::Clear()
{
    // Lines and header hold nodes of doc_, so they are dropped before the document is.
    lines_.clear();
    header_ = TZylLeksConcordanceHeader();
    doc_.reset();
    texts_.clear();
}

void TZylLeksConcordance::Load(const QByteArray& reply)
{
    // Emptied before parsing, so a reply that fails to parse leaves no lines of the previous one.
    Clear();
    try {
        doc_ = std::make_unique<platform::XmlDocument>(reply);
    } catch (const platform::EXmlParseError& e) {
        const QString text = QString::fromUtf8(reply);
        const QString sourceLine = text.section(QLatin1Char('\n'), e.line() - 1, e.line() - 1);
        throw EZylDomParserError(
            QStringLiteral("XMLDOMParseError: %1Sourcetext [%2] at line [%3], position [%4], (file position [%5])")
                .arg(e.rawReason(), sourceLine)
                .arg(e.line())
                .arg(e.column())
                .arg(offsetOf(text, e.line(), e.column())));
    }
    xmlNode* root = doc_->documentElement();
    // Well-formed XML with another root is no error: it leaves an empty header and no lines.
    if (!root || xmlStrcmp(root->name, BAD_CAST "concordance") != 0)
        return;
    header_ = TZylLeksConcordanceHeader(child(root, "concheader"));
    for (xmlNode* n = root->children; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, BAD_CAST "concline") == 0)
            lines_.emplace_back(n, &texts_);
}
