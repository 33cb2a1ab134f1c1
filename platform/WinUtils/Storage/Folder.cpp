/*
 * Implements a directory handle on top of the Internal storage operations. Every member that
 * touches the disk first goes through Checked, which tests the stop token, confirms the folder
 * still exists as a directory and that it lies under the root. Child names are validated,
 * re-checked against the root once joined, and returned as new File or Folder objects carrying the
 * same root, so containment carries down the tree. The stored path changes only in Rename, under
 * the mutex; the root and the root-folder flag are fixed at construction.
 */
#include "platform/WinUtils/Storage/Folder.h"

#include "platform/WinUtils/Storage/File.h"
#include "platform/WinUtils/Storage/internal/StorageOps.h"
#include "platform/WinUtils/Utils/Assert.h"
#include "platform/WinUtils/Utils/FileNotFoundException.h"
#include "runtime/storage/StorageAddress.h"
#include "runtime/storage/StorageRoots.h"
#include "runtime/storage/SystemError.h"

#include <algorithm>
#include <exception>

namespace Veltrix::WinUtils::Storage {

namespace fs = std::filesystem;
using Internal::ItemKind;

namespace {

void CheckName(std::string_view name, std::string_view argumentName)
{
    // HasText runs before the syntax check, so an empty name fails through HasText rather than as
    // a malformed name.
    Utils::Assert::HasText(name, argumentName);
    Runtime::StorageAddress::CheckName(name, std::string(argumentName));
}

// The local and roaming folders themselves; a data folder that cannot be made matches
// nothing.
bool IsStorageRoot(const fs::path& path)
{
    // std::filesystem::path equality compares the paths lexically, not the places they resolve to,
    // so another spelling of a data folder does not count as a root.
    try {
        return path == Runtime::StorageRoots::LocalFolder() || path == Runtime::StorageRoots::RoamingFolder();
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

// m_path is declared before m_isRootFolder, so it is already initialized when IsStorageRoot reads
// it; the flag is computed once and not updated by Rename.
Folder::Folder(fs::path path, fs::path root)
    : m_path(std::move(path)), m_root(std::move(root)), m_isRootFolder(IsStorageRoot(m_path))
{
}

fs::path Folder::CurrentPath() const
{
    std::lock_guard lock(m_mutex);
    return m_path;
}

fs::path Folder::Checked(const std::stop_token& token) const
{
    Internal::ThrowIfStopped(token);
    fs::path path = CurrentPath();
    // Existence is tested before containment; a file or nothing at this path falls through to the
    // not-found branch.
    if (Internal::KindOf(path) == ItemKind::Folder)
        return Internal::CheckInside(path, m_root);
    // The PlatformException from ThrowNotFound is rethrown as Utils::FileNotFoundException with
    // the original nested inside it, so its code stays reachable.
    try {
        Internal::ThrowNotFound(path);
    } catch (const Runtime::PlatformException& e) {
        std::throw_with_nested(Utils::FileNotFoundException(e.what()));
    }
}

std::string Folder::Name() const { return CurrentPath().filename().string(); }

std::string Folder::Path() const { return CurrentPath().string(); }

std::chrono::system_clock::time_point Folder::DateCreated() const { return Internal::DateCreated(CurrentPath()); }

std::shared_ptr<IFile> Folder::CreateFile(std::string_view desiredName, CreationCollisionOption option, std::stop_token token)
{
    CheckName(desiredName, "desiredName");
    const fs::path folder = Checked(token);
    // The joined path is checked before anything is created, so a link named desiredName that
    // leads out of the root is refused; only CheckInside's throw matters here.
    Internal::CheckInside(folder / std::string(desiredName), m_root);
    auto path = Internal::WithAlreadyExistsAsIOError([&] { return Internal::CreateFileItem(folder, desiredName, option); });
    return std::make_shared<File>(std::move(path), m_root);
}

std::shared_ptr<IFile> Folder::GetFile(std::string_view fileName, std::stop_token token)
{
    CheckName(fileName, "fileName");
    const fs::path path = Checked(token) / std::string(fileName);
    Internal::CheckInside(path, m_root);
    // Three outcomes: nothing gives not-found, a folder or any other kind gives InvalidArg "Not a
    // file", and only a regular file yields a handle.
    const ItemKind kind = Internal::KindOf(path);
    if (kind == ItemKind::None)
        Internal::ThrowNotFound(path);
    if (kind != ItemKind::File)
        throw Runtime::PlatformException(Runtime::HResults::InvalidArg, "Not a file: " + path.string());
    return std::make_shared<File>(path, m_root);
}

template <typename Item>
std::vector<std::shared_ptr<Item>> Folder::Items(const std::stop_token& token, bool folders)
{
    const fs::path folder = Checked(token);
    std::vector<fs::path> paths;
    std::error_code error;
    // The error_code overloads keep the iterator from throwing; the loop stops at the first error,
    // which is then reported after the loop.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        // A link that leads out of the root is no item of this storage.
        const ItemKind kind = Internal::KindOf(it->path());
        // KindOf follows links, so a link to a file inside the root is listed as a file; entries
        // of neither kind are skipped.
        if (kind == (folders ? ItemKind::Folder : ItemKind::File) && Runtime::StorageAddress::IsInside(it->path(), m_root))
            paths.push_back(it->path());
    }
    if (error)
        Runtime::ThrowSystemError("list " + folder.string(), error);
    // All entries share one parent, so sorting the whole paths orders them by name.
    std::sort(paths.begin(), paths.end());
    std::vector<std::shared_ptr<Item>> items;
    items.reserve(paths.size());
    for (auto& path : paths) {
        // Each child gets this folder's m_root, not its own path, as its root.
        if constexpr (std::is_same_v<Item, IFolder>)
            items.push_back(std::make_shared<Folder>(std::move(path), m_root));
        else
            items.push_back(std::make_shared<File>(std::move(path), m_root));
    }
    return items;
}

std::vector<std::shared_ptr<IFile>> Folder::GetFiles(std::stop_token token) { return Items<IFile>(token, false); }

std::shared_ptr<IFolder> Folder::CreateFolder(std::string_view folderName, CreationCollisionOption option, std::stop_token token)
{
    CheckName(folderName, "folderName");
    const fs::path folder = Checked(token);
    Internal::CheckInside(folder / std::string(folderName), m_root);
    auto path = Internal::WithAlreadyExistsAsIOError([&] { return Internal::CreateFolderItem(folder, folderName, option); });
    return std::make_shared<Folder>(std::move(path), m_root);
}

std::shared_ptr<IFolder> Folder::GetFolder(std::string_view folderName, std::stop_token token)
{
    CheckName(folderName, "folderName");
    const fs::path path = Checked(token) / std::string(folderName);
    Internal::CheckInside(path, m_root);
    const ItemKind kind = Internal::KindOf(path);
    if (kind == ItemKind::None)
        Internal::ThrowNotFound(path);
    if (kind != ItemKind::Folder)
        throw Runtime::PlatformException(Runtime::HResults::InvalidArg, "Not a folder: " + path.string());
    return std::make_shared<Folder>(path, m_root);
}

std::vector<std::shared_ptr<IFolder>> Folder::GetFolders(std::stop_token token) { return Items<IFolder>(token, true); }

ExistenceCheck Folder::CheckExists(std::string_view name, std::stop_token token)
{
    CheckName(name, "name");
    // The joined name passes through CheckInside first, so a link leading out of the root throws
    // rather than reporting NotFound; the default case covers nothing and any kind other than file
    // or folder.
    switch (Internal::KindOf(Internal::CheckInside(Checked(token) / std::string(name), m_root))) {
    case ItemKind::File: return ExistenceCheck::FileExists;
    case ItemKind::Folder: return ExistenceCheck::FolderExists;
    default: return ExistenceCheck::NotFound;
    }
}

void Folder::Delete(std::stop_token token)
{
    // Checked runs first, so a root folder that is already gone reports not-found rather than
    // InvalidOperation.
    const fs::path path = Checked(token);
    // Only the local and roaming folders detected at construction are refused; any other folder,
    // including one made with the single-argument constructor, is deleted.
    if (m_isRootFolder)
        throw Runtime::InvalidOperationException("Cannot delete root storage folder.");
    Internal::DeleteItem(path);
}

void Folder::Rename(std::string_view desiredName, NameCollisionOption option, std::stop_token token)
{
    CheckName(desiredName, "desiredName");
    const fs::path path = Checked(token);
    if (m_isRootFolder)
        throw Runtime::InvalidOperationException("Cannot rename root storage folder.");
    // The target stays inside the root because desiredName is a single checked name in the same
    // parent; m_path is replaced only after MoveItem succeeds, so a failed rename leaves the
    // handle at the old path.
    auto renamed = Internal::MoveItem(path, path.parent_path(), desiredName, option);
    std::lock_guard lock(m_mutex);
    m_path = std::move(renamed);
}

} // namespace Veltrix::WinUtils::Storage
