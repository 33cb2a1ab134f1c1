#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace AssetGen {

// RIFF WAVE, PCM 16-bit mono: the format every frame sound of the game has.
class WavFile
{
public:
    static std::vector<uint8_t> Encode(const std::vector<int16_t>& samples, int sampleRate);
    // Writes atomically: a temporary file beside the target, renamed into place.
    static void Write(const std::filesystem::path& path, const std::vector<int16_t>& samples, int sampleRate);
};

} // namespace AssetGen
