#pragma once
// Pictures whose format is told by their content: database LOBs, grid cells, bitmaps
// kept as hexadecimal text. A graphic class is the Qt image format name ("png",
// "jpeg", "bmp", ...).

#include "platform/Exception.h"

#include <QByteArray>
#include <QIODevice>

class QImage;
class QModelIndex;
class QString;
class QVariant;

// Content that the picture reader cannot decode; the message is the reader's own.
class EGraphicError : public platform::Exception {
public:
    using Exception::Exception;
    const char* className() const override { return "EGraphicError"; }
};

// A read-only stream over memory that someone else owns and keeps alive. Writing to it
// writes nothing and reports 0 bytes written.
class TzylMemoryStreamReadOnly : public QIODevice {
public:
    TzylMemoryStreamReadOnly(const char* data, qint64 size);
    void SetPointer(const char* data, qint64 size);

    bool isSequential() const override { return false; }
    qint64 size() const override { return size_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return 0; }

private:
    const char* data_ = nullptr;
    qint64 size_ = 0;
};

// Loads a bitmap file given as hexadecimal text (two characters a byte; an odd last
// character is ignored). A character pair that is not hexadecimal, or bytes that are
// no bitmap, raise EGraphicError.
void BitmapFromHex(const QString& hex, QImage& bitmap);

// Whether the next ten bytes (from the start when rewind is set) are a JPEG file with a
// JFIF header. Leaves the stream after the bytes read.
bool IsJpegStream(QIODevice* stream, bool rewind);

// The format that recognises the stream's content; "jpeg" for a JFIF header no reader
// claims, "bmp" for anything else. The stream's position is kept.
QByteArray GraphicClassOfStream(QIODevice* stream);

// The graphic class of the bytes held in a tree-list cell (its edit value); empty when
// the cell holds no bytes.
QByteArray GraphicClassOfTreeListNode(const QModelIndex& node);

// Loads a picture from a bytea value; false for a null value. Content that cannot be
// decoded (an empty value too) raises EGraphicError.
bool LoadPictureFromLOB(const QVariant& lob, QImage& picture);
