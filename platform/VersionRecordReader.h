#pragma once
// Finds and decodes the version record of a file on disk (format in
// platform/VersionRecordFormat.h) without loading the file as code.

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

namespace platform {

struct VersionRecord {
    std::array<std::uint16_t, 4> parts{};   // most significant first
    QStringList values;                     // one per key name; empty when not set
};

// The first well-formed record in the file; none when the file is missing or unreadable
// or carries no record.
std::optional<VersionRecord> readVersionRecord(const QString& fileName);

} // namespace platform
