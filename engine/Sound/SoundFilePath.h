#pragma once

#include <filesystem>
#include <string_view>

namespace Veltrix::Core::Sound {

// Where a sound file named by the app lies: app addresses ("ms-appx:///...") as they
// say, absolute paths as they are, and any other path inside the package folder, with
// "/" or "\" as separator and any leading "./" dropped. ArgumentException for a path
// that would leave the package folder.
class SoundFilePath {
public:
    SoundFilePath() = delete;
    static std::filesystem::path Resolve(std::string_view path);
};

} // namespace Veltrix::Core::Sound
