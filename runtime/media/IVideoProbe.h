#pragma once

#include "runtime/activation/IInspectable.h"

#include <filesystem>
#include <optional>
#include <string>

namespace Runtime::Media {

// The FFmpeg side of VideoFileProbe, in a library of its own ("Runtime.Media.VideoProbe" in
// libVideoProbe.so) loaded with the first file checked: FFmpeg and the many libraries it
// pulls in are not loaded at launch, while most sessions never check a video.
class IVideoProbe : public IInspectable {
public:
    // What keeps `file` (a non-empty regular file) from being a video VideoFileProbe
    // accepts, in words; none for such a video. Blocking: a pool thread; safe on several
    // threads at once.
    virtual std::optional<std::string> Problem(const std::filesystem::path& file) = 0;
};

} // namespace Runtime::Media
