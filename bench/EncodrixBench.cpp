// Encoding a 30 s clip (300 frames of 640x960 with motion and its 30 s of audio) with
// the encoder component, beside the ffmpeg command encoding the same raw frames and
// audio with the same settings. After the runs it prints both speeds and their ratio.

#include "Encodrix/IVideoEncoderFactory.h"
#include "bench/FfmpegCommand.h"
#include "runtime/activation/Activator.h"
#include "runtime/storage/FileRandomAccessStream.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 960;
constexpr int kFrames = 300;
// 100 ms a frame is 10 frames per second, so 300 frames make 30 s.
constexpr uint32_t kFrameMs = 100;
constexpr int kSampleRate = 48000;
// 300 × 100 / 1000.0 = 30.0 s; every real-time ratio below divides by this.
constexpr double kClipSeconds = kFrames * kFrameMs / 1000.0;

// The clip, made once: a sky-to-ground gradient with a striped, textured ball bouncing
// across it, and a voice-like tone sweep. Frames are BGRA, top row first.
struct Clip {
    std::vector<std::vector<uint8_t>> frames;
    std::vector<uint8_t> pcm;
    std::filesystem::path folder;
    std::filesystem::path rawFrames;
    std::filesystem::path rawAudio;

    // A function-local static is built on the first call, so both benchmarks share one clip that
    // is drawn and written to disk once; its destructor removes the folder at program exit.
    static Clip& Get()
    {
        static Clip clip;
        return clip;
    }

    Clip(const Clip&) = delete;
    Clip& operator=(const Clip&) = delete;
    ~Clip() { std::filesystem::remove_all(folder); }

private:
    // A fixed fine texture (fur, grass), looked up by position on the textured surface.
    static int Texture(int u, int v)
    {
        // Pure integer mixing of the position, so every run and every frame draws the same texture
        // for the same spot.
        uint32_t h = static_cast<uint32_t>(u) * 73856093u ^ static_cast<uint32_t>(v) * 19349663u;
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        return static_cast<int>((h >> 28) & 0xF) - 8; // -8..7
    }

    static std::vector<uint8_t> DrawFrame(int index)
    {
        std::vector<uint8_t> bgra(static_cast<size_t>(kWidth) * kHeight * 4);
        // Frames are 100 ms apart, so t is the frame's time in seconds: frame 150 gives t = 15.
        const double t = index / 10.0;
        // The ball's centre swings over x 120..520 and y 330..630; with radius 140, part of it can
        // leave the frame.
        const double ballX = kWidth / 2 + 200 * std::sin(t * 0.9);
        const double ballY = kHeight / 2 + 300 * std::abs(std::cos(t * 1.7)) - 150;
        const double radius = 140;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                uint8_t* p = &bgra[(static_cast<size_t>(y) * kWidth + x) * 4];
                const double dx = x - ballX, dy = y - ballY;
                int r, g, b;
                // Squared distances avoid a square root per pixel.
                if (dx * dx + dy * dy < radius * radius) {
                    // The ball's stripes and fur move with it.
                    const int fur = Texture(static_cast<int>(dx + 1000), static_cast<int>(dy + 1000));
                    // The 1000 keeps the operand positive, so truncation does not fold the bands
                    // around zero into one 48 px band; each stripe is 24 px wide diagonally.
                    const bool stripe = (static_cast<int>((dx + dy + 1000) / 24) & 1) != 0;
                    r = (stripe ? 230 : 250) + fur;
                    g = (stripe ? 120 : 200) + fur;
                    b = (stripe ? 40 : 90) + fur;
                } else if (y > kHeight * 3 / 4) {
                    const int grass = 2 * Texture(x, y);
                    r = 70 + grass;
                    g = 120 + grass;
                    b = 50;
                } else {
                    // Sky gradient: row 0 is (90, 140, 230), row 719 about (164, 199, 230).
                    r = 90 + y * 100 / kHeight;
                    g = 140 + y * 80 / kHeight;
                    b = 230;
                }
                // The texture offsets can push a channel past 255 (250 + 7); bytes are stored blue
                // first, as BGRA.
                p[0] = static_cast<uint8_t>(std::clamp(b, 0, 255));
                p[1] = static_cast<uint8_t>(std::clamp(g, 0, 255));
                p[2] = static_cast<uint8_t>(std::clamp(r, 0, 255));
                p[3] = 255;
            }
        }
        return bgra;
    }

    static std::vector<uint8_t> Sweep()
    {
        // One 16-bit sample per 1/48000 s: 30 × 48000 × 2 = 2,880,000 bytes.
        std::vector<uint8_t> pcm(static_cast<size_t>(kClipSeconds * kSampleRate) * 2);
        double phase = 0;
        for (size_t i = 0; i < pcm.size() / 2; ++i) {
            const double seconds = static_cast<double>(i) / kSampleRate;
            // Accumulating the phase lets the pitch glide between 100 and 500 Hz without clicks.
            phase += 2 * std::numbers::pi * (300 + 200 * std::sin(seconds * 3)) / kSampleRate;
            // The peak is 12000 scaled by a 0.2..1.0 swell, well inside the int16 range.
            const auto value = static_cast<int16_t>(12000 * std::sin(phase) * (0.6 + 0.4 * std::sin(seconds * 7)));
            // Low byte first: little-endian, as the s16le file name says.
            pcm[2 * i] = static_cast<uint8_t>(value & 0xFF);
            pcm[2 * i + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
        }
        return pcm;
    }

    // The process id in the folder name keeps concurrent runs apart.
    Clip()
        : folder(std::filesystem::temp_directory_path() / ("encodrix-bench-" + std::to_string(getpid())))
        , rawFrames(folder / "frames.bgra")
        , rawAudio(folder / "audio.s16le")
    {
        std::filesystem::create_directories(folder);
        // Frames are written back to back in the order the encoder receives them: 300 × 2,457,600
        // = 737,280,000 bytes.
        std::ofstream frameFile(rawFrames, std::ios::binary);
        for (int i = 0; i < kFrames; ++i) {
            frames.push_back(DrawFrame(i));
            frameFile.write(reinterpret_cast<const char*>(frames.back().data()), static_cast<std::streamsize>(frames.back().size()));
        }
        pcm = Sweep();
        std::ofstream(rawAudio, std::ios::binary)
            .write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(pcm.size()));
    }
};

// Best (shortest) wall time of each benchmark, for the closing comparison.
std::map<std::string, double> g_bestSeconds;

template <typename Encode>
void Measure(benchmark::State& state, const std::string& name, Encode encode)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        encode();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        // The first run of a name inserts its time; later runs keep the minimum.
        auto [it, added] = g_bestSeconds.try_emplace(name, elapsed.count());
        if (!added)
            it->second = std::min(it->second, elapsed.count());
    }
    // kIsRate divides by the elapsed time, so 30 s of clip per iteration gives multiples of real
    // time: three runs of 2 s each give 90 / 6 = 15.
    state.counters["x_realtime"] = benchmark::Counter(kClipSeconds * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate);
}

void EncoderComponent(benchmark::State& state)
{
    Clip& clip = Clip::Get();
    const auto factory =
        Runtime::Activator::Current().Activate<Veltrix::VideoEncoding::IVideoEncoderFactory>("Veltrix.VideoEncoding.VideoEncoder");
    const auto output = clip.folder / "component.mp4";
    // The encoder and its file are created inside the timed call, so opening, encoding and
    // Finalize all count; CreateReplace overwrites the previous run's output.
    Measure(state, "component", [&] {
        auto encoder = factory->Create(kWidth, kHeight,
                                       Runtime::FileRandomAccessStream::Open(output, Runtime::FileRandomAccessStream::Mode::CreateReplace));
        // As the clip encoding does: the whole sound track first, then the frames.
        encoder->AddAudioSample(clip.pcm);
        for (const auto& frame : clip.frames)
            encoder->AddFrame(std::span<const uint8_t>(frame), kFrameMs);
        encoder->Finalize();
    });
}

void FfmpegCommand(benchmark::State& state)
{
    Clip& clip = Clip::Get();
    // The command is built once, outside the timed part.
    const auto command =
        Bench::FfmpegMp4Command(kWidth, kHeight, clip.rawFrames, clip.rawAudio, clip.folder / "ffmpeg.mp4");
    Measure(state, "ffmpeg", [&] { Bench::RunCommand(command); });
}

// Real time is measured because the ffmpeg command runs in another process, whose work this
// process's CPU time would miss.
BENCHMARK(EncoderComponent)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(FfmpegCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const auto component = g_bestSeconds.find("component");
    const auto ffmpeg = g_bestSeconds.find("ffmpeg");
    // The comparison prints only when both benchmarks ran, for example not when a filter selects
    // just one.
    if (component != g_bestSeconds.end() && ffmpeg != g_bestSeconds.end()) {
        // A component/ffmpeg ratio below 1 means the component encoded faster.
        std::printf("30 s clip, best of the runs: component %.3f s (%.1fx real time), ffmpeg command %.3f s "
                    "(%.1fx real time), component/ffmpeg %.2f\n",
                    component->second, kClipSeconds / component->second, ffmpeg->second,
                    kClipSeconds / ffmpeg->second, component->second / ffmpeg->second);
    }
    return 0;
}
