/*
 * Tests that the animation index reader turns lines of the form name:count, optionally followed by
 * sound:frame pairs, into descriptions whose start frames run on in file order. It also checks
 * that every line, empty ones included, goes to the decoder callback, and that reading stops at
 * the first bad line with a FormatException. The Read helper wraps each call and collects the
 * descriptions, the decoder calls and whether reading failed, so each test only checks that
 * result. A last test checks that a description's proxies number their frames within the whole
 * video stream.
 */
#include "engine/AnimationIndexReader.h"
#include "runtime/Exceptions.h"

#include <gtest/gtest.h>

#include <sstream>
#include <utility>
#include <vector>

using Veltrix::Core::AnimationDescriptionMap;
using Veltrix::Core::AnimationIndexReader;

namespace {

// Everything one Read call leaves behind: the descriptions, which are kept even when reading
// fails, the decoder callback's calls in order, and whether a FormatException ended the read.
struct ReadResult {
    AnimationDescriptionMap Descriptions;
    std::vector<std::pair<std::string, int32_t>> DecoderLines;
    bool Failed = false;
};

// Feeds the text through an istringstream and turns a FormatException into Failed, so a test can
// still inspect what was read before the bad line; any other exception reaches the test.
ReadResult Read(const std::string& text)
{
    ReadResult result;
    std::istringstream input(text);
    try {
        AnimationIndexReader::Read(input, result.Descriptions, [&](const std::string& name, int32_t frames) {
            result.DecoderLines.emplace_back(name, frames);
        });
    } catch (const Runtime::FormatException&) {
        result.Failed = true;
    }
    return result;
}

// One index line and the sound map expected for its animation "a".
struct SoundCase {
    const char* Line;
    std::map<int32_t, std::string> Sounds;
};

} // namespace

TEST(AnimationIndexReader, StartFramesRunOnInFileOrder)
{
    // Given two animations of 12 and 30 frames, the second with one sound
    const auto result = Read("idle:12\npoke:30:poke.wav:3\n");

    // Then each starts where the previous ended and the sound sits on its frame
    ASSERT_FALSE(result.Failed);
    const auto& idle = *result.Descriptions.at("idle");
    const auto& poke = *result.Descriptions.at("poke");
    EXPECT_EQ(idle.StartFrame(), 0);
    EXPECT_EQ(idle.FrameCount(), 12);
    EXPECT_TRUE(idle.Sounds().empty());
    EXPECT_EQ(poke.StartFrame(), 12);
    EXPECT_EQ(poke.FrameCount(), 30);
    EXPECT_EQ(poke.Sounds(), (std::map<int32_t, std::string>{{3, "poke.wav"}}));
    EXPECT_EQ(result.DecoderLines, (std::vector<std::pair<std::string, int32_t>>{{"idle", 12}, {"poke", 30}}));
}

TEST(AnimationIndexReader, SoundPairsCountByFieldNumber)
{
    // After the count, sounds come in name:frame pairs. A lone trailing name is dropped. A
    // six-field line keeps both pairs, while seven or eight fields keep only the first pair. When
    // a frame repeats, the later name wins.
    const std::vector<SoundCase> cases{
        {"a:5", {}},
        {"a:5:lonely.wav", {}},
        {"a:5:one.wav:1", {{1, "one.wav"}}},
        {"a:5:one.wav:1:two.wav", {{1, "one.wav"}}},
        {"a:5:one.wav:1:two.wav:4", {{1, "one.wav"}, {4, "two.wav"}}},
        {"a:5:one.wav:1:two.wav:4:extra", {{1, "one.wav"}}},
        {"a:5:one.wav:1:two.wav:4:extra:7", {{1, "one.wav"}}},
        {"a:5:one.wav:1:two.wav:1", {{1, "two.wav"}}},
    };
    for (const auto& c : cases) {
        const auto result = Read(c.Line);
        ASSERT_FALSE(result.Failed) << c.Line;
        EXPECT_EQ(result.Descriptions.at("a")->Sounds(), c.Sounds) << c.Line;
    }
}

TEST(AnimationIndexReader, EmptyLineGoesToTheDecoderOnly)
{
    // Given an empty line (and a Windows line end) between two animations
    const auto result = Read("idle:12\r\n\r\npoke:30\n");

    // Then the decoder hears an empty animation, no description is added, start frames go on
    ASSERT_FALSE(result.Failed);
    EXPECT_EQ(result.DecoderLines,
              (std::vector<std::pair<std::string, int32_t>>{{"idle", 12}, {"", 0}, {"poke", 30}}));
    EXPECT_EQ(result.Descriptions.size(), 2u);
    EXPECT_EQ(result.Descriptions.at("poke")->StartFrame(), 12);
}

TEST(AnimationIndexReader, LaterLineOfTheSameNameReplacesTheDescription)
{
    // Start frames count every line, so the second idle starts at 12 + 30 = 42. It replaces the
    // first idle's description, with its own 4 frames and no sounds, while the decoder still hears
    // all three lines.
    const auto result = Read("idle:12:a.wav:1\npoke:30\nidle:4\n");

    ASSERT_FALSE(result.Failed);
    const auto& idle = *result.Descriptions.at("idle");
    EXPECT_EQ(idle.StartFrame(), 42);
    EXPECT_EQ(idle.FrameCount(), 4);
    EXPECT_TRUE(idle.Sounds().empty());
    EXPECT_EQ(result.DecoderLines.size(), 3u);
}

TEST(AnimationIndexReader, BadLineStopsReadingAndKeepsWhatCameBefore)
{
    // Each line fails a different check: no colon, an empty count, a count that is not a number, a
    // negative count, trailing letters, a count too large for int32_t, and a sound frame that is
    // not a number.
    const std::vector<const char*> badLines{
        "no colon here", "x:", "x:twelve", "x:-3", "x:12abc", "x:99999999999", "x:5:s.wav:first",
    };
    for (const char* bad : badLines) {
        // Given a valid line, a bad one, then another valid one
        const auto result = Read(std::string("idle:12\n") + bad + "\npoke:30\n");

        // Then reading fails at the bad line and only the line above it remains
        EXPECT_TRUE(result.Failed) << bad;
        // The description read before the bad line stays in the map, and nothing after that line
        // is read.
        EXPECT_TRUE(result.Descriptions.contains("idle")) << bad;
        EXPECT_FALSE(result.Descriptions.contains("poke")) << bad;
    }
}

TEST(AnimationIndexReader, CountAllowsSurroundingBlanks)
{
    // The spaces on both sides of the count still parse to 12.
    const auto result = Read("idle: 12 \n");

    ASSERT_FALSE(result.Failed);
    EXPECT_EQ(result.Descriptions.at("idle")->FrameCount(), 12);
}

TEST(VideoAnimationDescription, ProxiesNumberFramesInTheWholeStream)
{
    // This description starts at stream frame 12 and has 30 frames. Local frame 0 maps to 12 and
    // frame 29 maps to 41; frame 30 is past the end and yields no proxy.
    const Veltrix::Core::Animations::VideoAnimationDescription poke("poke", 12, 30);

    const auto first = poke.CreateProxyForFrame(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Type, Veltrix::Core::Animations::BitmapProxyType::VideoFrame);
    EXPECT_EQ(first->AnimationName, "poke");
    EXPECT_EQ(first->FrameIndex, 12);
    EXPECT_EQ(poke.CreateProxyForFrame(29)->FrameIndex, 41);
    EXPECT_FALSE(poke.CreateProxyForFrame(30));
}
