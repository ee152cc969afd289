#pragma once
// Images in a format Qt reads itself (PNG, BMP), read without Qt's image plugins: asked for
// an image, Qt otherwise loads every image plugin, with the libraries each pulls in, to ask
// whether it reads the format, before it falls back to its own reader. That was 80 to
// 100 ms of the program's start, for the splash and the metadata's bitmaps.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <future>

// A null image when the data is not a valid image of the format.
QImage ZylReadBuiltInImage(const QString& fileName, const char* format);
QImage ZylReadBuiltInImage(const QByteArray& bytes, const char* format);

// Qt's own widgets still ask every plugin (a tool bar's icon, read by the style): this
// loads them on a thread of its own while the start waits for its connections. The
// future is done when they are loaded.
std::future<void> ZylLoadImagePluginsAhead();
