// Encoding a recorded clip of the maximum length (45 s, 450 frames) on the generated
// package beside this program: the recorder's whole run (mixing the track, drawing each
// frame from its element through the engine, encoding through the component, the 3 s
// closing picture) beside the ffmpeg command encoding the same frames and track with the
// component's settings. Both encoders get the same pictures: each recorded frame once and
// the closing picture once (the component shows it for 3 s as one frame). The ffmpeg
// command also reads its input from a raw file and converts it, which the recorder does
// not: that stage is timed alone (the same command with a null output) and taken off,
// leaving ffmpeg's encoding. After the runs it prints the median time of each [min-max],
// the speed against real time, their ratio and the peak memory of each, both as whole
// processes (the recorder's process also holds the engine, the package and Qt: its
// resident size before the encoding is printed beside its peak).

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
#include "runtime/memory/HeapMemory.h"
#include "runtime/storage/StorageRoots.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTimer>
#include <QGuiApplication>

#include <unistd.h>

#include <algorithm>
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
    std::vector<double> seconds;   // one per run, sorted when read
    long peakKiB = 0;       // the whole process's peak resident size
    long baselineKiB = 0;   // its resident size when the run began (0 for a child process)

    double Median()
    {
        std::sort(seconds.begin(), seconds.end());
        const size_t n = seconds.size();
        return n % 2 ? seconds[n / 2] : (seconds[n / 2 - 1] + seconds[n / 2]) / 2;
    }
};
std::map<std::string, Result> results;

void Keep(const std::string& name, double seconds, long peakKiB, long baselineKiB = 0)
{
    auto& result = results[name];
    result.seconds.push_back(seconds);
    if (peakKiB > result.peakKiB) {
        result.peakKiB = peakKiB;
        result.baselineKiB = baselineKiB;
    }
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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
        auto await = [&written](Recorder::FileResult result) -> QCoro::Task<> { written = (co_await result).File; };
        auto file = await(*package.recorder->VideoFile());
        PumpUntil([&] { return file.isReady() && !package.recorder->Processing(); });
        const double elapsed = Seconds(start);

        state.PauseTiming();
        if (!written || !std::filesystem::exists(*written)) {
            state.SkipWithError("no clip was written");
            break;
        }
        Keep("recorder", elapsed, Bench::ReadStatusKiB("VmHWM:"), before);
        state.counters["x_realtime"] = ClipSeconds / elapsed;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RecorderEncodes45sClip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The same frames, each once as the recorder hands it to the component (the closing
// picture too), and the track as raw files.
void WriteRawClip(Package& package, const std::filesystem::path& frames, const std::filesystem::path& track)
{
    std::filesystem::create_directories(frames.parent_path());
    RecordClip(*package.engine, *package.recorder);
    const auto data = package.recorder->GetEncodingVideoData();
    std::ofstream frameFile(frames, std::ios::binary);
    std::vector<uint8_t> pixels(static_cast<size_t>(package.engine->VideoWidth()) * package.engine->VideoHeight() * 4);
    for (const auto& frame : *data.VideoFrames) {
        frame->GetFramePixelBuffer(pixels);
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
    const int width = package.engine->VideoWidth(), height = package.engine->VideoHeight();
    const auto command = Bench::FfmpegMp4Command(width, height, frames, track, package.folder / "ffmpeg.mp4");
    const auto input = Bench::FfmpegInputStageCommand(width, height, frames, track);
    for (auto _ : state) {
        // The input stage and the whole command in turn, so both see the same machine.
        state.PauseTiming();
        auto start = std::chrono::steady_clock::now();
        Bench::RunCommand(input);
        const double inputSeconds = Seconds(start);
        state.ResumeTiming();
        start = std::chrono::steady_clock::now();
        const long peak = Bench::RunCommand(command);
        const double whole = Seconds(start);
        Keep("ffmpeg input", inputSeconds, 0);
        Keep("ffmpeg", whole, peak);
        Keep("ffmpeg encoding", whole - inputSeconds, 0);
        state.counters["x_realtime"] = ClipSeconds / whole;
    }
}
BENCHMARK(BM_FfmpegCommandEncodesTheSameClip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    // The allocator as the app sets it up.
    Runtime::HeapMemory::LimitArenas(1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (results.count("recorder") && results.count("ffmpeg") && results.count("ffmpeg encoding")) {
        auto& recorder = results["recorder"];
        auto& ffmpeg = results["ffmpeg"];
        auto& encoding = results["ffmpeg encoding"];
        auto& input = results["ffmpeg input"];
        const auto line = [](const char* name, Result& result) {
            const double median = result.Median();
            std::printf("  %-34s %7.3f s [%.3f-%.3f] (%.1fx real time)\n", name, median, result.seconds.front(),
                        result.seconds.back(), ClipSeconds / median);
        };
        std::printf("45 s clip, medians of %zu runs [min-max]:\n", recorder.seconds.size());
        line("recorder (draws, mixes and encodes)", recorder);
        line("ffmpeg command, whole", ffmpeg);
        line("ffmpeg reading and converting", input);
        line("ffmpeg encoding alone", encoding);
        std::printf("recorder / ffmpeg encoding alone: %.2f (recorder / whole command %.2f)\n",
                    recorder.Median() / encoding.Median(), recorder.Median() / ffmpeg.Median());
        std::printf("peak resident memory, whole processes: recorder %ld MiB (%ld MiB before the encoding), "
                    "ffmpeg command %ld MiB\n",
                    recorder.peakKiB / 1024, recorder.baselineKiB / 1024, ffmpeg.peakKiB / 1024);
    }
    return 0;
}
