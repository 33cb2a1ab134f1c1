/*
 * Implements UnfinishedCopy. The constructor makes a randomly named, locked file in the target
 * folder through LockedFile::CreateNamed, Write streams bytes into it, and Finish syncs the data,
 * renames the file to its final name and syncs the folder. The destructor deletes the file when
 * Finish never set m_named. RemoveAbandoned finds leftovers through IsUnfinishedName, which checks
 * the same prefix, digit count and suffix that UnfinishedName builds, so the two must change
 * together.
 */
#include "recording/Sharing/UnfinishedCopy.h"

#include "platform/Utils/FileUtils.h"
#include "platform/WinUtils/Log/Logger.h"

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
constexpr mode_t UnfinishedMode = 0644;

std::string UnfinishedName()
{
    // The generator is seeded once per thread. Each call then draws 64 random bits, printed
    // zero-padded as exactly 16 lower-case hex digits (0x1a becomes "000000000000001a"), which is
    // the shape IsUnfinishedName accepts.
    thread_local std::mt19937_64 random(std::random_device{}());
    char digits[UnfinishedDigits + 1];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(random()));
    return std::string(UnfinishedPrefix) + digits + std::string(UnfinishedSuffix);
}

bool IsLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

} // namespace

UnfinishedCopy::UnfinishedCopy(std::shared_ptr<WinUtils::Storage::IFolder> folder)
    : m_folder(std::move(folder)), m_file(Runtime::LockedFile::CreateNamed(m_folder->Path(), &UnfinishedName, UnfinishedMode))
{
}

UnfinishedCopy::~UnfinishedCopy()
{
    // Removed while still locked (the file closes after), so no clean-up takes a file of
    // that name meanwhile.
    if (!m_named && ::unlink(m_file.Path().c_str()) != 0 && errno != ENOENT)
        WinUtils::Log::Logger::WarnT(UnfinishedCopyTag, "The unfinished copy {0} could not be removed: {1}", m_file.Path().string(),
                      std::error_code(errno, std::generic_category()).message());
}

void UnfinishedCopy::Write(const char* data, std::size_t count, const std::stop_token& stop)
{
    m_file.Write(std::string_view(data, count), stop);
}

// Sync comes before the rename so the final name never points at data that is not yet on the disk.
// If GetFile or Rename throws, m_named stays false and the destructor removes the temporary file.
std::shared_ptr<WinUtils::Storage::IFile> UnfinishedCopy::Finish(std::string_view name)
{
    m_file.Sync();
    auto file = m_folder->GetFile(m_file.Path().filename().string());
    file->Rename(name, WinUtils::Storage::NameCollisionOption::GenerateUniqueName);
    m_named = true;
    // The rename itself is only durable once the folder entry is synced.
    Runtime::LockedFile::SyncFolder(m_file.Path().parent_path());
    return file;
}

bool UnfinishedCopy::IsUnfinishedName(std::string_view name)
{
    // The length check comes first so that the digit slice below always has exactly
    // UnfinishedDigits characters.
    if (name.size() != UnfinishedPrefix.size() + UnfinishedDigits + UnfinishedSuffix.size() || !name.starts_with(UnfinishedPrefix)
        || !name.ends_with(UnfinishedSuffix))
        return false;
    const std::string_view digits = name.substr(UnfinishedPrefix.size(), UnfinishedDigits);
    // Upper-case hex is refused because UnfinishedName only ever writes lower-case.
    return std::all_of(digits.begin(), digits.end(), IsLowerHex);
}

int UnfinishedCopy::RemoveAbandoned(const std::filesystem::path& folder)
{
    return Utils::FileUtils::RemoveAbandonedFiles(folder, [](const std::string& name) { return IsUnfinishedName(name); });
}

} // namespace Veltrix::Sharing
