// Sound effects through the real output path: OpenAL's pulse backend playing into the
// null sink of a private PulseAudio daemon, whose monitor is recorded.

#include "engine/Sound/SoundEffect.h"
#include "engine/Sound/SoundEffectInstance.h"
#include "engine/Sound/SoundManager.h"
#include "runtime/audio/AudioEngine.h"
#include "runtime/audio/SourceVoice.h"
#include "runtime/audio/internal/AudioDevice.h"
#include "tests/engine/SoundTestSupport.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/PulseAudioDaemon.h"
#include "tests/support/ScopedEnvironment.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <mutex>
#include <numbers>
#include <thread>
#include <string>
#include <vector>

using namespace Veltrix::Core::Sound;

namespace {

// Whether `done` comes true within `within`, asked every `step`: real playback and the sound
// server take real time.
bool Eventually(const std::function<bool()>& done, std::chrono::milliseconds within, std::chrono::milliseconds step)
{
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(step);
    }
    return true;
}

// A new output engine for the next test: the pool's voices of an earlier one play on its
// device (which had its own daemon), not on this one.
void FreshOutput()
{
    SoundManager::SetInstance(nullptr);
    SoundVoicePoolTestAccess::Clear();
}

// A tone of 1 kHz at half scale, mono at 48 kHz.
std::shared_ptr<SoundEffectInstance> Tone(double seconds)
{
    const auto frames = static_cast<std::size_t>(seconds * 48000);
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        const auto v = static_cast<std::int16_t>(16384 * std::sin(2 * std::numbers::pi * 1000.0 * static_cast<double>(i) / 48000.0));
        (*bytes)[2 * i] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) & 0xFF);
        (*bytes)[2 * i + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8);
    }
    return SoundEffect::Create(bytes, 48000, 1, 16)->CreateInstance();
}

// Plays `instance` and waits (real playback takes real time) for the end the engine
// reports; false when it did not end within 20 s.
bool PlayToItsEnd(SoundEffectInstance& instance)
{
    std::atomic<bool> stopped = false;
    const boost::signals2::scoped_connection connection = instance.OnStop.connect([&](SoundEffectInstance&) { stopped = true; });
    if (!instance.Play())
        return false;
    return Eventually([&] { return stopped.load(); }, std::chrono::seconds(20), std::chrono::milliseconds(20));
}

std::vector<std::int16_t> Samples(const std::vector<std::uint8_t>& recorded)
{
    std::vector<std::int16_t> samples(recorded.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(recorded[2 * i] | (recorded[2 * i + 1] << 8));
    return samples;
}

std::size_t LoudSamples(const std::vector<std::int16_t>& samples)
{
    return static_cast<std::size_t>(std::count_if(samples.begin(), samples.end(), [](std::int16_t s) { return std::abs(s) > 4000; }));
}

// Whether the app's stream on the daemon is corked, that is its output rests; waits up to
// `within` for it.
bool OutputRests(const TestSupport::PulseAudioDaemon& daemon, std::chrono::milliseconds within)
{
    const auto corked = [&daemon] {
        const std::string streams = daemon.Pactl({"list", "sink-inputs"});
        return streams.find("Corked: yes") != std::string::npos && streams.find("Corked: no") == std::string::npos;
    };
    return Eventually(corked, within, std::chrono::milliseconds(100));
}

// Whether the app has a stream on the daemon, that is its output is open there; waits up
// to `within` for it.
bool OutputOpenOn(const TestSupport::PulseAudioDaemon& daemon, std::chrono::milliseconds within)
{
    return Eventually([&daemon] { return !daemon.Pactl({"list", "short", "sink-inputs"}).empty(); }, within,
                      std::chrono::milliseconds(100));
}

// How many attempts to open the output again have failed: each says so in a line of the log.
std::size_t FailedReopens(const TestSupport::CapturedLog& log)
{
    const std::string text = log.Text();
    const std::string line = "No sound output could be opened again";
    std::size_t count = 0;
    for (auto at = text.find(line); at != std::string::npos; at = text.find(line, at + line.size()))
        ++count;
    return count;
}

// Waits, up to `within`, until `count` attempts in all to open the output again have failed.
bool FailedReopensReach(const TestSupport::CapturedLog& log, std::size_t count, std::chrono::milliseconds within)
{
    return Eventually([&log, count] { return FailedReopens(log) >= count; }, within, std::chrono::milliseconds(50));
}

// Whether a tone has arrived in the recording to its end: loud samples, then 100 ms of
// quiet after the last of them.
bool HeardToItsEnd(const std::vector<std::int16_t>& samples)
{
    const auto last = std::find_if(samples.rbegin(), samples.rend(), [](std::int16_t s) { return std::abs(s) > 4000; });
    return last != samples.rend() && last - samples.rbegin() >= 4800;
}

// Waits, up to `within`, until what plays on the output has arrived in the recording to its
// end (the monitor lags behind what the engine reports played).
void WaitUntilHeardToItsEnd(const TestSupport::PulseAudioDaemon& daemon, std::chrono::milliseconds within)
{
    Eventually([&daemon] { return HeardToItsEnd(Samples(daemon.RecordedOutput())); }, within, std::chrono::milliseconds(20));
}

// How much of a 0.6 s tone played now is heard on the output.
std::size_t LoudSamplesOfATone(TestSupport::PulseAudioDaemon& daemon)
{
    daemon.StartRecordingOutput();
    const bool ended = PlayToItsEnd(*Tone(0.6));
    WaitUntilHeardToItsEnd(daemon, std::chrono::seconds(3));
    const auto samples = Samples(daemon.StopRecordingOutput());
    EXPECT_TRUE(ended);
    return LoudSamples(samples);
}

} // namespace

TEST(SoundOutput, AnEffectReachesThePulseAudioOutput)
{
    // Given a private daemon and the app's output engine on it
    TestSupport::PulseAudioDaemon daemon;
    FreshOutput();
    auto instance = Tone(0.6);

    // When it plays while the sink's monitor is recorded
    daemon.StartRecordingOutput();
    const bool ended = PlayToItsEnd(*instance);
    WaitUntilHeardToItsEnd(daemon, std::chrono::seconds(3));
    const auto samples = Samples(daemon.StopRecordingOutput());
    FreshOutput();

    // Then it ended, and a loud 1 kHz tone arrived: about 2000 zero crossings per second
    ASSERT_TRUE(ended);
    std::size_t crossings = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if ((samples[i - 1] < 0) != (samples[i] < 0) && std::abs(samples[i] - samples[i - 1]) > 2000)
            ++crossings;
    }
    EXPECT_GT(LoudSamples(samples), 9600u) << "recorded " << samples.size() << " samples";
    EXPECT_NEAR(static_cast<double>(crossings), 1200.0, 250.0);
}

TEST(SoundOutput, TheOutputComesBackAfterTheServerRestarts)
{
    // Given the output engine playing on a daemon, its output changes followed
    TestSupport::PulseAudioDaemon daemon;
    FreshOutput();
    const auto engine = SoundManager::Instance()->XAudio();
    std::mutex mutex;
    std::vector<bool> changes;
    const boost::signals2::scoped_connection watched = engine->OutputChanged.connect([&](bool hasOutput) {
        std::lock_guard lock(mutex);
        changes.push_back(hasOutput);
    });
    ASSERT_TRUE(engine->HasOutput());
    ASSERT_TRUE(PlayToItsEnd(*Tone(0.1)));

    // When the server is killed and started again
    daemon.Restart();
    daemon.StartRecordingOutput();

    // Then, once the engine has noticed (within a few checks), what plays is heard again;
    // sounds played meanwhile still end
    bool heard = false;
    for (int attempt = 0; attempt < 10 && !heard; ++attempt) {
        ASSERT_TRUE(PlayToItsEnd(*Tone(0.3)));
        WaitUntilHeardToItsEnd(daemon, std::chrono::seconds(1));
        heard = LoudSamples(Samples(daemon.RecordedOutput())) > 4800;
    }
    daemon.StopRecordingOutput();
    EXPECT_TRUE(heard) << "nothing was heard after the server restarted";
    // And the engine said once that the output was lost and once that it was back
    EXPECT_TRUE(engine->HasOutput());
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(changes, (std::vector<bool>{false, true}));
    }
    FreshOutput();
}

TEST(SoundOutput, VoicesMadeWhileTheOutputIsReplaced_MoveWithIt)
{
    // Given an output engine on a daemon, and a thread that keeps making voices and giving
    // each a buffer, as the app does while it plays
    TestSupport::PulseAudioDaemon daemon;
    auto engine = Runtime::Audio::AudioEngine::Create(2, 48000);
    const auto format = Runtime::Audio::WaveFormat::Pcm(48000, 1, 16);
    Runtime::Audio::AudioBuffer buffer;
    buffer.Data = std::make_shared<const std::vector<std::uint8_t>>(960, std::uint8_t{0});
    std::atomic<bool> stop = false;
    std::atomic<int> made = 0;
    std::vector<std::string> failures;
    std::thread maker([&] {
        while (!stop) {
            try {
                engine->CreateSourceVoice(format)->SubmitSourceBuffer(buffer);
                ++made;
            } catch (const std::exception& e) {
                if (failures.size() < 5)
                    failures.emplace_back(e.what());
            }
        }
    });

    // When the server restarts a few times, and each time the engine moves to the new output
    int moves = 0;
    for (int restart = 0; restart < 3; ++restart) {
        daemon.Restart();
        moves += OutputOpenOn(daemon, std::chrono::seconds(10)) ? 1 : 0;
        // Voices made on the new output too
        const int madeBefore = made;
        Eventually([&] { return made >= madeBefore + 20; }, std::chrono::seconds(5), std::chrono::milliseconds(10));
    }
    stop = true;
    maker.join();

    // Then every voice made meanwhile took its buffer: none kept a source of the old output
    EXPECT_EQ(moves, 3);
    EXPECT_GT(made, 0);
    EXPECT_TRUE(failures.empty()) << failures.front();
}

TEST(SoundOutput, AnOutputThatPlayedNothingForAWhile_RestsAndWakesForTheNextEffect)
{
    // Given the output engine on a daemon, which has just played an effect
    TestSupport::PulseAudioDaemon daemon;
    FreshOutput();
    ASSERT_TRUE(PlayToItsEnd(*Tone(0.1)));
    EXPECT_FALSE(OutputRests(daemon, std::chrono::milliseconds(0))) << "rested while the effect played out";

    // When nothing plays for a while, then its stream rests (the server asks nothing of it)
    ASSERT_TRUE(OutputRests(daemon, std::chrono::seconds(5)));

    // And an effect played then is heard in full, twice in a row
    EXPECT_GT(LoudSamplesOfATone(daemon), 9600u);
    EXPECT_GT(LoudSamplesOfATone(daemon), 9600u);
    FreshOutput();
}

TEST(SoundOutput, AnOutputThatRests_ComesBackAfterTheServerRestarts)
{
    // Given the output engine resting on a daemon
    TestSupport::PulseAudioDaemon daemon;
    FreshOutput();
    ASSERT_TRUE(PlayToItsEnd(*Tone(0.1)));
    ASSERT_TRUE(OutputRests(daemon, std::chrono::seconds(5)));

    // When the server restarts, then what plays once the engine has noticed is heard
    daemon.Restart();
    bool heard = false;
    for (int attempt = 0; attempt < 10 && !heard; ++attempt)
        heard = LoudSamplesOfATone(daemon) > 9600;
    FreshOutput();
    EXPECT_TRUE(heard) << "nothing was heard after the server restarted";
}

TEST(SoundOutput, AnOutputGoneForSeveralAttempts_ComesBackAndALaterLossIsRetriedPromptly)
{
    // Given the output engine on a daemon that stays away until two attempts to reopen the
    // output have failed, each waiting longer before the next
    const QTemporaryDir data;
    const TestSupport::CapturedLog log(TestSupport::CapturedLog::Logger::LogLevel::DEBUG, data.path().toStdString());
    TestSupport::PulseAudioDaemon daemon;
    FreshOutput();
    ASSERT_TRUE(PlayToItsEnd(*Tone(0.1)));
    daemon.Kill();
    ASSERT_TRUE(FailedReopensReach(log, 2, std::chrono::seconds(20))) << log.Text();

    // When the server comes back, then a later attempt opens the output on it
    daemon.Restart();
    EXPECT_TRUE(OutputOpenOn(daemon, Runtime::Audio::Internal::AudioDevice::MaxRetryInterval / 3));

    // And after the next loss, once its first attempt has failed too, the waits start short
    // again: the output is back a moment after the server (a grown wait would take many
    // seconds)
    const std::size_t failedBefore = FailedReopens(log);
    daemon.Kill();
    ASSERT_TRUE(FailedReopensReach(log, failedBefore + 1, std::chrono::seconds(20))) << log.Text();
    daemon.Restart();
    EXPECT_TRUE(OutputOpenOn(daemon, std::chrono::seconds(5)));
    EXPECT_GT(LoudSamplesOfATone(daemon), 9600u);
    FreshOutput();
}

// OpenAL's pulse backend stays off for the rest of a process that starts it with no server,
// so this case runs in a process of its own (GoogleTest's death-test child, started afresh
// from the program): the cases around it keep the backend in any order.
TEST(SoundOutput, WithoutAServer_EffectsPlaySilentlyAndEnd)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // Given no sound server at all
            const TestSupport::ScopedEnvironment noServer("PULSE_SERVER", "unix:/nonexistent/mimblet-no-server");
            FreshOutput();

            // When the engine is made and an effect plays, then both work and the effect
            // ends in its time
            const auto started = std::chrono::steady_clock::now();
            try {
                SoundManager::Instance();
            } catch (const std::exception& e) {
                std::cerr << "making the engine threw: " << e.what() << std::endl;
                std::_Exit(1);
            }
            if (SoundManager::Instance()->XAudio()->HasOutput()) {
                std::cerr << "the engine says it has an output" << std::endl;
                std::_Exit(1);
            }
            if (!PlayToItsEnd(*Tone(0.3))) {
                std::cerr << "the effect did not end" << std::endl;
                std::_Exit(1);
            }
            if (std::chrono::steady_clock::now() - started < std::chrono::milliseconds(250)) {
                std::cerr << "the effect ended before its time" << std::endl;
                std::_Exit(1);
            }
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
}
