// The first lookup of a module whose line tables are many empty units, 1 MiB and 16 MiB of
// them: the lookup indexes every unit of the line tables (two walks over them), and finds
// nothing. Two shapes: units of a header and no line program (37 bytes each), and units
// of no bytes past their length field (4 bytes each). The module is a file in the
// temporary folder, read through the page cache.

#include "runtime/diagnostics/ElfSymbols.h"
#include "tests/support/ElfFileBytes.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using TestSupport::Bytes;

// A DWARF 4 unit: its header (one file, no directories) and no line program.
std::string HeaderOnlyUnit()
{
    // Minimum instruction length, operations per instruction, default is_stmt, line base,
    // line range, opcode base, the standard opcodes' operand counts, then the lists.
    const std::string fields = std::string("\x01\x01\x01\xfb\x0e\x0d", 6) + std::string("\0\1\1\1\1\0\0\0\1\0\0\1", 12)
        + std::string("\0a.c\0\0\0\0\0", 9);
    const std::string unit = Bytes(std::uint16_t {4}) + Bytes(static_cast<std::uint32_t>(fields.size())) + fields;
    return Bytes(static_cast<std::uint32_t>(unit.size())) + unit;
}

// A unit whose length is 0.
std::string ZeroLengthUnit() { return std::string(4, '\0'); }

// A module whose line tables are `unit` repeated to `bytes`.
std::string ModuleOf(const std::string& unit, std::size_t bytes)
{
    std::string lines;
    lines.reserve(bytes);
    while (lines.size() + unit.size() <= bytes)
        lines += unit;
    return TestSupport::ElfFile({{".debug_line", lines}});
}

// The module written to the temporary folder for one benchmark, removed afterwards.
class ScratchModule {
public:
    explicit ScratchModule(const std::string& bytes)
        : m_path(fs::temp_directory_path() / ("elf_symbols_bench." + std::to_string(::getpid())))
    {
        std::ofstream(m_path, std::ios::binary) << bytes;
    }
    ~ScratchModule() { fs::remove(m_path); }
    std::string Path() const { return m_path.string(); }

private:
    fs::path m_path;
};

void FirstLookup(benchmark::State& state, const std::string& unit)
{
    const ScratchModule module(ModuleOf(unit, static_cast<std::size_t>(state.range(0)) << 20));
    for (auto _ : state) {
        Runtime::ElfSymbols symbols(module.Path());
        benchmark::DoNotOptimize(symbols.Resolve({0x1000}));
    }
}

void BM_HeaderOnlyUnits(benchmark::State& state) { FirstLookup(state, HeaderOnlyUnit()); }
BENCHMARK(BM_HeaderOnlyUnits)->ArgName("MiB")->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_ZeroLengthUnits(benchmark::State& state) { FirstLookup(state, ZeroLengthUnit()); }
BENCHMARK(BM_ZeroLengthUnits)->ArgName("MiB")->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
