// Sound effects through the real output path: OpenAL's pulse backend playing into the
// null sink of a private PulseAudio daemon, whose monitor is recorded.

#include "engine/Sound/SoundEffect.h"
#include "engine/Sound/SoundEffectInstance.h"
#include "engine/Sound/SoundManager.h"
#include "tests/support/PulseAudioDaemon.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>

using namespace Veltrix::Core::Sound;

TEST(SoundOutput, AnEffectReachesThePulseAudioOutput)
{
    // Given a private daemon and the app's output engine on it
    TestSupport::PulseAudioDaemon daemon;
    SoundManager::SetInstance(nullptr);

    // A 0.6 s tone of 1 kHz at half scale
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(28800 * 2);
    for (std::size_t i = 0; i < 28800; ++i) {
        const auto v = static_cast<std::int16_t>(16384 * std::sin(2 * std::numbers::pi * 1000.0 * static_cast<double>(i) / 48000.0));
        (*bytes)[2 * i] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) & 0xFF);
        (*bytes)[2 * i + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8);
    }
    auto instance = SoundEffect::Create(bytes, 48000, 1, 16)->CreateInstance();
    std::atomic<bool> stopped = false;
    instance->OnStop.connect([&](SoundEffectInstance&) { stopped = true; });

    // When it plays while the sink's monitor is recorded
    daemon.StartRecordingOutput();
    ASSERT_TRUE(instance->Play());
    // Real playback takes real time: wait for the end the engine reports.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!stopped && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));   // the monitor's latency
    const auto recorded = daemon.StopRecordingOutput();
    SoundManager::SetInstance(nullptr);

    // Then it ended, and a loud 1 kHz tone arrived: about 2000 zero crossings per second
    ASSERT_TRUE(stopped);
    std::vector<std::int16_t> samples(recorded.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(recorded[2 * i] | (recorded[2 * i + 1] << 8));
    std::size_t loud = 0;
    std::size_t crossings = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if (std::abs(samples[i]) > 4000)
            ++loud;
        if ((samples[i - 1] < 0) != (samples[i] < 0) && std::abs(samples[i] - samples[i - 1]) > 2000)
            ++crossings;
    }
    EXPECT_GT(loud, 9600u) << "recorded " << samples.size() << " samples";
    EXPECT_NEAR(static_cast<double>(crossings), 1200.0, 250.0);
}
