/*
 * Unpacks an add-on archive below a destination folder using calls relative to open folder
 * descriptors. Each entry's folder chain is opened step by step from the destination handle, and
 * links are refused. Each file is written under a temporary name and then renamed into place.
 * Every file's bytes also go to the info parser, and progress is reported whenever the whole
 * percent of entries done changes. At the end the gathered info is finished and saved; any failure
 * throws.
 */
#include "economy/Addons/AddonZipHelper.h"

#include "economy/Addons/AddOnGiftExtensions.h"
#include "economy/Addons/AddonInfoParser.h"
#include "runtime/Exceptions.h"
#include "runtime/storage/StorageAddress.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <utility>

namespace Veltrix::Parlora::Addons {

namespace {

namespace fs = std::filesystem;
using WinUtils::Compression::ZipArchiveReader;
using WinUtils::Compression::ZipEntry;

// An open folder, closed when it goes.
class FolderHandle {
public:
    explicit FolderHandle(int fd) : m_fd(fd) {}
    ~FolderHandle()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderHandle(FolderHandle&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    // Swapping hands the old descriptor to the moved-from handle, whose destructor closes it. This
    // is how `folder = std::move(next)` closes each parent folder while descending.
    FolderHandle& operator=(FolderHandle&& other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    int Fd() const { return m_fd; }

private:
    int m_fd;
};

[[noreturn]] void RefusePlace(const ZipEntry& entry, const std::string& why)
{
    throw Runtime::IOException("Refused archive entry '" + entry.Path + "': " + why);
}

// The entry's folder below the destination, made where missing. Every name is opened
// without following links, so neither a link already on disk nor one put there while
// the archive is unpacked can lead out of the destination.
FolderHandle OpenFolderOf(const ZipEntry& entry, const FolderHandle& destination)
{
    // All of a folder entry's names are folders. For a file entry the last name is the file
    // itself. For example, names {"a","b","c.png"} give two folders.
    const std::size_t folders = entry.Kind == ZipEntry::EntryKind::Folder ? entry.Names.size() : entry.Names.size() - 1;
    // Duplicated so the returned handle closes on its own, while the caller's root handle stays
    // open for later entries.
    FolderHandle folder(::dup(destination.Fd()));
    for (std::size_t i = 0; i < folders; ++i) {
        const char* name = entry.Names[i].c_str();
        // EEXIST is accepted because several entries share folders. The openat below checks that
        // the existing item really is a folder.
        if (::mkdirat(folder.Fd(), name, 0755) != 0 && errno != EEXIST)
            RefusePlace(entry, "cannot make folder " + entry.Names[i] + ": " + std::strerror(errno));
        FolderHandle next(::openat(folder.Fd(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.Fd() < 0)
            RefusePlace(entry, entry.Names[i] + " is a link or no folder");
        folder = std::move(next);
    }
    return folder;
}

// Writes the file whole under a temporary name and renames it into place, so an item
// already there (a link, a hard link to a file elsewhere) is replaced, never written
// through; a folder in its place fails the entry.
void WriteEntry(const ZipEntry& entry, const FolderHandle& folder, const std::string& bytes)
{
    const std::string& name = entry.Names.back();
    const std::string temporary = "." + name + ".unpacking";
    ::unlinkat(folder.Fd(), temporary.c_str(), 0);
    const int fd = ::openat(folder.Fd(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        RefusePlace(entry, std::string("cannot write: ") + std::strerror(errno));
    std::size_t written = 0;
    // A write may take fewer bytes than asked, so this loops and retries on interruption. Any
    // other failure leaves `written` short, which is caught below.
    while (written < bytes.size()) {
        const ssize_t got = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        written += static_cast<std::size_t>(got);
    }
    const bool closed = ::close(fd) == 0;
    // The rename is tried only after a full write and a successful close.
    if (written != bytes.size() || !closed || ::renameat(folder.Fd(), temporary.c_str(), folder.Fd(), name.c_str()) != 0) {
        // errno is captured before unlinkat can change it.
        const std::string why = std::strerror(errno);
        ::unlinkat(folder.Fd(), temporary.c_str(), 0);
        RefusePlace(entry, "cannot write: " + why);
    }
}

} // namespace

void AddonZipHelper::UnZipFile(const std::string& archiveUrl, const fs::path& archive, const fs::path& destination,
                               const std::function<void(double)>& progress, WinUtils::Compression::ZipLimits limits)
{
    // The last address segment must be a valid storage name. Its part before the first dot becomes
    // the add-on id, so "hat01.zip" gives "hat01".
    const std::string archiveName = AddOnGiftExtensions::LastSegment(archiveUrl);
    Runtime::StorageAddress::CheckName(archiveName, "archiveUrl");
    AddonInfo info;
    info.AddonId = archiveName.substr(0, archiveName.find('.'));
    info.RootFolderPath = destination.string();

    ZipArchiveReader reader(archive, limits);
    fs::create_directories(destination);
    const FolderHandle root(::open(destination.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (root.Fd() < 0)
        throw Runtime::IOException("Cannot open " + destination.string());
    const auto& entries = reader.Entries();
    long lastPercent = -1;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ZipEntry& entry = entries[i];
        const FolderHandle folder = OpenFolderOf(entry, root);
        if (entry.Kind == ZipEntry::EntryKind::File) {
            std::string bytes = reader.Read(entry);
            WriteEntry(entry, folder, bytes);
            // The lambda returns the bytes already read, so the parser needs no second archive
            // read.
            AddonInfoParser::ParseAddonInfoData(info, entry.Names.back(), entry.Path, [&bytes] { return bytes; });
        }
        // Folder entries count too. With 3 entries, done is 1/3, 2/3, 1, giving 33, 67 and 100.
        // Because lastPercent starts at -1, the first entry is always reported.
        const double done = static_cast<double>(i + 1) / static_cast<double>(entries.size());
        const auto percent = static_cast<long>(std::nearbyint(done * 100));
        if (percent != lastPercent && progress) {
            lastPercent = percent;
            progress(done);
        }
    }
    info.FinishUp();
    const std::string infoFilename = AddonInfoParser::CreateJsonFilenameFromUri(archiveUrl);
    if (!AddonInfoParser::SaveToFile(info, infoFilename))
        throw Runtime::IOException("Cannot save the add-on's info file " + infoFilename);
}

} // namespace Veltrix::Parlora::Addons
