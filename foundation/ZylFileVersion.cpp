/*
 * Presents a file's version record as a list of text lines, as one packed number, or as dotted
 * text made from that number. Packed numbers carry 16 bits per part with the first part highest.
 */
#include "foundation/ZylFileVersion.h"

#include "platform/VersionRecordFormat.h"
#include "platform/VersionRecordReader.h"

void GetVersionInfoStrings(const QString& fileName, QStringList& list) {
    list.clear();
    list.append(fileName);
    const auto record = platform::readVersionRecord(fileName);
    if (!record) {
        list.append(QStringLiteral("???"));
        return;
    }
    const auto& keys = platform::versionrecord::keyNames;
    for (std::size_t k = 0; k < keys.size(); ++k) {
        // Names and values are matched by position, so the record must hold its values in the
        // order of keyNames.
        const QString& value = record->values.at(qsizetype(k));
        if (!value.isEmpty())
            list.append(QString::fromLatin1(keys[k].data(), qsizetype(keys[k].size())) + QStringLiteral(": ") + value);
    }
}

qint64 GetFileVersionNumber(const QString& fileName) {
    const auto record = platform::readVersionRecord(fileName);
    if (!record)
        return -1;
    quint64 version = 0;
    // Each round shifts the earlier parts up: 1, 2, 3, 4 become 0x0001000200030004.
    for (std::uint16_t part : record->parts)
        version = (version << 16) | part;
    return qint64(version);
}

QString VersionNumberToString(qint64 version) {
    // Unsigned, so the shifts bring in zeros. The -1 of a file without a record would read
    // 65535.65535.65535.65535, so callers must test for it first.
    const quint64 v = quint64(version);
    return QStringLiteral("%1.%2.%3.%4")
        .arg((v >> 48) & 0xFFFF)
        .arg((v >> 32) & 0xFFFF)
        .arg((v >> 16) & 0xFFFF)
        .arg(v & 0xFFFF);
}
