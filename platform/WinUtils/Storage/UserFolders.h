#pragma once

#include "platform/WinUtils/Storage/IFolder.h"

#include <filesystem>
#include <memory>

namespace Veltrix::WinUtils::Storage {

// The user's own folders that the app saves into: the desktop's Videos and Pictures
// folders (the XDG user folders), each made when missing and each the root of what is
// reached from it. Tests point them at folders of their own. Thread-safe.
class UserFolders {
public:
    UserFolders() = delete;

    static std::shared_ptr<IFolder> Videos();
    static std::shared_ptr<IFolder> Pictures();
    // Their paths, without making them (Runtime::IOException when the desktop names none).
    static std::filesystem::path VideosPath();
    static std::filesystem::path PicturesPath();

    // An empty path returns to the desktop's folder.
    static void SetVideosFolder(std::filesystem::path folder);
    static void SetPicturesFolder(std::filesystem::path folder);
};

} // namespace Veltrix::WinUtils::Storage
