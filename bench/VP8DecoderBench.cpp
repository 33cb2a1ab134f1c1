// One frame of the character video through the VP8 decoder component: sequential play,
// the worst jump (7 frames past a key frame, 8 packets), a repeated frame; beside the
// ffmpeg command decoding the same stream with libvpx in the same run; and the
// component's I420-to-BGRA conversion (libyuv) beside swscale. After the runs it prints
// the per-frame figures and their ratio.
//
// The stream is the generated Assets/animation.vp8 beside this program when it exists,
// else 96 synthetic 640x960 frames (key frames every 8).

#include "components/Libvpx/IVP8Decoder.h"
#include "components/Libvpx/internal/I420ToBgra.h"
#include "tests/components/support/TestVideo.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libswscale/swscale.h>
}
#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

// posix_spawnp below is handed the process environment through this, so ffmpeg sees the same PATH
// and variables as this program.
extern char** environ;

namespace {

// One frame of the IVF stream: where its data starts in Video::Bytes, how many bytes it has, and
// whether it is a key frame.
struct Packet {
    size_t Offset = 0;
    uint32_t Size = 0;
    bool Key = false;
};

// The stream, its index and the frame table, loaded once.
struct Video {
    // The file ffmpeg is pointed at: the generated asset, or the synthetic stream written to the
    // temporary folder.
    std::filesystem::path File;
    std::vector<uint8_t> Bytes;
    std::vector<ComponentsTest::Animation> Index;
    // The animation name of each frame number, in stream order.
    std::vector<std::string> NameOfFrame;
    std::vector<Packet> Packets; // one per frame in these streams
    std::string Source;

    // A function-local static, so the first call from any benchmark loads the stream and later
    // calls reuse it.
    static const Video& Get()
    {
        static const Video video = Load();
        return video;
    }

private:
    // /proc/self/exe resolves to this program's own path on Linux, so the assets are found beside
    // the binary whatever the working folder.
    static std::filesystem::path ProgramFolder() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

    static Video Load()
    {
        Video video;
        const auto assets = ProgramFolder() / "Assets";
        // Both files are needed; if either is missing the synthetic stream is used.
        if (std::filesystem::exists(assets / "animation.vp8") && std::filesystem::exists(assets / "index.txt")) {
            video.File = assets / "animation.vp8";
            video.Source = "generated Assets/animation.vp8";
            std::ifstream in(video.File, std::ios::binary);
            video.Bytes.assign(std::istreambuf_iterator<char>(in), {});
            std::ifstream index(assets / "index.txt");
            // Each index line is "name:count"; a line with no count gives an animation of 0
            // frames, and a count that is not a number makes std::stoi throw.
            for (std::string line; std::getline(index, line);) {
                std::stringstream fields(line);
                std::string name, count;
                std::getline(fields, name, ':');
                std::getline(fields, count, ':');
                video.Index.push_back({name, count.empty() ? 0 : std::stoi(count)});
            }
        } else {
            // 6 animations of 16 frames each, 96 frames in all.
            for (int i = 0; i < 6; ++i)
                video.Index.push_back({"synthetic" + std::to_string(i), 16});
            video.Bytes = ComponentsTest::EncodeVideo(video.Index, {.Width = 640, .Height = 960});
            // Written to disk because the ffmpeg command reads the stream from a file.
            video.File = std::filesystem::temp_directory_path() / "mimblet_vp8_bench.ivf";
            std::ofstream(video.File, std::ios::binary).write(reinterpret_cast<const char*>(video.Bytes.data()),
                                                               static_cast<std::streamsize>(video.Bytes.size()));
            video.Source = "synthetic 640x960 stream";
        }
        // The index expanded to one entry per frame: for "a:3" and "b:2" this gives a, a, a, b, b,
        // so frame 3 belongs to "b".
        for (const auto& animation : video.Index)
            video.NameOfFrame.insert(video.NameOfFrame.end(), static_cast<size_t>(animation.FrameCount), animation.Name);
        // IVF layout: a 32-byte file header, then per frame a 12-byte header whose first 4 bytes
        // are the little-endian data size. A frame at 32 with size 1000 has its data at 44 and the
        // next header at 1044. The loop stops once fewer than 12 bytes remain.
        for (size_t at = 32; at + 12 <= video.Bytes.size();) {
            // The top byte is widened to uint32_t before the shift by 24, because a uint8_t
            // promotes to int and a value of 128 or more would not fit.
            const uint32_t size = video.Bytes[at] | video.Bytes[at + 1] << 8 | video.Bytes[at + 2] << 16 |
                                  static_cast<uint32_t>(video.Bytes[at + 3]) << 24;
            // The low bit of a VP8 frame's first byte is 0 for a key frame.
            video.Packets.push_back({at + 12, size, (video.Bytes[at + 12] & 1) == 0});
            at += 12 + size;
        }
        return video;
    }
};


// Per-frame seconds of each measurement, for the summary.
std::map<std::string, double> Results;

// Stored under its name for the summary in main; a later run with the same name replaces the
// earlier figure.
void Record(benchmark::State& state, const std::string& name, double secondsPerFrame)
{
    Results[name] = secondsPerFrame;
    state.counters["ms_per_frame"] = secondsPerFrame * 1000;
}

// Times the whole loop with its own clock and divides by the iteration count, so each figure is
// the mean per call over the given frame list.
void DecodeFrames(benchmark::State& state, const std::vector<int>& frames, const std::string& name)
{
    const auto& video = Video::Get();
    auto decoder = ComponentsTest::OpenDecoder(video.Bytes, video.Index);
    // Four bytes per BGRA pixel.
    std::vector<uint8_t> pixels(static_cast<size_t>(decoder->GetImageWidth() * decoder->GetImageHeight()) * 4);
    size_t next = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const int frame = frames[next];
        decoder->DecodeFrameAndGetBGRA8x4Buffer(video.NameOfFrame[static_cast<size_t>(frame)], frame, pixels);
        benchmark::DoNotOptimize(pixels.data());
        // The list wraps around. With the iteration count set to the frame count, sequential play
        // decodes each frame exactly once.
        next = (next + 1) % frames.size();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Record(state, name, seconds / static_cast<double>(state.iterations()));
}

void BM_DecodeSequential(benchmark::State& state)
{
    std::vector<int> frames(Video::Get().NameOfFrame.size());
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = static_cast<int>(i);
    DecodeFrames(state, frames, "sequential");
}

// Frames 7 past their key frame, each in another group, so every call decodes 8 packets.
void BM_DecodeJumpWorstCase(benchmark::State& state)
{
    const auto& video = Video::Get();
    std::vector<int> frames;
    int key = 0;
    // Bounded by both tables so indexing Packets and NameOfFrame stays in range. `key` tracks the
    // latest key frame, and a frame exactly 7 past it is taken: with key frames at 0 and 8 this
    // picks 7 and 15. A group shorter than 8 frames contributes nothing.
    for (int frame = 0; frame < static_cast<int>(std::min(video.Packets.size(), video.NameOfFrame.size())); ++frame) {
        if (video.Packets[static_cast<size_t>(frame)].Key)
            key = frame;
        else if (frame - key == 7)
            frames.push_back(frame);
    }
    // With a single entry every call would ask for the same frame, which is no longer a jump.
    if (frames.size() < 2) {
        state.SkipWithError("the stream has no two groups of 8 frames");
        return;
    }
    DecodeFrames(state, frames, "jump 7 past a key frame");
}

// The list has one entry, so every call asks for frame 3; the stream needs at least 4 frames.
void BM_DecodeSameFrameAgain(benchmark::State& state) { DecodeFrames(state, {3}, "same frame again"); }

// The ffmpeg command decoding the stream with libvpx to raw BGRA pixels, as the
// component delivers them (written to /dev/null), timed from spawn to exit; `input`
// options go before the file, `output` ones after it.
double RunFfmpeg(const std::vector<std::string>& input, const std::vector<std::string>& output)
{
    std::vector<std::string> args{"ffmpeg", "-hide_banner", "-loglevel", "error"};
    args.insert(args.end(), input.begin(), input.end());
    // "-c:v libvpx" placed before "-i" selects libvpx as the decoder of that input.
    args.insert(args.end(), {"-c:v", "libvpx", "-i", Video::Get().File.string()});
    args.insert(args.end(), output.begin(), output.end());
    args.insert(args.end(), {"-pix_fmt", "bgra", "-f", "rawvideo", "-y", "/dev/null"});
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    // The clock starts before the spawn, so process start-up and exit are part of the time.
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start ffmpeg");
    int status = 0;
    waitpid(pid, &status, 0);
    // A non-zero exit or a death by signal throws and ends the benchmark run.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("ffmpeg failed");
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Per frame: the whole run, and with the start-up (a run that stops after one frame)
// taken off. Argument 0: ffmpeg's default threads (one per core); else that many.
void BM_FfmpegCommand(benchmark::State& state)
{
    const double frames = static_cast<double>(Video::Get().Packets.size());
    // Argument 0 passes no -threads option, leaving ffmpeg's own default.
    const std::vector<std::string> input =
        state.range(0) == 0 ? std::vector<std::string>{} : std::vector<std::string>{"-threads", std::to_string(state.range(0))};
    const std::string label = "ffmpeg command, " + (state.range(0) == 0 ? std::string("default threads") : "threads " + std::to_string(state.range(0)));
    double total = 0, startup = 0;
    for (auto _ : state) {
        const double all = RunFfmpeg(input, {});
        // The one-frame run stands for start-up: the same process setup, with a single frame
        // decoded.
        const double one = RunFfmpeg(input, {"-frames:v", "1"});
        total += all;
        startup += one;
        // Registered with UseManualTime, so the reported time is this per-frame figure of the
        // whole run.
        state.SetIterationTime(all / frames);
    }
    const double runs = static_cast<double>(state.iterations());
    Record(state, label + ", whole run", total / runs / frames);
    // The one-frame run also decoded a frame, which leaves frames - 1. For example, 5 runs
    // totalling 2.0 s with 0.5 s of start-up over 96 frames gives 1.5 / 5 / 95 ≈ 3.16 ms.
    Results[label + ", start-up removed"] = (total - startup) / runs / (frames - 1);
    state.counters["ms_per_frame_without_startup"] = Results[label + ", start-up removed"] * 1000;
}

// libvpx alone, without conversion: what the decoder threads buy, and the floor the
// component's sequential play is measured against (1 thread, as the component runs).
void BM_LibvpxDecodeOnly(benchmark::State& state)
{
    const auto& video = Video::Get();
    // The clock starts before the decoder is set up, so its setup counts toward the per-frame
    // mean.
    const auto start = std::chrono::steady_clock::now();
    vpx_codec_ctx_t codec{};
    // The fields are threads, width and height; the thread count comes from the argument, and 0
    // width and height leave the size to the stream.
    const vpx_codec_dec_cfg_t config{static_cast<unsigned>(state.range(0)), 0, 0};
    vpx_codec_dec_init(&codec, vpx_codec_vp8_dx(), &config, 0);
    size_t next = 0;
    for (auto _ : state) {
        const auto& packet = video.Packets[next];
        // Packets are fed in stream order and wrap at the end, so every decode continues from the
        // previous one.
        vpx_codec_decode(&codec, video.Bytes.data() + packet.Offset, packet.Size, nullptr, 0);
        vpx_codec_iter_t iterator = nullptr;
        benchmark::DoNotOptimize(vpx_codec_get_frame(&codec, &iterator));
        next = (next + 1) % video.Packets.size();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Record(state, "libvpx decode only, threads " + std::to_string(state.range(0)),
           seconds / static_cast<double>(state.iterations()));
    vpx_codec_destroy(&codec);
}

const ComponentsTest::I420Picture& Picture()
{
    static const auto picture = ComponentsTest::SourcePicture(640, 960, 5);
    return picture;
}

void BM_ConvertComponent(benchmark::State& state)
{
    const auto& p = Picture();
    // One uint32_t holds one BGRA pixel.
    std::vector<uint32_t> out(static_cast<size_t>(p.Width * p.Height));
    for (auto _ : state) {
        // In I420 the U and V planes are half the width of the Y plane, so their strides are Width
        // / 2.
        Libvpx::I420ToBgra({p.Y.data(), p.Width}, {p.U.data(), p.Width / 2}, {p.V.data(), p.Width / 2}, p.Width, p.Height,
                           reinterpret_cast<uint8_t*>(out.data()));
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_ConvertSwscale(benchmark::State& state)
{
    const auto& p = Picture();
    // Source and destination have the same size, so swscale only converts the format. SWS_POINT
    // picks point sampling.
    SwsContext* sws = sws_getContext(p.Width, p.Height, AV_PIX_FMT_YUV420P, p.Width, p.Height, AV_PIX_FMT_BGRA,
                                     SWS_POINT, nullptr, nullptr, nullptr);
    std::vector<uint32_t> out(static_cast<size_t>(p.Width * p.Height));
    const uint8_t* planes[] = {p.Y.data(), p.U.data(), p.V.data()};
    const int strides[] = {p.Width, p.Width / 2, p.Width / 2};
    uint8_t* dst[] = {reinterpret_cast<uint8_t*>(out.data())};
    const int dstStride[] = {p.Width * 4};
    for (auto _ : state) {
        sws_scale(sws, planes, strides, 0, p.Height, dst, dstStride);
        benchmark::DoNotOptimize(out.data());
    }
    sws_freeContext(sws);
}

} // namespace

// These are registered statically. The two whose iteration count depends on the loaded stream are
// registered in main.
BENCHMARK(BM_DecodeJumpWorstCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeSameFrameAgain)->Unit(benchmark::kMillisecond);
// Run once with ffmpeg's default thread count and once with a single thread.
BENCHMARK(BM_FfmpegCommand)->Arg(0)->Arg(1)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertComponent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertSwscale)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Initialize reads the command line first; loading the stream below can take a while.
    benchmark::Initialize(&argc, argv);
    // Sequential play covers the whole stream once, as the ffmpeg command does.
    const auto frames = static_cast<benchmark::IterationCount>(Video::Get().Packets.size());
    benchmark::RegisterBenchmark("BM_DecodeSequential", BM_DecodeSequential)->Iterations(frames)->Unit(benchmark::kMillisecond);
    // Threads 1 is the figure the summary compares sequential play against.
    benchmark::RegisterBenchmark("BM_LibvpxDecodeOnly", BM_LibvpxDecodeOnly)
        ->Arg(1)
        ->Arg(2)
        ->Iterations(frames)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Results is a std::map, so the lines print sorted by name.
    std::printf("\nStream: %s, %zu frames\n", Video::Get().Source.c_str(), Video::Get().Packets.size());
    for (const auto& [name, seconds] : Results)
        std::printf("%-34s %8.3f ms per frame\n", name.c_str(), seconds * 1000);
    // The ratios are printed only when sequential play ran, for instance when no
    // --benchmark_filter excluded it.
    if (const auto sequential = Results.find("sequential"); sequential != Results.end()) {
        // Each ffmpeg figure divided by the component's sequential per-frame time; above 1 means
        // ffmpeg took longer per frame.
        for (const auto& [name, seconds] : Results)
            if (name.starts_with("ffmpeg"))
                std::printf("%s / component sequential: %.2f\n", name.c_str(), seconds / sequential->second);
        // Decoding plus conversion to BGRA beside decoding alone.
        if (const auto raw = Results.find("libvpx decode only, threads 1"); raw != Results.end())
            std::printf("component sequential (VP8 to BGRA) / libvpx decode only: %.2f\n", sequential->second / raw->second);
    }
    return 0;
}
