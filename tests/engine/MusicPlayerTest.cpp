// The music player and its media element, playing files into the loopback engine.

#include "SoundTestSupport.h"

#include "engine/Sound/MusicPlayer.h"
#include "platform/Navigation/NavigationManager.h"
#include "runtime/Exceptions.h"
#include "runtime/threading/UiThread.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/Grid.h"
#include "runtime/xaml/AudioElement.h"

#include <QTemporaryDir>

using Runtime::Xaml::AudioElement;
using SoundTests::LoopbackSoundTest;
using SoundTests::Ramp;
using Veltrix::Core::Sound::MusicPlayer;

namespace {

constexpr std::size_t Length = 4800;
// A voice that starts inside a sound is faded in over the first block the engine mixes.
constexpr std::size_t FadeIn = 64;

class MusicPlayerTest : public LoopbackSoundTest {
protected:
    void SetUp() override
    {
        LoopbackSoundTest::SetUp();
        SoundTests::WriteFile(path, SoundTests::WaveBytes(ramp));
        finished = std::make_unique<boost::signals2::scoped_connection>();
    }

    // Renders, then lets the ends the voices reported reach the UI thread.
    std::vector<int> Play(std::size_t frames)
    {
        auto out = Render(frames);
        Runtime::RunPendingUiActions();
        return out;
    }

    void Count(MusicPlayer& player)
    {
        *finished = player.PlaybackFinished.connect([this](MusicPlayer&) { ++finishedCount; });
    }

    QTemporaryDir dir;
    const std::string path = dir.filePath("music.wav").toStdString();
    const std::vector<std::int16_t> ramp = Ramp(Length);
    std::unique_ptr<boost::signals2::scoped_connection> finished;
    int finishedCount = 0;
};

} // namespace

TEST_F(MusicPlayerTest, Play_PlaysTheFileOnce_ThenFinishes)
{
    // Given a player with an element of its own and no page to put it in
    MusicPlayer player;
    Count(player);
    EXPECT_FALSE(player.WasMediaElementAddedInternally());

    // When a file plays
    player.Play(path);
    EXPECT_TRUE(player.IsPlaying());
    const auto out = Play(Length + 200);

    // Then the output is the file, then silence, and the end is reported once
    for (std::size_t t = 0; t < Length; ++t)
        ASSERT_EQ(out[t], ramp[t]) << "at " << t;
    EXPECT_EQ(out[Length], 0);
    EXPECT_EQ(finishedCount, 1);
    EXPECT_FALSE(player.IsPlaying());
    player.Resume();   // the source is forgotten: nothing to resume
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(Play(100), std::vector<int>(100, 0));
}

TEST_F(MusicPlayerTest, Repeat_PlaysOverAndOver_UntilTurnedOff)
{
    MusicPlayer player;
    Count(player);
    player.SetRepeat(true);
    player.Play(path);

    // While repeating, the file follows itself without a gap and never finishes
    const auto out = Play(3 * Length + 100);
    for (std::size_t t = 0; t < out.size(); ++t)
        ASSERT_EQ(out[t], ramp[t % Length]) << "at " << t;
    EXPECT_EQ(finishedCount, 0);
    EXPECT_TRUE(player.IsPlaying());

    // Turned off, the pass that plays ends the playback
    player.SetRepeat(false);
    const auto rest = Play(Length);
    for (std::size_t t = 0; t < Length - 100; ++t)
        ASSERT_EQ(rest[t], ramp[100 + t]) << "at " << t;
    EXPECT_EQ(rest[Length - 100], 0);
    EXPECT_EQ(finishedCount, 1);
    EXPECT_FALSE(player.IsPlaying());
}

TEST_F(MusicPlayerTest, Resume_GoesOnAfterTheSharedElementWasPaused)
{
    // Given a player on an element the caller also holds, paused by the caller mid-file
    auto element = std::make_shared<AudioElement>(engine);
    MusicPlayer player(element);
    player.Play(path);
    Play(1000);
    element->Pause();
    EXPECT_EQ(Play(100), std::vector<int>(100, 0));

    // When the player resumes, the file goes on from where it was paused
    player.Resume();
    EXPECT_TRUE(element->IsPlaying());
    Play(FadeIn);
    const auto out = Play(Length - 1000 - FadeIn);
    for (std::size_t t = 0; t < out.size(); ++t)
        ASSERT_EQ(out[t], ramp[1000 + FadeIn + t]) << "at " << t;
}

TEST_F(MusicPlayerTest, OwnElement_GoesIntoTheCurrentPagesPanel)
{
    // Given a page that is a panel, registered with the navigation manager
    using Veltrix::Navigation::NavigationManager;
    NavigationManager::Reset();
    Runtime::Xaml::Grid page;
    NavigationManager::RegisterPage(&page);

    // When a player makes its own element, the element sits in the page
    {
        MusicPlayer player;
        EXPECT_TRUE(player.WasMediaElementAddedInternally());
        const auto children = Runtime::Xaml::Element::Children(&page);
        ASSERT_EQ(children.size(), 1u);
        EXPECT_NE(dynamic_cast<AudioElement*>(children[0]), nullptr);
        EXPECT_FALSE(children[0]->isVisible());
    }
    Runtime::Xaml::Element::ClearChildren(&page);
    NavigationManager::Reset();
}

TEST_F(MusicPlayerTest, Play_RefusesAFileThatIsNoSound)
{
    MusicPlayer player;
    SoundTests::WriteFile(path, {'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v', 'e'});
    EXPECT_THROW(player.Play(path), Runtime::PlatformException);
    EXPECT_FALSE(player.IsPlaying());
    player.Resume();
    EXPECT_FALSE(player.IsPlaying());
}

// The voice reports a file's end on the engine's thread and the element hears of it later
// on the UI thread; what the element did meanwhile decides what that end still means.
TEST_F(MusicPlayerTest, Element_EndReportedAfterAChange_MeansWhatHappenedMeanwhile)
{
    auto element = std::make_shared<AudioElement>(engine);
    int ended = 0;
    const boost::signals2::scoped_connection counting = element->MediaEnded.connect([&] { ++ended; });

    // When a file plays out and, before its end reaches the element, a new source starts
    element->SetSource(path);
    element->Play();
    Render(Length + 100);
    element->SetSource(path);
    element->Play();
    Runtime::RunPendingUiActions();

    // Then the old source's end is not taken for the new one's: the new one plays in full
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(element->IsPlaying());
    const auto out = Play(Length + 100);
    for (std::size_t t = 0; t < Length; ++t)
        ASSERT_EQ(out[t], ramp[t]) << "at " << t;
    EXPECT_EQ(ended, 1);

    // When a file plays out and the element is paused before its end reaches it
    element->Play();
    Render(Length + 100);
    element->Pause();
    Runtime::RunPendingUiActions();

    // Then the file has ended, and playing again plays it from its start
    EXPECT_EQ(ended, 2);
    EXPECT_FALSE(element->IsPlaying());
    element->Play();
    const auto again = Play(Length + 100);
    for (std::size_t t = 0; t < Length; ++t)
        ASSERT_EQ(again[t], ramp[t]) << "at " << t;
    EXPECT_EQ(ended, 3);
    EXPECT_FALSE(element->IsPlaying());
}
