#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace Runtime::Media {

// Tells a video file from anything else before it is offered for playing: FFmpeg must
// open it as an MP4 or Matroska/WebM container, holding a video stream of a known size
// that a decoder here can decode. Only the file itself is read (no other protocol, no
// container that refers to further files or addresses). What FFmpeg says while it reads
// a file goes into the log below the warning level: the caller, who knows what the file
// is, says in one line what is wrong with it (Problem). Blocking: a pool thread.
class VideoFileProbe {
public:
    VideoFileProbe() = delete;

    static bool IsVideo(const std::filesystem::path& file) { return !Problem(file); }
    // What is wrong with `file` as a video, in words ("it is empty", "it holds no video
    // stream"); none for a video.
    static std::optional<std::string> Problem(const std::filesystem::path& file);
};

} // namespace Runtime::Media
