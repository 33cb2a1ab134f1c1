/*
 * Implements a file handle whose operations start by reading the current path under the mutex,
 * checking the stop token, and passing the path through Internal::CheckInside so it must still lie
 * under the root before the disk is touched. Open, Delete and the moving operations refuse
 * anything that is not a regular file, with a not-found error. Rename and Move only validate and
 * resolve the target folder and name, then hand off to MoveTo, which performs the move and
 * replaces the stored path so later calls see the new location.
 */
#include "platform/WinUtils/Storage/File.h"

#include "platform/WinUtils/Storage/internal/StorageOps.h"
#include "platform/WinUtils/Utils/Assert.h"
#include "runtime/storage/FileRandomAccessStream.h"
#include "runtime/storage/StorageAddress.h"


namespace Veltrix::WinUtils::Storage {

namespace fs = std::filesystem;
using Internal::ItemKind;

// Ties the public constant to the internal code, so a caller comparing against
// File::FILE_ALREADY_EXISTS tests the same value the internal operations use.
static_assert(File::FILE_ALREADY_EXISTS == Internal::FileAlreadyExists);


File::File(fs::path path, fs::path root) : m_path(std::move(path)), m_root(std::move(root)) {}

fs::path File::CurrentPath() const
{
    // MoveTo may replace m_path from another thread, so the read is locked and a copy is returned
    // rather than a reference into the guarded member.
    std::lock_guard lock(m_mutex);
    return m_path;
}

std::string File::Name() const { return CurrentPath().filename().string(); }

std::string File::Path() const { return CurrentPath().string(); }

std::chrono::system_clock::time_point File::DateCreated() const { return Internal::DateCreated(CurrentPath()); }

std::unique_ptr<Runtime::IRandomAccessStream> File::Open(FileAccess fileAccess, std::stop_token token)
{
    Internal::ThrowIfStopped(token);
    // The path CheckInside hands back is used from here on, so a concurrent move cannot change
    // which path is opened.
    const fs::path path = Internal::CheckInside(CurrentPath(), m_root);
    // The enum is validated before any disk access; the int cast puts the raw number of an
    // out-of-range value into the message.
    if (fileAccess != FileAccess::Read && fileAccess != FileAccess::ReadAndWrite)
        throw Runtime::ArgumentException("Unrecognized FileAccess value: " + std::to_string(static_cast<int32_t>(fileAccess)),
                                         "fileAccess");
    // Opening for writing would create a file that was deleted meanwhile.
    if (Internal::KindOf(path) != ItemKind::File)
        Internal::ThrowNotFound(path);
    const auto mode = fileAccess == FileAccess::Read ? Runtime::FileRandomAccessStream::Mode::Read
                                                     : Runtime::FileRandomAccessStream::Mode::ReadWrite;
    return Runtime::FileRandomAccessStream::Open(path, mode);
}

void File::Delete(std::stop_token token)
{
    Internal::ThrowIfStopped(token);
    const fs::path path = Internal::CheckInside(CurrentPath(), m_root);
    // A folder that now sits at this path is reported as not found rather than deleted.
    if (Internal::KindOf(path) != ItemKind::File)
        Internal::ThrowNotFound(path);
    Internal::DeleteItem(path);
}

void File::Rename(std::string_view newName, NameCollisionOption collisionOption, std::stop_token token)
{
    // Argument checks run before the token check, so a bad name fails even when the token was
    // already stopped; the parent folder is kept, so the file stays where it is.
    Utils::Assert::HasText(newName, "newName");
    Runtime::StorageAddress::CheckName(newName, "newName");
    Internal::ThrowIfStopped(token);
    MoveTo(CurrentPath().parent_path(), newName, collisionOption);
}

void File::Move(std::string_view newPath, NameCollisionOption collisionOption, std::stop_token token)
{
    Utils::Assert::HasText(newPath, "newPath");
    // Example: "Data/Saves/a.txt" gives name "a.txt" and folder "Data/Saves"; "a.txt" with no '/'
    // keeps the current parent folder. Only '/' splits here.
    const size_t slash = newPath.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? newPath : newPath.substr(slash + 1);
    const fs::path folder = slash == std::string_view::npos ? CurrentPath().parent_path() : fs::path(newPath.substr(0, slash));
    Runtime::StorageAddress::CheckName(name, "newPath");
    // Containment of the target folder is decided before the token check and before any disk
    // access, and fails as an ArgumentException naming newPath.
    if (!Runtime::StorageAddress::IsInside(folder, m_root))
        throw Runtime::ArgumentException("'" + std::string(newPath) + "' lies outside the storage folder of this file.", "newPath");
    Internal::ThrowIfStopped(token);
    // The target folder must already exist as a folder; nothing here creates it.
    if (Internal::KindOf(folder) != ItemKind::Folder)
        Internal::ThrowNotFound(folder);
    MoveTo(folder, name, collisionOption);
}

void File::MoveTo(const fs::path& folder, std::string_view name, NameCollisionOption option)
{
    // Re-reads and re-checks the source, since a concurrent move may have changed it after Rename
    // or Move read it.
    const fs::path path = Internal::CheckInside(CurrentPath(), m_root);
    if (Internal::KindOf(path) != ItemKind::File)
        Internal::ThrowNotFound(path);
    // The move runs inside the same wrapper CreateFile and CreateFolder use; its result is the
    // item's new path.
    auto moved = Internal::WithAlreadyExistsAsIOError([&] { return Internal::MoveItem(path, folder, name, option); });
    // Only the assignment is locked, so the disk move runs unlocked; a failed move throws before
    // this and leaves m_path unchanged.
    std::lock_guard lock(m_mutex);
    m_path = std::move(moved);
}

} // namespace Veltrix::WinUtils::Storage
