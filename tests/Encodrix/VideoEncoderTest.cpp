#include "Encodrix/IVideoEncoderFactory.h"
#include "runtime/activation/Activator.h"
#include "runtime/storage/FileRandomAccessStream.h"
#include "tests/Encodrix/ClipReader.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TextLines.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/log.h>
#include <libavutil/pixfmt.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

using Runtime::FileRandomAccessStream;
using Runtime::PlatformException;
using Veltrix::VideoEncoding::IVideoEncoder;
using Veltrix::VideoEncoding::IVideoEncoderFactory;
namespace HResults = Runtime::HResults;

namespace {

constexpr int kSampleRate = 48000;

// BGRA frame whose pixel (x, y) is colour(x, y) as 0xAARRGGBB.
std::vector<uint8_t> Frame(int width, int height, const std::function<uint32_t(int, int)>& colour)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t argb = colour(x, y);
            uint8_t* pixel = &bytes[(static_cast<size_t>(y) * width + x) * 4];
            pixel[0] = argb & 0xFF;
            pixel[1] = (argb >> 8) & 0xFF;
            pixel[2] = (argb >> 16) & 0xFF;
            pixel[3] = argb >> 24;
        }
    return bytes;
}

std::vector<uint8_t> Grey(int width, int height) { return Frame(width, height, [](int, int) { return 0xFF808080u; }); }

// 16-bit little-endian mono PCM of a sine (silence when the frequency is 0).
std::vector<uint8_t> Tone(size_t samples, double frequency, double amplitude = 0.5)
{
    std::vector<uint8_t> bytes(samples * 2);
    for (size_t i = 0; i < samples; ++i) {
        const double phase = 2 * std::numbers::pi * frequency * static_cast<double>(i) / kSampleRate;
        const auto value = static_cast<int16_t>(std::lround(amplitude * 32767 * std::sin(phase)));
        bytes[2 * i] = static_cast<uint8_t>(value & 0xFF);
        bytes[2 * i + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
    }
    return bytes;
}

double Rms(const std::vector<float>& samples, size_t from, size_t to)
{
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += samples[i] * samples[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

int32_t HResultOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const PlatformException& e) {
        return e.HResult();
    }
    return 0;
}

// An in-memory stream that cannot be read back and refuses to grow past a capacity, as
// a full disk does.
class FullDiskStream final : public Runtime::IRandomAccessStream {
public:
    static constexpr int32_t kDiskFull = static_cast<int32_t>(0x80070070); // ERROR_DISK_FULL

    explicit FullDiskStream(size_t capacity) : m_capacity(capacity) {}
    size_t Read(void*, size_t) override { return 0; }
    void Write(const void* data, size_t count) override
    {
        if (m_position + count > m_capacity)
            throw PlatformException(kDiskFull, "There is not enough space on the disk.");
        if (m_bytes.size() < m_position + count)
            m_bytes.resize(m_position + count);
        std::memcpy(m_bytes.data() + m_position, data, count);
        m_position += count;
    }
    void Seek(uint64_t position) override { m_position = position; }
    uint64_t Position() const override { return m_position; }
    uint64_t Size() const override { return m_bytes.size(); }
    void SetSize(uint64_t size) override { m_bytes.resize(size); }
    void Flush() override {}
    bool CanRead() const override { return false; }

    void SaveTo(const std::filesystem::path& path) const
    {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(m_bytes.data()), std::streamsize(m_bytes.size()));
    }
    bool CanWrite() const override { return true; }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_capacity;
    size_t m_position = 0;
};

// A file stream that says it can be read but whose every read fails, as a device that
// fails while the finished file is read back.
class ReadFaultStream final : public Runtime::IRandomAccessStream {
public:
    static constexpr int32_t kReadFault = static_cast<int32_t>(0x8007001E); // ERROR_READ_FAULT

    explicit ReadFaultStream(std::shared_ptr<Runtime::IRandomAccessStream> inner) : m_inner(std::move(inner)) {}
    size_t Read(void*, size_t) override { throw PlatformException(kReadFault, "The system cannot read from the specified device."); }
    void Write(const void* data, size_t count) override { m_inner->Write(data, count); }
    void Seek(uint64_t position) override { m_inner->Seek(position); }
    uint64_t Position() const override { return m_inner->Position(); }
    uint64_t Size() const override { return m_inner->Size(); }
    void SetSize(uint64_t size) override { m_inner->SetSize(size); }
    void Flush() override { m_inner->Flush(); }
    bool CanRead() const override { return true; }
    bool CanWrite() const override { return true; }

private:
    std::shared_ptr<Runtime::IRandomAccessStream> m_inner;
};

class VideoEncoderTest : public ::testing::Test {
protected:
    // The component, created by class name exactly as the app creates it.
    static std::shared_ptr<IVideoEncoderFactory> Factory()
    {
        return Runtime::Activator::Current().Activate<IVideoEncoderFactory>("Veltrix.VideoEncoding.VideoEncoder");
    }

    std::filesystem::path PathOf(const std::string& name) const { return std::filesystem::path(m_folder.path().toStdString()) / name; }

    std::shared_ptr<IVideoEncoder> Create(int width, int height, const std::string& name = "clip.mp4")
    {
        return Factory()->Create(width, height, FileRandomAccessStream::Open(PathOf(name), FileRandomAccessStream::Mode::CreateReplace));
    }

    // Encodes with `add`, finalizes, and reads the file back.
    ReadClip Encode(int width, int height, const std::function<void(IVideoEncoder&)>& add)
    {
        const auto encoder = Create(width, height);
        add(*encoder);
        encoder->Finalize();
        return ReadMp4(PathOf("clip.mp4"));
    }

    QTemporaryDir m_folder;
};

} // namespace

TEST_F(VideoEncoderTest, Factory_IsAvailable)
{
    EXPECT_TRUE(Factory()->IsAvailable());
}

TEST_F(VideoEncoderTest, Finalize_WritesH264AndAacStreamsAtTheirClocks)
{
    // Given a 320x480 encoder, three 100 ms frames and 9600 bytes of audio
    const auto clip = Encode(320, 480, [](IVideoEncoder& encoder) {
        const auto frame = Grey(320, 480);
        ASSERT_EQ(frame.size(), 614400u);
        encoder.AddAudioSample(Tone(4800, 440));
        for (int i = 0; i < 3; ++i)
            encoder.AddFrame(std::span<const uint8_t>(frame), 100);
    });

    // Then the file holds H.264 at 10 fps with frames at 0, 0.1 and 0.2 s, and 0.1 s of mono AAC
    EXPECT_EQ(clip.video.codec, "h264");
    EXPECT_EQ(clip.video.width, 320);
    EXPECT_EQ(clip.video.height, 480);
    EXPECT_DOUBLE_EQ(clip.video.frameRate, 10.0);
    EXPECT_EQ(clip.video.frameTimes, (std::vector<double>{0.0, 0.1, 0.2}));
    EXPECT_NEAR(clip.video.duration, 0.3, 1e-9);
    EXPECT_EQ(clip.audio.codec, "aac");
    EXPECT_EQ(clip.audio.sampleRate, 48000);
    EXPECT_EQ(clip.audio.channels, 1);
    EXPECT_NEAR(clip.audio.duration, 0.1, 1e-9);
}

TEST_F(VideoEncoderTest, Finalize_PutsTheIndexFirstAndTagsTheColours)
{
    // Given a clip of a few frames with sound, written to a file
    const auto clip = Encode(320, 480, [](IVideoEncoder& encoder) {
        encoder.AddAudioSample(Tone(9600, 440));
        for (int i = 0; i < 3; ++i)
            encoder.AddFrame(std::span<const uint8_t>(Frame(320, 480, [i](int x, int y) {
                                 return 0xFF000000u | static_cast<uint32_t>((x + i * 20) % 256) << 16 | static_cast<uint32_t>(y % 256);
                             })), 100);
    });

    // Then the index (moov) comes before the media (mdat), so playback can start at once
    const auto boxes = TopLevelBoxes(PathOf("clip.mp4"));
    const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
    const auto mdat = std::find(boxes.begin(), boxes.end(), "mdat");
    ASSERT_NE(moov, boxes.end());
    ASSERT_NE(mdat, boxes.end());
    EXPECT_LT(moov, mdat);
    EXPECT_EQ(boxes.front(), "ftyp");

    // And the track and the stream both say how the colours were converted: the BT.601
    // matrix in the limited range, from sRGB (BT.709 primaries and transfer)
    const ColourTags expected{AVCOL_SPC_SMPTE170M, AVCOL_RANGE_MPEG, AVCOL_PRI_BT709, AVCOL_TRC_BT709};
    EXPECT_EQ(clip.video.containerColours, expected);
    EXPECT_EQ(clip.video.streamColours, expected);

    // And the moved media still plays: every frame and all the sound are there
    EXPECT_EQ(clip.video.frameTimes, (std::vector<double>{0.0, 0.1, 0.2}));
    EXPECT_NEAR(clip.audio.duration, 0.2, 1e-9);
}

TEST_F(VideoEncoderTest, Finalize_LeavesTheIndexLastOnAStreamThatCannotBeRead)
{
    // Given a stream that can be written and sought but not read back
    const auto stream = std::make_shared<FullDiskStream>(std::numeric_limits<size_t>::max() / 2);
    const auto encoder = Factory()->Create(64, 48, stream);
    encoder->AddAudioSample(Tone(4800, 440));
    encoder->AddFrame(std::span<const uint8_t>(Grey(64, 48)), 100);

    // When it is finalized, the file is complete, with its index after the media
    encoder->Finalize();
    const auto path = PathOf("unreadable.mp4");
    stream->SaveTo(path);
    const auto boxes = TopLevelBoxes(path);
    EXPECT_EQ(boxes.back(), "moov");
    EXPECT_EQ(ReadMp4(path).video.frameTimes, std::vector<double>{0.0});
}

TEST_F(VideoEncoderTest, Finalize_ReadBackFailureIsReportedWithTheStreamsCode)
{
    // Given a clip whose stream fails when the media is read back to move the index
    const auto stream = std::make_shared<ReadFaultStream>(
        FileRandomAccessStream::Open(PathOf("clip.mp4"), FileRandomAccessStream::Mode::CreateReplace));
    const auto encoder = Factory()->Create(64, 48, stream);
    encoder->AddAudioSample(Tone(4800, 440));
    encoder->AddFrame(std::span<const uint8_t>(Grey(64, 48)), 100);

    // When it is finalized, the failure surfaces with the stream's code (the media was not
    // moved, so the index written over its start left a broken file)
    EXPECT_EQ(HResultOf([&] { encoder->Finalize(); }), ReadFaultStream::kReadFault);
    // And the encoder is done: it never reports the file complete afterwards
    EXPECT_EQ(HResultOf([&] { encoder->Finalize(); }), HResults::IllegalMethodCall);
}

TEST_F(VideoEncoderTest, AddFrame_TimesFramesByTheVideoClock)
{
    // A script of frames (a duration) and video ticks, and the frame times and end it gives.
    struct Case {
        const char* name;
        std::vector<std::pair<char, uint32_t>> steps; // 'F' frame of ms, 'T' tick of ms
        std::vector<double> frameTimes;
        double endTime;
    };
    const std::vector<Case> cases = {
        {"a tick shifts the next frame", {{'F', 100}, {'F', 100}, {'T', 300}, {'F', 100}}, {0.0, 0.1, 0.5}, 0.6},
        {"a long closing frame keeps its length", {{'F', 100}, {'F', 100}, {'F', 3000}}, {0.0, 0.1, 0.2}, 3.2},
        {"a tick before the first frame", {{'T', 300}, {'F', 100}, {'F', 200}}, {0.3, 0.4}, 0.6},
        // 500000 ms is 5e9 clock units, past what 32 bits hold
        {"a tick of over seven minutes", {{'F', 100}, {'T', 500000}, {'F', 100}}, {0.0, 500.1}, 500.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto frame = Grey(64, 48);
        const auto clip = Encode(64, 48, [&](IVideoEncoder& encoder) {
            encoder.AddAudioSample(Tone(4800, 440));
            for (const auto& [kind, ms] : c.steps) {
                if (kind == 'F')
                    encoder.AddFrame(std::span<const uint8_t>(frame), ms);
                else
                    encoder.AddVideoTick(ms);
            }
        });
        ASSERT_EQ(clip.video.frameTimes.size(), c.frameTimes.size());
        for (size_t i = 0; i < c.frameTimes.size(); ++i)
            EXPECT_NEAR(clip.video.frameTimes[i], c.frameTimes[i], 1e-6) << "frame " << i;
        EXPECT_NEAR(clip.video.endTime, c.endTime, 1e-6);
    }
}

TEST_F(VideoEncoderTest, AddAudioSample_TimesAudioByTheAudioClock)
{
    // Given chunks of odd sizes that fill no whole number of codec frames
    const auto clip = Encode(64, 48, [](IVideoEncoder& encoder) {
        encoder.AddFrame(std::span<const uint8_t>(Grey(64, 48)), 100);
        for (int i = 0; i < 10; ++i)
            encoder.AddAudioSample(Tone(1001, 440));
    });
    // Then every sample counts, and no more, to the millisecond in which MP4 edit lists count
    EXPECT_NEAR(clip.audio.duration, 10010.0 / kSampleRate, 0.001);
}

TEST_F(VideoEncoderTest, AddAudioTick_LeavesASilentGap)
{
    // Given 0.1 s of tone, a 200 ms audio tick, then 0.1 s of tone
    const auto clip = Encode(64, 48, [](IVideoEncoder& encoder) {
        encoder.AddFrame(std::span<const uint8_t>(Grey(64, 48)), 400);
        encoder.AddAudioSample(Tone(4800, 1000));
        encoder.AddAudioTick(200);
        encoder.AddAudioSample(Tone(4800, 1000));
    });
    // Then the audio lasts 0.4 s, and is silent between 0.1 and 0.3 s (away from the edges,
    // where the codec's frames smear)
    EXPECT_NEAR(clip.audio.duration, 0.4, 1e-9);
    ASSERT_GE(clip.audio.samples.size(), 19200u);
    EXPECT_GT(Rms(clip.audio.samples, 1000, 3800), 0.2);
    EXPECT_LT(Rms(clip.audio.samples, 6000, 13000), 0.01);
    EXPECT_GT(Rms(clip.audio.samples, 15400, 18200), 0.2);
}

TEST_F(VideoEncoderTest, AddFrame_ShowsTheTopRowOnTop)
{
    // Given a frame whose top half is red and bottom half green, through either overload
    constexpr int width = 64, height = 96;
    const auto colour = [](int, int y) { return y < height / 2 ? 0xFFFF0000u : 0xFF00FF00u; };
    const auto bytes = Frame(width, height, colour);
    std::vector<int32_t> pixels(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<int32_t>(colour(0, static_cast<int>(i / width)));

    const std::vector<std::pair<const char*, std::function<void(IVideoEncoder&)>>> overloads = {
        {"bytes", [&](IVideoEncoder& encoder) { encoder.AddFrame(std::span<const uint8_t>(bytes), 100); }},
        {"int32", [&](IVideoEncoder& encoder) { encoder.AddFrame(std::span<const int32_t>(pixels), 100); }},
    };
    for (const auto& [name, addFrame] : overloads) {
        SCOPED_TRACE(name);
        const auto clip = Encode(width, height, addFrame);
        // Then the decoded picture is red on top and green below
        ASSERT_EQ(clip.video.firstPictureRgb.size(), static_cast<size_t>(width) * height * 3);
        const auto rgbAt = [&](int x, int y) { return &clip.video.firstPictureRgb[(static_cast<size_t>(y) * width + x) * 3]; };
        const uint8_t* top = rgbAt(width / 2, height / 4);
        const uint8_t* bottom = rgbAt(width / 2, height * 3 / 4);
        EXPECT_GT(top[0], 200);
        EXPECT_LT(top[1], 60);
        EXPECT_LT(bottom[0], 60);
        EXPECT_GT(bottom[1], 200);
    }
}

// The conversion to 4:2:0 keeps the colours a player shows: the matrix, the range and
// the byte order all matter (a full-range or swapped conversion is off by far more).
TEST_F(VideoEncoderTest, AddFrame_KeepsTheColours)
{
    constexpr int width = 64, height = 160;
    const uint32_t bands[] = {0xFFFFFFFFu, 0xFF808080u, 0xFF202020u, 0xFFE68C3Cu, 0xFF5AA0DCu};
    const auto colour = [&](int, int y) { return bands[y / 32]; };
    const auto bytes = Frame(width, height, colour);
    const auto clip = Encode(width, height, [&](IVideoEncoder& encoder) { encoder.AddFrame(std::span<const uint8_t>(bytes), 100); });
    ASSERT_EQ(clip.video.firstPictureRgb.size(), static_cast<size_t>(width) * height * 3);
    for (int band = 0; band < 5; ++band) {
        const uint8_t* rgb = &clip.video.firstPictureRgb[(static_cast<size_t>(band * 32 + 16) * width + width / 2) * 3];
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(rgb[channel], (bands[band] >> (16 - 8 * channel)) & 0xFF, 6) << "band " << band << " channel " << channel;
    }
}

TEST_F(VideoEncoderTest, AddAudioSample_ToneKeepsItsFrequencyAndLevel)
{
    // Given one second of a 1 kHz tone at half scale, in chunks as a recorder gives them
    const auto tone = Tone(kSampleRate, 1000, 0.5);
    const auto clip = Encode(64, 48, [&](IVideoEncoder& encoder) {
        for (size_t at = 0; at < tone.size(); at += 1920)
            encoder.AddAudioSample(std::span<const uint8_t>(tone).subspan(at, std::min<size_t>(1920, tone.size() - at)));
        encoder.AddFrame(std::span<const uint8_t>(Grey(64, 48)), 1000);
    });
    // Then the decoded middle half second crosses zero 1000 times and keeps its level
    ASSERT_GE(clip.audio.samples.size(), static_cast<size_t>(kSampleRate));
    const size_t from = kSampleRate / 4, to = from + kSampleRate / 2;
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i)
        crossings += (clip.audio.samples[i - 1] < 0) != (clip.audio.samples[i] < 0);
    EXPECT_NEAR(crossings / 2.0 / 0.5, 1000.0, 10.0);
    EXPECT_NEAR(Rms(clip.audio.samples, from, to), 0.5 / std::sqrt(2.0), 0.05);
}

TEST_F(VideoEncoderTest, Finalize_KeepsTheVideoNearItsBitRate)
{
    // Given ten seconds of app-sized frames with moving texture, which can use every bit
    constexpr int width = 640, height = 960;
    const auto clip = Encode(width, height, [](IVideoEncoder& encoder) {
        for (int i = 0; i < 100; ++i) {
            const auto frame = Frame(width, height, [i](int x, int y) {
                const uint32_t h = static_cast<uint32_t>((x + 3 * i) / 2) * 73856093u ^ static_cast<uint32_t>(y / 2) * 19349663u;
                const uint32_t v = 64 + ((h ^ (h >> 13)) * 0x5bd1e995u >> 25);
                return 0xFF000000u | v << 16 | (255 - v) << 8 | static_cast<uint32_t>(y * 255 / height);
            });
            encoder.AddFrame(std::span<const uint8_t>(frame), 100);
        }
    });
    // Then the video averages close to 840000 bit/s
    const double bitRate = static_cast<double>(clip.video.bytes) * 8 / clip.video.duration;
    EXPECT_NEAR(bitRate, 840000, 840000 * 0.15);
}

TEST_F(VideoEncoderTest, Create_RefusesBadArguments)
{
    const auto factory = Factory();
    const auto open = [&] { return FileRandomAccessStream::Open(PathOf("refused.mp4"), FileRandomAccessStream::Mode::CreateReplace); };
    const std::vector<std::pair<int, int>> sizes = {{321, 480}, {320, 481}, {0, 480}, {320, -2}};
    for (const auto& [width, height] : sizes)
        EXPECT_EQ(HResultOf([&] { factory->Create(width, height, open()); }), HResults::InvalidArg) << width << "x" << height;
    EXPECT_EQ(HResultOf([&] { factory->Create(320, 480, nullptr); }), HResults::InvalidArg);
}

TEST_F(VideoEncoderTest, AddFrame_RefusesAWrongFrameAndGoesOn)
{
    // Given a 64x48 encoder
    const auto encoder = Create(64, 48);
    const auto frame = Grey(64, 48);
    const std::vector<int32_t> shortPixels(64 * 47);
    // When frames of the wrong length or of no duration are added, each is refused
    EXPECT_EQ(HResultOf([&] { encoder->AddFrame(std::span<const uint8_t>(frame).first(frame.size() - 1), 100); }), HResults::InvalidArg);
    EXPECT_EQ(HResultOf([&] { encoder->AddFrame(std::span<const int32_t>(shortPixels), 100); }), HResults::InvalidArg);
    EXPECT_EQ(HResultOf([&] { encoder->AddFrame(std::span<const uint8_t>(frame), 0); }), HResults::InvalidArg);
    // Then the encoder goes on: a good frame lands at time 0
    encoder->AddFrame(std::span<const uint8_t>(frame), 100);
    encoder->AddAudioSample(Tone(4800, 440));
    encoder->Finalize();
    EXPECT_EQ(ReadMp4(PathOf("clip.mp4")).video.frameTimes, std::vector<double>{0.0});
}

TEST_F(VideoEncoderTest, Finalize_RefusesEveryLaterCall)
{
    const auto encoder = Create(64, 48);
    const auto frame = Grey(64, 48);
    encoder->AddFrame(std::span<const uint8_t>(frame), 100);
    encoder->Finalize();

    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"AddFrame(bytes)", [&] { encoder->AddFrame(std::span<const uint8_t>(frame), 100); }},
        {"AddFrame(int32)", [&] { encoder->AddFrame(std::span<const int32_t>(), 100); }},
        {"AddAudioSample", [&] { encoder->AddAudioSample(Tone(10, 440)); }},
        {"AddAudioTick", [&] { encoder->AddAudioTick(10); }},
        {"AddVideoTick", [&] { encoder->AddVideoTick(10); }},
        {"Finalize", [&] { encoder->Finalize(); }},
    };
    for (const auto& [name, call] : calls)
        EXPECT_EQ(HResultOf(call), HResults::IllegalMethodCall) << name;
    // And the finished file is intact
    EXPECT_EQ(ReadMp4(PathOf("clip.mp4")).video.frameTimes.size(), 1u);
}

TEST_F(VideoEncoderTest, AddFrame_StreamFailureIsReportedAndNeverFinalized)
{
    // Given a stream that fills up after 200 kB
    const auto stream = std::make_shared<FullDiskStream>(200 * 1024);
    const auto encoder = Factory()->Create(640, 960, stream);
    const auto frame = Frame(640, 960, [](int x, int y) { return 0xFF000000u | static_cast<uint32_t>((x * 7919 + y * 104729) & 0xFFFFFF); });
    // When frames are added, the full disk surfaces with its own code
    int32_t failure = 0;
    for (int i = 0; i < 200 && failure == 0; ++i)
        failure = HResultOf([&] {
            encoder->AddFrame(std::span<const uint8_t>(frame), 100);
            if (i == 199)
                encoder->Finalize();
        });
    EXPECT_EQ(failure, FullDiskStream::kDiskFull);
    // Then nothing more is accepted, and the file is never reported complete
    EXPECT_EQ(HResultOf([&] { encoder->AddFrame(std::span<const uint8_t>(frame), 100); }), HResults::IllegalMethodCall);
    EXPECT_EQ(HResultOf([&] { encoder->Finalize(); }), HResults::IllegalMethodCall);
}

TEST_F(VideoEncoderTest, Destruction_LeavesTheFileUnfinished)
{
    // Given an encoder dropped without Finalize
    {
        const auto encoder = Create(64, 48);
        encoder->AddFrame(std::span<const uint8_t>(Grey(64, 48)), 100);
        encoder->AddAudioSample(Tone(4800, 440));
    }
    // Then the file has no index, so nothing can read it as a clip
    EXPECT_THROW(ReadMp4(PathOf("clip.mp4")), std::runtime_error);
}

// FFmpeg speaks through the app's log, never raw onto stderr: the AAC encoder's "frames
// left in the queue" as an encoder is dropped unfinished is an INFO line there.
TEST_F(VideoEncoderTest, FfmpegMessages_GoIntoTheLogNotOntoStderr)
{
    // Given the app's log in this test's folder, taking info lines
    const TestSupport::CapturedLog log(TestSupport::CapturedLog::Logger::LogLevel::INFO, PathOf("data"));

    // When an encoder holding queued audio is dropped without Finalize, stderr (file
    // descriptor 2, which FFmpeg writes to from any thread) captured
    testing::internal::CaptureStderr();
    {
        const auto encoder = Create(64, 48);
        encoder->AddFrame(std::span<const uint8_t>(Grey(64, 48)), 100);
        encoder->AddAudioSample(Tone(4800, 440));
    }
    const std::string errors = testing::internal::GetCapturedStderr();

    // Then nothing of it reached stderr, and the log has it
    EXPECT_EQ(errors.find("[aac @"), std::string::npos) << errors;
    const auto lines = log.LinesStartingWith("INFO ");
    const int line = TestSupport::LineWith(lines, "#FFmpeg -- [aac @ ");
    ASSERT_GE(line, 0) << log.Text();
    EXPECT_NE(lines[static_cast<size_t>(line)].find("frames left in the queue on closing"), std::string::npos) << lines[static_cast<size_t>(line)];
}

namespace {

// The app's log in the test's folder, taking info lines, and FFmpeg's callback installed
// as an encoder installs it; the test speaks to FFmpeg's log itself.
class FfmpegLogTest : public VideoEncoderTest {
protected:
    void SetUp() override
    {
        m_log = std::make_unique<TestSupport::CapturedLog>(TestSupport::CapturedLog::Logger::LogLevel::INFO, PathOf("data"));
        Create(64, 48);
    }
    void TearDown() override { m_log.reset(); }
    // What the log says FFmpeg said, after the tag.
    std::vector<std::string> FfmpegSaid() const
    {
        constexpr std::string_view tag = "#FFmpeg -- ";
        std::vector<std::string> said;
        for (const std::string& line : m_log->LinesStartingWith("WARN ")) {
            const auto at = line.find(tag);
            if (at != std::string::npos)
                said.push_back(line.substr(at + tag.size()));
        }
        return said;
    }

    std::unique_ptr<TestSupport::CapturedLog> m_log;
};

} // namespace

// A message longer than what is formatted at once is cut, and its line ends there: the
// next message is a line of its own, not glued onto the cut one.
TEST_F(FfmpegLogTest, AMessageTooLongToFormatWhole_EndsItsLine_AndTheNextIsALineOfItsOwn)
{
    const std::string longText(3000, 'x');
    av_log(nullptr, AV_LOG_ERROR, "%s\n", longText.c_str());
    av_log(nullptr, AV_LOG_ERROR, "the next message\n");

    const auto said = FfmpegSaid();
    ASSERT_EQ(said.size(), 2u) << m_log->Text();
    EXPECT_TRUE(said[0].starts_with(std::string(500, 'x'))) << said[0];
    EXPECT_EQ(said[0].find_first_not_of('x'), std::string::npos) << said[0];
    EXPECT_EQ(said[1], "the next message");
}

// A thread that ends with a line half said (FFmpeg hands lines over in pieces) leaves it
// in the log, after the lines it finished.
TEST_F(FfmpegLogTest, ALineAThreadLeavesUnfinished_IsWrittenAsTheThreadEnds)
{
    std::thread([] {
        av_log(nullptr, AV_LOG_ERROR, "a whole line\n");
        av_log(nullptr, AV_LOG_ERROR, "a line without ");
        av_log(nullptr, AV_LOG_ERROR, "its end");
    }).join();

    EXPECT_EQ(FfmpegSaid(), (std::vector<std::string>{"a whole line", "a line without its end"})) << m_log->Text();
}

TEST_F(VideoEncoderTest, Finalize_SameInputGivesTheSameFile)
{
    const auto encodeTo = [&](const std::string& name) {
        const auto encoder = Create(64, 48, name);
        encoder->AddAudioSample(Tone(9600, 440));
        for (int i = 0; i < 3; ++i)
            encoder->AddFrame(std::span<const uint8_t>(Frame(64, 48, [i](int x, int y) { return 0xFF000000u | static_cast<uint32_t>(x * 4 + i * 40) << 16 | static_cast<uint32_t>(y * 5); })), 100);
        encoder->Finalize();
        std::ifstream file(PathOf(name), std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(file), {});
    };
    const auto first = encodeTo("first.mp4");
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, encodeTo("second.mp4"));
}
