#include "recording/Sharing/UnfinishedCopy.h"

#include "platform/Utils/FileUtils.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/Exceptions.h"
#include "runtime/storage/SystemError.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>
#include <system_error>

namespace Veltrix::Sharing {

namespace {

constexpr const char* UnfinishedCopyTag = "UnfinishedCopy";
constexpr std::string_view UnfinishedPrefix = ".mimblet-unfinished-";
constexpr std::string_view UnfinishedSuffix = ".part";
constexpr std::size_t UnfinishedDigits = 16;
// A name is taken only by another copy under way: a few tries are plenty.
constexpr int MaxNameTries = 8;

[[noreturn]] void ThrowCallFailed(const std::string& what, int error)
{
    Runtime::ThrowSystemError(what, std::error_code(error, std::generic_category()));
}

std::string UnfinishedName()
{
    thread_local std::mt19937_64 random(std::random_device{}());
    char digits[UnfinishedDigits + 1];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(random()));
    return std::string(UnfinishedPrefix) + digits + std::string(UnfinishedSuffix);
}

bool IsLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// Makes the rename that named the file durable too; a folder that cannot be synced only
// loses that.
void SyncFolder(const std::filesystem::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

UnfinishedCopy::UnfinishedCopy(std::shared_ptr<WinUtils::Storage::IFolder> folder) : m_folder(std::move(folder))
{
    const std::filesystem::path where = m_folder->Path();
    for (int tries = 0; tries < MaxNameTries; ++tries)
        if (TryMake(where / UnfinishedName()))
            return;
    throw Runtime::IOException("No free name for an unfinished copy in " + where.string());
}

bool UnfinishedCopy::TryMake(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST)
        return false;
    if (fd < 0)
        ThrowCallFailed("create " + path.string(), errno);
    // A file system that keeps no locks leaves the file unlocked: the next start's clean-up
    // cannot take it then either.
    ::flock(fd, LOCK_EX);
    struct stat status {};
    if (::fstat(fd, &status) == 0 && status.st_nlink == 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_path = path;
    return true;
}

UnfinishedCopy::~UnfinishedCopy()
{
    // Removed while still locked, so no clean-up takes a file of that name meanwhile.
    if (!m_named && ::unlink(m_path.c_str()) != 0 && errno != ENOENT)
        WinUtils::Log::Logger::WarnT(UnfinishedCopyTag, "The unfinished copy {0} could not be removed: {1}", m_path.string(),
                      std::error_code(errno, std::generic_category()).message());
    ::close(m_fd);
}

void UnfinishedCopy::Write(const char* data, std::size_t count)
{
    while (count > 0) {
        const ssize_t written = ::write(m_fd, data, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            ThrowCallFailed("write " + m_path.string(), errno);
        data += written;
        count -= static_cast<std::size_t>(written);
    }
}

std::shared_ptr<WinUtils::Storage::IFile> UnfinishedCopy::Finish(std::string_view name)
{
    if (::fsync(m_fd) != 0)
        ThrowCallFailed("sync " + m_path.string(), errno);
    auto file = m_folder->GetFile(m_path.filename().string());
    file->Rename(name, WinUtils::Storage::NameCollisionOption::GenerateUniqueName);
    m_named = true;
    SyncFolder(m_path.parent_path());
    return file;
}

bool UnfinishedCopy::IsUnfinishedName(std::string_view name)
{
    if (name.size() != UnfinishedPrefix.size() + UnfinishedDigits + UnfinishedSuffix.size() || !name.starts_with(UnfinishedPrefix)
        || !name.ends_with(UnfinishedSuffix))
        return false;
    const std::string_view digits = name.substr(UnfinishedPrefix.size(), UnfinishedDigits);
    return std::all_of(digits.begin(), digits.end(), IsLowerHex);
}

int UnfinishedCopy::RemoveAbandoned(const std::filesystem::path& folder)
{
    return Utils::FileUtils::RemoveAbandonedFiles(folder, [](const std::string& name) { return IsUnfinishedName(name); });
}

} // namespace Veltrix::Sharing
