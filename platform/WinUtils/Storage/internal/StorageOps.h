#pragma once

// The file-system steps behind Folder and File, over POSIX calls. Names are checked by
// the callers; these functions only join them to folders they were given.

#include "platform/WinUtils/Storage/StorageOptions.h"
#include "runtime/Exceptions.h"

#include <chrono>
#include <exception>
#include <filesystem>
#include <stop_token>
#include <string>
#include <string_view>

namespace Veltrix::WinUtils::Storage::Internal {

// The platform's result code for an item that already exists (ERROR_ALREADY_EXISTS).
inline constexpr int32_t FileAlreadyExists = -2147024713;

enum class ItemKind { None, File, Folder, Other };

// "name (n).ext" for files, "name (n)" for folders (splitExtension false), as the
// desktop names the n-th item of one name.
std::string NumberedName(std::string_view name, int number, bool splitExtension);

// What the path names (symbolic links followed); None when it names nothing.
ItemKind KindOf(const std::filesystem::path& path);

// Creates the file `name` in `folder` as the option says and returns its path. A name
// taken by a folder counts as taken (an existing item of the other kind is never
// replaced). Throws PlatformException: FileAlreadyExists for a taken name, or the
// system error.
std::filesystem::path CreateFileItem(const std::filesystem::path& folder, std::string_view name,
                                     CreationCollisionOption option);
// The same for a folder; ReplaceExisting deletes the old folder with its contents.
std::filesystem::path CreateFolderItem(const std::filesystem::path& folder, std::string_view name,
                                       CreationCollisionOption option);

// Renames or moves the item at `from` to `name` in `folder` and returns its new path.
// ReplaceExisting replaces an item of the same kind only. Throws as above.
std::filesystem::path MoveItem(const std::filesystem::path& from, const std::filesystem::path& folder,
                               std::string_view name, NameCollisionOption option);

// Deletes the file, or the folder with everything in it.
void DeleteItem(const std::filesystem::path& path);

// The item's birth time where the file system records one, else its last change.
std::chrono::system_clock::time_point DateCreated(const std::filesystem::path& path);

// Runtime::OperationCanceledException when the token was stopped.
inline void ThrowIfStopped(const std::stop_token& token)
{
    if (token.stop_requested())
        throw Runtime::OperationCanceledException();
}

// Runs the step; a taken name (FileAlreadyExists) becomes a Runtime::IOException with
// the same message and the platform's failure nested inside.
template <typename Step>
auto WithAlreadyExistsAsIOError(Step step)
{
    try {
        return step();
    } catch (const Runtime::PlatformException& e) {
        if (e.HResult() != FileAlreadyExists)
            throw;
        std::throw_with_nested(Runtime::IOException(e.what()));
    }
}

// Refuses an item that leads out of the storage folder it was reached from (through a
// symbolic link, see Runtime::StorageAddress::IsInside): a PlatformException
// (HResults::AccessDenied). Returns the path.
const std::filesystem::path& CheckInside(const std::filesystem::path& path, const std::filesystem::path& root);

[[noreturn]] void ThrowAlreadyExists(const std::filesystem::path& path);
[[noreturn]] void ThrowNotFound(const std::filesystem::path& path);

} // namespace Veltrix::WinUtils::Storage::Internal
