// Speech detection thresholds, the end of speech, and reading the speech back.

#include "engine/SoundProcessing/PitchCorrection.h"
#include "engine/SoundProcessing/SoundProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

using Veltrix::Core::SoundProcessing::SoundProcessingSettings;
using Veltrix::Core::SoundProcessing::SoundProcessor;

namespace {

// 0.26 s at 48000 Hz: what the listener hands over from 10 ms packets.
constexpr size_t BlockSamples = 12480;

// Builds one 0.26 s block in which every sample is `filler` except `count` loud ones at indices 0,
// 3, 6 and so on, alternating +loud and -loud. Example: Block(3001, 21, 100) puts 3001 at 0, -3001
// at 3, and so on up to 3001 at 60, with 100 everywhere else. `count` must stay at or below 4160
// so that index 3 × (count - 1) fits in 12480.
std::vector<int16_t> Block(int16_t loud, int count, int16_t filler = 0)
{
    std::vector<int16_t> block(BlockSamples, filler);
    for (int i = 0; i < count; ++i)
        block[static_cast<size_t>(i) * 3] = static_cast<int16_t>(i % 2 ? -loud : loud);
    return block;
}

// Switches detection on; without SetActive the processor ignores every block. The 0.4 and 3.0 come
// back from SilenceMaxDurationInSeconds as the normal and longer silence timeouts.
std::unique_ptr<SoundProcessor> ActiveProcessor(bool longerListening = false)
{
    auto processor = std::make_unique<SoundProcessor>(SoundProcessingSettings(6, 15.0f), 15, 0.4f, 3.0f, longerListening);
    processor->SetActive(true);
    return processor;
}

// Five quiet blocks whose maxima set the background level.
void SetLevel(SoundProcessor& processor, int16_t level)
{
    // Block(level, 1) has a single nonzero sample, `level` at index 0, so each block's maximum is
    // exactly `level` and none of these blocks may start speech.
    for (int i = 0; i < SoundProcessor::AVG_LAST_FRAMES_COUNT; ++i)
        processor.AddData(Block(level, 1));
    ASSERT_EQ(processor.BackgroundLevel(), level);
    ASSERT_FALSE(processor.DidDetectSound());
}

void StartSpeech(SoundProcessor& processor, int16_t level)
{
    // 200 samples of 32000 pass the start threshold for every level used here, and this start
    // block is the first one kept, which is why kept sizes below count one extra block.
    SetLevel(processor, level);
    processor.AddData(Block(32000, 200, 100));
    ASSERT_TRUE(processor.DidDetectSound());
}

} // namespace

TEST(SoundProcessor, StartOfSpeechNeedsMoreThan20SamplesAboveTheThresholdAndAMeanOf50)
{
    struct Case {
        int16_t Level;
        int16_t Loud;
        int Count;
        int16_t Filler;
        bool Starts;
    };
    // The start threshold is max(1.3 × level, level + 2000). Speech starts when more than 20
    // samples lie strictly above it: 21 start, 20 do not, and samples equal to the threshold do
    // not count.
    const Case cases[] = {
        {1000, 3001, 21, 100, true},    // threshold max(1300, 3000) = 3000
        {1000, 3001, 20, 100, false},
        {1000, 3000, 21, 100, false},   // above, not at
        {10000, 13001, 21, 100, true},  // max(13000, 12000)
        {10000, 12999, 200, 100, false},
        {0, 2001, 21, 100, true},       // level 0: 2000
        {0, 2001, 21, 0, false},        // mean below 50
        {0, 0, 0, 0, false},            // all zeros
    };
    // A fresh processor per row, so no background level or detected speech carries over.
    for (const auto& c : cases) {
        auto owner = ActiveProcessor();
        auto& processor = *owner;
        SetLevel(processor, c.Level);
        processor.AddData(Block(c.Loud, c.Count, c.Filler));
        EXPECT_EQ(processor.DidDetectSound(), c.Starts) << c.Level << " " << c.Loud << " x" << c.Count;
    }
}

TEST(SoundProcessor, TheFirstBlockAfterAClearNeverStartsSpeech)
{
    auto owner = ActiveProcessor();
        auto& processor = *owner;
    // With no background yet, this block only sets one: 32000 / 5 = 6400. The next identical block
    // faces max(8320, 8400) = 8400, which its 500 samples of 32000 pass.
    processor.AddData(Block(32000, 500, 1000));
    EXPECT_FALSE(processor.DidDetectSound());
    // It went into the background: a fifth of its maximum
    EXPECT_EQ(processor.BackgroundLevel(), 32000 / 5);
    processor.AddData(Block(32000, 500, 1000));
    EXPECT_TRUE(processor.DidDetectSound());
}

TEST(SoundProcessor, DuringSpeechABlockIsSilentWithFewerThan20SamplesAboveTheEndThreshold)
{
    struct Case {
        int16_t Level;
        int16_t Loud;
        int Count;
        bool Silent;
    };
    // The end threshold is max(1.2 × level, level + 1000), lower than the start one. A block with
    // 20 samples above it still counts as speech, 19 make it silent, and 30 samples at exactly
    // 2000 are silent too.
    const Case cases[] = {
        {1000, 2001, 20, false},   // end threshold max(1200, 2000) = 2000
        {1000, 2001, 19, true},
        {1000, 2000, 30, true},
        {10000, 12001, 20, false}, // max(12000, 11000)
        {10000, 12001, 19, true},
    };
    for (const auto& c : cases) {
        auto owner = ActiveProcessor();
        auto& processor = *owner;
        StartSpeech(processor, c.Level);
        // Two such blocks: silent ones end speech (0.52 s), loud ones do not
        processor.AddData(Block(c.Loud, c.Count, 100));
        processor.AddData(Block(c.Loud, c.Count, 100));
        EXPECT_EQ(processor.ShouldStopRecording(), c.Silent) << c.Level << " " << c.Loud << " x" << c.Count;
    }
}

TEST(SoundProcessor, SilentBlocksEndSpeechAfterTheTimeout)
{
    struct Case {
        bool Longer;
        int Blocks;
        bool Ended;
    };
    // Each block lasts 0.26 s: one silent block stays under 0.4 s and two (0.52 s) reach it; with
    // longer listening, 11 blocks (2.86 s) stay under 3.0 s and 12 (3.12 s) end the speech.
    const Case cases[] = {{false, 1, false}, {false, 2, true}, {true, 11, false}, {true, 12, true}};
    for (const auto& c : cases) {
        auto owner = ActiveProcessor(c.Longer);
        auto& processor = *owner;
        StartSpeech(processor, 0);
        for (int i = 0; i < c.Blocks; ++i)
            processor.AddData(Block(0, 0));
        EXPECT_EQ(processor.ShouldStopRecording(), c.Ended) << c.Longer << " " << c.Blocks;
    }
}

TEST(SoundProcessor, ALoudBlockStartsTheSilenceCountAgain)
{
    auto owner = ActiveProcessor();
        auto& processor = *owner;
    StartSpeech(processor, 0);
    // The loud block resets the count, so the final silent block leaves 0.26 s of silence instead
    // of 0.52 s, short of the 0.4 s timeout.
    processor.AddData(Block(0, 0));
    processor.AddData(Block(30000, 100));
    processor.AddData(Block(0, 0));
    EXPECT_FALSE(processor.ShouldStopRecording());
}

TEST(SoundProcessor, LongerListeningChangesTheTimeoutAtOnce)
{
    auto owner = ActiveProcessor();
        auto& processor = *owner;
    // The timeout switches with no block added in between, in both directions.
    processor.UpdateLongerListening(true);
    EXPECT_FLOAT_EQ(processor.SilenceMaxDurationInSeconds(), 3.0f);
    processor.UpdateLongerListening(false);
    EXPECT_FLOAT_EQ(processor.SilenceMaxDurationInSeconds(), 0.4f);
}

TEST(SoundProcessor, SpeechEndsOnTheBlockThatReaches15Seconds)
{
    // 15 s x 48000 = 720000 samples after the start block: 57 blocks hold 711360, 58 reach it
    auto owner = ActiveProcessor();
        auto& processor = *owner;
    StartSpeech(processor, 0);
    for (int i = 0; i < 57; ++i)
        processor.AddData(Block(30000, 100));
    EXPECT_FALSE(processor.ShouldStopRecording());
    processor.AddData(Block(30000, 100));
    EXPECT_TRUE(processor.ShouldStopRecording());
}

TEST(SoundProcessor, NothingIsKeptAfterTheSpeechHasEndedUntilTheNextClear)
{
    // Speech ended by silence and by the 15 s cap; the blocks after either end are dropped,
    // loud or quiet, so a recording nobody reads and clears cannot grow
    struct Case {
        const char* Name;
        int16_t Loud;
        int Blocks;
    };
    const Case cases[] = {{"silence", 0, 2}, {"cap", 30000, 58}};
    for (const auto& c : cases) {
        auto owner = ActiveProcessor();
        auto& processor = *owner;
        StartSpeech(processor, 0);
        for (int i = 0; i < c.Blocks; ++i)
            processor.AddData(Block(c.Loud, 100));
        ASSERT_TRUE(processor.ShouldStopRecording()) << c.Name;
        const auto kept = processor.GetOriginalSound(false).size();
        // Kept samples are the start block plus every block up to the one that ended the speech: 3
        // blocks for silence and 59 for the cap.
        EXPECT_EQ(kept, (c.Blocks + 1) * BlockSamples) << c.Name;

        // 400 more blocks, about 104 s of loud and silent input, must leave the kept size
        // unchanged.
        for (int i = 0; i < 400; ++i)
            processor.AddData(Block(i % 2 ? 30000 : 0, 100));
        EXPECT_EQ(processor.GetOriginalSound(false).size(), kept) << c.Name;

        processor.Clear();
        StartSpeech(processor, 0);
        EXPECT_EQ(processor.GetOriginalSound(false).size(), BlockSamples) << c.Name << ": kept again after a clear";
    }
}

TEST(SoundProcessor, ReadKeepsSpeechUpToItsLastLoudBlockAndClearForgetsIt)
{
    auto owner = ActiveProcessor();
        auto& processor = *owner;
    EXPECT_FALSE(processor.Read());   // nothing recorded

    StartSpeech(processor, 0);
    processor.AddData(Block(0, 0));           // inner silence: kept
    processor.AddData(Block(20000, 3000));    // loud
    processor.AddData(Block(0, 0));           // trailing silence: dropped
    processor.AddData(Block(0, 0));
    ASSERT_TRUE(processor.ShouldStopRecording());
    // 3 × 12480 / 1.15 ≈ 32557 samples, accepted within 3 %, about 1123 samples.
    const auto voice = processor.Read();
    ASSERT_TRUE(voice);
    // Three blocks go in; the rate change of +15 % shortens them
    EXPECT_NEAR(static_cast<double>(voice->size()), 3 * BlockSamples / 1.15, 0.03 * 3 * BlockSamples);
    EXPECT_FALSE(processor.GetAudioAmplitudeChunks().empty());
    EXPECT_TRUE(processor.Read()) << "reading does not clear";

    processor.Clear();
    EXPECT_FALSE(processor.Read());
    EXPECT_FALSE(processor.DidDetectSound());
}

TEST(SoundProcessor, ARecordingOfSilenceAloneReadsAsNone)
{
    auto owner = ActiveProcessor();
        auto& processor = *owner;
    StartSpeech(processor, 0);
    // Clear drops the start block, so Read has nothing to return.
    processor.Clear();
    EXPECT_FALSE(processor.Read());
}

TEST(SoundProcessor, AnInactiveProcessorIgnoresBlocksAndReadsNone)
{
    SoundProcessor processor(SoundProcessingSettings(6, 15.0f), 15, 0.4f, 3.0f, false);
    // If active, these blocks would start speech at the second one; inactive, none is taken.
    for (int i = 0; i < 7; ++i)
        processor.AddData(Block(32000, 500, 1000));
    EXPECT_FALSE(processor.DidDetectSound());
    EXPECT_FALSE(processor.Read());
}

TEST(SoundProcessor, ResamplingKeepsTheFirstSampleAndScalesTheLength)
{
    std::vector<int16_t> input(44100);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = static_cast<int16_t>(1000 + i % 5000);
    // One second at 44100 Hz becomes exactly 48000 samples, and the first output sample equals the
    // first input.
    const auto shorts = SoundProcessor::ResampleShortBuffer(input, 44100, 48000);
    ASSERT_EQ(shorts.size(), 48000u);
    EXPECT_EQ(shorts.front(), input.front());
    const auto floats = SoundProcessor::ShortToNormalizedFloatArray(input, 44100, 48000);
    ASSERT_EQ(floats.size(), 48000u);
    EXPECT_FLOAT_EQ(floats.front(), 1000 / 32767.0f);

    // Full scale stays within [-1, 1] when resampled
    const std::vector<int16_t> extreme{-32768, -32768, -32768};
    // -32768 / 32767 would fall just below -1, so this checks that the resampled floats do not.
    for (const float f : SoundProcessor::ShortToNormalizedFloatArray(extreme, 22050, 48000))
        EXPECT_GE(f, -1.0f);
}

TEST(SoundProcessor, AmplitudeChunksFollowTheLoudestWellFilledBin)
{
    struct Case {
        int16_t Level;
        size_t Samples;
        int16_t Value;
        std::vector<int32_t> Chunks;
    };
    // Bins are 1024 wide and a chunk reports its bin's lower edge: 5000 lies in bin 4, giving
    // 4096; scaled by 0.3 at level 2000 it becomes 1500, bin 1, giving 1024.
    const Case cases[] = {
        {0, 9600, 5000, {4096, 4096}},    // two chunks of 4800
        {0, 4000, 5000, {4096}},          // one chunk, however short
        {2000, 9600, 5000, {1024, 1024}}, // factor 1 - 0.7 = 0.3
        {5000, 4800, 5000, {1024}},       // the factor stops at 0.3
        {0, 4800, -32768, {31 * 1024}},   // the top bin holds everything louder
        {0, 4800, 1000, {0}},             // all in bin 0
    };
    for (const auto& c : cases) {
        const std::vector<int16_t> samples(c.Samples, c.Value);
        EXPECT_EQ(SoundProcessor::AmplitudeChunks(samples, 4800, c.Level), c.Chunks) << c.Level << " " << c.Samples;
    }
    // Only bins with more than chunk / 50 samples count: 96 loud samples are not enough
    std::vector<int16_t> sparse(4800, 0);
    std::fill_n(sparse.begin(), 96, int16_t{20000});
    EXPECT_EQ(SoundProcessor::AmplitudeChunks(sparse, 4800, 0), std::vector<int32_t>{0});
    // 96 samples are exactly 4800 / 50, not more, so the chunk stays at bin 0; a 97th lifts bin 19
    // (20000 / 1024 ≈ 19.5) over the limit.
    sparse[96] = 20000;
    EXPECT_EQ(SoundProcessor::AmplitudeChunks(sparse, 4800, 0), std::vector<int32_t>{19 * 1024});
}

TEST(SoundProcessor, SpeechAtAnotherRateIsResampledBeforeTheShift)
{
    // Given a microphone at 22050 Hz
    auto owner = ActiveProcessor();
    auto& processor = *owner;
    processor.ChangeSoundProcessingSampleRate(22050);
    // 2205 is one tenth of a second at 22050 Hz.
    ASSERT_EQ(processor.AudioChunkFrameSize(), 2205);
    SetLevel(processor, 0);
    const auto speech = Block(20000, 3000, 500);
    processor.AddData(speech);
    processor.AddData(speech);

    // Then the voice is at 48000 Hz: stretched by 48000 / 22050, shortened by the +15 % rate
    const auto voice = processor.Read();
    ASSERT_TRUE(voice);
    // 2 × 12480 × 48000 / 22050 ≈ 54335 samples at 48000 Hz, then divided by 1.15 ≈ 47248.
    const double expected = 2.0 * BlockSamples * 48000 / 22050 / 1.15;
    EXPECT_NEAR(static_cast<double>(voice->size()), expected, 0.03 * expected);
}

TEST(PitchCorrection, FindF0PrefersTheLongestLagThatRepeatsThePeriod)
{
    // One exact period of 400 Hz at 48000 Hz (120 samples), repeated for half a second
    std::vector<int16_t> period(120);
    for (size_t i = 0; i < period.size(); ++i)
        period[i] = static_cast<int16_t>(10000 * std::sin(2 * std::numbers::pi * static_cast<double>(i) / 120.0));
    // 24000 / 120 = 200, so the tone ends on a whole period, exactly half a second long.
    std::vector<int16_t> tone;
    while (tone.size() < 24000)
        tone.insert(tone.end(), period.begin(), period.end());
    using Veltrix::Core::SoundProcessing::PitchCorrection;
    EXPECT_EQ(PitchCorrection::FindF0(tone, static_cast<int32_t>(tone.size()), 48000), 80);
    // Too short for any lag
    EXPECT_EQ(PitchCorrection::FindF0(tone, 100, 48000), 0);
}
