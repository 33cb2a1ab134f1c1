#pragma once

// Reads an MP4 back with libavformat and libavcodec: what the streams say about
// themselves, the timing of the video packets, the first picture and the audio samples;
// and the order of the file's top-level boxes.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Colour tags, as FFmpeg's enumerations (AVColorSpace, AVColorRange, AVColorPrimaries,
// AVColorTransferCharacteristic); 2 is "unspecified" for all but the range, whose 0 is.
struct ColourTags {
    int space = 0;
    int range = 0;
    int primaries = 0;
    int transfer = 0;
    bool operator==(const ColourTags&) const = default;
};

struct ReadVideo {
    std::string codec;
    int width = 0;
    int height = 0;
    double frameRate = 0;          // average, as the container gives it
    double duration = 0;           // seconds, as the container gives it
    int64_t bytes = 0;             // sum of the packets
    std::vector<double> frameTimes; // seconds, in presentation order
    double endTime = 0;            // where the container says the video ends, in seconds
    std::vector<uint8_t> firstPictureRgb; // width x height x 3
    ColourTags containerColours;   // the track's colour box
    ColourTags streamColours;      // the H.264 stream's own, from the first decoded picture
    std::vector<std::vector<uint8_t>> picturesRgb; // the pictures shown at the times asked for
};

// Empty when the clip has no sound.
struct ReadAudio {
    std::string codec;
    int sampleRate = 0;
    int channels = 0;
    double duration = 0;       // seconds, as the container gives it
    std::vector<float> samples; // the first channel, decoded
};

struct ReadClip {
    ReadVideo video;
    ReadAudio audio;
};

// Throws std::runtime_error when the file cannot be read as media. The pictures shown at
// `pictureTimes` (seconds) are kept too.
ReadClip ReadMp4(const std::filesystem::path& path, const std::vector<double>& pictureTimes = {});

// The types of the file's top-level boxes in file order ("ftyp", "moov", "mdat" ...).
// Throws std::runtime_error when a box runs past the end of the file.
std::vector<std::string> TopLevelBoxes(const std::filesystem::path& path);
