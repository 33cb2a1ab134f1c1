#include "components/Libvpx/IVP8Decoder.h"
#include "runtime/Exceptions.h"
#include "runtime/activation/Activator.h"
#include "tests/components/support/ErrorKind.h"
#include "tests/components/support/TestVideo.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <span>
#include <vector>

using namespace ComponentsTest;
using Libvpx::IVP8Decoder;

namespace {

// idle 0-11, poke 12-31, the empty line (no frames), eat 32-40
const std::vector<Animation> Animations{{"idle", 12}, {"poke", 20}, {"", 0}, {"eat", 9}};
constexpr int TotalFrames = 41;

std::shared_ptr<IVP8Decoder> Open(std::vector<uint8_t> video, const std::vector<Animation>& animations = Animations)
{
    return OpenDecoder(std::move(video), animations);
}

// The animation holding stream frame `frame`.
std::string NameOf(int frame)
{
    int start = 0;
    for (const auto& animation : Animations) {
        if (frame < start + animation.FrameCount)
            return animation.Name;
        start += animation.FrameCount;
    }
    return "beyond";
}

std::vector<uint32_t> Decode(IVP8Decoder& decoder, int frame)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(decoder.GetImageWidth() * decoder.GetImageHeight()));
    decoder.DecodeFrameAndUpdateBGRA32Buffer(NameOf(frame), frame, pixels);
    return pixels;
}

std::vector<std::vector<uint32_t>> DecodeSequentially(IVP8Decoder& decoder, int frames)
{
    std::vector<std::vector<uint32_t>> all;
    for (int frame = 0; frame < frames; ++frame)
        all.push_back(Decode(decoder, frame));
    return all;
}

std::vector<uint8_t> TestVideo(const VideoOptions& options = {}) { return EncodeVideo(Animations, options); }

} // namespace

TEST(VP8Decoder, DecodesEveryFrameInOrderAsItsSource)
{
    // Given a stream of distinct frames
    auto decoder = Open(TestVideo());
    EXPECT_EQ(decoder->GetImageWidth(), 64);
    EXPECT_EQ(decoder->GetImageHeight(), 96);

    // When every frame is decoded in order, then each is its own source picture and not
    // its neighbour's
    for (int frame = 0; frame < TotalFrames; ++frame) {
        const auto decoded = Decode(*decoder, frame);
        const double own = MeanAbsoluteDifference(decoded, ReferenceBgra(SourcePicture(64, 96, frame)));
        const double next = MeanAbsoluteDifference(decoded, ReferenceBgra(SourcePicture(64, 96, frame + 1)));
        EXPECT_LT(own, 3.0) << "frame " << frame;
        EXPECT_GT(next, 4 * own + 5) << "frame " << frame;
    }
}

TEST(VP8Decoder, JumpsGiveTheSamePixelsAsSequentialPlay)
{
    // Given the frames of a stream played in order
    const auto video = TestVideo();
    const auto sequential = DecodeSequentially(*Open(video), TotalFrames);

    // When a fresh decoder jumps around: back inside an animation, forward over key
    // frames, to the last frame, across animations, onto key frames, the same frame twice
    auto decoder = Open(video);
    for (const int frame : {5, 3, 3, 15, 16, 40, 7, 8, 9, 31, 12, 39, 0, 23, 24, 23, 40, 40}) {
        // Then each overload returns the frame as sequential play gave it
        EXPECT_EQ(Decode(*decoder, frame), sequential[static_cast<size_t>(frame)]) << "frame " << frame;
        const auto bytes = decoder->DecodeFrameAndGetBGRA8x4Buffer(NameOf(frame), frame);
        ASSERT_EQ(bytes.size(), sequential[0].size() * 4);
        EXPECT_EQ(std::memcmp(bytes.data(), sequential[static_cast<size_t>(frame)].data(), bytes.size()), 0);
        std::vector<uint8_t> destination(bytes.size() + 8, 0x5a);
        decoder->DecodeFrameAndGetBGRA8x4Buffer(NameOf(frame), frame, destination);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), destination.begin()));
        EXPECT_EQ(destination.back(), 0x5a) << "wrote past the frame";
    }
}

TEST(VP8Decoder, HiddenPacketsAreDecodedButNotNumbered)
{
    // Given a stream whose packet 14 (an inter frame) is not shown, as an alternate
    // reference would be: the frame-tag bit 4 cleared
    auto video = TestVideo();
    video[PacketOffset(video, 14)] &= static_cast<uint8_t>(~0x10);
    auto decoder = Open(video, {{"all", TotalFrames - 1}});
    std::vector<uint32_t> pixels(64 * 96);

    // Then frame 14 is packet 15's picture, reached through packet 14, whether played
    // in order or jumped to
    for (const int frame : {13, 14, 15, 12, 15, 39}) {
        decoder->DecodeFrameAndUpdateBGRA32Buffer("all", frame, pixels);
        const int source = frame < 14 ? frame : frame + 1;
        EXPECT_LT(MeanAbsoluteDifference(pixels, ReferenceBgra(SourcePicture(64, 96, source))), 3.0) << "frame " << frame;
    }
    EXPECT_EQ(ErrorKind([&] { decoder->DecodeFrameAndGetBGRA8x4Buffer("all", 40); }), "out of range");
}

TEST(VP8Decoder, ConvertsColoursAsBt601StudioRange)
{
    // Given single-colour pictures, black, white, grey and saturated colours that clip,
    // in an odd size
    const std::vector<std::array<uint8_t, 3>> colours{
        {16, 128, 128}, {235, 128, 128}, {126, 128, 128}, {82, 90, 240}, {145, 54, 34}, {41, 240, 110}, {200, 16, 240}, {30, 240, 16}};
    std::vector<I420Picture> pictures;
    for (const auto& [y, u, v] : colours)
        pictures.push_back(SolidPicture(33, 17, y, u, v));
    auto decoder = Open(EncodePictures(pictures), {{"colours", static_cast<int32_t>(colours.size())}});
    ASSERT_EQ(decoder->GetImageWidth(), 33);

    for (size_t i = 0; i < colours.size(); ++i) {
        // When decoded, then every pixel is the reference colour within 2, alpha opaque
        std::vector<uint32_t> pixels(33 * 17);
        decoder->DecodeFrameAndUpdateBGRA32Buffer("colours", static_cast<int32_t>(i), pixels);
        const auto reference = ReferenceBgra(pictures[i]);
        for (size_t p = 0; p < pixels.size(); ++p) {
            ASSERT_EQ(pixels[p] >> 24, 0xffu);
            for (int shift = 0; shift < 24; shift += 8)
                ASSERT_NEAR((pixels[p] >> shift) & 0xff, (reference[p] >> shift) & 0xff, 2) << "colour " << i << " pixel " << p;
        }
    }
}

TEST(VP8Decoder, RefusesFramesOutsideTheirAnimationAndBadBuffers)
{
    auto decoder = Open(TestVideo());
    std::vector<uint8_t> small(64 * 96 * 4 - 1);
    std::vector<uint32_t> smallPixels(64 * 96 - 1);
    const std::vector<std::pair<std::string, std::function<void()>>> cases{
        {"argument", [&] { decoder->DecodeFrameAndGetBGRA8x4Buffer("nobody", 0); }},
        {"argument", [&] { decoder->DecodeFrameAndGetBGRA8x4Buffer("Idle", 0); }},
        {"out of range", [&] { decoder->DecodeFrameAndGetBGRA8x4Buffer("idle", 12); }},
        {"out of range", [&] { decoder->DecodeFrameAndGetBGRA8x4Buffer("idle", -1); }},
        {"out of range", [&] { decoder->DecodeFrameAndGetBGRA8x4Buffer("poke", 11); }},
        {"out of range", [&] { decoder->DecodeFrameAndGetBGRA8x4Buffer("poke", 32); }},
        {"out of range", [&] { decoder->DecodeFrameAndGetBGRA8x4Buffer("", 32); }},
        {"argument", [&] { decoder->DecodeFrameAndGetBGRA8x4Buffer("idle", 0, small); }},
        {"argument", [&] { decoder->DecodeFrameAndUpdateBGRA32Buffer("idle", 0, smallPixels); }},
        {"out of range", [&] { decoder->UpdateIndex("more", -1); }},
        {"out of range", [&] { decoder->CreateBGRA32Buffer(64 * 96 + 1); }},
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(ErrorKind(cases[i].second), cases[i].first) << "case " << i;
    // And the refusals left the decoder working
    EXPECT_NO_THROW(decoder->DecodeFrameAndGetBGRA8x4Buffer("eat", 40));
}

TEST(VP8Decoder, LaterIndexLineReplacesAnEarlierOneOfTheSameName)
{
    auto decoder = Open(TestVideo(), {{"a", 10}, {"b", 10}, {"a", 21}});
    EXPECT_EQ(ErrorKind([&] { decoder->DecodeFrameAndGetBGRA8x4Buffer("a", 3); }), "out of range");
    EXPECT_EQ(ErrorKind([&] { decoder->DecodeFrameAndGetBGRA8x4Buffer("a", 20); }), "none");
    EXPECT_EQ(ErrorKind([&] { decoder->DecodeFrameAndGetBGRA8x4Buffer("b", 15); }), "none");
}

// The process keeps one decoder: a second engine set-up gives it the stream and the index
// again, and the animations start where they did the first time.
TEST(VP8Decoder, ANewStreamStartsANewIndex)
{
    auto decoder = Open(TestVideo());
    decoder->SetVP8Data(TestVideo());
    for (const auto& animation : Animations)
        decoder->UpdateIndex(animation.Name, animation.FrameCount);
    decoder->InitDecoder();
    decoder->CreateBGRA32Buffer(64 * 96);
    EXPECT_EQ(ErrorKind([&] { decoder->DecodeFrameAndGetBGRA8x4Buffer("idle", 0); }), "none");
    EXPECT_EQ(ErrorKind([&] { decoder->DecodeFrameAndGetBGRA8x4Buffer("eat", 40); }), "none");
}

TEST(VP8Decoder, DataLentWithItsOwnerDecodesAsCopiedDataAndIsKeptUntilReplaced)
{
    // Given the same stream copied into one decoder and lent (bytes and owner) to another
    const auto copied = Open(TestVideo());
    auto owner = std::make_shared<const std::vector<uint8_t>>(TestVideo());
    const std::weak_ptr<const std::vector<uint8_t>> watch = owner;
    auto lent = Runtime::Activator::Current().Activate<IVP8Decoder>("Libvpx.VP8Decoder");
    lent->SetVP8Data(std::span<const uint8_t>(*owner), owner);
    owner.reset();
    for (const auto& animation : Animations)
        lent->UpdateIndex(animation.Name, animation.FrameCount);
    lent->InitDecoder();
    lent->CreateBGRA32Buffer(64 * 96);

    // Then every frame, and a frame asked again, comes out the same; the byte form writes
    // the same pixels, also to a destination that is not 4-byte aligned
    for (int frame : {0, 1, 2, 2, 13, 40, 3}) {
        const auto expected = Decode(*copied, frame);
        EXPECT_EQ(Decode(*lent, frame), expected) << "frame " << frame;
        std::vector<uint8_t> bytes(expected.size() * 4 + 1);
        lent->DecodeFrameAndGetBGRA8x4Buffer(NameOf(frame), frame, std::span<uint8_t>(bytes).subspan(1));
        EXPECT_EQ(std::memcmp(bytes.data() + 1, expected.data(), expected.size() * 4), 0) << "frame " << frame;
    }
    // And the owner lives while the stream is in use, and goes with the next stream
    EXPECT_FALSE(watch.expired());
    lent->SetVP8Data(TestVideo());
    EXPECT_TRUE(watch.expired());
}

TEST(VP8Decoder, CallsOutOfOrderAreInvalidOperations)
{
    auto decoder = Runtime::Activator::Current().Activate<IVP8Decoder>("Libvpx.VP8Decoder");
    EXPECT_EQ(ErrorKind([&] { decoder->GetImageWidth(); }), "invalid operation");
    EXPECT_EQ(ErrorKind([&] { decoder->CreateBGRA32Buffer(64 * 96); }), "invalid operation");
    decoder->SetVP8Data(TestVideo());
    decoder->UpdateIndex("idle", 12);
    EXPECT_EQ(ErrorKind([&] { decoder->DecodeFrameAndGetBGRA8x4Buffer("idle", 0); }), "invalid operation");
    decoder->InitDecoder();
    EXPECT_EQ(ErrorKind([&] { decoder->DecodeFrameAndGetBGRA8x4Buffer("idle", 0); }), "invalid operation");
    decoder->CreateBGRA32Buffer(64 * 96);
    EXPECT_EQ(ErrorKind([&] { decoder->DecodeFrameAndGetBGRA8x4Buffer("idle", 0); }), "none");
    // New data forgets the old stream until it is initialised again
    decoder->SetVP8Data(TestVideo());
    EXPECT_EQ(ErrorKind([&] { decoder->DecodeFrameAndGetBGRA8x4Buffer("idle", 0); }), "invalid operation");
}

TEST(VP8Decoder, IndexPastTheEndOfTheStreamFailsOnlyThoseFrames)
{
    // Given an index that names more frames than the stream holds
    auto decoder = Open(TestVideo(), {{"idle", 12}, {"poke", 20}, {"eat", 9}, {"missing", 5}});
    // Then those frames are invalid data and the others still decode
    EXPECT_EQ(ErrorKind([&] { decoder->DecodeFrameAndGetBGRA8x4Buffer("missing", 41); }), "invalid data");
    EXPECT_EQ(ErrorKind([&] { decoder->DecodeFrameAndGetBGRA8x4Buffer("eat", 40); }), "none");
}

TEST(VP8Decoder, DamagedContainersFailAtInitDecoder)
{
    const auto good = TestVideo();
    const auto damaged = [&](const std::function<void(std::vector<uint8_t>&)>& damage) {
        auto video = good;
        damage(video);
        return video;
    };
    const size_t firstFrame = 32 + 12;
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases{
        {"empty", {}},
        {"not IVF", damaged([](auto& v) { v[0] = 'X'; })},
        {"not VP8", damaged([](auto& v) { v[10] = '9'; })},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 32)},
        {"cut frame header", std::vector<uint8_t>(good.begin(), good.begin() + 40)},
        {"cut frame data", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"huge frame size", damaged([](auto& v) { v[35] = 0x7f; })},
        {"starts with an inter frame", damaged([&](auto& v) { v[firstFrame] |= 0x01; })},
        {"key frame without start code", damaged([&](auto& v) { v[firstFrame + 3] = 0; })},
        {"key frame of another size", damaged([&](auto& v) { v[firstFrame + 6] += 2; })},
    };
    for (const auto& [what, video] : cases) {
        auto decoder = Runtime::Activator::Current().Activate<IVP8Decoder>("Libvpx.VP8Decoder");
        decoder->SetVP8Data(video);
        EXPECT_EQ(ErrorKind([&] { decoder->InitDecoder(); }), "invalid data") << what;
    }
}

TEST(VP8Decoder, PictureSizeIsBoundedAtInitDecoder)
{
    // Given 54-byte files whose one key frame announces a picture size and holds nothing else
    struct Case {
        int Width;
        int Height;
        const char* Kind;
    };
    const Case cases[] = {
        {16383, 16383, "invalid data"}, // the largest a key frame can announce
        {4097, 960, "invalid data"},
        {640, 4097, "invalid data"},
        {4096, 4096, "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height));
        auto video = KeyFrameHeaderOnlyVideo(c.Width, c.Height);
        ASSERT_EQ(video.size(), 54u);
        auto decoder = Runtime::Activator::Current().Activate<IVP8Decoder>("Libvpx.VP8Decoder");
        decoder->SetVP8Data(std::move(video));
        decoder->UpdateIndex("idle", 1);

        // Then set-up refuses a picture wider or taller than 4096 before anything is
        // made for it, and takes one at the bound
        EXPECT_EQ(ErrorKind([&] { decoder->InitDecoder(); }), c.Kind);
        if (std::string(c.Kind) == "none") {
            EXPECT_EQ(decoder->GetImageWidth(), c.Width);
            EXPECT_EQ(decoder->GetImageHeight(), c.Height);
        } else {
            EXPECT_EQ(ErrorKind([&] { decoder->GetImageWidth(); }), "invalid operation");
        }
    }
}

TEST(VP8Decoder, TruncatedOrFlippedDataNeverCrashes)
{
    const auto good = TestVideo();
    std::mt19937 random(20240601);

    // Cut anywhere: the frame table is refused, or, cut at a frame boundary, the last
    // frame is missing and reported as invalid data
    for (size_t length = 33; length < good.size(); length += 97) {
        auto decoder = Runtime::Activator::Current().Activate<IVP8Decoder>("Libvpx.VP8Decoder");
        decoder->SetVP8Data(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<ptrdiff_t>(length)));
        decoder->UpdateIndex("all", TotalFrames);
        const auto init = ErrorKind([&] { decoder->InitDecoder(); });
        if (init == "none") {
            decoder->CreateBGRA32Buffer(64 * 96);
            EXPECT_EQ(ErrorKind([&] { decoder->DecodeFrameAndGetBGRA8x4Buffer("all", TotalFrames - 1); }), "invalid data");
        } else {
            EXPECT_EQ(init, "invalid data") << "length " << length;
        }
    }

    // Bytes flipped anywhere after the file header: every call decodes or reports invalid data
    for (int round = 0; round < 40; ++round) {
        auto video = good;
        for (int flip = 0; flip < 1 + round % 4; ++flip) {
            std::uniform_int_distribution<size_t> at(32, video.size() - 1);
            video[at(random)] ^= static_cast<uint8_t>(1u << (random() % 8));
        }
        auto decoder = Runtime::Activator::Current().Activate<IVP8Decoder>("Libvpx.VP8Decoder");
        decoder->SetVP8Data(std::move(video));
        decoder->UpdateIndex("all", TotalFrames);
        const auto init = ErrorKind([&] { decoder->InitDecoder(); });
        ASSERT_TRUE(init == "none" || init == "invalid data") << init;
        if (init != "none")
            continue;
        decoder->CreateBGRA32Buffer(decoder->GetImageWidth() * decoder->GetImageHeight());
        for (int frame = 0; frame < TotalFrames; frame += 1 + round % 3) {
            const auto kind = ErrorKind([&] { decoder->DecodeFrameAndGetBGRA8x4Buffer("all", frame); });
            ASSERT_TRUE(kind == "none" || kind == "invalid data") << kind;
        }
    }
}

TEST(VP8Decoder, AFailedDecodeLeavesTheDecoderUsable)
{
    // Given a stream whose frame 13 (an inter frame of the key frame at 12) claims a first
    // partition longer than its packet
    const auto good = TestVideo();
    const auto sequential = DecodeSequentially(*Open(good), TotalFrames);
    auto video = good;
    const size_t frame13 = PacketOffset(video, 13);
    video[frame13] |= 0xe0;
    video[frame13 + 1] = video[frame13 + 2] = 0xff;
    auto decoder = Open(std::move(video));

    // When frames 12 and 13 are asked in order, then 13 is invalid data, and so is 14,
    // which depends on it
    EXPECT_EQ(Decode(*decoder, 12), sequential[12]);
    EXPECT_EQ(ErrorKind([&] { Decode(*decoder, 13); }), "invalid data");
    EXPECT_EQ(ErrorKind([&] { Decode(*decoder, 14); }), "invalid data");
    // And every frame that does not depend on it still decodes as in sequential play
    for (const int frame : {12, 11, 20, 12, 3})
        EXPECT_EQ(Decode(*decoder, frame), sequential[static_cast<size_t>(frame)]) << "frame " << frame;
}
