#include "runtime/storage/MappedFile.h"

#include "runtime/storage/FileDescriptor.h"
#include "runtime/storage/SystemError.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Runtime {

namespace {

[[noreturn]] void Fail(const char* call, const std::filesystem::path& path, int error)
{
    ThrowCallFailed(std::string(call) + " " + path.string(), error);
}

} // namespace

std::shared_ptr<const MappedFile> MappedFile::Open(const std::filesystem::path& path)
{
    return std::make_shared<const MappedFile>(path);
}

MappedFile::MappedFile(const std::filesystem::path& path)
{
    // Closed when the mapping is made (or failed): a mapping needs none.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.IsOpen())
        Fail("open", path, errno);
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0)
        Fail("fstat", path, errno);
    if (!S_ISREG(status.st_mode))
        Fail("open", path, EINVAL);
    const auto size = static_cast<size_t>(status.st_size);
    if (size == 0)   // the system maps no empty range: an empty file has no bytes
        return;
    void* address = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.Get(), 0);
    if (address == MAP_FAILED)
        Fail("mmap", path, errno);
    // Read where touched, one page at a time: no read-ahead and no neighbouring pages
    // mapped with each one (only advice, so a refusal changes nothing).
    ::madvise(address, size, MADV_RANDOM);
    m_address = address;
    m_size = size;
}

void MappedFile::ReleaseResidentPages() const
{
    // A read-only private mapping that was never written has no pages of its own: they
    // are the file's, read again from the page cache.
    if (m_address)
        ::madvise(m_address, m_size, MADV_DONTNEED);
}

MappedFile::~MappedFile()
{
    if (m_address)
        ::munmap(m_address, m_size);
}

} // namespace Runtime
