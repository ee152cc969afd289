// The TIFF writer: every choice of colours with every compression the windows offer, read
// back by libtiff (what the file says) and by QImage (what a reader sees).
#include "platform/Exception.h"
#include "platform/TiffWriter.h"

#include <QBuffer>
#include <QSet>
#include <QTemporaryFile>
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cmath>

namespace {

using namespace platform;

// Checks writeTiff by writing small generated pictures and reading them back. Each ColourCase is
// crossed with each CompressionCase in TiffWriterCases, which compares the tags through libtiff
// and then sampled pixels through QImage. The remaining tests write to a buffer or temporary file
// and cover the grey levels kept, refused input, the device's position and the picture's own
// resolution, and palettes with row reports.
struct ColourCase {
    const char* name;
    // 0 asks for full colour, which is expected as three samples of eight bits; other values are
    // the number of levels to keep.
    int colours;
    // The smallest of 1, 2, 4 or 8 bits that can number the levels: 8 levels need three bits and
    // so take 4, 32 need five and take 8.
    int bits;
    int samples;
    int photometric;
};

struct CompressionCase {
    const char* name;
    TiffCompression compression;
    // The expected compression tag. Both Group 3 variants share one value, so only the Group 3
    // options tag tells them apart.
    int libtiff;
};

const ColourCase colourCases[] = {
    {"SvartKvitt", 2, 1, 1, PHOTOMETRIC_MINISWHITE}, {"Fargar4", 4, 2, 1, PHOTOMETRIC_MINISBLACK},
    {"Fargar8", 8, 4, 1, PHOTOMETRIC_MINISBLACK},    {"Fargar16", 16, 4, 1, PHOTOMETRIC_MINISBLACK},
    {"Fargar32", 32, 8, 1, PHOTOMETRIC_MINISBLACK},  {"Fargar64", 64, 8, 1, PHOTOMETRIC_MINISBLACK},
    {"Fargar128", 128, 8, 1, PHOTOMETRIC_MINISBLACK}, {"Fargar256", 256, 8, 1, PHOTOMETRIC_MINISBLACK},
    {"Tusenvis", 0, 8, 3, PHOTOMETRIC_RGB},
};

const CompressionCase compressionCases[] = {
    {"Ukomprimert", TiffCompression::None, COMPRESSION_NONE},
    {"Huffman", TiffCompression::Huffman, COMPRESSION_CCITTRLE},
    {"Gruppe3", TiffCompression::Group3, COMPRESSION_CCITTFAX3},
    {"Gruppe3ToD", TiffCompression::Group3TwoD, COMPRESSION_CCITTFAX3},
    {"Gruppe4", TiffCompression::Group4, COMPRESSION_CCITTFAX4},
    {"Packbits", TiffCompression::PackBits, COMPRESSION_PACKBITS},
};

// A colour picture whose grey runs through every level left to right, an odd width so
// packed rows end inside a byte.
QImage gradient() {
    // At one bit a pixel, 257 pixels fill 32 bytes and one bit of the 33rd; at four bits they end
    // halfway through the 129th byte.
    QImage image(257, 9, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Column 256 would overflow a byte, so it repeats 255.
            const int v = std::min(x, 255);
            // Only the top row is pure grey. Lower rows add y to green, so pixel (10, 5) is (10,
            // 15, 10) and a full-colour file that lost its colour would be noticed.
            image.setPixel(x, y, y == 0 ? qRgb(v, v, v) : qRgb(v, std::min(v + y, 255), v));
        }
    return image;
}

class TiffWriterCases : public ::testing::TestWithParam<std::tuple<ColourCase, CompressionCase>> {};

TEST_P(TiffWriterCases, ReadsBackAsWritten) {
    const auto& [colour, compression] = GetParam();
    const QImage source = gradient();
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    // The two resolutions differ so that swapping the axes would fail the tag checks.
    const TiffOptions options{colour.colours, compression.compression, 150, 100, QStringLiteral("Setel nr 7")};
    const bool ccitt = compression.libtiff == COMPRESSION_CCITTRLE || compression.libtiff == COMPRESSION_CCITTFAX3
                       || compression.libtiff == COMPRESSION_CCITTFAX4;
    // The CCITT methods encode only black and white, so with any other colour choice the writer
    // must throw, and there is no file left to read back.
    if (ccitt && colour.bits != 1) {
        EXPECT_THROW(writeTiff(source, &file, options), Exception);
        return;
    }
    writeTiff(source, &file, options);
    // Closing flushes what QFile still buffers before libtiff opens the file by name; the file
    // itself stays until the QTemporaryFile is destroyed.
    file.close();

    TIFF* tiff = TIFFOpen(file.fileName().toLocal8Bit().constData(), "r");
    ASSERT_NE(tiff, nullptr);
    // TIFFGetField is variadic and writes through these pointers unchecked, so each type must
    // match its tag: 16 bits for these, float for the resolutions. Starting from zero keeps an
    // absent tag from passing on leftover memory.
    uint16_t bits = 0, samples = 0, photometric = 0, compressionTag = 0, unit = 0;
    float xres = 0, yres = 0;
    char* name = nullptr;
    uint32_t group3 = 0;
    TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compressionTag);
    TIFFGetField(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
    TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &xres);
    TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &yres);
    TIFFGetField(tiff, TIFFTAG_DOCUMENTNAME, &name);
    const bool hasGroup3 = TIFFGetField(tiff, TIFFTAG_GROUP3OPTIONS, &group3);
    EXPECT_EQ(bits, colour.bits);
    EXPECT_EQ(samples, colour.samples);
    EXPECT_EQ(photometric, colour.photometric);
    EXPECT_EQ(compressionTag, compression.libtiff);
    EXPECT_EQ(unit, RESUNIT_INCH);
    EXPECT_FLOAT_EQ(xres, 150);
    EXPECT_FLOAT_EQ(yres, 100);
    // The string belongs to the open TIFF handle, so it has to be compared before TIFFClose.
    EXPECT_STREQ(name, "Setel nr 7");
    if (compression.compression == TiffCompression::Group3TwoD) {
        EXPECT_TRUE(hasGroup3 && (group3 & GROUP3OPT_2DENCODING));
    }
    TIFFClose(tiff);

    const QImage read(file.fileName());
    ASSERT_FALSE(read.isNull());
    ASSERT_EQ(read.size(), source.size());
    // Within one of the kept levels (eight levels lie on a grid of sixteen).
    const int levels = colour.colours == 0 ? 256 : colour.colours;
    // The gap between evenly spread levels: 85 for 4 levels, about 36.4 for 8 and 1 for 256. The
    // full-colour and two-colour branches below do not use it.
    const double tolerance = 255.0 / (levels - 1);
    // Row 0 is the pure grey one and row 5 a tinted one, so both kinds of pixel are sampled.
    for (int y : {0, 5})
        for (int x = 0; x < source.width(); x += 3) {
            const QRgb want = source.pixel(x, y);
            const QRgb got = read.pixel(x, y);
            if (colour.colours == 0) {
                EXPECT_EQ(got, want) << x << "," << y;
            } else if (colour.colours == 2) {
                // The split is on the grey value, not on one channel: at x = 126 row 0 has grey
                // 126 and becomes black, while row 5 has green 131, grey 128, and becomes white.
                EXPECT_EQ(qGray(got), qGray(want) < 128 ? 0 : 255) << x << "," << y;
            } else {
                EXPECT_LE(std::abs(qGray(got) - qGray(want)), tolerance) << x << "," << y;
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Fargar, TiffWriterCases,
                         ::testing::Combine(::testing::ValuesIn(colourCases), ::testing::ValuesIn(compressionCases)),
                         [](const auto& info) {
                             // Gives names such as Fargar4_Packbits. GoogleTest needs them unique
                             // and made of letters, digits and underscores, which also binds the
                             // names in both tables.
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

TEST(TiffWriter, KeepsOnlyTheChosenNumberOfGreyLevels) {
    QImage source(256, 1, QImage::Format_Grayscale8);
    for (int x = 0; x < 256; ++x)
        source.setPixel(x, 0, qRgb(x, x, x));
    for (int colours : {4, 8, 16, 32}) {
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        writeTiff(source, &buffer, TiffOptions{colours, TiffCompression::None, 100, 100, {}});
        QImage read;
        ASSERT_TRUE(read.loadFromData(buffer.data()));
        QSet<int> seen;
        for (int x = 0; x < 256; ++x)
            seen << qGray(read.pixel(x, 0));
        EXPECT_EQ(seen.size(), colours) << colours;
        // The count alone would accept a narrowed range, so black and white themselves must
        // survive.
        EXPECT_TRUE(seen.contains(0) && seen.contains(255)) << colours;
    }
}

TEST(TiffWriter, RefusesAnEmptyPictureAndUnknownColours) {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    EXPECT_THROW(writeTiff(QImage(), &buffer, TiffOptions{}), Exception);
    EXPECT_THROW(writeTiff(gradient(), &buffer, TiffOptions{3, TiffCompression::None, 100, 100, {}}), Exception);
    // Both refusals must come before the first byte is written, leaving the device untouched.
    EXPECT_EQ(buffer.size(), 0);
}

TEST(TiffWriter, WritesFromTheDevicesPositionAndTakesThePicturesOwnResolution) {
    QImage source = gradient();
    // Qt stores dots per metre: 300 per inch divided by 0.0254 rounds to 11811.
    source.setDotsPerMeterX(int(std::lround(300 / 0.0254)));
    source.setDotsPerMeterY(int(std::lround(300 / 0.0254)));
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    buffer.write("prefix");
    // A resolution of 0 on both axes makes the writer take the picture's own.
    writeTiff(source, &buffer, TiffOptions{256, TiffCompression::PackBits, 0, 0, {}});
    QImage read;
    // Skips the six bytes of the prefix. Offsets inside a TIFF count from its own start, so the
    // rest loads only if the writer counted from where the device stood.
    ASSERT_TRUE(read.loadFromData(buffer.data().mid(6)));
    EXPECT_EQ(read.size(), source.size());
    EXPECT_NEAR(read.dotsPerMeterX() * 0.0254, 300, 1);
}

} // namespace

namespace {

// Four colours in quarters, which a palette keeps exactly.
QImage quarters() {
    QImage image(40, 20, QImage::Format_RGB32);
    const QRgb colours[] = {qRgb(200, 30, 30), qRgb(30, 160, 60), qRgb(40, 60, 210), qRgb(250, 240, 200)};
    // Column half plus twice the row half picks the colour: (39, 0) gives index 1, (0, 19) gives 2
    // and (39, 19) gives 3.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, colours[(x / 20) + 2 * (y / 10)]);
    return image;
}

} // namespace

TEST(TiffWriter, APaletteKeepsAColourPicturesColoursInEightBitsAndTellsEachRow) {
    struct Case {
        const char* name;
        QImage image;
        int photometric;
    };
    // A grey picture stays plain greyscale even when a palette is asked for.
    const Case cases[] = {{"farge", quarters(), PHOTOMETRIC_PALETTE},
                          {"grå", quarters().convertToFormat(QImage::Format_Grayscale8), PHOTOMETRIC_MINISBLACK}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryFile file;
        ASSERT_TRUE(file.open());
        QList<QPair<int, int>> rows;
        TiffOptions options;
        options.palette = true;
        options.documentName = QStringLiteral("Kvam");
        // Row reports count from 1 up to the height, so a picture of 20 rows gives 20 calls, from
        // (1, 20) to (20, 20).
        options.onRow = [&](int written, int all) { rows.append({written, all}); };
        writeTiff(c.image, &file, options);
        file.close();
        ASSERT_EQ(rows.size(), 20);
        EXPECT_EQ(rows.first(), qMakePair(1, 20));
        EXPECT_EQ(rows.last(), qMakePair(20, 20));

        TIFF* tiff = TIFFOpen(file.fileName().toLocal8Bit().constData(), "r");
        ASSERT_NE(tiff, nullptr);
        uint16_t bits = 0, samples = 0, photometric = 0;
        TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
        TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
        EXPECT_EQ(bits, 8);
        EXPECT_EQ(samples, 1);
        EXPECT_EQ(photometric, c.photometric);
        TIFFClose(tiff);
        const QImage read(file.fileName());
        ASSERT_EQ(read.size(), c.image.size());
        // One corner from each quarter, compared exactly, so all four colours must come through
        // the palette unchanged.
        for (const QPoint at : {QPoint(0, 0), QPoint(39, 0), QPoint(0, 19), QPoint(39, 19)})
            EXPECT_EQ(read.pixel(at), c.image.pixel(at)) << at.x() << "," << at.y();
    }
    TiffOptions fewer;
    fewer.palette = true;
    // A palette combined with a reduced number of colours is refused, not silently written one way
    // or the other.
    fewer.colours = 16;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_THROW(writeTiff(quarters(), &buffer, fewer), Exception);
}
