// Pictures told by their content: format detection, the JFIF test, bitmaps from
// hexadecimal text, pictures from bytea values and tree-list cells.
#include "foundation/ZylGraphics.h"

#include "platform/Query.h"
#include "platform/Session.h"
#include "tests/support/TestSession.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QStandardItemModel>
#include <QVariant>

namespace {

// Round-trips one small image through several encodings and checks that pictures are recognised
// and loaded by their bytes. The image is encoded in memory, then handed on as a stream, as
// hexadecimal text, as a variant, as a model cell or as a database column, and whatever is loaded
// must equal the original pixel for pixel. Loaded images are converted to RGB32 first, because
// QImage's comparison also takes the pixel format into account and a decoder may choose another
// one.
QImage sample() {
    QImage image(5, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    // One blue pixel left of the centre column on red, so a mirrored image or swapped red and blue
    // channels would not compare equal.
    image.setPixel(1, 1, qRgb(0, 0, 255));
    return image;
}

QByteArray saved(const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(sample().save(&buffer, format)) << format;
    return bytes;
}

// Qt writes no GIF: the smallest one-pixel GIF89a by hand.
QByteArray gif() {
    static const unsigned char bytes[] = {
        'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF,
        0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0x02, 0x02, 0x44, 0x01, 0, 0x3B};
    // The size is passed explicitly because the data contains zero bytes, at which a plain C
    // string would end.
    return QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// Bytes with no picture signature: the format detection falls back to "bmp" for them, while
// loading them as a picture raises EGraphicError.
const QByteArray plainText("Dette er ingen bilde, bare vanlig tekst om ord og uttrykk.\n");

TEST(ZylGraphics, GraphicClassOfStreamByContentKeepsPosition) {
    struct Case { const char* name; QByteArray bytes; QByteArray format; };
    const Case cases[] = {
        {"png", saved("PNG"), "png"},
        {"jfif jpeg", saved("JPEG"), "jpeg"},
        {"bmp", saved("BMP"), "bmp"},
        {"gif", gif(), "gif"},
        {"tiff", saved("TIFF"), "tiff"},
        {"plain text", plainText, "bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = c.bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        EXPECT_EQ(GraphicClassOfStream(&buffer), c.format);
        // Detection must put the position back, so that a caller can go on to load the picture
        // from the same stream.
        EXPECT_EQ(buffer.pos(), 0);

        // The same through a read-only stream that does not own the bytes.
        TzylMemoryStreamReadOnly stream(c.bytes.constData(), c.bytes.size());
        EXPECT_EQ(GraphicClassOfStream(&stream), c.format);
        EXPECT_EQ(stream.pos(), 0);
    }
}

// Unlike the format detection, this check consumes what it reads: the position ends ten bytes
// further on, whether or not the header matched. With fewer than ten bytes left nothing is
// consumed, so the nine-byte case stays at 1.
TEST(ZylGraphics, IsJpegStreamNeedsTenBytesOfJfifHeader) {
    // The length is given because the fifth byte is zero and would otherwise end the array there.
    const QByteArray header("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10);
    // start is the position before the call and after the one expected behind it. With an extra
    // byte in front of the header, rewinding from 1 reads that byte first, so the answer is false
    // at position 10; without rewinding the header matches and the position is 11.
    struct Case { const char* name; QByteArray bytes; qint64 start; bool rewind; bool expected; qint64 after; };
    const Case cases[] = {
        {"header", header, 0, false, true, 10},
        {"jpeg saved by Qt", saved("JPEG"), 0, false, true, 10},
        {"header after rewind", QByteArray("x") + header, 1, true, false, 10},
        {"header at position", QByteArray("x") + header, 1, false, true, 11},
        {"nine bytes left", QByteArray("x") + header.left(9), 1, false, false, 1},
        {"png", saved("PNG"), 0, false, false, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TzylMemoryStreamReadOnly stream(c.bytes.constData(), c.bytes.size());
        stream.seek(c.start);
        EXPECT_EQ(IsJpegStream(&stream, c.rewind), c.expected);
        EXPECT_EQ(stream.pos(), c.after);
    }
}

TEST(ZylGraphics, ReadOnlyStreamWritesNothing) {
    QByteArray bytes("abc");
    TzylMemoryStreamReadOnly stream(bytes.constData(), bytes.size());
    // A refused write reports 0 bytes, not the -1 of an error, and leaves the position alone, so
    // the full content can still be read.
    EXPECT_EQ(stream.write("xyz", 3), 0);
    EXPECT_EQ(bytes, "abc");
    EXPECT_EQ(stream.readAll(), "abc");
}

TEST(ZylGraphics, BitmapFromHex) {
    const QByteArray bmp = saved("BMP");
    QImage bitmap;
    BitmapFromHex(QString::fromLatin1(bmp.toHex()), bitmap);
    EXPECT_EQ(bitmap.convertToFormat(QImage::Format_RGB32), sample());

    QImage odd;
    // Upper-case digits are accepted, and a lone digit at the end, half a byte, is ignored.
    BitmapFromHex(QString::fromLatin1(bmp.toHex().toUpper()) + "7", odd);
    EXPECT_EQ(odd.convertToFormat(QImage::Format_RGB32), sample());

    struct Bad { const char* name; QString text; };
    // Qt's own fromHex skips characters that are not hexadecimal digits, so the "zz" case shows
    // that bad text is refused and not silently shortened. A valid PNG is refused too, since only
    // bitmaps are accepted here.
    const Bad bad[] = {
        {"not hexadecimal", QString::fromLatin1(bmp.toHex()).replace(10, 2, "zz")},
        {"not a bitmap", QString::fromLatin1(saved("PNG").toHex())},
        {"empty", ""},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        QImage image;
        EXPECT_THROW(BitmapFromHex(b.text, image), EGraphicError);
    }
}

// There are three outcomes: a null value returns false and leaves the image null, readable bytes
// return true, and anything else raises EGraphicError.
TEST(ZylGraphics, LoadPictureFromLOB) {
    QImage picture;
    EXPECT_FALSE(LoadPictureFromLOB(QVariant(), picture));
    EXPECT_TRUE(picture.isNull());

    // JPEG is left out because its compression loses detail, so the pixels would not compare
    // equal.
    for (const char* format : {"PNG", "BMP", "TIFF"}) {
        SCOPED_TRACE(format);
        QImage loaded;
        ASSERT_TRUE(LoadPictureFromLOB(QVariant(saved(format)), loaded));
        EXPECT_EQ(loaded.convertToFormat(QImage::Format_RGB32), sample());
    }

    const QByteArray png = saved("PNG");
    // The empty array is a value and not null, so it raises an error where a null variant merely
    // returns false.
    for (const QByteArray& damaged : {png.left(png.size() / 2), QByteArray(""), plainText}) {
        SCOPED_TRACE(damaged.size());
        QImage image;
        try {
            LoadPictureFromLOB(QVariant(damaged), image);
            ADD_FAILURE() << "no error";
        } catch (const EGraphicError& e) {
            EXPECT_FALSE(e.message().isEmpty());
        }
    }
}

// An empty result stands for "no picture" and covers an empty byte array, a value of another type
// and an invalid index alike.
TEST(ZylGraphics, GraphicClassOfTreeListNode) {
    QStandardItemModel model(3, 1);
    model.setData(model.index(0, 0), saved("PNG"), Qt::EditRole);
    model.setData(model.index(1, 0), QByteArray(), Qt::EditRole);
    model.setData(model.index(2, 0), 42, Qt::EditRole);
    EXPECT_EQ(GraphicClassOfTreeListNode(model.index(0, 0)), "png");
    EXPECT_TRUE(GraphicClassOfTreeListNode(model.index(1, 0)).isEmpty());
    EXPECT_TRUE(GraphicClassOfTreeListNode(model.index(2, 0)).isEmpty());
    EXPECT_TRUE(GraphicClassOfTreeListNode(QModelIndex()).isEmpty());
}

// The picture as the database hands it out: a bytea column, and a NULL one.
TEST(ZylGraphics, LoadPictureFromByteaColumn) {
    const auto session = testsupport::connectedSession();
    platform::Query query;
    query.setSession(session.get());
    // The bytes travel to the server as a bound variable and come back as a column, so both
    // directions must preserve them.
    query.setSql("select :picture::bytea as picture, null::bytea as none");
    query.declareVariable("picture", platform::otBLOB);
    query.setVariable("picture", saved("PNG"));
    query.execute();
    ASSERT_FALSE(query.eof());

    QImage picture;
    ASSERT_TRUE(LoadPictureFromLOB(query.field("picture"), picture));
    EXPECT_EQ(picture.convertToFormat(QImage::Format_RGB32), sample());
    QImage untouched;
    EXPECT_FALSE(LoadPictureFromLOB(query.field("none"), untouched));
    EXPECT_TRUE(untouched.isNull());
}

} // namespace
