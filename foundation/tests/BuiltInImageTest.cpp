// Images of the formats Qt reads itself, read without Qt's image plugins: the pictures
// come back as written, data that is no such image gives a null image, and no plugin is
// loaded on the way (in a process of its own, which nothing else loaded plugins into);
// the plugins loaded ahead on a thread of their own.
#include "foundation/ZylBuiltInImage.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <link.h>

namespace {

QImage picture() {
    QImage image(7, 5, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 90));
    image.setPixelColor(3, 2, QColor(10, 220, 40));
    return image;
}

QByteArray written(const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(picture().save(&buffer, format));
    return bytes;
}

bool pluginLoaded() {
    bool found = false;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "/imageformats/"))
                *static_cast<bool*>(data) = true;
            return 0;
        },
        &found);
    return found;
}

TEST(BuiltInImage, ReadsPngAndBmpFromBytesAndFilesAndRefusesOtherData) {
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* format;
        bool valid;
    };
    const Case cases[] = {
        {"a PNG", written("PNG"), "png", true},
        {"a BMP", written("BMP"), "BMP", true},
        {"a PNG read as BMP", written("PNG"), "BMP", false},
        {"no picture", QByteArray("<artiklar/>"), "png", false},
        {"nothing", QByteArray(), "BMP", false},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QString::fromLatin1(c.name));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.bytes);
        out.close();
        for (const QImage& image : {ZylReadBuiltInImage(c.bytes, c.format), ZylReadBuiltInImage(file, c.format)}) {
            EXPECT_EQ(image.isNull(), !c.valid);
            if (c.valid) {
                EXPECT_EQ(image.convertToFormat(QImage::Format_RGB32), picture());
            }
        }
    }
}

// Made without Qt's writer, which asks the plugins too: a 1 x 1 PNG and a 2 x 1 BMP.
QByteArray pngOfOnePixel() {
    return QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==");
}

QByteArray bmpOfTwoPixels() {
    QByteArray bytes;
    const auto put = [&](quint32 value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.append(char((value >> (8 * i)) & 0xFF));
    };
    bytes.append("BM");
    put(62, 4);   // file size: headers and one row of two pixels, padded to 8 bytes
    put(0, 4);
    put(54, 4);   // where the pixels begin
    put(40, 4);   // the info header: 2 x 1, one plane, 24 bits, uncompressed
    put(2, 4);
    put(1, 4);
    put(1, 2);
    put(24, 2);
    put(0, 4);
    put(8, 4);
    put(2835, 4);
    put(2835, 4);
    put(0, 4);
    put(0, 4);
    bytes.append("\x00\x00\xFF\xFF\x00\x00\x00\x00", 8);   // red, blue (BGR), padding
    return bytes;
}

TEST(BuiltInImage, LoadsNoImagePlugin) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const QImage png = ZylReadBuiltInImage(pngOfOnePixel(), "png");
            const QImage bmp = ZylReadBuiltInImage(bmpOfTwoPixels(), "BMP");
            const bool read = png.size() == QSize(1, 1) && bmp.size() == QSize(2, 1)
                              && bmp.pixelColor(0, 0) == QColor(255, 0, 0) && bmp.pixelColor(1, 0) == QColor(0, 0, 255);
            std::_Exit(read && !pluginLoaded() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(BuiltInImage, LoadsThePluginsAheadWhenAsked) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const bool before = pluginLoaded();
            ZylLoadImagePluginsAhead().get();
            std::_Exit(!before && pluginLoaded() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
