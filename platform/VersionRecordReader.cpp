/*
 * Maps a file into memory, searches it for the magic and tries to decode a record at each match
 * until one holds together. Cursor keeps the reading position, and decodeAt turns a candidate down
 * at its first inconsistent field. The texts are copied out, so the result outlives the mapping.
 */
#include "platform/VersionRecordReader.h"
#include "platform/VersionRecordFormat.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>

namespace platform {

namespace {

namespace vr = versionrecord;

// Neither take nor takeBytes checks the bounds: call has for the full width first.
class Cursor {
public:
    Cursor(QByteArrayView bytes, qsizetype at) : bytes_(bytes), at_(at) {}
    bool has(qsizetype n) const { return at_ + n <= bytes_.size(); }
    qsizetype at() const { return at_; }
    // Builds the number from the lowest byte up: bytes 01 02 give 0x0201, or 513.
    quint32 take(int width) {
        quint32 v = 0;
        for (int i = 0; i < width; ++i)
            v |= quint32(quint8(bytes_[at_ + i])) << (8 * i);
        at_ += width;
        return v;
    }
    QByteArrayView takeBytes(qsizetype n) {
        QByteArrayView v = bytes_.sliced(at_, n);
        at_ += n;
        return v;
    }

private:
    QByteArrayView bytes_;
    qsizetype at_;
};

// Decodes a record that starts at `start`; none unless every field is consistent.
std::optional<VersionRecord> decodeAt(QByteArrayView bytes, qsizetype start) {
    Cursor c(bytes, start + qsizetype(vr::magicSize));
    // These 12 bytes reach through the count, so the reads down to it need no further check.
    if (!c.has(2 + 8 + 2) || c.take(2) != vr::formatNumber)
        return std::nullopt;
    VersionRecord record;
    for (auto& part : record.parts)
        part = std::uint16_t(c.take(2));
    const quint32 count = c.take(2);
    if (count > vr::keyNames.size())
        return std::nullopt;
    // One empty text per key, so that values can be indexed by key below.
    for (std::size_t k = 0; k < vr::keyNames.size(); ++k)
        record.values.append(QString());
    // Starting below 0 lets key 0 pass; a repeated or lower key then fails.
    qint64 previousKey = -1;
    for (quint32 i = 0; i < count; ++i) {
        if (!c.has(4))
            return std::nullopt;
        const quint32 key = c.take(2);
        const quint32 length = c.take(2);
        if (key >= vr::keyNames.size() || qint64(key) <= previousKey || length == 0 || !c.has(length))
            return std::nullopt;
        record.values[key] = QString::fromUtf8(c.takeBytes(length));
        previousKey = key;
    }
    if (!c.has(4))
        return std::nullopt;
    // Counted from the magic through the trailer itself: with no texts, 16 + 12 + 4 = 32.
    const qsizetype length = c.at() + 4 - start;
    if (c.take(4) != quint32(length))
        return std::nullopt;
    return record;
}

} // namespace

std::optional<VersionRecord> readVersionRecord(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return std::nullopt;
    // Mapping reads the bytes without loading the file as code; a file that cannot be
    // mapped (a pipe, say) has no record for us.
    uchar* mapped = file.map(0, file.size());
    if (!mapped)
        return std::nullopt;
    const QByteArrayView bytes(reinterpret_cast<const char*>(mapped), file.size());
    QByteArray magic;
    magic.append(vr::magicHead.data(), qsizetype(vr::magicHead.size()));
    magic.append(vr::magicTail.data(), qsizetype(vr::magicTail.size()));
    std::optional<VersionRecord> found;
    // A failed match moves the search on by one byte, so a chance match cannot hide a later
    // record.
    for (qsizetype at = bytes.indexOf(magic); at >= 0 && !found; at = bytes.indexOf(magic, at + 1))
        found = decodeAt(bytes, at);
    file.unmap(mapped);
    return found;
}

} // namespace platform
