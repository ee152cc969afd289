#pragma once
// The smallest ELF file that names libraries as needed: one load segment mapping the file
// at an address other than 0 (so the reader must map the string table's address back), a
// dynamic section with one DT_NEEDED per name, and its string table.

#include <QByteArray>
#include <QStringList>

#include <elf.h>

#include <vector>

namespace testsupport {

inline QByteArray elfNeeding(const QStringList& names) {
    constexpr quint64 base = 0x10000;
    QByteArray strings(1, '\0');
    std::vector<Elf64_Dyn> entries;
    for (const QString& name : names) {
        entries.push_back({DT_NEEDED, {quint64(strings.size())}});
        strings += name.toUtf8() + '\0';
    }
    const quint64 dynamicOffset = sizeof(Elf64_Ehdr) + 2 * sizeof(Elf64_Phdr);
    const quint64 dynamicSize = (entries.size() + 2) * sizeof(Elf64_Dyn);
    const quint64 stringsOffset = dynamicOffset + dynamicSize;
    const quint64 total = stringsOffset + quint64(strings.size());
    entries.push_back({DT_STRTAB, {base + stringsOffset}});
    entries.push_back({DT_NULL, {0}});

    Elf64_Ehdr header{};
    std::copy_n(ELFMAG, SELFMAG, header.e_ident);
    header.e_ident[EI_CLASS] = ELFCLASS64;
    header.e_ident[EI_DATA] = ELFDATA2LSB;
    header.e_ident[EI_VERSION] = EV_CURRENT;
    header.e_type = ET_DYN;
    header.e_machine = EM_X86_64;
    header.e_version = EV_CURRENT;
    header.e_phoff = sizeof(Elf64_Ehdr);
    header.e_ehsize = sizeof(Elf64_Ehdr);
    header.e_phentsize = sizeof(Elf64_Phdr);
    header.e_phnum = 2;
    Elf64_Phdr load{};
    load.p_type = PT_LOAD;
    load.p_vaddr = base;
    load.p_filesz = load.p_memsz = total;
    Elf64_Phdr dynamic{};
    dynamic.p_type = PT_DYNAMIC;
    dynamic.p_offset = dynamicOffset;
    dynamic.p_vaddr = base + dynamicOffset;
    dynamic.p_filesz = dynamic.p_memsz = dynamicSize;

    QByteArray file;
    file.append(reinterpret_cast<const char*>(&header), sizeof header);
    file.append(reinterpret_cast<const char*>(&load), sizeof load);
    file.append(reinterpret_cast<const char*>(&dynamic), sizeof dynamic);
    file.append(reinterpret_cast<const char*>(entries.data()), qsizetype(entries.size() * sizeof(Elf64_Dyn)));
    return file + strings;
}

} // namespace testsupport
