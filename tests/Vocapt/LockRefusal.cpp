#include "tests/Vocapt/LockRefusal.h"

#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace {

struct Refusal {
    std::string FolderPrefix;   // the folder's path and a slash
    int Error = 0;
};

std::mutex refusalMutex;
std::optional<Refusal> refusal;

// Any thread: the error flock is to fail with on `fd`, or 0.
int RefusedError(int fd)
{
    std::lock_guard lock(refusalMutex);
    if (!refusal)
        return 0;
    char path[PATH_MAX];
    const ssize_t length = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path);
    if (length <= 0 || !std::string_view(path, static_cast<size_t>(length)).starts_with(refusal->FolderPrefix))
        return 0;
    return refusal->Error;
}

} // namespace

// Any thread. Replaces the C library's flock in the whole program; noexcept as
// <sys/file.h> declares it.
extern "C" int flock(int fd, int operation) noexcept
{
    if (const int error = RefusedError(fd)) {
        errno = error;
        return -1;
    }
    return static_cast<int>(syscall(SYS_flock, fd, operation));
}

namespace VocaptTests {

LockRefusal::LockRefusal(const std::filesystem::path& folder, int error)
{
    std::lock_guard lock(refusalMutex);
    refusal = Refusal{folder.string() + "/", error};
}

LockRefusal::~LockRefusal()
{
    std::lock_guard lock(refusalMutex);
    refusal.reset();
}

} // namespace VocaptTests
