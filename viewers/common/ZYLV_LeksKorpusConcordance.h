#pragma once
// A corpus server's concordance reply, parsed and kept: the header and the lines read
// their values from their nodes when asked.
//
// <concordance><concheader><searchstr/><searchsystem/></concheader>
//   <concline><leftcontext/><searched/><rightcontext/><info><ref/><textid/></info></concline>...
// </concordance>

#include "platform/Exception.h"
#include "platform/TextBuffers.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace platform { class XmlDocument; }
typedef struct _xmlNode xmlNode;

// A reply that is not XML, with the parser's reason, the line at fault and where.
class EZylDomParserError : public platform::Exception {
public:
    using Exception::Exception;
    const char* className() const override { return "EZylDomParserError"; }
};

class TZylLeksConcordanceHeader {
public:
    explicit TZylLeksConcordanceHeader(xmlNode* node = nullptr) : node_(node) {}
    QString SearchStr() const;
    QString SearchSystem() const;

private:
    xmlNode* node_;
};

// A line's texts are cut from the concordance's shared buffers.
class TZylLeksConcordanceLine {
public:
    TZylLeksConcordanceLine(xmlNode* node, platform::TextBuffers* texts) : node_(node), texts_(texts) {}
    QString LeftContext() const;
    QString Searched() const;
    QString RightContext() const;
    QString Ref() const;
    // -1 without info/textid; EConvertError when it is not an integer.
    int TextId() const;

private:
    xmlNode* node_;
    platform::TextBuffers* texts_;
};

class TZylLeksConcordance {
public:
    TZylLeksConcordance();
    ~TZylLeksConcordance();

    // Replaces what was loaded; EZylDomParserError when the reply is not XML (then it
    // holds nothing).
    void Load(const QByteArray& reply);
    void Clear();

    const TZylLeksConcordanceHeader& Header() const { return header_; }
    int LineCount() const { return int(lines_.size()); }
    const TZylLeksConcordanceLine& Line(int index) const { return lines_.at(size_t(index)); }

private:
    std::unique_ptr<platform::XmlDocument> doc_;
    // The lines' texts: tens of thousands of short texts in few allocations, so a result
    // is made and freed without a small block per text.
    platform::TextBuffers texts_;
    TZylLeksConcordanceHeader header_;
    std::vector<TZylLeksConcordanceLine> lines_;
};
