#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace Runtime {

// A new file on its way to its name: made in its folder under a temporary name, or under
// none where the file system allows, written whole and made durable before its writer names
// it. Its writer holds it locked (flock) from its making until it is closed, so a clean-up
// of temporary files (FileUtils::RemoveAbandonedFiles) tells a file being written from one
// that a writer which died left. What name it takes in the end, and whether it may replace a
// file there, is its writer's business. Closed with its owner. Failures are
// PlatformExceptions with the system error. Blocking; one thread at a time.
class LockedFile {
public:
    // Makes a temporary name for the file; called again while the name is taken.
    using NameMaker = std::function<std::string()>;

    // The most a write waits for before a stop is looked at: at a disk's slowest (a network
    // share, a slow stick: some tens of KB/s) a fraction of a second.
    static constexpr std::size_t PieceBytes = 16 * 1024;

    // A new file in `folder` under a fresh name from `makeName`, with `mode` (less the umask).
    static LockedFile CreateNamed(const std::filesystem::path& folder, const NameMaker& makeName, mode_t mode);
    // A new file in `folder` that has no name yet; none where the file system makes no such
    // file.
    static std::optional<LockedFile> CreateUnnamed(const std::filesystem::path& folder, mode_t mode);

    LockedFile(LockedFile&& other) noexcept;
    LockedFile& operator=(LockedFile&&) = delete;
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;
    ~LockedFile();

    // Writes all of `data`, PieceBytes at a time; once `stop` is requested, the next piece is
    // not written and an OperationCanceledException ends the write.
    void Write(std::string_view data, const std::stop_token& stop = {});
    // Gives the file exactly `mode`.
    void SetMode(mode_t mode);
    // Makes what was written durable.
    void Sync();
    // Gives the file that has no name a fresh one from `makeName` in its folder; false when
    // it cannot be named (no /proc).
    bool Name(const NameMaker& makeName);
    // The file's path; empty while it has no name.
    const std::filesystem::path& Path() const { return m_path; }
    // Closes the file, which lets go of its lock.
    void Close();

    // Makes the names made, changed or removed in `folder` durable; a folder that cannot be
    // synced only loses that.
    static void SyncFolder(const std::filesystem::path& folder);

private:
    LockedFile(int fd, std::filesystem::path folder, std::filesystem::path path);
    // What the file is called in failures.
    std::string What() const;

    int m_fd = -1;
    std::filesystem::path m_folder;
    std::filesystem::path m_path;
};

} // namespace Runtime
