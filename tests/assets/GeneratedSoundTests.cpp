// Every sound the game plays, as a file the sound layer can load and the clip recorder can
// mix unconverted: RIFF PCM, 16-bit, mono, 48000 Hz, spelled exactly.

#include "tests/assets/AssetFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace AssetTests {
namespace {

constexpr const char* kSounds[] = {
    "pokeHead_F-07.wav", "pokeSlapOnly01_F-00.wav", "pokeSlapOnly02_F-00.wav", "pokeSlapOnly03_F-00.wav",
    "pokeSlapOnly04_F-00.wav", "pokeSlapOnly05_F-00.wav", "pokeKnockout_F-05.wav", "pokeStomach_F-00.wav",
    "pokeFootLeft_F-00.wav", "pokeFootRight_F-00.wav", "pokeTail_F-04.wav", "pokeTail2_F-04.wav",
    "strokeHappyLong_F-00.wav", "skretchScreenIntro_F-03.wav", "skretchScreenIntroTwo_F-07.wav",
    "skretchScreenLoop2_F-14.wav", "Fart1_F-05.wav", "Fart2_F-05.wav", "Fart3_F-05.wav", "Chili_F-05.wav",
    "FrenchSandwich_F-05.wav", "soapBallons_F-04.wav", "Cake_F-06.wav", "iceCream_F-01.wav",
    "watermelon_F-02.wav", "yawn_F-01.wav", "Hungry_F-00.wav", "Dumpster01.wav", "Dumpster02.wav",
};

struct Wav
{
    uint16_t Format = 0, Channels = 0, BlockAlign = 0, Bits = 0;
    uint32_t Rate = 0, BytesPerSecond = 0;
    std::vector<int16_t> Samples;

    double Seconds() const { return double(Samples.size()) / Rate; }
};

// Walks the chunks as a RIFF reader does; fails the test on anything malformed.
Wav ReadWav(const std::string& file)
{
    const auto b = ReadBytes(AssetsFolder() / "Sounds" / file);
    Wav wav;
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF") << file;
    EXPECT_EQ(LE(b, 4, 4), b.size() - 8) << file;
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 12), "WAVE") << file;
    for (size_t at = 12; at + 8 <= b.size();) {
        const std::string id(b.begin() + long(at), b.begin() + long(at) + 4);
        const uint32_t size = LE(b, at + 4, 4);
        EXPECT_LE(at + 8 + size, b.size()) << file << " chunk " << id;
        if (id == "fmt ") {
            wav.Format = uint16_t(LE(b, at + 8, 2));
            wav.Channels = uint16_t(LE(b, at + 10, 2));
            wav.Rate = LE(b, at + 12, 4);
            wav.BytesPerSecond = LE(b, at + 16, 4);
            wav.BlockAlign = uint16_t(LE(b, at + 20, 2));
            wav.Bits = uint16_t(LE(b, at + 22, 2));
        } else if (id == "data") {
            for (size_t i = 0; i + 1 < size; i += 2)
                wav.Samples.push_back(int16_t(LE(b, at + 8 + i, 2)));
        }
        at += 8 + size + (size & 1);
    }
    return wav;
}

int Peak(const Wav& wav)
{
    int peak = 0;
    for (int16_t s : wav.Samples)
        peak = std::max(peak, std::abs(int(s)));
    return peak;
}

TEST(GeneratedSounds, EveryFileIsAudible16BitMonoPcmAt48kHz)
{
    for (const char* file : kSounds) {
        ASSERT_TRUE(std::filesystem::is_regular_file(AssetsFolder() / "Sounds" / file)) << file;
        const Wav wav = ReadWav(file);
        EXPECT_EQ(wav.Format, 1) << file;
        EXPECT_EQ(wav.Channels, 1) << file;
        EXPECT_EQ(wav.Rate, 48000u) << file;
        EXPECT_EQ(wav.Bits, 16) << file;
        EXPECT_EQ(wav.BlockAlign, 2) << file;
        EXPECT_EQ(wav.BytesPerSecond, 96000u) << file;
        EXPECT_GE(wav.Seconds(), 0.1) << file;
        EXPECT_GT(Peak(wav), 8000) << file << " is (nearly) silent";
    }
}

TEST(GeneratedSounds, LengthsSuitTheirAnimations)
{
    // The fart animation loops frames 7..8 five times for Fart1 and Fart3 and once for
    // Fart2; the knockout lasts about eight seconds; the purr spans the stroking loop.
    EXPECT_GE(ReadWav("Fart1_F-05.wav").Seconds(), 1.2);
    EXPECT_GE(ReadWav("Fart3_F-05.wav").Seconds(), 1.2);
    EXPECT_LT(ReadWav("Fart2_F-05.wav").Seconds(), 0.7);
    EXPECT_GE(ReadWav("pokeKnockout_F-05.wav").Seconds(), 7.0);
    EXPECT_GE(ReadWav("strokeHappyLong_F-00.wav").Seconds(), 4.0);
    EXPECT_LE(ReadWav("Dumpster01.wav").Seconds(), 1.2);
}

} // namespace
} // namespace AssetTests
