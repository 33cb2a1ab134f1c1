#pragma once

#include "platform/WinUtils/Storage/IFolder.h"
#include "runtime/storage/IRandomAccessStream.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Veltrix::Utils {

// Opening package and app-data files by address or path, walking folders along a
// "/"-separated path, and replacing a file's contents atomically.
//
// What a text reaches:
//   By address (GetFileStream, GetCachedFileStream and their ...Async forms):
//     "ms-appdata:///local/<path>" (and temp, roaming): a file inside that data folder;
//     "file:///<path>": that native path, wherever it is;
//     any other address ("ms-appx:///<path>", another absolute address by its path as
//     System::UriExtensions::GetContentUri takes it, a relative address): a file inside
//     the package folder.
//   By native path (CreateFileStream, OpenFileStream, OpenFileStreamForWrite; the forms
//   that take an address first make it a native path with GetNativeFilePath, so that
//   "/a" and "ms-appx:///a" both become "./a"):
//     "file:///<path>", and a std::filesystem::path beginning with "/": that native
//     path, wherever it is;
//     "ms-appdata:///local/<path>" (and temp, roaming): a file inside that data folder,
//     as by address (how the app hands over a file it stored itself);
//     anything else: a file inside the package folder.
// "Inside a folder" means: every name is checked as Runtime::StorageAddress checks it
// (no "..", no separators inside a name), and symbolic links are followed only while
// they lead to a place inside the same folder. "file:" addresses and absolute paths are
// the caller's own choice of a native file and are not confined. The folder operations
// (GetOrCreateFolderFromPath, OpenFileFromPath) stay inside the root folder they are
// given (see WinUtils::Storage::Folder). A refused text is an ArgumentException.
//
// Missing files fail with Runtime::PlatformException (HResults::FileNotFound).
// Blocking; any thread. The ...Async forms run on the pool and complete on the UI thread.
class FileUtils {
public:
    FileUtils() = delete;

    // The file of the address, opened for reading.
    static std::unique_ptr<Runtime::IRandomAccessStream> GetFileStream(std::string_view fileUri);
    // The same stream object for every call with the same address (positioned at 0 on
    // each call), opened once and kept for the life of the process. Callers that read the
    // same file at the same time move each other's position.
    static std::shared_ptr<Runtime::IRandomAccessStream> GetCachedFileStream(std::string_view fileUri);

    // Descends from root through every "/"-separated element of folderPath but the last,
    // creating missing folders; returns the last folder reached. The last element (a
    // file name, or empty after a trailing "/") is never created.
    static std::shared_ptr<WinUtils::Storage::IFolder> GetOrCreateFolderFromPath(
        const std::shared_ptr<WinUtils::Storage::IFolder>& root, std::string_view folderPath);
    // The file at the "/"-separated path below root; null when root is null or a folder
    // or the file is missing.
    static std::shared_ptr<WinUtils::Storage::IFile> OpenFileFromPath(
        const std::shared_ptr<WinUtils::Storage::IFolder>& root, std::string_view path);
    // The folder at the "/"-separated path below the package folder; every element must
    // name an existing folder.
    static std::shared_ptr<WinUtils::Storage::IFolder> GetRecursiveFolderFromInstalledLocation(std::string_view folderPath);

    // A new file at the address's native path (Runtime::IOException when it exists),
    // open for writing.
    static std::unique_ptr<Runtime::IRandomAccessStream> CreateFileStream(const std::string& fileUri);
    // The existing file at the address's native path, for reading.
    static std::unique_ptr<Runtime::IRandomAccessStream> OpenFileStream(const std::string& fileUri);
    static std::unique_ptr<Runtime::IRandomAccessStream> OpenFileStream(const char* fileUri) { return OpenFileStream(std::string(fileUri)); }
    // The existing file at the native path, for reading.
    static std::unique_ptr<Runtime::IRandomAccessStream> OpenFileStream(const std::filesystem::path& filePath);
    // The existing file at the native path, for writing (kept as it is until written).
    static std::unique_ptr<Runtime::IRandomAccessStream> OpenFileStreamForWrite(const std::filesystem::path& filePath);

    // Replaces the file's contents with `contents` so that a crash at any moment leaves
    // the old contents or the new, never a mix: the new contents go to a temporary file
    // in the same folder, are made durable, and the temporary file is renamed over the
    // file. Creates the file when missing; its folder must exist. The temporary file has
    // no name while it is written (where the file system allows), so a writer killed
    // then leaves nothing; temporary files of this file that a dead writer left named
    // are removed by the next replacement. The new file has `mode` (never a wider one
    // while it is written): a file of secrets passes owner_read | owner_write.
    static constexpr std::filesystem::perms DefaultFileMode = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write
                                                              | std::filesystem::perms::group_read | std::filesystem::perms::others_read;
    static void ReplaceFileContents(const std::filesystem::path& file, std::string_view contents,
                                    std::filesystem::perms mode = DefaultFileMode);
    // The same with the stream's whole contents (read from its start; a downloaded body).
    static void ReplaceFileContents(const std::filesystem::path& file, Runtime::IRandomAccessStream& contents,
                                    std::filesystem::perms mode = DefaultFileMode);
    // Whether `candidate` is a temporary file of ReplaceFileContents for `file` (in the same
    // folder; they hold the file's new contents, or a dead writer's).
    static bool IsTemporaryOf(const std::filesystem::path& candidate, const std::filesystem::path& file);

    // Removes the regular files of `folder` (not below it) whose names `isTemporary` accepts
    // and that no writer holds locked (flock): temporary files that a writer which died left
    // behind. Links are never followed nor removed, folders, pipes and devices stay, and so
    // does what cannot be opened or removed. Returns how many went.
    static int RemoveAbandonedFiles(const std::filesystem::path& folder,
                                    const std::function<bool(const std::string&)>& isTemporary);

    // The whole text of a configuration file that is read at once (service settings, the
    // cached grid, ad settings): nothing when it is missing or cannot be read, and nothing,
    // with a warning naming it, when it is not a regular file or is larger than maxBytes, so
    // a runaway file costs neither the time nor the memory of reading it. The limit is what
    // a server reply may hold (RestCall::DefaultMaxBodyBytes), so a grid the app cached is
    // always read back.
    static constexpr std::uintmax_t MaxConfigurationBytes = 8 * 1024 * 1024;
    static std::optional<std::string> ReadConfigurationFile(const std::filesystem::path& file,
                                                            std::uintmax_t maxBytes = MaxConfigurationBytes);

    // The operations above that the app awaits, on the pool.
    static QCoro::Task<std::unique_ptr<Runtime::IRandomAccessStream>> GetFileStreamAsync(std::string fileUri);
    static QCoro::Task<std::shared_ptr<Runtime::IRandomAccessStream>> GetCachedFileStreamAsync(std::string fileUri);
    static QCoro::Task<std::shared_ptr<WinUtils::Storage::IFolder>> GetOrCreateFolderFromPathAsync(
        std::shared_ptr<WinUtils::Storage::IFolder> root, std::string folderPath);
    static QCoro::Task<std::shared_ptr<WinUtils::Storage::IFile>> OpenFileFromPathAsync(
        std::shared_ptr<WinUtils::Storage::IFolder> root, std::string path);
    static QCoro::Task<std::shared_ptr<WinUtils::Storage::IFolder>> GetRecursiveFolderFromInstalledLocationAsync(std::string folderPath);

    // The native path of an address or a native path text, resolved as described above.
    static std::filesystem::path ResolveNativePath(std::string_view nativePath);
};

} // namespace Veltrix::Utils
