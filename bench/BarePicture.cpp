/*
 * Turns a page image into an uncompressed grey TIFF and files such bytes in the database over a
 * bare connection. greyTiff goes through a file on disk and returns its whole content.
 * bareUploadPicture first obtains a media id and a server path, and its later statements use one
 * or both, so their order is fixed. It neither begins nor commits a transaction; that is left to
 * its caller.
 */
#include "bench/BarePicture.h"

#include "bench/BenchDatabase.h"

#include <QFile>
#include <QImage>
#include <libpq-fe.h>
#include <tiffio.h>

#include <stdexcept>

namespace bench {

QByteArray greyTiff(const QImage& page, int resolution, const QString& path) {
    // Gives one byte per pixel, which the 8 bits and single sample declared below rely on.
    const QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
    TIFF* tiff = TIFFOpen(path.toLocal8Bit().constData(), "w");
    if (!tiff)
        throw std::runtime_error("libtiff cannot write the page");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, grey.width());
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, grey.height());
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, float(resolution));
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, float(resolution));
    // The default is worked out from the width, depth and sample count already set, so this stays
    // after them and before the first scanline.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    for (int y = 0; y < grey.height(); ++y)
        TIFFWriteScanline(tiff, const_cast<uchar*>(grey.constScanLine(y)), uint32_t(y), 0);
    // Closing writes out the pending strip data and the TIFF directory; read back earlier, the
    // file would be incomplete.
    TIFFClose(tiff);
    QFile written(path);
    if (!written.open(QIODevice::ReadOnly))
        throw std::runtime_error("the page's TIFF cannot be read back");
    return written.readAll();
}

namespace {

// Copies the text into a string, since the result that owns it is freed at the end of the caller's
// expression.
std::string firstValue(const BareResult& result) { return PQgetvalue(result.get(), 0, 0); }

} // namespace

void bareUploadPicture(PGconn* conn, const QByteArray& tiff, int width, int height, const PictureTarget& target,
                       const std::string& rowId) {
    const std::string table = std::to_string(target.tableId);
    const std::string media = firstValue(bareExec(conn, "select media_file_utilities.new_empty_external_mediafile()"));
    const char* pathArgs[] = {table.c_str()};
    const std::string path =
        firstValue(bareExecParams(conn, "select media_file_utilities.get_dest_path(1, $1::integer)", 1, pathArgs));
    // The parameters travel as text, so the bytes go in bytea's hex form: 49 49 2A becomes
    // \x49492a.
    const std::string bytes = "\\x" + tiff.toHex().toStdString();
    const char* store[] = {bytes.c_str(), path.c_str()};
    bareExecParams(conn, "select media_file_utilities.write_to_file($1::bytea, $2)", 2, store);
    const char* link[] = {media.c_str(), path.c_str()};
    bareExecParams(conn, "call media_file_utilities.connect_media_fil_to_filename($1::integer, $2)", 2, link);
    // The length is that of the TIFF itself, not of the hex text, which is twice as long plus its
    // prefix.
    const std::string widthText = std::to_string(width), heightText = std::to_string(height),
                      length = std::to_string(tiff.size());
    const char* properties[] = {widthText.c_str(), heightText.c_str(), length.c_str(), media.c_str()};
    bareExecParams(conn,
                   "update zyl_felles.media_fil set bilde_width = $1::integer, bilde_height = $2::integer, "
                   "bilde_content_length = $3::integer, bilde_file_format = 'TIFF', "
                   "bilde_mime_type = 'image/tiff' where mediafil_id = $4::integer",
                   4, properties);
    const char* load[] = {media.c_str(), target.schema, rowId.c_str(), table.c_str(), target.descriptor, target.fileName};
    bareExecParams(conn, "select media_file_utilities.loadimage($1::integer, $2, $3::bigint, $4::integer, $5, $6)", 6,
                   load);
}

} // namespace bench
