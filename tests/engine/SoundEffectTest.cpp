#include "SoundTestSupport.h"

#include "engine/Sound/SoundEffect.h"
#include "engine/Sound/SoundEffectInstance.h"
#include "runtime/Exceptions.h"
#include "tests/support/ThreadState.h"

#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

using namespace Veltrix::Core::Sound;
using SoundTests::LoopbackSoundTest;
using SoundTests::MonoEffect;
using SoundTests::Pcm16;
using SoundTests::Ramp;
using SoundTests::Samples;

namespace {

// A voice that starts inside a sound is faded in over the first block the engine mixes
// (no click); tests render such a start in a short block of its own and skip it.
constexpr std::size_t FadeIn = 64;

struct EventCounts {
    int Play = 0;
    int Stop = 0;
    int LoopStop = 0;

    void Watch(SoundEffectInstance& instance)
    {
        instance.OnPlay.connect([this](SoundEffectInstance&) { ++Play; });
        instance.OnStop.connect([this](SoundEffectInstance&) { ++Stop; });
        instance.OnLoopStop.connect([this](SoundEffectInstance&) { ++LoopStop; });
    }
};

} // namespace

TEST_F(LoopbackSoundTest, Play_RendersTheSamplesAtTheVolume_ThenStopsOnce)
{
    // Given a 2000-sample ramp played at half volume
    const auto samples = Samples(2000, [](std::size_t i) { return static_cast<std::int16_t>(i * 8); });
    auto instance = MonoEffect(samples)->CreateInstance();
    EventCounts events;
    events.Watch(*instance);
    instance->SetVolume(0.5f);

    // When it plays, and is asked to play again while playing
    ASSERT_TRUE(instance->Play());
    EXPECT_FALSE(instance->Play());
    const auto out = Render(2400);

    // Then the output is the ramp at half level, silence after it, and one play and one stop
    for (std::size_t i = 0; i < samples.size(); ++i)
        ASSERT_EQ(out[i], samples[i] / 2) << "at " << i;
    for (std::size_t i = samples.size(); i < out.size(); ++i)
        ASSERT_EQ(out[i], 0) << "at " << i;
    EXPECT_EQ(events.Play, 1);
    EXPECT_EQ(events.Stop, 1);
    EXPECT_FALSE(instance->IsPlaying());
}

TEST_F(LoopbackSoundTest, TwoSounds_AddUpInTheOutput)
{
    auto low = MonoEffect(Samples(1000, [](std::size_t) { return std::int16_t{1000}; }))->CreateInstance();
    auto ramp = MonoEffect(Samples(500, [](std::size_t i) { return static_cast<std::int16_t>(i); }))->CreateInstance();
    ramp->SetVolume(2.0f);

    low->Play();
    ramp->Play();
    const auto out = Render(1200);

    for (std::size_t i = 0; i < 500; ++i)
        ASSERT_EQ(out[i], 1000 + 2 * static_cast<int>(i)) << "at " << i;
    for (std::size_t i = 500; i < 1000; ++i)
        ASSERT_EQ(out[i], 1000) << "at " << i;
    EXPECT_EQ(out[1000], 0);
}

TEST_F(LoopbackSoundTest, Stop_SilencesAtOnce_AndTheVoiceServesAnotherSound100msLater)
{
    // Given two effects of one format, the first playing
    auto first = MonoEffect(Samples(48000, [](std::size_t) { return std::int16_t{3000}; }))->CreateInstance();
    const auto ramp = Ramp(4800);
    auto second = MonoEffect(ramp);
    EventCounts events;
    events.Watch(*first);
    first->Play();
    Render(480);
    const auto firstVoice = SoundVoicePoolTestAccess::Voice(*first);

    // When it stops, it goes silent and reports one stop
    first->Stop();
    first->Stop();
    EXPECT_EQ(events.Stop, 1);
    EXPECT_FALSE(first->IsPlaying());
    EXPECT_EQ(Render(480), std::vector<int>(480, 0));

    // Within 100 ms another sound of the format gets a new voice
    Advance(std::chrono::milliseconds(99));
    auto early = second->CreateInstance();
    early->Play();
    EXPECT_NE(SoundVoicePoolTestAccess::Voice(*early), firstVoice);
    early->Stop();

    // After 100 ms the stopped voice waits in the pool and the next play takes it, from
    // the oldest, playing the new sound from its start
    Advance(std::chrono::milliseconds(1));
    const auto format = second->Format();
    EXPECT_EQ(SoundVoicePoolTestAccess::IdleVoices(format), 1u);
    auto reused = second->CreateInstance();
    reused->Play();
    EXPECT_EQ(SoundVoicePoolTestAccess::Voice(*reused), firstVoice);
    const auto out = Render(4800);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ASSERT_EQ(out[i], ramp[i]) << "at " << i;
}

TEST_F(LoopbackSoundTest, Loop_RepeatsUntilLeft_ThenTheRestPlaysOut)
{
    // Given a 1.5 s ramp that loops from 1 s for 0.5 s
    const auto ramp = Ramp(72000);
    auto instance = MonoEffect(ramp)->CreateInstance();
    EventCounts events;
    events.Watch(*instance);
    instance->SetLoopStart(1.0f);
    instance->SetLoopDuration(0.5f);
    ASSERT_TRUE(instance->Play());
    EXPECT_TRUE(instance->IsLooping());

    // When 2.2 s have played
    const auto out = Render(105600);

    // Then the data ran to the loop end, went round it twice more and stands 0.2 s into it
    for (std::size_t t = 0; t < out.size(); ++t) {
        const std::size_t at = t < 72000 ? t : 48000 + (t - 48000) % 24000;
        ASSERT_EQ(out[t], ramp[at]) << "at " << t;
    }
    EXPECT_FLOAT_EQ(instance->Position(), 1.2f);
    EXPECT_FLOAT_EQ(instance->PlayedDuration(), 2.2f);
    EXPECT_EQ(events.Stop, 0);

    // When the loop is left, the rest of the sound after the loop point plays out
    instance->StopLooping();
    EXPECT_EQ(events.LoopStop, 1);
    const auto rest = Render(48000);
    for (std::size_t t = 0; t < 72000 - 57600; ++t)
        ASSERT_EQ(rest[t], ramp[57600 + t]) << "at " << t;
    EXPECT_EQ(rest[72000 - 57600], 0);
    EXPECT_EQ(events.Stop, 1);
    EXPECT_FALSE(instance->IsPlaying());
}

TEST_F(LoopbackSoundTest, LoopAndPlayRanges_AreCutToTheSound)
{
    // A 1.5 s mono sound at 48000 Hz
    auto effect = MonoEffect(std::vector<std::int16_t>(72000));
    auto instance = effect->CreateInstance();

    instance->SetLoopStart(2.0f);   // beyond the end: the end
    EXPECT_FLOAT_EQ(instance->LoopStart(), 1.5f);
    instance->SetLoopDuration(1.0f);   // nothing left to loop
    EXPECT_FLOAT_EQ(instance->LoopDuration(), 0.0f);

    instance->SetLoopStart(0.5f);
    instance->SetLoopDuration(-1.0f);   // to the end
    EXPECT_FLOAT_EQ(instance->LoopDuration(), 1.0f);

    instance->SetPlayStart(1.0f);
    instance->SetPlayDuration(2.0f);
    EXPECT_FLOAT_EQ(instance->PlayDuration(), 0.5f);

    EXPECT_FLOAT_EQ(instance->PlayedDuration(), -1.0f);
    EXPECT_FLOAT_EQ(instance->Position(), 0.0f);
}

TEST_F(LoopbackSoundTest, SoundsThatCannotPlay_LeaveTheirInstanceIdle)
{
    // An effect disposed after its instance was made: no samples to submit
    auto effect = MonoEffect(Ramp(100));
    auto orphan = effect->CreateInstance();
    effect->Dispose();
    EXPECT_THROW(orphan->Play(), Runtime::InvalidOperationException);   // "Sound instance has no SoundEffect"
    EXPECT_FALSE(orphan->IsPlaying());
    EXPECT_THROW(effect->CreateInstance(), Runtime::InvalidOperationException);
    EXPECT_THROW(effect->Play(1.0f), Runtime::InvalidOperationException);

    // A format the engine cannot play (24-bit)
    auto wide = SoundEffect::Create(Pcm16(std::vector<std::int16_t>(300)), 48000, 1, 24)->CreateInstance();
    EXPECT_THROW(wide->Play(), Runtime::PlatformException);
    EXPECT_FALSE(wide->IsPlaying());

    // An instance without an effect
    auto disposed = MonoEffect(Ramp(100))->CreateInstance();
    disposed->Dispose();
    try {
        disposed->Play();
        FAIL() << "played without an effect";
    } catch (const Runtime::InvalidOperationException& e) {
        EXPECT_STREQ(e.what(), "Invalid state, SoundEffectInstance has no soundeffect");
    }
    EXPECT_FALSE(disposed->IsPlaying());

    // A sound that failed plays once it can: the engine still works
    auto fine = MonoEffect(Samples(10, [](std::size_t) { return std::int16_t{77}; }))->CreateInstance();
    EXPECT_TRUE(fine->Play());
    EXPECT_EQ(Render(20)[0], 77);
    EXPECT_FALSE(fine->IsPlaying());
}

TEST_F(LoopbackSoundTest, FireAndForget_PlaysToItsEnd)
{
    MonoEffect(Samples(100, [](std::size_t) { return std::int16_t{500}; }))->Play(0.5f);
    const auto out = Render(200);
    EXPECT_EQ(out[0], 250);
    EXPECT_EQ(out[99], 250);
    EXPECT_EQ(out[100], 0);
}

TEST(SoundEffect, Create_ReadsAFileOncePerPath_AndAgainAfterDispose)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("tone.wav").toStdString();
    // A chunk of odd size before the data, padded as RIFF wants
    SoundTests::WriteFile(path, SoundTests::WaveBytes(Ramp(480), 48000, 1, 16, {{"LIST", {1, 2, 3}}}));

    auto first = SoundEffect::Create(path);
    EXPECT_EQ(SoundEffect::Create(path), first);
    EXPECT_EQ(first->AudioSamples(), 480);
    EXPECT_EQ(first->Format(), Runtime::Audio::WaveFormat::Pcm(48000, 1, 16));
    EXPECT_EQ(first->ToString(), "SoundEffect data:" + path + ", length:480");
    EXPECT_EQ(SoundEffect::Create(Pcm16(Ramp(4)), 48000, 1, 16)->ToString(), "SoundEffect data:byteData, length:4");

    first->Dispose();
    EXPECT_TRUE(first->IsDisposed());
    auto again = SoundEffect::Create(path);
    EXPECT_NE(again, first);
    EXPECT_EQ(again->AudioSamples(), 480);
}

TEST(SoundEffect, Create_RefusesMissingAndDamagedFiles_WithoutCaching)
{
    QTemporaryDir dir;
    const std::string missing = dir.filePath("missing.wav").toStdString();
    try {
        SoundEffect::Create(missing);
        FAIL() << "loaded a missing file";
    } catch (const Runtime::PlatformException& e) {
        EXPECT_EQ(e.HResult(), Runtime::HResults::FileNotFound);
    }

    const std::string damaged = dir.filePath("damaged.wav").toStdString();
    SoundTests::WriteFile(damaged, {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'});
    try {
        SoundEffect::Create(damaged);
        FAIL() << "loaded a damaged file";
    } catch (const Runtime::PlatformException& e) {
        EXPECT_EQ(e.HResult(), Runtime::HResults::InvalidData);
        EXPECT_NE(std::string(e.what()).find(damaged + ": RIFF WAVE:"), std::string::npos) << e.what();
    }

    // Once the file is there, it loads: nothing was cached
    SoundTests::WriteFile(missing, SoundTests::WaveBytes(Ramp(10)));
    EXPECT_EQ(SoundEffect::Create(missing)->AudioSamples(), 10);

    // Package paths stay inside the package
    EXPECT_THROW(SoundEffect::Create("./Assets/../../etc/passwd"), Runtime::ArgumentException);
}

TEST_F(LoopbackSoundTest, PauseAndResume_GoOnFromWhereTheSoundWasPaused)
{
    // Given a ramp of 0.2 s playing, its events counted
    const auto ramp = Ramp(9600);
    auto instance = MonoEffect(ramp)->CreateInstance();
    int plays = 0, pauses = 0, resumes = 0, stops = 0;
    instance->OnPlay.connect([&](SoundEffectInstance&) { ++plays; });
    instance->OnPause.connect([&](SoundEffectInstance&) { ++pauses; });
    instance->OnResume.connect([&](SoundEffectInstance&) { ++resumes; });
    instance->OnStop.connect([&](SoundEffectInstance&) { ++stops; });
    EXPECT_FALSE(instance->Resume());   // nothing to resume yet
    ASSERT_TRUE(instance->Play());
    Render(1000);

    // When it is paused, the output goes silent at once
    instance->Pause();
    EXPECT_FALSE(instance->IsPlaying());
    EXPECT_EQ(Render(500), std::vector<int>(500, 0));
    EXPECT_EQ(pauses, 1);

    // When it resumes, it goes on from sample 1000 to its end, then stops once
    ASSERT_TRUE(instance->Resume());
    EXPECT_FALSE(instance->Resume());   // already playing
    EXPECT_TRUE(instance->IsPlaying());
    Render(FadeIn);
    const auto out = Render(9000);
    for (std::size_t t = 0; t < 8600 - FadeIn; ++t)
        ASSERT_EQ(out[t], ramp[1000 + FadeIn + t]) << "at " << t;
    EXPECT_EQ(out[8600 - FadeIn], 0);
    EXPECT_EQ(resumes, 1);
    EXPECT_EQ(plays, 1);
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(instance->Resume());   // it ended: nothing left to resume

    // And a later Play starts from the beginning again
    ASSERT_TRUE(instance->Play());
    EXPECT_EQ(Render(10)[5], ramp[5]);
    instance->Stop();
}

TEST_F(LoopbackSoundTest, PauseAndResume_KeepALoopOnlyWhileItIsNotLeft)
{
    // Given a 1.5 s ramp that loops from 1 s for 0.5 s, 0.25 s into its second pass
    const auto ramp = Ramp(72000);
    auto instance = MonoEffect(ramp)->CreateInstance();
    instance->SetLoopStart(1.0f);
    instance->SetLoopDuration(0.5f);
    ASSERT_TRUE(instance->Play());
    Render(84000);

    // When it is paused and resumed, it goes on round the loop from there
    instance->Pause();
    ASSERT_TRUE(instance->Resume());
    EXPECT_TRUE(instance->IsLooping());
    Render(FadeIn);
    const auto looped = Render(24000);
    for (std::size_t t = 0; t < looped.size(); ++t)
        ASSERT_EQ(looped[t], ramp[48000 + (60000 - 48000 + FadeIn + t) % 24000]) << "at " << t;

    // When the loop is left and the sound paused and resumed before its end, it plays out
    // to the end of the data and stops instead of going back into the loop
    instance->StopLooping();
    Render(6000 - FadeIn);   // now at 66000
    instance->Pause();
    ASSERT_TRUE(instance->Resume());
    EXPECT_FALSE(instance->IsLooping());
    Render(FadeIn);
    const auto rest = Render(7000);
    for (std::size_t t = 0; t < 6000 - FadeIn; ++t)
        ASSERT_EQ(rest[t], ramp[66000 + FadeIn + t]) << "at " << t;
    EXPECT_EQ(rest[6000 - FadeIn], 0);
    EXPECT_FALSE(instance->IsPlaying());
}

TEST_F(LoopbackSoundTest, OnStop_ComesWhileTheInstanceStillPlays)
{
    // What a handler of OnStop sees of the instance and of the output.
    struct Seen {
        bool playing = false;
        float played = 0;
        int sounding = 0;
    };
    const auto constant = Samples(48000, [](std::size_t) { return std::int16_t{1200}; });

    // When Stop is called, handlers hear it before the sound is silenced: the voice still
    // plays, and a handler that stops the instance again changes nothing
    auto stopped = MonoEffect(constant)->CreateInstance();
    std::vector<Seen> onStop;
    stopped->OnStop.connect([&](SoundEffectInstance& instance) {
        onStop.push_back({instance.IsPlaying(), instance.PlayedDuration(), Render(10)[9]});
        instance.Stop();
    });
    stopped->Play();
    Render(480);
    stopped->Stop();
    ASSERT_EQ(onStop.size(), 1u);
    EXPECT_TRUE(onStop[0].playing);
    EXPECT_FLOAT_EQ(onStop[0].played, 0.01f);
    EXPECT_EQ(onStop[0].sounding, 1200);
    EXPECT_FALSE(stopped->IsPlaying());
    EXPECT_EQ(Render(10), std::vector<int>(10, 0));

    // When the sound ends by itself, its voice is already given back, but the instance
    // still reads as playing while the handlers run
    auto ended = MonoEffect(Samples(100, [](std::size_t) { return std::int16_t{1}; }))->CreateInstance();
    std::vector<Seen> onEnd;
    ended->OnStop.connect([&](SoundEffectInstance& instance) { onEnd.push_back({instance.IsPlaying(), instance.PlayedDuration(), 0}); });
    ended->Play();
    Render(200);
    ASSERT_EQ(onEnd.size(), 1u);
    EXPECT_TRUE(onEnd[0].playing);
    EXPECT_FLOAT_EQ(onEnd[0].played, -1.0f);
    EXPECT_FALSE(ended->IsPlaying());
}

TEST_F(LoopbackSoundTest, Stop_WhileTheEndIsHandledOnTheAudioThread_RaisesOnStopOnce)
{
    if (const std::string missing = TestSupport::SyscallStateMissing(); !missing.empty())
        GTEST_SKIP() << missing;
    // Given a short sound that ends on another thread while this thread is inside an
    // operation of the instance
    auto instance = MonoEffect(Samples(100, [](std::size_t) { return std::int16_t{1}; }))->CreateInstance();
    std::atomic<int> stops = 0;
    instance->OnStop.connect([&](SoundEffectInstance&) { ++stops; });
    instance->Play();
    std::thread audio;
    {
        const auto operation = SoundVoicePoolTestAccess::LockOperations(*instance);
        std::promise<std::string> audioId;
        audio = std::thread([this, &audioId] {
            audioId.set_value(TestSupport::CurrentThreadId());
            Render(200);
        });
        // The end goes as far as it can without the instance's lock: the audio thread waits
        // for that lock (not any other, such as the allocator's), and must not get as far as
        // giving the voice back
        const std::string id = audioId.get_future().get();
        const auto waiting = [&] { return TestSupport::WaitsForLock(id, operation.mutex()); };
        const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!waiting() && std::chrono::steady_clock::now() < guard)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_TRUE(waiting()) << "the audio thread does not wait for the instance's lock";
        EXPECT_TRUE(SoundVoicePoolTestAccess::Voice(*instance)) << "the voice was given back without the instance's lock";

        // When the instance is stopped meanwhile
        instance->Stop();
    }
    audio.join();

    // Then the stop is reported exactly once, and the instance is stopped
    EXPECT_EQ(stops.load(), 1);
    EXPECT_FALSE(instance->IsPlaying());
}
