#pragma once
// A file seen through a memory-mapped view of a fixed size.

#include "platform/Exception.h"

#include <QString>

#include <memory>

class QFile;

class EMMFError : public platform::Exception {
public:
    using Exception::Exception;
    const char* className() const override { return "EMMFError"; }
};

class TL1MemoryMappedFile {
public:
    enum class TOpenMode { ReadOnly, ReadWrite, Create };

    // Opens the file (Create makes it anew, replacing any existing one) and makes room
    // for size bytes: a writable file shorter than that is extended to it; a read-only
    // one must already be that long. size 0 takes the whole file. With mapViewNow the
    // view is mapped at once. Failures raise EMMFError.
    TL1MemoryMappedFile(const QString& fileName, bool mapViewNow, qint64 size, TOpenMode openMode);
    ~TL1MemoryMappedFile();
    TL1MemoryMappedFile(const TL1MemoryMappedFile&) = delete;
    TL1MemoryMappedFile& operator=(const TL1MemoryMappedFile&) = delete;

    // Maps the view of the whole mapped size, unless it is mapped already.
    void MapView();

    const QString& FileName() const { return fileName_; }
    TOpenMode OpenMode() const { return openMode_; }
    // The file's size when it was opened.
    qint64 FileSize() const { return fileSize_; }
    qint64 MappedSize() const { return mappedSize_; }
    // The view, or null while none is mapped.
    uchar* Memory() const { return memory_; }

private:
    QString fileName_;
    TOpenMode openMode_;
    std::unique_ptr<QFile> file_;
    qint64 fileSize_ = 0;
    qint64 mappedSize_ = 0;
    uchar* memory_ = nullptr;
};
