#pragma once
// The bare work of storing a scanned picture, shared by the twins of the scanning windows:
// libtiff's TIFF of a page, and the media store's statements that file it for a row.

#include <QByteArray>
#include <QString>

#include <string>

class QImage;
typedef struct pg_conn PGconn;

namespace bench {

// The page as an uncompressed 8-bit grey TIFF at the resolution, written through the file
// at path (libtiff writes files) and read back.
QByteArray greyTiff(const QImage& page, int resolution, const QString& path);

// Where a picture goes: the application table, the row's schema and the image descriptor.
struct PictureTarget {
    int tableId;
    const char* schema;
    const char* descriptor;
    const char* fileName;
};

// A new media file with the TIFF, its properties, linked to the row; in the caller's block.
void bareUploadPicture(PGconn* conn, const QByteArray& tiff, int width, int height, const PictureTarget& target,
                       const std::string& rowId);

} // namespace bench
