#pragma once

// Readers for the generated package files, written from the formats themselves so the
// checks do not reuse the generator's code.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace AssetTests {

std::filesystem::path AssetsFolder();
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);
// The `size`-byte little-endian number at `at`; throws std::runtime_error past the end.
uint32_t LE(const std::vector<uint8_t>& bytes, size_t at, int size);

// One index line as the engine reads it: fields split at ':', frame count, and the
// sound pairs that count (the first pair with 4+ fields, the second only with exactly 6).
struct IndexEntry
{
    std::string Name;
    int FrameCount = 0;
    int StartFrame = 0;
    size_t FieldCount = 0;
    std::map<int, std::string> Sounds;
};

// Throws std::runtime_error on a line the engine would stop at (fewer than two fields, a
// frame count that is not a number) and on empty lines.
std::vector<IndexEntry> ParseIndex(const std::string& text);

struct IvfFile
{
    std::string FourCc;
    int Width = 0;
    int Height = 0;
    uint32_t HeaderFrameCount = 0;
    std::vector<std::vector<uint8_t>> Frames;
};

IvfFile ReadIvf(const std::filesystem::path& path);

// A VP8 frame's tag: bit 0 of the first byte is 0 on key frames.
inline bool IsVp8KeyFrame(const std::vector<uint8_t>& frame) { return !frame.empty() && (frame[0] & 1) == 0; }

// One decoded picture: its size and its Y, U and V planes without padding.
struct DecodedFrame
{
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Y, U, V;
};

// libvpx's VP8 decoder; Decode throws on a frame that does not decode to one picture.
class Vp8Decoder
{
public:
    Vp8Decoder();
    ~Vp8Decoder();
    DecodedFrame Decode(const std::vector<uint8_t>& frame);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace AssetTests
