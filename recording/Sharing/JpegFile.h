#pragma once

#include <filesystem>

class QImage;

namespace Veltrix::Sharing {

// Pictures written as JPEG files for sharing and saving.
class JpegFile {
public:
    JpegFile() = delete;

    // Encodes the picture into the file (its folder made as needed, an existing file
    // replaced) through a temporary beside it, so a reader never sees half a picture;
    // transparent parts become white. IOException when it cannot be written. Blocking,
    // any thread.
    static std::filesystem::path Write(const QImage& image, const std::filesystem::path& target);
};

} // namespace Veltrix::Sharing
