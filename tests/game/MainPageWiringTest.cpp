// The main page's wiring into the app's services: the ad steps of a load with ads off
// and on (over a stand-in ad manager), the room a shown banner takes from the top row,
// and the framework's recording stop arriving from a pool thread.

#include "AppTestFixture.h"

#include "Parlora/Veltrix/XAML/AgeGateControl.h"
#include "Parlora/Veltrix/XAML/AgeGateResult.h"
#include "Parlora/Veltrix/XAML/AppUpdateDialog.h"
#include "Parlora/Veltrix/XAML/Info.h"
#include "ads/GameAdManagerBase.h"
#include "appframework/AppContext.h"
#include "appframework/AppManager.h"
#include "engine/Engine.h"
#include "game/App.h"
#include "game/Main.h"
#include "game/MainPage.h"
#include "game/XAML/FoodTrayControl.h"
#include "Parlora/Veltrix/UI/ImageButton.h"
#include "platform/Core/AppConfiguration.h"
#include "platform/Navigation/NavigationManager.h"
#include "platform/Parlora/Events/EventTracker.h"
#include "platform/Parlora/Events/PushNotificationManager.h"
#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"
#include "recording/Recorder.h"
#include "recording/UI/RecordButton.h"
#include "recording/UI/VideoGalleryButton.h"
#include "runtime/threading/UiThread.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/Style.h"
#include "tests/engine/StubEngine.h"
#include "tests/runtime/TaskTestSupport.h"
#include "tests/support/ClipProviderGrid.h"

#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace AppTests {
namespace {

using Veltrix::Ads::BannerLayoutChangedEventArgs;
using Veltrix::Core::AppConfiguration;
using Veltrix::Mimblet::MainPage;

// Counts what the page asks of the ad manager; the base class does the rest.
class FakeAdManager final : public Veltrix::Ads::GameAdManagerBase {
public:
    int Registrations = 0;
    std::vector<std::string> Log;

protected:
    void RegisterGridEvents() override
    {
        ++Registrations;
        Log.push_back("register");
    }
    void UnregisterGridEvents() override {}
    void LeaveGameScreen(std::string_view) override {}
    void EnterGameScreen(std::string_view) override {}
};

class MainPageAdsTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        Veltrix::Ads::GameAdManagerBase::SetInstance(ads);
    }
    void TearDown() override
    {
        EXPECT_TRUE(RuntimeTests::SettlePoolWork());   // the settings a start loads
        Veltrix::Ads::GameAdManagerBase::SetInstance(nullptr);
        AppConfiguration::SetAllowAdBanners(false);
        AppConfiguration::SetAllowAdInterstitials(false);
        AppTest::TearDown();
    }

    // One load's ad steps, with the framework's step between them logged.
    void Load()
    {
        MainPage::StartAds([this] { ads->Log.push_back("continue"); });
    }

    std::shared_ptr<FakeAdManager> ads = std::make_shared<FakeAdManager>();
};

TEST_F(MainPageAdsTest, BothFlagsOff_NothingOfAdsRuns)
{
    AppConfiguration::SetAllowAdBanners(false);
    AppConfiguration::SetAllowAdInterstitials(false);
    Load();
    EXPECT_EQ(ads->Log, (std::vector<std::string>{"continue"}));
    EXPECT_FALSE(ads->IsInitialized());
}

TEST_F(MainPageAdsTest, InterstitialsOn_RegisterBeforeTheFrameworkStartOnceAfter)
{
    AppConfiguration::SetAllowAdInterstitials(true);
    Load();
    EXPECT_EQ(ads->Log, (std::vector<std::string>{"register", "continue"}));
    EXPECT_TRUE(ads->IsInitialized());
    ASSERT_TRUE(ads->GetAdManager());
    const auto* started = ads->GetAdManager().get();

    // A second load of the page (navigated back to) starts nothing again.
    Load();
    EXPECT_EQ(ads->Registrations, 1);
    EXPECT_EQ(ads->GetAdManager().get(), started);
}

TEST(MainPageBanner, OffsetsFollowTheBannerHeight)
{
    struct Case {
        BannerLayoutChangedEventArgs banner;
        double rootHeight;
        MainPage::BannerOffsets offsets;
    };
    const Case cases[] = {
        {{true, 320, 50}, 480, {50, 50, 50}},
        {{true, 500, 78.125}, 960, {39, 78, 78}},   // scene units: 78.125 / 960 * 480, truncated
        {{false, 320, 50}, 480, {0, 0, 0}},         // hidden: everything back at the top
        {{true, 320, 50}, 0, {0, 50, 50}},          // a root not laid out yet scales nothing
        {{true, 320, 0}, 480, {0, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MainPage::BannerOffsetsFor(c.banner, c.rootHeight), c.offsets)
            << c.banner.Visible << " " << c.banner.BannerHeight << " in " << c.rootHeight;
}

class MainPageTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // A stand-in engine: the page then makes none of its own.
        Veltrix::Core::Engine::SetInstance(std::make_shared<TestSupport::StubEngine>());
        page = std::make_shared<MainPage>();
        Show(page);
    }
    void TearDown() override
    {
        // The page's load ends on this test's clock: left waiting, it would hold every
        // later page's load (pages load one at a time), whatever test comes next.
        Advance(MainPage::FirstLoadDelay + std::chrono::milliseconds(1000));
        Veltrix::XAML::AppUpdateDialog::TopOffset = 0;
        page.reset();
        // The load handed the page's game object to the framework and registered the page
        // for modal views: later tests would find both.
        Veltrix::Core::AppManager::ResetInstance();
        Veltrix::Navigation::NavigationManager::Reset();
        Veltrix::Core::Engine::SetInstance(nullptr);
        // The page's set-up made the app's services, whose settings are in this test's store.
        Veltrix::Core::AppContext::SetInstance(nullptr);
        TestSupport::ForgetClipProviderGrid();
        Veltrix::Ads::GameAdManagerBase::SetInstance(nullptr);
        Veltrix::Parlora::Events::EventTracker::SetInstance(nullptr);
        Veltrix::Parlora::Events::PushNotificationManager::SetInstance(nullptr);
        AppTest::TearDown();
    }

    std::shared_ptr<MainPage> page;
};

// Its own suite, registered before MainPageTest's: pages load one at a time, and a page
// of a finished test whose load waits on that test's clock keeps the next page's load
// waiting for the rest of the process. This one needs its page's load to run.
class MainPageLayoutTest : public MainPageTest {};

// The page scales the portrait scene into a window of any shape the app allows: the open
// food tray stays inside the part of the scene that shows, clear of the paw buttons, and
// the food count's badge is not cut off at the right edge.
TEST_F(MainPageLayoutTest, FoodTrayAndItsBadge_StayInTheShownSceneClearOfThePawButtons)
{
    using Veltrix::Mimblet::XAML::FoodTrayControl;
    Advance(std::chrono::milliseconds(10));   // the load's steps run after a zero delay
    FoodTrayControl* tray = page->FoodButton();
    ASSERT_NE(tray, nullptr) << "the page made no buttons";
    const auto scene = [](const QQuickItem* item) { return item->mapRectToScene(item->boundingRect()); };
    for (const auto& [width, height] : {std::pair{310, 500}, {480, 720}, {1024, 768}, {1280, 800}, {2560, 1080}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        Resize(width, height);
        UpdateLayout();
        const QRectF shown = scene(page->RootLayout()).intersected(QRectF(0, 0, width, height)).adjusted(-1, -1, 1, 1);
        const QRectF open = scene(tray->GetElement<QQuickItem>("TrayImage"));
        const QRectF badge = scene(tray->GetElement<QQuickItem>("FoodAmountContainer"));
        EXPECT_FALSE(tray->DesktopLayout());
        EXPECT_TRUE(shown.contains(open)) << "tray " << open.x() << "," << open.y() << " " << open.width() << "x" << open.height();
        EXPECT_TRUE(shown.contains(badge)) << "badge " << badge.x() << "," << badge.y() << " " << badge.width() << "x" << badge.height();
        EXPECT_FALSE(open.intersects(scene(page->FartButton())));
        EXPECT_FALSE(open.intersects(scene(page->ScratchButton())));
    }
    // The load ends on this test's clock: left waiting, it would hold every later page's
    // load (the next test's controls would never be made).
    Advance(MainPage::FirstLoadDelay + std::chrono::milliseconds(1000));
}


// The top row's buttons that show only later (with a gallery address, out of child mode,
// once the age gate passed, once the promotion picture came) keep their styled sizes
// whichever way they appear after the row's first layout: a button taken at its picture's
// size pushes the whole row down.
TEST_F(MainPageLayoutTest, TopRowButtonsShownAfterTheFirstLayout_KeepTheirStyledSizes)
{
    using Veltrix::Parlora::ParloraApplicationSettings;
    Runtime::Xaml::Style::LoadApplicationResources(Veltrix::Mimblet::App::ResourcesMarkup);
    Veltrix::Core::Recorder::SetInstance(std::make_shared<Veltrix::Core::Recorder>());
    ParloraApplicationSettings::SetIsChildMode(true);
    Advance(std::chrono::milliseconds(10));   // the load's steps run after a zero delay
    ASSERT_TRUE(QTest::qWaitFor([this] {
        UpdateLayout();
        return page->GridButton() != nullptr;
    }, 10000)) << "the page's controls were not made";
    Resize(480, 720);
    UpdateLayout();
    auto* gallery = static_cast<Veltrix::UI::VideoGalleryButton*>(page->VideoGalleryButton());
    QQuickItem* record = page->RecordButtonCanvas();
    ASSERT_NE(record, nullptr) << "no record button";
    const auto keptTheirSizes = [&](const std::string& step) {
        UpdateLayout();
        for (QQuickItem* button : {static_cast<QQuickItem*>(gallery), static_cast<QQuickItem*>(page->GridButton()), record})
            if (button->isVisible())
                EXPECT_EQ(button->height(), button->width()) << step << ": " << button->metaObject()->className();
        // The row is as tall as its tallest button with its margins (the promotion button's).
        const auto* row = Runtime::Xaml::Element::FindProperties(page->GridButton());
        const double tallest = page->GridButton()->height() + row->Margin().Top + row->Margin().Bottom;
        EXPECT_EQ(page->TopRowButtonsStackPanel()->height(), tallest + 8) << step;   // the row's own margin
    };

    // The promotion picture arrives
    page->SetGridButtonImage("ms-appx:///Assets/Buttons/videonew.png");
    page->SetGridButtonVisible(true);
    keptTheirSizes("promotion button");
    // A grid brings the gallery's address, while child mode is on
    gallery->UpdateUri("https://gallery.example/clips");
    page->AfterGridDataUpdated();
    Runtime::RunPendingUiActions();
    keptTheirSizes("gallery address");
    // Child mode is turned off in the settings, the age gate not yet passed
    ParloraApplicationSettings::SetIsChildMode(false);
    keptTheirSizes("child mode off");
    EXPECT_FALSE(gallery->isVisible());
    // The age gate passes: the record and gallery buttons show
    Veltrix::WinUtils::Storage::IsolatedStorageProperty<std::int32_t>(Veltrix::XAML::AgeGateControl::SettingKey, -1)
        .SetValue(static_cast<std::int32_t>(Veltrix::XAML::AgeGateResult::Passed));
    page->UpdateMainSceneButtons();
    ASSERT_TRUE(gallery->isVisible() && record->isVisible());
    keptTheirSizes("age gate passed");
    // Child mode on and off again
    ParloraApplicationSettings::SetIsChildMode(true);
    UpdateLayout();
    ParloraApplicationSettings::SetIsChildMode(false);
    keptTheirSizes("child mode off again");

    Advance(MainPage::FirstLoadDelay + std::chrono::milliseconds(1000));
    Runtime::Xaml::Style::LoadApplicationResources("");
    Veltrix::Core::Recorder::SetInstance(nullptr);
}

// Hiding the grid button lets go of its picture; the next address shows it again. First
// of the page's tests: the page's load (which makes the controls) then waits for no
// earlier page's load, which the test clock holds.
TEST_F(MainPageTest, HiddenGridButtonLetsGoOfItsPicture)
{
    ASSERT_TRUE(QTest::qWaitFor([this] {
        UpdateLayout();
        return page->GridButton() != nullptr;
    }, 10000)) << "the page's controls were not made";
    Veltrix::UI::ImageButton* button = page->GridButton();
    page->SetGridButtonImage("ms-appx:///Assets/grid.png");
    page->SetGridButtonVisible(true);
    EXPECT_EQ(button->Source(), "ms-appx:///Assets/grid.png");

    page->SetGridButtonVisible(false);
    EXPECT_EQ(button->Source(), "");
    EXPECT_EQ(button->RequestedVisibility(), Runtime::Xaml::Visibility::Collapsed);

    page->SetGridButtonImage("ms-appx:///Assets/grid.png");
    page->SetGridButtonVisible(true);
    EXPECT_EQ(button->Source(), "ms-appx:///Assets/grid.png");
    EXPECT_EQ(button->RequestedVisibility(), Runtime::Xaml::Visibility::Visible);
}

// The framework keeps the page's game object after the page has gone without leaving
// through the navigation (the window closing); stopping or pausing it then reaches no page.
TEST_F(MainPageTest, GoneWithoutLeaving_TheGameObjectNoLongerReachesIt)
{
    ASSERT_TRUE(QTest::qWaitFor([this] {
        UpdateLayout();
        return page->App() != nullptr;
    }, 10000)) << "the page's game object was not made";
    const std::shared_ptr<Veltrix::Mimblet::Main> game = page->App();
    ASSERT_EQ(game->Page(), static_cast<Veltrix::Mimblet::IMainPage*>(page.get()));

    const QPointer<QQuickItem> gone(page.get());
    Runtime::Xaml::Element::RemoveFromParent(page.get());   // the window lets go of the page
    page.reset();
    ASSERT_TRUE(QTest::qWaitFor([&gone] { return gone.isNull(); }, 5000)) << "the page was kept";
    EXPECT_EQ(game->Page(), nullptr);
    game->Pause();   // resets the page's buttons: none any more
    Runtime::RunPendingUiActions();
}

TEST_F(MainPageTest, ShownBannerPushesTheTopRowDownAndHiddenBringsItBack)
{
    page->setHeight(960);
    page->RootLayout()->setHeight(960);
    page->OnBannerLayoutChanged({true, 500, 78.125});
    EXPECT_EQ(Runtime::Xaml::Element::Margin(page->TopRowButtonsStackPanel()).Top, 39);
    EXPECT_EQ(Veltrix::XAML::AppUpdateDialog::TopOffset, 78);

    page->OnBannerLayoutChanged({false, 500, 78.125});
    EXPECT_EQ(Runtime::Xaml::Element::Margin(page->TopRowButtonsStackPanel()).Top, 0);
    EXPECT_EQ(Veltrix::XAML::AppUpdateDialog::TopOffset, 0);
}

// The info menu reports its store and website pages under the game's screen groups.
TEST_F(MainPageTest, InfoMenuScreenGroupsAreTheGames)
{
    EXPECT_EQ(Veltrix::XAML::Info::StoreScreenGroupId, std::optional<std::string>("screen-toys"));
    EXPECT_EQ(Veltrix::XAML::Info::WebsiteScreenGroupId, std::optional<std::string>("screen-website"));
}

// The framework stops the recording when the game's state changes, which may happen on
// any thread; the record button is only touched on the UI thread.
TEST_F(MainPageTest, RecordingStopFromAPoolThreadRunsOnTheUiThread)
{
    using Veltrix::Core::AppManager;
    Veltrix::Core::Recorder::SetInstance(std::make_shared<Veltrix::Core::Recorder>());
    AppManager::SetRecordingStopper(&MainPage::StopRecordingOnUiThread);
    auto button = std::make_shared<Veltrix::UI::RecordButton>(false);
    Show(button);
    ASSERT_EQ(button->ButtonState(), -1) << "a new button has shown no state yet";

    std::thread pool([] { AppManager::StopRecording(); });
    pool.join();
    EXPECT_EQ(button->ButtonState(), -1) << "nothing touched off the UI thread";
    Runtime::RunPendingUiActions();
    EXPECT_EQ(button->ButtonState(), 0) << "stopped, showing the idle picture";

    button.reset();
    std::thread late([] { AppManager::StopRecording(); });   // no button left: nothing to do
    late.join();
    Runtime::RunPendingUiActions();
    AppManager::SetRecordingStopper(nullptr);
    Veltrix::Core::Recorder::SetInstance(nullptr);
}

} // namespace
} // namespace AppTests
