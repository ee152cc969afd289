#pragma once
// Writers that collect a document from many small pieces. Bytes go into a chain of
// fixed chunks, so appending never moves what is written; the result comes out as one
// string or goes straight into a file. Strings are 8-bit and stored unchanged.

#include "foundation/ZylInterface.h"

#include <QByteArray>
#include <QString>

class TCharSet;

class IzylWriter : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{D53F06A1-655F-11D3-966A-000000000000}")
    virtual QByteArray AsString() = 0;
    virtual qsizetype Size() = 0;
    virtual void WriteBuffer(const void* source, qsizetype count) = 0;
    virtual void Write(const QByteArray& s) = 0;
    // Nothing is written, and no file made, while the writer is empty.
    virtual void SaveToFile(const QString& fileName) = 0;
    // Drops the trailing bytes that are all in the set; answers how many went.
    virtual qsizetype TrimRight(const TCharSet& chars) = 0;
    // Frees the chunks after the first, then resets.
    virtual void Clear() = 0;
    // Empties the writer and keeps its chunks for the next document.
    virtual void Reset() = 0;
};

class IzylWriterWithIndentHandling : public virtual IzylWriter {
public:
    ZYL_INTERFACE_ID("{4712C731-DC15-11D3-9745-0080ADC83DCD}")
    virtual QByteArray GetIndentString() = 0;
    virtual void SetIndentString(const QByteArray& unit) = 0;
    virtual void Indent() = 0;
    virtual void Outdent() = 0;
    // Writes the current indent, the text and CR LF.
    virtual void WriteLine(const QByteArray& text) = 0;
    virtual void WriteIndented(const QByteArray& text) = 0;
};

struct TzylByteCollectorChunk {
    static constexpr qsizetype Capacity = 8192;
    char Buffer[Capacity];
    TzylByteCollectorChunk* Next = nullptr;
    TzylByteCollectorChunk* Previous = nullptr;
};

class TzylWriter : public zyl::InterfacedObject, public virtual IzylWriter {
public:
    TzylWriter();
    ~TzylWriter() override;
    TzylWriter(const TzylWriter&) = delete;
    TzylWriter& operator=(const TzylWriter&) = delete;

    bool queryInterface(const zyl::Guid& iid, void** out) override;

    QByteArray AsString() override;
    qsizetype Size() override;
    void WriteBuffer(const void* source, qsizetype count) override;
    void Write(const QByteArray& s) override;
    void SaveToFile(const QString& fileName) override;
    qsizetype TrimRight(const TCharSet& chars) override;
    void Clear() override;
    void Reset() override;

    // Chunks allocated, used or kept for reuse.
    int ChunkCount() const;

private:
    TzylByteCollectorChunk* head_;
    TzylByteCollectorChunk* current_;
    qsizetype fullChunks_ = 0;
    qsizetype position_ = 0;
};

// Adds a current indent: the unit (three blanks unless set) once per level.
class TzylWriterWithIndentHandling : public TzylWriter, public virtual IzylWriterWithIndentHandling {
public:
    QByteArray GetIndentString() override { return unit_; }
    void SetIndentString(const QByteArray& unit) override;
    void Indent() override;
    // Never below level 0.
    void Outdent() override;
    void WriteLine(const QByteArray& text) override;
    void WriteIndented(const QByteArray& text) override;
    void Reset() override;

    int IndentLevel() const { return level_; }
    const QByteArray& CurrentIndent() const { return indent_; }

private:
    int level_ = 0;
    QByteArray unit_ = QByteArrayLiteral("   ");
    QByteArray indent_;
};

// The indenting writer as its interface hands it out.
class TzylWriterWithIndentHandlingImp : public TzylWriterWithIndentHandling {
public:
    bool queryInterface(const zyl::Guid& iid, void** out) override;
};
