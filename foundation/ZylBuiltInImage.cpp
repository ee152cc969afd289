/*
 * Decodes images of a format the caller names, from a file or from memory, and can load Qt's image
 * plugins ahead.
 */
#include "foundation/ZylBuiltInImage.h"

#include <QBuffer>
#include <QImageReader>

namespace {

QImage readWithoutPlugins(QImageReader& reader) {
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

} // namespace

QImage ZylReadBuiltInImage(const QString& fileName, const char* format) {
    QImageReader reader(fileName, format);
    return readWithoutPlugins(reader);
}

// A future from std::async waits in its destructor, so a caller that drops the result waits for
// the loading.
std::future<void> ZylLoadImagePluginsAhead() {
    return std::async(std::launch::async, [] {
        // A format no plugin claims makes the reader ask each of them in turn.
        QByteArray data("\x89PNG");
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader(&buffer, "png").canRead();
    });
}

QImage ZylReadBuiltInImage(const QByteArray& bytes, const char* format) {
    // QBuffer needs a pointer to a non-const array, which this copy provides.
    QByteArray data(bytes);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    return readWithoutPlugins(reader);
}
