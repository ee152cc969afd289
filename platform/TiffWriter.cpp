/*
 * Turns a QImage into a single TIFF directory on a caller's QIODevice by handing libtiff a set of
 * callbacks instead of a file. writeTiff refuses unfit options, opens libtiff on the device,
 * converts the picture to RGB, indexed or grey pixels, sets the tags and then passes the rows on
 * one by one. Grey rows go through a lookup table from greySamples and are packed by packGreyRow;
 * colour and palette rows are copied as they are. The tags must be set before the first row, since
 * strip and row sizes are worked out from them.
 */
#include "platform/TiffWriter.h"

#include "platform/Exception.h"

#include <QIODevice>

#include <tiffio.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace platform {

namespace {

// libtiff's view of the device: offsets count from where the writer started.
struct TiffTarget {
    QIODevice* device;
    qint64 start;
};

tsize_t tiffRead(thandle_t h, tdata_t data, tsize_t size) {
    auto* t = static_cast<TiffTarget*>(h);
    return t->device->read(static_cast<char*>(data), size);
}

tsize_t tiffWrite(thandle_t h, tdata_t data, tsize_t size) {
    auto* t = static_cast<TiffTarget*>(h);
    return t->device->write(static_cast<const char*>(data), size);
}

// Converts between libtiff's offsets and device positions, which differ by start. With start 100
// and a device of 150 bytes, a seek to offset 80 means position 180, so 30 zero bytes are appended
// before the seek.
toff_t tiffSeek(thandle_t h, toff_t offset, int whence) {
    auto* t = static_cast<TiffTarget*>(h);
    qint64 to = qint64(offset);
    if (whence == SEEK_CUR)
        to += t->device->pos() - t->start;
    else if (whence == SEEK_END)
        to += t->device->size() - t->start;
    // A seek past the end makes the gap, as a file would.
    if (t->start + to > t->device->size() && !t->device->isSequential()) {
        t->device->seek(t->device->size());
        t->device->write(QByteArray(t->start + to - t->device->size(), '\0'));
    }
    return t->device->seek(t->start + to) ? toff_t(to) : toff_t(-1);
}

// Leaves the device open: it belongs to the caller, who may go on writing after the picture.
int tiffClose(thandle_t) { return 0; }

toff_t tiffSize(thandle_t h) {
    auto* t = static_cast<TiffTarget*>(h);
    return toff_t(t->device->size() - t->start);
}

// Returning 0 tells libtiff that the target can't be mapped into memory, so it uses the read
// callback instead.
int tiffMap(thandle_t, tdata_t*, toff_t*) { return 0; }
void tiffUnmap(thandle_t, tdata_t, toff_t) {}

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

uint16_t libtiffCompression(TiffCompression c) {
    switch (c) {
    case TiffCompression::None: return COMPRESSION_NONE;
    case TiffCompression::Huffman: return COMPRESSION_CCITTRLE;
    case TiffCompression::Group3:
    // Both Group 3 kinds share one code; writeTiff tells them apart through the GROUP3OPTIONS tag.
    case TiffCompression::Group3TwoD: return COMPRESSION_CCITTFAX3;
    case TiffCompression::Group4: return COMPRESSION_CCITTFAX4;
    case TiffCompression::PackBits: return COMPRESSION_PACKBITS;
    }
    // Reached when a number outside the enumerators was cast to TiffCompression, such as 5.
    throw Exception(QStringLiteral("Ukjend komprimering: %1").arg(int(c)));
}

bool isCcitt(TiffCompression c) {
    return c == TiffCompression::Huffman || c == TiffCompression::Group3 || c == TiffCompression::Group3TwoD
           || c == TiffCompression::Group4;
}

// The sample of each grey value: its level among the colours, spread evenly over the
// bits' range. One bit is min-is-white: a set bit is black. Worked out once per picture,
// not once per pixel.
std::array<uint8_t, 256> greySamples(int bits, int colours) {
    std::array<uint8_t, 256> samples{};
    const int top = (1 << bits) - 1;
    for (int grey = 0; grey < 256; ++grey) {
        if (bits == 1) {
            samples[size_t(grey)] = grey < 128 ? 1 : 0;
        } else {
            // Rounds twice: first to the nearest level, then to that level's place in the sample
            // range. With 8 colours in 4 bits, grey 100 gives level 3 (2.75 rounded) and sample 6
            // (3 * 15 / 7 = 6.43 rounded).
            const int level = int(std::lround(grey * (colours - 1) / 255.0));
            samples[size_t(grey)] = uint8_t(std::lround(level * double(top) / (colours - 1)));
        }
    }
    return samples;
}

// One row of grey samples packed at `bits` each, most significant first.
void packGreyRow(const uchar* grey, int width, int bits, const std::array<uint8_t, 256>& samples,
                 std::vector<uint8_t>& row) {
    if (bits == 8) {
        for (int x = 0; x < width; ++x)
            row[size_t(x)] = samples[grey[x]];
        return;
    }
    // The samples are ORed into the bytes below, so bits left from the row before must go first.
    std::fill(row.begin(), row.end(), 0);
    for (int x = 0; x < width; ++x) {
        const int bit = x * bits;
        // At 4 bits, pixel 2 starts at bit 8 and is shifted by 4 into the high half of byte 1;
        // pixel 3 starts at bit 12 and is shifted by 0 into the low half.
        row[size_t(bit / 8)] |= uint8_t(samples[grey[x]] << (8 - bits - bit % 8));
    }
}

} // namespace

int tiffBitsPerSample(int colours) {
    switch (colours) {
    case 0: return 8;
    case 2: return 1;
    case 4: return 2;
    case 8:
    case 16: return 4; // libtiff, and so Qt, reads no 3-bit samples
    case 32:
    case 64:
    case 128:
    case 256: return 8; // nor 5-, 6- or 7-bit ones
    default: throw Exception(QStringLiteral("Ukjend tal på fargar: %1").arg(colours));
    }
}

void writeTiff(const QImage& image, QIODevice* device, const TiffOptions& options) {
    // The option checks from here on come before TIFFClientOpen, so a refusal by them leaves the
    // device untouched.
    if (image.isNull() || image.width() == 0 || image.height() == 0)
        throw Exception(QStringLiteral("Biletet er tomt og kan ikkje skrivast som TIFF"));
    const int bits = tiffBitsPerSample(options.colours);
    const bool colour = options.colours == 0;
    if (isCcitt(options.compression) && bits != 1)
        throw Exception(QStringLiteral("CCITT-komprimering krev svart/kvitt (1 bit), ikkje %1 bit").arg(colour ? 24 : bits));

    if (options.palette && options.colours != 256)
        throw Exception(QStringLiteral("Ein palett har 256 fargar, ikkje %1").arg(options.colours));
    // A grey picture stays grey; a colour one, whatever it shows, gets its palette.
    const QImage::Format format = image.format();
    const bool grey = format == QImage::Format_Grayscale8 || format == QImage::Format_Grayscale16
                      || format == QImage::Format_Mono || format == QImage::Format_MonoLSB
                      || (format == QImage::Format_Indexed8 && image.isGrayscale());
    const bool palette = options.palette && !grey;

    // Must be declared before the TIFF handle: locals are destroyed in reverse order, and
    // TIFFClose may still write through this target.
    TiffTarget target{device, device->pos()};
    // The name only serves libtiff's messages; no file of that name is opened.
    std::unique_ptr<TIFF, TiffCloser> tiff(TIFFClientOpen("bilete.tif", "w", &target, tiffRead, tiffWrite, tiffSeek,
                                                          tiffClose, tiffSize, tiffMap, tiffUnmap));
    if (!tiff)
        throw Exception(QStringLiteral("TIFF-fila kunne ikkje opnast for skriving"));
    TIFF* t = tiff.get();
    const QImage pixels = colour    ? image.convertToFormat(QImage::Format_RGB888)
                          : palette ? image.convertToFormat(QImage::Format_Indexed8)
                                    : image.convertToFormat(QImage::Format_Grayscale8);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(pixels.width()));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(pixels.height()));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(bits));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(colour ? 3 : 1));
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC,
                 colour    ? PHOTOMETRIC_RGB
                 : palette ? PHOTOMETRIC_PALETTE
                 : bits == 1 ? PHOTOMETRIC_MINISWHITE
                             : PHOTOMETRIC_MINISBLACK);
    if (palette) {
        // libtiff's colour map: 16 bits a channel, 256 entries each.
        std::vector<uint16_t> red(256, 0), green(256, 0), blue(256, 0);
        const QList<QRgb> table = pixels.colorTable();
        for (int i = 0; i < table.size() && i < 256; ++i) {
            // Multiplying by 257 stretches 8 bits to exactly 16: 255 becomes 65535 and 128 becomes
            // 32896. A table shorter than 256 entries leaves the rest black.
            red[size_t(i)] = uint16_t(qRed(table[i]) * 257);
            green[size_t(i)] = uint16_t(qGreen(table[i]) * 257);
            blue[size_t(i)] = uint16_t(qBlue(table[i]) * 257);
        }
        TIFFSetField(t, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    }
    TIFFSetField(t, TIFFTAG_COMPRESSION, libtiffCompression(options.compression));
    // This tag belongs to the fax codec, so libtiff knows it only once the compression has been
    // set.
    if (options.compression == TiffCompression::Group3TwoD)
        TIFFSetField(t, TIFFTAG_GROUP3OPTIONS, uint32_t(GROUP3OPT_2DENCODING));
    // QImage keeps dots per metre: 11811 of them times 0.0254 give 300 dots per inch.
    const double dpiX = options.dpiX > 0 ? options.dpiX : image.dotsPerMeterX() * 0.0254;
    const double dpiY = options.dpiY > 0 ? options.dpiY : image.dotsPerMeterY() * 0.0254;
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, float(dpiX));
    TIFFSetField(t, TIFFTAG_YRESOLUTION, float(dpiY));
    if (!options.documentName.isEmpty())
        TIFFSetField(t, TIFFTAG_DOCUMENTNAME, options.documentName.toUtf8().constData());
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));

    // The size follows from the tags above and is rounded up to whole bytes: 10 pixels of 1 bit
    // take 2 bytes.
    std::vector<uint8_t> row(size_t(TIFFScanlineSize(t)));
    const std::array<uint8_t, 256> samples = greySamples(bits, options.colours);
    for (int y = 0; y < pixels.height(); ++y) {
        if (colour)
            std::memcpy(row.data(), pixels.constScanLine(y), size_t(pixels.width()) * 3);
        else if (palette)
            std::memcpy(row.data(), pixels.constScanLine(y), size_t(pixels.width()));
        else
            packGreyRow(pixels.constScanLine(y), pixels.width(), bits, samples, row);
        if (TIFFWriteScanline(t, row.data(), uint32_t(y), 0) < 0)
            throw Exception(QStringLiteral("TIFF-fila kunne ikkje skrivast (rad %1)").arg(y));
        if (options.onRow)
            options.onRow(y + 1, pixels.height());
    }
    // Called here rather than left to TIFFClose, which returns nothing and so could not report a
    // failure.
    if (!TIFFWriteDirectory(t))
        throw Exception(QStringLiteral("TIFF-fila kunne ikkje avsluttast"));
}

} // namespace platform
