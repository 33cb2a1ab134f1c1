/*
 * Checks the single shared VP8 decoder against the generated video and its index. The decoder gets
 * its bytes, then one index entry per animation that AnimationIndexReader reports through the
 * callback, and only then InitDecoder. After that the image size is read and the BGRA32 buffer is
 * sized from it. One frame is decoded through each of the three decode calls, and all three
 * results must match.
 */
#include "engine/AnimationIndexReader.h"
#include "engine/Libvpx/Decoders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

using Veltrix::Core::AnimationDescriptionMap;
using Veltrix::Core::AnimationIndexReader;

namespace {

const std::filesystem::path AssetsFolder = MIMBLET_ASSETS_DIR;

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector rather than an error.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(VP8DecoderWrapper, DecodesTheGeneratedVideoThroughTheIndex)
{
    // Given the process-wide decoder set up from the generated video and index
    auto& decoder = Libvpx::Decoders::VP8Decoder();
    // Both calls return the same object, so settings made here are seen by every later user in the
    // process.
    EXPECT_EQ(&decoder, &Libvpx::Decoders::VP8Decoder());
    decoder.SetVP8Data(ReadBytes(AssetsFolder / "animation.vp8"));
    AnimationDescriptionMap descriptions;
    std::ifstream index(AssetsFolder / "index.txt");
    ASSERT_TRUE(index);
    AnimationIndexReader::Read(index, descriptions,
                               [&](const std::string& name, int32_t frames) { decoder.UpdateIndex(name, frames); });
    // At least two animations are needed, so the first animation's start frame can differ from the
    // frame compared below.
    ASSERT_GE(descriptions.size(), 2u);
    decoder.InitDecoder();
    const int32_t width = decoder.GetImageWidth();
    const int32_t height = decoder.GetImageHeight();
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    decoder.CreateBGRA32Buffer(width * height);

    // When the last frame of the last-starting animation is decoded by each call
    const auto& last = *std::max_element(descriptions.begin(), descriptions.end(), [](const auto& a, const auto& b) {
                           // On equal start frames, the first of them in map order is kept.
                           return a.second->StartFrame() < b.second->StartFrame();
                       })->second;
    // FrameCount() - 1 is the last index: an animation of 10 frames gives frame 9.
    const auto proxy = last.CreateProxyForFrame(last.FrameCount() - 1);
    ASSERT_TRUE(proxy);
    const auto bytes = decoder.DecodeFrameAndGetBGRA8x4Buffer(proxy->AnimationName, proxy->FrameIndex);
    std::vector<uint8_t> intoBuffer(bytes.size());
    decoder.DecodeFrameAndGetBGRA8x4Buffer(proxy->AnimationName, proxy->FrameIndex, intoBuffer);
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    decoder.DecodeFrameAndUpdateBGRA32Buffer(proxy->AnimationName, proxy->FrameIndex, pixels);
    const auto firstFrame = decoder.DecodeFrameAndGetBGRA8x4Buffer(
        descriptions.begin()->second->Name(), descriptions.begin()->second->StartFrame());

    // Then all three give the same opaque picture, and it is not the stream's first frame
    ASSERT_EQ(bytes.size(), static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    EXPECT_EQ(intoBuffer, bytes);
    EXPECT_EQ(std::memcmp(pixels.data(), bytes.data(), bytes.size()), 0);
    // With the bytes in B, G, R, A order, a little-endian uint32 holds the alpha byte in its top 8
    // bits.
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint32_t p) { return (p >> 24) == 0xFF; }));
    EXPECT_NE(firstFrame, bytes);
}
