#pragma once

#include "tools/assetgen/FrameList.h"

#include <QImage>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace AssetGen {

// What one run wrote, for the closing summary.
struct GenerationReport
{
    double Seconds = 0;
    double VideoSeconds = 0;
    int Frames = 0;
    int KeyFrames = 0;
    uintmax_t VideoBytes = 0;
    uintmax_t SoundBytes = 0;
    uintmax_t ImageBytes = 0;
};

// Writes the generated package files into one folder (the package's "Assets"):
// "index.txt", "animation.vp8", "Sounds/*.wav" and the still pictures.
class Generator
{
public:
    static constexpr int FramesPerSecond = 10;
    // Every animation starts on a key frame and key frames are at most this far apart,
    // so a decoder reaches any frame in at most this many decode calls.
    static constexpr int KeyFrameInterval = 8;

    static bool IsKeyFrame(int frameInAnimation) { return frameInAnimation % KeyFrameInterval == 0; }

    // The frame exactly as the generator encodes it (before compression).
    static QImage RenderFrame(const std::string& animation, int frame);

    explicit Generator(std::filesystem::path outputFolder, const FrameList& frames = FrameList::Character());

    GenerationReport WriteAll();
    void WriteIndex() const;
    // Renders on several threads, encodes in stream order on this one.
    GenerationReport WriteVideo() const;
    uintmax_t WriteSounds() const;
    uintmax_t WriteImages() const;
    uintmax_t WriteMainPageImages() const;

    // Saves frames ("entry:frame") as PNG files named "<entry>_<frame>.png" into `folder`.
    static std::vector<std::filesystem::path> WritePreviews(const std::filesystem::path& folder,
                                                            const std::vector<std::string>& frames);
    // Idle, head poke, knockout, eating and a talk frame.
    static std::vector<std::string> DefaultPreviewFrames();

private:
    std::filesystem::path folder;
    const FrameList& frames;
};

} // namespace AssetGen
