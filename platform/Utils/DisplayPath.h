#pragma once

#include <filesystem>
#include <string>

namespace Veltrix::Utils {

// A folder or file named to the user as a file manager or terminal shows it.
class DisplayPath {
public:
    DisplayPath() = delete;

    // The path with "~" for the user's home folder when it lies inside it ("~/Videos"),
    // else as it is. Any thread.
    static std::string Of(const std::filesystem::path& path);
};

} // namespace Veltrix::Utils
