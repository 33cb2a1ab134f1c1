/*
 * Wraps a POSIX descriptor as a seekable stream that keeps its own position and reads and writes
 * with pread and pwrite at it, so the descriptor's file offset is never used. Open picks the open
 * flags from the mode and records whether writing is allowed, and Write and Flush check that flag.
 * Every system failure goes through ThrowStreamError, which turns errno into a PlatformException
 * code.
 */
#include "runtime/storage/FileRandomAccessStream.h"

#include "runtime/Exceptions.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Runtime {

namespace {

// The platform's result code for a system error: HRESULT_FROM_WIN32 shape over errno.
[[noreturn]] void ThrowStreamError(const char* call, int error)
{
    // ENOENT, EACCES and EPERM get the named codes, and any other errno keeps its low 16 bits
    // under the 0x8007 prefix: an error of 5 becomes 0x80070005.
    const int32_t code = error == ENOENT ? HResults::FileNotFound
                         : (error == EACCES || error == EPERM) ? HResults::AccessDenied
                                                               : static_cast<int32_t>(0x80070000u | (static_cast<uint32_t>(error) & 0xFFFFu));
    throw PlatformException(code, std::string(call) + ": " + std::strerror(error));
}

} // namespace

std::unique_ptr<FileRandomAccessStream> FileRandomAccessStream::Open(const std::filesystem::path& path, Mode mode)
{
    int flags = O_CLOEXEC;
    switch (mode) {
    case Mode::Read: flags |= O_RDONLY; break;
    case Mode::ReadWrite: flags |= O_RDWR | O_CREAT; break;
    case Mode::CreateReplace: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    }
    // 0644, less the umask, applies only when O_CREAT makes the file; Read mode never creates one,
    // so a missing file fails with ENOENT.
    const int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0)
        ThrowStreamError("open", errno);
    return std::make_unique<FileRandomAccessStream>(OpenedFile{fd, mode != Mode::Read});
}

FileRandomAccessStream::~FileRandomAccessStream() { ::close(m_fd); }

size_t FileRandomAccessStream::Read(void* buffer, size_t count)
{
    // An interrupted call is retried, and a short read is returned as it is; 0 means the position
    // is at or past the end.
    for (;;) {
        const ssize_t n = ::pread(m_fd, buffer, count, static_cast<off_t>(m_position));
        if (n >= 0) {
            m_position += static_cast<uint64_t>(n);
            return static_cast<size_t>(n);
        }
        if (errno != EINTR)
            ThrowStreamError("read", errno);
    }
}

void FileRandomAccessStream::Write(const void* data, size_t count)
{
    if (!m_writable)
        throw PlatformException(HResults::AccessDenied, "write: the stream was opened for reading");
    const auto* bytes = static_cast<const char*>(data);
    // pwrite may write fewer bytes than asked, so the loop goes on from where it stopped until
    // every byte is written.
    while (count > 0) {
        const ssize_t n = ::pwrite(m_fd, bytes, count, static_cast<off_t>(m_position));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowStreamError("write", errno);
        }
        bytes += n;
        count -= static_cast<size_t>(n);
        m_position += static_cast<uint64_t>(n);
    }
}

uint64_t FileRandomAccessStream::Size() const
{
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        ThrowStreamError("fstat", errno);
    return static_cast<uint64_t>(st.st_size);
}

void FileRandomAccessStream::SetSize(uint64_t size)
{
    if (::ftruncate(m_fd, static_cast<off_t>(size)) != 0)
        ThrowStreamError("ftruncate", errno);
}

void FileRandomAccessStream::Flush()
{
    // A read-only stream has nothing to make durable, so Flush does nothing for it.
    if (m_writable && ::fsync(m_fd) != 0)
        ThrowStreamError("fsync", errno);
}

} // namespace Runtime
