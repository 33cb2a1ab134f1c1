/*
 * Builds and runs the game's main page: a one-time process set-up (strings, app configuration,
 * settings menu, theme and shared services), then, for every page made, the lookup of named
 * elements from the markup, the engine and splash made only once per process, and a posted
 * OnNavigatedTo. When the page loads, the load steps attach the engine's canvas, create the
 * buttons and the game object, start ads, size the layout and, on the first load only, run the
 * cold start and hide the splash. Window and banner changes re-fit the scene, the button grid, the
 * banner width and the child-mode offsets. State shared across pages lives in one PageStatics used
 * from the UI thread, and CleanUp or the destructor detaches the game object that calls back into
 * the page.
 */
#include "game/MainPage.h"

#include "game/XAML/CardboardControl.h"
#include "game/XAML/FoodTrayControl.h"
#include "game/XAML/PurchaseControl.h"
#include "game/XAML/SoundOffNotice.h"

#include "Parlora/Veltrix/UI/ImageButton.h"
#include "Parlora/Veltrix/UI/InfoButton.h"
#include "Parlora/Veltrix/UI/Themes/UITheme.h"
#include "Parlora/Veltrix/XAML/AgeGateControl.h"
#include "Parlora/Veltrix/XAML/AgeGateResult.h"
#include "Parlora/Veltrix/XAML/ChildModeOff.h"
#include "Parlora/Veltrix/XAML/HowToPlayControl.h"
#include "Parlora/Veltrix/XAML/Info.h"
#include "Parlora/Veltrix/XAML/SettingsMenu.h"
#include "Parlora/Veltrix/XAML/SplashScreen.h"
#include "Parlora/Veltrix/XAML/AppUpdateDialog.h"
#include "ads/GameAdManagerBase.h"
#include "ads/UI/VideoClipPage.h"
#include "ads/VideoClipProvider.h"
#include "game/Ads/ClipRewardPopup.h"
#include "game/Ads/GameAdManager.h"
#include "game/Ads/GameVideoAdManager.h"
#include "network/Data/EventingAppSession.h"
#include "appframework/AppContext.h"
#include "appframework/AppManager.h"
#include "engine/Engine.h"
#include "game/Currency/FoodManager.h"
#include "game/Main.h"
#include "engine/EngineImpl.h"
#include "engine/Sound/SoundManager.h"
#include "platform/Core/AppConfiguration.h"
#include "platform/GameClient/Localization/LocalizationManager.h"
#include "platform/Navigation/NavigationManager.h"
#include "platform/Parlora/Events/CommonEvents.h"
#include "platform/Parlora/Events/EventBus.h"
#include "platform/Parlora/Localization/LocalizationManager.h"
#include "platform/Parlora/ParloraApplicationSettings.h"
#include "platform/Utils/ApplicationHelper.h"
#include "platform/Utils/CommonUtils.h"
#include "platform/WinUtils/Log/Logger.h"
#include "network/Gleamnets/Grid/GridManager.h"
#include "recording/Recorder.h"
#include "recording/Sharing/SharingHelper.h"
#include "recording/Sharing/YoutubeHelper.h"
#include "recording/UI/RecordButton.h"
#include "recording/UI/VideoGalleryButton.h"
#include "runtime/tasks/Delay.h"
#include "runtime/tasks/TaskPolicies.h"
#include "runtime/threading/UiThread.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/ElementEvents.h"
#include "runtime/xaml/FontFamily.h"
#include "runtime/xaml/Grid.h"
#include "runtime/xaml/QmlTypes.h"
#include "runtime/xaml/Window.h"

#include <QPointer>
#include <QQuickItem>
#include <QTransform>

#include <cmath>
#include <utility>

namespace Veltrix::Mimblet {

using Runtime::Xaml::Element;
using Runtime::Xaml::Grid;
using Runtime::Xaml::Visibility;
using UI::Themes::UITheme;
using Utils::CommonUtils;
using WinUtils::Log::Logger;

namespace {

// Tag that marks this page's log lines.
constexpr std::string_view MainPageTag = "MainPage";
// Markup that InitializeComponent loads; the named elements looked up in the constructor come from
// it.
constexpr const char* Markup = "ms-appx:///Veltrix/Mimblet/MainPage.xaml";
constexpr const char* ButtonsFolder = "/Assets/Buttons/";

// State kept across page instances of one process, reached through Statics().
struct PageStatics {
    // The newest constructed page; the destructor and CleanUp clear it only while it still points
    // at that page.
    MainPage* instance = nullptr;
    // Set by the first LoadStepsAsync run, so the delayed cold start happens once per process.
    bool init = false;
    // Guards Init: later pages only restore dropped services.
    bool staticInit = false;
    bool splashShown = false;
    // Derived in UpdateRecordButton and read by UpdateRecordButtonLayout, so a restyle on resize
    // keeps the branded look.
    bool isRecordButtonBranded = false;
    // Queues the load steps of successive pages behind one another in OnLoadedAsync.
    Runtime::AsyncSemaphore loadedSemaphore;
};

// Function-local static: built on the first call, then the same object on every call.
PageStatics& Statics()
{
    static PageStatics statics;   // UI thread only
    return statics;
}

// The app's context and ad manager, made by the first page's set-up; a later page makes
// any dropped since, so that no page works with the services of an app that has ended.
void MakeMissingServices()
{
    // Each service is made only where none is set, so an existing instance is left in place.
    if (!Core::AppContext::Instance())
        Core::AppContext::SetInstance(std::make_shared<Core::AppContext>());
    if (!Veltrix::Ads::GameAdManagerBase::Instance())
        Veltrix::Ads::GameAdManagerBase::SetInstance(std::make_shared<Ads::GameAdManager>());
}

// Turns an asset path into the platform's URI form for theme and image sources.
std::string Uri(const std::string& path) { return CommonUtils::CreatePlatformUri(path); }

// Takes alpha first but passes it last to QColor, so Argb(96, 120, 95, 72) is QColor(120, 95, 72,
// 96).
QColor Argb(int a, int r, int g, int b) { return QColor(r, g, b, a); }

// The transform TransformElementToFitBounds gives the scene in a root of this size.
QTransform SceneTransform(double width, double height)
{
    using Utils::ApplicationHelper;
    // Scale follows the root's height only; the scene is centred horizontally by shifting left
    // half of any overflow. For a base height of 480 and a ratio of 1.5, a 600x720 root gives
    // scale 1.5, scaled width 1080, offset (1080 - 600) / 2 = 240, so x is shifted by -240.
    const double scale = height / ApplicationHelper::BaseSceneHeight();
    const double scaledWidth = ApplicationHelper::BaseSceneRatio() * height;
    const double offsetX = scaledWidth > width ? (scaledWidth - width) * 0.5 : 0.0;
    return QTransform(scale, 0, 0, scale, -offsetX, 0);
}

} // namespace

MainPage::MainPage()
{
    // Runs before anything else so the services, configuration and theme the markup and controls
    // use are in place.
    Init();
    // Both control types are registered before InitializeComponent so the markup can create them
    // by name; cardboardSign is then fetched as a CardboardControl.
    Runtime::Xaml::QmlTypes::RegisterControl<UI::ImageButton>("ImageButton");
    Runtime::Xaml::QmlTypes::RegisterControl<XAML::CardboardControl>("CardboardControl");
    InitializeComponent(Markup);
    // The pointers below are used without null checks in later methods, so each name must exist in
    // the markup.
    m_rootLayout = GetElement<QQuickItem>("RootLayout");
    m_scaledScene = GetElement<QQuickItem>("scaledScene");
    m_bannerGrid = GetElement<QQuickItem>("bannerGrid");
    m_engineCanvas = GetElement<QQuickItem>("engineCanvas");
    m_buttonGrid = GetElement<Grid>("buttonGrid");
    m_topRowButtonsStackPanel = GetElement<QQuickItem>("topRowButtonsStackPanel");
    m_cardboardSign = GetElement<XAML::CardboardControl>("cardboardSign");
    m_buttonGridBaseRow = GetElement<Grid>("buttonGridBaseRow");
    // Instance() now returns this page, even while an older page still exists.
    Statics().instance = this;
    Navigation::NavigationManager::RegisterPage(this);
    // The handler only starts the asynchronous load and does not wait for it; FailOnException
    // reports a throw from it. LoadStepsAsync disconnects this connection, so only the first
    // Loaded event starts a load.
    m_loaded = Element::Events(this).Loaded.connect([this](QQuickItem*) {
        Runtime::Forget(Runtime::FailOnException(OnLoadedAsync()));
    });
    // The engine and the splash are made at most once per process; a later page finds them done.
    InitializeEngineOnce();
    ShowSplashOnce();
    // Every page, the first one and one the navigation brings back (from the clip or video
    // page), arrives once the frame shows it.
    Runtime::PostToUiThread([self = QPointer<MainPage>(this)] {
        // The QPointer turns to null if the page is destroyed before the posted call runs, so the
        // call is then skipped.
        if (self)
            self->OnNavigatedTo();
    });
}

MainPage::~MainPage()
{
    // The game object outlives the page (the framework keeps it): a page that goes without
    // leaving through the navigation (window closing, a page replaced) must not be reached
    // from it any more.
    if (m_app)
        m_app->DetachPage();
    // A newer page that registered itself meanwhile keeps its entry.
    if (Statics().instance == this)
        Statics().instance = nullptr;
}

// May be null before any page is constructed or after the current page is cleaned up.
MainPage* MainPage::Instance() { return Statics().instance; }

// True once the first page's load steps have reached the cold-start block.
bool MainPage::FirstLoadDone() { return Statics().init; }

// ---- one-time set-up ------------------------------------------------------------------

void MainPage::Init()
{
    // A later page skips the one-time work and only remakes the context and ad manager if they
    // were dropped.
    if (Statics().staticInit) {
        MakeMissingServices();
        return;
    }
    Statics().staticInit = true;
    // Set before ApplyTheme, which reads its texts through the localization manager.
    Parlora::Localization::LocalizationManager::SetMasterLocalizationManager(
        std::make_shared<GameClient::Localization::LocalizationManager>());
    // Configuration comes before ConfigureSettingsMenu, which reads AllowPush, and before the
    // engine, which reads the base scene size set here.
    ConfigureApp(CommonUtils::IsPhone());
    // Removes a clip left by an earlier run before the recorder is used.
    Core::Recorder::RemoveLeftoverClip();
    // A save that an earlier run ended mid-copy left an unfinished file (on the pool: the
    // user's folders may sit on a slow disk).
    Runtime::Forget(Sharing::SharingHelper::RemoveUnfinishedSaves());
    MakeMissingServices();
    // The info menu reports its store and website pages under these screen groups.
    Veltrix::XAML::Info::StoreScreenGroupId = "screen-toys";
    Veltrix::XAML::Info::WebsiteScreenGroupId = "screen-website";
    // With AllowPush set to true by ConfigureApp, the push entry stays in the menu.
    ConfigureSettingsMenu();
    // Clips play on the app's clip page, in our player; the provider starts after the page loads.
    Veltrix::UI::VideoClipPage::Install(*Core::VideoClipProvider::Instance());
    // The cardboard sign asks these callbacks for clip availability and the session;
    // InternetAvailable is left unset, and SessionId is 0 when there is no context or no session.
    XAML::CardboardControl::SetServices({
        .VideoClipAvailable = [] { return Ads::GameVideoAdManager::Instance().IsVideoClipAvailable(); },
        .InternetAvailable = nullptr,
        .SessionId = [] {
            const auto context = Core::AppContext::Instance();
            const auto session = context ? context->AppSession() : nullptr;
            return session ? session->SessionId() : 0;
        },
        .StartShowingVideoClip = [] {
            Ads::GameVideoAdManager::Instance().StartShowingVideoClip(Ads::GameVideoAdManager::Caller::CardboardControl);
        },
    });
    // A watched clip's reward pop-up, over the food panel reopened when the clip came from there.
    Ads::ClipRewardPopup::Install(Ads::GameVideoAdManager::Instance());
    // The how-to-play page lists its recording items only where clips can be recorded.
    Veltrix::XAML::HowToPlayControl::SetVideoRecordingAvailable([] {
        const auto recorder = Core::Recorder::Instance();
        return recorder && recorder->IsVideoRecordingAvailable();
    });
    // The sharing list offers the video upload only where it is configured.
    Sharing::YoutubeHelper::InstallIntoSharingList();
    // Last, once the localization manager is set.
    ApplyTheme();
}

void MainPage::ConfigureSettingsMenu()
{
    using Parlora::SettingsProperty;
    const bool allowPush = Core::AppConfiguration::AllowPush();
    // Removes the child mode, login data and recorded-videos entries in every case, and the push
    // entry only when push is not allowed; every other entry stays.
    std::erase_if(Veltrix::XAML::SettingsMenu::AvailableSettings(), [allowPush](const auto& entry) {
        switch (entry->Property) {
        case SettingsProperty::ChildMode:
        case SettingsProperty::ClearLoginData:
        case SettingsProperty::UserRecordedVideos: return true;
        case SettingsProperty::PushNotifications: return !allowPush;
        default: return false;
        }
    });
}

void MainPage::ConfigureApp(bool isPhone)
{
    using Core::AppConfiguration;
    // Phone and desktop builds report different application ids.
    AppConfiguration::SetApplicationId(isPhone ? "vxwpmimblet" : "vxwinmimblet");
    // Interstitials only on a phone and never banners, so on a desktop StartAds finds no ads to
    // start.
    AppConfiguration::SetAllowAdInterstitials(isPhone);
    AppConfiguration::SetAllowAdBanners(false);
    AppConfiguration::SetUseLandscapeLayout(false);
    // Read back by the engine's scene size, SceneTransform, the layout and BannerOffsetsFor.
    Utils::ApplicationHelper::SetBaseSceneWidth(static_cast<float>(BaseSceneWidth));
    Utils::ApplicationHelper::SetBaseSceneHeight(static_cast<float>(BaseSceneHeight));
    AppConfiguration::SetDesignVersion(2);
    AppConfiguration::SetApplicationName("Mimblet");
    AppConfiguration::SetInfoFooterYear("2010-2016");
    AppConfiguration::SetSharedVideoFilename("Mimblet");
    AppConfiguration::SetSharedPhotoFilename("Mimblet");
    AppConfiguration::SetYouTubeClientSecretJSONUri("ms-appx:///Assets/client_secret.json");
    AppConfiguration::SetYoutubeTags({"mimblet cat"});
    AppConfiguration::SetSoundProcessingSettings(Core::SoundProcessing::SoundProcessingSettings(6, 15.0f));
    AppConfiguration::SetAllowPush(true);
    AppConfiguration::SetVirtualCurrencyType("food");
    AppConfiguration::SetVungleClipsId("b7c8d9e0f1a2b3c4d5e6f708");
    AppConfiguration::SetApplicationIapPrefix("com.veltrix.mimblet");
}

void MainPage::ApplyTheme()
{
    // A reference to the shared theme values: every control styled after this call sees the
    // changes. Chained assignments give several keys the same value.
    auto& t = UITheme::Values();
    t.AgeGateComboboxTextColor = t.DefaultTextColor = t.DefaultTitleTextColor = Argb(255, 59, 58, 56);
    t.DefaultLightTextColor = t.DefaultMenuTitleTextColor = t.DefaultButtonTextColor = Argb(255, 255, 255, 255);
    t.DarkTextThemeColor = Argb(255, 98, 81, 68);
    t.DarkAccentThemeColor = Argb(255, 62, 62, 61);
    t.PopupNotificationTextColor = t.InfoSmallButtonTextColor = t.InfoBigButtonTextColor = t.InfoFooterTextColor =
        Argb(255, 43, 43, 42);
    t.MicrophoneButtonTextColor = Argb(255, 51, 51, 51);
    t.InfoFooterLinksColor = Argb(255, 12, 129, 176);
    // The how-to-play page sits on the light full-screen background: dark texts.
    t.HowToPlayTextColor = t.DefaultTextColor;
    t.HowToPlaySubtitleTextColor = t.DarkTextThemeColor;
    t.HowToPlayThickUri = Uri("Assets/UI/howto_tick.png");
    t.DefaultModalViewBackgroundTintColor = Argb(96, 120, 95, 72);
    t.ModalViewCloseButtonMargin = Runtime::Xaml::Thickness{0, -17, -10, 0};
    t.DefaultCounterBackground = Uri("Assets/Buttons/food_counter.png");
    // Free food (the first-install, daily and push packs): no clip, so no play icon.
    t.CurrencyAwardDefaultImage = Uri("Assets/food_reward.png");
    t.DefaultCloseButtonUri = Uri("Assets/button_close.png");
    t.ModalViewCloseButtonUri = Uri("Assets/dialog_button_close.png");
    t.FullScreenDialogOpaqueBackgroundUri = Uri("Assets/view_opaque_background_fullscreen.png");
    t.DefaultFullScreenDialogBackgroundUri = Uri("Assets/view_background_fullscreen.png");
    t.DefaultPlatformDialogBackgroundUri = t.DefaultModalViewBackgroundUri = t.PopupNotificationBackgroundUri =
        t.CurrencyAwardBackgroundUri = Uri("Assets/dialog_background_hd.9.png");
    t.DefaultButtonBackgroundUri = Uri("Assets/button_hd_medium.9.png");
    t.AlternativeButtonBackgroundUri = Uri("Assets/rate_view_dark_button_background.png");
    t.ChildLockButtonBackgroundUri = Uri("Assets/button_square.9.png");
    t.ChildLockInputNumbersViewBackgroundUri = Uri("Assets/text_input_single_line.9.png");
    t.ParentalModalViewBackgroundUri = Uri("Assets/dialog_background_parental.9.png");
    t.SettingsArrowUri = Uri("Assets/arrow.png");
    t.SwitchControlBackground = Uri("Assets/UI/switch_background.png");
    t.SwitchControlBackgroundOn = Uri("Assets/UI/switch_background_on.png");
    t.SwitchControlHandle = Uri("Assets/UI/switch_handle.png");
    t.SmallButtonBackgroundUri = Uri("Assets/info_web_button_background_65.9.png");
    t.PopupInfoButtonUri = Uri("Assets/Buttons/button_info.png");
    t.InfoFooterBackgroundUri = Uri("Assets/info_footer.png");
    t.InfoButtonStoreUri = Uri("Assets/info_web_button_store.9.png");
    t.InfoButtonWebsiteUri = Uri("Assets/info_web_button_website.9.png");
    t.InfoButtonHowToPlayUri = Uri("Assets/info_web_button_htp.9.png");
    t.VideoGalleryButtonImageUri = Uri("Assets/Buttons/videonew.png");
    t.TransparentStopButtonUri = Uri("Assets/Buttons/button_rec_stop.png");
    t.YoutubeShareIconUri = Uri("Assets/recorder_menu_button_icon_youtube_large.png");
    t.DefaultSingleLineInputBoxBackgroundUri = t.DefaultMultiLineInputBoxBackgroundUri = Uri("Assets/inputdark.9.png");
    t.NinePatch65OneLineInputBackgroundUri = Uri("Assets/input_single_line_65.9.png");
    t.NinePatch75PrimaryButtonBackgroundUri = Uri("Assets/blue_button_75.9.png");
    t.AppUpdateDialogIconUri = Uri("Assets/Update_banner_icon_200.png");
    using Strings = GameClient::Localization::LocalizationManager;
    t.RateTitle = Strings::GetString("RateDoYouLikeMim");
    t.RateItNow = Strings::GetString("RateBtnRateItNow");
    t.RateNotNow = Strings::GetString("RateBtnNotNow");
    t.RateDontLike = Strings::GetString("RateBtnDontLike");
    t.CurrencyRewardWatchAnotherText = Strings::GetString("VideoWatchAnother");
    t.CurrencyRewardFoodAmountText = Strings::GetString("PurchaseFoodQuantity");
    // Pushes the palette derived from the values above to the theme.
    UITheme::SetThemeColors(Argb(255, 98, 81, 68), t.DefaultLightTextColor, t.DarkTextThemeColor, t.DarkTextThemeColor,
                            t.DarkAccentThemeColor, Argb(255, 98, 81, 68));
    // Three weights of one face; the part after "#" names the family inside the font file.
    const std::string semiBold = Uri("/Assets/Fonts/ExpresswayCdSemiBold.ttf#Expressway");
    const std::string bold = Uri("/Assets/Fonts/ExpresswayCdBold.ttf#Expressway");
    const std::string extraBold = Uri("/Assets/Fonts/ExpresswayCdExtraBold.ttf#Expressway");
    // Popups and titles share the semi-bold face, buttons and input the extra-bold, body text the
    // bold.
    t.PopupFont = t.PopupTitleFont = t.SemiBold = semiBold;
    t.PopupButtonFont = t.InputFont = t.ExtraBold = extraBold;
    t.PopupTextFont = t.BoldFont = bold;
    // Text that names no font of its own (menus, pages, lists) is drawn in the theme's
    // face as well, not in the system's.
    Runtime::Xaml::FontFamily::SetApplicationFont(t.PopupFont);
}

// ---- construction -----------------------------------------------------------------------

void MainPage::InitializeEngineOnce()
{
    // A later page finds the engine made; its m_engine then stays empty, so only the first page
    // holds the engine pointer.
    if (Core::Engine::Instance())
        return;
    // The video end settings are set before the engine starts.
    Core::AppConfiguration::SetVideoEndFrameName(std::nullopt);
    Core::AppConfiguration::SetVideoEndImageUri(Uri("/Assets/padding.jpg"));
    m_engine = Core::EngineImpl::Initialize("ms-appx:///Assets/index.txt", "ms-appx:///Assets/animation.vp8");
    // The engine's scene uses the base size ConfigureApp set.
    m_engine->SetSceneWidth(static_cast<int32_t>(Utils::ApplicationHelper::BaseSceneWidth()));
    m_engine->SetSceneHeight(static_cast<int32_t>(Utils::ApplicationHelper::BaseSceneHeight()));
}

void MainPage::ShowSplashOnce()
{
    if (Statics().splashShown)
        return;
    // Marked before trying, so a splash that fails to load is not tried again by a later page.
    Statics().splashShown = true;
    m_splash = std::make_shared<Veltrix::XAML::SplashScreen>();
    try {
        // A screen ratio above 1 picks the wide picture.
        m_splash->LoadSplash(Uri(CommonUtils::ScreenRatio() > 1.0f ? "Assets/splash_screen_wide.png" : "Assets/splash_screen.png"));
        m_splash->Show();
    } catch (const std::exception& e) {
        // The page goes on without a splash: a missing picture costs the user nothing.
        Logger::WarnT(MainPageTag, "The splash screen cannot show: {0}", e.what());
        // With no splash kept, LoadStepsAsync skips hiding it.
        m_splash.reset();
    }
}

// ---- loading ----------------------------------------------------------------------------

QCoro::Task<> MainPage::OnLoadedAsync()
{
    // Waits its turn on the shared semaphore, so a page's load steps queue behind those of a page
    // still loading.
    co_await Statics().loadedSemaphore.WaitAsync();
    // Released however the steps end, so that a later load never waits for ever.
    struct Release {
        // A local's destructor runs whether the steps finish, throw or the coroutine is destroyed,
        // so the semaphore is always released.
        ~Release() { Statics().loadedSemaphore.Release(); }
    } release;
    co_await LoadStepsAsync();
}

QCoro::Task<> MainPage::LoadStepsAsync()
{
    // Checked after each await, since the page can be destroyed while the coroutine is suspended.
    QPointer<MainPage> self(this);
    // A game screen still entered by an earlier page is left before this page takes over.
    if (Core::AppManager::InGameState())
        Core::AppManager::LeaveGameScreen(Reason);
    Utils::ApplicationHelper::HideSystemTray();
    // A zero delay yields once to the event loop before the rest runs.
    co_await Runtime::Delay(std::chrono::milliseconds(0));
    if (!self)
        co_return;

    // Later Loaded events of this page start no second load.
    m_loaded.disconnect();
    // Only the concrete engine takes a content element; another engine type skips this block.
    if (auto engine = std::dynamic_pointer_cast<Core::EngineImpl>(Core::Engine::Instance())) {
        engine->SetContentElement(m_engineCanvas);
        // Start-up time is measured to this line (bench/app_startup.sh).
        if (!m_firstFrame.connected())
            m_firstFrame = engine->FrameRendered.connect([this](auto&&...) {
                Logger::InfoT(MainPageTag, "The first character frame is drawn");
                m_firstFrame.disconnect();
            });
    }
    // Black fills the root wherever the fitted scene leaves space.
    m_rootLayout->setProperty("background", QColor(Qt::black));
    // Every page exit is reported; PageExited filters to this page's type.
    m_pageExit = Navigation::NavigationManager::PageExit.connect([this](const Navigation::PageType& page) { PageExited(page); });

    // The buttons exist before the game object that queries them through the methods below is
    // made.
    CreateGUI();
    m_app = Main::CreateInstance(m_rootLayout, m_scaledScene, this);
    Core::AppManager::BeforeMainLoaded(m_app);

    if (auto adManager = Veltrix::Ads::GameAdManagerBase::Instance())
        m_bannerLayout = adManager->BannerLayoutChanged.connect(
            [this](Veltrix::Ads::GameAdManagerBase&, const Veltrix::Ads::BannerLayoutChangedEventArgs& e) { OnBannerLayoutChanged(e); });
    // BeforeMainLoadedContinue runs between the ad manager's grid registration and its
    // initialisation; see StartAds.
    StartAds([] { Core::AppManager::BeforeMainLoadedContinue(); });
    // First fit of the layout, once the buttons and the game object exist.
    OnWindowSizeChanged();

    // Only the first load of the process waits FirstLoadDelay, then reports the engine ready and
    // runs the game object's cold start.
    if (!Statics().init) {
        // No live tile on this desktop: the flip tile's pictures have nowhere to show.
        Statics().init = true;
        co_await Runtime::Delay(FirstLoadDelay);
        if (!self)
            co_return;
        Core::AppManager::AfterEngineInitialized();
        Core::AppManager::EnterGameScreen(Reason);
        if (m_app)
            m_app->OnColdStartup();
    }
    Core::AppManager::AfterMainLoaded();
    if (m_splash) {
        // The local copy keeps the splash alive across the await even if CleanUp resets m_splash.
        auto splash = m_splash;
        const bool hidden = co_await splash->Hide();
        if (!self)
            co_return;
        // Shown once per process: its full-window picture need not stay in memory.
        if (hidden && m_splash == splash)
            m_splash.reset();
    }
    // On the first load this follows the earlier EnterGameScreen in the cold-start block.
    Core::AppManager::EnterGameScreen(Reason);
    Logger::InfoT(MainPageTag, "The main page is loaded");
}

void MainPage::StartAds(const std::function<void()>& beforeMainLoadedContinue)
{
    const bool banners = Core::AppConfiguration::AllowAdBanners();
    const bool interstitials = Core::AppConfiguration::AllowAdInterstitials();
    // No ad manager is used unless banners or interstitials are allowed: on a phone interstitials
    // are on, on a desktop neither is.
    const auto adManager = (banners || interstitials) ? Veltrix::Ads::GameAdManagerBase::Instance() : nullptr;
    if (adManager)
        adManager->RegisterForGridEvents();
    // Runs whether or not there is an ad manager.
    beforeMainLoadedContinue();
    // A manager already initialised by an earlier page is not initialised again.
    if (adManager && !adManager->IsInitialized())
        adManager->InitManager(Uri("/Assets/Ads/OfflineBanner.png"), banners, interstitials);
}

// ---- the buttons --------------------------------------------------------------------------

void MainPage::AddToGrid(std::shared_ptr<QQuickItem> element, QQuickItem* grid, int row, int column)
{
    // Attached row and column are set before the element is added to the grid.
    Grid::SetRow(element.get(), row);
    Grid::SetColumn(element.get(), column);
    Element::AppendChild(grid, std::move(element));
}

std::shared_ptr<UI::ImageButton> MainPage::CreateImageButton(const std::string& imageName,
                                                              const std::optional<std::string>& folder,
                                                              const std::string& style)
{
    auto button = std::make_shared<UI::ImageButton>();
    UITheme::AssignApplicationStyle(button.get(), style);
    button->SetSource("ms-appx://" + folder.value_or(ButtonsFolder) + imageName);
    return button;
}

std::shared_ptr<UI::ImageButton> MainPage::CreateActionButton(const std::string& imageName, bool narrow,
                                                               const std::optional<std::string>& folder)
{
    // Narrow and normal buttons differ only by their style.
    return CreateImageButton(imageName, folder, narrow ? "ActionButtonNarrow" : "ActionButton");
}

void MainPage::CreateGUI()
{
    // Base row columns: record 0, gallery 1, info 3, grid button 4.
    CreateRecordButton();
    m_videoGalleryButton = std::make_shared<UI::VideoGalleryButton>(
        Gleamnets::Grid::GridManager::Instance().VideoGalleryRedirectUrl().value_or(""));
    UITheme::AssignApplicationStyle(m_videoGalleryButton.get(), "VideoGalleryButton");
    AddToGrid(m_videoGalleryButton, m_buttonGridBaseRow, 0, 1);
    m_childModeControl = std::make_shared<Veltrix::XAML::ChildModeOff>();
    // Made before CreateInfoButton, which hands it to the info button; it starts collapsed on top
    // of the root.
    Element::SetVisibility(m_childModeControl.get(), Visibility::Collapsed);
    Element::AppendChild(m_rootLayout, m_childModeControl);
    CreateInfoButton();
    // m_guiCreated is still false here, so this call only collapses the child-mode control and
    // UpdateMainSceneButtons returns early; the call after m_guiCreated is set updates the record
    // and gallery buttons.
    SettingsChanged(Parlora::SettingsProperty::ChildMode);
    CreateActionButtons();
    CreateFoodTray();
    CreateSoundOffNotice();
    // Grid data of an existing game object reaches the sign at once; otherwise GridDataAvailable
    // delivers it later.
    if (auto app = Main::Instance()) {
        if (const auto grid = app->GridJson())
            m_cardboardSign->GridDataAvailable(&*grid);
    }
    auto& food = Currency::FoodManager::Instance();
    // The handler posts to the UI thread and skips the update if the page is gone by then.
    m_foodAmount = food.FoodAmountChanged.connect([self = QPointer<MainPage>(this)](Currency::FoodManager&) {
        CommonUtils::RunOnUIThread([self] {
            if (self)
                self->FoodAmountChanged();
        });
    });
    // Shows the current balance before any change arrives.
    FoodAmountChanged();
    m_guiCreated = true;
    SettingsChanged(Parlora::SettingsProperty::ChildMode);
}

void MainPage::CreateRecordButton()
{
    auto recorder = Core::Recorder::Instance();
    // Recording is allowed even where no button will be made.
    if (recorder)
        recorder->SetAllowState(true);
    // The framework stops a running recording through the button (when the game stops).
    Core::AppManager::SetRecordingStopper(&MainPage::StopRecordingOnUiThread);
    // Without a recorder or recording support no button is made; m_recorderButton stays null and
    // the methods below check it.
    if (!recorder || !recorder->IsVideoRecordingAvailable())
        return;
    // A press counts when it is released on the button (Pressed), as every other button's.
    m_recorderButton = std::make_shared<UI::RecordButton>(true);
    m_recorderButton->SetResolveSourceUri(true);
    m_recorderButton->SetUsePressedState(true);
    UITheme::AssignApplicationStyle(m_recorderButton.get(), "WhiteRecordActionButton");
    // With no grid data the unbranded pictures from Assets/Buttons are used.
    const auto look = RecordButtonLookFor(nullptr, false);
    m_recorderButton->SetSource(look.Sources[0]);
    m_recorderButton->SetSourceRecordState1(look.Sources[1]);
    m_recorderButton->SetSourceRecordState2(look.Sources[2]);
    // A square canvas, both sides the button's width, holds the button in the grid cell.
    m_recordButtonCanvas = std::make_shared<QQuickItem>();
    m_recordButtonCanvas->setSize({m_recorderButton->width(), m_recorderButton->width()});
    Element::AppendChild(m_recordButtonCanvas.get(), m_recorderButton);
    AddToGrid(m_recordButtonCanvas, m_buttonGridBaseRow, 0, 0);
    // Applies grid branding and the orientation's style right away.
    UpdateRecordButton();
}

void MainPage::StopRecordingOnUiThread()
{
    // The framework's switches change on any thread; the button and the recorder's
    // state belong to the UI thread.
    Runtime::CallOnUiThread([] {
        // Reaches the button through its static instance rather than a page, so the stopper works
        // as a plain function pointer even after the page is gone.
        auto* button = UI::RecordButton::Instance();
        if (button && Core::Recorder::Instance())
            button->StopRecording();
    });
}

QQuickItem* MainPage::VideoGalleryButton() const { return m_videoGalleryButton.get(); }

void MainPage::CreateInfoButton()
{
    // The container carries the narrow style and margin; UpdateChildModeControl measures it, not
    // the button.
    m_infoButtonContainer = std::make_shared<Grid>();
    UITheme::AssignApplicationStyle(m_infoButtonContainer.get(), "MainScreenButtonNarrow");
    m_infoButton = std::make_shared<UI::InfoButton>();
    UITheme::AssignApplicationStyle(m_infoButton.get(), "WhiteInfoActionButton");
    m_infoButton->SetVisibility(Visibility::Visible);
    m_infoButton->SetSource(Uri("Assets/Buttons/button_info.png"));
    // The info button holds this pointer until CleanUp hands it null.
    m_infoButton->SetChildModeOffUI(m_childModeControl.get());
    // The button grid is laid out in base scene units; OnWindowSizeChanged transforms it to the
    // window.
    m_buttonGrid->setWidth(BaseSceneWidth);
    m_buttonGrid->setHeight(BaseSceneHeight);
    Element::AppendChild(m_infoButtonContainer.get(), m_infoButton);
    AddToGrid(m_infoButtonContainer, m_buttonGridBaseRow, 0, 3);
    // Presses on the container never reach the scene behind it.
    m_childModePress = Element::Events(m_infoButtonContainer.get()).PointerPressed.connect(
        [](QQuickItem*, Runtime::Xaml::PointerRoutedEventArgs& e) { e.SetHandled(true); });
}

void MainPage::CreateActionButtons()
{
    // The grid button sits in the base row, column 4; fart and scratch in rows 5 and 6 of the
    // first column.
    m_gridButton = CreateActionButton("grid_icon_placeholder.png", false, std::nullopt);
    AddToGrid(m_gridButton, m_buttonGridBaseRow, 0, 4);
    m_fartButton = CreateActionButton("btngasmask.png", false, std::nullopt);
    AddToGrid(m_fartButton, m_buttonGrid, 5, 0);
    m_scratchButton = CreateActionButton("btnprint.png", false, std::nullopt);
    Element::SetVerticalAlignment(m_scratchButton.get(), Element::Start);
    AddToGrid(m_scratchButton, m_buttonGrid, 6, 0);
    // The order here gives FoodItemButton's indices 0 to 5; the food buttons go into the tray, not
    // the grid.
    static const char* const foods[] = {"food_pepper.png",   "food_sandwich.png", "food_bubbles.png",
                                        "food_cake.png",     "food_icecream.png", "food_watermelon.png"};
    // Cleared so a second call does not append six more.
    m_foodButtons.clear();
    for (const char* food : foods)
        m_foodButtons.push_back(CreateActionButton(food, false, std::nullopt));
}

void MainPage::CreateFoodTray()
{
    m_foodButton = std::make_shared<XAML::FoodTrayControl>();
    // Row 6, column 6, the scene's bottom right.
    AddToGrid(m_foodButton, m_buttonGrid, 6, 6);
    // The open tray's picture reaches 4 units past the button's sides: at the scene's right
    // edge this keeps it whole.
    Element::SetMargin(m_foodButton.get(), {0, 0, 4, 0});
    XAML::FoodTrayControl::SetSizeBasedOnScreenOrientation(m_foodButton.get());
    m_foodButton->SetOrientation(Qt::Horizontal);
    // Runs after CreateActionButtons, whose buttons it fills the tray with and sets below.
    for (const auto& food : m_foodButtons)
        m_foodButton->AddToTray(food);
    m_fartButton->SetUsePressedState(true);
    m_scratchButton->SetUsePressedState(true);
    for (const auto& food : m_foodButtons)
        food->SetUsePressedState(true);
}

// Under the top row of buttons, across the scene, over the cardboard sign.
void MainPage::CreateSoundOffNotice()
{
    m_soundOffNotice = std::make_shared<XAML::SoundOffNotice>();
    AddToGrid(m_soundOffNotice, m_buttonGrid, 1, 0);
    // Spans seven columns from the first, so the notice crosses the whole button grid.
    Grid::SetColumnSpan(m_soundOffNotice.get(), 7);
    Element::SetHorizontalAlignment(m_soundOffNotice.get(), Element::Center);
    Element::SetVerticalAlignment(m_soundOffNotice.get(), Element::Start);
    try {
        // A throw here only logs; the page goes on without the notice watching the sound output.
        m_soundOffNotice->Watch(Core::Sound::SoundManager::Instance()->XAudio());
    } catch (const std::exception& e) {
        // OpenAL itself failed: the engine reports it where it plays.
        Logger::WarnT(MainPageTag, "The sound output cannot be watched: {0}", e.what());
    }
}

// ---- state of the buttons ---------------------------------------------------------------

bool MainPage::SceneButtonsAllowed()
{
    // Scene buttons show only when the age gate was passed and child mode is off; both must hold.
    return Veltrix::XAML::AgeGateControl::CurrentAgeGateResult() == static_cast<std::int32_t>(Veltrix::XAML::AgeGateResult::Passed) &&
           !Parlora::ParloraApplicationSettings::IsChildMode();
}

void MainPage::UpdateMainSceneButtons()
{
    // Nothing to update before CreateGUI has finished.
    if (!m_guiCreated)
        return;
    if (m_recorderButton) {
        // A hidden record button is both collapsed with its canvas and told it is hidden; its
        // state is reset either way.
        const bool show = SceneButtonsAllowed();
        Element::SetVisibility(m_recordButtonCanvas.get(), show ? Visibility::Visible : Visibility::Collapsed);
        m_recorderButton->SetHidden(!show);
        m_recorderButton->ResetState();
        UpdateRecordButton();
    }
    if (m_videoGalleryButton) {
        m_videoGalleryButton->UpdateVisibility();
        m_videoGalleryButton->ResetState();
    }
}

void MainPage::SettingsChanged(Parlora::SettingsProperty property)
{
    // Only the child mode setting changes this page.
    if (property != Parlora::SettingsProperty::ChildMode)
        return;
    if (m_childModeControl)
        Element::SetVisibility(m_childModeControl.get(), Visibility::Collapsed);
    UpdateMainSceneButtons();
}

MainPage::RecordButtonLook MainPage::RecordButtonLookFor(const nlohmann::json* grid, bool landscape)
{
    bool branded = false;
    // Branded only when the grid is an object whose looked-up key holds boolean true; a missing
    // key or any other type gives the plain look.
    if (grid && grid->is_object()) {
        const auto key = grid->find("ext.rBQv");
        branded = key != grid->end() && key->is_boolean() && key->get<bool>();
    }
    const std::string folder = branded ? "Assets/Brand_Quorvel/" : "Assets/Buttons/";
    // Sources hold, in order, the normal and the two recording-state pictures. For a branded
    // landscape look the style is "WhiteRecordActionButtonBrandedLandscape".
    return RecordButtonLook{{Uri(folder + "button_rec1.png"), Uri(folder + "button_rec2.png"), Uri(folder + "button_rec0.png")},
                            std::string("WhiteRecordActionButton") + (branded ? "Branded" : "") + (landscape ? "Landscape" : "")};
}

void MainPage::UpdateRecordButton()
{
    if (!m_recorderButton)
        return;
    std::optional<nlohmann::json> grid;
    // Before the game object exists there is no grid, so the plain look is used.
    if (m_app)
        grid = m_app->GridJson();
    const auto look = RecordButtonLookFor(grid ? &*grid : nullptr, false);
    // The branding is read back from the style name and kept process-wide for
    // UpdateRecordButtonLayout.
    Statics().isRecordButtonBranded = look.Style.find("Branded") != std::string::npos;
    m_recorderButton->SetSource(look.Sources[0]);
    m_recorderButton->SetSourceRecordState1(look.Sources[1]);
    m_recorderButton->SetSourceRecordState2(look.Sources[2]);
    UpdateRecordButtonLayout(OrientationSuffix());
}

void MainPage::UpdateRecordButtonLayout(const std::string& suffix)
{
    if (!m_recorderButton)
        return;
    // Branding and suffix join the base name, e.g. "WhiteRecordActionButtonBranded" plus
    // "Landscape" in landscape.
    const std::string style = std::string("WhiteRecordActionButton") + (Statics().isRecordButtonBranded ? "Branded" : "") + suffix;
    UITheme::AssignApplicationStyle(m_recorderButton.get(), style);
    // The canvas follows the width the new style gives the button.
    m_recordButtonCanvas->setSize({m_recorderButton->width(), m_recorderButton->width()});
}

std::string MainPage::OrientationSuffix() const { return CommonUtils::IsApplicationLandscape() ? "Landscape" : ""; }

void MainPage::SetStyles(const std::string& suffix)
{
    // No styles before CreateGUI has made the buttons or after CleanUp has dropped the info
    // button.
    if (!m_infoButton)
        return;
    UpdateRecordButtonLayout(suffix);
    if (m_videoGalleryButton)
        UITheme::AssignApplicationStyle(m_videoGalleryButton.get(), "VideoGalleryButton" + suffix);
    UITheme::AssignApplicationStyle(m_infoButton.get(), "WhiteInfoActionButton" + suffix);
    UITheme::AssignApplicationStyle(m_infoButtonContainer.get(), "MainScreenButtonNarrow" + suffix);
    // The three scene action buttons share one style; the food buttons are sized by the tray
    // below.
    for (auto* button : {m_gridButton.get(), m_fartButton.get(), m_scratchButton.get()})
        UITheme::AssignApplicationStyle(button, "ActionButton" + suffix);
    m_foodButton->SetSizeForOrientation(suffix);
}

// ---- layout -------------------------------------------------------------------------------

double MainPage::BannerWidth(bool isPhone, double screenRatio, double rootWidth)
{
    // On a phone, or on a screen ratio above 0.75, the banner is capped at MaxBannerWidth;
    // otherwise it spans the root. A desktop at ratio 0.6 with a 1000-wide root gets 1000.
    return isPhone || screenRatio > 0.75 ? std::min(MaxBannerWidth, rootWidth) : rootWidth;
}

void MainPage::OnWindowSizeChanged()
{
    // While resizing is disabled the layout stays as it is until RefreshSize clears the flag.
    if (m_resizingDisabled)
        return;
    using Parlora::Events::CommonEvents;
    auto& bus = Parlora::Events::EventBus::Instance();
    // Listeners see the resize bracketed by these two events, the second after every step below.
    bus.FireEvent(CommonEvents::WindowResizing);
    // The root is fitted first, then its size is read for the rest.
    Utils::ApplicationHelper::FitVideoToScreenInAspectRatio(m_rootLayout);
    const double width = m_rootLayout->width();
    const double height = m_rootLayout->height();
    Utils::ApplicationHelper::TransformElementToFitBounds(m_scaledScene, width, height);
    // The button grid gets the same transform as the scaled scene, so the buttons stay over it.
    Utils::ApplicationHelper::PositionAndFitWidthAfterTransform(m_buttonGrid, SceneTransform(width, height), width, height);
    if (auto adManager = Veltrix::Ads::GameAdManagerBase::Instance())
        adManager->OnWindowSizeChanged(BannerWidth(CommonUtils::IsPhone(), CommonUtils::ScreenRatio(), width), height);
    // The clip reaches 2 units past each edge of the root.
    Element::SetClip(m_rootLayout, QRectF(0, 0, width + 2, height + 2));
    UpdateChildModeControl();
    m_cardboardSign->WindowSizeChanged(width, height);
    // Styles follow the orientation after each resize.
    SetStyles(OrientationSuffix());
    bus.FireEvent(CommonEvents::WindowResized);
}

void MainPage::UpdateChildModeControl()
{
    if (!m_guiCreated || !m_childModeControl)
        return;
    // Offset in scene units from the right: the info container with its margins, then the grid
    // button, each only when visible. With a 60-wide container, margins 0 and 6, and a 70-wide
    // grid button, it is 136; a 960-high root over a 480-unit scene gives 272.
    double offset = 0;
    if (m_infoButton && Element::GetVisibility(m_infoButton.get()) == Visibility::Visible) {
        const auto margin = Element::Margin(m_infoButtonContainer.get());
        offset += m_infoButtonContainer->width() + margin.Left + margin.Right;
    }
    if (m_gridButton && Element::GetVisibility(m_gridButton.get()) == Visibility::Visible)
        offset += m_gridButton->width();
    m_childModeControl->SetRightOffset(offset * m_rootLayout->height() / BaseSceneHeight);
}

MainPage::BannerOffsets MainPage::BannerOffsetsFor(const Veltrix::Ads::BannerLayoutChangedEventArgs& e, double rootHeight)
{
    // A hidden banner, or a height that is zero, negative or NaN, gives all-zero offsets.
    if (!e.Visible || !(e.BannerHeight > 0))
        return {};
    // The top row sits in the 480-unit scene; a root without a height yet scales nothing.
    const double topRow = rootHeight > 0 ? std::trunc(e.BannerHeight / rootHeight * BaseSceneHeight) : 0.0;
    const double pixels = std::trunc(e.BannerHeight);
    return {topRow, pixels, pixels};
}

void MainPage::OnBannerLayoutChanged(const Veltrix::Ads::BannerLayoutChangedEventArgs& e)
{
    const auto offsets = BannerOffsetsFor(e, m_rootLayout->height());
    // Only the top margin changes; the others keep their values.
    auto margin = Element::Margin(m_topRowButtonsStackPanel);
    margin.Top = offsets.TopRowMargin;
    Element::SetMargin(m_topRowButtonsStackPanel, margin);
    if (m_childModeControl)
        m_childModeControl->SetTopOffset(offsets.ChildModeTopOffset);
    // A static offset, so every later update dialog opens below the banner.
    Veltrix::XAML::AppUpdateDialog::TopOffset = offsets.AppUpdateTopRowOffset;
}

void MainPage::FoodAmountChanged()
{
    // Reads the balance each time rather than trusting an event value.
    const std::int32_t balance = Currency::FoodManager::Instance().Balance();
    Logger::InfoT(MainPageTag, "Food balance {0}", balance);
    if (m_foodButton)
        m_foodButton->SetFoodAmount(balance);
}

void MainPage::AfterGridDataUpdated()
{
    QPointer<MainPage> self(this);
    // Posted to the UI thread; a page destroyed before it runs is skipped.
    CommonUtils::RunOnUIThread([self] {
        if (!self)
            return;
        self->FoodAmountChanged();
        if (self->m_videoGalleryButton)
            self->m_videoGalleryButton->UpdateUri(Gleamnets::Grid::GridManager::Instance().VideoGalleryRedirectUrl().value_or(""));
        self->UpdateMainSceneButtons();
    });
}

// ---- navigation -----------------------------------------------------------------------------

void MainPage::OnNavigatedTo()
{
    // With no current window the page gets no size updates.
    if (auto* window = Runtime::Xaml::Window::Current())
        m_windowSize = window->SizeChanged.connect([this](QSizeF) { OnWindowSizeChanged(); });
    // Both connections last until OnNavigatingFrom disconnects them.
    m_settingsChanged = Parlora::ParloraApplicationSettings::SettingsChanged().connect(
        [this](Parlora::SettingsProperty property) { SettingsChanged(property); });
    if (m_childModeControl)
        Element::SetVisibility(m_childModeControl.get(), Visibility::Collapsed);
    UpdateMainSceneButtons();
    // Fits the layout to the window the page arrived in.
    OnWindowSizeChanged();
}

void MainPage::OnNavigatingFrom()
{
    m_windowSize.disconnect();
    m_settingsChanged.disconnect();
}

void MainPage::PageExited(const Navigation::PageType& page)
{
    // Exits of other page types are ignored.
    if (!(page == Navigation::PageType::Of<MainPage>()))
        return;
    Core::AppManager::LeaveGameScreen(Reason);
    // Leaves the game screen before the page lets go of the game object.
    CleanUp();
}

void MainPage::CleanUp()
{
    // The banner goes first, then the connections, so no banner or food event reaches the page
    // during the rest.
    if (auto adManager = Veltrix::Ads::GameAdManagerBase::Instance())
        adManager->CleanupBanner();
    m_bannerLayout.disconnect();
    m_foodAmount.disconnect();
    m_pageExit.disconnect();
    // The game object is detached before it is dropped, so it holds no pointer to this page.
    if (m_app)
        m_app->DetachPage();
    m_app.reset();
    // The engine stops drawing into this page's canvas.
    if (auto engine = std::dynamic_pointer_cast<Core::EngineImpl>(Core::Engine::Instance()))
        engine->SetContentElement(nullptr);
    if (Statics().instance == this)
        Statics().instance = nullptr;
    m_splash.reset();
    m_engine.reset();
    if (m_infoButton)
        m_infoButton->SetChildModeOffUI(nullptr);
    m_infoButton.reset();
    m_childModeControl.reset();
    m_gridButton.reset();
    m_recordButtonCanvas.reset();
    m_recorderButton.reset();
    m_videoGalleryButton.reset();
}

// ---- what the game object asks of the page -------------------------------------------------

QQuickItem* MainPage::FoodItemButton(int index) const
{
    // Only indices 0 to 5 find a food; -1 or 6 give null.
    return index >= 0 && static_cast<std::size_t>(index) < m_foodButtons.size() ? m_foodButtons[static_cast<std::size_t>(index)].get() : nullptr;
}

void MainPage::SetMainSceneElementVisible(bool visible)
{
    // Hides or shows the whole button grid and every button in it.
    Element::SetVisibility(m_buttonGrid, visible ? Visibility::Visible : Visibility::Collapsed);
}

void MainPage::ResetButtonStates()
{
    // Buttons not yet made, or released by CleanUp, are skipped.
    for (auto* button : {m_fartButton.get(), m_scratchButton.get(), m_gridButton.get()})
        if (button)
            button->ResetState();
    if (m_foodButton)
        m_foodButton->ResetState();
}

void MainPage::HideFoodTray()
{
    if (m_foodButton)
        m_foodButton->HideTray();
}

// Opening waits for the child-mode check the purchase control makes.
void MainPage::ShowFoodPurchaseControl() { XAML::PurchaseControl::ShowAfterChildModeCheck(); }

bool MainPage::FoodPurchaseControlOpen() const { return XAML::PurchaseControl::OpeningInProgress(); }

void MainPage::OnAnimationStarted() { XAML::CardboardControl::OnAnimationStarted(); }

void MainPage::OnIdleAnimationFinished() { XAML::CardboardControl::OnIdleAnimationFinished(); }

void MainPage::OnHungryAnimationFinished() { XAML::CardboardControl::OnHungryAnimationFinished(); }

void MainPage::GridDataAvailable(const nlohmann::json& grid)
{
    // The sign gets the data first; the button updates follow on the UI thread.
    m_cardboardSign->GridDataAvailable(&grid);
    AfterGridDataUpdated();
}

void MainPage::RefreshSize()
{
    // Clears the flag that makes OnWindowSizeChanged return early, then fits at once.
    m_resizingDisabled = false;
    OnWindowSizeChanged();
}

void MainPage::SetGridButtonImage(const std::optional<std::string>& uri)
{
    if (!m_gridButton)
        return;
    // An address changes the picture but not the visibility; no address collapses the button.
    if (uri)
        m_gridButton->SetSource(*uri);
    else
        m_gridButton->SetVisibility(Visibility::Collapsed);
    // The grid button's width counts in the child-mode offset only while it is visible.
    UpdateChildModeControl();
}

void MainPage::SetGridButtonVisible(bool visible)
{
    if (!m_gridButton)
        return;
    m_gridButton->SetVisibility(visible ? Visibility::Visible : Visibility::Collapsed);
    // A hidden button lets go of its picture; the next address shows it again.
    if (!visible)
        m_gridButton->SetSource({});
    // The info container's right margin of 6 when the grid button is hidden also counts in the
    // child-mode offset.
    Element::SetMargin(m_infoButtonContainer.get(), {0, 0, visible ? 0.0 : 6.0, 0});
    UpdateChildModeControl();
}

} // namespace Veltrix::Mimblet
