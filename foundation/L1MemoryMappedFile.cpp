/*
 * Opens a file, settles how many bytes the view spans, growing a writable file if needed, and maps
 * that range at once or on a later MapView() call. The size is fixed in the constructor; mapping
 * later does not look at the file's length again.
 */
#include "foundation/L1MemoryMappedFile.h"

#include <QFile>

TL1MemoryMappedFile::TL1MemoryMappedFile(const QString& fileName, bool mapViewNow, qint64 size,
                                         TOpenMode openMode)
    : fileName_(fileName), openMode_(openMode), file_(std::make_unique<QFile>(fileName)) {
    const QIODevice::OpenMode mode = openMode == TOpenMode::ReadOnly ? QIODevice::ReadOnly
                                   : openMode == TOpenMode::Create   ? QIODevice::ReadWrite | QIODevice::Truncate
                                                                     : QIODevice::ReadWrite;
    if (!file_->open(mode))
        throw EMMFError(QStringLiteral("Failed to open or create file ") + fileName);
    fileSize_ = file_->size();
    // With a 100-byte file and size 4096, ReadWrite extends the file while fileSize_ stays 100,
    // and ReadOnly raises. Create has just emptied the file, so it needs a size above 0.
    mappedSize_ = size > 0 ? size : fileSize_;
    const bool roomForView = openMode == TOpenMode::ReadOnly
        ? mappedSize_ <= fileSize_
        : mappedSize_ <= fileSize_ || file_->resize(mappedSize_);
    // A view of nothing cannot be mapped either.
    if (!roomForView || mappedSize_ == 0) {
        file_->close();
        throw EMMFError(QStringLiteral("Failed to create file mapping"));
    }
    if (mapViewNow)
        MapView();
}

TL1MemoryMappedFile::~TL1MemoryMappedFile() {
    // The view is released here while file_ is still alive; members are destroyed after this body.
    if (memory_)
        file_->unmap(memory_);
}

void TL1MemoryMappedFile::MapView() {
    if (memory_)
        return;
    memory_ = file_->map(0, mappedSize_);
    if (!memory_)
        throw EMMFError(QStringLiteral("Failed to map view of file"));
}
