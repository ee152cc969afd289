/*
 * Writes XML as bytes, item by item, breaking lines only where the caller asks for it. Structural
 * items pass through newLine, which writes the break an item wants before itself or the one its
 * predecessor left owing in breakPending_; the markup then goes out through the inherited Write.
 * Indent and Outdent set the level the next break uses, so a start tag that is not closed as empty
 * needs its EndElement. Reset readies the writer for another document.
 */
#include "foundation/ZylManualXMLWriter.h"

#include "foundation/ZYL_Errors.h"

namespace {
const QByteArray kCrLfBytes = QByteArrayLiteral("\r\n");
}

QByteArray QuoteAttributeValue(const QByteArray& value) {
    // "&" is replaced first, or the one in "&lt;" would be escaped again. The value a<"b" comes
    // out in apostrophes as 'a&lt;"b"', since it holds double quotes but no apostrophe.
    QByteArray escaped = value;
    escaped.replace('&', "&amp;").replace('<', "&lt;");
    if (!escaped.contains('"'))
        return '"' + escaped + '"';
    if (!escaped.contains('\''))
        return '\'' + escaped + '\'';
    return '"' + escaped.replace('"', "&quot;") + '"';
}

bool TZylManualXMLWriter::queryInterface(const zyl::Guid& iid, void** out) {
    // The base is asked only when the own interface does not match, so a successful request is
    // counted once.
    return zyl::answerInterfaces<IZylManualXMLWriter>(this, iid, out)
        || TzylWriterWithIndentHandlingImp::queryInterface(iid, out);
}

void TZylManualXMLWriter::newLine(bool before, bool after) {
    // StartElement("a", true, true) as the first item only sets started_ and leaves a break owing;
    // StartElement("b", false, false) then gets a line of its own although it asked for none.
    if (before || breakPending_) {
        if (started_)
            Write(kCrLfBytes + CurrentIndent());
        else
            started_ = true;
    }
    breakPending_ = after;
}

void TZylManualXMLWriter::lineBreakIfPending() {
    if (!breakPending_)
        return;
    if (started_)
        Write(kCrLfBytes + CurrentIndent());
    else
        started_ = true;
}

void TZylManualXMLWriter::XMLDeclaration() {
    lineBreakIfPending();
    Write(QByteArrayLiteral("<?xml version=\"1.0\"?>"));
    breakPending_ = true;
    // Without a pending break the line step above leaves started_ false, and the next item would
    // then only set it instead of breaking after the declaration.
    started_ = true;
}

void TZylManualXMLWriter::DocType(const QByteArray& text) {
    lineBreakIfPending();
    Write("<!DOCTYPE " + text + '>');
    breakPending_ = true;
    started_ = true;
}

void TZylManualXMLWriter::ProcessingInstruction(const QByteArray& target, const QByteArray& data) {
    // No line step here: the instruction stays on the current line, and a pending break waits for
    // a later item.
    Write("<?" + target + ' ' + data + "?>");
}

void TZylManualXMLWriter::Comment(const QByteArray& text) { Write("<!--" + text + "-->"); }

void TZylManualXMLWriter::StartElementWithAttributes(const QByteArray& name, const QByteArrayList& attributeNameAndValues,
                                                     bool before, bool after) {
    newLine(before, after);
    Write('<' + name);
    Attributes(attributeNameAndValues);
    Write(QByteArrayLiteral(">"));
    Indent();
}

void TZylManualXMLWriter::StartElement(const QByteArray& name, bool before, bool after) {
    newLine(before, after);
    Write('<' + name + '>');
    Indent();
}

void TZylManualXMLWriter::OpenStartTag(const QByteArray& name, bool before, bool after) {
    newLine(before, after);
    // Not indented yet: CloseStartTag does that, and only for an element with content, because an
    // empty one gets no EndElement to undo it.
    Write('<' + name);
}

void TZylManualXMLWriter::CloseStartTag(bool empty) {
    if (empty) {
        Write(QByteArrayLiteral("/>"));
        return;
    }
    Write(QByteArrayLiteral(">"));
    Indent();
}

void TZylManualXMLWriter::EmptyElementWithAttributes(const QByteArray& name, const QByteArrayList& attributeNameAndValues,
                                                     bool before, bool after) {
    newLine(before, after);
    Write('<' + name);
    Attributes(attributeNameAndValues);
    Write(QByteArrayLiteral("/>"));
}

void TZylManualXMLWriter::EmptyElement(const QByteArray& name, bool before, bool after) {
    newLine(before, after);
    Write('<' + name + "/>");
}

void TZylManualXMLWriter::EndElement(const QByteArray& name, bool before, bool after) {
    // Outdent comes before the line step, as newLine reads the indent when it writes the break.
    Outdent();
    newLine(before, after);
    Write("</" + name + '>');
}

void TZylManualXMLWriter::SimpleElement(const QByteArray& name, const QByteArray& text, bool before, bool after) {
    newLine(before, after);
    // The text goes out as given, so it must already be escaped.
    Write('<' + name + '>' + text + "</" + name + '>');
}

void TZylManualXMLWriter::Attributes(const QByteArrayList& attributeNameAndValues) {
    // The loop below reads i + 1, which only an even size keeps within the list.
    if (attributeNameAndValues.size() % 2 != 0)
        ZylInternalError(QStringLiteral("AttributeNameAndValues must have an even number of elements/strings."),
                         QStringLiteral("ZylManualXMLWriter.Attributes"));
    ZYL_ASSERT(attributeNameAndValues.size() <= 100);
    for (qsizetype i = 0; i < attributeNameAndValues.size(); i += 2)
        Attribute(attributeNameAndValues.at(i), attributeNameAndValues.at(i + 1));
}

void TZylManualXMLWriter::Attribute(const QByteArray& name, const QByteArray& value) {
    if (!value.isEmpty())
        Write(' ' + name + '=' + QuoteAttributeValue(value));
}

void TZylManualXMLWriter::Text(const QByteArray& text) {
    // A lone blank between inline elements must not start a line.
    if (text == " ") {
        // A pending break stays owing for the item after the blank.
        Write(text);
        return;
    }
    if (breakPending_) {
        // Unlike newLine this writes no indent, which would become part of the character data.
        if (started_)
            Write(kCrLfBytes);
        else
            started_ = true;
        breakPending_ = false;
    }
    Write(text);
}

void TZylManualXMLWriter::CDATA(const QByteArray& text) {
    lineBreakIfPending();
    Write("<![CDATA[" + text + "]]>");
}

void TZylManualXMLWriter::Reset() {
    TzylWriterWithIndentHandlingImp::Reset();
    breakPending_ = false;
    started_ = false;
}
