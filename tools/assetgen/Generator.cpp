/*
 * Writes the whole asset package: the index, the VP8 video of every animation frame, the sound
 * files and every still picture. WriteAll runs these in that order and fills a GenerationReport
 * with byte counts and timings. WriteVideo flattens the FrameList into stream order, renders
 * chunks of frames on Qt's global thread pool while the previous chunk is encoded on the calling
 * thread, and marks key frames by their position within their own animation. One PuppetRenderer,
 * built on first use, serves the video, the closing still and the previews.
 */
#include "tools/assetgen/Generator.h"

#include "tools/assetgen/FileOutput.h"
#include "tools/assetgen/I420Image.h"
#include "tools/assetgen/ImageAssets.h"
#include "tools/assetgen/PageImageAssets.h"
#include "tools/assetgen/PostcardAssets.h"
#include "tools/assetgen/ScreenImageAssets.h"
#include "tools/assetgen/GateImageAssets.h"
#include "tools/assetgen/RecordingImageAssets.h"
#include "tools/assetgen/SharingImageAssets.h"
#include "tools/assetgen/AdImageAssets.h"
#include "tools/assetgen/MainPageImageAssets.h"
#include "tools/assetgen/UiImageAssets.h"
#include "tools/assetgen/PuppetRenderer.h"
#include "tools/assetgen/SoundLibrary.h"
#include "tools/assetgen/Vp8IvfWriter.h"
#include "tools/assetgen/WavFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageWriter>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <future>
#include <latch>
#include <stdexcept>

namespace AssetGen {

namespace {

// A frame addressed by its animation entry and its index within that animation, not within the
// stream.
struct FrameRef
{
    // Points into the FrameList's entries, so the list must outlive every FrameRef.
    const AnimationEntry* Entry = nullptr;
    int Frame = 0;
};

// Entries in order, each entry's frames in order; e.g. entries A of 3 and B of 2 frames give
// (A,0), (A,1), (A,2), (B,0), (B,1).
std::vector<FrameRef> StreamOrder(const FrameList& frames)
{
    std::vector<FrameRef> order;
    for (const auto& entry : frames.Entries()) {
        for (int i = 0; i < entry.FrameCount(); ++i)
            order.push_back({&entry, i});
    }
    return order;
}

// Renders frames [first, last) of `order` into `out` (by position, reusing its memory)
// as tasks of Qt's global thread pool. Qt's raster engine splits large fills over that
// same pool unless the painting thread already belongs to it, so painting from the pool
// keeps each frame on one thread instead of queueing its fills behind other frames.
void RenderChunk(const PuppetRenderer& renderer, const std::vector<FrameRef>& order, size_t first, size_t last,
                 std::vector<I420Image>& out)
{
    // Earlier elements keep their plane buffers from the previous chunk, so FromRgb refills them
    // instead of allocating; a shorter last chunk just drops the tail.
    out.resize(last - first);
    std::latch done(std::ptrdiff_t(last - first));
    for (size_t i = first; i < last; ++i) {
        // `i` is captured by value because the loop changes it; each task writes only its own slot
        // out[i - first], so no two tasks touch the same image.
        QThreadPool::globalInstance()->start([&, i] {
            // Each pool thread keeps its canvas: fresh frame-sized buffers would be
            // page-faulted in again for every frame.
            thread_local QImage canvas;
            renderer.Render(order[i].Entry->Script.PoseAt(order[i].Frame), canvas);
            I420Image::FromRgb(canvas, out[i - first]);
            done.count_down();
        });
    }
    // Blocks until every task has counted down; the tasks hold references to `renderer`, `order`,
    // `out` and `done`, so returning earlier would leave them dangling.
    done.wait();
}

// Encodes into memory so the bytes can be counted and handed to a single atomic write; a quality
// of -1 leaves the format's default. Throws runtime_error with Qt's error text when encoding
// fails.
std::vector<uint8_t> Encoded(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(image))
        throw std::runtime_error("cannot encode " + std::string(format) + ": " + writer.errorString().toStdString());
    return {bytes.begin(), bytes.end()};
}

// Returns the encoded size, which is what the report sums as image bytes.
uintmax_t SaveImage(const std::filesystem::path& path, const QImage& image, const char* format, int quality = -1)
{
    const auto bytes = Encoded(image, format, quality);
    FileOutput::WriteAtomically(path, bytes);
    return bytes.size();
}

const PuppetRenderer& SharedRenderer()
{
    // A function-local static: built on the first call, once even when several threads call at the
    // same time, and shared by RenderFrame, WriteVideo and ClosingStill.
    static const PuppetRenderer renderer;
    return renderer;
}

} // namespace

QImage Generator::RenderFrame(const std::string& animation, int frame)
{
    return SharedRenderer().Render(FrameList::Character().PoseAt(animation, frame));
}

// Keeps only a reference to `frames`, so the FrameList must outlive the generator; the default
// Character() list is a static.
Generator::Generator(std::filesystem::path outputFolder, const FrameList& frames)
    : folder(std::move(outputFolder)), frames(frames)
{
}

GenerationReport Generator::WriteAll()
{
    const auto start = std::chrono::steady_clock::now();
    std::filesystem::create_directories(folder / "Sounds");
    WriteIndex();
    GenerationReport report = WriteVideo();
    // Measured from `start`, so VideoSeconds also includes creating the folders and writing the
    // index.
    report.VideoSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    report.SoundBytes = WriteSounds();
    report.ImageBytes = WriteImages();
    report.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return report;
}

void Generator::WriteIndex() const
{
    FileOutput::WriteAtomically(folder / "index.txt", frames.IndexText());
}

GenerationReport Generator::WriteVideo() const
{
    const PuppetRenderer& renderer = SharedRenderer();
    const std::vector<FrameRef> order = StreamOrder(frames);
    // Frames per chunk: six per pool thread and at least six; e.g. 8 threads give chunks of 48
    // frames.
    const size_t chunk = size_t(std::max(1, QThreadPool::globalInstance()->maxThreadCount())) * 6;

    const auto target = folder / "animation.vp8";
    const auto temporary = FileOutput::TemporaryFor(target);
    GenerationReport report;
    {
        Vp8IvfWriter writer(temporary, PuppetRenderer::Width, PuppetRenderer::Height, FramesPerSecond);
        // Two chunk buffers: one is encoded while the next is rendered into the other.
        std::vector<I420Image> chunks[2];
        // Starts rendering frames [first, min(first + chunk, size)) on its own thread; the
        // returned future rethrows any exception from RenderChunk when get() is called.
        auto render = [&](size_t first, std::vector<I420Image>& into) {
            return std::async(std::launch::async, RenderChunk, std::cref(renderer), std::cref(order), first,
                              std::min(first + chunk, order.size()), std::ref(into));
        };
        auto pending = render(0, chunks[0]);
        // With 100 frames and chunks of 48: chunk 0 starts before the loop; at first 0 the loop
        // waits, starts 48..96 into slot 1 and encodes slot 0; at 48 it starts 96..100 into slot 0
        // and encodes slot 1; at 96 it starts nothing and encodes the 4 frames in slot 0.
        for (size_t first = 0, slot = 0; first < order.size(); first += chunk, slot ^= 1) {
            // The current slot is complete only after this wait; the next render goes into the
            // other slot so it never overwrites frames still waiting to be encoded.
            pending.get();
            if (first + chunk < order.size())
                pending = render(first + chunk, chunks[slot ^ 1]);
            const std::vector<I420Image>& images = chunks[slot];
            for (size_t i = 0; i < images.size(); ++i) {
                // Key frames follow the frame's index within its animation, so every animation's
                // frame 0 is a key frame whatever its position in the stream.
                const bool key = IsKeyFrame(order[first + i].Frame);
                writer.Write(images[i], key);
                report.KeyFrames += key ? 1 : 0;
            }
        }
        writer.Finish();
        report.Frames = writer.FramesWritten();
    }
    // The writer's lifetime ends with the block above, before the temporary is committed and the
    // size is read from the target.
    FileOutput::Commit(temporary, target);
    report.VideoBytes = std::filesystem::file_size(target);
    return report;
}

uintmax_t Generator::WriteSounds() const
{
    // Created again here so WriteSounds also works when called without WriteAll.
    std::filesystem::create_directories(folder / "Sounds");
    const auto& sounds = SoundLibrary::All();
    std::vector<std::future<uintmax_t>> jobs;
    for (const auto& sound : sounds) {
        // One thread per sound; each captures `sound` by reference into the library's list, which
        // stays alive until every future is collected below.
        jobs.push_back(std::async(std::launch::async, [this, &sound] {
            const auto samples = sound.Make();
            WavFile::Write(folder / "Sounds" / sound.File, samples, SoundLibrary::SampleRate);
            // Computed, not read back from the file: 44 bytes plus two per sample, e.g. 22,050
            // samples count as 44,144 bytes.
            return uintmax_t(44 + samples.size() * 2);
        }));
    }
    uintmax_t bytes = 0;
    // get() waits for each job in list order and rethrows its exception if it failed.
    for (auto& job : jobs)
        bytes += job.get();
    return bytes;
}

uintmax_t Generator::WriteImages() const
{
    uintmax_t bytes = 0;
    bytes += SaveImage(folder / "splash_screen.png", ImageAssets::SplashPortrait(), "png");
    bytes += SaveImage(folder / "splash_screen_wide.png", ImageAssets::SplashWide(), "png");
    bytes += SaveImage(folder / "padding.jpg", ImageAssets::ClosingStill(SharedRenderer()), "jpg", 90);
    bytes += SaveImage(folder / "Listen200x200.png", ImageAssets::ListenBadge(), "png");
    // UI must exist before the gate and screen loops below, which write into it without creating
    // it.
    std::filesystem::create_directories(folder / "UI");
    for (const auto& picture : UiImageAssets::All())
        bytes += SaveImage(folder / "UI" / picture.File, picture.Image, "png");
    // Writes under folder.parent_path() go beside the output folder, not inside it.
    bytes += PageImageAssets::Write(folder.parent_path());
    bytes += PostcardAssets::WriteSound(folder.parent_path());
    std::filesystem::create_directories(folder.parent_path() / "Parlora" / "Images");
    for (const auto& picture : SharingImageAssets::All())
        bytes += SaveImage(folder.parent_path() / "Parlora" / "Images" / picture.File, picture.Image, "png");
    for (const auto& picture : PostcardAssets::Pictures())
        bytes += SaveImage(folder.parent_path() / "Parlora" / "Images" / picture.File, picture.Image, "png");
    for (const auto& picture : GateImageAssets::All())
        bytes += SaveImage(folder / "UI" / picture.File, picture.Image, "png");
    for (const auto& picture : ScreenImageAssets::All())
        bytes += SaveImage(folder / "UI" / picture.File, picture.Image, "png");
    // Recording picture names can hold subfolders, so each file's own folder is created first.
    for (const auto& picture : RecordingImageAssets::All()) {
        std::filesystem::create_directories((folder / picture.File).parent_path());
        bytes += SaveImage(folder / picture.File, picture.Image, "png");
    }
    std::filesystem::create_directories(folder / "Ads");
    for (const auto& picture : AdImageAssets::All())
        bytes += SaveImage(folder / "Ads" / picture.File, picture.Image, "png");
    for (const auto& picture : AdImageAssets::FrameworkPictures())
        bytes += SaveImage(folder.parent_path() / "Parlora" / "Images" / picture.File, picture.Image, "png");
    bytes += WriteMainPageImages();
    return bytes;
}

uintmax_t Generator::WriteMainPageImages() const
{
    uintmax_t bytes = 0;
    for (const auto& picture : MainPageImageAssets::All()) {
        std::filesystem::create_directories((folder / picture.File).parent_path());
        bytes += SaveImage(folder / picture.File, picture.Image, "png");
    }
    return bytes;
}

std::vector<std::string> Generator::DefaultPreviewFrames()
{
    return {"talk02_DC:0", "pokeHead:7", "pokeKnockout:20", "cake:6", "talk02_DC:10"};
}

std::vector<std::filesystem::path> Generator::WritePreviews(const std::filesystem::path& folder,
                                                            const std::vector<std::string>& frames)
{
    std::filesystem::create_directories(folder);
    std::vector<std::filesystem::path> written;
    for (const auto& spec : frames) {
        // rfind takes the last colon, so only the text after it is the frame number; e.g.
        // "pokeHead:7" gives entry pokeHead, frame 7 and the file pokeHead_7.png.
        const auto colon = spec.rfind(':');
        if (colon == std::string::npos)
            throw std::invalid_argument("a preview frame is \"entry:frame\", not \"" + spec + "\"");
        const std::string name = spec.substr(0, colon);
        // stoi throws invalid_argument or out_of_range when no number can be read, and it ignores
        // trailing text, so "cake:6x" reads frame 6.
        const int frame = std::stoi(spec.substr(colon + 1));
        const auto path = folder / (name + "_" + std::to_string(frame) + ".png");
        // Saved as PNG straight from the renderer, before any I420 conversion or video
        // compression.
        SaveImage(path, RenderFrame(name, frame), "png");
        written.push_back(path);
    }
    return written;
}

} // namespace AssetGen
