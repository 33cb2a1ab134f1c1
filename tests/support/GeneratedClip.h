#pragma once

// A short MP4 clip made by our own encoder component, for tests that serve or play one.
// The test program compiles recording/Encodrix/VideoEncoder.cpp and depends on the
// Encodrix component (found in the lib folder beside bin/).

#include "recording/Encodrix/VideoEncoder.h"
#include "runtime/storage/StorageRoots.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace TestSupport {

// Writes `fileName` into the local folder under `dataFolder` and returns its path:
// `frames` frames of `frameMs` each, blue growing lighter, with a tone as long. Uses the
// storage roots while it runs and resets the app data folder after.
inline std::filesystem::path MakeGeneratedClip(const std::filesystem::path& dataFolder, const std::string& fileName,
                                               int width = 160, int height = 240, int frames = 10, int frameMs = 100)
{
    Runtime::StorageRoots::SetAppDataFolder(dataFolder.string());
    auto encoder = Encodrix::VideoEncoder::CreateVideoEncoder(width, height, fileName);
    // 16-bit mono at 48 kHz: 96 bytes a millisecond; a square wave loud enough to hear.
    std::vector<std::uint8_t> pcm(static_cast<std::size_t>(frames) * static_cast<std::size_t>(frameMs) * 96);
    for (std::size_t i = 0; i < pcm.size(); i += 2)
        pcm[i + 1] = static_cast<std::uint8_t>((i / 100) % 2 ? 0x20 : 0xe0);
    encoder->AddAudio(pcm);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (int frame = 0; frame < frames; ++frame) {
        for (std::size_t at = 0; at < pixels.size(); at += 4) {
            pixels[at] = 220;                                              // B
            pixels[at + 1] = static_cast<std::uint8_t>(60 + (10 * frame) % 150);   // G
            pixels[at + 2] = 40;                                           // R
            pixels[at + 3] = 255;                                          // A
        }
        encoder->AppendFrame(pixels, static_cast<std::uint32_t>(frameMs));
    }
    encoder->End();
    auto path = *encoder->VideoFilePath();
    Runtime::StorageRoots::SetAppDataFolder({});
    return path;
}

} // namespace TestSupport
