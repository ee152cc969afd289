/*
 * Packs the characters of many strings into shared, reference-counted buffers, sparing most short
 * texts an allocation. Both text() overloads reserve for the longest possible result, write in
 * place, then cut() claims only what was used.
 */
#include "platform/TextBuffers.h"

#include <QStringDecoder>
#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// Characters of a buffer: many short texts share one.
constexpr qsizetype kTextBufferChars = 32 * 1024;

} // namespace

char16_t* TextBuffers::reserve(qsizetype units) {
    const qsizetype needed = units + 1;
    // A text that does not fit leaves the old buffer's rest unused; 40000 units get a buffer of
    // 40001.
    if (needed > left_) {
        const qsizetype capacity = std::max(kTextBufferChars, needed);
        buffer_ = QString::DataPointer(QTypedArrayData<char16_t>::allocate(capacity));
        if (!buffer_.data()) qBadAlloc();
        left_ = capacity;
    }
    return buffer_.data() + buffer_.size;
}

QString TextBuffers::cut(char16_t* begin, qsizetype length) {
    begin[length] = u'\0';   // a QString's characters end in a NUL
    buffer_.size += length + 1;
    left_ -= length + 1;
    // The DataPointer built below takes over a reference without adding one, so the string's share
    // is counted here.
    buffer_.d_ptr()->ref();
    return QString(QString::DataPointer(buffer_.d_ptr(), begin, length));
}

QString TextBuffers::text(QByteArrayView utf8) {
    // UTF-16 never needs more units than UTF-8 bytes.
    char16_t* begin = reserve(utf8.size());
    static thread_local QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    char16_t* end = reinterpret_cast<char16_t*>(decoder.appendToBuffer(reinterpret_cast<QChar*>(begin), utf8));
    return cut(begin, end - begin);
}

QString TextBuffers::text(QStringView utf16) {
    char16_t* begin = reserve(utf16.size());
    if (!utf16.isEmpty()) std::memcpy(begin, utf16.utf16(), size_t(utf16.size()) * sizeof(char16_t));
    return cut(begin, utf16.size());
}

// Strings already cut keep their buffer alive through their own references.
void TextBuffers::clear() {
    buffer_ = QString::DataPointer();
    left_ = 0;
}

} // namespace platform
