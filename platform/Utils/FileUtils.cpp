#include "platform/Utils/FileUtils.h"

#include "platform/System/UriExtensions.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Storage/internal/StorageOps.h"
#include "platform/WinUtils/StorageManager.h"
#include "runtime/Exceptions.h"
#include "runtime/storage/FileDescriptor.h"
#include "runtime/storage/FileRandomAccessStream.h"
#include "runtime/storage/LockedFile.h"
#include "runtime/storage/StorageAddress.h"
#include "runtime/storage/StorageRoots.h"
#include "runtime/storage/SystemError.h"
#include "runtime/tasks/RunOnPool.h"

#include <QString>
#include <QUrl>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <utility>
#include <vector>

namespace Veltrix::Utils {

namespace fs = std::filesystem;
using WinUtils::Storage::IFile;
using WinUtils::Storage::IFolder;
using WinUtils::Storage::Internal::ItemKind;
using Stream = Runtime::FileRandomAccessStream;

namespace {

std::vector<std::string_view> SplitPath(std::string_view path)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t slash; (slash = path.find('/', start)) != std::string_view::npos; start = slash + 1)
        parts.push_back(path.substr(start, slash - start));
    parts.push_back(path.substr(start));
    return parts;
}

fs::path FileUrlToPath(std::string_view address)
{
    const QString path = QUrl(QString::fromUtf8(address.data(), static_cast<qsizetype>(address.size()))).toLocalFile();
    if (path.isEmpty())
        throw Runtime::ArgumentException("'" + std::string(address) + "' is not a file address.", "fileUri");
    return fs::path(path.toStdString());
}

fs::path AddressToPath(std::string_view fileUri)
{
    const std::string content = System::UriExtensions::GetContentUri(fileUri);
    if (content.starts_with(System::UriExtensions::FILE_CONSTANT))
        return FileUrlToPath(content);
    return Runtime::StorageAddress::ToPath(content);
}

// Temporary files of ReplaceFileContents: ".<name>." and six characters, beside the file.
// Each is locked by its writer (Runtime::LockedFile) from before it has a name until after
// it was renamed; the lock goes with the writer's process, so an unlocked one was abandoned
// by a writer that died.
constexpr size_t TemporarySuffixLength = 6;

std::string TemporaryPrefix(const fs::path& file)
{
    return "." + file.filename().string() + ".";
}

// Removes the temporary files of the file's earlier replacements whose writers died.
void RemoveAbandonedTemporaries(const fs::path& folder, const fs::path& file)
{
    FileUtils::RemoveAbandonedFiles(folder, [&file](const std::string& name) { return FileUtils::IsTemporaryOf(name, file.filename()); });
}

std::string RandomSuffix()
{
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 random(std::random_device{}());
    std::string suffix(TemporarySuffixLength, ' ');
    for (char& c : suffix)
        c = letters[random() % (sizeof(letters) - 1)];
    return suffix;
}

void WriteDurably(Runtime::LockedFile& file, std::string_view contents, mode_t mode)
{
    file.Write(contents);
    file.SetMode(mode);
    file.Sync();
}

// The contents in a new locked file in the folder, written and synced, under a
// temporary name. The file has no name while it is written where the file system
// allows (a writer killed then leaves nothing behind); elsewhere it is named from the
// start and a later replacement removes it.
Runtime::LockedFile WriteTemporary(const fs::path& folder, const std::string& prefix, std::string_view contents, mode_t mode)
{
    const auto makeName = [&prefix] { return prefix + RandomSuffix(); };
    if (auto unnamed = Runtime::LockedFile::CreateUnnamed(folder, mode)) {
        WriteDurably(*unnamed, contents, mode);
        if (unnamed->Name(makeName))
            return std::move(*unnamed);
        // No way to name it (no /proc): write a named one instead.
    }
    Runtime::LockedFile named = Runtime::LockedFile::CreateNamed(folder, makeName, mode);
    try {
        WriteDurably(named, contents, mode);
    } catch (...) {
        ::unlink(named.Path().c_str());
        throw;
    }
    return named;
}

struct StreamCache {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<Runtime::IRandomAccessStream>, std::less<>> streams;
};

StreamCache& TheCache()
{
    static StreamCache cache;
    return cache;
}

} // namespace

fs::path FileUtils::ResolveNativePath(std::string_view nativePath)
{
    if (nativePath.starts_with(System::UriExtensions::FILE_CONSTANT))
        return FileUrlToPath(nativePath);
    // An app address names a file inside its own root (an app-data file the app stored).
    if (Runtime::StorageAddress::IsAppAddress(nativePath))
        return Runtime::StorageAddress::ToPath(nativePath);
    if (nativePath.starts_with('/'))
        return fs::path(nativePath);
    if (nativePath.starts_with("./"))
        nativePath.remove_prefix(2);
    return Runtime::StorageAddress::Combine(Runtime::StorageRoots::PackageFolder(), nativePath, true);
}

std::unique_ptr<Runtime::IRandomAccessStream> FileUtils::GetFileStream(std::string_view fileUri)
{
    return Stream::Open(AddressToPath(fileUri), Stream::Mode::Read);
}

std::shared_ptr<Runtime::IRandomAccessStream> FileUtils::GetCachedFileStream(std::string_view fileUri)
{
    const std::string key = System::UriExtensions::GetContentUri(fileUri);
    auto& cache = TheCache();
    {
        std::lock_guard lock(cache.mutex);
        if (const auto found = cache.streams.find(key); found != cache.streams.end()) {
            found->second->Seek(0);
            return found->second;
        }
    }
    // Opened outside the lock, so a slow file holds up no other address.
    std::shared_ptr<Runtime::IRandomAccessStream> stream = GetFileStream(fileUri);
    std::lock_guard lock(cache.mutex);
    cache.streams.try_emplace(key, stream);
    return stream;
}

std::shared_ptr<IFolder> FileUtils::GetOrCreateFolderFromPath(const std::shared_ptr<IFolder>& root, std::string_view folderPath)
{
    auto folder = root;
    const auto parts = SplitPath(folderPath);
    for (size_t i = 0; i + 1 < parts.size(); ++i)
        folder = folder->CreateFolder(parts[i], WinUtils::Storage::CreationCollisionOption::OpenIfExists);
    return folder;
}

std::shared_ptr<IFile> FileUtils::OpenFileFromPath(const std::shared_ptr<IFolder>& root, std::string_view path)
{
    if (!root)
        return nullptr;
    auto folder = root;
    const auto parts = SplitPath(path);
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        std::shared_ptr<IFolder> next;
        for (auto& child : folder->GetFolders())
            if (child->Name() == parts[i]) {
                next = std::move(child);
                break;
            }
        if (!next)
            return nullptr;
        folder = std::move(next);
    }
    for (auto& file : folder->GetFiles())
        if (file->Name() == parts.back())
            return std::move(file);
    return nullptr;
}

std::shared_ptr<IFolder> FileUtils::GetRecursiveFolderFromInstalledLocation(std::string_view folderPath)
{
    auto folder = WinUtils::StorageManager::Current()->InstallFolder();
    for (const auto part : SplitPath(folderPath))
        folder = folder->GetFolder(part);
    return folder;
}

std::unique_ptr<Runtime::IRandomAccessStream> FileUtils::CreateFileStream(const std::string& fileUri)
{
    const fs::path path = ResolveNativePath(System::UriExtensions::GetNativeFilePath(fileUri));
    WinUtils::Storage::Internal::WithAlreadyExistsAsIOError([&] {
        return WinUtils::Storage::Internal::CreateFileItem(path.parent_path(), path.filename().string(),
                                                           WinUtils::Storage::CreationCollisionOption::FailIfExists);
    });
    return Stream::Open(path, Stream::Mode::ReadWrite);
}

std::unique_ptr<Runtime::IRandomAccessStream> FileUtils::OpenFileStream(const std::string& fileUri)
{
    return Stream::Open(ResolveNativePath(System::UriExtensions::GetNativeFilePath(fileUri)), Stream::Mode::Read);
}

std::unique_ptr<Runtime::IRandomAccessStream> FileUtils::OpenFileStream(const fs::path& filePath)
{
    return Stream::Open(ResolveNativePath(filePath.string()), Stream::Mode::Read);
}

std::unique_ptr<Runtime::IRandomAccessStream> FileUtils::OpenFileStreamForWrite(const fs::path& filePath)
{
    const fs::path path = ResolveNativePath(filePath.string());
    // Opening for writing creates a missing file; this one must exist.
    if (WinUtils::Storage::Internal::KindOf(path) != ItemKind::File)
        WinUtils::Storage::Internal::ThrowNotFound(path);
    return Stream::Open(path, Stream::Mode::ReadWrite);
}

void FileUtils::ReplaceFileContents(const fs::path& file, std::string_view contents, fs::perms mode)
{
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    const std::string prefix = TemporaryPrefix(file);
    RemoveAbandonedTemporaries(folder, file);
    Runtime::LockedFile temporary = WriteTemporary(folder, prefix, contents, static_cast<mode_t>(mode & fs::perms::mask));
    if (::rename(temporary.Path().c_str(), file.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.Path().c_str());
        Runtime::ThrowCallFailed("rename " + temporary.Path().string() + " -> " + file.string(), error);
    }
    // The lock is held until the name is gone; closing releases it.
    temporary.Close();
    // The rename itself is durable once the folder is.
    Runtime::LockedFile::SyncFolder(folder);
}

void FileUtils::ReplaceFileContents(const fs::path& file, Runtime::IRandomAccessStream& contents, fs::perms mode)
{
    ReplaceFileContents(file, Runtime::ReadToEnd(contents), mode);
}

bool FileUtils::IsTemporaryOf(const fs::path& candidate, const fs::path& file)
{
    const std::string prefix = TemporaryPrefix(file);
    const std::string name = candidate.filename().string();
    return candidate.parent_path() == file.parent_path() && name.size() == prefix.size() + TemporarySuffixLength
           && name.starts_with(prefix);
}

int FileUtils::RemoveAbandonedFiles(const fs::path& folder, const std::function<bool(const std::string&)>& isTemporary)
{
    int removed = 0;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (!isTemporary(it->path().filename().string()))
            continue;
        // Only a file: a folder, a link, a pipe or a device of that name stays (and is not
        // opened), also when one took the file's place since it was looked at.
        std::error_code ignored;
        if (!it->is_regular_file(ignored) || it->is_symlink(ignored))
            continue;
        const Runtime::FileDescriptor file(::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        const int fd = file.Get();
        if (fd < 0)
            continue;
        struct stat status {};
        if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(it->path().c_str()) == 0)
            ++removed;
    }
    return removed;
}

QCoro::Task<std::unique_ptr<Runtime::IRandomAccessStream>> FileUtils::GetFileStreamAsync(std::string fileUri)
{
    return Runtime::RunOnPool([fileUri = std::move(fileUri)] { return GetFileStream(fileUri); });
}

QCoro::Task<std::shared_ptr<Runtime::IRandomAccessStream>> FileUtils::GetCachedFileStreamAsync(std::string fileUri)
{
    return Runtime::RunOnPool([fileUri = std::move(fileUri)] { return GetCachedFileStream(fileUri); });
}

QCoro::Task<std::shared_ptr<IFolder>> FileUtils::GetOrCreateFolderFromPathAsync(std::shared_ptr<IFolder> root, std::string folderPath)
{
    return Runtime::RunOnPool(
        [root = std::move(root), folderPath = std::move(folderPath)] { return GetOrCreateFolderFromPath(root, folderPath); });
}

QCoro::Task<std::shared_ptr<IFile>> FileUtils::OpenFileFromPathAsync(std::shared_ptr<IFolder> root, std::string path)
{
    return Runtime::RunOnPool([root = std::move(root), path = std::move(path)] { return OpenFileFromPath(root, path); });
}

std::optional<std::string> FileUtils::ReadConfigurationFile(const fs::path& file, std::uintmax_t maxBytes)
{
    const std::string tooLarge = "is larger than " + std::to_string(maxBytes) + " bytes";
    const auto ignored = [&file](std::string_view why) {
        WinUtils::Log::Logger::WarnT("FileUtils", "{0} {1}; ignored", file.string(), why);
        return std::nullopt;
    };
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    if (!fs::exists(status))
        return std::nullopt;
    // A pipe or a device would never end, or only after gigabytes.
    if (!fs::is_regular_file(status))
        return ignored("is not a file");
    if (fs::file_size(file, error) > maxBytes)
        return ignored(tooLarge);
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        return std::nullopt;
    // Read in pieces up to one byte past the limit: a file that grew since its size was
    // read is refused without being read whole.
    std::string text;
    char piece[64 * 1024];
    while (text.size() <= maxBytes && stream.read(piece, sizeof piece).gcount() > 0)
        text.append(piece, static_cast<std::size_t>(stream.gcount()));
    if (stream.bad())
        return std::nullopt;
    if (text.size() > maxBytes)
        return ignored(tooLarge);
    return text;
}

QCoro::Task<std::shared_ptr<IFolder>> FileUtils::GetRecursiveFolderFromInstalledLocationAsync(std::string folderPath)
{
    return Runtime::RunOnPool(
        [folderPath = std::move(folderPath)] { return GetRecursiveFolderFromInstalledLocation(folderPath); });
}

} // namespace Veltrix::Utils
