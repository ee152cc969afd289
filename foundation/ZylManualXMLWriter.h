#pragma once
// A hand-steered XML writer: the caller says, item by item, where line breaks go.
// Stored queries and layouts are compared as exact text, so the output must not change.

#include "foundation/ZylWriter.h"

#include <QByteArrayList>

// "before" asks for a line break before the item, "after" for one before the next item.
class IZylManualXMLWriter : public virtual IzylWriterWithIndentHandling {
public:
    ZYL_INTERFACE_ID("{0A442583-7D94-11D4-87DF-00500440EA8A}")
    virtual void XMLDeclaration() = 0;
    virtual void DocType(const QByteArray& text) = 0;
    virtual void ProcessingInstruction(const QByteArray& target, const QByteArray& data) = 0;
    virtual void Comment(const QByteArray& text) = 0;
    virtual void StartElementWithAttributes(const QByteArray& name, const QByteArrayList& attributeNameAndValues,
                                            bool before, bool after) = 0;
    virtual void StartElement(const QByteArray& name, bool before, bool after) = 0;
    // Leaves the tag open for Attribute calls; CloseStartTag ends it.
    virtual void OpenStartTag(const QByteArray& name, bool before, bool after) = 0;
    virtual void CloseStartTag(bool empty) = 0;
    virtual void EmptyElementWithAttributes(const QByteArray& name, const QByteArrayList& attributeNameAndValues,
                                            bool before, bool after) = 0;
    virtual void EmptyElement(const QByteArray& name, bool before, bool after) = 0;
    virtual void EndElement(const QByteArray& name, bool before, bool after) = 0;
    virtual void SimpleElement(const QByteArray& name, const QByteArray& text, bool before, bool after) = 0;
    // Names and values alternately; pairs with an empty value are left out.
    virtual void Attributes(const QByteArrayList& attributeNameAndValues) = 0;
    virtual void Attribute(const QByteArray& name, const QByteArray& value) = 0;
    // Character data as given: callers pass text that is already escaped.
    virtual void Text(const QByteArray& text) = 0;
    virtual void CDATA(const QByteArray& text) = 0;
};

class TZylManualXMLWriter : public TzylWriterWithIndentHandlingImp, public virtual IZylManualXMLWriter {
public:
    bool queryInterface(const zyl::Guid& iid, void** out) override;

    void XMLDeclaration() override;
    void DocType(const QByteArray& text) override;
    void ProcessingInstruction(const QByteArray& target, const QByteArray& data) override;
    void Comment(const QByteArray& text) override;
    void StartElementWithAttributes(const QByteArray& name, const QByteArrayList& attributeNameAndValues,
                                    bool before, bool after) override;
    void StartElement(const QByteArray& name, bool before, bool after) override;
    void OpenStartTag(const QByteArray& name, bool before, bool after) override;
    void CloseStartTag(bool empty) override;
    void EmptyElementWithAttributes(const QByteArray& name, const QByteArrayList& attributeNameAndValues,
                                    bool before, bool after) override;
    void EmptyElement(const QByteArray& name, bool before, bool after) override;
    void EndElement(const QByteArray& name, bool before, bool after) override;
    void SimpleElement(const QByteArray& name, const QByteArray& text, bool before, bool after) override;
    void Attributes(const QByteArrayList& attributeNameAndValues) override;
    void Attribute(const QByteArray& name, const QByteArray& value) override;
    void Text(const QByteArray& text) override;
    void CDATA(const QByteArray& text) override;
    void Reset() override;

private:
    // The line step of structural items: a break (with indent) when asked or pending.
    void newLine(bool before, bool after);
    void lineBreakIfPending();

    bool breakPending_ = false;
    // Set by the first line step, not by writing: the first item never starts a line.
    bool started_ = false;
};

// The value in quotes for an attribute: double quotes unless the value holds one, then
// apostrophes, and with both, double quotes and "&quot;". "&" and "<" are escaped so
// that any value reads back as written.
QByteArray QuoteAttributeValue(const QByteArray& value);
