#pragma once

// Shared set-up of the sound tests: the character's sounds play into a loopback engine
// (mono, 48 kHz, rendered on demand) and time is virtual, so voice returns are driven by
// hand; sample data is built inline.

#include "engine/Sound/SoundEffect.h"
#include "engine/Sound/SoundEffectInstance.h"
#include "engine/Sound/SoundManager.h"
#include "runtime/audio/AudioEngine.h"
#include "runtime/audio/SourceVoice.h"
#include "runtime/clock/VirtualClock.h"
#include "runtime/threading/ThreadPool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Veltrix::Core::Sound {

class SoundVoicePoolTestAccess {
public:
    static void Clear() { SoundEffectInstance::ClearVoicePool(); }
    static std::size_t IdleVoices(const Runtime::Audio::WaveFormat& format)
    {
        return SoundEffectInstance::IdleVoices(format);
    }
    static std::shared_ptr<Runtime::Audio::SourceVoice> Voice(const SoundEffectInstance& instance)
    {
        return instance.HeldVoice();
    }
    // Holds the instance's operation lock, as a Play or Stop in progress on this thread does.
    static std::unique_lock<std::recursive_mutex> LockOperations(SoundEffectInstance& instance)
    {
        return std::unique_lock(instance.operationMutex);
    }
};

} // namespace Veltrix::Core::Sound

namespace SoundTests {

inline std::shared_ptr<const std::vector<std::uint8_t>> Pcm16(const std::vector<std::int16_t>& samples)
{
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(samples.size() * 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        (*bytes)[2 * i] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(samples[i]) & 0xFF);
        (*bytes)[2 * i + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(samples[i]) >> 8);
    }
    return bytes;
}

// A 48 kHz mono 16-bit effect of `samples`.
inline std::shared_ptr<Veltrix::Core::Sound::SoundEffect> MonoEffect(const std::vector<std::int16_t>& samples)
{
    return Veltrix::Core::Sound::SoundEffect::Create(Pcm16(samples), 48000, 1, 16);
}

inline std::vector<std::int16_t> Samples(std::size_t count, const std::function<std::int16_t(std::size_t)>& value)
{
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = value(i);
    return samples;
}

// A sample's value is its index within the second, so any sample tells where it came from.
inline std::vector<std::int16_t> Ramp(std::size_t count)
{
    return Samples(count, [](std::size_t i) { return static_cast<std::int16_t>(i % 48000 / 2); });
}

// Rendered floats back in 16-bit units.
inline std::vector<int> ToInt(const std::vector<float>& rendered)
{
    std::vector<int> values(rendered.size());
    for (std::size_t i = 0; i < rendered.size(); ++i)
        values[i] = static_cast<int>(std::lround(rendered[i] * 32768.0f));
    return values;
}

// A RIFF WAVE file: 16-bit PCM, then the given extra chunks (id, bytes) before "data".
inline std::vector<std::uint8_t> WaveBytes(const std::vector<std::int16_t>& samples, int sampleRate = 48000,
                                           int channels = 1, int bits = 16,
                                           const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& extra = {})
{
    std::vector<std::uint8_t> out;
    auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i))); };
    auto u16 = [&](std::uint16_t v) { out.push_back(static_cast<std::uint8_t>(v)); out.push_back(static_cast<std::uint8_t>(v >> 8)); };
    auto id = [&](const std::string& s) { out.insert(out.end(), s.begin(), s.end()); };
    const auto data = Pcm16(samples);
    id("RIFF"); u32(0); id("WAVE");
    id("fmt "); u32(16); u16(1); u16(static_cast<std::uint16_t>(channels)); u32(static_cast<std::uint32_t>(sampleRate));
    const auto block = static_cast<std::uint16_t>(channels * bits / 8);
    u32(static_cast<std::uint32_t>(sampleRate) * block); u16(block); u16(static_cast<std::uint16_t>(bits));
    for (const auto& [chunk, bytes] : extra) {
        id(chunk); u32(static_cast<std::uint32_t>(bytes.size()));
        out.insert(out.end(), bytes.begin(), bytes.end());
        if (bytes.size() % 2)
            out.push_back(0);
    }
    id("data"); u32(static_cast<std::uint32_t>(data->size()));
    out.insert(out.end(), data->begin(), data->end());
    const auto riffSize = static_cast<std::uint32_t>(out.size() - 8);
    for (int i = 0; i < 4; ++i)
        out[4 + i] = static_cast<std::uint8_t>(riffSize >> (8 * i));
    return out;
}

inline void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Sounds play into a mono loopback engine; the clock is virtual.
class LoopbackSoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousClock = Runtime::Clock::SetCurrent(clock);
        engine = Runtime::Audio::AudioEngine::CreateLoopback(1, 48000);
        Veltrix::Core::Sound::SoundManager::SetInstance(std::make_shared<Veltrix::Core::Sound::SoundManager>(engine));
        Veltrix::Core::Sound::SoundVoicePoolTestAccess::Clear();
    }

    void TearDown() override
    {
        Veltrix::Core::Sound::SoundVoicePoolTestAccess::Clear();
        Veltrix::Core::Sound::SoundManager::SetInstance(nullptr);
        Runtime::Clock::SetCurrent(previousClock);
    }

    std::vector<int> Render(std::size_t frames) { return ToInt(engine->Render(frames)); }

    // Runs the voice returns that fall due (they hop onto the pool).
    void Advance(std::chrono::milliseconds by)
    {
        clock->Advance(by);
        ASSERT_TRUE(Runtime::ThreadPool::WaitForIdle(std::chrono::seconds(10)));
    }

    std::shared_ptr<Runtime::VirtualClock> clock = std::make_shared<Runtime::VirtualClock>();
    std::shared_ptr<Runtime::Clock> previousClock;
    std::shared_ptr<Runtime::Audio::AudioEngine> engine;
};

} // namespace SoundTests
