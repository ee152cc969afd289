/*
 * Packs a whole file in memory into one zlib stream, and inflates such a stream block by block
 * into a device the caller supplies. Both directions report failure by exception. Unpacking checks
 * the zlib status, each write and at the end the total, so a normal return means that target took
 * exactly expectedSize bytes.
 */
#include "shell/Units/ZylModuleCompression.h"

#include "foundation/ZYL_Errors.h"

#include <QFile>

#include <zlib.h>

#include <climits>

namespace {

constexpr int blockSize = 8192;

[[noreturn]] void damaged() {
    throw Exception(QStringLiteral("Den lagra programfila er øydelagd"));
}

} // namespace

QByteArray ZylCompressModuleFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Kan ikke lese filen [%1]").arg(fileName));
    const QByteArray bytes = file.readAll();
    // compressBound gives the worst-case size. length goes into compress2 as the room available
    // and comes back as the bytes used, which truncate needs.
    uLongf length = compressBound(uLong(bytes.size()));
    QByteArray stream(qsizetype(length), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(stream.data()), &length, reinterpret_cast<const Bytef*>(bytes.constData()),
                  uLong(bytes.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw Exception(QStringLiteral("Kan ikke komprimere filen [%1]").arg(fileName));
    stream.truncate(qsizetype(length));
    return stream;
}

qint64 ZylDecompressModule(const QByteArray& stream, QIODevice& target, qint64 expectedSize,
                           const std::function<void(int)>& blockWritten) {
    // avail_in is a 32-bit count, so the cast below would cut the length of a longer stream.
    if (stream.size() > qsizetype(UINT_MAX))
        damaged();
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        damaged();
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.constData()));
    z.avail_in = uInt(stream.size());
    char block[blockSize];
    qint64 total = 0;
    int status = Z_OK;
    try {
        while (status != Z_STREAM_END) {
            z.next_out = reinterpret_cast<Bytef*>(block);
            z.avail_out = blockSize;
            status = inflate(&z, Z_NO_FLUSH);
            // avail_out counts down from 8192: with 192 left, 8000 bytes were produced.
            const int produced = blockSize - int(z.avail_out);
            // Z_BUF_ERROR with nothing produced means the stream ended early.
            if ((status != Z_OK && status != Z_STREAM_END) || (status == Z_OK && produced == 0 && z.avail_in == 0))
                damaged();
            if (produced > 0) {
                if (target.write(block, produced) != produced)
                    throw Exception(QStringLiteral("Kan ikke skrive temporærfil"));
                total += produced;
                if (blockWritten)
                    blockWritten(produced);
            }
        }
    } catch (...) {
        // Frees zlib's state also when the write or blockWritten throws.
        inflateEnd(&z);
        throw;
    }
    inflateEnd(&z);
    // The bytes are already in target here, so after this exception the caller holds a file of the
    // wrong length.
    if (total != expectedSize)
        damaged();
    return total;
}
