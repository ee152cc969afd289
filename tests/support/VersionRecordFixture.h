#pragma once
// Version records as the build appends them to every program and module, for test files
// of any version: magic, format, the four parts, no key texts, length.

#include <QByteArray>

#include <array>

namespace testsupport {

using Version = std::array<quint16, 4>;

inline qint64 versionNumber(const Version& v) {
    return (qint64(v[0]) << 48) | (qint64(v[1]) << 32) | (qint64(v[2]) << 16) | qint64(v[3]);
}

inline Version versionParts(qint64 number) {
    return {quint16(number >> 48), quint16(number >> 32), quint16(number >> 16), quint16(number)};
}

inline QByteArray versionRecord(const Version& v) {
    QByteArray record = QByteArray("zYlVeRsIo") + "NrEcOrD";
    auto u16 = [&](quint16 x) { record.append(char(x & 0xFF)).append(char(x >> 8)); };
    u16(1);
    for (quint16 part : v)
        u16(part);
    u16(0);
    const quint32 length = quint32(record.size() + 4);
    for (int i = 0; i < 4; ++i)
        record.append(char((length >> (8 * i)) & 0xFF));
    return record;
}

} // namespace testsupport
