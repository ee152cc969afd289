/*
 * Reads the needed library names straight from an ELF file's bytes. The identification bytes are
 * checked first and choose the 32- or 64-bit reader; that reader walks the program headers to the
 * dynamic section, gathers name offsets there and resolves them in the string table. Offsets come
 * from the file and may point anywhere, so structures are read through a bounds check and names
 * are limited to the bytes present.
 */
#include "foundation/ZylElfNeeded.h"

#include <QFile>

#include <elf.h>

#include <cstring>
#include <optional>
#include <vector>

namespace {

// The ELF types of one file class, so one reader serves 32- and 64-bit files.
template <class Ehdr, class Phdr, class Dyn>
struct ElfClass {
    using Header = Ehdr;
    using Segment = Phdr;
    using Entry = Dyn;
};
using Elf32 = ElfClass<Elf32_Ehdr, Elf32_Phdr, Elf32_Dyn>;
using Elf64 = ElfClass<Elf64_Ehdr, Elf64_Phdr, Elf64_Dyn>;

template <class T>
std::optional<T> readAt(const QByteArray& bytes, quint64 offset) {
    // The subtraction form cannot wrap around as offset + sizeof(T) could: with 100 bytes, offset
    // 98 and a 4-byte type, only 2 bytes remain and nothing is read.
    if (offset > quint64(bytes.size()) || quint64(bytes.size()) - offset < sizeof(T))
        return std::nullopt;
    T value;
    // The offset need not be aligned for T, so the bytes are copied instead of read through a cast
    // pointer.
    std::memcpy(&value, bytes.constData() + offset, sizeof(T));
    return value;
}

template <class Elf>
QStringList neededOf(const QByteArray& bytes) {
    const auto header = readAt<typename Elf::Header>(bytes, 0);
    // The table is stepped by the file's entry size but read as our struct, so the two sizes must
    // agree.
    if (!header || header->e_phentsize != sizeof(typename Elf::Segment))
        return {};
    std::vector<typename Elf::Segment> loads;
    std::optional<typename Elf::Segment> dynamic;
    for (quint64 i = 0; i < header->e_phnum; ++i) {
        const auto segment = readAt<typename Elf::Segment>(bytes, header->e_phoff + i * header->e_phentsize);
        if (!segment)
            return {};
        if (segment->p_type == PT_LOAD)
            loads.push_back(*segment);
        else if (segment->p_type == PT_DYNAMIC)
            dynamic = segment;
    }
    if (!dynamic)
        return {};
    // The string table is named by its address once loaded: the load segments map it
    // back to its place in the file.
    const auto fileOffset = [&](quint64 address) -> std::optional<quint64> {
        // Only the part of a segment backed by the file counts, as memory beyond p_filesz has no
        // bytes there. With p_vaddr 0x2000 and p_offset 0x1000, address 0x2010 maps to 0x1010.
        for (const auto& load : loads)
            if (address >= load.p_vaddr && address - load.p_vaddr < load.p_filesz)
                return load.p_offset + (address - load.p_vaddr);
        return std::nullopt;
    };
    // Name offsets are collected first and resolved after the loop, because the string table's
    // entry may come after the names that use it.
    std::vector<quint64> needed;
    std::optional<quint64> strtab;
    for (quint64 at = dynamic->p_offset; at < dynamic->p_offset + dynamic->p_filesz; at += sizeof(typename Elf::Entry)) {
        const auto entry = readAt<typename Elf::Entry>(bytes, at);
        if (!entry || entry->d_tag == DT_NULL)
            break;
        if (entry->d_tag == DT_NEEDED)
            needed.push_back(entry->d_un.d_val);
        else if (entry->d_tag == DT_STRTAB)
            strtab = fileOffset(entry->d_un.d_ptr);
    }
    QStringList names;
    if (!strtab)
        return names;
    for (const quint64 offset : needed) {
        const quint64 start = *strtab + offset;
        // A bad offset costs only its own name; the others are still listed.
        if (start >= quint64(bytes.size()))
            continue;
        const char* text = bytes.constData() + start;
        const auto length = ::strnlen(text, size_t(quint64(bytes.size()) - start));
        if (start + length < quint64(bytes.size()))   // a name runs to its terminating zero
            names << QFile::decodeName(QByteArray(text, qsizetype(length)));
    }
    return names;
}

} // namespace

QStringList ZylNeededLibraries(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // The length check comes first, so the byte order and class bytes below can be indexed.
    if (bytes.size() < EI_NIDENT || std::memcmp(bytes.constData(), ELFMAG, SELFMAG) != 0)
        return {};
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    // Header fields are copied without byte swapping, so a file of the other byte order would
    // yield wrong numbers.
    if (bytes[EI_DATA] != ELFDATA2LSB)
        return {};
#else
    if (bytes[EI_DATA] != ELFDATA2MSB)
        return {};
#endif
    switch (bytes[EI_CLASS]) {
    case ELFCLASS64:
        return neededOf<Elf64>(bytes);
    case ELFCLASS32:
        return neededOf<Elf32>(bytes);
    default:
        return {};
    }
}
