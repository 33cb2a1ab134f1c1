#pragma once

#include "platform/WinUtils/Storage/IFolder.h"
#include "runtime/storage/IRandomAccessStream.h"

#include <QCoro/QCoroTask>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace Veltrix::Utils {

// Opening package and app-data files by address or path, walking folders along a
// "/"-separated path, and replacing a file's contents atomically.
//
// Addresses: "ms-appx:///..." (package), "ms-appdata:///local/..." and the other app
// data folders, "file:///..." (a native path); any other absolute address stands for
// the package file of its path, a relative one for the package file it names
// (System::UriExtensions::GetContentUri, which the app-data addresses bypass). Relative native paths are taken from the package folder.
// Nothing outside the package and app-data folders is reached by an address: names are
// checked as Runtime::StorageAddress checks them.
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
    // file. Creates the file when missing; its folder must exist.
    static void ReplaceFileContents(const std::filesystem::path& file, std::string_view contents);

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
