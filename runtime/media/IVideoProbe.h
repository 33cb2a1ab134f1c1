#pragma once

#include "runtime/activation/IInspectable.h"

#include <filesystem>

namespace Runtime::Media {

// The FFmpeg side of VideoFileProbe, in a library of its own ("Runtime.Media.VideoProbe" in
// libVideoProbe.so) loaded with the first file checked: FFmpeg and the many libraries it
// pulls in are not loaded at launch, while most sessions never check a video.
class IVideoProbe : public IInspectable {
public:
    // Whether `file` (a non-empty regular file) is a video VideoFileProbe accepts.
    // Blocking: a pool thread; safe on several threads at once.
    virtual bool IsVideo(const std::filesystem::path& file) = 0;
};

} // namespace Runtime::Media
