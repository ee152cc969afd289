#pragma once
// Writes a picture as TIFF through libtiff into any QIODevice: Qt's own TIFF writer has no
// CCITT or PackBits compression, no 2-7 bit samples and no document name, which the
// archive's facsimiles use.

#include <QImage>
#include <QString>

#include <functional>

class QIODevice;

namespace platform {

// The compression codes the facsimile windows offer, as they number them.
enum class TiffCompression {
    None = 0,
    Huffman = 1,        // CCITT modified Huffman (RLE)
    Group3 = 2,         // CCITT group 3, one-dimensional
    Group3TwoD = 3,     // CCITT group 3 with two-dimensional coding
    Group4 = 4,         // CCITT group 4
    PackBits = 8,
};

struct TiffOptions {
    // Grey levels kept: 2 (one bit, min-is-white, black below mid grey), 4 (2 bits), 8 and
    // 16 (4 bits), 32 to 256 (8 bits), each spread evenly from black to white; a colour
    // picture is made grey first. 0 keeps colour: three samples of 8 bits.
    int colours = 256;
    TiffCompression compression = TiffCompression::None;
    double dpiX = 0; // 0: the picture's own resolution
    double dpiY = 0;
    QString documentName;
    // With 256 colours, a picture of a colour format keeps its colours in a palette of
    // 256 rather than being made grey; a picture of a grey format stays grey.
    bool palette = false;
    // Told after each row is written: rows written, rows in all.
    std::function<void(int written, int rows)> onRow{};
};

// Bits per sample a choice of colours is written with.
int tiffBitsPerSample(int colours);

// Writes image at the device's current position. Throws platform::Exception for an empty
// picture, a CCITT compression of more than one bit, a count of colours not offered, a
// palette with other than 256 colours, or a write libtiff refuses.
void writeTiff(const QImage& image, QIODevice* device, const TiffOptions& options);

} // namespace platform
