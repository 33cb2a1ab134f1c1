/*
 * Tests the sound layer: WaveSoundFormat equality, 16-bit and float sample conversion, WAVE
 * parsing, the DebugHelper stopwatches, and WavePlayer's reuse of voices. WavePlayerTest gives
 * each test its own loopback engine with one channel at 48000 Hz and installs a WavePlayer over it
 * as the process-wide instance. Play hands its start to the thread pool, so the fixture waits for
 * the pool to go idle after each play and before removing the player. Rendering then pulls frames
 * through the engine synchronously, letting tests compare the output sample by sample.
 */
#include "SoundTestSupport.h"

#include "engine/PCL/PlatformExt.h"
#include "engine/PCL/Sound/CachedAudioFileFactory.h"
#include "engine/PCL/Sound/CachedAudioFileImpl.h"
#include "engine/PCL/Sound/CachedSound.h"
#include "engine/PCL/Sound/CachedSoundFactory.h"
#include "engine/PCL/Sound/PlatformSound.h"
#include "engine/PCL/Sound/SoundInstance.h"
#include "engine/PCL/Sound/SoundUtils.h"
#include "engine/PCL/Sound/WavePlayer.h"
#include "engine/PCL/Sound/WaveSoundFormat.h"
#include "platform/PCL/Diagnostics/DebugHelper.h"
#include "runtime/Exceptions.h"
#include "runtime/audio/WaveFile.h"

#include <QTemporaryDir>

using namespace PlatformPCL::Sound;
using SoundTests::Ramp;

namespace {

class WavePlayerTest : public ::testing::Test {
protected:
    void SetUp() override { WavePlayer::SetInstance(player); }
    void TearDown() override
    {
        // Waiting first lets any pool work started by the test finish while the player is still
        // installed.
        ASSERT_TRUE(Runtime::ThreadPool::WaitForIdle(std::chrono::seconds(10)));
        WavePlayer::SetInstance(nullptr);
    }

    // Starts the play and waits until the pool has set it going.
    void Play(SoundInstance& instance)
    {
        instance.Play();
        ASSERT_TRUE(Runtime::ThreadPool::WaitForIdle(std::chrono::seconds(10)));
    }

    std::shared_ptr<Runtime::Audio::AudioEngine> engine = Runtime::Audio::AudioEngine::CreateLoopback(1, 48000);
    std::shared_ptr<WavePlayer> player = std::make_shared<WavePlayer>(engine);
    QTemporaryDir dir;
};

} // namespace

TEST(WaveSoundFormat, EqualityAndHashIgnoreTheEncoding)
{
    const WaveSoundFormat pcm{WaveSoundFormatEncoding::Pcm, 48000, 16, 1};
    const WaveSoundFormat flt{WaveSoundFormatEncoding::IeeeFloat, 48000, 16, 1};
    // The encoding takes no part in equality or hashing, but the sample rate does.
    EXPECT_TRUE(pcm == flt);
    EXPECT_EQ(pcm.Hash(), flt.Hash());
    EXPECT_FALSE(pcm == (WaveSoundFormat{WaveSoundFormatEncoding::Pcm, 44100, 16, 1}));
    // The invalid format is expected to equal the one with rate, bits and channels all zero.
    EXPECT_TRUE(WaveSoundFormat::InvalidSoundFormat() == (WaveSoundFormat{WaveSoundFormatEncoding::Pcm, 0, 0, 0}));
}

TEST(SoundUtils, ConvertsBetween16BitAndFloat_HoldingFullScale)
{
    // Little-endian 0x00, 0x40 is 16384, and 16384 / 32768 gives 0.5.
    const std::vector<std::uint8_t> half{0x00, 0x40};
    EXPECT_EQ(SoundUtils::ToFloatData(half), std::vector<float>{0.5f});

    const std::vector<float> floats{0.0f, 0.5f, -0.5f, -1.0f, 1.0f, 1.7f, -3.0f};
    const auto bytes = SoundUtils::ToByteData(floats);
    ASSERT_EQ(bytes.size(), 14u);
    const auto back = SoundUtils::ToFloatData(bytes);
    // Values at or above 1.0 clamp to 32767, so 1.0 and 1.7 read back as 32767 / 32768; -3.0
    // clamps to -32768, which reads back as exactly -1.0. The seven floats take 2 bytes each, 14
    // in all.
    const std::vector<float> expected{0.0f, 0.5f, -0.5f, -1.0f, 32767.0f / 32768.0f, 32767.0f / 32768.0f, -1.0f};
    EXPECT_EQ(back, expected);
}

TEST_F(WavePlayerTest, AFilePlayedAgain_ReusesItsVoice_ACachedSoundNeverQueuesOne)
{
    // Extend installs the factories that the Instance calls below use.
    PlatformPCL::PlatformExt::Extend();
    const std::string path = dir.filePath("click.wav").toStdString();
    const auto ramp = Ramp(480);
    SoundTests::WriteFile(path, SoundTests::WaveBytes(ramp));
    auto file = CachedAudioFileFactory::Instance()->CreateCachedAudioFile(path, 48000, 16, SoundChannels::Mono);

    // The first play loads the file and makes a voice, which its queue gets back at the end
    auto first = file->CreateSoundInstance();
    Play(*first);
    EXPECT_EQ(first->State(), SoundState::Playing);
    EXPECT_EQ(player->IdleVoices(path), 0u);
    // 600 frames cover the 480-sample ramp, so the instance has ended and its voice is back in the
    // idle queue for this path.
    SoundTests::ToInt(engine->Render(600));
    EXPECT_EQ(first->State(), SoundState::Stopped);
    EXPECT_EQ(player->IdleVoices(path), 1u);

    // The second takes that voice and plays the file from its start
    auto second = file->CreateSoundInstance();
    Play(*second);
    EXPECT_EQ(player->IdleVoices(path), 0u);
    const auto out = SoundTests::ToInt(engine->Render(600));
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ASSERT_EQ(out[i], ramp[i]) << "at " << i;
    EXPECT_EQ(player->IdleVoices(path), 1u);

    // A sound from memory plays and ends without joining any queue
    auto sound = CachedSoundFactory::Instance()->CreateCachedSound(std::vector<float>(100, 0.25f), 48000, 16,
                                                                   SoundChannels::Mono);
    // 100 floats stored as 16-bit samples take 200 bytes.
    EXPECT_EQ(sound->AudioByteData()->size(), 200u);
    auto fromMemory = sound->CreateSoundInstance();
    Play(*fromMemory);
    // 0.25 times 32768 is 8192 for each of the 100 frames, then frame 100 is silent; the path's
    // idle count staying at 1 shows this voice joined no queue.
    EXPECT_EQ(SoundTests::ToInt(engine->Render(101)), [] { std::vector<int> v(101, 8192); v[100] = 0; return v; }());
    EXPECT_EQ(fromMemory->State(), SoundState::Stopped);
    EXPECT_EQ(player->IdleVoices(path), 1u);
    EXPECT_EQ(fromMemory->GetData()->SoundBuffer(), *sound->AudioByteData());
}

TEST_F(WavePlayerTest, Stop_SilencesAndReturnsTheVoice)
{
    const std::string path = dir.filePath("long.wav").toStdString();
    SoundTests::WriteFile(path, SoundTests::WaveBytes(Ramp(48000)));
    // The file object is built directly, so this test needs no Extend.
    auto instance = std::make_shared<CachedAudioFileImpl>(path, 48000, 16, SoundChannels::Mono)->CreateSoundInstance();
    Play(*instance);
    engine->Render(100);

    instance->Stop();

    EXPECT_EQ(instance->State(), SoundState::Stopped);
    EXPECT_EQ(SoundTests::ToInt(engine->Render(100)), std::vector<int>(100, 0));
    EXPECT_EQ(player->IdleVoices(path), 1u);
    const auto data = instance->GetData();
    // 48000 mono 16-bit samples take 2 bytes each, 96000 bytes.
    EXPECT_EQ(data->SoundBuffer().size(), 96000u);
    EXPECT_EQ(data->SampleRate(), 48000);
    EXPECT_EQ(data->ChannelCount(), 1);
}

TEST_F(WavePlayerTest, AnEmptyOrMissingFile_PlaysNothingAndIsNotRemembered)
{
    const std::string empty = dir.filePath("empty.wav").toStdString();
    SoundTests::WriteFile(empty, SoundTests::WaveBytes({}));
    const std::string missing = dir.filePath("missing.wav").toStdString();
    for (const auto& path : {empty, missing}) {
        auto instance = std::make_shared<CachedAudioFileImpl>(path, 48000, 16, SoundChannels::Mono)->CreateSoundInstance();
        Play(*instance);
        EXPECT_EQ(instance->State(), SoundState::Stopped) << path;
        // std::nullopt means the player keeps no queue for the path at all, which differs from a
        // queue holding 0 idle voices.
        EXPECT_EQ(player->IdleVoices(path), std::nullopt) << path;
    }
}

TEST(WaveFile, Parse_ReadsFormatDataAndPacketTable_SkippingOtherChunks)
{
    // Read as little-endian 32-bit values, the table gives 1 and 2 + 256 = 258; the one-byte
    // "junk" chunk must be skipped.
    const std::vector<std::uint8_t> table{1, 0, 0, 0, 2, 1, 0, 0};
    const auto bytes = SoundTests::WaveBytes(Ramp(5), 22050, 1, 16, {{"junk", {9}}, {"dpds", table}});
    const auto file = Runtime::Audio::WaveFile::Parse(bytes);
    EXPECT_EQ(file.Format(), Runtime::Audio::WaveFormat::Pcm(22050, 1, 16));
    EXPECT_EQ(file.Data()->size(), 10u);
    EXPECT_EQ(file.PacketInfo(), (std::vector<std::uint32_t>{1, 258}));

    // A data chunk cut short keeps its whole frames
    const auto whole = SoundTests::WaveBytes(Ramp(5), 48000, 2, 16);
    // The five 16-bit samples fill 10 bytes, two and a half stereo frames of 4 bytes; cutting 3
    // leaves 7, of which only one whole frame, 4 bytes, is kept.
    const std::vector<std::uint8_t> cut(whole.begin(), whole.end() - 3);
    EXPECT_EQ(Runtime::Audio::WaveFile::Parse(cut).Data()->size(), 4u);

    // Both empty input and the first 12 bytes alone are expected to throw.
    for (const std::vector<std::uint8_t>& damaged : {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 12)})
        EXPECT_THROW(Runtime::Audio::WaveFile::Parse(damaged), Runtime::PlatformException);
}

TEST(DebugHelper, WatchKeepsOneStopwatchPerId_AndTimePointsByIndex)
{
    using PlatformPCL::Diagnostics::DebugHelper;
    // Asking again for the same id returns the same stopwatch object, and a different id returns
    // another.
    auto& watch = DebugHelper::Watch("load");
    EXPECT_EQ(&DebugHelper::Watch("load"), &watch);
    EXPECT_NE(&DebugHelper::Watch("draw"), &watch);

    // A time point taken by index is expected to read zero milliseconds and zero ticks here and to
    // refer back to the stopwatch it came from.
    const auto point = watch[3];
    EXPECT_EQ(point.Milliseconds(), 0);
    EXPECT_EQ(point.Ticks(), 0);
    EXPECT_EQ(point.Stopwatch(), &watch);
}
