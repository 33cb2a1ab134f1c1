#include "runtime/diagnostics/ElfSymbols.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <elf.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

template <typename T>
std::string Bytes(T value)
{
    std::string bytes(sizeof value, '\0');
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

// A 64-bit little-endian ELF file of sections only: the names, then `sections`.
std::string ElfFile(const std::vector<std::pair<std::string, std::string>>& sections)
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

    Elf64_Ehdr header {};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = ELFCLASS64;
    header.e_ident[EI_DATA] = ELFDATA2LSB;
    header.e_ident[EI_VERSION] = EV_CURRENT;
    header.e_type = ET_DYN;
    header.e_machine = EM_X86_64;
    header.e_version = EV_CURRENT;
    header.e_ehsize = sizeof(Elf64_Ehdr);
    header.e_shoff = sizeof(Elf64_Ehdr) + data.size();
    header.e_shentsize = sizeof(Elf64_Shdr);
    header.e_shnum = static_cast<Elf64_Half>(headers.size());
    header.e_shstrndx = static_cast<Elf64_Half>(namesIndex);
    std::string file = Bytes(header) + data;
    for (const Elf64_Shdr& section : headers)
        file += Bytes(section);
    return file;
}

// A DWARF 4 line table of one unit whose one file is "a.cpp", running `program`.
std::string LineTable(const std::string& program)
{
    std::string header;
    header += '\x01';                                // minimum instruction length
    header += '\x01';                                // operations per instruction
    header += '\x01';                                // default is_stmt
    header += static_cast<char>(-5);                 // line base
    header += '\x0e';                                // line range
    header += '\x0d';                                // opcode base
    header += std::string("\0\1\1\1\1\0\0\0\1\0\0\1", 12);   // operands of the standard opcodes
    header += '\0';                                  // no include directories
    header += std::string("a.cpp\0\0\0\0", 9);       // the file: directory, time, size
    header += '\0';                                  // no more files
    const std::string unit = Bytes(std::uint16_t {4}) + Bytes(static_cast<std::uint32_t>(header.size())) + header + program;
    return Bytes(static_cast<std::uint32_t>(unit.size())) + unit;
}

// Line program operations.
std::string SetAddress(std::uint64_t address) { return std::string("\0\x09\x02", 3) + Bytes(address); }
std::string AdvanceLine(const std::string& sleb) { return "\x03" + sleb; }
const std::string Copy = "\x01";
const std::string AdvancePc16 = "\x02\x10";
const std::string EndSequence("\0\x01\x01", 3);
const std::string Line42 = AdvanceLine("\x29");   // from 1
// 0x1000 to 0x1010 is line 42, as long as the operations between come to +41 in all.
std::string Sequence(const std::string& advances) { return SetAddress(0x1000) + advances + Copy + AdvancePc16 + EndSequence; }

Runtime::ElfSymbols::Location Resolve(const std::string& file, std::uint64_t address)
{
    QTemporaryDir folder;
    const std::string path = folder.filePath("module.so").toStdString();
    std::ofstream(path, std::ios::binary) << file;
    return Runtime::ElfSymbols(path).Resolve({address}).at(0);
}

} // namespace

// Line tables from outside bytes: numbers past any line, and lengths past the unit, end
// the lookup with the lines that make sense and no undefined behaviour.
TEST(ElfSymbolsTest, LineTables_OutOfRangeNumbersAndLengths)
{
    const std::string minimum = std::string(9, '\x80') + '\x7f';                  // ten bytes: -2^63
    const std::string quarterDown = std::string(8, '\x80') + '\x40';              // nine bytes: -2^62
    // An extended operation whose length takes its end back to its own start.
    const std::string wrapping = std::string("\0\xf5", 2) + std::string(8, '\xff') + '\x01' + Copy;
    const struct {
        const char* name;
        std::string program;
    } cases[] = {
        {"a plain sequence", Sequence(Line42)},
        {"advances past the largest line, twice", Sequence(AdvanceLine(minimum) + AdvanceLine(minimum) + Line42)},
        {"a nine-byte negative advance", Sequence(AdvanceLine(quarterDown) + AdvanceLine(quarterDown) + AdvanceLine(quarterDown)
                                                  + AdvanceLine(quarterDown) + Line42)},
        {"an extended operation longer than the unit", Sequence(Line42) + wrapping},
    };
    for (const auto& c : cases) {
        const auto location = Resolve(ElfFile({{".debug_line", LineTable(c.program)}}), 0x1008);
        EXPECT_EQ(location.Line, 42) << c.name;
        EXPECT_EQ(location.File, "a.cpp") << c.name;
    }
}
