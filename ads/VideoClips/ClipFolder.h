#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace Veltrix::Ads::VideoClips {

// The local folder's "Clips" folder, where the clip client keeps the clip on offer as
// "<id>.mp4", with its download written beside it under a temporary name until it is whole
// (FileUtils::ReplaceFileContents). Only files of those two shapes are ever removed here,
// only regular files (never a folder or a link). A "Clips" that is a link is no folder of
// the app's, wherever it leads (to a folder of the user's, or back into the local folder,
// where the recorder's "Video.mp4" has a clip's name): the client keeps no clip through it
// and nothing is removed there. Blocking; a pool thread.
class ClipFolder {
public:
    static constexpr std::string_view Name = "Clips";

    // The folder in the current local folder.
    ClipFolder();

    const std::filesystem::path& Path() const { return m_path; }
    // The file of clip `id` (a clip id, IsClipId).
    std::filesystem::path FileOf(const std::string& id) const;
    // Whether the folder is the app's: a real folder, or none yet (the client makes it).
    // Never when "Clips" is a link: then nothing is stored or removed in it.
    bool IsOwn() const { return m_own; }

    // Whether `id` can name a clip's file: 1 to 64 letters, digits, '-' and '_'.
    static bool IsClipId(std::string_view id);
    // Whether `name` has a shape the app gives files here: a clip's file, or a download of
    // one under way or left by a writer that died.
    static bool IsClipFileName(std::string_view name);

    // Removes the file of clip `id` (one that is no video). Whether it went.
    bool RemoveClip(const std::string& id) const;
    // Removes every clip's file but clip `keptId`'s, and the downloads that writers which
    // died left. Returns how many went.
    int RemoveOtherClips(const std::string& keptId) const;

private:
    // Removes the folder's regular files whose names `remove` accepts and that no writer
    // holds.
    int RemoveFiles(const std::function<bool(const std::string&)>& remove) const;

    std::filesystem::path m_path;
    bool m_own = false;
};

} // namespace Veltrix::Ads::VideoClips
