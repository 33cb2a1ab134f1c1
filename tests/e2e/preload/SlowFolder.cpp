// A slow folder for the program under test, preloaded into it (LD_PRELOAD): each write(2)
// into a file opened (open(2), by an absolute path) in the folder that MIMBLET_SLOW_FOLDER
// names takes as long as it would on a disk that takes 25 000 bytes a second (a slow network
// share or an old stick), then writes. Every other call passes straight through. Built
// without the sanitizers: the program's own run time sits in the program, and the other
// programs it starts, which inherit the preload, have none.

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

constexpr int TrackedFds = 4096;
constexpr std::int64_t BytesPerSecond = 25000;
constexpr std::int64_t NanosecondsPerSecond = 1000000000;

std::atomic<bool> slowFds[TrackedFds];

template <typename Function>
Function Next(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

const char* Folder()
{
    static const char* const folder = std::getenv("MIMBLET_SLOW_FOLDER");
    return folder;
}

// Whether `path` is the slow folder or lies in it.
bool InSlowFolder(const char* path)
{
    const char* folder = Folder();
    if (!folder || !*folder || !path)
        return false;
    const std::size_t length = std::strlen(folder);
    return std::strncmp(path, folder, length) == 0 && (path[length] == '/' || path[length] == '\0');
}

int Track(int fd, const char* path)
{
    if (fd >= 0 && fd < TrackedFds)
        slowFds[fd] = InSlowFolder(path);
    return fd;
}

void WaitFor(std::size_t bytes)
{
    const auto nanoseconds = static_cast<std::int64_t>(bytes) * NanosecondsPerSecond / BytesPerSecond;
    timespec left{static_cast<time_t>(nanoseconds / NanosecondsPerSecond), static_cast<long>(nanoseconds % NanosecondsPerSecond)};
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

// The mode argument, which only a call that may make a file passes.
mode_t ModeOf(int flags, va_list arguments)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

} // namespace

extern "C" {

int open(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    static const auto next = Next<int (*)(const char*, int, ...)>("open");
    return Track(next(path, flags, mode), path);
}

int close(int fd)
{
    if (fd >= 0 && fd < TrackedFds)
        slowFds[fd] = false;
    static const auto next = Next<int (*)(int)>("close");
    return next(fd);
}

ssize_t write(int fd, const void* data, size_t count)
{
    if (fd >= 0 && fd < TrackedFds && slowFds[fd])
        WaitFor(count);
    static const auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
    return next(fd, data, count);
}

} // extern "C"
