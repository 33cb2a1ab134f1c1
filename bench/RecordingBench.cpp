// Encoding a recorded clip of the maximum length (45 s, 450 frames) on the generated
// package beside this program: the recorder's whole run (mixing the track, drawing each
// frame from its element through the engine, encoding through the component, the 3 s
// closing picture) beside the ffmpeg command encoding the same frames and track with the
// component's settings. After the runs it prints both times, the speed against real time,
// their ratio and the peak memory of each, both as whole processes (the recorder's
// process also holds the engine, the package and Qt: its resident size before the
// encoding is printed beside its peak).

#include "bench/FfmpegCommand.h"
#include "bench/PeakMemory.h"
#include "engine/Animations/AnimationBase.h"
#include "engine/Animations/VideoAnimationDescription.h"
#include "engine/Engine.h"
#include "engine/EngineImpl.h"
#include "engine/Libvpx/VP8Decoder.h"
#include "engine/Sound/SoundRecorder.h"
#include "platform/Core/AppConfiguration.h"
#include "recording/Recorder.h"
#include "runtime/storage/StorageRoots.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTimer>
#include <QGuiApplication>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Veltrix::Core::AppConfiguration;
using Veltrix::Core::Engine;
using Veltrix::Core::EngineImpl;
using Veltrix::Core::Recorder;
using Veltrix::Core::Animations::AnimationBase;
using Veltrix::Core::Animations::AnimationElement;

constexpr size_t ClipFrames = 450;
constexpr double ClipSeconds = 45.0;
constexpr double ClosingSeconds = 3.0;

struct Result {
    double seconds = 1e9;
    long peakKiB = 0;       // the whole process's peak resident size
    long baselineKiB = 0;   // its resident size when the run began (0 for a child process)
};
std::map<std::string, Result> results;

void Keep(const std::string& name, double seconds, long peakKiB, long baselineKiB = 0)
{
    auto& result = results[name];
    result.seconds = std::min(result.seconds, seconds);
    if (peakKiB > result.peakKiB) {
        result.peakKiB = peakKiB;
        result.baselineKiB = baselineKiB;
    }
}

// Every animation of the index in turn, with the sounds it starts, as the engine plays
// them, until the clip has 450 recorded frames: decoding jumps between animations as in play.
void RecordClip(EngineImpl& engine, Recorder& recorder)
{
    auto& sounds = Veltrix::Core::Sound::SoundRecorder::Instance();
    recorder.Start();
    size_t played = 0;
    while (played < ClipFrames) {
        for (const auto& [name, description] : engine.GetAnimationDescriptions()) {
            AnimationBase animation(name);
            animation.AddImagesFromAnimation(name);
            for (const auto& element : animation.AnimationElements()) {
                if (played == ClipFrames)
                    break;
                auto frame = std::make_shared<AnimationElement>(element.Clone());
                engine.FrameIncreased(engine, frame);
                for (const auto& sound : frame->Sounds())
                    sounds.OnSoundPlayed(sound);
                engine.FrameRendered(engine, frame);
                ++played;
            }
        }
    }
    recorder.Stop();
}

// Runs the UI thread's event loop (which draws the frames for the encoding) until `done`,
// looking every 2 ms.
template <typename Done>
void PumpUntil(Done done)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(2);
    loop.exec();
}

struct Package {
    Package()
    {
        AppConfiguration::SetSharedVideoFilename("Mimblet");
        AppConfiguration::SetVideoEndFrameName(std::nullopt);
        AppConfiguration::SetVideoEndImageUri("ms-appx:///Assets/padding.jpg");
        Runtime::StorageRoots::SetAppDataFolder(folder);
        engine = std::make_shared<EngineImpl>(decoder);
        Engine::SetInstance(engine);
        engine->Setup("ms-appx:///Assets/index.txt", "ms-appx:///Assets/animation.vp8");
        Recorder::SetInstance(recorder);
    }
    ~Package()
    {
        Recorder::SetInstance(nullptr);
        Engine::SetInstance(nullptr);
        std::filesystem::remove_all(folder);
    }

    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("recording-bench-" + std::to_string(getpid()));
    Libvpx::VP8Decoder decoder;
    std::shared_ptr<EngineImpl> engine;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

void BM_RecorderEncodes45sClip(benchmark::State& state)
{
    Package package;
    for (auto _ : state) {
        state.PauseTiming();
        RecordClip(*package.engine, *package.recorder);
        Bench::ResetPeakMemory();
        const long before = Bench::ReadStatusKiB("VmRSS:");
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        package.recorder->ProcessVideoInBackground();
        // The run's own answer: a file left by an earlier run says nothing about this one.
        std::optional<std::filesystem::path> written;
        auto await = [&written](Recorder::FileResult result) -> QCoro::Task<> { written = co_await result; };
        auto file = await(*package.recorder->VideoFile());
        PumpUntil([&] { return file.isReady() && !package.recorder->Processing(); });
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

        state.PauseTiming();
        if (!written || !std::filesystem::exists(*written)) {
            state.SkipWithError("no clip was written");
            break;
        }
        Keep("recorder", elapsed.count(), Bench::ReadStatusKiB("VmHWM:"), before);
        state.counters["x_realtime"] = ClipSeconds / elapsed.count();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RecorderEncodes45sClip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The same frames (the closing picture repeated for its 3 s) and track as raw files.
void WriteRawClip(Package& package, const std::filesystem::path& frames, const std::filesystem::path& track)
{
    std::filesystem::create_directories(frames.parent_path());
    RecordClip(*package.engine, *package.recorder);
    const auto data = package.recorder->GetEncodingVideoData();
    std::ofstream frameFile(frames, std::ios::binary);
    std::vector<uint8_t> pixels(static_cast<size_t>(package.engine->VideoWidth()) * package.engine->VideoHeight() * 4);
    for (const auto& frame : *data.VideoFrames) {
        frame->GetFramePixelBuffer(pixels);
        for (int i = 0; i < frame->DurationInMiliseconds() / 100; ++i)
            frameFile.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    }
    auto pcm = data.AudioData->SoundBuffer();
    pcm.resize(static_cast<size_t>((ClipSeconds + ClosingSeconds) * 48000) * 2, 0);
    std::ofstream(track, std::ios::binary).write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(pcm.size()));
}

void BM_FfmpegCommandEncodesTheSameClip(benchmark::State& state)
{
    Package package;
    const auto frames = package.folder / "frames.bgra";
    const auto track = package.folder / "track.s16le";
    WriteRawClip(package, frames, track);
    const auto command = Bench::FfmpegMp4Command(package.engine->VideoWidth(), package.engine->VideoHeight(), frames, track,
                                                 package.folder / "ffmpeg.mp4");
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const long peak = Bench::RunCommand(command);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        Keep("ffmpeg", elapsed.count(), peak);
        state.counters["x_realtime"] = ClipSeconds / elapsed.count();
    }
}
BENCHMARK(BM_FfmpegCommandEncodesTheSameClip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const auto recorder = results.find("recorder");
    const auto ffmpeg = results.find("ffmpeg");
    if (recorder != results.end() && ffmpeg != results.end()) {
        std::printf("45 s clip, best of the runs: recorder %.3f s (%.1fx real time), ffmpeg command %.3f s "
                    "(%.1fx real time), recorder/ffmpeg %.2f\n",
                    recorder->second.seconds, ClipSeconds / recorder->second.seconds, ffmpeg->second.seconds,
                    ClipSeconds / ffmpeg->second.seconds, recorder->second.seconds / ffmpeg->second.seconds);
        std::printf("peak resident memory, whole processes: recorder %ld MiB (%ld MiB before the encoding), "
                    "ffmpeg command %ld MiB\n",
                    recorder->second.peakKiB / 1024, recorder->second.baselineKiB / 1024, ffmpeg->second.peakKiB / 1024);
    }
    return 0;
}
