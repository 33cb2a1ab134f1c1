#pragma once

#include "tools/assetgen/I420Image.h"

#include <cstdint>
#include <filesystem>
#include <memory>

namespace AssetGen {

// Encodes frames to one VP8 stream in an IVF container with libvpx: exactly one stored
// frame per picture (no hidden alt-ref frames, no dropped frames), key frames only where
// the caller asks, and the same bytes on every run (one thread, fixed speed).
class Vp8IvfWriter
{
public:
    Vp8IvfWriter(const std::filesystem::path& path, int width, int height, int framesPerSecond);
    ~Vp8IvfWriter();
    Vp8IvfWriter(const Vp8IvfWriter&) = delete;
    Vp8IvfWriter& operator=(const Vp8IvfWriter&) = delete;

    void Write(const I420Image& frame, bool keyFrame);
    // Flushes the encoder and writes the frame count into the header.
    void Finish();

    int FramesWritten() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace AssetGen
