#pragma once

#include "platform/WinUtils/Storage/IFolder.h"

#include <filesystem>
#include <mutex>

namespace Veltrix::WinUtils::Storage {

// IFolder over a directory. The folder it was made for is its root: files and folders
// reached from it are made with the same root, and nothing is reached or made outside
// it. A symbolic link below the root is followed while it leads to a place inside the
// root; one that leads out (or to nothing) is refused with a PlatformException
// (HResults::AccessDenied) by every operation that names it or runs on it, and listings
// leave it out. Thread-safe.
class Folder final : public IFolder {
public:
    // Wraps an existing directory, which becomes the root of everything reached from it.
    explicit Folder(std::filesystem::path path) : Folder(path, path) {}
    Folder(std::filesystem::path path, std::filesystem::path root);

    std::string Name() const override;
    std::string Path() const override;
    std::chrono::system_clock::time_point DateCreated() const override;

    std::shared_ptr<IFile> CreateFile(std::string_view desiredName, CreationCollisionOption option,
                                      std::stop_token token) override;
    std::shared_ptr<IFile> GetFile(std::string_view fileName, std::stop_token token) override;
    std::vector<std::shared_ptr<IFile>> GetFiles(std::stop_token token) override;
    std::shared_ptr<IFolder> CreateFolder(std::string_view folderName, CreationCollisionOption option,
                                          std::stop_token token) override;
    std::shared_ptr<IFolder> GetFolder(std::string_view folderName, std::stop_token token) override;
    std::vector<std::shared_ptr<IFolder>> GetFolders(std::stop_token token) override;
    ExistenceCheck CheckExists(std::string_view name, std::stop_token token) override;
    void Delete(std::stop_token token) override;
    void Rename(std::string_view desiredName, NameCollisionOption option, std::stop_token token) override;


private:
    std::filesystem::path CurrentPath() const;
    // The folder's path after the checks every operation starts with.
    std::filesystem::path Checked(const std::stop_token& token) const;
    template <typename Item>
    std::vector<std::shared_ptr<Item>> Items(const std::stop_token& token, bool folders);

    mutable std::mutex m_mutex; // guards m_path, which a rename changes
    std::filesystem::path m_path;
    const std::filesystem::path m_root;
    const bool m_isRootFolder;
};

} // namespace Veltrix::WinUtils::Storage
