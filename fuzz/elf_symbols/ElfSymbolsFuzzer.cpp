// Feeds arbitrary bytes to the ELF symbol reader as a module file: its section headers,
// symbol table and line tables. The bytes are a memory file that the reader opens by its
// /proc/self/fd path, as it opens a library on disk. A spread of addresses over the
// second 4 KiB (where a small library's code lies) and the two ends are looked up twice,
// the second time through the reader's index of the first: each lookup ends, answers
// every address, and names no negative line.
//
// The seeds *-library are small libraries of a few functions (one inlined, one a
// template), built by clang-16 with DWARF 5, DWARF 4, 64-bit DWARF and optimised, and cut
// down to the sections the reader reads (objcopy --only-section .text, .symtab, .strtab,
// .debug_line, .debug_line_str, .debug_str). The seed one-name-for-every-entry is made by
// hand: an ELF header, a DWARF 5 line table's header, 1,100 copies of one 64-byte section
// header with no zero byte, whose names' table starts (through an offset that wraps past
// 2^64) at the first of them so that each is named by the 70 KB from there to the end of
// the copies, then the rest of the line table (its one directory is that same text, both
// its files are in it, and its program covers 0x1000 to 0x2000), one function covering
// every address and named by that text, the .symtab and .debug_line headers and their
// names. A reader that copies a name for each header, function and row holds far more than
// the memory limit on it (flags).
//
// The seeds tiny-sequences, many-rows and many-functions are made by a script, in the
// shapes that tests/runtime/ElfSymbolsTest.cpp builds larger: a line table of one sequence
// of lines at 0x1000 and 12,000 sequences of five bytes (two rows one byte apart and the
// end, each where the last began); a unit of 3,000 sequences that each hold 0x1000 to 0x2000
// in one row, then 30,000 rows one byte apart from 0x1000; a symbol table of 2,500
// functions that each hold 0x1000 to 0x2000. A reader that keeps a growing index of a range
// for each sequence, or walks every address for each row or function, still passes them;
// in such a reader the first shape at 21 MB exceeds the malloc limit (flags), the second
// at 1 MB and the third at 48 MB take longer than the suite's 20 s. The seeds stay below
// the largest seed's size, the longest input the fuzzer makes.

#include "runtime/diagnostics/ElfSymbols.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

const std::vector<std::uint64_t>& Addresses()
{
    static const std::vector<std::uint64_t> addresses = [] {
        std::vector<std::uint64_t> spread {0, UINT64_MAX};
        for (std::uint64_t address = 0x1000; address < 0x2000; address += 16)
            spread.push_back(address);
        return spread;
    }();
    return addresses;
}

// The memory file of this process, holding `size` bytes of `data`; its path.
const std::string& ModuleWith(const std::uint8_t* data, std::size_t size)
{
    static const int fd = ::memfd_create("elf_symbols", MFD_CLOEXEC);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    Check(fd >= 0 && ::ftruncate(fd, 0) == 0);
    for (std::size_t written = 0; written < size;) {
        const ssize_t n = ::pwrite(fd, data + written, size - written, static_cast<off_t>(written));
        Check(n > 0);
        written += static_cast<std::size_t>(n);
    }
    return path;
}

void CheckLookup(Runtime::ElfSymbols& symbols)
{
    const auto found = symbols.Resolve(Addresses());
    Check(found.size() == Addresses().size());
    for (const auto& location : found)
        Check(location.Line >= 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Runtime::ElfSymbols symbols(ModuleWith(data, size));
    CheckLookup(symbols);
    CheckLookup(symbols);
    return 0;
}
