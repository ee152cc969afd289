/*
 * Decodes pictures held in memory and tells their format from their leading bytes. The bytes of a
 * cell or database value are wrapped in a stream that copies nothing, so the byte array must
 * outlive the stream. Qt's readers are asked for the format first, with a fixed header comparison
 * as the fallback, and the answer picks the reader. Undecodable content ends in EGraphicError.
 */
#include "foundation/ZylGraphics.h"

#include "foundation/L1DebugWindow.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylBuiltInImage.h"

#include <QImage>
#include <QImageReader>
#include <QModelIndex>
#include <QVariant>

#include <cstring>

TzylMemoryStreamReadOnly::TzylMemoryStreamReadOnly(const char* data, qint64 size) {
    SetPointer(data, size);
}

void TzylMemoryStreamReadOnly::SetPointer(const char* data, qint64 size) {
    data_ = data;
    size_ = data ? size : 0;
    // QIODevice refuses to open while it is open, so the session on an earlier pointer is closed
    // first; opening again starts at position 0.
    close();
    // Open for writing too, so that a write reports 0 bytes rather than failing.
    open(QIODevice::ReadWrite);
}

qint64 TzylMemoryStreamReadOnly::readData(char* data, qint64 maxSize) {
    // With 10 bytes and position 8, a request for 4 copies 2.
    const qint64 n = qMin(maxSize, size_ - pos());
    if (n <= 0)
        return 0;
    std::memcpy(data, data_ + pos(), size_t(n));
    return n;
}

namespace {

int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

} // namespace

void BitmapFromHex(const QString& hex, QImage& bitmap) {
    L1DebugWindow().Print(hex);
    QByteArray bytes;
    bytes.reserve(hex.size() / 2);
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
        const int high = hexDigit(hex.at(i));
        const int low = hexDigit(hex.at(i + 1));
        if (high < 0 || low < 0)
            throw EGraphicError(QStringLiteral("Invalid hexadecimal bitmap text at position %1").arg(i + 1));
        // The pair "4D" gives 4 * 16 + 13 = 77.
        bytes.append(char(high * 16 + low));
    }
    bitmap = ZylReadBuiltInImage(bytes, "BMP");
    if (bitmap.isNull())
        throw EGraphicError(QStringLiteral("Bitmap image is not valid"));
}

bool IsJpegStream(QIODevice* stream, bool rewind) {
    ZYL_ASSERT(stream);
    static const char jfif[10] = {'\xFF', '\xD8', '\xFF', '\xE0', '\x00', '\x10', 'J', 'F', 'I', 'F'};
    if (rewind)
        stream->seek(0);
    // With fewer than ten bytes left nothing is read and the stream stays put.
    if (stream->size() - stream->pos() < qint64(sizeof jfif))
        return false;
    char head[sizeof jfif];
    if (stream->read(head, sizeof head) != qint64(sizeof head))
        return false;
    return std::memcmp(head, jfif, sizeof jfif) == 0;
}

QByteArray GraphicClassOfStream(QIODevice* stream) {
    ZYL_ASSERT(stream);
    const qint64 position = stream->pos();
    QByteArray format = QImageReader::imageFormat(stream);
    if (format.isEmpty())
        format = IsJpegStream(stream, true) ? QByteArrayLiteral("jpeg") : QByteArrayLiteral("bmp");
    // The fallback test rewinds and reads, so the caller's position is put back here.
    stream->seek(position);
    return format;
}

QByteArray GraphicClassOfTreeListNode(const QModelIndex& node) {
    const QVariant value = node.data(Qt::EditRole);
    QByteArray bytes;
    if (value.typeId() == QMetaType::QByteArray)
        bytes = value.toByteArray();
    else if (value.typeId() == QMetaType::QString)
        bytes = value.toString().toLatin1();   // an 8-bit string held as text, one byte a character
    if (bytes.isEmpty())
        return {};
    TzylMemoryStreamReadOnly stream(bytes.constData(), bytes.size());
    return GraphicClassOfStream(&stream);
}

bool LoadPictureFromLOB(const QVariant& lob, QImage& picture) {
    if (lob.isNull())
        return false;
    const QByteArray bytes = lob.toByteArray();
    TzylMemoryStreamReadOnly stream(bytes.constData(), bytes.size());
    // The format call leaves the stream at its start, so the reader decodes from the first byte.
    QImageReader reader(&stream, GraphicClassOfStream(&stream));
    QImage image = reader.read();
    if (image.isNull())
        throw EGraphicError(reader.errorString());
    // Assigned after the decode, so a failure leaves the caller's picture as it was.
    picture = image;
    return true;
}
