// The generated video decoded end to end with libvpx: its size, its frame count against
// the index, key frames where random access needs them, and pixels that match both a
// decode started at any key frame and the generator's own rendering.

#include "tests/assets/AssetFiles.h"

#include "tools/assetgen/Generator.h"
#include "tools/assetgen/I420Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace AssetTests {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 960;
constexpr int kMaxKeyDistance = 8;

uint64_t Hash(const DecodedFrame& frame)
{
    uint64_t h = 1469598103934665603ull;
    for (const auto* plane : {&frame.Y, &frame.U, &frame.V}) {
        for (uint8_t b : *plane)
            h = (h ^ b) * 1099511628211ull;
    }
    return h;
}

// The largest mean absolute difference over 16 x 16 blocks of one plane: compression
// noise stays small everywhere, while a wrong frame differs strongly where it moves.
double WorstBlockError(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width)
{
    const int height = int(a.size()) / width;
    double worst = 0;
    for (int by = 0; by + 16 <= height; by += 16) {
        for (int bx = 0; bx + 16 <= width; bx += 16) {
            int sum = 0;
            for (int y = by; y < by + 16; ++y) {
                for (int x = bx; x < bx + 16; ++x)
                    sum += std::abs(int(a[size_t(y) * width + x]) - int(b[size_t(y) * width + x]));
            }
            worst = std::max(worst, sum / 256.0);
        }
    }
    return worst;
}

class GeneratedVideo : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        const auto text = ReadBytes(AssetsFolder() / "index.txt");
        entries = new std::vector<IndexEntry>(ParseIndex({text.begin(), text.end()}));
        video = new IvfFile(ReadIvf(AssetsFolder() / "animation.vp8"));
    }
    static void TearDownTestSuite()
    {
        delete entries;
        delete video;
    }

    static int TotalFrames()
    {
        int total = 0;
        for (const auto& entry : *entries)
            total += entry.FrameCount;
        return total;
    }

    static const IndexEntry& Entry(const std::string& name)
    {
        for (const auto& entry : *entries) {
            if (entry.Name == name)
                return entry;
        }
        throw std::out_of_range(name);
    }

    static inline std::vector<IndexEntry>* entries = nullptr;
    static inline IvfFile* video = nullptr;
};

TEST_F(GeneratedVideo, IsOneVp8StreamOfTheVideoSizeWithAFramePerIndexFrame)
{
    EXPECT_EQ(video->FourCc, "VP80");
    EXPECT_EQ(video->Width, kWidth);
    EXPECT_EQ(video->Height, kHeight);
    EXPECT_EQ(int(video->Frames.size()), TotalFrames());
    EXPECT_EQ(video->HeaderFrameCount, video->Frames.size());
}

TEST_F(GeneratedVideo, HasAKeyFrameAtEveryAnimationStartAndAtMostEightApart)
{
    for (const auto& entry : *entries)
        EXPECT_TRUE(IsVp8KeyFrame(video->Frames.at(size_t(entry.StartFrame)))) << entry.Name;
    int sinceKey = 0;
    for (size_t i = 0; i < video->Frames.size(); ++i) {
        sinceKey = IsVp8KeyFrame(video->Frames[i]) ? 0 : sinceKey + 1;
        ASSERT_LT(sinceKey, kMaxKeyDistance) << "frame " << i;
    }
}

TEST_F(GeneratedVideo, DecodesEndToEndAndFromEveryKeyFrameToTheSamePixels)
{
    // Given every frame decoded in stream order
    std::vector<uint64_t> sequential;
    {
        Vp8Decoder decoder;
        for (const auto& frame : video->Frames) {
            const DecodedFrame picture = decoder.Decode(frame);
            ASSERT_EQ(picture.Width, kWidth);
            ASSERT_EQ(picture.Height, kHeight);
            sequential.push_back(Hash(picture));
        }
    }
    // When a fresh decoder starts at any key frame (a jump), then it reproduces the
    // frames up to the next key frame exactly
    for (size_t key = 0; key < video->Frames.size(); ++key) {
        if (!IsVp8KeyFrame(video->Frames[key]))
            continue;
        Vp8Decoder decoder;
        for (size_t i = key; i < video->Frames.size() && (i == key || !IsVp8KeyFrame(video->Frames[i])); ++i)
            ASSERT_EQ(Hash(decoder.Decode(video->Frames[i])), sequential[i]) << "frame " << i << " from key " << key;
    }
}

TEST_F(GeneratedVideo, FramesMatchTheGeneratorsRenderingAtTheirIndexPositions)
{
    // A few frames far apart in the stream, each reached from its nearest key frame.
    const std::pair<const char*, int> samples[] = {
        {"talk02_DC", 0}, {"talk02_DC", 15}, {"pokeHead", 7}, {"pokeKnockout", 20}, {"cake", 6}, {"listen", 0}};
    for (const auto& [name, frame] : samples) {
        const size_t target = size_t(Entry(name).StartFrame + frame);
        size_t key = target;
        while (!IsVp8KeyFrame(video->Frames[key]))
            --key;
        Vp8Decoder decoder;
        DecodedFrame decoded;
        for (size_t i = key; i <= target; ++i)
            decoded = decoder.Decode(video->Frames[i]);
        const auto rendered = AssetGen::I420Image::FromRgb(AssetGen::Generator::RenderFrame(name, frame));
        EXPECT_LT(WorstBlockError(decoded.Y, rendered.Y, kWidth), 8.0) << name << " " << frame;
        EXPECT_LT(WorstBlockError(decoded.U, rendered.U, kWidth / 2), 8.0) << name << " " << frame;
        // the neighbouring frame of the same animation is told apart
        const int other = frame > 0 ? frame - 1 : frame + 1;
        if (other < Entry(name).FrameCount) {
            const auto neighbour = AssetGen::I420Image::FromRgb(AssetGen::Generator::RenderFrame(name, other));
            if (neighbour.Y != rendered.Y) {
                EXPECT_GT(WorstBlockError(decoded.Y, neighbour.Y, kWidth), 12.0) << name << " " << other;
            }
        }
    }
}

} // namespace
} // namespace AssetTests
