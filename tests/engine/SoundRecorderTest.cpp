#include "SoundTestSupport.h"

#include "engine/Sound/SoundEffect.h"
#include "engine/Sound/SoundEffectInstance.h"
#include "engine/Sound/SoundRecorder.h"
#include "engine/SoundProcessing/ShortSampleBuffer.h"
#include "engine/SoundProcessing/SoundMixer.h"

using namespace Veltrix::Core::Sound;
using Veltrix::Core::Recording::SoundInfo;
using Veltrix::Core::SoundProcessing::ShortSampleBuffer;
using Veltrix::Core::SoundProcessing::SoundMixer;
using SoundTests::MonoEffect;
using SoundTests::Pcm16;
using SoundTests::Ramp;
using SoundTests::Samples;

namespace {

std::vector<std::int16_t> Track(const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return samples;
}

std::shared_ptr<ShortSampleBuffer> Constant(std::int16_t value, int offset, int length)
{
    return std::make_shared<ShortSampleBuffer>(*Pcm16(std::vector<std::int16_t>(static_cast<std::size_t>(length), value)),
                                               offset, length);
}

} // namespace

TEST(SoundMixer, MixSamples_ApproachesFullScaleWithoutPassingIt)
{
    struct Case {
        std::vector<std::int16_t> Values;
        std::int16_t Mixed;
    };
    const std::vector<Case> cases{
        {{}, 0},
        {{1234}, 1234},
        {{16384, 16384}, 24575},   // 24575.75, truncated
        {{-16384, -16384}, -24576},
        {{16384, -16384}, 0},
        {{32767, 32767}, 32767},
        {{-32768, -32768}, -32768},
        {{32767, 32767, 32767, 32767}, 32767},
        {{30000, 30000, -32768}, -235},   // folded in order: 32533.34 -> 32533, then -32768
        {{0, 500}, 500},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SoundMixer::MixSamples(c.Values), c.Mixed) << "values " << testing::PrintToString(c.Values);
}

TEST(SoundMixer, Process_PlacesBuffersAtTheirOffsets)
{
    std::vector<std::uint8_t> stream;
    SoundMixer mixer(stream);
    mixer.Add(Constant(1000, 10, 20));   // samples 10..29
    mixer.Add(Constant(-500, 25, 10));   // samples 25..34, overlapping five
    mixer.Add(Constant(32767, 40, 5));
    mixer.Add(Constant(32767, 42, 5));   // two at full scale: held there
    mixer.Process();

    const auto track = Track(stream);
    ASSERT_EQ(track.size(), 47u);
    EXPECT_EQ(mixer.TotalDurationInSamples(), 47);
    for (int j = 0; j < 47; ++j) {
        std::int16_t expected = 0;
        if (j >= 10 && j < 25) expected = 1000;
        else if (j >= 25 && j < 30) expected = 500;
        else if (j >= 30 && j < 35) expected = -500;
        else if (j >= 40) expected = 32767;
        EXPECT_EQ(track[static_cast<std::size_t>(j)], expected) << "at " << j;
    }
}

TEST(SoundRecorder, NotesStartAndLengthInSamplesOfEngineFrames)
{
    // Given a 1 s mono sound started at frame 3 of a recording
    SoundRecorder recorder;
    auto instance = MonoEffect(std::vector<std::int16_t>(48000, 100))->CreateInstance();
    recorder.StartRecording();
    for (int i = 0; i < 3; ++i)
        recorder.IncreaseFrame();
    recorder.OnSoundPlayed(instance);
    recorder.OnSoundPlayed(instance);   // already noted
    ASSERT_EQ(recorder.Sounds().size(), 1u);
    EXPECT_EQ(recorder.Sounds()[0].Start, 14400);
    EXPECT_EQ(recorder.Sounds()[0].Duration, -1);

    // When ten frames pass, it has ended at its full length
    for (int i = 0; i < 9; ++i)
        recorder.IncreaseFrame();
    EXPECT_EQ(recorder.Sounds()[0].Duration, -1);
    recorder.IncreaseFrame();
    EXPECT_EQ(recorder.Sounds()[0].Duration, 48000);

    // And the track holds it from 0.3 s on
    recorder.StopRecording();
    const auto track = Track(recorder.GetRecordedSoundBuffer(0));
    ASSERT_EQ(track.size(), 14400u + 48000u);
    EXPECT_EQ(track[14399], 0);
    EXPECT_EQ(track[14400], 100);
    EXPECT_EQ(track.back(), 100);
}

TEST(SoundRecorder, ALeftLoop_IsRebuiltFromTheLoopPassesAndTheRestOfTheData)
{
    // Given a 1.5 s ramp looping from 0.5 s for 0.5 s, its loop left 2.2 s after it started
    const auto ramp = Ramp(72000);
    auto instance = MonoEffect(ramp)->CreateInstance();
    instance->SetLoopStart(0.5f);
    instance->SetLoopDuration(0.5f);
    SoundRecorder recorder;
    recorder.StartRecording();
    recorder.OnSoundPlayed(instance);
    for (int i = 0; i < 22; ++i)
        recorder.IncreaseFrame();
    recorder.OnSoundLoopingStopped(instance);
    while (recorder.Sounds()[0].Duration < 0)
        recorder.IncreaseFrame();

    // Then it lasts until the rest of the data after the loop point has played
    const auto info = recorder.Sounds()[0];
    EXPECT_EQ(info.LoopStopped, 105600);
    EXPECT_EQ(info.Duration, 144000);

    // And reads: data to the loop end, loop passes to 2.2 s, then on from there to the end
    const auto buffer = SoundRecorder::CreateSoundBufferFromInfo(info);
    ASSERT_EQ(buffer->SampleCount(), 144000);
    for (int t = 0; t < 144000; ++t) {
        std::size_t at = 0;
        if (t < 48000) at = static_cast<std::size_t>(t);
        else if (t < 105600) at = 24000 + static_cast<std::size_t>(t - 48000) % 24000;
        else at = 33600 + static_cast<std::size_t>(t - 105600);
        ASSERT_EQ(buffer->SampleAt(t), ramp[at]) << "at " << t;
    }
}

TEST(SoundRecorder, ALeftLoop_EndsWhenTheRestOfTheDataHasPlayed)
{
    // A 1.5 s ramp looping from 1.0 s to 1.5 s (or 0.5 s to 1.0 s), played `framesBefore`
    // frames before the recording starts, its loop left `framesToLeave` frames into the
    // recording: it ends where the reading of the rest of its data ends.
    struct Case {
        const char* name;
        float loopStart;
        int framesBefore;
        int framesToLeave;
        std::int32_t duration;
    };
    const std::vector<Case> cases{
        // stands at 0.7 s when left, after two full passes and part of a third
        {"left in its third pass", 0.5f, 0, 22, 144000},
        // never went round: it plays straight on to the end of the data
        {"left in its first pass", 0.5f, 0, 8, 72000},
        {"left just at the loop's end", 0.5f, 0, 10, 72000},
        // joined 0.2 s into its first pass (at 1.2 s), left 0.5 s later at 1.2 s again
        {"joined the recording while looping", 1.0f, 12, 5, 38400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundRecorder recorder;
        auto instance = MonoEffect(Ramp(72000))->CreateInstance();
        instance->SetLoopStart(c.loopStart);
        instance->SetLoopDuration(0.5f);
        recorder.OnSoundPlayed(instance);
        for (int i = 0; i < c.framesBefore; ++i)
            recorder.IncreaseFrame();
        recorder.StartRecording();
        recorder.OnSoundPlayed(instance);
        for (int i = 0; i < c.framesToLeave; ++i)
            recorder.IncreaseFrame();
        recorder.OnSoundLoopingStopped(instance);
        int frames = 0;
        while (recorder.Sounds()[0].Duration < 0 && frames++ < 100)
            recorder.IncreaseFrame();

        const auto info = recorder.Sounds()[0];
        EXPECT_EQ(info.Duration, c.duration);
        // The buffer built from the note ends with the last sample of the data
        const auto buffer = SoundRecorder::CreateSoundBufferFromInfo(info);
        ASSERT_EQ(buffer->SampleCount(), c.duration);
        EXPECT_EQ(buffer->SampleAt(c.duration - 1), Ramp(72000).back());
    }
}

TEST(SoundRecorder, ALoopReadFromPastItsEnd_PlaysOutAndEnds)
{
    // A looping sound whose reading starts beyond its loop: it plays to the data's end
    const auto ramp = Ramp(48000);
    SoundInfo info;
    info.Effect = MonoEffect(ramp);
    info.LoopStart = 4800;
    info.LoopDuration = 4800;
    info.PlayStart = 30000;
    info.Duration = 24000;

    const auto buffer = SoundRecorder::CreateSoundBufferFromInfo(info);

    ASSERT_EQ(buffer->SampleCount(), 24000);
    for (int t = 0; t < 18000; ++t)
        ASSERT_EQ(buffer->SampleAt(t), ramp[30000 + static_cast<std::size_t>(t)]) << "at " << t;
    for (int t = 18000; t < 24000; ++t)
        ASSERT_EQ(buffer->SampleAt(t), 0) << "at " << t;
}

TEST(SoundRecorder, StartRecording_JoinsPlayingSoundsWhereTheyAre)
{
    // A plain sound 0.5 s in and a looping one 1.2 s in when the recording starts
    SoundRecorder recorder;
    auto plain = MonoEffect(Ramp(48000))->CreateInstance();
    auto looping = MonoEffect(Ramp(72000))->CreateInstance();
    looping->SetLoopStart(1.0f);
    looping->SetLoopDuration(0.5f);
    recorder.OnSoundPlayed(looping);
    for (int i = 0; i < 7; ++i)
        recorder.IncreaseFrame();
    recorder.OnSoundPlayed(plain);
    for (int i = 0; i < 5; ++i)
        recorder.IncreaseFrame();

    recorder.StartRecording();

    const auto sounds = recorder.Sounds();
    ASSERT_EQ(sounds.size(), 2u);
    for (const auto& info : sounds) {
        EXPECT_EQ(info.Start, 0);
        if (info.LoopDuration == 0)
            EXPECT_EQ(info.PlayStart, 24000);
        else
            EXPECT_EQ(info.PlayStart, 57600);   // 1.2 s in: 0.2 s into its first loop pass
    }
}

TEST(SoundRecorder, GetRecordedSoundBuffer_CutsOrPadsToTheClipLength)
{
    SoundRecorder recorder;
    recorder.StartRecording();
    auto tenSeconds = MonoEffect(std::vector<std::int16_t>(480000, 7))->CreateInstance();
    recorder.OnSoundPlayed(tenSeconds);
    recorder.StopRecording();

    const auto padded = Track(recorder.GetRecordedSoundBuffer(12.0f));
    ASSERT_EQ(padded.size(), 576000u);
    EXPECT_EQ(padded[479999], 7);
    EXPECT_TRUE(std::all_of(padded.begin() + 480000, padded.end(), [](std::int16_t s) { return s == 0; }));
    EXPECT_EQ(recorder.GetRecordedSoundBuffer(2.5f).size(), 240000u);

    SoundRecorder silent;
    silent.StartRecording();
    silent.StopRecording();
    EXPECT_TRUE(silent.GetRecordedSoundBuffer(12.0f).empty());
}
