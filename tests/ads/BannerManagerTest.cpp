#include "AdsTestSupport.h"

#include "ads/AdManager.h"
#include "ads/AdSettings.h"
#include "ads/BannerManager.h"
#include "ads/Banners/OfflineBanner.h"
#include "ads/Banners/VxAdProvider.h"
#include "ads/GameAdManagerBase.h"
#include "runtime/threading/UiThread.h"
#include "tests/runtime/TaskTestSupport.h"

using namespace std::chrono_literals;
using Runtime::Xaml::Visibility;
using Veltrix::Ads::AdSettings;
using Veltrix::Ads::BannerControl;
using Veltrix::Ads::BannerManager;
using Veltrix::Ads::Banners::Banner;
using Veltrix::Ads::Banners::BannerType;
using Veltrix::Ads::Model::AdBannerBqArgs;
using Veltrix::Ads::Model::AdBannerBqStatus;

namespace {

// A network banner provider the test answers for.
class ScriptedBanner final : public Banner {
public:
    ScriptedBanner(std::string name, BannerType type) : m_name(std::move(name)), m_type(type) {}
    BannerType Type() const override { return m_type; }
    std::string Name() const override { return m_name; }
    std::shared_ptr<QQuickItem> RequestNewElement() override
    {
        ++Asked;
        return nullptr;
    }
    void Clean() override { ++Cleaned; }
    void Fill() { OnAdRecieved(); }
    void Empty() { OnNoAd(); }
    void Fail() { OnAdError("broken"); }

    int Asked = 0;
    int Cleaned = 0;

private:
    std::string m_name;
    BannerType m_type;
};

} // namespace

class BannerManagerTest : public AdsTests::AdsTest {
protected:
    void SetUp() override
    {
        AdsTest::SetUp();
        A = std::make_shared<ScriptedBanner>("Smaato", BannerType::Smaato);
        B = std::make_shared<ScriptedBanner>("VxAdProvider", BannerType::VxAdProvider);
        Banners = std::make_unique<BannerManager>(std::weak_ptr<Veltrix::Ads::AdManager>());
        Banners->OnBanner.connect([this](auto&, const AdBannerBqArgs& args) { Reports.push_back(args); });
    }

    AdSettings Settings(std::optional<std::string> country = std::nullopt)
    {
        AdSettings settings;
        settings.BannerProvidersConfig = AdSettings::BannerList{A, B};
        settings.BannerProviderPriority = AdSettings::NameList{"Smaato", "VxAdProvider"};
        settings.ClientCountryCode = std::move(country);
        settings.AdLoadTimeout = 10;
        settings.AdRefreshInterval = 60;
        return settings;
    }

    // Starts rotating as the ad manager's initialization does, and lets the offline
    // banner arrive (it reports itself on the UI thread).
    void Start()
    {
        Banners->Initialize(Settings());
        Banners->AdManager_OnAdManagersInitialized();
        Runtime::RunPendingUiActions();
    }

    std::shared_ptr<ScriptedBanner> A;
    std::shared_ptr<ScriptedBanner> B;
    std::unique_ptr<BannerManager> Banners;
    std::vector<AdBannerBqArgs> Reports;
};

// Offline start: the offline banner shows, hides the label, and the next provider is
// asked at once, which finds no network and leaves the offline banner in place.
TEST_F(BannerManagerTest, StartOffline_ShowsTheOfflineBanner)
{
    Device->Network = false;
    Banners->Initialize(Settings("US"));
    EXPECT_EQ(Banners->GetBannerControl().LabelVisibility(), Visibility::Visible);
    Banners->AdManager_OnAdManagersInitialized();
    Runtime::RunPendingUiActions();

    ASSERT_NE(Banners->ActiveInstance(), nullptr);
    EXPECT_EQ(Banners->ActiveInstance()->Type(), BannerType::OfflineBanner);
    EXPECT_TRUE(Banners->GetBannerControl().OfflineBannerDisplayed());
    EXPECT_EQ(Banners->GetBannerControl().LabelCurrentVisibility(), Visibility::Collapsed);
    EXPECT_TRUE(Banners->GetBannerControl().LayoutVisible());
    Clock->Advance(300s);
    Runtime::RunPendingUiActions();
    EXPECT_EQ(A->Asked + B->Asked, 0);
    EXPECT_TRUE(Reports.empty());
}

// Each provider result is reported with its status, the time on the load timer and
// the rotation index; the offline banner is never reported.
TEST_F(BannerManagerTest, ProviderResults_MapToReportStatuses)
{
    Start();
    ASSERT_EQ(A->Asked, 1); // the offline banner arrived, the first provider is asked
    Clock->Advance(2500ms);
    A->Empty();
    Clock->Advance(10s); // B stays silent: time-out
    ASSERT_EQ(B->Asked, 1);
    // Pass over without a real banner: the next begins at the refresh tick
    Clock->Advance(60s);
    A->Fail();
    B->Fill();

    ASSERT_EQ(Reports.size(), 4u);
    const std::vector<std::tuple<AdBannerBqStatus, std::string, std::int32_t>> expected{
        {AdBannerBqStatus::FailNoFill, "Smaato", 0}, {AdBannerBqStatus::FailTimeout, "VxAdProvider", 1},
        {AdBannerBqStatus::FailOther, "Smaato", 0}, {AdBannerBqStatus::Ok, "VxAdProvider", 1}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(Reports[i].Status, std::get<0>(expected[i])) << i;
        EXPECT_EQ(Reports[i].AdProviderName, std::get<1>(expected[i])) << i;
        EXPECT_EQ(Reports[i].P3, std::get<2>(expected[i])) << i;
    }
    EXPECT_EQ(Reports[0].Res, 2500);
    EXPECT_EQ(Reports[1].Res, 10000);
    EXPECT_EQ(Banners->ActiveInstance(), B);
    EXPECT_FALSE(Banners->GetBannerControl().OfflineBannerDisplayed());
}

TEST_F(BannerManagerTest, SameProviderTwice_StaysActiveAndIsNotCleaned)
{
    Start();
    A->Fill();
    ASSERT_EQ(Banners->ActiveInstance(), A);
    const int cleaned = A->Cleaned;
    Clock->Advance(60s); // refresh: B is asked
    B->Empty();
    Clock->Advance(1ms);
    ASSERT_EQ(A->Asked, 2); // a real banner came in the pass: the next starts at once
    A->Fill();
    EXPECT_EQ(Banners->ActiveInstance(), A);
    EXPECT_EQ(A->Cleaned, cleaned);
}

// An interstitial on screen collapses the strip and stops rotation; its close resumes
// it, timer-delayed when a real banner had arrived in the pass.
TEST_F(BannerManagerTest, Interstitial_CollapsesTheStripUntilItCloses)
{
    Start();
    A->Fill();
    Banners->InterstitialManager_InterstitialVisibilityEvent(true);
    EXPECT_FALSE(Banners->GetBannerControl().LayoutVisible());
    EXPECT_FALSE(Banners->Active());
    Clock->Advance(300s);
    EXPECT_EQ(B->Asked, 0);

    Banners->InterstitialManager_InterstitialVisibilityEvent(false);
    EXPECT_TRUE(Banners->GetBannerControl().LayoutVisible());
    EXPECT_TRUE(Banners->Active());
    EXPECT_EQ(B->Asked, 0);
    Clock->Advance(10s);
    EXPECT_EQ(B->Asked, 1);
}

// Suspending stops both timers; resuming starts both again, the refresh timer with the
// load time-out.
TEST_F(BannerManagerTest, SuspendAndResume_StopAndRestartBothTimers)
{
    Start();
    A->Fill();
    ASSERT_TRUE(Banners->RefreshTimer().IsEnabled());
    Banners->OnAppSuspending();
    EXPECT_FALSE(Banners->RefreshTimer().IsEnabled());
    EXPECT_FALSE(Banners->FallbackTimer().IsEnabled());
    Clock->Advance(300s);
    EXPECT_EQ(B->Asked, 0);

    Banners->OnAppResuming();
    EXPECT_TRUE(Banners->RefreshTimer().IsEnabled());
    EXPECT_TRUE(Banners->FallbackTimer().IsEnabled());
    Clock->Advance(10s);
    EXPECT_EQ(B->Asked, 1);
}

// A provider whose request fails before it is even sent (the in-house banner without a
// server address, as on a plain install) ends the pass like any other failure: the
// next pass waits for the refresh tick, and no time-out is reported for it.
TEST_F(BannerManagerTest, RequestFailingAtOnce_NextPassWaitsForTheRefreshTick)
{
    auto inHouse = std::make_shared<Veltrix::Ads::Banners::VxAdProvider>();
    int errors = 0;
    inHouse->AdError.connect([&](const auto&) { ++errors; });
    AdSettings settings = Settings();
    settings.BannerProvidersConfig = AdSettings::BannerList{inHouse};
    settings.BannerProviderPriority = AdSettings::NameList{"VxAdProvider"};
    Banners->Initialize(settings);
    Banners->AdManager_OnAdManagersInitialized();
    Runtime::RunPendingUiActions();
    Runtime::RunPendingUiActions();
    ASSERT_EQ(errors, 1);

    Clock->Advance(59s);
    EXPECT_EQ(errors, 1);
    Clock->Advance(1s);
    Runtime::RunPendingUiActions();
    EXPECT_EQ(errors, 2);
    for (const AdBannerBqArgs& report : Reports)
        EXPECT_EQ(report.Status, AdBannerBqStatus::FailOther);
    EXPECT_EQ(Banners->ActiveInstance()->Type(), BannerType::OfflineBanner);
}

TEST_F(BannerManagerTest, AdLabel_RegionTable)
{
    struct Case {
        std::optional<std::string> settingsCountry;
        std::string deviceRegion;
        Visibility label;
    };
    for (const Case& c : std::vector<Case>{{"US", "DE", Visibility::Visible},
                                           {"us", "US", Visibility::Collapsed},
                                           {"GB", "US", Visibility::Collapsed},
                                           {std::nullopt, "US", Visibility::Visible},
                                           {"", "US", Visibility::Visible},
                                           {std::nullopt, "GB", Visibility::Collapsed}}) {
        Device->Region = c.deviceRegion;
        BannerManager manager{std::weak_ptr<Veltrix::Ads::AdManager>()};
        manager.Initialize(Settings(c.settingsCountry));
        EXPECT_EQ(manager.GetBannerControl().LabelVisibility(), c.label) << c.settingsCountry.value_or("none") << " " << c.deviceRegion;
    }
}

TEST_F(BannerManagerTest, ZeroIntervals_KeepTheDefaults)
{
    AdSettings settings = Settings();
    settings.AdLoadTimeout = 0;
    settings.AdRefreshInterval = 0;
    Banners->Initialize(settings);
    EXPECT_EQ(Banners->FallbackTimer().Interval(), 10s);
    EXPECT_EQ(Banners->RefreshTimer().Interval(), 60s);
    Banners->SetTestMode(true);
    EXPECT_EQ(Banners->FallbackTimer().Interval(), 5s);
    EXPECT_EQ(Banners->RefreshTimer().Interval(), 12s);
}

// The strip's size follows the window: a 480-wide window gives a 480 x 75 banner and,
// with the 20-high label, a 95-high control.
TEST(BannerControlTest, Size_FollowsTheWindowWidth)
{
    struct Case {
        double width;
        double bannerHeight;
    };
    for (const Case& c : std::vector<Case>{{480, 75}, {640, 100}, {320, 50}}) {
        BannerControl control;
        control.SetBannerWidth(c.width);
        control.SetBannerHeight(c.width / 6.4);
        EXPECT_EQ(control.ControlWidth(), c.width);
        EXPECT_EQ(control.BannerHeight(), c.bannerHeight);
        EXPECT_EQ(control.ControlHeight(), c.bannerHeight + 20);
    }
    BannerControl docked;
    docked.SetBannerHeight(75);
    docked.SetDocked(true);
    EXPECT_EQ(docked.SlideOutPositionY(), 95);
    EXPECT_EQ(docked.LabelPosition(), -20);
    EXPECT_EQ(docked.NegativeLabelPosition(), 150);
    docked.SetDocked(false);
    EXPECT_EQ(docked.SlideOutPositionY(), -95);
    EXPECT_EQ(docked.LabelPosition(), 75);
}
