// The network library's screens on an offscreen window: the debug settings page (rows,
// the two mailed archives, release builds), the web page control and its image button,
// and the login page of the social login, each over a web view that loads nothing.

#include "NetworkTestSupport.h"

#include "network/Data/AppData.h"
#include "network/Mail/MailManager.h"
#include "network/Promo/GridHtml/GridButtonCacheHelper.h"
#include "network/Promo/GridHtml/GridHtmlController.h"
#include "network/Promo/GridHtml/GridHtmlManager.h"
#include "network/Promo/GridHtml/GridPage.h"
#include "network/Promo/PromoLink.h"
#include "network/Settings/AppSettings.h"
#include "network/Settings/SettingsManager.h"
#include "network/Settings/SettingsPage.h"
#include "network/Social/WebAuthenticationView.h"
#include "network/Utils/ApplicationInfoHelper.h"
#include "network/Web/ImageButton.h"
#include "network/Web/WebViewControl.h"
#include "runtime/xaml/web/WebView.h"
#include "platform/Core/ServiceSettings.h"
#include "platform/Navigation/Frame.h"
#include "platform/Navigation/NavigationManager.h"
#include "platform/Parlora/ParloraSettings.h"
#include "platform/WinUtils/DeviceManager.h"
#include "platform/WinUtils/Launcher.h"
#include "platform/WinUtils/Log/FileLogger.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Notification/TileNotificationManager.h"
#include "platform/WinUtils/WinRTDeviceManager.h"
#include "runtime/settings/SettingsStore.h"
#include "runtime/storage/StorageRoots.h"
#include "runtime/xaml/Button.h"
#include "runtime/xaml/CheckBox.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/Grid.h"
#include "runtime/xaml/ProgressRing.h"
#include "runtime/xaml/QuickControl.h"
#include "runtime/xaml/TextBlock.h"
#include "runtime/xaml/TextBox.h"
#include "tests/runtime/TaskTestSupport.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/PngBytes.h"
#include "tests/support/TextLines.h"
#include "tests/support/UiTestFixture.h"
#include "tests/ui/FakePageWebView.h"
#include "tests/support/ScopedEnvironment.h"

#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using Runtime::Xaml::Element;
using Veltrix::Gleamnet::Promo::Grid::GridOrigin;
using Veltrix::Gleamnet::Settings::SettingsManager;
using Veltrix::Gleamnet::Settings::SettingsPage;
using Veltrix::Navigation::NavigationManager;
using Strings = std::vector<std::string>;
namespace fs = std::filesystem;

// Whether a line of the log matches `pattern`: its start, with "*" standing for the time,
// thread and memory figures between the level and the tag.
bool HasLine(const std::string& log, const std::string& pattern)
{
    const auto star = pattern.find('*');
    const std::string level = pattern.substr(0, star);
    const std::string rest = pattern.substr(star + 1);
    for (const std::string& line : TestSupport::Lines(log)) {
        const auto tag = line.find(" -- #");
        if (line.starts_with(level) && tag != std::string::npos && line.compare(tag, rest.size(), rest) == 0)
            return true;
    }
    return false;
}

// The page the app was on: the root panel of modal views.
class HomePage : public Runtime::Xaml::Grid {
public:
    HomePage() { NavigationManager::RegisterPage(this, this); }
};

class Device final : public Veltrix::WinUtils::WinRTDeviceManager {
public:
    std::string UID() override { return "uid-7f3e"; }
    bool IsNetworkAvaliable() override { return Network; }
    bool Network = true;
};

using NetworkTests::RecordingComposer;

// A private package (this program's markup copied in) and app data folder, a settings
// store, a fixed device and a registered page to show things on.
class NetworkPagesTest : public TestSupport::UiTestFixture {
protected:
    void SetUp() override
    {
        UiTestFixture::SetUp();
        const fs::path built = fs::path(QCoreApplication::applicationDirPath().toStdString());
        const fs::path package = m_folder.filePath("package").toStdString();
        fs::create_directories(package / "Assets" / "UI");
        fs::copy(built / "Veltrix.Gleamnet", package / "Veltrix.Gleamnet", fs::copy_options::recursive);
        std::ofstream(package / "Assets" / "AppxManifest.xml")
            << "<?xml version=\"1.0\"?>\n<Package xmlns=\"http://schemas.microsoft.com/appx/2010/manifest\">"
            << "<Identity Name=\"M\" Publisher=\"CN=6f1c2a7e-4b3d-4e8a-9c15-2d7b0e9f4a61\" Version=\"1.2.3.4\"/>"
            << "<Properties><DisplayName>Mimblet</DisplayName><PublisherDisplayName>Dev</PublisherDisplayName></Properties></Package>";
        Runtime::StorageRoots::SetPackageFolder(package);
        Runtime::StorageRoots::SetAppDataFolder(m_folder.filePath("data").toStdString());
        fs::create_directories(Runtime::StorageRoots::LocalFolder());
        Runtime::SettingsStore::SetCurrent(Runtime::SettingsStore::Open(Runtime::StorageRoots::SettingsFile()));
        Veltrix::Gleamnet::Utils::ApplicationInfoHelper::Reset();
        Veltrix::WinUtils::DeviceManager::SetCurrent(TheDevice);
        Veltrix::Parlora::ParloraSettings::SetBuildMode("Devel");
        Environment.Set(Veltrix::Core::ServiceSettings::EnvironmentName(SettingsManager::AddressKey), "dev@example.org");
        Veltrix::Core::ServiceSettings::Reload();
        // A writer an earlier test started still writes into that test's folder: the next
        // line opens the log in this test's.
        Veltrix::WinUtils::Log::FileLogger::Stop();
        m_savedLogPath = Veltrix::WinUtils::Log::FileLogger::LogPath();
        Veltrix::WinUtils::Log::FileLogger::SetLogPath((Runtime::StorageRoots::LocalFolder() / "VxNativeLog.txt").string());

        NavigationManager::Reset();
        Show(m_frame);
        m_frame->Navigate(Veltrix::Navigation::PageType::Of<HomePage>());
        WritePicture("normal.png", Qt::blue);
        WritePicture("pressed.png", Qt::darkBlue);
        WritePicture("close_button.png", Qt::gray);
    }
    void TearDown() override
    {
        NavigationManager::Reset();
        Veltrix::WinUtils::Log::FileLogger::Stop();
        Veltrix::WinUtils::Log::FileLogger::SetLogPath(m_savedLogPath);
        Environment.Restore();
        Veltrix::Core::ServiceSettings::Reload();
        Veltrix::Parlora::ParloraSettings::SetBuildMode(std::nullopt);
        Veltrix::WinUtils::DeviceManager::SetCurrent(nullptr);
        Runtime::SettingsStore::SetCurrent(nullptr);
        Veltrix::Gleamnet::Utils::ApplicationInfoHelper::Reset();
        Runtime::StorageRoots::SetAppDataFolder({});
        Runtime::StorageRoots::SetPackageFolder({});
        UiTestFixture::TearDown();
    }

    static void WritePicture(const char* name, Qt::GlobalColor color)
    {
        QImage picture(16, 16, QImage::Format_ARGB32);
        picture.fill(color);
        picture.save(QString::fromStdString((Runtime::StorageRoots::PackageFolder() / "Assets" / "UI" / name).string()));
    }

    std::shared_ptr<Veltrix::Gleamnet::Data::AppData> MakeAppData()
    {
        auto settings = std::make_shared<Veltrix::Gleamnet::Settings::AppSettings>();
        settings->SetApplicationId("vxwinmimblet");
        settings->SetDevelPlatform(true);
        auto appData = std::make_shared<Veltrix::Gleamnet::Data::AppData>();
        appData->SetSettings(settings);
        appData->Init();
        return appData;
    }

    // A manager with the essential rows, mailing through Composer.
    std::unique_ptr<SettingsManager> MakeManager()
    {
        auto manager = std::make_unique<SettingsManager>();
        manager->SetAppData(MakeAppData());
        auto mail = std::make_shared<Veltrix::Gleamnet::Mail::MailManager>();
        mail->SetComposer(Composer);
        manager->SetMailManager(mail);
        return manager;
    }

    // The texts of the panel's rows: text blocks, "[box] <text>", "[button] <text>", "[toggle] <text>".
    static Strings Rows(QQuickItem* panel)
    {
        Strings rows;
        for (QQuickItem* child : Element::Children(panel)) {
            if (auto* text = qobject_cast<Runtime::Xaml::TextBlock*>(child))
                rows.push_back(text->Text().toStdString());
            else if (auto* box = qobject_cast<Runtime::Xaml::TextBox*>(child))
                rows.push_back("[box] " + box->Text().toStdString());
            else if (auto* button = qobject_cast<Runtime::Xaml::Button*>(child))
                rows.push_back("[button] " + button->ContentText().toStdString());
            else if (auto* toggle = qobject_cast<Runtime::Xaml::CheckBox*>(child))
                rows.push_back("[toggle] " + toggle->ContentText().toStdString());
        }
        return rows;
    }

    template <typename T>
    static T* FindRow(QQuickItem* panel, const char* name)
    {
        for (QQuickItem* child : Element::Children(panel)) {
            if (child->objectName() == QLatin1String(name))
                return qobject_cast<T*>(child);
        }
        return nullptr;
    }
    static Runtime::Xaml::Button* FindButton(QQuickItem* panel, const char* text) { return FindRow<Runtime::Xaml::Button>(panel, text); }

    // Runs the UI thread until `done` or 10 s (the archives are made on the pool).
    static bool WaitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 10000); }

    QTemporaryDir m_folder;
    std::string m_savedLogPath;
    TestSupport::ScopedEnvironment Environment;
    std::shared_ptr<Device> TheDevice = std::make_shared<Device>();
    std::shared_ptr<RecordingComposer> Composer = std::make_shared<RecordingComposer>();
    std::shared_ptr<Veltrix::Navigation::Frame> m_frame = std::make_shared<Veltrix::Navigation::Frame>();
};

TEST_F(NetworkPagesTest, Settings_RowsInOrder_OnlyInDevelopmentModesAndWithAppDataAndMail)
{
    auto manager = MakeManager();
    manager->SetTileNotificationManager(std::make_shared<Veltrix::WinUtils::Notification::TileNotificationManager>());
    manager->InitEssentialSettings();
    manager->InitTileNotificationSettings();
    EXPECT_EQ(Rows(manager->SettingsPanel().get()),
              (Strings{"Essential", "App version: 1.2.3.4", "App Id: vxwinmimblet", "Gleamnet version: 2.8.2.0", "Devel platform: True",
                       "UID", "[box] uid-7f3e", "[button] Send Logs", "[button] Dump Local Storage", "Tile settings",
                       "[toggle] Use medium tile title", "[toggle] Use wide tile title"}));

    SettingsManager withoutMail;
    withoutMail.SetAppData(MakeAppData());
    withoutMail.InitEssentialSettings();
    EXPECT_TRUE(Rows(withoutMail.SettingsPanel().get()).empty());

    Veltrix::Parlora::ParloraSettings::SetBuildMode("Release");
    auto release = MakeManager();
    release->SetTileNotificationManager(std::make_shared<Veltrix::WinUtils::Notification::TileNotificationManager>());
    release->InitEssentialSettings();
    release->InitTileNotificationSettings();
    release->OpenSettingsDialog();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Rows(release->SettingsPanel().get()).empty());
    EXPECT_EQ(NavigationManager::PageStack().size(), 1u);
}

// Without any page to leave (the app's window not set up) opening the page only logs.
TEST_F(NetworkPagesTest, Settings_OpenWithoutPagesLogsAndGoesOn)
{
    NavigationManager::Reset();
    auto manager = MakeManager();
    EXPECT_NO_THROW(manager->OpenSettingsDialog());
    QCoreApplication::processEvents();
    EXPECT_TRUE(NavigationManager::PageStack().empty());
}

TEST_F(NetworkPagesTest, Settings_TogglesEditTheTileManager)
{
    auto tiles = std::make_shared<Veltrix::WinUtils::Notification::TileNotificationManager>();
    tiles->SetUseWideTileTitle(true);
    SettingsManager manager;
    manager.SetTileNotificationManager(tiles);
    manager.InitTileNotificationSettings();
    auto* medium = FindRow<Runtime::Xaml::CheckBox>(manager.SettingsPanel().get(), "Use medium tile title");
    auto* wide = FindRow<Runtime::Xaml::CheckBox>(manager.SettingsPanel().get(), "Use wide tile title");
    ASSERT_TRUE(medium && wide);
    EXPECT_EQ(std::pair(medium->IsChecked(), wide->IsChecked()), std::pair(tiles->UseMediumTileTitle(), true));
    medium->SetChecked(true);
    wide->SetChecked(false);
    EXPECT_EQ(std::pair(tiles->UseMediumTileTitle(), tiles->UseWideTileTitle()), std::pair(true, false));
}

// Each button disables itself while its archive is made (so a second press cannot start
// another), then mails it with the installation's facts.
TEST_F(NetworkPagesTest, Settings_ButtonsMailTheirArchive)
{
    Veltrix::WinUtils::Log::FileLogger::Log("a line in the native log");
    std::ofstream(Runtime::StorageRoots::LocalFolder() / "state.json") << "{}";
    std::ofstream(Runtime::StorageRoots::LocalFolder() / "facebook_token.json") << R"({"access_token":"tok-9"})";
    std::ofstream(Runtime::StorageRoots::LocalFolder() / "youtube_tokens.json") << R"({"user":{"refresh_token":"tok-8"}})";
    // Temporary copies that writers killed while replacing the token files left behind.
    std::ofstream(Runtime::StorageRoots::LocalFolder() / ".youtube_tokens.json.Ab12Cd") << R"({"user":{"refresh_token":"tok-7"}})";
    std::ofstream(Runtime::StorageRoots::LocalFolder() / ".facebook_token.json.Xy34Zw") << R"({"access_token":"tok-6"})";
    auto manager = MakeManager();
    manager->InitEssentialSettings();
    QQuickItem* panel = manager->SettingsPanel().get();

    struct Case {
        const char* button;
        const char* archive;
    };
    for (const Case& c : {Case{"Send Logs", "VxNativeLog.zip"}, Case{"Dump Local Storage", "VxLocalDump.zip"}}) {
        SCOPED_TRACE(c.button);
        Composer->Messages.clear();
        auto* button = FindButton(panel, c.button);
        ASSERT_TRUE(button);
        button->Click(*button);
        EXPECT_FALSE(button->IsEnabled());
        ASSERT_TRUE(WaitFor([&] { return !Composer->Messages.empty(); }));
        QCoreApplication::processEvents();
        EXPECT_TRUE(button->IsEnabled());
        ASSERT_EQ(Composer->Messages.size(), 1u);
        const auto& message = Composer->Messages.front();
        EXPECT_EQ(message.To, "dev@example.org");
        EXPECT_EQ(message.Subject, "Development files");
        EXPECT_EQ(message.Body, "Find file(s) attached to this email.\n\nAdditional information\nApp version: 1.2.3.4\nApp Id: vxwinmimblet\n"
                                "Gleamnet version: 2.8.2.0\nDevel platform: True\nUID: uid-7f3e");
        ASSERT_EQ(message.Attachments.size(), 1u);
        EXPECT_EQ(fs::path(message.Attachments[0]).filename(), c.archive);
        // Entry names stand uncompressed in the archive: no sign-in token file, nor a
        // temporary copy of one, is among them.
        std::ifstream archive(message.Attachments[0], std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(archive)), std::istreambuf_iterator<char>());
        EXPECT_NE(bytes.find(c.archive == std::string("VxNativeLog.zip") ? "VxNativeLog.txt" : "state.json"), std::string::npos);
        EXPECT_EQ(bytes.find("facebook_token.json"), std::string::npos);
        EXPECT_EQ(bytes.find("youtube_tokens.json"), std::string::npos);
    }
}

// No network, or no developers' address configured: nothing is made or sent, and the
// button stays usable.
TEST_F(NetworkPagesTest, Settings_NoNetworkOrNoAddress_NothingHappens)
{
    auto manager = MakeManager();
    manager->InitEssentialSettings();
    auto* button = FindButton(manager->SettingsPanel().get(), "Dump Local Storage");
    ASSERT_TRUE(button);
    TheDevice->Network = false;
    button->Click(*button);
    TheDevice->Network = true;
    Environment.Unset(Veltrix::Core::ServiceSettings::EnvironmentName(SettingsManager::AddressKey));
    Veltrix::Core::ServiceSettings::Reload();
    button->Click(*button);
    // A send that started would have disabled the button at once and handed its archive to
    // the pool: once the pool is idle and what it handed back has run, it would have mailed.
    EXPECT_TRUE(button->IsEnabled());
    ASSERT_TRUE(RuntimeTests::SettlePoolWork());
    EXPECT_TRUE(button->IsEnabled());
    EXPECT_TRUE(Composer->Messages.empty());
    EXPECT_FALSE(fs::exists(Runtime::StorageRoots::TemporaryFolder() / "VxLocalDump.zip"));
}

// A click into the UID box selects the whole UID, for copying.
TEST_F(NetworkPagesTest, Settings_UidSelectedWhenFocused)
{
    auto manager = MakeManager();
    manager->InitEssentialSettings();
    Show(manager->SettingsPanel());
    auto* uid = FindRow<Runtime::Xaml::TextBox>(manager->SettingsPanel().get(), "UID");
    ASSERT_TRUE(uid && uid->Content());
    EXPECT_EQ(uid->Content()->property("selectedText").toString(), QString());
    Click(uid, {30, 10});
    QCoreApplication::processEvents();
    EXPECT_EQ(uid->Content()->property("selectedText").toString(), QStringLiteral("uid-7f3e"));
}

// The page shows the panel, and again after it was left; back goes to the page before.
TEST_F(NetworkPagesTest, Settings_PageShowsThePanelEachTime)
{
    auto manager = MakeManager();
    manager->SetTileNotificationManager(std::make_shared<Veltrix::WinUtils::Notification::TileNotificationManager>());
    manager->InitEssentialSettings();
    manager->InitTileNotificationSettings();
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE(time);
        manager->OpenSettingsDialog();
        ASSERT_TRUE(WaitFor([] { return qobject_cast<SettingsPage*>(NavigationManager::CurrentPage()) != nullptr; }));
        auto* page = qobject_cast<SettingsPage*>(NavigationManager::CurrentPage());
        EXPECT_EQ(page->Panel(), manager->SettingsPanel().get());
        EXPECT_EQ(manager->SettingsPanel()->parentItem(), page->FindName<QQuickItem>("MainView"));
        UpdateLayout();
        if (time == 0) {
            SaveScreenshot("debug_settings_phone");
            Resize(1280, 800);
            UpdateLayout();
            SaveScreenshot("debug_settings_desktop");
        }
        Click(page->FindName<QQuickItem>("BtnBack"), {10, 10});
        ASSERT_TRUE(WaitFor([] { return NavigationManager::PageStack().size() == 1; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(manager->SettingsPanel()->parentItem(), nullptr);
    }
}

// The web page control over a web view that loads nothing.
class WebControlTest : public NetworkPagesTest {
protected:
    std::shared_ptr<UiTests::FakePageWebView::Record> Loads = std::make_shared<UiTests::FakePageWebView::Record>();
};

TEST_F(WebControlTest, ResizeReportedOncePerChange_ContainerFillsTheWindow)
{
    auto control = std::make_shared<Veltrix::Gleamnet::Web::WebViewControl>(std::make_unique<UiTests::FakePageWebView>(Loads));
    std::vector<std::pair<double, double>> sizes;
    control->WebViewContainerResized.connect([&sizes](double w, double h) { sizes.emplace_back(w, h); });
    Show(control);
    UpdateLayout();
    Resize(1024, 768);
    UpdateLayout();
    UpdateLayout();
    Resize(1024, 768);
    UpdateLayout();
    EXPECT_EQ(sizes, (std::vector<std::pair<double, double>>{{DefaultWidth, DefaultHeight}, {1024, 768}}));
    EXPECT_EQ(control->FindName<QQuickItem>("WebViewContainer")->size(), QSizeF(1024, 768));
}

// The ring turns off when a navigation completes, failed or not; the failure is raised
// first. Every event is forwarded, and a cancelled navigation loads nothing.
TEST_F(WebControlTest, NavigationEventsForwarded_RingOffOnCompletion)
{
    auto fake = std::make_unique<UiTests::FakePageWebView>(Loads);
    auto* view = fake.get();
    Veltrix::Gleamnet::Web::WebViewControl control(std::move(fake));
    Strings events;
    control.NavigationStarting.connect([&](const std::string& uri, bool& cancel) {
        events.push_back("starting " + uri);
        cancel = uri.find("blocked") != std::string::npos;
    });
    control.NavigationFailed.connect([&](const std::string& uri) {
        events.push_back("failed " + uri + (control.ProgressRing()->IsActive() ? " (ring on)" : " (ring off)"));
    });
    control.NavigationCompleted.connect([&](const std::string& uri, bool ok) {
        events.push_back((ok ? "completed " : "completed with failure ") + uri);
    });
    EXPECT_TRUE(control.ProgressRing()->IsActive());
    Loads->failLoads = true;
    view->Navigate("https://example.org/a");
    EXPECT_FALSE(control.ProgressRing()->IsActive());
    Loads->failLoads = false;
    control.ProgressRing()->SetActive(true);
    view->Navigate("https://example.org/blocked");
    EXPECT_TRUE(control.ProgressRing()->IsActive());
    view->Navigate("https://example.org/b");
    EXPECT_FALSE(control.ProgressRing()->IsActive());
    EXPECT_EQ(events, (Strings{"starting https://example.org/a", "failed https://example.org/a (ring on)",
                               "completed with failure https://example.org/a", "starting https://example.org/blocked",
                               "starting https://example.org/b", "completed https://example.org/b"}));
    EXPECT_EQ(Loads->loaded, (Strings{"https://example.org/a", "https://example.org/b"}));
}

TEST_F(WebControlTest, LoggedAddressesLoseQueryFragmentAndUser)
{
    EXPECT_EQ(Veltrix::Gleamnet::Web::WebViewControl::LoggedUri("https://u:p@example.org/cb?code=1#access_token=tok"),
              "https://example.org/cb");
}

// Pressed picture while held; leaving restores it and clicks nothing; a release on the
// button restores it and clicks.
TEST_F(WebControlTest, ImageButton_PressExitRelease)
{
    auto button = std::make_shared<Veltrix::Gleamnet::Web::ImageButton>();
    button->SetSource("ms-appx:///Assets/UI/normal.png");
    button->SetPressedSource("ms-appx:///Assets/UI/pressed.png");
    button->setSize({80, 80});
    Element::SetHorizontalAlignment(button.get(), Element::Start);
    Element::SetVerticalAlignment(button.get(), Element::Start);
    int clicks = 0;
    button->Click.connect([&clicks](Veltrix::Gleamnet::Web::ImageButton&) { ++clicks; });
    Show(button);

    Press(button.get(), {40, 40});
    EXPECT_EQ(button->ShownSource(), "ms-appx:///Assets/UI/pressed.png");
    MoveTo(button.get(), {300, 300});
    EXPECT_EQ(button->ShownSource(), "ms-appx:///Assets/UI/normal.png");
    Release(button.get(), {300, 300});
    EXPECT_EQ(clicks, 0);

    Press(button.get(), {40, 40});
    Release(button.get(), {40, 40});
    EXPECT_EQ(button->ShownSource(), "ms-appx:///Assets/UI/normal.png");
    EXPECT_EQ(clicks, 1);
}

// The login page: the callback address is caught before it loads and ends the login with
// its full address; closing it or the back key ends it with none; it leaves the screen.
TEST_F(WebControlTest, LoginPage_CallbackCaught_CloseAndBackGiveNone)
{
    using Veltrix::Gleamnet::Social::WebAuthenticationView;
    const std::string callback = "https://login.example.org/connect/login_success.html";
    struct Case {
        const char* name;
        std::function<void(WebAuthenticationView&, UiTests::FakePageWebView&)> act;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"callback",
         [&](WebAuthenticationView&, UiTests::FakePageWebView& view) { view.PageOpens(callback + "#access_token=tok-9&expires_in=60"); },
         callback + "#access_token=tok-9&expires_in=60"},
        {"close", [](WebAuthenticationView& page, UiTests::FakePageWebView&) { page.ClosePressed(); }, std::nullopt},
        {"back key", [](WebAuthenticationView&, UiTests::FakePageWebView&) { NavigationManager::HandleBackKey(); }, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loads->loaded.clear();
        auto fake = std::make_unique<UiTests::FakePageWebView>(Loads);
        auto* view = fake.get();
        std::vector<std::optional<std::string>> results;
        auto page = WebAuthenticationView::Open("https://login.example.org/v2.8/dialog/oauth?client_id=app", callback,
                                                [&results](std::optional<std::string> r) { results.push_back(std::move(r)); }, std::move(fake));
        ASSERT_TRUE(page);
        EXPECT_EQ(NavigationManager::RootPopup(), page.get());
        view->PageOpens("https://login.example.org/connect/login_successful_not.html");
        c.act(*page, *view);
        EXPECT_EQ(results, std::vector<std::optional<std::string>>{c.expected});
        EXPECT_EQ(NavigationManager::RootPopup(), nullptr);
        EXPECT_EQ(Loads->loaded, (Strings{"https://login.example.org/v2.8/dialog/oauth?client_id=app",
                                          "https://login.example.org/connect/login_successful_not.html"}));
    }
}

TEST_F(WebControlTest, LoginPage_WithoutWebViewFinishesAtOnce)
{
    std::vector<std::optional<std::string>> results;
    EXPECT_FALSE(Veltrix::Gleamnet::Social::WebAuthenticationView::Open(
        "https://login.example.org/", "https://login.example.org/cb", [&results](auto r) { results.push_back(r); }, nullptr));
    EXPECT_EQ(results, std::vector<std::optional<std::string>>{std::nullopt});
}

// The grid's promotion page in the window's frame, over a web view that loads nothing:
// the frame shows the page at the grid's address, a link holding "://vxurl" is opened
// outside the app (a refused app link included) and closes the page, any other link
// the page follows, and the close button and the back key go back to the page before.
class GridPageTest : public WebControlTest {
protected:
    void SetUp() override
    {
        WebControlTest::SetUp();
        Veltrix::XAML::IPageWebView::SetFactory([this] {
            auto view = std::make_unique<UiTests::FakePageWebView>(Loads);
            View = view.get();
            return view;
        });
        Veltrix::WinUtils::Launcher::SetOpener([this](const QUrl& url) {
            Launched.push_back(url.toString(QUrl::FullyEncoded).toStdString());
            return LaunchSucceeds;
        });
        std::ofstream(Runtime::StorageRoots::LocalFolder() / std::string(Veltrix::Gleamnet::Promo::GridHtml::GridButtonCacheHelper::GridButtonFileName))
            << TestSupport::PngBytes();
        Manager->InitGridViewData({{"grid", {{"fullScreenNewsHtmlUrl", "https://promo.example/page"}}}}, GridOrigin::Cached);
    }
    void TearDown() override
    {
        Veltrix::WinUtils::Launcher::SetOpener(nullptr);
        Veltrix::XAML::IPageWebView::SetFactory(nullptr);
        WebControlTest::TearDown();
    }

    Veltrix::Gleamnet::Promo::GridHtml::GridPage* ShownPage() const
    {
        return dynamic_cast<Veltrix::Gleamnet::Promo::GridHtml::GridPage*>(m_frame->CurrentPage());
    }
    // Opens the page and waits until the frame shows it.
    void Open()
    {
        ASSERT_TRUE(Controller->OpenGridPage());
        ASSERT_TRUE(WaitFor([this] { return ShownPage() != nullptr; }));
    }
    bool BackHome() { return WaitFor([this] { return dynamic_cast<HomePage*>(m_frame->CurrentPage()) != nullptr; }); }

    std::shared_ptr<Veltrix::Gleamnet::Promo::GridHtml::GridHtmlManager> Manager =
        std::make_shared<Veltrix::Gleamnet::Promo::GridHtml::GridHtmlManager>();
    std::shared_ptr<Veltrix::Gleamnet::Promo::GridHtml::GridHtmlController> Controller =
        std::make_shared<Veltrix::Gleamnet::Promo::GridHtml::GridHtmlController>(Manager);
    UiTests::FakePageWebView* View = nullptr;
    Strings Launched;
    bool LaunchSucceeds = true;
};

TEST_F(GridPageTest, OpensAtTheGridAddress_LinksStayInsideOrGoOutAndClose)
{
    Open();
    EXPECT_EQ(ShownPage()->Uri(), "https://promo.example/page");
    EXPECT_EQ(NavigationManager::PageStack().size(), 2u);
    UpdateLayout();
    SaveScreenshot("grid_page");

    // An ordinary link loads in the page.
    View->PageOpens("https://promo.example/more");
    EXPECT_EQ(Loads->loaded, (Strings{"https://promo.example/page", "https://promo.example/more"}));
    EXPECT_TRUE(Launched.empty());

    // An app link the web view refuses goes out and closes the page.
    View->PageOpens("vx-1234://vxurlpdp/?id=7");
    EXPECT_EQ(Launched, (Strings{"vx-1234://pdp/?id=7"}));
    EXPECT_EQ(Loads->unsupported, (Strings{"vx-1234://vxurlpdp/?id=7 (handled)"}));
    ASSERT_TRUE(BackHome());
    EXPECT_EQ(NavigationManager::PageStack().size(), 1u);

    // A web link marked for outside is not loaded; a launch the desktop refuses keeps the page.
    Open();
    LaunchSucceeds = false;
    View->PageOpens("https://vxurlstore.example/app");
    EXPECT_EQ(Launched.back(), "https://store.example/app");
    EXPECT_EQ(Loads->loaded.back(), "https://promo.example/page");
    QCoreApplication::processEvents();
    EXPECT_NE(ShownPage(), nullptr);
}

// Each link the promotion page asks to open: what opens, and what the log says at info
// level or above; a link that opens nothing says what was clicked (without its query) and why.
TEST_F(GridPageTest, Links_WhatOpensAndWhatIsLogged)
{
    struct Case {
        const char* link;
        bool launches;
        std::optional<std::string> loadedInside;
        const char* logged;   // a line at info level or above that holds this; "" for none of the kind
    };
    const std::vector<Case> cases{
        {"https://promo.example/more?page=2", false, "https://promo.example/more?page=2", ""},
        {"mailto:friend@example.org", false, std::nullopt,
         "INFO * -- #GridPage -- Link not opened: mailto:friend@example.org is no address a page loads, and it is not marked to open outside the app"},
        {"market://details?id=7&token=s3cret", false, std::nullopt,
         "INFO * -- #GridPage -- Link not opened: market://details is no address a page loads"},
        {"vx-1234://vxurlpdp/?id=7", true, std::nullopt, "INFO * -- #GridHtmlController -- Launching external URI vx-1234://pdp/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        // Given the page open and the log at info level
        const TestSupport::CapturedLog log(TestSupport::CapturedLog::Logger::LogLevel::INFO);
        Open();
        Launched.clear();
        const std::size_t loads = Loads->loaded.size();

        // When the page opens the link
        View->PageOpens(c.link);

        // Then it opens outside, inside or not at all, and the log says so
        EXPECT_EQ(!Launched.empty(), c.launches);
        EXPECT_EQ(Loads->loaded.size(), loads + (c.loadedInside ? 1 : 0));
        if (c.loadedInside)
            EXPECT_EQ(Loads->loaded.back(), *c.loadedInside);
        const std::string text = log.Text();
        EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
        if (*c.logged) {
            EXPECT_TRUE(HasLine(text, c.logged)) << text;
        } else {
            EXPECT_EQ(text.find("Link not opened"), std::string::npos) << text;
        }
        // (A launched link closes the page itself.)
        if (!c.launches)
            ShownPage()->CloseBtn_Click();
        ASSERT_TRUE(BackHome());
    }
}

// A link that left the news pop-up (which loads no page but its own) opens outside only in
// the app's external-link form; any other link opens nothing and the log says so.
TEST_F(GridPageTest, NewsPopupLinks_WhatOpensAndWhatIsLogged)
{
    using Veltrix::Gleamnet::Promo::PromoLink;
    struct Case {
        const char* link;
        std::optional<std::string> launched;
        bool desktopTakesIt;
        const char* logged;
    };
    const std::vector<Case> cases{
        {"https://shop.example/toy?session=s3cret", std::nullopt, true,
         "INFO * -- #News -- Link not opened: https://shop.example/toy is not marked to open outside the app (\"://vxurl\"), and the page loads no other page"},
        {"http://shop.example/toy", std::nullopt, true, "INFO * -- #News -- Link not opened: http://shop.example/toy is not marked"},
        {"https://vxurlshop.example/toy?session=s3cret", "https://shop.example/toy?session=s3cret", true, ""},
        {"vxurlhttp://shop.example/toy", "http://shop.example/toy", true, ""},
        {"https://vxurlshop.example/refused", "https://shop.example/refused", false,
         "WARN * -- #News -- Link refused, not opened: https://shop.example/refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        const TestSupport::CapturedLog log(TestSupport::CapturedLog::Logger::LogLevel::INFO);
        Launched.clear();
        LaunchSucceeds = c.desktopTakesIt;

        const bool opened = PromoLink::OpenOutside("News", c.link);

        EXPECT_EQ(opened, c.launched && c.desktopTakesIt);
        EXPECT_EQ(Launched, c.launched ? Strings{*c.launched} : Strings{});
        const std::string text = log.Text();
        EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
        if (*c.logged)
            EXPECT_TRUE(HasLine(text, c.logged)) << text;
        else
            EXPECT_EQ(TestSupport::LineWith(TestSupport::Lines(text), " -- #News -- "), -1) << text;
    }
}

TEST_F(GridPageTest, CloseButtonAndBackKeyGoBack_NoAddressOpensNothing)
{
    Open();
    ShownPage()->CloseBtn_Click();
    ASSERT_TRUE(BackHome());

    Open();
    NavigationManager::HandleBackKey();
    ASSERT_TRUE(BackHome());
    EXPECT_EQ(NavigationManager::PageStack().size(), 1u);

    // Closing when the page is not shown does nothing.
    Controller->ClosePage();
    QCoreApplication::processEvents();
    EXPECT_EQ(NavigationManager::PageStack().size(), 1u);

    Veltrix::Gleamnet::Promo::GridHtml::GridButtonCacheHelper::DeleteGridButton();
    Manager->InitGridViewData(nlohmann::json::object(), GridOrigin::Cached);
    EXPECT_FALSE(Controller->OpenGridPage());
    QCoreApplication::processEvents();
    EXPECT_EQ(ShownPage(), nullptr);
}

// When no web view can be made (the web engine's library does not load, or it was never
// set up), the page is not opened at all rather than shown empty with a spinning ring.
TEST_F(GridPageTest, WithoutWebView_PageIsNotOpened)
{
    Veltrix::XAML::IPageWebView::SetFactory(nullptr);
    ASSERT_FALSE(Runtime::Xaml::WebView::IsInitialized());
    EXPECT_FALSE(Controller->OpenGridPage());
    QCoreApplication::processEvents();
    EXPECT_EQ(ShownPage(), nullptr);
    EXPECT_EQ(NavigationManager::PageStack().size(), 1u);
}

// The owner may let go of the controller once the page is opening: the frame and then the
// page keep it, so the page's links and close button still work, and it goes with the page.
TEST_F(GridPageTest, ALetGoControllerServesItsPageUntilItCloses)
{
    using Veltrix::Gleamnet::Promo::GridHtml::GridHtmlController;
    std::weak_ptr<GridHtmlController> gone;
    const auto openAndLetGo = [&] {
        auto controller = std::make_shared<GridHtmlController>(Manager);
        gone = controller;
        ASSERT_TRUE(controller->OpenGridPage());
        controller.reset();
        ASSERT_TRUE(WaitFor([this] { return ShownPage() != nullptr; }));
    };

    ASSERT_NO_FATAL_FAILURE(openAndLetGo());
    View->PageOpens("https://vxurlstore.example/app");
    EXPECT_EQ(Launched, (Strings{"https://store.example/app"}));
    ASSERT_TRUE(BackHome());
    EXPECT_TRUE(WaitFor([&] { return gone.expired(); }));

    ASSERT_NO_FATAL_FAILURE(openAndLetGo());
    ShownPage()->CloseBtn_Click();
    ASSERT_TRUE(BackHome());
    EXPECT_TRUE(WaitFor([&] { return gone.expired(); }));
}

TEST(WebAuthenticationViewTest, IsCallback)
{
    using Veltrix::Gleamnet::Social::WebAuthenticationView;
    const std::string cb = "https://login.example.org/connect/done";
    const std::pair<const char*, bool> cases[] = {
        {"https://login.example.org/connect/done", true},
        {"https://LOGIN.example.org/connect/done?x=1#access_token=t", true},
        {"https://login.example.org/connect/done/more", true},
        {"https://login.example.org/connect/doneX", false},
        {"http://login.example.org/connect/done", false},
        {"https://login.example.org:8443/connect/done", false},
        {"https://evil.example/connect/done", false},
        {"https://login.example.org.evil.example/connect/done", false},
        {"https://login.example.org@evil.example/connect/done", false},
        {"https://evil.example/connect/done?next=https://login.example.org/connect/done", false},
        {"https://login.example.org/connect", false},
    };
    for (const auto& [uri, expected] : cases)
        EXPECT_EQ(WebAuthenticationView::IsCallback(uri, cb), expected) << uri;
}

} // namespace
