#include "runtime/diagnostics/ElfSymbols.h"

#include "runtime/storage/FileDescriptor.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <optional>
#include <numeric>
#include <set>
#include <span>
#include <string_view>

namespace Runtime {

namespace {

// The DWARF constants the line tables use.
enum Dwarf : std::uint64_t {
    FormBlock = 0x09, FormBlock1 = 0x0a, FormData1 = 0x0b, FormData2 = 0x05, FormData4 = 0x06, FormData8 = 0x07,
    FormData16 = 0x1e, FormString = 0x08, FormStrp = 0x0e, FormLineStrp = 0x1f, FormUdata = 0x0f, FormStrx = 0x1a,
    FormStrx1 = 0x25, FormStrx2 = 0x26, FormStrx3 = 0x27, FormStrx4 = 0x28,
    ContentPath = 1, ContentDirectoryIndex = 2,
};

bool ReadAt(int fd, std::uint64_t offset, void* data, std::size_t size)
{
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = ::pread(fd, bytes, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        offset += static_cast<std::uint64_t>(got);
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

// The NUL-terminated text at `offset`, at most `limit` bytes of it.
std::string ReadText(int fd, std::uint64_t offset, std::uint64_t limit)
{
    std::string text;
    char piece[256];
    while (text.size() < limit) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof piece, limit - text.size()));
        const ssize_t got = ::pread(fd, piece, want, static_cast<off_t>(offset + text.size()));
        if (got <= 0)
            break;
        const auto* end = static_cast<const char*>(std::memchr(piece, '\0', static_cast<std::size_t>(got)));
        if (end) {
            text.append(piece, static_cast<std::size_t>(end - piece));
            break;
        }
        text.append(piece, static_cast<std::size_t>(got));
    }
    return text;
}

// How many of the `size` bytes at `offset` are in the file.
std::uint64_t BytesInFile(int fd, std::uint64_t offset, std::uint64_t size)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0 || status.st_size < 0)
        return 0;
    const auto fileSize = static_cast<std::uint64_t>(status.st_size);
    return offset < fileSize ? std::min(size, fileSize - offset) : 0;
}

// Whether the section's bytes are all in the file: a unit is read whole, so a section
// that claims more than there is would cost the memory of what is not there.
bool InFile(int fd, const Elf64_Shdr& section) { return BytesInFile(fd, section.sh_offset, section.sh_size) == section.sh_size; }

// The file's section headers, in their order, and the table of their names as the file
// holds it. The table is read once and the names looked up in it: many headers may name
// one long string, which copied for each would cost their number times its length.
struct Sections {
    std::vector<Elf64_Shdr> Headers;
    std::string Names;
};

// None when it is no 64-bit little-endian ELF file.
Sections ReadSections(int fd)
{
    Elf64_Ehdr header {};
    if (!ReadAt(fd, 0, &header, sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0
        || header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB
        || header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shstrndx >= header.e_shnum)
        return {};
    // The header table is held to the file before it is read: its count alone would cost up
    // to 4 MiB however small the file.
    const std::uint64_t tableBytes = std::uint64_t {header.e_shnum} * sizeof(Elf64_Shdr);
    if (BytesInFile(fd, header.e_shoff, tableBytes) != tableBytes)
        return {};
    Sections sections;
    sections.Headers.resize(header.e_shnum);
    if (!ReadAt(fd, header.e_shoff, sections.Headers.data(), tableBytes))
        return {};
    const Elf64_Shdr& names = sections.Headers[header.e_shstrndx];
    sections.Names.resize(static_cast<std::size_t>(BytesInFile(fd, names.sh_offset, names.sh_size)));
    if (!ReadAt(fd, names.sh_offset, sections.Names.data(), sections.Names.size()))
        sections.Names.clear();
    return sections;
}

// Whether the section is named `name`: the table's text at its offset, up to a NUL or the
// table's end. Only as many bytes as the name has are looked at, however long the text.
bool Named(const Sections& sections, const Elf64_Shdr& section, std::string_view name)
{
    const std::string_view names = sections.Names;
    if (section.sh_name >= names.size())
        return false;
    const std::string_view text = names.substr(section.sh_name);
    return text.starts_with(name) && (text.size() == name.size() || text[name.size()] == '\0');
}

const Elf64_Shdr* Find(const Sections& sections, std::string_view name)
{
    const auto found = std::find_if(sections.Headers.begin(), sections.Headers.end(),
                                    [&](const Elf64_Shdr& section) { return Named(sections, section, name); });
    return found == sections.Headers.end() ? nullptr : &*found;
}

// Reads a unit's bytes in order; a read past the end leaves it failed.
class Cursor {
public:
    explicit Cursor(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    bool Ok() const { return m_ok; }
    std::size_t Offset() const { return m_offset; }
    // The bytes after the offset.
    std::size_t Left() const { return m_bytes.size() - m_offset; }
    void Fail() { m_ok = false; }
    void Seek(std::size_t offset)
    {
        m_ok = m_ok && offset <= m_bytes.size();
        m_offset = std::min(offset, m_bytes.size());
    }
    void Skip(std::uint64_t count) { Seek(m_offset + static_cast<std::size_t>(std::min<std::uint64_t>(count, m_bytes.size()))); }

    // A little-endian number of 1, 2, 3, 4 or 8 bytes.
    std::uint64_t Number(std::size_t size)
    {
        if (!m_ok || size > 8 || m_bytes.size() - m_offset < size) {
            m_ok = false;
            return 0;
        }
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < size; ++i)
            value |= static_cast<std::uint64_t>(m_bytes[m_offset + i]) << (8 * i);
        m_offset += size;
        return value;
    }
    std::uint64_t Uleb()
    {
        std::uint64_t value = 0;
        for (unsigned shift = 0; m_ok; shift += 7) {
            const std::uint64_t byte = Number(1);
            if (shift < 64)
                value |= (byte & 0x7f) << shift;
            if (!(byte & 0x80))
                break;
        }
        return value;
    }
    // A signed number as its two's complement bits: added to an unsigned value, it moves
    // the value by the number, wrapping as the bits do, with no overflow to fear.
    std::uint64_t Sleb()
    {
        std::uint64_t value = 0;
        unsigned shift = 0;
        std::uint64_t byte = 0x80;
        while (m_ok && (byte & 0x80)) {
            byte = Number(1);
            if (shift < 64)
                value |= (byte & 0x7f) << shift;
            shift += 7;
        }
        if (shift < 64 && (byte & 0x40))
            value |= ~std::uint64_t {0} << shift;
        return value;
    }
    // The text up to the next NUL, in the unit's bytes.
    std::string_view CString()
    {
        if (!m_ok || Left() == 0) {
            m_ok = false;
            return {};
        }
        const auto* start = m_bytes.data() + m_offset;
        const auto* end = static_cast<const std::uint8_t*>(std::memchr(start, 0, Left()));
        if (!end) {
            m_ok = false;
            return {};
        }
        m_offset += static_cast<std::size_t>(end - start) + 1;
        return {reinterpret_cast<const char*>(start), static_cast<std::size_t>(end - start)};
    }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_offset = 0;
    bool m_ok = true;
};

// A unit's line program header. Its directory and file lists are read only for the files a
// lookup names (FileNames): many short entries may all point at one long string, or take a
// byte each, and kept for every entry would cost many times the unit.
struct LineProgram {
    std::uint16_t Version = 0;
    bool Dwarf64 = false;
    std::uint8_t MinInstruction = 1;
    std::int8_t LineBase = 0;
    std::uint8_t LineRange = 1;
    std::uint8_t OpcodeBase = 1;
    std::vector<std::uint8_t> OpcodeLengths;
    std::size_t NamesStart = 0;   // where the directory list starts in the unit
    std::size_t End = 0;
};

// The longest name read from a string section or a unit: a file's or a directory's, and a
// function's (the mangled names of deep templates run to a few kilobytes).
constexpr std::uint64_t MaxNameBytes = PATH_MAX;
constexpr std::uint64_t MaxFunctionNameBytes = 64 * 1024;
// The most bytes of names one lookup hands back.
constexpr std::size_t MaxLookupNamesBytes = 1024 * 1024;

// The names one lookup hands back: each location holds its own copy, and a damaged file
// may give every address one long name. Past the budget a location goes unnamed.
class NameBudget {
public:
    std::size_t Left() const { return m_left; }
    void Give(std::string& to, std::string name)
    {
        if (name.size() > m_left)
            return;
        m_left -= name.size();
        to = std::move(name);
    }

private:
    std::size_t m_left = MaxLookupNamesBytes;
};

// A name of a line table's header: its text in the unit (DW_FORM_string, and every name
// before DWARF 5), or where it is in .debug_line_str or .debug_str.
struct NameAt {
    std::uint64_t Form = FormString;
    std::string_view Text;      // in the unit, for FormString
    std::uint64_t Offset = 0;   // in the string section, for FormStrp and FormLineStrp
};

// A file entry of a line table's header (of a directory entry, only the path counts).
struct FileAt {
    NameAt Path;
    std::uint64_t Directory = 0;
};

// Reads the text of header names, from the unit or from .debug_line_str or .debug_str.
class Strings {
public:
    Strings(int fd, const Elf64_Shdr* lineStrings, const Elf64_Shdr* strings)
        : m_fd(fd), m_lineStrings(lineStrings), m_strings(strings) {}
    std::string Read(const NameAt& name) const
    {
        if (name.Form == FormString)
            return std::string(name.Text.substr(0, MaxNameBytes));
        const Elf64_Shdr* section = name.Form == FormLineStrp ? m_lineStrings : m_strings;
        if (!section || name.Offset >= section->sh_size)
            return {};
        return ReadText(m_fd, section->sh_offset + name.Offset, std::min<std::uint64_t>(section->sh_size - name.Offset, MaxNameBytes));
    }

private:
    int m_fd;
    const Elf64_Shdr* m_lineStrings;
    const Elf64_Shdr* m_strings;
};

// One value of a directory or file entry (DWARF 5): its name or its number. False for a
// form that has no place there.
bool ReadForm(Cursor& in, std::uint64_t form, bool dwarf64, NameAt& name, std::uint64_t& number)
{
    switch (form) {
    case FormString: name.Text = in.CString(); return true;
    case FormStrp:
    case FormLineStrp:
        name.Form = form;
        name.Offset = in.Number(dwarf64 ? 8 : 4);
        return true;
    case FormStrx: in.Uleb(); return true;   // needs the unit's string offsets: left unnamed
    case FormStrx1: in.Number(1); return true;
    case FormStrx2: in.Number(2); return true;
    case FormStrx3: in.Number(3); return true;
    case FormStrx4: in.Number(4); return true;
    case FormUdata: number = in.Uleb(); return true;
    case FormData1: number = in.Number(1); return true;
    case FormData2: number = in.Number(2); return true;
    case FormData4: number = in.Number(4); return true;
    case FormData8: number = in.Number(8); return true;
    case FormData16: in.Skip(16); return true;
    case FormBlock: in.Skip(in.Uleb()); return true;
    case FormBlock1: in.Skip(in.Number(1)); return true;
    default: return false;
    }
}

// The directory or file entries of a DWARF 5 header; `add` takes each entry's index, path
// and directory index.
template <typename Add>
bool ReadEntries(Cursor& in, bool dwarf64, Add&& add)
{
    // Each format is two numbers of a byte or more: a count past the bytes left is refused
    // before it is allocated (255 formats are 4 KiB).
    const std::uint64_t formatCount = in.Number(1);
    if (!in.Ok() || formatCount > in.Left() / 2)
        return false;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> formats(formatCount);
    for (auto& [content, form] : formats) {
        content = in.Uleb();
        form = in.Uleb();
    }
    const std::uint64_t count = in.Uleb();
    // Entries of no fields take no bytes: any number of them says nothing.
    if (formats.empty())
        return in.Ok();
    for (std::uint64_t i = 0; i < count && in.Ok(); ++i) {
        FileAt entry;
        for (const auto& [content, form] : formats) {
            NameAt name;
            std::uint64_t number = 0;
            if (!ReadForm(in, form, dwarf64, name, number))
                return false;
            if (content == ContentPath)
                entry.Path = name;
            else if (content == ContentDirectoryIndex)
                entry.Directory = number;
        }
        add(i, entry);
    }
    return in.Ok();
}

// Walks the directory and file lists of the unit's header, handing each entry with its
// index to `directory` or `file`: the indexes the line program uses, which start at 1
// before DWARF 5 (0 is the compilation's own folder and file there). False when the lists
// cannot be read.
template <typename OnDirectory, typename OnFile>
bool ReadNames(std::span<const std::uint8_t> unit, const LineProgram& program, OnDirectory&& directory, OnFile&& file)
{
    Cursor in(unit);
    in.Seek(program.NamesStart);
    if (program.Version >= 5) {
        return ReadEntries(in, program.Dwarf64, [&](std::uint64_t index, const FileAt& entry) { directory(index, entry.Path); })
            && ReadEntries(in, program.Dwarf64, file);
    }
    std::uint64_t index = 1;
    for (std::string_view name = in.CString(); in.Ok() && !name.empty(); name = in.CString())
        directory(index++, NameAt {FormString, name});
    index = 1;
    for (std::string_view path = in.CString(); in.Ok() && !path.empty(); path = in.CString()) {
        const std::uint64_t folder = in.Uleb();
        in.Uleb();   // modification time
        in.Uleb();   // size
        file(index++, FileAt {{FormString, path}, folder});
    }
    return in.Ok();
}

// The header entries of some files of a unit and of their directories, by the indexes the
// line program uses; none when the header's lists cannot be read.
struct FileNames {
    std::map<std::uint64_t, FileAt> Files;
    std::map<std::uint64_t, NameAt> Directories;
};

FileNames ReadFileNames(std::span<const std::uint8_t> unit, const LineProgram& program, const std::set<std::uint64_t>& files)
{
    FileNames names;
    const auto ignore = [](std::uint64_t, const auto&) {};
    const auto file = [&](std::uint64_t index, const FileAt& entry) {
        if (files.contains(index))
            names.Files.emplace(index, entry);
    };
    if (!ReadNames(unit, program, ignore, file))
        return {};
    // The directories come first in the header: a second walk keeps those the files name,
    // and the compilation's folder.
    std::set<std::uint64_t> folders {0};
    for (const auto& [index, entry] : names.Files)
        folders.insert(entry.Directory);
    const auto directory = [&](std::uint64_t index, const NameAt& name) {
        if (folders.contains(index))
            names.Directories.emplace(index, name);
    };
    ReadNames(unit, program, directory, ignore);
    return names;
}

// The path of a file of the unit: its directory's joined with its name, a relative
// directory under the compilation folder (which is DWARF 5's directory 0 itself).
std::string PathOf(const FileNames& names, const Strings& strings, bool zeroBased, std::uint64_t file)
{
    const auto entry = names.Files.find(file);
    if (entry == names.Files.end())
        return {};
    const std::string path = strings.Read(entry->second.Path);
    if (path.empty() || path.front() == '/')
        return path;
    const auto directory = names.Directories.find(entry->second.Directory);
    std::string folder = directory == names.Directories.end() ? std::string() : strings.Read(directory->second);
    const auto compilation = names.Directories.find(0);
    if (zeroBased && entry->second.Directory != 0 && !folder.empty() && folder.front() != '/' &&
        compilation != names.Directories.end())
        folder = strings.Read(compilation->second) + "/" + folder;
    return folder.empty() ? path : folder + "/" + path;
}

// Reads the header of the unit in `in` (from its length field), all but its directory and
// file lists. Leaves `in` at the line program.
bool ReadHeader(Cursor& in, LineProgram& program)
{
    std::uint64_t length = in.Number(4);
    program.Dwarf64 = length == 0xffffffff;
    if (program.Dwarf64)
        length = in.Number(8);
    // Every length is held to the bytes it can have: one past them would wrap the offsets.
    if (!in.Ok() || length > in.Left())
        return false;
    program.End = in.Offset() + static_cast<std::size_t>(length);
    program.Version = static_cast<std::uint16_t>(in.Number(2));
    if (program.Version < 2 || program.Version > 5)
        return false;
    if (program.Version >= 5)
        in.Skip(2);   // address and segment selector sizes
    const std::uint64_t headerLength = in.Number(program.Dwarf64 ? 8 : 4);
    if (!in.Ok() || in.Offset() > program.End || headerLength > program.End - in.Offset())
        return false;
    const std::size_t programStart = in.Offset() + static_cast<std::size_t>(headerLength);
    program.MinInstruction = static_cast<std::uint8_t>(in.Number(1));
    if (program.Version >= 4)
        in.Skip(1);   // operations per instruction: one on every target we run on
    in.Skip(1);       // default is_stmt: every row counts here
    program.LineBase = static_cast<std::int8_t>(in.Number(1));
    program.LineRange = static_cast<std::uint8_t>(in.Number(1));
    program.OpcodeBase = static_cast<std::uint8_t>(in.Number(1));
    // One byte each for the standard opcodes' operand counts.
    if (program.LineRange == 0 || program.OpcodeBase == 0 || program.OpcodeBase - 1u > in.Left())
        return false;
    program.OpcodeLengths.resize(program.OpcodeBase - 1u);
    for (std::uint8_t& count : program.OpcodeLengths)
        count = static_cast<std::uint8_t>(in.Number(1));
    program.NamesStart = in.Offset();
    in.Seek(programStart);
    return in.Ok();
}

// Lines are counted in unsigned arithmetic, which wraps: a table whose advances run past
// any line number (outside bytes) gives nonsense lines, never undefined behaviour.
struct Row {
    std::uint64_t Address;
    std::uint64_t File;
    std::uint64_t Line;
    bool EndSequence;
};

// Runs the unit's line program, handing each row to `row`.
template <typename OnRow>
void RunProgram(Cursor& in, const LineProgram& program, OnRow&& row)
{
    std::uint64_t address = 0;
    std::uint64_t file = 1;
    std::uint64_t line = 1;
    while (in.Ok() && in.Offset() < program.End) {
        const auto opcode = static_cast<std::uint8_t>(in.Number(1));
        if (opcode >= program.OpcodeBase) {
            const unsigned adjusted = opcode - program.OpcodeBase;
            address += (adjusted / program.LineRange) * program.MinInstruction;
            line += static_cast<std::uint64_t>(program.LineBase + static_cast<int>(adjusted % program.LineRange));
            row(Row {address, file, line, false});
            continue;
        }
        switch (opcode) {
        case 0: {   // extended
            const std::uint64_t length = in.Uleb();
            if (length > in.Left()) {
                in.Fail();
                break;
            }
            const std::size_t next = in.Offset() + static_cast<std::size_t>(length);
            const std::uint64_t kind = length ? in.Number(1) : 0;
            if (kind == 1) {   // end of sequence
                row(Row {address, file, line, true});
                address = 0;
                file = 1;
                line = 1;
            } else if (kind == 2) {   // set address
                address = in.Number(static_cast<std::size_t>(length - 1));
            }
            in.Seek(next);
            break;
        }
        case 1: row(Row {address, file, line, false}); break;
        case 2: address += in.Uleb() * program.MinInstruction; break;
        case 3: line += in.Sleb(); break;
        case 4: file = in.Uleb(); break;
        case 8: address += ((255u - program.OpcodeBase) / program.LineRange) * program.MinInstruction; break;
        case 9: address += in.Number(2); break;
        default:
            for (std::uint8_t i = 0; i < program.OpcodeLengths[opcode - 1u]; ++i)
                in.Uleb();
            break;
        }
    }
}

// Reads the line tables' units through a window of the section's bytes: one read fills it
// with the units from the one asked for on, so units read in their order cost a read for
// each window, not a read of each unit's length and another of the unit. A unit longer
// than the window is read on its own. Holds the window and the longest such unit.
class UnitReader {
public:
    UnitReader(int fd, const Elf64_Shdr& lines)
        : m_fd(fd), m_lines(lines),
          m_window(static_cast<std::size_t>(std::min<std::uint64_t>(lines.sh_size, ElfSymbols::LineTableWindowBytes)))
    {
    }

    // The unit at `offset` of the section, whole; empty when it cannot be read. It stays
    // valid until the next call.
    std::span<const std::uint8_t> At(std::uint64_t offset)
    {
        if (offset >= m_lines.sh_size)
            return {};
        // The unit's length field (12 bytes for a 64-bit one), and the unit, are held to
        // what is left of the section.
        const std::uint64_t left = m_lines.sh_size - offset;
        const std::uint64_t head = std::min<std::uint64_t>(left, 12);
        if (!Holds(offset, head) && !Fill(offset))
            return {};
        const std::optional<std::uint64_t> size = SizeOf(Held(offset, head), left);
        if (!size)
            return {};
        if (*size > m_window.size())
            return ReadAlone(offset, *size);
        if (!Holds(offset, *size) && !Fill(offset))
            return {};
        return Held(offset, *size);
    }

private:
    // The size of the unit whose first bytes are `head`, `left` bytes being left of the
    // section from its start; none past those bytes or ElfSymbols::MaxUnitBytes.
    static std::optional<std::uint64_t> SizeOf(std::span<const std::uint8_t> head, std::uint64_t left)
    {
        Cursor in(head);
        std::uint64_t length = in.Number(4);
        if (length == 0xffffffff)
            length = in.Number(8);
        if (!in.Ok() || length > left - in.Offset())
            return std::nullopt;
        const std::uint64_t size = in.Offset() + length;
        if (size > ElfSymbols::MaxUnitBytes)
            return std::nullopt;
        return size;
    }

    // Whether the window holds the `size` bytes of the section at `offset`.
    bool Holds(std::uint64_t offset, std::uint64_t size) const
    {
        return offset >= m_start && offset - m_start <= m_held && size <= m_held - (offset - m_start);
    }
    std::span<const std::uint8_t> Held(std::uint64_t offset, std::uint64_t size) const
    {
        return {m_window.data() + (offset - m_start), static_cast<std::size_t>(size)};
    }

    // Fills the window from `offset` of the section, as far as the section goes.
    bool Fill(std::uint64_t offset)
    {
        m_start = offset;
        m_held = static_cast<std::size_t>(std::min<std::uint64_t>(m_window.size(), m_lines.sh_size - offset));
        if (ReadAt(m_fd, m_lines.sh_offset + offset, m_window.data(), m_held))
            return true;
        m_held = 0;
        return false;
    }

    std::span<const std::uint8_t> ReadAlone(std::uint64_t offset, std::uint64_t size)
    {
        // The block held is let go before a larger one is taken: never two at once.
        if (size > m_alone.capacity())
            std::vector<std::uint8_t>().swap(m_alone);
        m_alone.resize(static_cast<std::size_t>(size));
        if (!ReadAt(m_fd, m_lines.sh_offset + offset, m_alone.data(), m_alone.size()))
            return {};
        return m_alone;
    }

    int m_fd;
    const Elf64_Shdr& m_lines;
    std::vector<std::uint8_t> m_window;
    std::uint64_t m_start = 0;   // the section's offset of the window's first byte
    std::size_t m_held = 0;      // how many of the window's bytes are the section's
    std::vector<std::uint8_t> m_alone;   // the last unit longer than the window
};

// The addresses of a lookup in ascending order, and the place of each in that order.
class SortedAddresses {
public:
    explicit SortedAddresses(const std::vector<std::uint64_t>& addresses) : m_places(addresses.size())
    {
        std::vector<std::size_t> order(addresses.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return addresses[a] < addresses[b]; });
        m_sorted.reserve(addresses.size());
        for (std::size_t place = 0; place < order.size(); ++place) {
            m_sorted.push_back(addresses[order[place]]);
            m_places[order[place]] = place;
        }
    }

    std::size_t Size() const { return m_sorted.size(); }
    std::uint64_t At(std::size_t place) const { return m_sorted[place]; }
    std::size_t PlaceOf(std::size_t index) const { return m_places[index]; }

    // The place of the first address not below `low`. A line program's rows mostly rise,
    // so where the last search ended is tried first.
    std::size_t FirstNotBelow(std::uint64_t low)
    {
        const bool last = (m_start == 0 || m_sorted[m_start - 1] < low) && (m_start == m_sorted.size() || m_sorted[m_start] >= low);
        if (!last)
            m_start = static_cast<std::size_t>(std::lower_bound(m_sorted.begin(), m_sorted.end(), low) - m_sorted.begin());
        return m_start;
    }

    // The place past the addresses from `first` on that lie less than `size` past `low`
    // (all from `low` on when the end wraps past 2^64), `first` being the first not below
    // `low`: all of them when the last lies there.
    std::size_t EndOfHeld(std::size_t first, std::uint64_t low, std::uint64_t size) const
    {
        const auto held = [&](std::uint64_t address) { return address - low < size; };
        if (first == m_sorted.size() || !held(m_sorted[first]))
            return first;
        if (held(m_sorted.back()))
            return m_sorted.size();
        const auto from = m_sorted.begin() + static_cast<std::ptrdiff_t>(first) + 1;
        return static_cast<std::size_t>(std::partition_point(from, m_sorted.end(), held) - m_sorted.begin());
    }

private:
    std::vector<std::uint64_t> m_sorted;
    std::vector<std::size_t> m_places;   // of each address as given
    std::size_t m_start = 0;
};

// Gives each address the value of the first interval offered that holds it. An interval
// costs a search among the addresses and a step for each address it is the first to hold,
// however many earlier ones already hold: each place not yet held is linked to the next
// such place (the links shortened as they are followed), so the held ones are skipped.
template <typename T>
class FirstHolders {
public:
    explicit FirstHolders(const std::vector<std::uint64_t>& addresses)
        : m_addresses(addresses), m_next(addresses.size() + 1), m_values(addresses.size())
    {
        std::iota(m_next.begin(), m_next.end(), 0);
    }

    // The next interval: the addresses less than `size` past `low`.
    void Offer(std::uint64_t low, std::uint64_t size, const T& value)
    {
        for (std::size_t place = Unheld(m_addresses.FirstNotBelow(low)); place < m_addresses.Size() && m_addresses.At(place) - low < size;
             place = Unheld(place + 1)) {
            m_values[place] = value;
            m_next[place] = place + 1;
        }
    }

    // The value given to addresses[index] (the constructor's), if any interval held it.
    const T* Holder(std::size_t index) const
    {
        const std::optional<T>& value = m_values[m_addresses.PlaceOf(index)];
        return value ? &*value : nullptr;
    }

private:
    // The first place from `place` on that no interval holds yet; the end when none.
    std::size_t Unheld(std::size_t place)
    {
        std::size_t unheld = place;
        while (m_next[unheld] != unheld)
            unheld = m_next[unheld];
        while (place != unheld) {
            const std::size_t next = m_next[place];
            m_next[place] = unheld;
            place = next;
        }
        return unheld;
    }

    SortedAddresses m_addresses;
    std::vector<std::size_t> m_next;   // a place not yet held leads to itself, the end to itself
    std::vector<std::optional<T>> m_values;
};

// Gives each address the value of the last interval offered that holds it. An interval
// costs a logarithm of the addresses however many it holds: the sorted addresses are the
// leaves of a tree, an interval marks the few nodes that together span those it holds (or
// one mark for all of them), and an address's value is the latest mark on its way to the
// root.
template <typename T>
class LastHolders {
public:
    explicit LastHolders(const std::vector<std::uint64_t>& addresses) : m_addresses(addresses), m_nodes(2 * addresses.size()) {}

    // The next interval: the addresses less than `size` past `low`.
    void Offer(std::uint64_t low, std::uint64_t size, const T& value)
    {
        const std::size_t leaves = m_addresses.Size();
        const std::size_t begin = m_addresses.FirstNotBelow(low);
        const std::size_t end = m_addresses.EndOfHeld(begin, low, size);
        if (begin == end)
            return;
        const Mark mark {++m_offers, value};
        if (begin == 0 && end == leaves) {
            m_whole = mark;
            return;
        }
        // The nodes whose leaves all lie in [begin, end), bottom up; node n's children are
        // 2n and 2n + 1, and the leaves follow the inner nodes.
        for (std::size_t left = begin + leaves, right = end + leaves; left < right; left /= 2, right /= 2) {
            if (left % 2)
                m_nodes[left++] = mark;
            if (right % 2)
                m_nodes[--right] = mark;
        }
    }

    // The value given to addresses[index] (the constructor's), if any interval held it.
    const T* Holder(std::size_t index) const
    {
        const Mark* latest = &m_whole;
        for (std::size_t node = m_addresses.PlaceOf(index) + m_addresses.Size(); node > 0; node /= 2) {
            if (m_nodes[node].Offer > latest->Offer)
                latest = &m_nodes[node];
        }
        return latest->Offer ? &latest->Value : nullptr;
    }

private:
    struct Mark {
        std::uint64_t Offer = 0;   // the interval's number from 1, 0 for none
        T Value {};
    };

    SortedAddresses m_addresses;
    std::vector<Mark> m_nodes;
    Mark m_whole;                  // of the intervals that hold every address
    std::uint64_t m_offers = 0;
};

// The symbol table's functions that hold the addresses; the first in the table wins.
void NameFunctions(int fd, const Sections& sections, const std::vector<std::uint64_t>& addresses, NameBudget& budget,
                   std::vector<ElfSymbols::Location>& found)
{
    const Elf64_Shdr* symbols = Find(sections, ".symtab");
    if (!symbols)
        symbols = Find(sections, ".dynsym");
    // The names are in the section the table links to.
    if (!symbols || symbols->sh_entsize != sizeof(Elf64_Sym) || symbols->sh_link >= sections.Headers.size())
        return;
    const Elf64_Shdr& strings = sections.Headers[symbols->sh_link];

    FirstHolders<std::uint32_t> nameOffsets(addresses);
    std::vector<Elf64_Sym> chunk(2048);
    const std::uint64_t count = symbols->sh_size / sizeof(Elf64_Sym);
    for (std::uint64_t first = 0; first < count; first += chunk.size()) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), count - first));
        if (!ReadAt(fd, symbols->sh_offset + first * sizeof(Elf64_Sym), chunk.data(), n * sizeof(Elf64_Sym)))
            break;
        for (std::size_t i = 0; i < n; ++i) {
            const Elf64_Sym& symbol = chunk[i];
            const unsigned type = ELF64_ST_TYPE(symbol.st_info);
            if ((type != STT_FUNC && type != STT_GNU_IFUNC) || symbol.st_size == 0 || symbol.st_shndx == SHN_UNDEF
                || symbol.st_name == 0)
                continue;
            nameOffsets.Offer(symbol.st_value, symbol.st_size, symbol.st_name);
        }
    }
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        const std::uint32_t* nameOffset = nameOffsets.Holder(i);
        if (!nameOffset || *nameOffset >= strings.sh_size)
            continue;
        // A name longer than what the budget has left is read no further than that.
        const std::uint64_t limit = std::min({strings.sh_size - *nameOffset, MaxFunctionNameBytes, std::uint64_t {budget.Left()} + 1});
        budget.Give(found[i].Function, ReadText(fd, strings.sh_offset + *nameOffset, limit));
    }
}

// Widens `range` to reach `end` when the sequence [start, end) starts inside it or right
// after it, as long as the whole fits the range's length.
bool Widen(ElfSymbols::Range& range, std::uint64_t start, std::uint64_t end)
{
    if (start < range.Low || start - range.Low > range.Length)
        return false;
    const std::uint64_t length = std::max<std::uint64_t>(range.Length, end - range.Low);
    if (length > UINT32_MAX)
        return false;
    range.Length = static_cast<std::uint32_t>(length);
    return true;
}

// Hands `add` the address range of every sequence of the line tables, in the tables'
// order. With `merge`, a sequence that starts inside its unit's previous range, or right
// after it, widens that range instead: a unit's functions often follow one another, and a
// sequence may be written in five bytes, a third of what a range of the index takes.
template <typename Add>
void ForEachRange(UnitReader& units, const Elf64_Shdr& lines, bool merge, Add&& add)
{
    for (std::uint64_t offset = 0; offset < lines.sh_size && offset <= UINT32_MAX;) {
        const std::span<const std::uint8_t> unit = units.At(offset);
        if (unit.empty())
            break;
        Cursor in(unit);
        LineProgram program;
        if (ReadHeader(in, program)) {
            std::optional<ElfSymbols::Range> last;   // the unit's range not handed on yet
            std::optional<std::uint64_t> start;
            RunProgram(in, program, [&](const Row& row) {
                if (!start)
                    start = row.Address;
                if (!row.EndSequence)
                    return;
                const std::uint64_t low = *start;
                start.reset();
                // A sequence at 0 is code the linker dropped.
                if (low == 0 || row.Address <= low || row.Address - low > UINT32_MAX || (merge && last && Widen(*last, low, row.Address)))
                    return;
                if (last)
                    add(*last);
                last = ElfSymbols::Range {low, static_cast<std::uint32_t>(row.Address - low), static_cast<std::uint32_t>(offset)};
            });
            if (last)
                add(*last);
        }
        offset += unit.size();
    }
}

// Whether a range of `ranges` (sorted by their low address) reaches into the next one.
bool AnyOverlap(const std::vector<ElfSymbols::Range>& ranges)
{
    for (std::size_t i = 1; i < ranges.size(); ++i)
        if (ranges[i].Low - ranges[i - 1].Low < ranges[i - 1].Length)
            return true;
    return false;
}

// The address ranges of every sequence of the line tables, by their low address. They are
// counted first and then held in a block of their size: a growing vector holds its old block
// beside the new one, and leaves up to half of the last unused.
std::vector<ElfSymbols::Range> BuildRanges(UnitReader& units, const Elf64_Shdr& lines, bool merge = true)
{
    std::size_t count = 0;
    ForEachRange(units, lines, merge, [&](const ElfSymbols::Range&) { ++count; });
    std::vector<ElfSymbols::Range> ranges;
    ranges.reserve(count);
    // A file rewritten between the two walks names less, and never grows the block.
    ForEachRange(units, lines, merge, [&](const ElfSymbols::Range& range) {
        if (ranges.size() < count)
            ranges.push_back(range);
    });
    std::sort(ranges.begin(), ranges.end(), [](const ElfSymbols::Range& a, const ElfSymbols::Range& b) { return a.Low < b.Low; });
    // A lookup takes the range that starts last at or below an address. Where ranges
    // overlap (code folded by the linker, whose sequences in two units name the same
    // addresses), a merged range would hide where its later sequences start, and hand their
    // addresses to the other unit: such a file keeps every sequence's own range.
    if (merge && AnyOverlap(ranges)) {
        std::vector<ElfSymbols::Range>().swap(ranges);
        return BuildRanges(units, lines, false);
    }
    return ranges;
}

// The lines of the addresses at `indexes` that the unit at `offset` of the line tables
// holds, with their files.
void NameLines(UnitReader& units, std::uint32_t offset, const Strings& strings, const std::vector<std::uint64_t>& addresses,
               const std::vector<std::size_t>& indexes, NameBudget& budget, std::vector<ElfSymbols::Location>& found)
{
    const std::span<const std::uint8_t> unit = units.At(offset);
    Cursor in(unit);
    LineProgram program;
    if (unit.empty() || !ReadHeader(in, program))
        return;
    // Each address takes the first row that holds it with a line; where none has one, the
    // last that holds it names the file alone. The files are named once the rows are found.
    std::vector<std::uint64_t> unitAddresses;
    unitAddresses.reserve(indexes.size());
    for (const std::size_t i : indexes)
        unitAddresses.push_back(addresses[i]);
    FirstHolders<std::pair<std::uint64_t, int>> withLine(unitAddresses);   // file and line
    LastHolders<std::uint64_t> withoutLine(unitAddresses);
    std::optional<Row> previous;
    RunProgram(in, program, [&](const Row& row) {
        if (previous && previous->Address < row.Address) {
            const int line = previous->Line <= INT_MAX ? static_cast<int>(previous->Line) : 0;
            if (line != 0)
                withLine.Offer(previous->Address, row.Address - previous->Address, {previous->File, line});
            else
                withoutLine.Offer(previous->Address, row.Address - previous->Address, previous->File);
        }
        // Set in place: an optional built for each row and copied costs the row a stall.
        if (row.EndSequence)
            previous.reset();
        else
            previous = row;
    });
    std::vector<std::optional<std::uint64_t>> files(indexes.size());
    for (std::size_t k = 0; k < indexes.size(); ++k) {
        if (const auto* named = withLine.Holder(k)) {
            files[k] = named->first;
            found[indexes[k]].Line = named->second;
        } else if (const auto* unnamed = withoutLine.Holder(k)) {
            files[k] = *unnamed;
        }
    }
    std::set<std::uint64_t> wanted;
    for (const auto& file : files) {
        if (file)
            wanted.insert(*file);
    }
    if (wanted.empty())
        return;
    const FileNames names = ReadFileNames(unit, program, wanted);
    for (std::size_t k = 0; k < indexes.size(); ++k) {
        if (files[k])
            budget.Give(found[indexes[k]].File, PathOf(names, strings, program.Version >= 5, *files[k]));
    }
}

} // namespace

std::vector<ElfSymbols::Location> ElfSymbols::Resolve(const std::vector<std::uint64_t>& addresses)
{
    std::vector<Location> found(addresses.size());
    const FileDescriptor file(::open(m_path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.IsOpen() || addresses.empty())
        return found;
    const auto sections = ReadSections(file.Get());
    NameBudget budget;
    NameFunctions(file.Get(), sections, addresses, budget, found);
    const Elf64_Shdr* lines = Find(sections, ".debug_line");
    if (!lines || (lines->sh_flags & SHF_COMPRESSED) || !InFile(file.Get(), *lines))
        return found;

    std::lock_guard lock(m_mutex);
    UnitReader reader(file.Get(), *lines);
    if (!m_ranges)
        m_ranges = BuildRanges(reader, *lines);
    // The addresses each unit holds.
    std::map<std::uint32_t, std::vector<std::size_t>> units;
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        auto after = std::upper_bound(m_ranges->begin(), m_ranges->end(), addresses[i],
                                      [](std::uint64_t address, const Range& range) { return address < range.Low; });
        if (after != m_ranges->begin() && addresses[i] - std::prev(after)->Low < std::prev(after)->Length)
            units[std::prev(after)->Unit].push_back(i);
    }
    const Strings strings(file.Get(), Find(sections, ".debug_line_str"), Find(sections, ".debug_str"));
    for (const auto& [offset, indexes] : units)
        NameLines(reader, offset, strings, addresses, indexes, budget, found);
    return found;
}

} // namespace Runtime
