#pragma once

// The bytes of small 64-bit little-endian ELF files, built in memory for the ELF symbol
// reader's tests and benchmark. Header only: the benchmark takes it without the test
// support library.

#include <elf.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

// The bytes of `value` as memory holds it.
template <typename T>
std::string Bytes(T value)
{
    std::string bytes(sizeof value, '\0');
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

// The file header of a 64-bit little-endian ELF file whose section headers are at `offset`.
inline std::string ElfHeader(std::uint64_t offset, std::size_t sections, std::size_t namesIndex)
{
    Elf64_Ehdr header {};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = ELFCLASS64;
    header.e_ident[EI_DATA] = ELFDATA2LSB;
    header.e_ident[EI_VERSION] = EV_CURRENT;
    header.e_type = ET_DYN;
    header.e_machine = EM_X86_64;
    header.e_version = EV_CURRENT;
    header.e_ehsize = sizeof(Elf64_Ehdr);
    header.e_shoff = offset;
    header.e_shentsize = sizeof(Elf64_Shdr);
    header.e_shnum = static_cast<Elf64_Half>(sections);
    header.e_shstrndx = static_cast<Elf64_Half>(namesIndex);
    return Bytes(header);
}

// A 64-bit little-endian ELF file of sections only: the names, then `sections`.
inline std::string ElfFile(const std::vector<std::pair<std::string, std::string>>& sections)
{
    std::string names(1, '\0');
    std::string data;
    std::vector<Elf64_Shdr> headers(1);   // the null section
    const auto add = [&](const std::string& name, const std::string& bytes, Elf64_Word type) {
        Elf64_Shdr header {};
        header.sh_name = static_cast<Elf64_Word>(names.size());
        header.sh_type = type;
        header.sh_offset = sizeof(Elf64_Ehdr) + data.size();
        header.sh_size = bytes.size();
        names += name + '\0';
        data += bytes;
        headers.push_back(header);
    };
    for (const auto& [name, bytes] : sections)
        add(name, bytes, SHT_PROGBITS);
    const std::size_t namesIndex = headers.size();
    add(".shstrtab", names + ".shstrtab" + '\0', SHT_STRTAB);

    std::string file = ElfHeader(sizeof(Elf64_Ehdr) + data.size(), headers.size(), namesIndex) + data;
    for (const Elf64_Shdr& section : headers)
        file += Bytes(section);
    return file;
}

} // namespace TestSupport
