#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Veltrix::WinUtils::Compression {

// How much one archive may unpack to. An archive beyond any of them is refused whole.
struct ZipLimits {
    std::uint64_t MaxEntries = 10000;
    std::uint64_t MaxEntryBytes = 64ull << 20;
    std::uint64_t MaxTotalBytes = 512ull << 20;
};

// One entry of an archive that passed the checks of ZipArchiveReader.
struct ZipEntry {
    enum class EntryKind { File, Folder };

    std::uint64_t Index = 0;
    // The entry's path inside the archive, "/" between names, as stored (a folder's path
    // ends with "/").
    std::string Path;
    // The path's names, never empty, ".", ".." or holding "\" or NUL.
    std::vector<std::string> Names;
    EntryKind Kind = EntryKind::File;
    // The size the archive declares for the unpacked bytes.
    std::uint64_t Size = 0;
};

// Reads a zip archive (libzip) for unpacking into a folder of our own, refusing anything
// that could write elsewhere or without bound.
//
// Opening checks every entry before anything is read, so a hostile archive is refused
// before a single file is written: a path that is absolute, holds "\" (a separator on
// other systems), a NUL, a drive letter, an empty name ("a//b"), "." or ".." anywhere
// ("a/../../x" included); an entry that is not a plain file or folder (a symbolic link,
// a device, a pipe); more than MaxEntries entries; a declared size above MaxEntryBytes;
// declared sizes adding up to more than MaxTotalBytes. Reading an entry stops at its
// declared size and fails when the data runs on (a lying header) or does not match the
// stored checksum. Every refusal throws Runtime::IOException naming the entry.
//
// One reader belongs to one thread at a time (libzip handles are not thread-safe).
class ZipArchiveReader {
public:
    // Throws Runtime::IOException when the file is missing or no valid archive, or when an
    // entry is refused.
    explicit ZipArchiveReader(const std::filesystem::path& archive, ZipLimits limits = {});
    ~ZipArchiveReader();
    ZipArchiveReader(const ZipArchiveReader&) = delete;
    ZipArchiveReader& operator=(const ZipArchiveReader&) = delete;

    const std::vector<ZipEntry>& Entries() const { return m_entries; }

    // The entry's unpacked bytes. Throws Runtime::IOException when they are more than it
    // declares or than the limits allow, or when they are damaged.
    std::string Read(const ZipEntry& entry);

    // The names of an entry path, checked as above; throws Runtime::IOException for an
    // unsafe path. A trailing "/" (a folder) adds no name.
    static std::vector<std::string> SplitEntryPath(std::string_view path);

private:
    struct Handle;

    void CheckEntries();

    std::unique_ptr<Handle> m_handle;
    ZipLimits m_limits;
    std::vector<ZipEntry> m_entries;
    std::uint64_t m_bytesRead = 0;
};

} // namespace Veltrix::WinUtils::Compression
