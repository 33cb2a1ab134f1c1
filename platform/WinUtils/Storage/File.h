#pragma once

#include "platform/WinUtils/Storage/IFile.h"

#include <filesystem>
#include <mutex>

namespace Veltrix::WinUtils::Storage {

// IFile over a regular file, inside the root of the folder it was reached from: every
// operation refuses a file that has come to lead out of that root (see Folder), and a
// move never takes it out. Thread-safe.
class File final : public IFile {
public:
    // The platform's result code for an item that already exists.
    static constexpr int32_t FILE_ALREADY_EXISTS = -2147024713;

    File(std::filesystem::path path, std::filesystem::path root);

    std::string Name() const override;
    std::string Path() const override;
    std::chrono::system_clock::time_point DateCreated() const override;

    std::unique_ptr<Runtime::IRandomAccessStream> Open(FileAccess fileAccess, std::stop_token token) override;
    void Delete(std::stop_token token) override;
    void Rename(std::string_view newName, NameCollisionOption collisionOption, std::stop_token token) override;
    void Move(std::string_view newPath, NameCollisionOption collisionOption, std::stop_token token) override;


private:
    std::filesystem::path CurrentPath() const;
    void MoveTo(const std::filesystem::path& folder, std::string_view name, NameCollisionOption option);

    mutable std::mutex m_mutex; // guards m_path, which a rename or move changes
    std::filesystem::path m_path;
    const std::filesystem::path m_root;
};

} // namespace Veltrix::WinUtils::Storage
