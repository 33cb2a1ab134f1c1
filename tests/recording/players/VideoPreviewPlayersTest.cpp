// The two players of finished video files on a clip made by the encoder component: the
// control's play, end, replay and start place, a file that cannot be played, and the page
// reached by navigation. The media plays in real time (a one-second clip).

#include "platform/Navigation/Frame.h"
#include "platform/Navigation/NavigationManager.h"
#include "platform/Utils/CommonUtils.h"
#include "recording/Encodrix/VideoEncoder.h"
#include "recording/XAML/VideoPreviewControl.h"
#include "recording/XAML/VideoPreviewPage.h"
#include "runtime/storage/StorageRoots.h"
#include "runtime/threading/UiThread.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/Grid.h"
#include "runtime/xaml/media/MediaElement.h"
#include "tests/support/UiTestFixture.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace RecordingTests {
namespace {

using namespace std::chrono_literals;
using Runtime::Xaml::Element;
using Runtime::Xaml::MediaElementState;
using Veltrix::Navigation::NavigationManager;
using Veltrix::Navigation::PageType;
using Veltrix::XAML::VideoPreviewControl;
using Veltrix::XAML::VideoPreviewPage;

// Size of the encoded clip. Its 2:3 shape is what the centring test checks the scaled width
// against.
constexpr int ClipWidth = 160;
constexpr int ClipHeight = 240;

// The page the player's page goes back to.
class HomePage : public Runtime::Xaml::Grid {
public:
    HomePage() { NavigationManager::RegisterPage(this, this); }
};

// The clip is encoded once for the whole suite into a temporary folder that lives as long as the
// suite, so every test plays the same file. Each test starts and ends with a reset navigation
// state.
class VideoPlayersTest : public TestSupport::UiTestFixture {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(data.isValid());
        // The app data folder points at the temporary folder only while the encoder runs; it is
        // cleared again once the clip's path is taken.
        Runtime::StorageRoots::SetAppDataFolder(data.path().toStdString());
        // One second: ten frames of 100 ms, each a shade lighter, and a second of sound.
        auto encoder = Encodrix::VideoEncoder::CreateVideoEncoder(ClipWidth, ClipHeight, "players.mp4");
        // Only the odd bytes are written. Their value flips between 0x20 and 0xe0 every 100 bytes
        // (i / 100 goes 0, 1, 2…), giving a square wave; the even bytes stay zero.
        std::vector<uint8_t> pcm(96000);
        for (size_t i = 0; i < pcm.size(); i += 2)
            pcm[i + 1] = static_cast<uint8_t>((i / 100) % 2 ? 0x20 : 0xe0);
        encoder->AddAudio(pcm);
        for (int frame = 0; frame < 10; ++frame)
            encoder->AppendFrame(std::vector<uint8_t>(ClipWidth * ClipHeight * 4, static_cast<uint8_t>(20 * frame + 40)), 100);
        encoder->End();
        clip = QUrl::fromLocalFile(QString::fromStdString(encoder->VideoFilePath()->string()));
        Runtime::StorageRoots::SetAppDataFolder({});
    }

    void SetUp() override
    {
        UiTestFixture::SetUp();
        // Resetting on both sides keeps pages registered by one test out of the next.
        NavigationManager::Reset();
    }
    void TearDown() override
    {
        NavigationManager::Reset();
        UiTestFixture::TearDown();
    }

    std::shared_ptr<VideoPreviewControl> ShowControl()
    {
        auto control = std::make_shared<VideoPreviewControl>();
        // Counts every Finished signal raised by any control this test shows; the failure test
        // expects one per control.
        control->Finished.connect([this] { ++finished; });
        Show(control);
        return control;
    }
    // qWaitFor keeps processing events while it polls, and gives up after 5000 ms with false.
    static bool WaitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 5000); }
    // The places the player reports while it plays to the end.
    static std::vector<std::chrono::milliseconds> PositionsUntilTheEnd(VideoPreviewControl& control)
    {
        std::vector<std::chrono::milliseconds> positions;
        // The scoped connection disconnects when the function returns, so the lambda holding a
        // reference to the local vector is never called after the vector is gone.
        boost::signals2::scoped_connection watching = control.VideoElement().PositionChanged.connect(
            [&](Runtime::Xaml::MediaElement& video) { positions.push_back(video.Position()); });
        EXPECT_TRUE(WaitFor([&] { return control.HasFinishedPlaying(); }));
        return positions;
    }
    static long Between(const std::vector<std::chrono::milliseconds>& positions, std::chrono::milliseconds from,
                        std::chrono::milliseconds to)
    {
        // Both bounds are strict. Positions {100, 600, 800} ms give 0 for 150..550 ms.
        return std::count_if(positions.begin(), positions.end(), [&](auto at) { return at > from && at < to; });
    }

    static inline QTemporaryDir data;
    static inline QUrl clip;
    int finished = 0;
};

TEST_F(VideoPlayersTest, PlaysTheClipShowsReplayAtItsEndAndReplaysFromTheStart)
{
    auto control = ShowControl();
    control->SetVideoSource(clip);
    ASSERT_TRUE(WaitFor([&] { return control->VideoElement().CurrentState() == MediaElementState::Playing; }));
    // Ten 100 ms frames make about 1000 ms; 100 ms of slack is allowed for the encoder.
    EXPECT_NEAR(static_cast<double>(control->VideoDuration().count()), 1000.0, 100.0);
    EXPECT_FALSE(control->IsReplayShown());

    ASSERT_TRUE(WaitFor([&] { return control->HasFinishedPlaying(); }));
    EXPECT_TRUE(control->IsReplayShown());
    // A screenshot of the replay state at a phone size and a desktop size; the 50 ms wait lets
    // layout run after the resize.
    for (const auto& [name, width, height] : {std::tuple{"phone", 400, 700}, {"desktop", 1024, 768}}) {
        Resize(width, height);
        QTest::qWait(50);
        SaveScreenshot(std::string("video_player_replay_") + name);
    }

    Click(control->FindName<QQuickItem>("ReplayButton"), {20, 20});
    // Checked straight after the click with no waiting, so replay must clear the finished and
    // replay state at once.
    EXPECT_FALSE(control->HasFinishedPlaying());
    EXPECT_FALSE(control->IsReplayShown());
    ASSERT_TRUE(WaitFor([&] { return control->VideoElement().CurrentState() == MediaElementState::Playing; }));
    // Under 500 ms means playback went back to the start instead of staying at the end.
    EXPECT_LT(control->VideoPosition(), 500ms);
    // Replay raises no Finished; only the close button does, exactly once.
    EXPECT_EQ(finished, 0);
    Click(control->FindName<QQuickItem>("CloseButton"), {20, 20});
    EXPECT_EQ(finished, 1);
}

TEST_F(VideoPlayersTest, StartsAtTheStartPlaceAndCentresByHeight)
{
    auto control = ShowControl();
    control->CenterByHeight = true;
    // The start place is set before the source, so playback begins at 600 ms.
    control->SetVideoStartPosition(600ms);
    control->SetVideoSource(clip);
    const auto positions = PositionsUntilTheEnd(*control);
    EXPECT_FALSE(positions.empty());
    EXPECT_EQ(Between(positions, 150ms, 550ms), 0) << "plays from the start place, not through the part before it";
    const int height = Veltrix::Utils::CommonUtils::ScreenHeight();
    auto& video = control->VideoElement();
    EXPECT_EQ(video.height(), height);
    // Width keeps the clip's 160:240 ratio at screen height. A height of 1080 gives 720.
    EXPECT_EQ(video.width(), static_cast<int>(double(ClipWidth) / ClipHeight * height));
    // The left margin of half the spare width centres the video horizontally.
    EXPECT_DOUBLE_EQ(Element::Margin(&video).Left, (control->width() - video.width()) / 2);
}

TEST_F(VideoPlayersTest, AFileThatCannotBePlayedFailsAndStillCloses)
{
    QTemporaryDir folder;
    const auto broken = std::filesystem::path(folder.path().toStdString()) / "broken.mp4";
    // The first source exists but holds text, not video; the second file is never created. Both
    // must end in HasFailed.
    std::ofstream(broken) << "not a video at all";
    for (const QUrl& source : {QUrl::fromLocalFile(QString::fromStdString(broken.string())),
                               QUrl::fromLocalFile(folder.path() + "/missing.mp4")}) {
        SCOPED_TRACE(source.toString().toStdString());
        auto control = ShowControl();
        control->SetVideoSource(source);
        ASSERT_TRUE(WaitFor([&] { return control->HasFailed(); }));
        EXPECT_FALSE(control->IsReplayShown());
        EXPECT_EQ(control->VideoDuration(), 0ms);
        Click(control->FindName<QQuickItem>("CloseButton"), {20, 20});
        // The control is taken out of the tree before the next source shows a new one.
        Element::RemoveFromParent(control.get());
    }
    // Two closes, one per source: Finished still fires after a failed load.
    EXPECT_EQ(finished, 2);
}

TEST_F(VideoPlayersTest, ThePageTakesItsAddressFromTheNavigationKeepsItsPlaceWhileHiddenAndGoesBack)
{
    auto frame = std::make_shared<Veltrix::Navigation::Frame>();
    Show(frame);
    // HomePage is put on the frame first, so the player's page has somewhere to go back to.
    frame->Navigate(PageType::Of<HomePage>());
    NavigationManager::NavigateTo<VideoPreviewPage>(Veltrix::Navigation::TransitionArguments{{VideoPreviewPage::VideoUriKey, clip}});
    // Navigation is queued on the UI thread and only happens when pending actions run.
    Runtime::RunPendingUiActions();
    auto* page = dynamic_cast<VideoPreviewPage*>(NavigationManager::CurrentPage());
    ASSERT_TRUE(page);
    auto& preview = page->Preview();
    EXPECT_EQ(preview.VideoSource(), clip);
    // Playing past 300 ms makes the saved place clearly distinguishable from the start.
    ASSERT_TRUE(WaitFor([&] { return preview.VideoPosition() > 300ms; }));

    page->OnHidden();
    ASSERT_TRUE(page->SavedPosition());
    EXPECT_GT(*page->SavedPosition(), 300ms);
    page->OnShown();
    const auto positions = PositionsUntilTheEnd(preview);
    // No report between 150 ms and 100 ms before the saved place, so playback resumed there and
    // did not restart.
    EXPECT_EQ(Between(positions, 150ms, *page->SavedPosition() - 100ms), 0) << "plays on from the saved place";
    page->OnHidden();
    EXPECT_EQ(page->SavedPosition(), 0ms) << "five seconds before the end of a one-second clip is its start";

    Click(preview.FindName<QQuickItem>("CloseButton"), {20, 20});
    // Going back is queued too, so pending actions must run before the current page is checked.
    Runtime::RunPendingUiActions();
    EXPECT_TRUE(dynamic_cast<HomePage*>(NavigationManager::CurrentPage()));
}

} // namespace
} // namespace RecordingTests
