#include "runtime/storage/LockedFile.h"

#include "runtime/Exceptions.h"
#include "runtime/storage/SystemError.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

namespace Runtime {

namespace {

// A name is taken only by another writer's file: a few tries are plenty.
constexpr int MaxNameTries = 16;

// Locks the new file; false when it went before it was locked (a clean-up took it for
// abandoned). A file system that keeps no locks leaves it unlocked: no clean-up can take it
// for abandoned then either.
bool LockNew(int fd)
{
    ::flock(fd, LOCK_EX);
    struct stat status {};
    return !(::fstat(fd, &status) == 0 && status.st_nlink == 0);
}

} // namespace

LockedFile::LockedFile(int fd, std::filesystem::path folder, std::filesystem::path path)
    : m_fd(fd), m_folder(std::move(folder)), m_path(std::move(path))
{
}

LockedFile::LockedFile(LockedFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_folder(std::move(other.m_folder)), m_path(std::move(other.m_path))
{
}

LockedFile::~LockedFile() { Close(); }

LockedFile LockedFile::CreateNamed(const std::filesystem::path& folder, const NameMaker& makeName, mode_t mode)
{
    for (int tries = 0; tries < MaxNameTries; ++tries) {
        std::filesystem::path path = folder / makeName();
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            ThrowCallFailed("create " + path.string(), errno);
        if (LockNew(fd))
            return LockedFile(fd, folder, std::move(path));
        ::close(fd);
    }
    throw IOException("No free name for a new file in " + folder.string());
}

std::optional<LockedFile> LockedFile::CreateUnnamed(const std::filesystem::path& folder, mode_t mode)
{
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (fd < 0)
        return std::nullopt;
    // Nothing can reach it before it is named, and then it must be locked.
    ::flock(fd, LOCK_EX);
    return LockedFile(fd, folder, {});
}

void LockedFile::Write(std::string_view data, const std::stop_token& stop)
{
    while (!data.empty()) {
        if (stop.stop_requested())
            throw OperationCanceledException();
        const ssize_t written = ::write(m_fd, data.data(), std::min(data.size(), PieceBytes));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            ThrowCallFailed("write " + What(), errno);
        data.remove_prefix(static_cast<std::size_t>(written));
    }
}

void LockedFile::SetMode(mode_t mode)
{
    if (::fchmod(m_fd, mode) != 0)
        ThrowCallFailed("chmod " + What(), errno);
}

void LockedFile::Sync()
{
    if (::fsync(m_fd) != 0)
        ThrowCallFailed("sync " + What(), errno);
}

bool LockedFile::Name(const NameMaker& makeName)
{
    // The file has no name but its descriptor's, which /proc gives a path.
    const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
    for (int tries = 0; tries < MaxNameTries; ++tries) {
        std::filesystem::path path = m_folder / makeName();
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            m_path = std::move(path);
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

void LockedFile::Close()
{
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
}

void LockedFile::SyncFolder(const std::filesystem::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

std::string LockedFile::What() const { return m_path.empty() ? "a new file in " + m_folder.string() : m_path.string(); }

} // namespace Runtime
