// A clip end to end: the engine plays idle, a head poke and a spoken reply (speech fed
// through the test PulseAudio daemon's pipe source) while the recorder records; the clip
// is encoded by the real encoder component and read back with libavformat.

#include "engine/Animations/AnimationBase.h"
#include "engine/Animations/VideoAnimationDescription.h"
#include "engine/EngineImpl.h"
#include "platform/Core/AppConfiguration.h"
#include "platform/WinUtils/Storage/UserFolders.h"
#include "recording/Recorder.h"
#include "recording/Sharing/SharingHelper.h"
#include "recording/Recording/ImageFrameInfo.h"
#include "recording/Recording/VideoFrameInfo.h"
#include "runtime/storage/StorageRoots.h"
#include "tests/Encodrix/ClipReader.h"
#include "tests/platform/TempSettings.h"
#include "tests/runtime/TaskTestSupport.h"
#include "tests/support/PulseAudioDaemon.h"
#include "tests/support/SpeechFixture.h"
#include "tests/voice/pulse/LiveVoiceEngine.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace std::chrono_literals;
using Veltrix::Core::AppConfiguration;
using Veltrix::Core::EngineImpl;
using Veltrix::Core::Recorder;
using RuntimeTests::PumpUntil;
using TestSupport::PulseAudioDaemon;
using VoiceTests::ExpectedPitchRatio;

namespace {

const std::filesystem::path GeneratedAssets = MIMBLET_ASSETS_DIR;
constexpr int Rate = 48000;

class HeadPoke : public Veltrix::Core::Animations::AnimationBase {
public:
    HeadPoke() : AnimationBase("pokeHead") { AddImagesFromAnimation("pokeHead"); }
};

// Mean difference per colour channel between the engine's frame (B, G, R, A) and a
// decoded picture (R, G, B), the picture read upside down when `flipped`.
double MeanDifference(const std::vector<uint8_t>& bgra, const std::vector<uint8_t>& rgb, int width, int height,
                      bool flipped = false)
{
    double sum = 0;
    for (int y = 0; y < height; ++y) {
        const int row = flipped ? height - 1 - y : y;
        for (int x = 0; x < width; ++x) {
            const auto* e = &bgra[(static_cast<size_t>(y) * width + x) * 4];
            const auto* a = &rgb[(static_cast<size_t>(row) * width + x) * 3];
            sum += std::abs(e[2] - a[0]) + std::abs(e[1] - a[1]) + std::abs(e[0] - a[2]);
        }
    }
    return sum / (3.0 * width * height);
}

// Seconds from `from` to the first 10 ms window louder than a tenth of the loudest after it.
double Onset(const std::vector<float>& samples, double from)
{
    const size_t window = Rate / 100;
    const auto first = static_cast<size_t>(from * Rate);
    float loudest = 0;
    for (size_t i = first; i < samples.size(); ++i)
        loudest = std::max(loudest, std::abs(samples[i]));
    for (size_t start = first; start + window <= samples.size(); start += window) {
        double energy = 0;
        for (size_t i = start; i < start + window; ++i)
            energy = std::max<double>(energy, std::abs(samples[i]));
        if (energy > loudest * 0.1)
            return static_cast<double>(start) / Rate;
    }
    return -1;
}

std::vector<int16_t> ToShorts(const std::vector<float>& samples, size_t from, size_t count)
{
    std::vector<int16_t> shorts;
    for (size_t i = from; i < std::min(samples.size(), from + count); ++i)
        shorts.push_back(static_cast<int16_t>(std::clamp(samples[i] * 32767.0f, -32768.0f, 32767.0f)));
    return shorts;
}

class ClipRoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dataDir.isValid());
        Runtime::StorageRoots::SetAppDataFolder(dataDir.path().toStdString());
        AppConfiguration::SetSharedVideoFilename("Mimblet");
        AppConfiguration::SetVideoEndFrameName(std::nullopt);
        AppConfiguration::SetVideoEndImageUri("ms-appx:///Assets/padding.jpg");
        Recorder::SetInstance(recorder);
        ASSERT_TRUE(voiceEngine.Start());
    }

    void TearDown() override
    {
        Recorder::SetInstance(nullptr);
        AppConfiguration::SetVideoEndFrameName("padding");
        AppConfiguration::SetVideoEndImageUri("");
        AppConfiguration::SetSharedVideoFilename("Video");
        Runtime::StorageRoots::SetAppDataFolder({});
    }

    void Feed(const std::vector<int16_t>& mono) { daemon.FeedSamples(mono); }

    QTemporaryDir dataDir;
    PulseAudioDaemon daemon{{.SourceRate = Rate, .SourceChannels = 1}};
    Tests::TempSettings settings;
    VoiceTests::LiveVoiceEngine voiceEngine{GeneratedAssets};
    std::shared_ptr<VoiceTests::VoiceState>& state = voiceEngine.state;
    std::shared_ptr<EngineImpl>& engine = voiceEngine.engine;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

} // namespace

TEST_F(ClipRoadTest, ARecordedClip_IsEncodedWithTheEnginesFramesAndTheShiftedReply)
{
    QTemporaryDir folder;
    const auto speech = TestSupport::GenerateSpeech(folder.path().toStdString(), Rate);
    const double inputF0 = TestSupport::MedianF0(speech, Rate);
    ASSERT_GT(inputF0, 60.0);

    // Given a recording of idle, a head poke and a spoken reply
    recorder->Start();
    PumpUntil([] { return false; }, 800ms);
    auto poke = std::make_shared<HeadPoke>();
    ASSERT_TRUE(engine->PlayAnimation(poke, false));
    ASSERT_TRUE(PumpUntil([&] { return poke->Ended(); }, 15s));
    Feed(std::vector<int16_t>(Rate * 6 / 10, 0));
    Feed(speech);
    Feed(std::vector<int16_t>(Rate * 12 / 10, 0));
    ASSERT_TRUE(PumpUntil([&] { return !state->Talks().empty() && state->Talks()[0]->Started(); }, 20s));
    const auto talk = state->Talks()[0];
    ASSERT_TRUE(PumpUntil([&] { return talk->Ended(); }, 20s));
    PumpUntil([] { return false; }, 300ms);
    recorder->Stop();

    const auto data = recorder->GetPreviewVideoData();
    ASSERT_TRUE(data.VideoFrames);
    const auto& frames = *data.VideoFrames;
    const size_t n = frames.size();
    // The first mouth frame of the reply (the idle pose is mouth frame 0).
    const int32_t mouthClosed = engine->GetAnimationDescription("talk02_DC")->StartFrame();
    size_t pokeAt = n;
    size_t replyAt = n;
    for (size_t i = 0; i < n; ++i) {
        const auto& video = dynamic_cast<const Veltrix::Core::Recording::VideoFrameInfo&>(*frames[i]);
        const auto& bitmap = video.Element()->Bitmaps().front();
        if (pokeAt == n && bitmap.AnimationName == "pokeHead")
            pokeAt = i;
        if (replyAt == n && bitmap.AnimationName == "talk02_DC" && bitmap.FrameIndex != mouthClosed && i > pokeAt)
            replyAt = i;
    }
    ASSERT_LT(pokeAt, n);
    ASSERT_LT(replyAt, n);

    // When it is encoded
    recorder->ProcessVideoInBackground();
    auto wait = [](Recorder::FileResult result) -> QCoro::Task<std::optional<std::filesystem::path>> {
        co_return (co_await result).File;
    };
    auto encoded = wait(*recorder->VideoFile());
    const auto file = RuntimeTests::Await(encoded);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->filename(), "Mimblet.mp4");

    // Then the file holds one H.264 stream of 640x960 at 10 frames per second and one AAC
    // stream at 48 kHz mono, as long as the recording plus the closing picture
    const double poked = static_cast<double>(pokeAt + 4) / 10;
    const double replied = static_cast<double>(replyAt) / 10;
    const double closing = static_cast<double>(n) / 10;
    const auto clip = ReadMp4(*file, {poked, replied, closing});
    EXPECT_EQ(clip.video.codec, "h264");
    EXPECT_EQ(clip.video.width, 640);
    EXPECT_EQ(clip.video.height, 960);
    ASSERT_EQ(clip.video.frameTimes.size(), n + 1);
    for (size_t i = 0; i <= n; ++i)
        EXPECT_NEAR(clip.video.frameTimes[i], static_cast<double>(i) / 10, 1e-3) << i;
    const double expectedLength = closing + 3.0;
    EXPECT_NEAR(clip.video.endTime, expectedLength, 0.1);
    EXPECT_EQ(clip.audio.codec, "aac");
    EXPECT_EQ(clip.audio.sampleRate, 48000);
    EXPECT_EQ(clip.audio.channels, 1);
    EXPECT_NEAR(clip.audio.duration, expectedLength, 0.1);

    // And the pictures are the engine's own frames, upright: in the poke, at the reply
    // and the closing picture
    const std::vector<std::shared_ptr<Veltrix::Core::Recording::IFrameInfo>> expected{
        frames[pokeAt + 4], frames[replyAt],
        Veltrix::Core::Recording::ImageFrameInfo::FromBitmapImage(QImage(QString::fromStdString((GeneratedAssets / "padding.jpg").string())), 640, 960, 3000)};
    ASSERT_EQ(clip.video.picturesRgb.size(), 3u);
    std::vector<uint8_t> pixels(640 * 960 * 4);
    for (size_t i = 0; i < expected.size(); ++i) {
        expected[i]->GetFramePixelBuffer(pixels);
        const double difference = MeanDifference(pixels, clip.video.picturesRgb[i], 640, 960);
        EXPECT_LT(difference, 6.0) << "picture " << i;
        EXPECT_GT(MeanDifference(pixels, clip.video.picturesRgb[i], 640, 960, true), difference + 3.0) << "picture " << i;
    }

    // And the reply's voice starts with its first mouth frame, raised in pitch (the poke's
    // sound fades out before it)
    ASSERT_TRUE(talk->Speech());
    std::vector<float> reply;
    for (const auto sample : *talk->Speech())
        reply.push_back(static_cast<float>(sample) / 32768.0f);
    const double voiceInReply = Onset(reply, 0);
    const double onset = Onset(clip.audio.samples, replied + voiceInReply - 0.05);
    EXPECT_NEAR(onset, replied + voiceInReply, 0.03);
    const auto voice = ToShorts(clip.audio.samples, static_cast<size_t>(onset * Rate), talk->Speech()->size());
    const double f0 = TestSupport::MedianF0(voice, Rate);
    EXPECT_NEAR(f0 / inputF0, ExpectedPitchRatio, 0.12 * ExpectedPitchRatio);

    // And saved to the Videos folder as the sharing list saves it, the copy lands under
    // the videos folder name and plays the same
    QTemporaryDir videos;
    ASSERT_TRUE(videos.isValid());
    Veltrix::WinUtils::Storage::UserFolders::SetVideosFolder(videos.path().toStdString());
    const auto copy = RuntimeTests::Await(Veltrix::Sharing::SharingHelper::SaveFileToVideos(
        *file, AppConfiguration::VideosFolderName() + "/" + AppConfiguration::SharedVideoFilename() + ".mp4"));
    Veltrix::WinUtils::Storage::UserFolders::SetVideosFolder({});
    EXPECT_EQ(std::filesystem::path(copy->Path()), std::filesystem::path(videos.path().toStdString()) / "Parlora" / "Mimblet.mp4");
    const auto saved = ReadMp4(copy->Path());
    EXPECT_EQ(saved.video.codec, "h264");
    EXPECT_EQ(saved.video.frameTimes.size(), clip.video.frameTimes.size());
    EXPECT_NEAR(saved.video.endTime, clip.video.endTime, 1e-6);
    EXPECT_EQ(saved.audio.codec, "aac");
    EXPECT_NEAR(saved.audio.duration, clip.audio.duration, 1e-6);
}
