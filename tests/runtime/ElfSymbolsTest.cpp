#include "runtime/diagnostics/ElfSymbols.h"
#include "tests/support/ElfFileBytes.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <elf.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#include <sanitizer/allocator_interface.h>
#define ELF_SYMBOLS_TEST_COUNTS_ALLOCATIONS 1
#endif
#endif

namespace {

using TestSupport::Bytes;
using TestSupport::ElfFile;
using TestSupport::ElfHeader;

// The fields of a line table's header from the minimum instruction length to the operands
// of the standard opcodes.
std::string LineHeaderFields()
{
    std::string fields;
    fields += '\x01';                                // minimum instruction length
    fields += '\x01';                                // operations per instruction
    fields += '\x01';                                // default is_stmt
    fields += static_cast<char>(-5);                 // line base
    fields += '\x0e';                                // line range
    fields += '\x0d';                                // opcode base
    fields += std::string("\0\1\1\1\1\0\0\0\1\0\0\1", 12);   // operands of the standard opcodes
    return fields;
}

// A line table of one unit of DWARF `version`: `header` from the minimum instruction length
// on, then `program`.
std::string LineUnit(std::uint16_t version, const std::string& header, const std::string& program)
{
    const std::string addressSizes = version >= 5 ? std::string("\x08\0", 2) : std::string();   // address and segment selector sizes
    const std::string unit = Bytes(version) + addressSizes + Bytes(static_cast<std::uint32_t>(header.size())) + header + program;
    return Bytes(static_cast<std::uint32_t>(unit.size())) + unit;
}

// A DWARF 4 line table's header from the minimum instruction length on, whose one file is
// `file`; an address advance is counted in `minimumInstruction` bytes.
std::string LineHeader(char minimumInstruction, const std::string& file)
{
    std::string header = LineHeaderFields();
    header[0] = minimumInstruction;
    header += '\0';                                  // no include directories
    header += file + std::string("\0\0\0\0", 4);     // the file: directory, time, size
    header += '\0';                                  // no more files
    return header;
}

// A DWARF 4 line table of one unit whose one file is `file` ("a.cpp"), running `program`; an
// address advance is counted in `minimumInstruction` bytes.
std::string LineTable(const std::string& program, char minimumInstruction = '\x01', const std::string& file = "a.cpp")
{
    return LineUnit(4, LineHeader(minimumInstruction, file), program);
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

// The same line table in 64-bit DWARF: its lengths take 8 bytes, after a 4-byte mark.
std::string LineTable64(const std::string& program)
{
    const std::string header = LineHeader('\x01', "a.cpp");
    const std::string unit = Bytes(std::uint16_t {4}) + Bytes(std::uint64_t {header.size()}) + header + program;
    return Bytes(std::uint32_t {0xffffffff}) + Bytes(std::uint64_t {unit.size()}) + unit;
}

// A unit of `size` bytes in all that the reader skips: its version, 0, is none it reads.
std::string SkippedUnit(std::size_t size) { return Bytes(static_cast<std::uint32_t>(size - 4)) + std::string(size - 4, '\0'); }

// A module file of the given bytes, in a folder of its own that goes with it.
class ModuleFile {
public:
    explicit ModuleFile(const std::string& bytes) : m_path(m_folder.filePath("module.so").toStdString())
    {
        std::ofstream(m_path, std::ios::binary) << bytes;
    }
    const std::string& Path() const { return m_path; }

private:
    QTemporaryDir m_folder;
    std::string m_path;
};

Runtime::ElfSymbols::Location Resolve(const std::string& file, std::uint64_t address)
{
    const ModuleFile module(file);
    return Runtime::ElfSymbols(module.Path()).Resolve({address}).at(0);
}

std::string Uleb(std::uint64_t value)
{
    std::string bytes;
    do {
        auto byte = static_cast<std::uint8_t>(value & 0x7f);
        value >>= 7;
        bytes += static_cast<char>(value ? byte | 0x80 : byte);
    } while (value);
    return bytes;
}

// A file whose one string table names its sections and its functions, and ends in
// `nameBytes` of 'x' with no NUL: that text names `sections` more sections and `functions`
// functions of `size` bytes each, `stride` bytes apart from 0x1000.
std::string SharedNameFile(std::size_t sections, std::size_t functions, std::size_t nameBytes, std::uint64_t stride = 16,
                           std::uint64_t size = 16)
{
    constexpr Elf64_Word symtabName = 1;
    constexpr Elf64_Word longName = 9;
    const std::string names = std::string("\0.symtab\0", 9) + std::string(nameBytes, 'x');
    std::string symbols = Bytes(Elf64_Sym {});   // the null symbol
    for (std::size_t i = 0; i < functions; ++i) {
        Elf64_Sym symbol {};
        symbol.st_name = longName;
        symbol.st_info = ELF64_ST_INFO(STB_GLOBAL, STT_FUNC);
        symbol.st_shndx = 1;
        symbol.st_value = 0x1000 + stride * i;
        symbol.st_size = size;
        symbols += Bytes(symbol);
    }
    Elf64_Shdr symtab {};
    symtab.sh_name = symtabName;
    symtab.sh_type = SHT_SYMTAB;
    symtab.sh_offset = sizeof(Elf64_Ehdr);
    symtab.sh_size = symbols.size();
    symtab.sh_link = 2;   // the names
    symtab.sh_entsize = sizeof(Elf64_Sym);
    Elf64_Shdr table {};
    table.sh_name = longName;
    table.sh_type = SHT_STRTAB;
    table.sh_offset = symtab.sh_offset + symbols.size();
    table.sh_size = names.size();

    std::string file = ElfHeader(table.sh_offset + names.size(), 3 + sections, 2) + symbols + names;
    file += Bytes(Elf64_Shdr {}) + Bytes(symtab) + Bytes(table);
    for (std::size_t i = 0; i < sections; ++i)
        file += Bytes(table);
    return file;
}

// A DWARF 5 line table of one unit, running `program`, whose `directories` and `files`
// entries are all named by offset 0 of .debug_line_str (file k in directory k % 128).
std::string SharedNameLineTable(std::size_t directories, std::size_t files, const std::string& program)
{
    constexpr std::uint64_t path = 1, directoryIndex = 2, lineStrp = 0x1f, udata = 0x0f;   // DW_LNCT_*, DW_FORM_*
    const std::string name = Bytes(std::uint32_t {0});
    std::string header = LineHeaderFields();
    header += '\x01' + Uleb(path) + Uleb(lineStrp);
    header += Uleb(directories);
    for (std::size_t i = 0; i < directories; ++i)
        header += name;
    header += '\x02' + Uleb(path) + Uleb(lineStrp) + Uleb(directoryIndex) + Uleb(udata);
    header += Uleb(files);
    for (std::size_t i = 0; i < files; ++i)
        header += name + Uleb(i % 128);
    return LineUnit(5, header, program);
}

#if defined(ELF_SYMBOLS_TEST_COUNTS_ALLOCATIONS)
// What this thread's allocations hold while a count runs: the sanitizer run time hands
// every allocation and release (malloc and operator new alike) to the hooks below, which
// count only the thread that started the count, so other threads of the program are not
// seen.
struct AllocationCount {
    std::int64_t Now = 0;
    std::int64_t Peak = 0;
};
thread_local AllocationCount* runningCount = nullptr;

void CountAllocation(const volatile void*, std::size_t bytes)
{
    if (AllocationCount* count = runningCount) {
        count->Now += static_cast<std::int64_t>(bytes);
        count->Peak = std::max(count->Peak, count->Now);
    }
}

void CountRelease(const volatile void* block)
{
    // Called before the block is released: its size is still known.
    if (AllocationCount* count = runningCount)
        count->Now -= static_cast<std::int64_t>(__sanitizer_get_allocated_size(block));
}
#endif

// The most bytes that `run`'s allocations held at once, beyond what was held before it;
// none where the program has no allocation hooks (a build without sanitizers).
template <typename Run>
std::optional<std::size_t> PeakAllocatedBytes(Run&& run)
{
#if defined(ELF_SYMBOLS_TEST_COUNTS_ALLOCATIONS)
    // The hooks stay for the life of the program: the run time has no call to take them out.
    static const bool hooked = __sanitizer_install_malloc_and_free_hooks(CountAllocation, CountRelease) != 0;
    if (!hooked)
        return std::nullopt;
    AllocationCount count;
    runningCount = &count;
    run();
    runningCount = nullptr;
    return static_cast<std::size_t>(count.Peak);
#else
    run();
    return std::nullopt;
#endif
}

// The locations of `addresses` in `file`, and the most bytes the lookup held at once.
std::pair<std::vector<Runtime::ElfSymbols::Location>, std::optional<std::size_t>> ResolveCounted(const std::string& file,
                                                                                             const std::vector<std::uint64_t>& addresses)
{
    const ModuleFile module(file);
    Runtime::ElfSymbols symbols(module.Path());
    std::vector<Runtime::ElfSymbols::Location> found;
    const auto peak = PeakAllocatedBytes([&] { found = symbols.Resolve(addresses); });
    return {std::move(found), peak};
}

std::vector<std::uint64_t> FunctionStarts(std::size_t count)
{
    std::vector<std::uint64_t> addresses;
    for (std::size_t i = 0; i < count; ++i)
        addresses.push_back(0x1000 + 16 * i + 8);
    return addresses;
}

std::string Repeated(const std::string& text, std::size_t count)
{
    std::string repeated;
    repeated.reserve(text.size() * count);
    for (std::size_t i = 0; i < count; ++i)
        repeated += text;
    return repeated;
}

// The shortest time `run` takes in a few runs, in seconds.
template <typename Run>
double FastestSeconds(Run&& run)
{
    double fastest = 0;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        fastest = i == 0 ? seconds : std::min(fastest, seconds);
    }
    return fastest;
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

// Two units whose sequences overlap, as code the linker folded leaves them: unit a.cpp has
// two sequences that follow one another, unit b.cpp one inside the first. Each address is
// named by the sequence that starts last at or below it, as if no range were merged.
TEST(ElfSymbolsTest, LineTables_OverlappingUnitsKeepEachSequencesOwnRange)
{
    const std::string twoSequences = Sequence(Line42) + SetAddress(0x1010) + AdvanceLine("\x09") + Copy + AdvancePc16 + EndSequence;
    const std::string inside = SetAddress(0x1008) + AdvanceLine("\x06") + Copy + std::string("\x02\x04", 2) + EndSequence;
    const std::string file = ElfFile({{".debug_line", LineTable(twoSequences) + LineTable(inside, '\x01', "b.cpp")}});
    const ModuleFile module(file);
    const auto found = Runtime::ElfSymbols(module.Path()).Resolve({0x1004, 0x100a, 0x1018});
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(std::pair(found[0].File, found[0].Line), std::pair(std::string("a.cpp"), 42));
    EXPECT_EQ(std::pair(found[1].File, found[1].Line), std::pair(std::string("b.cpp"), 7));
    EXPECT_EQ(std::pair(found[2].File, found[2].Line), std::pair(std::string("a.cpp"), 10));
}

// The line tables are read through a window: a unit that starts inside it and runs past its
// end, cut anywhere (in its 4- or 12-byte length field, its header, its program, or longer
// than the whole window), is read whole, and so is the unit after it.
TEST(ElfSymbolsTest, LineTables_UnitsAcrossTheWindowsEnd)
{
    // Given a unit of a.cpp that starts `cut` bytes before the end of the first window, after
    // one the reader skips, and a unit of b.cpp after it
    constexpr std::size_t window = Runtime::ElfSymbols::LineTableWindowBytes;
    const std::string longProgram = Sequence(Line42 + Repeated(AdvanceLine(std::string(1, '\0')), window));   // each advance 0
    const std::string after = SetAddress(0x3000) + Line42 + Copy + AdvancePc16 + EndSequence;
    const struct {
        const char* name;
        std::size_t cut;
        std::string unit;
    } cases[] = {
        {"the length field cut after its first byte", 1, LineTable(Sequence(Line42))},
        {"the length field cut after its third byte", 3, LineTable(Sequence(Line42))},
        {"the header cut", 10, LineTable(Sequence(Line42))},
        {"the program cut", 50, LineTable(Sequence(Line42))},
        {"a 64-bit length field cut after 8 of its 12 bytes", 8, LineTable64(Sequence(Line42))},
        {"a unit longer than the window", 2, LineTable(longProgram)},
    };
    for (const auto& c : cases) {
        const std::string lines = SkippedUnit(window - c.cut) + c.unit + LineTable(after, '\x01', "b.cpp");
        const ModuleFile module(ElfFile({{".debug_line", lines}}));

        // When an address of each unit is looked up
        const auto found = Runtime::ElfSymbols(module.Path()).Resolve({0x1008, 0x3008});

        // Then both are named
        ASSERT_EQ(found.size(), 2u) << c.name;
        EXPECT_EQ(std::pair(found[0].File, found[0].Line), std::pair(std::string("a.cpp"), 42)) << c.name;
        EXPECT_EQ(std::pair(found[1].File, found[1].Line), std::pair(std::string("b.cpp"), 42)) << c.name;
    }
}

// Files whose headers claim far more than their bytes, whose many section headers and
// functions share one long name with no end, or whose line table packs a sequence into five
// bytes: the lookup holds at most four times the file (never a copy of the name for each,
// nor what a count asks for before it is held to the bytes there are, nor a growing index
// of 16 bytes for each sequence), and names what there is to name, a bounded share of a
// long name.
TEST(ElfSymbolsTest, Memory_ManySectionsOrEntriesCostASmallMultipleOfTheFile)
{
    // Given such files (a DWARF 5 line table's directory list claiming 255 entry formats,
    // 4 KiB, holds one: a path as DW_FORM_string; a tiny sequence is two rows one byte
    // apart, from the special opcode 0x20, and its end, each starting where the last did)
    constexpr std::size_t count = 256;
    const std::string manyFormats = LineHeaderFields() + '\xff' + Uleb(1) + Uleb(0x08);
    const std::string tinySequence = "\x20\x20" + EndSequence;
    const struct {
        const char* name;
        std::string file;
        std::vector<std::uint64_t> addresses;
        bool namesFunctions;
        int line;
    } cases[] = {
        {"256 sections and 256 functions whose names all run through 1 MiB to the file's end",
         SharedNameFile(count, count, 1024 * 1024), FunctionStarts(count), true, 0},
        {"a file header alone, claiming 65,535 section headers", ElfHeader(sizeof(Elf64_Ehdr), 65535, 0), {0x1008}, false, 0},
        {"a line table claiming 255 formats of directory entries",
         ElfFile({{".debug_line", LineUnit(5, manyFormats, Sequence(Line42))}}), {0x1008}, false, 42},
        {"a line table of 100,000 sequences of five bytes",
         ElfFile({{".debug_line", LineTable(Sequence(Line42) + Repeated(tinySequence, 100'000))}}), {0x1008}, false, 42},
    };
    for (const auto& c : cases) {
        // When the addresses are looked up
        const auto [found, peak] = ResolveCounted(c.file, c.addresses);
        if (!peak)
            GTEST_SKIP() << "allocations are counted through the sanitizer run time's hooks";

        // Then the lookup held at most four times the file's size (or 64 KiB, the small
        // fixed cost a tiny file may show), and named what the file names
        EXPECT_LE(*peak, std::max<std::size_t>(4 * c.file.size(), 64 * 1024)) << c.name;
        ASSERT_EQ(found.size(), c.addresses.size()) << c.name;
        EXPECT_EQ(found.front().Function.empty(), !c.namesFunctions) << c.name;
        EXPECT_EQ(found.front().Function, std::string(found.front().Function.size(), 'x')) << c.name;
        EXPECT_EQ(found.front().Line, c.line) << c.name;
    }
}

// Many directory and file entries of a line table named by one long string: the lookup
// holds about the unit, never an entry for each, and still joins a file's path.
TEST(ElfSymbolsTest, LineTables_ManyEntriesShareOneLongName)
{
    // Given a unit of 200,000 directories and 200,000 files all named by 8 KiB with no end,
    // and a row in each of the first 256 files
    constexpr std::size_t entries = 200'000, rows = 256;
    std::string program = SetAddress(0x1000);
    for (std::size_t i = 0; i < rows; ++i)
        program += "\x04" + Uleb(i) + Copy + AdvancePc16;   // set file, row, 16 bytes on
    program += EndSequence;
    const std::string longName(8 * 1024, 'd');
    const std::string file = ElfFile({{".debug_line", SharedNameLineTable(entries, entries, program)}, {".debug_line_str", longName}});

    // When every row's address is looked up
    const auto [found, peak] = ResolveCounted(file, FunctionStarts(rows));
    if (!peak)
        GTEST_SKIP() << "allocations are counted through the sanitizer run time's hooks";

    // Then the lookup held at most four times the file's size; the first file's path is the
    // compilation folder (its directory) and its name, the second's the compilation folder,
    // its directory and its name, each as long as a name may be
    EXPECT_LE(*peak, 4 * file.size());
    ASSERT_EQ(found.size(), rows);
    const std::string name(PATH_MAX, 'd');
    EXPECT_EQ(found[0].File, name + "/" + name);
    EXPECT_EQ(found[1].File, name + "/" + name + "/" + name);
    EXPECT_EQ(found.front().Line, 1);
    EXPECT_EQ(found.back().Line, 1);
}

// A unit of a million rows, or a million functions, that each hold nearly every address
// looked up, or a million rows one byte apart: 256 addresses take a small multiple of what
// one takes (each row and function costs a search among the addresses, not a walk over
// them).
TEST(ElfSymbolsTest, Time_ManyAddressesCostASmallMultipleOfOne)
{
    // Given such files (with addresses counted in 255 bytes, the special opcode 0xf2 moves
    // on 16 of them: a sequence of two rows from it holds 0xff0 to 0x1fe0, all but the last
    // two of the addresses; each function holds all but the last)
    const std::string holdingSequence = "\xf2\xf2" + EndSequence;
    const std::string risingRows = SetAddress(0x1000) + std::string(1'000'000, '\x20') + EndSequence;
    const struct {
        const char* name;
        std::string file;
        std::size_t named;
        bool namesFunctions;
    } cases[] = {
        {"a unit of a million rows each holding nearly every address",
         ElfFile({{".debug_line", LineTable(Repeated(holdingSequence, 500'000), '\xff')}}), 254, false},
        {"a unit of a million rows one byte apart", ElfFile({{".debug_line", LineTable(risingRows)}}), 256, false},
        {"a million functions each holding nearly every address", SharedNameFile(0, 1'000'000, 8, 0, 0xff0), 255, true},
    };
    const std::vector<std::uint64_t> many = FunctionStarts(256);
    for (const auto& c : cases) {
        const ModuleFile module(c.file);
        Runtime::ElfSymbols symbols(module.Path());
        symbols.Resolve({0x1008});   // builds the index of the line tables

        // When one address is looked up, and then 256
        const double one = FastestSeconds([&] { symbols.Resolve({0x1008}); });
        std::vector<Runtime::ElfSymbols::Location> found;
        const double all = FastestSeconds([&] { found = symbols.Resolve(many); });

        // Then the 256 take at most three times as long, and those held are named
        EXPECT_LE(all, 3 * one) << c.name << ": " << all << " s against " << one << " s";
        ASSERT_EQ(found.size(), many.size()) << c.name;
        const auto named = std::count_if(found.begin(), found.end(), [&](const Runtime::ElfSymbols::Location& location) {
            return c.namesFunctions ? !location.Function.empty() : location.Line == 1;
        });
        EXPECT_EQ(static_cast<std::size_t>(named), c.named) << c.name;
    }
}
