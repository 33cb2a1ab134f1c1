// The app's clip page and our clip player over the real media element, with our clip
// client against the fake back end serving a clip our encoder made: the clip plays over
// the whole window and the grid's amount is credited before the page goes back; a clip
// closed early, one that cannot be played and one that never starts go back with
// nothing; the debug panel of the simulated clip; a page without a clip. The clip plays
// in real time (one second).

#include "AdsTestSupport.h"

#include "ads/UI/VideoClipPage.h"
#include "ads/VideoClipProvider.h"
#include "ads/VideoClips/VideoClipManager.h"
#include "ads/VideoClips/VideoClipPlayer.h"
#include "platform/Core/AppConfiguration.h"
#include "platform/Core/ServiceSettings.h"
#include "platform/Navigation/Frame.h"
#include "platform/Navigation/NavigationManager.h"
#include "runtime/threading/UiThread.h"
#include "runtime/xaml/Button.h"
#include "runtime/xaml/Grid.h"
#include "runtime/xaml/media/MediaElement.h"
#include "tests/support/FakeBackEnd.h"
#include "tests/support/GeneratedClip.h"
#include "tests/support/UiTestFixture.h"
#include "tests/support/ScopedEnvironment.h"

#include <QColor>
#include <QPointer>
#include <QQuickWindow>
#include <QTest>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

using Runtime::Xaml::MediaElementState;
using Veltrix::Ads::VideoClips::VideoClipClient;
using Veltrix::Ads::VideoClips::VideoClipPlayer;
using Veltrix::Core::VideoClipProvider;
using Veltrix::Gleamnet::Promo::Grid::GridOrigin;
using Veltrix::Navigation::NavigationManager;
using Veltrix::UI::VideoClipPage;

namespace {

// The page the clip page goes back to.
class HomePage : public Runtime::Xaml::Grid {
public:
    HomePage() { NavigationManager::RegisterPage(this, this); }
};

class VideoClipPageTest : public TestSupport::UiTestFixture {
protected:
    static void SetUpTestSuite()
    {
        static QTemporaryDir made;
        ClipBytes = AdsTests::ReadText(TestSupport::MakeGeneratedClip(made.path().toStdString(), "served.mp4"));
    }

    void SetUp() override
    {
        UiTestFixture::SetUp();
        Runtime::StorageRoots::SetAppDataFolder(m_folder.filePath("data").toStdString());
        std::filesystem::create_directories(Runtime::StorageRoots::LocalFolder());
        Runtime::SettingsStore::SetCurrent(Runtime::SettingsStore::Open(Runtime::StorageRoots::SettingsFile()));
        Veltrix::WinUtils::DeviceManager::SetCurrent(Device);
        Environment.Set("MIMBLET_VIDEO_CLIP_URL", Server.BaseUrl());
        Veltrix::Core::ServiceSettings::Reload();
        Veltrix::Core::AppConfiguration::SetVungleClipsId("app-7");
        Server.On("GET", "/v1/clip").Reply(
            {200, R"({"id": "clip-1", "video": ")" + Server.Url("/media/c.mp4") + R"(", "length": 1})", "application/json"});
        Server.On("GET", "/media/c.mp4").Reply({200, ClipBytes, "video/mp4"});
        NavigationManager::Reset();
        m_frame = std::make_shared<Veltrix::Navigation::Frame>();
        Show(m_frame);
        m_frame->Navigate(Veltrix::Navigation::PageType::Of<HomePage>());
    }
    void TearDown() override
    {
        NavigationManager::Reset();
        Provider.reset();
        Environment.Restore();
        Veltrix::Core::ServiceSettings::Reload();
        Veltrix::Core::AppConfiguration::SetVungleClipsId("");
        Veltrix::WinUtils::DeviceManager::SetCurrent(nullptr);
        UiTestFixture::TearDown();
        Runtime::SettingsStore::SetCurrent(nullptr);
        Runtime::StorageRoots::SetAppDataFolder({});
    }

    // The provider as the app sets it up (the page installed, our player unless the test
    // gives one), with a clip of 4 ready to show.
    void StartProvider(bool testMode = false, VideoClipClient::Player player = nullptr)
    {
        Provider = std::make_shared<VideoClipProvider>(true);
        VideoClipPage::Install(*Provider);
        if (player)
            Provider->SetClipPlayer(std::move(player));
        Provider->VideoClipCompletion.connect([this](const std::string&, std::int32_t amount) {
            Credits.push_back(amount);
            CreditedOnClipPage.push_back(dynamic_cast<VideoClipPage*>(m_frame->CurrentPage()) != nullptr);
        });
        Provider->Init(testMode);
        Provider->VideoClipManager()->InitNewGridData(
            {{"iapuPacks", {{{"id", "VungleClips"}, {"items", {{{"name", "food"}, {"amount", 4}}}}}}},
             {"adRewardsProviders", {"VungleClips"}}}, GridOrigin::Cached);
        Provider->StartLoadingVideoClip();
        ASSERT_TRUE(WaitFor([&] { return Provider->IsVideoClipAvailable(); }));
    }

    // Shows the ready clip; the player it plays in, if any.
    QPointer<VideoClipPlayer> ShowClip()
    {
        Provider->StartShowingVideoClip();
        Runtime::RunPendingUiActions();
        return dynamic_cast<VideoClipPlayer*>(NavigationManager::RootPopup());
    }
    VideoClipPage* ClipPage() const { return dynamic_cast<VideoClipPage*>(m_frame->CurrentPage()); }
    bool BackHome() const
    {
        Runtime::RunPendingUiActions();
        return dynamic_cast<HomePage*>(m_frame->CurrentPage()) != nullptr;
    }
    static bool WaitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 5000); }
    static bool Playing(const QPointer<VideoClipPlayer>& player)
    {
        return player && player->ClipElement().CurrentState() == MediaElementState::Playing;
    }

    static inline std::string ClipBytes;
    QTemporaryDir m_folder;
    std::shared_ptr<AdsTests::TestDevice> Device = std::make_shared<AdsTests::TestDevice>();
    TestSupport::FakeBackEnd Server;
    std::shared_ptr<VideoClipProvider> Provider;
    std::shared_ptr<Veltrix::Navigation::Frame> m_frame;
    std::vector<std::int32_t> Credits;
    std::vector<bool> CreditedOnClipPage;
    TestSupport::ScopedEnvironment Environment;
};

} // namespace

TEST_F(VideoClipPageTest, ClipPlaysOverTheWholeWindow_TheAmountIsCreditedBeforeThePageGoesBack)
{
    StartProvider();
    const auto player = ShowClip();
    ASSERT_TRUE(player);
    ASSERT_TRUE(ClipPage());
    EXPECT_FALSE(ClipPage()->DebugGrid()->isVisible());
    ASSERT_TRUE(WaitFor([&] { return Playing(player); }));
    UpdateLayout();
    EXPECT_EQ(player->width(), NativeWindow().width());
    EXPECT_EQ(player->height(), NativeWindow().height());

    // The clip's blue fills the middle of the window while it plays.
    QColor middle;
    EXPECT_TRUE(WaitFor([&] {
        middle = Grab().pixelColor(NativeWindow().width() / 2, NativeWindow().height() / 2);
        return middle.blue() > 150 && middle.red() < 100;
    })) << middle.name().toStdString();
    SaveScreenshot("video_clip_playing_phone");
    Resize(1280, 800);
    SaveScreenshot("video_clip_playing_desktop");

    ASSERT_TRUE(WaitFor([&] { return BackHome(); }));
    EXPECT_EQ(Credits, std::vector<std::int32_t>{4});
    EXPECT_EQ(CreditedOnClipPage, std::vector<bool>{true});
    EXPECT_EQ(NavigationManager::PageStack().size(), 1u);
    // The client asks for the next clip: it is offered again.
    EXPECT_TRUE(WaitFor([&] { return Provider->IsVideoClipAvailable(); }));
}

TEST_F(VideoClipPageTest, ClipClosedEarly_CreditsNothingAndGoesBack)
{
    StartProvider();
    const std::vector<std::tuple<const char*, std::function<void(VideoClipPlayer&)>>> closings{
        {"close button", [this](VideoClipPlayer& player) { Click(player.CloseButton(), {20, 20}); }},
        {"back key", [this](VideoClipPlayer&) { KeyClick(Qt::Key_Escape); }},
    };
    for (const auto& [name, close] : closings) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(WaitFor([&] { return Provider->IsVideoClipAvailable(); }));
        Credits.clear();
        const auto player = ShowClip();
        ASSERT_TRUE(WaitFor([&] { return Playing(player); }));
        close(*player);
        ASSERT_TRUE(WaitFor([&] { return BackHome(); }));
        EXPECT_EQ(Credits, std::vector<std::int32_t>{0});
        EXPECT_EQ(NavigationManager::PageStack().size(), 1u);
    }
}

TEST_F(VideoClipPageTest, ClipThatCannotBePlayed_GoesBackWithNothing)
{
    StartProvider();
    // The cached file is spoilt after it was checked.
    AdsTests::WriteText(Runtime::StorageRoots::LocalFolder() / "Clips/clip-1.mp4", "no longer a video");
    ASSERT_TRUE(ShowClip());
    ASSERT_TRUE(WaitFor([&] { return BackHome(); }));
    EXPECT_EQ(Credits, std::vector<std::int32_t>{0});
}

TEST_F(VideoClipPageTest, PlayThatNeverStarts_GoesBackWithNothingAfterTheTimeout)
{
    StartProvider(false, [](const std::filesystem::path&, VideoClipClient::Started, VideoClipClient::Ended) {});
    ShowClip();
    ASSERT_TRUE(ClipPage());
    Advance(VideoClipClient::StartTimeout - std::chrono::seconds(1));
    EXPECT_FALSE(BackHome());
    Advance(std::chrono::seconds(1));
    ASSERT_TRUE(WaitFor([&] { return BackHome(); }));
    EXPECT_EQ(Credits, std::vector<std::int32_t>{0});
}

TEST_F(VideoClipPageTest, PlayerStillShownWhenThePlayTimesOut_GoesAwayWithThePage)
{
    // The player is on screen but its clip never starts playing.
    StartProvider(false, [](const std::filesystem::path&, VideoClipClient::Started, VideoClipClient::Ended) {
        NavigationManager::ShowAsModal(std::make_shared<VideoClipPlayer>());
    });
    const auto player = ShowClip();
    ASSERT_TRUE(player);
    Advance(VideoClipClient::StartTimeout);
    ASSERT_TRUE(WaitFor([&] { return BackHome(); }));
    EXPECT_FALSE(NavigationManager::RootPopup());
    EXPECT_EQ(Credits, std::vector<std::int32_t>{0});
    EXPECT_EQ(NavigationManager::PageStack().size(), 1u);
}

TEST_F(VideoClipPageTest, ClipEndingAfterTheUserWentBack_DoesNotGoBackAgain)
{
    StartProvider();
    bool exited = false;
    const auto previousExit = NavigationManager::SetExitApplication([&] { exited = true; });
    const auto player = ShowClip();
    ASSERT_TRUE(WaitFor([&] { return Playing(player); }));
    // Two quick back presses: the first closes the clip, the second leaves the page
    // before the clip's end has come through.
    NavigationManager::HandleBackKey();
    NavigationManager::HandleBackKey();
    ASSERT_TRUE(WaitFor([&] { return BackHome() && !Credits.empty(); }));
    // The clip's end has come through (its credit): a step back it asked for is posted by
    // now, and runs here.
    Runtime::RunPendingUiActions();
    EXPECT_TRUE(BackHome());
    EXPECT_FALSE(exited);
    EXPECT_EQ(Credits, std::vector<std::int32_t>{0});
    NavigationManager::SetExitApplication(previousExit);
}

TEST_F(VideoClipPageTest, SimulatedClip_TheDebugPanelWatchesOrSkipsAndGoesBack)
{
    StartProvider(/*testMode=*/true);
    for (const bool watch : {true, false}) {
        Credits.clear();
        NavigationManager::NavigateTo<VideoClipPage>(
            Veltrix::Navigation::TransitionArguments{{VideoClipPage::DebugProviderKey, Provider}});
        Runtime::RunPendingUiActions();
        ASSERT_TRUE(ClipPage());
        EXPECT_TRUE(ClipPage()->DebugGrid()->isVisible());
        EXPECT_FALSE(NavigationManager::RootPopup()) << "no clip plays";
        if (watch)
            SaveScreenshot("video_clip_debug_panel");
        auto* button = watch ? ClipPage()->WatchButton() : ClipPage()->SkipButton();
        Click(button, {button->width() / 2, button->height() / 2});
        ASSERT_TRUE(BackHome());
        EXPECT_EQ(Credits, watch ? std::vector<std::int32_t>{3} : std::vector<std::int32_t>{});
    }
}

TEST_F(VideoClipPageTest, PageWithoutAClip_GoesBackAtOnce)
{
    NavigationManager::NavigateTo<VideoClipPage>();
    Runtime::RunPendingUiActions();
    EXPECT_TRUE(BackHome());
}
