#pragma once
// The version record that every executable and shared module carries (see
// cmake/ZylVersionRecord.cmake): a file's version and key texts, readable from the
// file's bytes without loading it. This header is plain C++ so the generated source of
// a target needs nothing but the compiler.
//
// Layout (little-endian): magic (16 bytes); format number (u16); the four version
// parts, most significant first (u16 each); the number of key texts (u16); per text its
// key index (u16, ascending), byte length (u16) and UTF-8 bytes; the record's whole
// length (u32) as a trailer, so a reader can tell a record from a chance match.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform::versionrecord {

// Kept in two parts: code that searches for a record must not carry the whole magic
// itself, or it would find its own search constant.
inline constexpr std::string_view magicHead = "zYlVeRsIo";
inline constexpr std::string_view magicTail = "NrEcOrD";
inline constexpr std::size_t magicSize = 16;
static_assert(magicHead.size() + magicTail.size() == magicSize);

inline constexpr std::uint16_t formatNumber = 1;

// The key texts a record may hold, in the order they are listed.
inline constexpr std::array<std::string_view, 9> keyNames = {
    "ProductName", "LegalCopyright", "ProductVersion", "FileVersion", "Comments",
    "CompanyName", "FileDescription", "InternalName", "OriginalFileName"};

struct Input {
    std::uint16_t parts[4] = {};
    std::string_view values[keyNames.size()] = {};   // empty: the target does not set the key
};

consteval std::size_t encodedSize(const Input& in) {
    std::size_t n = magicSize + 2 + 8 + 2 + 4;
    for (std::string_view v : in.values)
        if (!v.empty()) n += 4 + v.size();
    return n;
}

template <std::size_t N>
consteval std::array<unsigned char, N> encode(const Input& in) {
    std::array<unsigned char, N> out{};
    std::size_t at = 0;
    auto u16 = [&](std::size_t v) {
        if (v > 0xFFFF) throw "version record field too large";
        out[at++] = static_cast<unsigned char>(v & 0xFF);
        out[at++] = static_cast<unsigned char>(v >> 8);
    };
    for (char c : magicHead) out[at++] = static_cast<unsigned char>(c);
    for (char c : magicTail) out[at++] = static_cast<unsigned char>(c);
    u16(formatNumber);
    for (std::uint16_t p : in.parts) u16(p);
    std::size_t count = 0;
    for (std::string_view v : in.values) count += v.empty() ? 0 : 1;
    u16(count);
    for (std::size_t k = 0; k < keyNames.size(); ++k) {
        if (in.values[k].empty()) continue;
        u16(k);
        u16(in.values[k].size());
        for (char c : in.values[k]) out[at++] = static_cast<unsigned char>(c);
    }
    for (int shift = 0; shift < 32; shift += 8)
        out[at++] = static_cast<unsigned char>((N >> shift) & 0xFF);
    if (at != N) throw "version record size mismatch";
    return out;
}

} // namespace platform::versionrecord
