/*
 * Locates the local folder's Clips folder and decides once, at construction, whether it is the
 * app's own, that is, not a symbolic link. It recognises clip file names and the names of their
 * downloads. Removals filter the folder's names through a predicate and pass it to
 * FileUtils::RemoveAbandonedFiles. They do nothing when the folder is not the app's own.
 */
#include "ads/VideoClips/ClipFolder.h"

#include "platform/Utils/FileUtils.h"
#include "runtime/storage/StorageRoots.h"

#include <algorithm>
#include <system_error>

namespace Veltrix::Ads::VideoClips {

namespace {

constexpr std::string_view Extension = ".mp4";
constexpr std::size_t MaxIdLength = 64;

// "<id>.mp4"
bool IsClipName(std::string_view name)
{
    // For example, "ab-1.mp4" strips four characters to "ab-1", a valid id. "x.mp4.mp4" leaves
    // "x.mp4", whose dot fails IsClipId.
    return name.ends_with(Extension) && ClipFolder::IsClipId(name.substr(0, name.size() - Extension.size()));
}

} // namespace

ClipFolder::ClipFolder()
{
    m_path = Runtime::StorageRoots::LocalFolder() / Name;
    std::error_code error;
    // symlink_status does not follow a link; a missing folder reports not_found, not a link, so it
    // counts as own.
    m_own = !std::filesystem::is_symlink(std::filesystem::symlink_status(m_path, error));
}

std::filesystem::path ClipFolder::FileOf(const std::string& id) const { return m_path / (id + std::string(Extension)); }

bool ClipFolder::IsClipId(std::string_view id)
{
    // Only ASCII letters, digits, '-' and '_' pass, so an id such as "a/b" or ".." can never name
    // a path outside the folder.
    return !id.empty() && id.size() <= MaxIdLength && std::all_of(id.begin(), id.end(), [](unsigned char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
           });
}

bool ClipFolder::IsClipFileName(std::string_view name)
{
    if (IsClipName(name))
        return true;
    // A download: ".<id>.mp4." and the temporary file's suffix.
    const auto dot = name.rfind('.');
    // A download name must begin with a dot and have another dot after the first character. For
    // ".ab.mp4.<suffix>", the last dot leaves the clip name "ab.mp4".
    if (!name.starts_with('.') || dot == std::string_view::npos || dot == 0)
        return false;
    const std::string_view clip = name.substr(1, dot - 1);
    return IsClipName(clip) && Utils::FileUtils::IsTemporaryOf(std::filesystem::path(name), std::filesystem::path(clip));
}

bool ClipFolder::RemoveClip(const std::string& id) const
{
    const std::string name = FileOf(id).filename().string();
    // Exact name match; true only when at least one file was removed.
    return RemoveFiles([&name](const std::string& candidate) { return candidate == name; }) > 0;
}

int ClipFolder::RemoveOtherClips(const std::string& keptId) const
{
    const std::string kept = FileOf(keptId).filename().string();
    // Spares only the kept clip's exact file name; other clip files and their downloads are
    // offered for removal.
    return RemoveFiles([&kept](const std::string& name) { return name != kept && IsClipFileName(name); });
}

int ClipFolder::RemoveFiles(const std::function<bool(const std::string&)>& remove) const
{
    if (!m_own)
        return 0;
    return Utils::FileUtils::RemoveAbandonedFiles(m_path, remove);
}

} // namespace Veltrix::Ads::VideoClips
