/*
 * Carries out creating, renaming or moving, deleting and dating storage items with POSIX calls.
 * Taken names become a FileAlreadyExists PlatformException; other failures carry the system error.
 * WithUniqueName tries the plain name, then NumberedName variants, through a callback that creates
 * with O_EXCL, creates with mkdir, or renames without replacing. Each of these makes the check and
 * the creation one step. MoveItem turns to CopyAcross when rename reports a move across file
 * systems; CopyAcross stages a copy beside the target.
 */
#include "platform/WinUtils/Storage/internal/StorageOps.h"

#include "runtime/Exceptions.h"
#include "runtime/storage/StorageAddress.h"
#include "runtime/storage/SystemError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace Veltrix::WinUtils::Storage::Internal {

namespace fs = std::filesystem;

namespace {

// Enough tries for any folder a person fills by hand; past it the name is refused.
constexpr int MaxUniqueNameTries = 10000;

// Runs `tryCreate` with the name, then "name (2)", "name (3)", ... until it does not
// report the name as taken (EEXIST); returns the path it made.
template <typename TryCreate>
fs::path WithUniqueName(const fs::path& folder, std::string_view name, bool splitExtension, TryCreate tryCreate)
{
    // Number 1 is the plain name, so "a.txt" is tried as "a.txt", then "a (2).txt", "a (3).txt"
    // and so on; when all MaxUniqueNameTries are taken, the plain name is reported as taken.
    for (int number = 1; number <= MaxUniqueNameTries; ++number) {
        const fs::path path = folder / (number == 1 ? std::string(name) : NumberedName(name, number, splitExtension));
        if (tryCreate(path))
            return path;
    }
    ThrowAlreadyExists(folder / std::string(name));
}

// Creates a new empty file; false when the name is taken.
bool TryCreateNewFile(const fs::path& path)
{
    // O_EXCL makes the existence check and the creation one atomic step, so two callers never get
    // the same new file. The umask reduces 0644. The descriptor is closed at once because only the
    // file's existence is needed.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    // Only EEXIST means taken; any other errno, such as a permission error, throws.
    if (errno == EEXIST)
        return false;
    Runtime::ThrowCallFailed("create " + path.string(), errno);
}

bool TryCreateNewFolder(const fs::path& path)
{
    // mkdir also gives EEXIST when a file holds the name, so a name held by any kind counts as
    // taken.
    if (::mkdir(path.c_str(), 0755) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    Runtime::ThrowCallFailed("mkdir " + path.string(), errno);
}

// rename() that never replaces; false when the target exists. On file systems without
// RENAME_NOREPLACE (network and some FUSE ones) a file is linked under its new name, which
// fails at once where the name is taken, then unlinked from its old one; only where links
// cannot be made either (and for folders) a check and a plain rename stand in.
bool TryRenameNoReplace(const fs::path& from, const fs::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // With RENAME_NOREPLACE the kernel refuses an existing target in the same step as the rename.
    if (errno == EEXIST)
        return false;
    // EINVAL and ENOSYS mean the flag or the call is unsupported here; any other errno is a real
    // failure.
    if (errno != EINVAL && errno != ENOSYS)
        Runtime::ThrowCallFailed("rename " + from.string() + " -> " + to.string(), errno);
    if (KindOf(from) == ItemKind::File) {
        // link fails with EEXIST on a taken name, so nothing is overwritten; the old name is
        // removed only once the new one exists.
        if (::link(from.c_str(), to.c_str()) == 0) {
            if (::unlink(from.c_str()) != 0)
                Runtime::ThrowCallFailed("unlink " + from.string(), errno);
            return true;
        }
        if (errno == EEXIST)
            return false;
        if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS)
            Runtime::ThrowCallFailed("link " + from.string() + " -> " + to.string(), errno);
    }
    // For folders, and where links are refused, a target of any kind counts as taken.
    if (KindOf(to) != ItemKind::None)
        return false;
    if (::rename(from.c_str(), to.c_str()) == 0)
        return true;
    Runtime::ThrowCallFailed("rename " + from.string() + " -> " + to.string(), errno);
}

void RenameReplacing(const fs::path& from, const fs::path& to)
{
    // Both kinds are read before anything changes, so replacing a file with a folder, or the
    // reverse, is refused as a taken name.
    const ItemKind source = KindOf(from);
    const ItemKind target = KindOf(to);
    if (target != ItemKind::None && target != source)
        ThrowAlreadyExists(to);
    // A folder replaces only an empty one; clear the old folder first.
    if (target == ItemKind::Folder)
        DeleteItem(to);
    // For a file target, rename swaps the new file in, replacing the old one; a folder target has
    // already been deleted.
    if (::rename(from.c_str(), to.c_str()) != 0)
        Runtime::ThrowCallFailed("rename " + from.string() + " -> " + to.string(), errno);
}

// The move across file systems that rename() refuses: copy beside the target, rename
// the copy into place, then delete the source.
void CopyAcross(const fs::path& from, const fs::path& to, NameCollisionOption option)
{
    // Example: moving to "/v/clip.mp4" stages at "/v/.clip.mp4.moving". This is on the target's
    // file system, so the final rename stays within it. A leftover from an earlier failed move is
    // removed first.
    const fs::path staging = to.parent_path() / ("." + to.filename().string() + ".moving");
    std::error_code error;
    fs::remove_all(staging, error);
    // Links are copied as links: their targets stay where they are.
    fs::copy(from, staging, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    if (error)
        Runtime::ThrowSystemError("copy " + from.string() + " -> " + staging.string(), error);
    if (option == NameCollisionOption::ReplaceExisting)
        RenameReplacing(staging, to);
    else if (!TryRenameNoReplace(staging, to)) {
        fs::remove_all(staging, error);
        ThrowAlreadyExists(to);
    }
    // The source is deleted only after the copy is in place, so any earlier failure leaves it
    // intact.
    DeleteItem(from);
}

} // namespace

std::string NumberedName(std::string_view name, int number, bool splitExtension)
{
    // Example: "clip.final.mp4" with 3 gives "clip.final (3).mp4". ".bashrc" has its dot at 0, so
    // it gives ".bashrc (3)". A folder "my.dir" (no split) gives "my.dir (3)".
    const size_t dot = splitExtension ? name.rfind('.') : std::string_view::npos;
    const bool hasExtension = dot != std::string_view::npos && dot > 0;
    const std::string_view stem = hasExtension ? name.substr(0, dot) : name;
    const std::string_view extension = hasExtension ? name.substr(dot) : std::string_view();
    return std::string(stem) + " (" + std::to_string(number) + ")" + std::string(extension);
}

ItemKind KindOf(const fs::path& path)
{
    struct stat st {};
    // stat follows symbolic links, so a link to a folder is a Folder and a dangling link is None;
    // any stat failure, not only a missing item, reads as None.
    if (::stat(path.c_str(), &st) != 0)
        return ItemKind::None;
    if (S_ISDIR(st.st_mode))
        return ItemKind::Folder;
    // Devices, sockets and pipes are Other; callers treat them as taken names of the wrong kind.
    return S_ISREG(st.st_mode) ? ItemKind::File : ItemKind::Other;
}

const fs::path& CheckInside(const fs::path& path, const fs::path& root)
{
    // Returns the same reference it was given, so a call can wrap a path expression in place.
    if (!Runtime::StorageAddress::IsInside(path, root))
        throw Runtime::PlatformException(Runtime::HResults::AccessDenied,
                                         "'" + path.string() + "' leads outside its storage folder " + root.string() + ".");
    return path;
}

void ThrowAlreadyExists(const fs::path& path)
{
    throw Runtime::PlatformException(FileAlreadyExists, "Cannot create a file when that file already exists: " + path.string());
}

void ThrowNotFound(const fs::path& path)
{
    throw Runtime::PlatformException(Runtime::HResults::FileNotFound,
                                     "The system cannot find the file specified: " + path.string());
}

fs::path CreateFileItem(const fs::path& folder, std::string_view name, CreationCollisionOption option)
{
    const fs::path path = folder / std::string(name);
    switch (option) {
    case CreationCollisionOption::GenerateUniqueName:
        // Names held by any item are skipped before the O_EXCL attempt, which still decides
        // between concurrent creators.
        return WithUniqueName(folder, name, true, [](const fs::path& p) { return KindOf(p) == ItemKind::None && TryCreateNewFile(p); });
    case CreationCollisionOption::FailIfExists:
        // O_EXCL alone decides; a folder with the name also gives EEXIST, so it counts as taken.
        if (!TryCreateNewFile(path))
            ThrowAlreadyExists(path);
        return path;
    case CreationCollisionOption::OpenIfExists:
    case CreationCollisionOption::ReplaceExisting: {
        const ItemKind kind = KindOf(path);
        // Only a missing name or an existing regular file goes on; a folder or special item of
        // that name is a taken name.
        if (kind != ItemKind::None && kind != ItemKind::File)
            ThrowAlreadyExists(path);
        // Without O_EXCL this opens an existing file or creates a missing one; O_TRUNC empties an
        // existing file for ReplaceExisting, and OpenIfExists keeps its content.
        const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (option == CreationCollisionOption::ReplaceExisting ? O_TRUNC : 0);
        const int fd = ::open(path.c_str(), flags, 0644);
        if (fd < 0)
            Runtime::ThrowCallFailed("create " + path.string(), errno);
        ::close(fd);
        return path;
    }
    }
    // Reached only for a value outside the enum, since every case returns or throws.
    throw Runtime::ArgumentException("Unrecognized CreationCollisionOption value: " + std::to_string(static_cast<int32_t>(option)),
                                     "option");
}

fs::path CreateFolderItem(const fs::path& folder, std::string_view name, CreationCollisionOption option)
{
    const fs::path path = folder / std::string(name);
    switch (option) {
    case CreationCollisionOption::GenerateUniqueName:
        return WithUniqueName(folder, name, false, [](const fs::path& p) { return KindOf(p) == ItemKind::None && TryCreateNewFolder(p); });
    case CreationCollisionOption::FailIfExists:
        if (!TryCreateNewFolder(path))
            ThrowAlreadyExists(path);
        return path;
    case CreationCollisionOption::OpenIfExists:
    case CreationCollisionOption::ReplaceExisting: {
        const ItemKind kind = KindOf(path);
        if (kind != ItemKind::None && kind != ItemKind::Folder)
            ThrowAlreadyExists(path);
        // ReplaceExisting deletes the old folder with everything in it, then makes a new empty
        // one.
        if (kind == ItemKind::Folder && option == CreationCollisionOption::ReplaceExisting)
            DeleteItem(path);
        // mkdir failing is accepted when a folder now stands at the path, as for OpenIfExists on
        // an existing folder.
        if (!TryCreateNewFolder(path) && KindOf(path) != ItemKind::Folder)
            ThrowAlreadyExists(path);
        return path;
    }
    }
    throw Runtime::ArgumentException("Unrecognized CreationCollisionOption value: " + std::to_string(static_cast<int32_t>(option)),
                                     "option");
}

fs::path MoveItem(const fs::path& from, const fs::path& folder, std::string_view name, NameCollisionOption option)
{
    const fs::path to = folder / std::string(name);
    // The target is the source itself: nothing moves and no collision is reported.
    if (to == from)
        return to;
    // Only non-folders keep their extension when numbered; a folder's number goes at the end of
    // its whole name.
    const bool splitExtension = KindOf(from) != ItemKind::Folder;
    try {
        switch (option) {
        case NameCollisionOption::GenerateUniqueName:
            return WithUniqueName(folder, name, splitExtension, [&from](const fs::path& p) { return TryRenameNoReplace(from, p); });
        case NameCollisionOption::FailIfExists:
            if (!TryRenameNoReplace(from, to))
                ThrowAlreadyExists(to);
            return to;
        case NameCollisionOption::ReplaceExisting:
            RenameReplacing(from, to);
            return to;
        }
    } catch (const Runtime::PlatformException& e) {
        // rename() cannot cross file systems (EXDEV); the unique-name search is not
        // repeated across them, the plain name is used.
        if (e.HResult() != Runtime::HResultFromErrno(EXDEV))
            throw;
        // The cross-file-system path ignores the unique-name option: CopyAcross renames without
        // replacing unless ReplaceExisting was given, so with GenerateUniqueName a taken name
        // there fails with FileAlreadyExists.
        CopyAcross(from, to, option);
        return to;
    }
    throw Runtime::ArgumentException("Unrecognized NameCollisionOption value: " + std::to_string(static_cast<int32_t>(option)),
                                     "option");
}

void DeleteItem(const fs::path& path)
{
    // remove_all reports nothing for a missing path, so absence is turned into FileNotFound here.
    if (KindOf(path) == ItemKind::None)
        ThrowNotFound(path);
    std::error_code error;
    // remove_all removes symbolic links inside the folder rather than following them.
    fs::remove_all(path, error);
    if (error)
        Runtime::ThrowSystemError("delete " + path.string(), error);
}

std::chrono::system_clock::time_point DateCreated(const fs::path& path)
{
    struct statx st {};
    // Both times are requested; the kernel sets STATX_BTIME in stx_mask only when the file system
    // records a birth time.
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &st) != 0)
        Runtime::ThrowCallFailed("statx " + path.string(), errno);
    const statx_timestamp& time = (st.stx_mask & STATX_BTIME) ? st.stx_btime : st.stx_mtime;
    // Seconds plus nanoseconds since the Unix epoch; duration_cast truncates toward zero to
    // system_clock's resolution.
    const auto sinceEpoch = std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
    return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(sinceEpoch));
}

} // namespace Veltrix::WinUtils::Storage::Internal
