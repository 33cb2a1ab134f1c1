#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Runtime {

// Names code addresses of one ELF file (the program or a shared library): the function
// from its symbol table, the source file and line from its line tables (.debug_line). It
// reads no other debug information and keeps little: the first lookup builds an index of
// the line tables' address ranges (16 bytes a range, counted before it is held; a unit's
// sequences that follow one another share one), and each lookup then reads the symbol
// table and the line tables of the units it needs from the file, through a window of
// LineTableWindowBytes (a longer unit is read alone). What it reads of the file stays out
// of the process's memory. Each symbol and line-table row read costs a search among the
// addresses looked up, not a walk over those it holds.
// A pc inside code that was inlined is named by the function it was inlined into and the
// inlined code's line. A damaged file only names less: every length in it is held to the
// bytes there are, and a lookup holds a small multiple of the file's size however many
// entries share one name (the section names' table is read once, a unit's file names only
// for the files looked up, and the names handed back come to at most 1 MiB). Any thread.
class ElfSymbols {
public:
    struct Location {
        std::string Function;   // as the symbol table spells it (mangled for C++)
        std::string File;       // empty when the file has no line for the address
        int Line = 0;
    };

    explicit ElfSymbols(std::string path) : m_path(std::move(path)) {}

    // The location of each address (the file's own virtual addresses), in their order;
    // empty fields for what the file does not tell.
    std::vector<Location> Resolve(const std::vector<std::uint64_t>& addresses);

    // The largest file a lookup reads at once (a unit's line program) is refused beyond this.
    static constexpr std::uint64_t MaxUnitBytes = 64u << 20;
    // The line tables are read through a window of this many bytes, which one read fills
    // with the units that follow.
    static constexpr std::uint64_t LineTableWindowBytes = 64u << 10;

    // One address range of a line program's sequence, and where its unit starts in the
    // line tables.
    struct Range {
        std::uint64_t Low;
        std::uint32_t Length;
        std::uint32_t Unit;
    };

private:
    const std::string m_path;
    std::mutex m_mutex;
    std::optional<std::vector<Range>> m_ranges;   // built by the first Resolve
};

} // namespace Runtime
