// The generated character video through the decoder component, against the generator's
// own rendering of the same frames.

#include "components/Libvpx/IVP8Decoder.h"
#include "tests/components/support/TestVideo.h"
#include "tools/assetgen/Generator.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

struct IndexLine {
    std::string Name;
    int32_t FrameCount = 0;
    int32_t StartFrame = 0;
};

std::filesystem::path AssetsFolder() { return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "Assets"; }

// Name and frame count of every line, as the engine hands them to the decoder.
std::vector<IndexLine> ReadIndex()
{
    std::vector<IndexLine> lines;
    std::ifstream in(AssetsFolder() / "index.txt");
    int32_t start = 0;
    for (std::string line; std::getline(in, line);) {
        std::stringstream fields(line);
        std::string name, count;
        std::getline(fields, name, ':');
        std::getline(fields, count, ':');
        lines.push_back({name, count.empty() ? 0 : std::stoi(count), start});
        start += lines.back().FrameCount;
    }
    return lines;
}

class GeneratedVideo : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(std::filesystem::exists(AssetsFolder() / "animation.vp8")) << "the assets target writes " << AssetsFolder();
        index = ReadIndex();
        ASSERT_FALSE(index.empty());
    }

    std::shared_ptr<Libvpx::IVP8Decoder> OpenDecoder() const
    {
        std::ifstream in(AssetsFolder() / "animation.vp8", std::ios::binary);
        std::vector<ComponentsTest::Animation> animations;
        for (const auto& line : index)
            animations.push_back({line.Name, line.FrameCount});
        return ComponentsTest::OpenDecoder({std::istreambuf_iterator<char>(in), {}}, animations);
    }

    static std::vector<uint32_t> Decode(Libvpx::IVP8Decoder& decoder, const IndexLine& line, int frame)
    {
        std::vector<uint32_t> pixels(static_cast<size_t>(decoder.GetImageWidth() * decoder.GetImageHeight()));
        decoder.DecodeFrameAndUpdateBGRA32Buffer(line.Name, line.StartFrame + frame, pixels);
        return pixels;
    }

    std::vector<IndexLine> index;
};

struct Difference {
    double Mean = 0;        // per colour channel
    double FarFraction = 0; // of pixels with a channel more than 32 levels off
};

Difference Compare(const std::vector<uint32_t>& decoded, const QImage& rendered)
{
    const QImage reference = rendered.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    size_t far = 0;
    for (int y = 0; y < reference.height(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(reference.constScanLine(y));
        for (int x = 0; x < reference.width(); ++x) {
            const uint32_t a = decoded[static_cast<size_t>(y * reference.width() + x)], b = row[x];
            int worst = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                const int d = std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff));
                sum += d;
                worst = std::max(worst, d);
            }
            far += worst > 32 ? 1 : 0;
        }
    }
    const double pixels = static_cast<double>(decoded.size());
    return {sum / (3 * pixels), static_cast<double>(far) / pixels};
}

} // namespace

TEST_F(GeneratedVideo, EveryAnimationDecodesAndLooksAsTheGeneratorDrewIt)
{
    auto decoder = OpenDecoder();
    ASSERT_EQ(decoder->GetImageWidth(), 640);
    ASSERT_EQ(decoder->GetImageHeight(), 960);
    for (const auto& line : index) {
        if (line.FrameCount == 0)
            continue;
        SCOPED_TRACE(line.Name);
        // When every frame of the animation is played in order
        for (int frame = 0; frame < line.FrameCount; ++frame) {
            const auto pixels = Decode(*decoder, line, frame);
            if (frame != 0 && frame != line.FrameCount / 2 && frame != line.FrameCount - 1)
                continue;
            // Then its first, middle and last frames are the generator's pictures up to
            // compression: about 2 levels off on average (a neighbouring frame of a blink
            // is 3), and far off only at under 1 % of the pixels, on coloured outlines
            // where 4:2:0 halves the colour resolution (a neighbouring frame: 2.4 %)
            const auto difference = Compare(pixels, AssetGen::Generator::RenderFrame(line.Name, frame));
            EXPECT_LT(difference.Mean, 2.5) << "frame " << frame;
            EXPECT_LT(difference.FarFraction, 0.01) << "frame " << frame;
        }
    }
}

TEST_F(GeneratedVideo, JumpsInsideAnAnimationMatchSequentialPlay)
{
    // Given the longest animation played in order
    const auto longest = *std::max_element(index.begin(), index.end(),
                                           [](const auto& a, const auto& b) { return a.FrameCount < b.FrameCount; });
    ASSERT_GE(longest.FrameCount, 17);
    auto sequentialDecoder = OpenDecoder();
    std::vector<std::vector<uint32_t>> sequential;
    for (int frame = 0; frame < longest.FrameCount; ++frame)
        sequential.push_back(Decode(*sequentialDecoder, longest, frame));

    // When another decoder jumps backwards and forwards inside it
    auto decoder = OpenDecoder();
    const int last = longest.FrameCount - 1;
    for (const int frame : {last, 7, 3, 15, 16, 9, last, 0, last - 1, 8})
        EXPECT_EQ(Decode(*decoder, longest, frame), sequential[static_cast<size_t>(frame)]) << "frame " << frame;
}
