#include "AdsTestSupport.h"

#include "ads/AdManagerBase.h"
#include "ads/AdSettingsLoader.h"
#include "ads/GameAdManagerBase.h"
#include "ads/BannerManager.h"
#include "ads/InterstitialManager.h"
#include "ads/Interstitials/Smaato.h"
#include "ads/Network/AdNetworkClient.h"
#include "platform/Core/AppConfiguration.h"
#include "platform/Core/ServiceSettings.h"
#include "platform/Navigation/NavigationManager.h"
#include "platform/Parlora/Events/EventTracker.h"
#include "platform/Parlora/ParloraSettings.h"
#include "tests/runtime/TaskTestSupport.h"
#include "tests/support/FakeBackEnd.h"
#include "tests/support/RecordingEventTracker.h"
#include "tests/support/ScopedEnvironment.h"

#include <QCoreApplication>

#include <thread>

using namespace std::chrono_literals;
using RuntimeTests::PumpUntil;
using Veltrix::Ads::AdSettings;
using Veltrix::Ads::AdSettingsLoader;
using Veltrix::Ads::GameAdManagerBase;
using Veltrix::Gleamnet::Promo::Grid::GridOrigin;

namespace {

// The overrides do no screen work; they only record each call, as "leave <caller>" or "enter
// <caller>", in call order in Screen.
class TestGameAdManager final : public GameAdManagerBase {
public:
    std::vector<std::string> Screen;
    int GridRegistrations = 0;

protected:
    void RegisterGridEvents() override { ++GridRegistrations; }
    void UnregisterGridEvents() override {}
    void LeaveGameScreen(std::string_view callerId) override { Screen.push_back("leave " + std::string(callerId)); }
    void EnterGameScreen(std::string_view callerId) override { Screen.push_back("enter " + std::string(callerId)); }
};

// Show counts each call and keeps the closed callback. Close calls it once: std::exchange clears
// Closed first, so a second Close does nothing. A null Closed after a show is how a test tells the
// overlay was taken down.
class OverlayPresenter final : public Veltrix::Ads::Network::IInterstitialPresenter {
public:
    bool Show(const Veltrix::Ads::Network::AdNetworkAd&, const std::filesystem::path&, std::function<void()>,
              std::function<void()> closed) override
    {
        ++Shown;
        Closed = std::move(closed);
        return true;
    }
    void Close() override
    {
        if (auto closed = std::exchange(Closed, nullptr))
            closed();
    }
    int Shown = 0;
    std::function<void()> Closed;
};

// An overlay that goes away as soon as it is shown (its picture cannot be drawn, say).
class VanishingPresenter final : public Veltrix::Ads::Network::IInterstitialPresenter {
public:
    bool Show(const Veltrix::Ads::Network::AdNetworkAd&, const std::filesystem::path&, std::function<void()>,
              std::function<void()> closed) override
    {
        // The close callback runs inside Show before it returns, so the coordinator sees the close
        // before the show call has finished.
        closed();
        return true;
    }
    void Close() override {}
};

// Builds settings with a single interstitial provider, which the priority list names. The banner
// config and priority are present but empty. AdLoadTimeout 10 is the value the early-grid test
// expects before its grid is applied.
AdSettings InterstitialSettings()
{
    AdSettings settings;
    settings.InterstitialProvidersConfig.emplace();
    auto smaato = std::make_shared<Veltrix::Ads::Interstitials::Smaato>();
    smaato->SetAppId("1100042");
    smaato->SetSecondaryId("130000007");
    settings.InterstitialProvidersConfig->push_back(smaato);
    settings.InterstitialProviderPriority = AdSettings::NameList{"Smaato"};
    settings.BannerProvidersConfig.emplace();
    settings.BannerProviderPriority.emplace();
    settings.AdLoadTimeout = 10;
    return settings;
}

} // namespace

class GameAdManagerTest : public AdsTests::AdsTest {
protected:
    void SetUp() override
    {
        AdsTest::SetUp();
        Veltrix::Parlora::Events::EventTracker::SetInstance(Tracker);
        AdSettingsLoader().Save(InterstitialSettings());
        // Made after the fixture's settings store is in place: the coordinator binds its
        // stored count to the store when it is made.
        CoordinatorOwner = std::make_unique<TestGameAdManager>();
    }
    void TearDown() override
    {
        EXPECT_TRUE(RuntimeTests::SettlePoolWork());   // the settings a start loads
        CoordinatorOwner.reset();
        Veltrix::Core::AppConfiguration::SetIgnoreSessionChecks(false);
        Veltrix::Parlora::Events::EventTracker::SetInstance(nullptr);
        Veltrix::Ads::Network::AdNetworkClient::SetInterstitialPresenter(nullptr);
        Environment.Restore();
        Veltrix::Core::ServiceSettings::Reload();
        AdsTest::TearDown();
    }

    // The ad network serves one image interstitial for ever.
    void ServeInterstitials(TestSupport::FakeBackEnd& server)
    {
        // The reply has no click address, and the image body is the three bytes "png", not a real
        // picture.
        server.On("GET", "/v1/interstitial").Reply({200, R"({"type": "IMG", "image": ")" + server.Url("/img/full.png") + "\"}", "application/json"});
        server.On("GET", "/img/full.png").Reply({200, "png"});
        Environment.Set("MIMBLET_AD_NETWORK_URL", server.BaseUrl());
        // Reload makes the new ad network address take effect for providers created afterwards.
        Veltrix::Core::ServiceSettings::Reload();
    }

    // Dereferences without a check, so it can only be used after InitManager has made an
    // interstitial manager.
    Veltrix::Ads::InterstitialManager& Interstitials() { return *Coordinator().GetAdManager()->GetInterstitialManager(); }

    // Installed as the global tracker in SetUp and removed in TearDown; each test reads the events
    // it recorded.
    std::shared_ptr<Tests::RecordingEventTracker> Tracker = std::make_shared<Tests::RecordingEventTracker>();
    std::unique_ptr<TestGameAdManager> CoordinatorOwner;
    TestGameAdManager& Coordinator() { return *CoordinatorOwner; }
    TestSupport::ScopedEnvironment Environment;
};

// A desktop: neither kind allowed. No manager is made, not even the testers' panel in a
// testers' build, and no overlay takes the interstitial presenter's place.
TEST_F(GameAdManagerTest, BothFlagsOff_InitializesNothing)
{
    // The build mode is set only around this call and cleared right after, so it affects just this
    // InitManager.
    Veltrix::Parlora::ParloraSettings::SetBuildMode(std::string("Devel"));
    Coordinator().InitManager(std::string("ms-appx:///Assets/Ads/OfflineBanner.png"), false, false);
    Veltrix::Parlora::ParloraSettings::SetBuildMode(std::nullopt);
    EXPECT_FALSE(Coordinator().IsInitialized());
    EXPECT_EQ(Coordinator().GetAdManager()->GetInterstitialManager(), nullptr);
    EXPECT_EQ(Coordinator().GetAdManager()->GetBannerManager(), nullptr);
    EXPECT_EQ(Coordinator().AdsDebugControl(), nullptr);
    EXPECT_EQ(Veltrix::Ads::Network::AdNetworkClient::InterstitialPresenter(), nullptr);
    // A second InitManager with interstitials on still initializes after the earlier call made
    // nothing.
    Coordinator().InitManager(std::nullopt, false, true);
    EXPECT_TRUE(Coordinator().IsInitialized());
    Coordinator().RegisterForGridEvents();
    // RegisterForGridEvents is expected not to reach the RegisterGridEvents override in this
    // setup.
    EXPECT_EQ(Coordinator().GridRegistrations, 0);
}

// The gate of ShowInterstitialIfReady: ready x shown count x latch x session checks.
TEST_F(GameAdManagerTest, InterstitialGate_Table)
{
    // shownBefore is how many shows are forced before the row's try. attempted and shownAfter
    // describe the row's own try, and latchAfter says whether the allowance was still there for a
    // second try.
    struct Case {
        bool ready;
        int shownBefore;
        bool latch;
        bool ignoreSessionChecks;
        bool attempted;
        int shownAfter;
        bool latchAfter;
    };
    Coordinator().InitManager(std::nullopt, false, true);
    int attempts = 0;
    // An attempt is counted as a raised OnInterstitialFail.
    Interstitials().OnInterstitialFail.connect([&](auto&) { ++attempts; });
    // Example row 2: one show already in this session, session checks on, so the gate refuses and
    // the count stays 1. The allowance is kept, so the later try with checks ignored goes through.
    // Row 5: nothing shown yet, so the first show is allowed even with checks on, the count
    // becomes 1 and the allowance is used up.
    for (const Case& c : std::vector<Case>{
             {false, 0, true, false, false, 0, true},
             {true, 1, true, false, false, 1, true},
             {true, 1, true, true, true, 2, false},
             {true, 0, false, false, false, 0, false},
             {true, 0, true, false, true, 1, false},
         }) {
        SCOPED_TRACE(testing::Message() << c.ready << c.shownBefore << c.latch << c.ignoreSessionChecks);
        attempts = 0;
        Veltrix::Core::AppConfiguration::SetIgnoreSessionChecks(c.ignoreSessionChecks);
        // A new session each row resets the per-session count, so shownBefore starts from zero.
        Coordinator().OnNewSession();
        for (int i = 0; i < c.shownBefore; ++i) {
            Interstitials().InterstitialReadyEvent(nullptr, true);
            Coordinator().AllowNextInterstitial();
            // The forced earlier shows ignore session checks, then the row's own setting is put
            // back.
            Veltrix::Core::AppConfiguration::SetIgnoreSessionChecks(true);
            Coordinator().ShowInterstitialIfReady();
            Veltrix::Core::AppConfiguration::SetIgnoreSessionChecks(c.ignoreSessionChecks);
        }
        attempts = 0;
        Interstitials().InterstitialReadyEvent(nullptr, c.ready);
        if (c.latch)
            Coordinator().AllowNextInterstitial();
        Coordinator().ShowInterstitialIfReady();
        EXPECT_EQ(attempts, c.attempted ? 1 : 0);
        EXPECT_EQ(Coordinator().InterstitialsShownThisSession(), c.shownAfter);
        // The latch: a second try shows only when it was kept
        attempts = 0;
        Veltrix::Core::AppConfiguration::SetIgnoreSessionChecks(true);
        Interstitials().InterstitialReadyEvent(nullptr, true);
        Coordinator().ShowInterstitialIfReady();
        EXPECT_EQ(attempts, c.latchAfter ? 1 : 0);
        Coordinator().AllowNextInterstitial();
        // Whatever allowance or readiness is left is used up here so it cannot carry into the next
        // row.
        Coordinator().ShowInterstitialIfReady(); // consume whatever is left
    }
    // The count survives a restart of the app: it is a stored setting
    Coordinator().OnNewSession();
    Interstitials().InterstitialReadyEvent(nullptr, true);
    Coordinator().AllowNextInterstitial();
    Veltrix::Core::AppConfiguration::SetIgnoreSessionChecks(false);
    Coordinator().ShowInterstitialIfReady();
    // The second manager reads the stored count, 1, because both bind to the same settings store.
    TestGameAdManager nextRun;
    EXPECT_EQ(nextRun.InterstitialsShownThisSession(), 1);
}

// A grid that arrives on another thread before the managers exist is held, then applied
// once after they are made.
TEST_F(GameAdManagerTest, EarlyGrid_IsAppliedOnceAfterTheManagersExist)
{
    auto grid = std::make_shared<const nlohmann::json>(nlohmann::json::parse(R"({"adLoadTimeout": 33, "clientCountryCode": "US"})"));
    // The thread is joined, but the grid may be held through a step posted to the main thread, so
    // the test pumps until it is pending.
    std::thread([&] { Coordinator().OnGridDataLoaded(grid); }).join();
    ASSERT_TRUE(PumpUntil([&] { return Coordinator().HasPendingGridData(); }));
    // The stored settings are untouched until the managers exist: 10 is still the value saved in
    // SetUp.
    EXPECT_EQ(AdSettingsLoader().Load()->AdLoadTimeout, 10);

    Coordinator().InitManager(std::nullopt, false, true);
    // InitManager takes the held grid at once; the stored settings are written later, hence the
    // pump.
    EXPECT_FALSE(Coordinator().HasPendingGridData());
    ASSERT_TRUE(PumpUntil([&] { return AdSettingsLoader().Load()->AdLoadTimeout == 33; }));
    EXPECT_EQ(AdSettingsLoader().Load()->ClientCountryCode, "US");
}

// Against the fake ad network: the interstitial loads, shows over the game screen, the
// back key closes it, the game screen returns and the next ad loads.
TEST_F(GameAdManagerTest, Interstitial_ShowAndBackKey_EndToEnd)
{
    TestSupport::FakeBackEnd server;
    server.On("GET", "/v1/interstitial").Reply({200, R"({"type": "IMG", "image": ")" + server.Url("/img/full.png") + R"(", "click": "https://example.org/"})",
                                                 "application/json"});
    server.On("GET", "/img/full.png").Reply({200, "png"});
    Environment.Set("MIMBLET_AD_NETWORK_URL", server.BaseUrl());
    Veltrix::Core::ServiceSettings::Reload();
    // The presenter is installed before InitManager so the loaded interstitial shows through it.
    auto presenter = std::make_shared<OverlayPresenter>();
    Veltrix::Ads::Network::AdNetworkClient::SetInterstitialPresenter(presenter);
    int showing = 0;
    int closed = 0;
    Coordinator().InterstitialShowing.connect([&](auto&) { ++showing; });
    Coordinator().InterstitialClosed.connect([&](auto&) { ++closed; });

    Coordinator().InitManager(std::nullopt, false, true);
    ASSERT_TRUE(PumpUntil([&] { return Coordinator().GetAdManager()->IsInitialized() && Interstitials().Instance()
                                        && Interstitials().Instance()->InterstitialReady(); }));
    Coordinator().AllowNextInterstitial();
    Coordinator().ShowInterstitialIfReady();
    EXPECT_EQ(presenter->Shown, 1);
    EXPECT_EQ(showing, 1);
    EXPECT_EQ(Coordinator().Screen, std::vector<std::string>{"leave GameAdManager_Interstitial"});

    bool cancel = false;
    // cancel set to true means the back key was consumed by closing the overlay instead of
    // navigating.
    Veltrix::Navigation::NavigationManager::BackPressed(cancel);
    EXPECT_TRUE(cancel);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(Coordinator().Screen, (std::vector<std::string>{"leave GameAdManager_Interstitial", "enter GameAdManager_Interstitial"}));
    // Four requests are two rounds of ad plus image: the shown ad and the next one loaded after
    // the close.
    ASSERT_TRUE(server.WaitForRequests(4, 5s)); // the next interstitial and its image

    std::vector<std::string> reported;
    for (const auto& event : Tracker->Events()) {
        EXPECT_EQ(event.groupId, "ads");
        reported.push_back(event.eventId + (event.param2.empty() ? "" : ":" + event.param2));
    }
    // Only the first five events are compared, in order; param2 carries the provider name.
    EXPECT_EQ(std::vector<std::string>(reported.begin(), reported.begin() + 5),
              (std::vector<std::string>{"interstitial-request:Smaato", "interstitial-loaded:Smaato", "interstitial-show:Smaato",
                                        "interstitial-close:Smaato", "interstitial-request:Smaato"}));
    // The show time is stored
    ASSERT_TRUE(PumpUntil([&] { return AdSettingsLoader().Load()->PreviousInterstitialTicks == AdSettings::LocalTicks(Clock->WallTime()); }));
}

// A show that cannot happen (no overlay) still ends: closed is raised and the game
// screen entered again.
TEST_F(GameAdManagerTest, FailedShow_StillRaisesClosed)
{
    TestSupport::FakeBackEnd server;
    ServeInterstitials(server);
    int closed = 0;
    Coordinator().InterstitialClosed.connect([&](auto&) { ++closed; });
    // No presenter is installed here, so the show has nowhere to go.
    Coordinator().InitManager(std::nullopt, false, true);
    ASSERT_TRUE(PumpUntil([&] { return Interstitials().Instance() && Interstitials().Instance()->InterstitialReady(); }));
    Coordinator().AllowNextInterstitial();
    Coordinator().ShowInterstitialIfReady();
    // Closed arrives asynchronously, hence the pump; the game screen is then entered again.
    ASSERT_TRUE(PumpUntil([&] { return closed == 1; }));
    EXPECT_EQ(Coordinator().Screen.back(), "enter GameAdManager_Interstitial");
}

// Cleaning the provider while its ad is on screen (interstitials switched off, or the
// testers' picker restarting the rotation) takes the overlay down and still ends the
// show: closed once, the game screen entered again, the next ad loaded.
TEST_F(GameAdManagerTest, CleaningWhileShown_ClosesTheOverlayAndEndsTheShow)
{
    for (const bool byPicker : {false, true}) {
        SCOPED_TRACE(byPicker ? "provider list set again" : "interstitials switched off");
        // Each pass gets a fresh coordinator because the previous pass destroyed its own.
        CoordinatorOwner = std::make_unique<TestGameAdManager>();
        TestSupport::FakeBackEnd server;
        ServeInterstitials(server);
        auto presenter = std::make_shared<OverlayPresenter>();
        Veltrix::Ads::Network::AdNetworkClient::SetInterstitialPresenter(presenter);
        int closed = 0;
        Coordinator().InterstitialClosed.connect([&](auto&) { ++closed; });
        Coordinator().InitManager(std::nullopt, false, true);
        ASSERT_TRUE(PumpUntil([&] { return Interstitials().Instance() && Interstitials().Instance()->InterstitialReady(); }));
        Coordinator().AllowNextInterstitial();
        Coordinator().ShowInterstitialIfReady();
        ASSERT_EQ(presenter->Shown, 1);

        // Resetting the provider list and switching interstitials off are the two paths that clean
        // the provider while its ad is shown.
        if (byPicker)
            Interstitials().SetProviderList({"Smaato"});
        else
            Interstitials().SetInterstitialsEnabled(false);
        // A null Closed proves the presenter's Close was called.
        EXPECT_EQ(presenter->Closed, nullptr) << "the overlay stayed on screen";
        EXPECT_EQ(closed, 1);
        EXPECT_FALSE(Interstitials().InterstitialShowing());
        EXPECT_EQ(Coordinator().Screen, (std::vector<std::string>{"leave GameAdManager_Interstitial", "enter GameAdManager_Interstitial"}));
        // Nothing more arrives later (the provider's own close reaches nobody)
        QCoreApplication::processEvents();
        EXPECT_EQ(closed, 1);
        if (byPicker) {
            // Only the provider-list path expects a new ad to load afterwards.
            EXPECT_TRUE(PumpUntil([&] { return Interstitials().Instance() && Interstitials().Instance()->InterstitialReady(); }));
        }
        // The session flag and count are reset and the clock is moved forward, so the next pass
        // may show again.
        Veltrix::Core::AppConfiguration::SetIgnoreSessionChecks(false);
        Coordinator().OnNewSession();
        CoordinatorOwner.reset();
        Clock->SetWallTime(Clock->WallTime() + 181s); // past the spacing of interstitials
    }
}

// An overlay that closes inside its own show: the close still comes after the show, so
// the game screen is entered again last and the banner strip comes back.
TEST_F(GameAdManagerTest, OverlayClosingAtOnce_EndsTheShowAfterIt)
{
    TestSupport::FakeBackEnd server;
    ServeInterstitials(server);
    Veltrix::Ads::Network::AdNetworkClient::SetInterstitialPresenter(std::make_shared<VanishingPresenter>());
    int closed = 0;
    Coordinator().InterstitialClosed.connect([&](auto&) { ++closed; });
    // Banners are switched on too, so the banner strip's return can be checked after the show.
    Coordinator().InitManager(std::string("ms-appx:///Assets/Ads/OfflineBanner.png"), true, true);
    ASSERT_TRUE(PumpUntil([&] { return Interstitials().Instance() && Interstitials().Instance()->InterstitialReady(); }));
    auto& banners = *Coordinator().GetAdManager()->GetBannerManager();
    // The banner manager must be active before the show for the check after it to mean anything.
    ASSERT_TRUE(PumpUntil([&] { return banners.Active(); }));

    Coordinator().AllowNextInterstitial();
    Coordinator().ShowInterstitialIfReady();
    ASSERT_TRUE(PumpUntil([&] { return closed == 1; }));
    // Even though the close fires inside Show, leave is recorded before enter.
    EXPECT_EQ(Coordinator().Screen, (std::vector<std::string>{"leave GameAdManager_Interstitial", "enter GameAdManager_Interstitial"}));
    EXPECT_TRUE(Coordinator().GetBannerControl()->LayoutVisible());
    EXPECT_TRUE(banners.Active());
}

// Banner load results reach analytics with their status names; an unknown status sends
// nothing. The strip follows the window's width.
TEST_F(GameAdManagerTest, Banners_ReportsAndLayout)
{
    // The fake device has no network for this test.
    Device->Network = false;
    Coordinator().InitManager(std::string("ms-appx:///Assets/Ads/OfflineBanner.png"), true, false);
    ASSERT_TRUE(PumpUntil([&] { return Coordinator().GetAdManager()->IsInitialized(); }));
    auto& banners = *Coordinator().GetAdManager()->GetBannerManager();
    // The result of this wait is not asserted; the layout check follows either way.
    RuntimeTests::PumpUntil([&] { return banners.ActiveInstance() != nullptr; });
    EXPECT_TRUE(Coordinator().GetBannerControl()->LayoutVisible());

    // For an 800-pixel-high window 480 wide, the strip is expected to be 480 wide and 75 high.
    Coordinator().OnWindowSizeChanged(480, 800);
    EXPECT_EQ(Coordinator().GetBannerControl()->BannerWidth(), 480);
    EXPECT_EQ(Coordinator().GetBannerControl()->BannerHeight(), 75);

    using Veltrix::Ads::Model::AdBannerBqArgs;
    using Veltrix::Ads::Model::AdBannerBqStatus;
    // Statuses 0 to 3 each send one event; 7 has no status name and sends nothing, so four events
    // are expected. Example: status 2 gives "fail-timeout", param3 2 and an elapsed time of 1502
    // ms taken from Res.
    for (const int status : {0, 1, 2, 3, 7}) {
        AdBannerBqArgs args;
        args.Status = static_cast<AdBannerBqStatus>(status);
        args.AdProviderName = "Smaato";
        args.Res = 1500 + status;
        args.P3 = status;
        banners.OnBanner(banners, args);
    }
    const auto events = Tracker->Events();
    ASSERT_EQ(events.size(), 4u);
    const std::vector<std::string> statuses{"ok", "fail-nofill", "fail-timeout", "fail-other"};
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].groupId, "ads");
        EXPECT_EQ(events[i].eventId, "banner");
        EXPECT_EQ(events[i].param1, statuses[i]);
        EXPECT_EQ(events[i].param2, "Smaato");
        EXPECT_EQ(events[i].param3, static_cast<std::int64_t>(i));
        // Res becomes elapsedTime in milliseconds, so event i reports 1500 + i.
        EXPECT_EQ(events[i].elapsedTime, std::chrono::milliseconds(1500 + i));
    }
}

// A grid-configured ad component takes the first grid it gets, cached or fresh, once.
TEST(AdManagerBaseTest, FirstGridOnly)
{
    class Component final : public Veltrix::Ads::AdManagerBase {
    public:
        std::vector<int> Seen;

    protected:
        void UpdateData(const nlohmann::json& grid, GridOrigin) override { Seen.push_back(grid.at("n").get<int>()); }
    };
    Component component;
    // The first grid is taken even though it comes from the cache; the downloaded grid after it is
    // still ignored, so Seen holds only 1.
    component.InitNewGridData(nlohmann::json{{"n", 1}}, GridOrigin::Cached);
    component.InitNewGridData(nlohmann::json{{"n", 2}}, GridOrigin::Downloaded);
    component.InitNewGridData(nlohmann::json{{"n", 3}}, GridOrigin::Cached);
    EXPECT_EQ(component.Seen, std::vector<int>{1});
    EXPECT_TRUE(component.IsGridDataLoaded());
}
