#pragma once
// Module files are stored as one zlib stream at the highest compression level; they are
// unpacked in blocks so that the upgrade can report its progress.

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

// The file's bytes as a zlib stream; raises an Exception when the file cannot be read.
QByteArray ZylCompressModuleFile(const QString& fileName);

// Unpacks a zlib stream into target in blocks of 8192 bytes, calling blockWritten with
// each block's length. Raises an Exception when the stream is damaged or cut short, or
// when its unpacked length is not expectedSize: a partial file must never replace a
// working one. Gives the unpacked length.
qint64 ZylDecompressModule(const QByteArray& stream, QIODevice& target, qint64 expectedSize,
                           const std::function<void(int)>& blockWritten);
