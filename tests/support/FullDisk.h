#pragma once

#include <QProcess>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>

namespace TestSupport {

// A folder on a small disk of its own that is full: a memory file system mounted over the
// folder in a private mount namespace, which a helper process holds, and which the test
// reaches through that process's view of the files (/proc/<pid>/root/...). Nothing else
// sees the mount, and it goes with the helper; it needs no root rights, only user
// namespaces, which CanMount tells. The helper ends with the test program.
//
// The app's storage folders resolve every path they are given, which that view defeats
// (the link /proc/<pid>/root reads as "/"): a test that saves through them runs again as a
// child in the mount namespace of its own (RunThisTest), where the full folder has its own
// path (FolderOfThisRun).
class FullDisk {
public:
    // Whether this machine lets a test mount privately (unshare -rm).
    static bool CanMount();

    // Runs the calling test again in a child of this test program, in a private mount
    // namespace where `folder` (an existing folder) is a full disk (room as below), and
    // fails the calling test when the child's run fails, with its output.
    static void RunThisTest(const std::filesystem::path& folder, std::size_t roomBytes = 0);
    // In the child RunThisTest started: the folder that is a full disk; otherwise none.
    static std::optional<std::filesystem::path> FolderOfThisRun();
    // In that child: the folder that is a full disk. Otherwise none, and the calling test
    // is done: it ran again in such a child with `mountPoint` (made here, in an existing
    // folder) a full disk, or it is skipped where this machine cannot mount privately.
    static std::optional<std::filesystem::path> FolderOrRunThisTest(const std::filesystem::path& mountPoint);

    // Mounts a disk of DiskBytes over `folder` (an existing folder) and fills it up but for
    // about `roomBytes` (whole pages). Mounted() tells whether that worked.
    explicit FullDisk(const std::filesystem::path& folder, std::size_t roomBytes = 0);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool Mounted() const { return m_mounted; }
    // The folder on the full disk, as this process reaches it.
    std::filesystem::path Folder() const;

    static constexpr std::size_t DiskBytes = 1 << 20;

private:
    std::unique_ptr<QProcess> m_helper = std::make_unique<QProcess>();
    std::filesystem::path m_folder;
    bool m_mounted = false;
};

} // namespace TestSupport
