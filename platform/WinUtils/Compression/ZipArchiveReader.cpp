/*
 * Opens a zip archive with libzip and checks every entry's path, kind and declared size against
 * ZipLimits before anything is read. It then reads single entries on request, holding each to its
 * declared size. The constructor opens the archive and runs CheckEntries, which fills m_entries.
 * Read uses each entry's Index and Size, and m_bytesRead carries the running total across Reads.
 * Every refusal throws Runtime::IOException.
 */
#include "platform/WinUtils/Compression/ZipArchiveReader.h"

#include "runtime/Exceptions.h"
#include "runtime/Format.h"

#include <zip.h>

#include <sys/stat.h>

#include <algorithm>

namespace Veltrix::WinUtils::Compression {

namespace {

// Every entry refusal goes through here, so the message always names the entry's path.
[[noreturn]] void Refuse(std::string_view path, std::string_view why)
{
    throw Runtime::IOException(Runtime::Format("Refused archive entry '{0}': {1}", std::string(path), std::string(why)));
}

// Turns a zip_open error code into text; the zip_error_t must be finalised after use.
std::string ErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

bool EndsWithSlash(std::string_view path)
{
    return !path.empty() && path.back() == '/';
}

// What the entry is, from the attributes the packing system recorded. Unix archivers
// record the file mode in the high half; every other system records DOS attributes,
// which know no links, so there the trailing "/" alone tells a folder.
ZipEntry::EntryKind KindOf(zip_t* archive, zip_uint64_t index, std::string_view path)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    // An entry whose attributes cannot be read is refused, not assumed to be plain.
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        Refuse(path, "no attributes");
    const bool folderName = EndsWithSlash(path);
    if (system == ZIP_OPSYS_UNIX) {
        // The Unix mode sits in the upper 16 bits, and masking with S_IFMT keeps only the type;
        // e.g. 0x41ED0000 gives S_IFDIR.
        const mode_t type = (attributes >> 16) & S_IFMT;
        if (type == S_IFLNK)
            Refuse(path, "a symbolic link");
        // A type of 0 means no type was recorded, so the name alone decides, as it does on other
        // systems.
        if (type != 0 && type != S_IFREG && type != S_IFDIR)
            Refuse(path, "not a plain file or folder");
        // For example, a directory mode on "a/b", or a regular-file mode on "a/b/", is refused.
        if ((type == S_IFDIR && !folderName) || (type == S_IFREG && folderName))
            Refuse(path, "its kind and its name disagree");
    }
    return folderName ? ZipEntry::EntryKind::Folder : ZipEntry::EntryKind::File;
}

} // namespace

// Owns the libzip handle; zip_discard closes it without writing anything back, which fits a
// read-only open.
struct ZipArchiveReader::Handle {
    ~Handle()
    {
        if (Archive)
            zip_discard(Archive);
    }
    zip_t* Archive = nullptr;
};

ZipArchiveReader::ZipArchiveReader(const std::filesystem::path& archive, ZipLimits limits)
    : m_handle(std::make_unique<Handle>()), m_limits(limits)
{
    int errorCode = 0;
    // ZIP_CHECKCONS asks libzip to check the archive's consistency while opening it.
    m_handle->Archive = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &errorCode);
    if (!m_handle->Archive)
        throw Runtime::IOException(Runtime::Format("Cannot open archive '{0}': {1}", archive.string(), ErrorText(errorCode)));
    // Entries are checked before the constructor returns, so any reader that exists has passed
    // every check.
    CheckEntries();
}

ZipArchiveReader::~ZipArchiveReader() = default;

std::vector<std::string> ZipArchiveReader::SplitEntryPath(std::string_view path)
{
    if (path.empty())
        Refuse(path, "an empty path");
    if (path.front() == '/')
        Refuse(path, "an absolute path");
    if (path.find('\\') != std::string_view::npos)
        Refuse(path, "a backslash in the path");
    if (path.find('\0') != std::string_view::npos)
        Refuse(path, "a NUL in the path");
    // A folder's trailing slash is cut first, so "a/b/" splits to {"a","b"} rather than ending in
    // an empty name.
    std::string_view rest = EndsWithSlash(path) ? path.substr(0, path.size() - 1) : path;
    std::vector<std::string> names;
    while (true) {
        const auto slash = rest.find('/');
        // With no slash left, substr(0, npos) takes the rest of the path as the last name.
        const std::string_view name = rest.substr(0, slash);
        // E.g. "a//b" gives an empty second name and is refused.
        if (name.empty())
            Refuse(path, "an empty name in the path");
        if (name == "." || name == "..")
            Refuse(path, "a relative name in the path");
        names.emplace_back(name);
        if (slash == std::string_view::npos)
            break;
        rest.remove_prefix(slash + 1);
    }
    return names;
}

void ZipArchiveReader::CheckEntries()
{
    zip_t* archive = m_handle->Archive;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    // A negative count means libzip could not report one.
    if (count < 0 || static_cast<std::uint64_t>(count) > m_limits.MaxEntries)
        throw Runtime::IOException(Runtime::Format("Refused archive: {0} entries (at most {1})", count, m_limits.MaxEntries));
    std::uint64_t totalBytes = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const char* rawName = zip_get_name(archive, index, ZIP_FL_ENC_GUESS);
        zip_stat_t stat;
        zip_stat_init(&stat);
        // Without a known size the limits below cannot be applied, so such an entry is refused.
        if (!rawName || zip_stat_index(archive, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
            throw Runtime::IOException(Runtime::Format("Refused archive: entry {0} cannot be read", i));
        ZipEntry entry;
        entry.Index = index;
        entry.Path = rawName;
        entry.Names = SplitEntryPath(entry.Path);
        entry.Kind = KindOf(archive, index, entry.Path);
        entry.Size = stat.size;
        // Only declared sizes are checked here; Read holds the actual bytes to them.
        if (entry.Kind == ZipEntry::EntryKind::Folder && entry.Size != 0)
            Refuse(entry.Path, "a folder with content");
        if (entry.Size > m_limits.MaxEntryBytes)
            Refuse(entry.Path, Runtime::Format("{0} bytes (at most {1})", entry.Size, m_limits.MaxEntryBytes));
        // With the default limits the sum cannot wrap: at most 10000 entries of at most 64 MiB
        // each is 640 GiB.
        totalBytes += entry.Size;
        if (totalBytes > m_limits.MaxTotalBytes)
            Refuse(entry.Path, Runtime::Format("the archive unpacks to more than {0} bytes", m_limits.MaxTotalBytes));
        m_entries.push_back(std::move(entry));
    }
}

std::string ZipArchiveReader::Read(const ZipEntry& entry)
{
    struct FileClose {
        void operator()(zip_file_t* file) const { zip_fclose(file); }
    };
    // The FileClose deleter closes the entry on every exit, including the throws below.
    std::unique_ptr<zip_file_t, FileClose> file(zip_fopen_index(m_handle->Archive, entry.Index, 0));
    if (!file)
        Refuse(entry.Path, zip_strerror(m_handle->Archive));
    // One byte more than declared shows data that runs on past its header's size.
    std::string bytes(static_cast<std::size_t>(entry.Size) + 1, '\0');
    std::size_t filled = 0;
    while (true) {
        // Each read asks for all the room left, so the loop ends at the end of the data or once
        // the spare byte fills.
        const zip_int64_t got = zip_fread(file.get(), bytes.data() + filled, bytes.size() - filled);
        if (got < 0)
            Refuse(entry.Path, zip_file_strerror(file.get()));
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
        // E.g. an entry with Size 10 that yields 11 bytes is refused.
        if (filled > entry.Size)
            Refuse(entry.Path, "more data than its header declares");
    }
    // Fewer bytes than declared means the entry is cut short.
    if (filled != entry.Size)
        Refuse(entry.Path, "less data than its header declares");
    // The total grows with each Read, so reading the same entry twice counts it twice against
    // MaxTotalBytes.
    m_bytesRead += filled;
    if (m_bytesRead > m_limits.MaxTotalBytes)
        Refuse(entry.Path, Runtime::Format("the archive unpacks to more than {0} bytes", m_limits.MaxTotalBytes));
    // Drops the spare byte.
    bytes.resize(filled);
    return bytes;
}

} // namespace Veltrix::WinUtils::Compression
