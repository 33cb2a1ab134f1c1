// The ads on screen: the banner strip hosted by the coordinator in a page panel, the
// full-screen interstitial overlay and the testers' debug panel, driven through real
// pointer input on an offscreen window, with screenshots at phone and desktop size.

#include "AdsTestSupport.h"

#include "ads/AdSettingsLoader.h"
#include "ads/BannerManager.h"
#include "ads/BannerStrip.h"
#include "ads/Banners/OfflineBanner.h"
#include "ads/Banners/Smaato.h"
#include "ads/DebugControl.h"
#include "ads/GameAdManagerBase.h"
#include "ads/InterstitialManager.h"
#include "ads/InterstitialOverlay.h"
#include "ads/InterstitialOverlayPresenter.h"
#include "ads/Interstitials/Smaato.h"
#include "ads/Network/AdNetworkClient.h"
#include "platform/Core/ServiceSettings.h"
#include "platform/Navigation/Frame.h"
#include "platform/Navigation/NavigationManager.h"
#include "platform/Parlora/ParloraSettings.h"
#include "platform/WinUtils/Launcher.h"
#include "runtime/threading/UiThread.h"
#include "runtime/xaml/Button.h"
#include "runtime/xaml/CheckBox.h"
#include "runtime/xaml/ElementEvents.h"
#include "runtime/xaml/ElementFactory.h"
#include "runtime/xaml/Grid.h"
#include "runtime/xaml/RenderTransform.h"
#include "tests/runtime/TaskTestSupport.h"
#include "tests/support/FakeBackEnd.h"
#include "tests/support/UiTestFixture.h"
#include "tests/support/ScopedEnvironment.h"

#include <QBuffer>
#include <QPainter>
#include <QTemporaryDir>

#include <filesystem>
#include <tuple>

using namespace std::chrono_literals;
using Runtime::Xaml::Element;
using Runtime::Xaml::Visibility;
using Veltrix::Ads::AdSettings;
using Veltrix::Ads::BannerLayoutChangedEventArgs;
using Veltrix::Ads::GameAdManagerBase;
using Veltrix::Navigation::NavigationManager;

namespace {

class ScreenGameAdManager final : public GameAdManagerBase {
public:
    std::vector<std::string> Screen;

protected:
    void RegisterGridEvents() override {}
    void UnregisterGridEvents() override {}
    void LeaveGameScreen(std::string_view callerId) override { Screen.push_back("leave " + std::string(callerId)); }
    void EnterGameScreen(std::string_view callerId) override { Screen.push_back("enter " + std::string(callerId)); }
};

// A page with a top row that hosts the banner strip above a backdrop, as the main page
// does; it is its own root panel for modal views.
class AdHostPage : public Runtime::Xaml::Grid {
public:
    AdHostPage()
    {
        SetBackground(QColor(150, 200, 235));
        NavigationManager::RegisterPage(this, this);
    }
};

// A picture with its text in the top third.
std::string PngBytes(QSize size, QColor fill, const QString& text)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(fill);
    QPainter p(&image);
    p.setPen(Qt::white);
    QFont font;
    font.setPixelSize(std::min(size.height() / 3, size.width() / 12));
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(0, 0, size.width(), size.height() / 3), Qt::AlignCenter, text);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

} // namespace

class AdScreensTest : public TestSupport::UiTestFixture {
protected:
    void SetUp() override
    {
        // The ads' markup and pictures of the built package, in a private package folder.
        const std::filesystem::path built = Runtime::StorageRoots::PackageFolder();
        const std::filesystem::path package = m_folder.filePath("package").toStdString();
        std::filesystem::create_directories(package / "Assets");
        std::filesystem::copy(built / "ads", package / "ads", std::filesystem::copy_options::recursive);
        std::filesystem::copy(built / "Assets" / "Ads", package / "Assets" / "Ads", std::filesystem::copy_options::recursive);
        Runtime::StorageRoots::SetPackageFolder(package);
        Runtime::StorageRoots::SetAppDataFolder(m_folder.filePath("data").toStdString());
        std::filesystem::create_directories(Runtime::StorageRoots::LocalFolder());
        Runtime::SettingsStore::SetCurrent(Runtime::SettingsStore::Open(Runtime::StorageRoots::SettingsFile()));
        Veltrix::WinUtils::DeviceManager::SetCurrent(Device);
        Veltrix::WinUtils::Launcher::SetOpener([this](const QUrl& url) {
            Launched.push_back(url.toString().toStdString());
            return true;
        });
        UiTestFixture::SetUp();
        NavigationManager::Reset();
        Show(m_frame);
        m_frame->Navigate(Veltrix::Navigation::PageType::Of<AdHostPage>());
        Runtime::RunPendingUiActions();
    }
    void TearDown() override
    {
        Coordinator.reset();
        NavigationManager::Reset();
        UiTestFixture::TearDown();
        Veltrix::Parlora::ParloraSettings::SetBuildMode(std::nullopt);
        Veltrix::Ads::Network::AdNetworkClient::SetInterstitialPresenter(nullptr);
        Veltrix::WinUtils::Launcher::SetOpener(nullptr);
        Environment.Restore();
        Veltrix::Core::ServiceSettings::Reload();
        Veltrix::WinUtils::DeviceManager::SetCurrent(nullptr);
        Runtime::SettingsStore::SetCurrent(nullptr);
        Runtime::StorageRoots::SetPackageFolder({});
        Runtime::StorageRoots::SetAppDataFolder({});
    }

    QQuickItem* Page() const { return NavigationManager::CurrentPage(); }

    // The fake ad network: a banner and an interstitial picture, a click address each.
    void ServeAds()
    {
        Server.On("GET", "/v1/banner").Reply({200, R"({"type": "IMG", "image": ")" + Server.Url("/img/banner.png") + R"(", "click": "https://example.org/banner"})", "application/json"});
        Server.On("GET", "/v1/interstitial").Reply({200, R"({"type": "IMG", "image": ")" + Server.Url("/img/full.png") + R"(", "click": "https://example.org/full"})", "application/json"});
        Server.On("GET", "/img/banner.png").Reply({200, PngBytes({640, 100}, QColor(200, 60, 120), "Test banner ad"), "image/png"});
        Server.On("GET", "/img/full.png").Reply({200, PngBytes({640, 960}, QColor(40, 120, 90), "Interstitial"), "image/png"});
        Environment.Set("MIMBLET_AD_NETWORK_URL", Server.BaseUrl());
        Veltrix::Core::ServiceSettings::Reload();
    }

    static AdSettings Settings(bool banners, bool interstitials, bool offlineProvider = false)
    {
        AdSettings settings;
        settings.BannerProvidersConfig.emplace();
        settings.BannerProviderPriority.emplace();
        settings.InterstitialProvidersConfig.emplace();
        settings.InterstitialProviderPriority.emplace();
        if (banners) {
            auto smaato = std::make_shared<Veltrix::Ads::Banners::Smaato>();
            smaato->SetAppId("1100042");
            smaato->SetSecondaryId("130000007");
            settings.BannerProvidersConfig->push_back(smaato);
            settings.BannerProviderPriority->push_back("Smaato");
            if (offlineProvider)
                settings.BannerProvidersConfig->push_back(std::make_shared<Veltrix::Ads::Banners::OfflineBanner>());
        }
        if (interstitials) {
            auto smaato = std::make_shared<Veltrix::Ads::Interstitials::Smaato>();
            smaato->SetAppId("1100042");
            smaato->SetSecondaryId("130000007");
            settings.InterstitialProvidersConfig->push_back(smaato);
            settings.InterstitialProviderPriority->push_back("Smaato");
        }
        settings.ClientCountryCode = "US";
        settings.AdLoadTimeout = 10;
        settings.AdRefreshInterval = 60;
        return settings;
    }

    // The coordinator as the main page starts it, the strip hosted in a top panel.
    void Start(bool banners, bool interstitials, bool offlineProvider = false)
    {
        Veltrix::Ads::AdSettingsLoader().Save(Settings(banners, interstitials, offlineProvider));
        Coordinator = std::make_unique<ScreenGameAdManager>();
        Coordinator->BannerLayoutChanged.connect([this](auto&, const BannerLayoutChangedEventArgs& e) { Layouts.push_back(e); });
        Coordinator->InitManager(std::string("ms-appx:///Assets/Ads/OfflineBanner.png"), banners, interstitials);
        // The page's ad layer: the strip at its top, the debug panel at its bottom.
        BannerPanel = std::make_shared<Runtime::Xaml::Grid>();
        Element::AppendChild(Page(), BannerPanel);
        Coordinator->CreateBanner(BannerPanel.get(), Element::Start, true);
        Coordinator->OnWindowSizeChanged(Page()->width(), Page()->height());
    }

    Veltrix::Ads::BannerStrip* Strip() const { return Coordinator->GetBannerControl()->Strip(); }

    // Lets the fake network answer and posted actions run while the virtual clock stands.
    static bool WaitFor(const std::function<bool()>& done) { return RuntimeTests::PumpUntil(done); }

    void Settle(std::chrono::milliseconds by)
    {
        Runtime::RunPendingUiActions();
        Advance(by);
        Runtime::RunPendingUiActions();
        UpdateLayout();
    }

    template <typename Check>
    void ShootBothSizes(const std::string& name, Check check)
    {
        for (const auto& [suffix, width, height] : {std::tuple{"_phone", 400, 700}, std::tuple{"_desktop", 1280, 800}}) {
            Resize(width, height);
            UpdateLayout();
            if (Coordinator)
                Coordinator->OnWindowSizeChanged(std::min(500.0, Page()->width()), Page()->height());
            Settle(50ms);
            check(Grab());
            SaveScreenshot(name + suffix);
        }
    }

    QTemporaryDir m_folder;
    std::shared_ptr<AdsTests::TestDevice> Device = std::make_shared<AdsTests::TestDevice>();
    std::shared_ptr<Veltrix::Navigation::Frame> m_frame = std::make_shared<Veltrix::Navigation::Frame>();
    TestSupport::FakeBackEnd Server;
    std::unique_ptr<ScreenGameAdManager> Coordinator;
    std::shared_ptr<Runtime::Xaml::Grid> BannerPanel;
    std::vector<BannerLayoutChangedEventArgs> Layouts;
    std::vector<std::string> Launched;
    TestSupport::ScopedEnvironment Environment;
};

// Offline first, then the network's banner: the strip's panel shows, the page hears the
// strip's size, the first banner slides in from above and the next one replaces it by
// sliding the old one out first. Leaving the page takes the strip away.
TEST_F(AdScreensTest, BannerStrip_SlidesInAndReportsItsLayout)
{
    ServeAds();
    Resize(480, 800);
    Device->Network = false;   // the network's banner comes only when the test lets it
    Start(true, false);
    ASSERT_TRUE(WaitFor([&] { return Coordinator->GetBannerControl()->FirstAdShown(); }));
    ASSERT_NE(Strip(), nullptr);
    EXPECT_TRUE(BannerPanel->isVisible());
    ASSERT_FALSE(Layouts.empty());
    EXPECT_EQ(Layouts.back(), (BannerLayoutChangedEventArgs{true, 480, 75}));

    // The first banner (the offline picture) slides in from above the strip
    EXPECT_LT(Strip()->BannerOffset(), 0);
    Settle(Veltrix::Ads::BannerStrip::SlideDuration);
    EXPECT_EQ(Strip()->BannerOffset(), 0);
    EXPECT_TRUE(Coordinator->GetBannerControl()->OfflineBannerDisplayed());
    const auto offlineView = Coordinator->GetBannerControl()->ActiveView();
    // The packaged picture and the label's picture load
    EXPECT_EQ(offlineView->property("status").toInt(), 1 /* Image.Ready */);
    EXPECT_EQ(Strip()->FindName<QQuickItem>("Label")->property("status").toInt(), 1);

    // With the network back, the next provider's turn brings the network's banner: the
    // offline banner slides out, then the new one comes in
    Device->Network = true;
    Coordinator->GetAdManager()->GetBannerManager()->ResetToNextProvider();
    ASSERT_TRUE(WaitFor([&] { return !Coordinator->GetBannerControl()->OfflineBannerDisplayed(); }));
    EXPECT_EQ(Coordinator->GetBannerControl()->ActiveView(), offlineView) << "replaced before it slid out";
    Settle(Veltrix::Ads::BannerStrip::SlideDuration);   // out
    EXPECT_LT(Strip()->BannerOffset(), 0);
    EXPECT_NE(Coordinator->GetBannerControl()->ActiveView(), offlineView);
    Settle(Veltrix::Ads::BannerStrip::SlideDuration);   // in
    EXPECT_EQ(Strip()->BannerOffset(), 0);
    EXPECT_TRUE(Coordinator->GetBannerControl()->LabelCurrentVisibility() == Visibility::Visible);

    // A real tap on the banner opens its address
    Click(Coordinator->GetBannerControl()->ActiveView().get(), {20, 20});
    EXPECT_EQ(Launched, std::vector<std::string>{"https://example.org/banner"});

    ShootBothSizes("ads_banner_strip", [](const QImage&) {});

    Coordinator->CleanupBanner();
    EXPECT_FALSE(BannerPanel->isVisible());
    EXPECT_EQ(Layouts.back(), (BannerLayoutChangedEventArgs{false, Coordinator->GetBannerControl()->BannerWidth(),
                                                            Coordinator->GetBannerControl()->BannerHeight()}));
    EXPECT_TRUE(Element::Children(BannerPanel.get()).empty() || Element::Children(BannerPanel.get()).front() != Strip());
}

// The interstitial shows full-screen over the page; a real tap on its picture opens the
// ad's address, a tap on the black around it nothing. Every way it ends takes it off the
// page, raises closed once and enters the game screen again: its close button, the back
// key, and leaving the page.
TEST_F(AdScreensTest, InterstitialOverlay_ShowsAndEveryEndingCloses)
{
    ServeAds();
    Resize(400, 700);
    enum class Ending { CloseButton, BackKey, PageLeft };
    for (const Ending ending : {Ending::CloseButton, Ending::BackKey, Ending::PageLeft}) {
        SCOPED_TRACE(static_cast<int>(ending));
        Start(false, true);
        int closed = 0;
        Coordinator->InterstitialClosed.connect([&](auto&) { ++closed; });
        auto& interstitials = *Coordinator->GetAdManager()->GetInterstitialManager();
        ASSERT_TRUE(WaitFor([&] { return interstitials.Instance() && interstitials.Instance()->InterstitialReady(); }));
        Coordinator->AllowNextInterstitial();
        Coordinator->ShowInterstitialIfReady();
        const auto presenter = std::dynamic_pointer_cast<Veltrix::Ads::InterstitialOverlayPresenter>(
            Veltrix::Ads::Network::AdNetworkClient::InterstitialPresenter());
        ASSERT_TRUE(presenter && presenter->Overlay());
        auto* overlay = presenter->Overlay();
        EXPECT_EQ(NavigationManager::RootPopup(), overlay);
        UpdateLayout();
        EXPECT_EQ(overlay->AdImage()->property("status").toInt(), 1 /* Image.Ready */);

        if (ending == Ending::CloseButton) {
            // A tap on the black above the fitted picture is no tap on the ad, nor on the
            // page below
            int pageTaps = 0;
            const boost::signals2::scoped_connection pageTapped =
                Element::Events(Page()).Tapped.connect([&](QQuickItem*, auto&) { ++pageTaps; });
            Click(overlay->AdImage(), {overlay->AdImage()->width() / 2, 10});
            EXPECT_TRUE(Launched.empty()) << "a tap beside the picture opened the ad";
            EXPECT_EQ(pageTaps, 0);
            Click(overlay->AdImage(), {overlay->AdImage()->width() / 2, overlay->AdImage()->height() / 2});
            EXPECT_EQ(Launched, std::vector<std::string>{"https://example.org/full"});
            EXPECT_EQ(closed, 0) << "a tap on the ad is no close";
            ShootBothSizes("ads_interstitial", [](const QImage& shot) {
                // Black around the fitted picture, the picture itself in the middle
                EXPECT_EQ(QColor(shot.pixel(2, 2)).value(), 0);
                EXPECT_EQ(QColor(shot.pixel(shot.width() / 2, shot.height() / 2)).green(), 120);
            });
            Resize(400, 700);
            UpdateLayout();
            Click(overlay->CloseButton(), {22, 22});
        } else if (ending == Ending::BackKey) {
            NavigationManager::HandleBackKey();
        } else {
            NavigationManager::NavigateTo(Veltrix::Navigation::PageType::Of<AdHostPage>(), std::nullopt);
        }
        Runtime::RunPendingUiActions();
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(presenter->Overlay(), nullptr);
        EXPECT_EQ(NavigationManager::RootPopup(), nullptr);
        EXPECT_EQ(Coordinator->Screen, (std::vector<std::string>{"leave GameAdManager_Interstitial", "enter GameAdManager_Interstitial"}));
        if (ending == Ending::BackKey) {
            EXPECT_NE(dynamic_cast<AdHostPage*>(NavigationManager::CurrentPage()), nullptr) << "the back key went on to the page";
        }
        // The next run: a new session, past the spacing of interstitials
        Coordinator->OnNewSession();
        Coordinator.reset();
        Advance(181s);
    }
}

// The testers' panel in a "Devel" build: it lists the ad components' lines in their
// colours and keeps at most 1000; its testing switch puts the managers in test mode; its
// picker sets the banner providers to the one ticked (one at a time); its handle
// minimizes it to a 25-unit strip.
TEST_F(AdScreensTest, DebugPanel_LogsTestingPickerAndMinimize)
{
    Veltrix::Parlora::ParloraSettings::SetBuildMode(std::string("Devel"));
    Device->Network = false;
    Resize(400, 700);
    Start(true, true, true);
    auto* panel = Coordinator->AdsDebugControl();
    ASSERT_NE(panel, nullptr);
    auto& banners = *Coordinator->GetAdManager()->GetBannerManager();
    ASSERT_TRUE(WaitFor([&] { return Coordinator->GetBannerControl()->FirstAdShown(); }));
    Settle(Veltrix::Ads::BannerStrip::SlideDuration);
    const auto& messages = panel->DebugMessagesList();
    ASSERT_GT(messages.Count(), 0u);
    EXPECT_EQ(messages.At(0).DebugMessageTag, "BannerMng");
    EXPECT_EQ(messages.At(0).DebugMessageText, "Initializing BannerManager");
    EXPECT_EQ(messages.At(0).DebugMessageBrush, QColor(255, 255, 0));
    EXPECT_TRUE(panel->FindName<QQuickItem>("btnInterstitialProviders")->isEnabled());

    ShootBothSizes("ads_debug_panel", [](const QImage&) {});
    Resize(400, 700);
    Settle(50ms);

    // The testing switch, by a real click
    auto* testing = panel->GetElement<Runtime::Xaml::CheckBox>("tglTesting");
    Click(testing, {10, testing->height() / 2});
    EXPECT_TRUE(panel->Testing());
    EXPECT_TRUE(banners.TestMode());
    EXPECT_TRUE(Coordinator->GetAdManager()->GetInterstitialManager()->TestMode());

    // The picker: one box per provider, the current one ticked; ticking another unticks it
    Click(panel->GetElement<QQuickItem>("btnBannerProviders"), {5, 5});
    ASSERT_TRUE(panel->ProvidersPickerOpen());
    EXPECT_EQ(panel->ProviderChoices(), (std::vector<std::pair<std::string, bool>>{{"Smaato", true}, {"OfflineBanner", false}}));
    UpdateLayout();
    auto boxes = Element::Children(panel->GetElement<QQuickItem>("stpProviders"));
    ASSERT_EQ(boxes.size(), 2u);
    Click(boxes[1], {10, boxes[1]->height() / 2});
    EXPECT_EQ(panel->ProviderChoices(), (std::vector<std::pair<std::string, bool>>{{"Smaato", false}, {"OfflineBanner", true}}));
    Click(panel->GetElement<QQuickItem>("btnProvidersOk"), {5, 5});
    EXPECT_FALSE(panel->ProvidersPickerOpen());
    EXPECT_EQ(banners.ProviderList(), std::vector<std::string>{"OfflineBanner"});

    // The handle minimizes and restores
    auto* root = panel->GetElement<QQuickItem>("LayoutRoot");
    Click(panel->GetElement<QQuickItem>("btnMinimize"), {5, 5});
    EXPECT_EQ(Runtime::Xaml::RenderTransform::Translate(root).Y(), root->height() - Veltrix::Ads::DebugControl::MinimizedHandle);
    Click(panel->GetElement<QQuickItem>("gridMinimize"), {root->width() - 10, 5});
    EXPECT_EQ(Runtime::Xaml::RenderTransform::Translate(root).Y(), 0);
}

// The panel's list keeps the newest 1000 lines; with testing on it stops following new
// lines, so a tester can read.
TEST_F(AdScreensTest, DebugPanel_KeepsTheNewest1000AndHoldsStillWhileTesting)
{
    Veltrix::Parlora::ParloraSettings::SetBuildMode(std::string("Prod"));
    Device->Network = false;
    Start(false, true);
    auto* panel = Coordinator->AdsDebugControl();
    ASSERT_NE(panel, nullptr);
    Runtime::RunPendingUiActions();
    ASSERT_LT(panel->DebugMessagesList().Count(), 1000u);
    for (int i = 0; i < 1001; ++i)
        panel->Log("Test", "line " + std::to_string(i));
    const auto& messages = panel->DebugMessagesList();
    ASSERT_EQ(messages.Count(), 1000u);
    EXPECT_EQ(messages.At(999).DebugMessageText, "line 1000");
    // Every earlier line and the first of these went, oldest first
    EXPECT_EQ(messages.At(0).DebugMessageText, "line 1");
    EXPECT_EQ(messages.At(999).DebugMessageFullText().substr(8), " Test: line 1000");

    UpdateLayout();
    auto* list = panel->GetElement<QQuickItem>("lbxLog");
    const auto logAndMeasure = [&](const std::string& text) {
        const double before = list->property("contentY").toDouble();
        panel->Log("Test", text);
        UpdateLayout();
        return list->property("contentY").toDouble() - before;
    };
    logAndMeasure("laid out");
    EXPECT_GT(logAndMeasure("followed"), 0) << "the list did not follow a new line";
    panel->SetTesting(true);
    EXPECT_EQ(logAndMeasure("while testing"), 0);

    // Leaving the page takes the panel with it, also where no banners run
    Coordinator->CleanupBanner();
    EXPECT_EQ(panel->parentItem(), nullptr);
}

// A banner that arrives while the last one still slides in: the strip turns round where
// it is and slides out, then the new banner slides in.
TEST_F(AdScreensTest, BannerStrip_NewBannerDuringSlideIn_TurnsRound)
{
    Veltrix::Ads::BannerControl control;
    auto view = control.View();
    Element::AppendChild(Page(), view);
    control.BannerManager_OnSetVisibility(true);
    auto* strip = control.Strip();
    const auto first = Runtime::Xaml::ElementFactory::Create("Rectangle");
    const auto second = Runtime::Xaml::ElementFactory::Create("Rectangle");
    control.BannerManager_OnNewElement(first);
    control.BannerManager_OnAdReceived();
    Settle(100ms);
    const double turned = strip->BannerOffset();
    ASSERT_LT(turned, 0);
    ASSERT_GT(turned, -70);

    control.BannerManager_OnNewElement(second);
    control.BannerManager_OnAdReceived();
    Settle(100ms);
    EXPECT_LT(strip->BannerOffset(), turned) << "still sliding in";
    Settle(Veltrix::Ads::BannerStrip::SlideDuration);
    EXPECT_EQ(control.ActiveView(), second);
    Settle(Veltrix::Ads::BannerStrip::SlideDuration);
    EXPECT_EQ(strip->BannerOffset(), 0);
}

// The page that hosts the strip is left and made again (the main page comes back): the
// strip, still shown by the banner manager, shows in the new page's panel at once and the
// page hears it is there.
TEST_F(AdScreensTest, BannerStrip_HostedAgain_ShowsWhileTheManagerShowsIt)
{
    Device->Network = false;
    Resize(480, 800);
    Start(true, false);
    ASSERT_TRUE(WaitFor([&] { return BannerPanel->isVisible(); }));
    Coordinator->CleanupBanner();
    ASSERT_FALSE(BannerPanel->isVisible());

    const auto panel = std::make_shared<Runtime::Xaml::Grid>();
    Element::AppendChild(Page(), panel);
    Coordinator->CreateBanner(panel.get(), Element::Start);
    Runtime::RunPendingUiActions();
    EXPECT_EQ(Strip()->parentItem(), panel.get());
    EXPECT_TRUE(panel->isVisible()) << "the strip stayed hidden in its new panel";
    ASSERT_FALSE(Layouts.empty());
    EXPECT_EQ(Layouts.back(), (BannerLayoutChangedEventArgs{true, 480, 75}));
}
