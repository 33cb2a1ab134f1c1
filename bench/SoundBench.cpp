// Starting a sound effect from the UI thread once its file is loaded, and mixing the
// sound track of a 30 s clip (run: build/bin/sound_bench).

#include "engine/Sound/SoundEffect.h"
#include "engine/Sound/SoundEffectInstance.h"
#include "engine/Sound/SoundManager.h"
#include "engine/Sound/SoundRecorder.h"
#include "runtime/audio/AudioEngine.h"
#include "runtime/clock/VirtualClock.h"
#include "runtime/threading/ThreadPool.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>
#include <fstream>

using namespace Veltrix::Core::Sound;

namespace {

std::shared_ptr<const std::vector<std::uint8_t>> Tone(std::size_t samples)
{
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(samples * 2);
    for (std::size_t i = 0; i < samples; ++i) {
        const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(0.05 * static_cast<double>(i))));
        (*bytes)[2 * i] = static_cast<std::uint8_t>(v & 0xFF);
        (*bytes)[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    return bytes;
}

void WriteWave(const std::string& path, const std::vector<std::uint8_t>& data)
{
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4); u32(static_cast<std::uint32_t>(36 + data.size())); out.write("WAVE", 4);
    out.write("fmt ", 4); u32(16); u16(1); u16(1); u32(48000); u32(96000); u16(2); u16(16);
    out.write("data", 4); u32(static_cast<std::uint32_t>(data.size()));
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// A frame sound as the animations start it: the cached file, a new instance, Play, with
// a pooled voice (the steady state). The output is OpenAL's null device.
void BM_StartSoundEffect(benchmark::State& state)
{
    setenv("ALSOFT_DRIVERS", "null", 1);
    auto clock = std::make_shared<Runtime::VirtualClock>();
    auto previous = Runtime::Clock::SetCurrent(clock);
    QTemporaryDir dir;
    const std::string path = dir.filePath("poke.wav").toStdString();
    WriteWave(path, *Tone(48000));
    SoundEffect::Create(path);   // the first load

    for (auto _ : state) {
        auto instance = SoundEffect::Create(path)->CreateInstance();
        benchmark::DoNotOptimize(instance->Play());
        state.PauseTiming();
        instance->Stop();
        clock->Advance(std::chrono::milliseconds(100));
        Runtime::ThreadPool::WaitForIdle(std::chrono::seconds(10));
        state.ResumeTiming();
    }
    SoundEffect::Create(path)->Dispose();
    Runtime::Clock::SetCurrent(previous);
}
BENCHMARK(BM_StartSoundEffect)->Unit(benchmark::kMicrosecond);

// 30 s of clip (300 engine frames) with a 1 s sound starting every half second.
void BM_MixClipSound30s(benchmark::State& state)
{
    auto effect = SoundEffect::Create(Tone(48000), 48000, 1, 16);
    SoundRecorder recorder;
    recorder.StartRecording();
    std::vector<std::shared_ptr<SoundEffectInstance>> instances;
    for (int frame = 0; frame < 300; ++frame) {
        if (frame % 5 == 0) {
            instances.push_back(effect->CreateInstance());
            recorder.OnSoundPlayed(instances.back());
        }
        recorder.IncreaseFrame();
    }
    recorder.StopRecording();

    for (auto _ : state) {
        auto track = recorder.GetRecordedSoundBuffer(30.0f);
        benchmark::DoNotOptimize(track.data());
    }
}
BENCHMARK(BM_MixClipSound30s)->Unit(benchmark::kMillisecond);

} // namespace
