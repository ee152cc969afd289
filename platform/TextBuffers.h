#pragma once
// Texts cut from shared character buffers: many short texts take one allocation between
// them, and freeing them frees few blocks rather than one small block per text.
//
// A text takes a reference to its buffer, as a QString holds its own characters: it stays
// valid after this store is gone, and changing it while others share the buffer first
// copies it, as any shared QString does.

#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace platform {

class TextBuffers {
public:
    QString text(QByteArrayView utf8);
    QString text(QStringView utf16);
    // Lets go of the current buffer: the texts cut so far keep theirs.
    void clear();

private:
    // Room for `units` characters and the ending NUL in the current buffer.
    char16_t* reserve(qsizetype units);
    QString cut(char16_t* begin, qsizetype length);

    // The buffer texts are cut from: it holds one reference of its own.
    QString::DataPointer buffer_;
    qsizetype left_ = 0;
};

} // namespace platform
