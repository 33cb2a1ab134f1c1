#pragma once

#include <filesystem>

namespace Runtime::Media {

// Tells a video file from anything else before it is offered for playing: FFmpeg must
// open it as an MP4 or Matroska/WebM container, holding a video stream of a known size
// that a decoder here can decode. Only the file itself is read (no other protocol, no
// container that refers to further files or addresses). Blocking: a pool thread.
class VideoFileProbe {
public:
    VideoFileProbe() = delete;

    static bool IsVideo(const std::filesystem::path& file);
};

} // namespace Runtime::Media
