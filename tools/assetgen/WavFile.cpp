/*
 * Builds in memory a RIFF WAVE file of 16-bit mono PCM behind a 44-byte header, little-endian
 * throughout, and Write hands those bytes to FileOutput::WriteAtomically.
 */
#include "tools/assetgen/WavFile.h"

#include "tools/assetgen/FileOutput.h"

namespace AssetGen {

namespace {

void PutU16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

// Takes a four-character literal; its terminating zero is not written.
void PutTag(std::vector<uint8_t>& out, const char (&tag)[5])
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(tag[i]));
}

} // namespace

std::vector<uint8_t> WavFile::Encode(const std::vector<int16_t>& samples, int sampleRate)
{
    constexpr uint32_t channels = 1;
    constexpr uint32_t bits = 16;
    // E.g. 22050 samples give 44100 data bytes.
    const uint32_t dataBytes = uint32_t(samples.size() * sizeof(int16_t));
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // The RIFF size counts everything after its own 8 bytes, so the whole file is 44+dataBytes.
    PutU32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutU32(out, 16);                                   // chunk size
    PutU16(out, 1);                                    // PCM
    PutU16(out, channels);
    PutU32(out, uint32_t(sampleRate));
    // E.g. 44100 Hz gives 88200 bytes per second.
    PutU32(out, uint32_t(sampleRate) * channels * bits / 8);  // bytes per second
    PutU16(out, channels * bits / 8);                  // block align
    PutU16(out, bits);
    PutTag(out, "data");
    PutU32(out, dataBytes);
    for (int16_t s : samples)
        PutU16(out, uint16_t(s));
    return out;
}

void WavFile::Write(const std::filesystem::path& path, const std::vector<int16_t>& samples, int sampleRate)
{
    FileOutput::WriteAtomically(path, Encode(samples, sampleRate));
}

} // namespace AssetGen
