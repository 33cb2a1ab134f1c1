#pragma once

#include "runtime/media/IVideoProbe.h"

namespace Runtime::Media {

// Reads a file with FFmpeg: it must open as an MP4 or Matroska/WebM container holding a
// video stream of a known size that a decoder here can decode. Only the file itself is
// read (no other protocol, no container that refers to further files or addresses).
class VideoProbe : public IVideoProbe {
public:
    // What FFmpeg says of the files it reads goes into the app's log (FfmpegLog).
    VideoProbe();

    std::optional<std::string> Problem(const std::filesystem::path& file) override;
};

} // namespace Runtime::Media
