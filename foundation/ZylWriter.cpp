/*
 * Appends bytes to a linked chain of fixed-size chunks and copies them out as one string or into a
 * mapped file. The write position is shared state: current_ is the chunk being filled, fullChunks_
 * counts the chunks before it and position_ is the number of bytes used in it. Chunks after
 * current_ may hold leftovers of an earlier document and wait for reuse, so reading stops at the
 * position and not at the chain's end. The indenting writer adds a ready-made prefix that it keeps
 * in step with its level.
 */
#include "foundation/ZylWriter.h"

#include "foundation/L1CharSet.h"
#include "foundation/L1MemoryMappedFile.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>

namespace {
constexpr qsizetype chunkSize = TzylByteCollectorChunk::Capacity;
}

TzylWriter::TzylWriter() : head_(new TzylByteCollectorChunk), current_(head_) {}

TzylWriter::~TzylWriter() {
    while (head_) {
        TzylByteCollectorChunk* next = head_->Next;
        delete head_;
        head_ = next;
    }
}

bool TzylWriter::queryInterface(const zyl::Guid& iid, void** out) {
    return zyl::answerInterfaces<IzylWriter>(this, iid, out) || InterfacedObject::queryInterface(iid, out);
}

QByteArray TzylWriter::AsString() {
    QByteArray result(Size(), Qt::Uninitialized);
    char* to = result.data();
    const TzylByteCollectorChunk* chunk = head_;
    for (qsizetype i = 0; i < fullChunks_; ++i, chunk = chunk->Next, to += chunkSize)
        std::memcpy(to, chunk->Buffer, chunkSize);
    std::memcpy(to, chunk->Buffer, size_t(position_));
    return result;
}

qsizetype TzylWriter::Size() { return fullChunks_ * chunkSize + position_; }

void TzylWriter::WriteBuffer(const void* source, qsizetype count) {
    auto from = static_cast<const char*>(source);
    while (count > 0) {
        // A full chunk stays current until another byte arrives: after exactly 8192 bytes
        // position_ is 8192 and fullChunks_ still 0, and the next byte moves on.
        if (position_ == chunkSize) {
            // A chunk left over from before a Reset or TrimRight is reused. A new one needs its
            // Previous link because TrimRight walks backwards.
            if (!current_->Next) {
                current_->Next = new TzylByteCollectorChunk;
                current_->Next->Previous = current_;
            }
            current_ = current_->Next;
            ++fullChunks_;
            position_ = 0;
        }
        // With position_ at 8000, a write of 500 bytes puts 192 here and the other 308 in the next
        // chunk.
        const qsizetype n = qMin(count, chunkSize - position_);
        std::memcpy(current_->Buffer + position_, from, size_t(n));
        position_ += n;
        from += n;
        count -= n;
    }
}

void TzylWriter::Write(const QByteArray& s) { WriteBuffer(s.constData(), s.size()); }

void TzylWriter::SaveToFile(const QString& fileName) {
    const qsizetype size = Size();
    if (size == 0)
        return;
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    TL1MemoryMappedFile file(fileName, true, size, TL1MemoryMappedFile::TOpenMode::Create);
    uchar* to = file.Memory();
    const TzylByteCollectorChunk* chunk = head_;
    for (qsizetype i = 0; i < fullChunks_; ++i, chunk = chunk->Next, to += chunkSize)
        std::memcpy(to, chunk->Buffer, chunkSize);
    std::memcpy(to, chunk->Buffer, size_t(position_));
}

qsizetype TzylWriter::TrimRight(const TCharSet& chars) {
    qsizetype removed = 0;
    for (;;) {
        if (position_ == 0) {
            if (fullChunks_ == 0)
                break;
            // Step back so the previous chunk's last byte can be looked at.
            current_ = current_->Previous;
            --fullChunks_;
            position_ = chunkSize;
        }
        const uchar last = uchar(current_->Buffer[position_ - 1]);
        if (!chars.contains(QChar(last)))
            break;
        --position_;
        ++removed;
    }
    return removed;
}

void TzylWriter::Clear() {
    TzylByteCollectorChunk* chunk = head_->Next;
    while (chunk) {
        TzylByteCollectorChunk* next = chunk->Next;
        delete chunk;
        chunk = next;
    }
    head_->Next = nullptr;
    // Reset is virtual, so clearing an indenting writer also returns its level to 0.
    Reset();
}

void TzylWriter::Reset() {
    current_ = head_;
    fullChunks_ = 0;
    position_ = 0;
}

int TzylWriter::ChunkCount() const {
    int n = 0;
    for (const TzylByteCollectorChunk* c = head_; c; c = c->Next)
        ++n;
    return n;
}

void TzylWriterWithIndentHandling::SetIndentString(const QByteArray& unit) {
    unit_ = unit;
    // Rebuilt for the current level, because Outdent chops one unit_ per level and would cut
    // wrongly if an older unit were still in the prefix.
    indent_ = unit_.repeated(level_);
}

void TzylWriterWithIndentHandling::Indent() {
    ++level_;
    indent_ += unit_;
}

void TzylWriterWithIndentHandling::Outdent() {
    --level_;
    if (level_ >= 0) {
        indent_.chop(unit_.size());
    } else {
        level_ = 0;
        indent_.clear();
    }
}

void TzylWriterWithIndentHandling::WriteLine(const QByteArray& text) {
    Write(indent_ + text + QByteArrayLiteral("\r\n"));
}

void TzylWriterWithIndentHandling::WriteIndented(const QByteArray& text) { Write(indent_ + text); }

void TzylWriterWithIndentHandling::Reset() {
    TzylWriter::Reset();
    level_ = 0;
    // The unit itself is kept for the next document.
    indent_.clear();
}

bool TzylWriterWithIndentHandlingImp::queryInterface(const zyl::Guid& iid, void** out) {
    return zyl::answerInterfaces<IzylWriterWithIndentHandling>(this, iid, out) || TzylWriter::queryInterface(iid, out);
}
