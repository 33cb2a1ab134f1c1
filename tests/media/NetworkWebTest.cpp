// The network library's web pages through the real web view, offscreen: the web page
// control loading a served page, and the social login's page, whose redirect to the
// callback address is caught before it loads.

#include "network/Social/FacebookSession.h"
#include "network/Social/WebViewAuthenticationBroker.h"
#include "network/Promo/News/NewsController.h"
#include "network/Promo/News/NewsManager.h"
#include "network/Promo/News/NewsPage.h"
#include "network/Web/WebViewControl.h"
#include "Parlora/Veltrix/XAML/IPageWebView.h"
#include "platform/Core/ServiceSettings.h"
#include "platform/Navigation/Frame.h"
#include "platform/Navigation/NavigationManager.h"
#include "platform/WinUtils/DeviceManager.h"
#include "platform/WinUtils/Launcher.h"
#include "platform/WinUtils/Log/FileLogger.h"
#include "platform/WinUtils/WinRTDeviceManager.h"
#include "runtime/settings/SettingsStore.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/storage/StorageRoots.h"
#include "runtime/xaml/ProgressRing.h"
#include "runtime/xaml/Grid.h"
#include "tests/support/FakeBackEnd.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/UiTestFixture.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>

namespace MediaTests {
namespace {

using Veltrix::Navigation::NavigationManager;
namespace fs = std::filesystem;

// Upper bound, in milliseconds, on each wait for a page load, popup or login answer.
constexpr int LoadTimeoutMs = 10000;

// Registers itself with NavigationManager on construction; the news test sees the news page close
// when this type comes back as the frame's current page.
class HomePage : public Runtime::Xaml::Grid {
public:
    HomePage() { NavigationManager::RegisterPage(this, this); }
};

// This program's markup, a private app data folder and a first page to show modal views on.
class NetworkWebTest : public TestSupport::UiTestFixture {
protected:
    // Copies the built Veltrix.Gleamnet folder into a temporary package folder and points the
    // package and app data roots at temporary folders, so pages read this program's markup and
    // tests write nothing elsewhere.
    void SetUp() override
    {
        UiTestFixture::SetUp();
        const fs::path package = m_folder.filePath("package").toStdString();
        fs::create_directories(package);
        const fs::path built = QCoreApplication::applicationDirPath().toStdString();
        fs::copy(built / "Veltrix.Gleamnet", package / "Veltrix.Gleamnet", fs::copy_options::recursive);
        // The pages' close button, when the generated pictures are built.
        if (fs::exists(built / "Assets/UI/close_button.png")) {
            fs::create_directories(package / "Assets/UI");
            fs::copy_file(built / "Assets/UI/close_button.png", package / "Assets/UI/close_button.png");
        }
        // The previous package root is kept so TearDown can put it back for later tests.
        m_previousPackage = Runtime::StorageRoots::PackageFolder();
        Runtime::StorageRoots::SetPackageFolder(package);
        Runtime::StorageRoots::SetAppDataFolder(m_folder.filePath("data").toStdString());
        // Clears navigation state left by an earlier test before the frame is shown and moved to
        // the home page.
        NavigationManager::Reset();
        Show(m_frame);
        m_frame->Navigate(Veltrix::Navigation::PageType::Of<HomePage>());
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order: navigation, then the data root, then the package root.
        NavigationManager::Reset();
        Runtime::StorageRoots::SetAppDataFolder({});
        Runtime::StorageRoots::SetPackageFolder(m_previousPackage);
        UiTestFixture::TearDown();
    }

    QTemporaryDir m_folder;
    fs::path m_previousPackage;
    std::shared_ptr<Veltrix::Navigation::Frame> m_frame = std::make_shared<Veltrix::Navigation::Frame>();
    // Fake HTTP server; each test declares the replies it serves and reads back the requests it
    // received.
    TestSupport::FakeBackEnd Server;
};

TEST_F(NetworkWebTest, WebControl_LoadsAServedPage)
{
    Server.On("GET", "/promo").Reply({200, "<html><body style='background:#c03070'>promo</body></html>", "text/html"});
    auto control = std::make_shared<Veltrix::Gleamnet::Web::WebViewControl>();
    ASSERT_TRUE(control->WebView());
    std::vector<std::pair<std::string, bool>> completed;
    control->NavigationCompleted.connect([&completed](const std::string& uri, bool ok) { completed.emplace_back(uri, ok); });
    Show(control);
    control->WebView()->Navigate(Server.Url("/promo"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !completed.empty(); }, LoadTimeoutMs));
    // Exactly one completion, for the served address, marked as successful.
    EXPECT_EQ(completed, (std::vector<std::pair<std::string, bool>>{{Server.Url("/promo"), true}}));
    EXPECT_FALSE(control->ProgressRing()->IsActive());
}

// Reports the network as up and no app as installed; the news test makes it the current device
// manager.
class OnlineDevice final : public Veltrix::WinUtils::WinRTDeviceManager {
public:
    bool IsNetworkAvaliable() override { return true; }
    bool IsAppInstalled(const std::string&) override { return false; }
};

// The news item's page through the real frame and web view: the frame shows the served
// page and the item counts as shown; a link inside the page loads there; a link marked
// for outside opens in the desktop's handler and closes the page, and the closed page
// sends its close notification with the timings.
TEST_F(NetworkWebTest, NewsPage_ShownInTheFrame_LinkOutClosesItAndReportsTheClose)
{
    using Veltrix::Gleamnet::Promo::News::NewsManager;
    using Veltrix::Gleamnet::Promo::News::NewsPage;
    // The address the served pages finally move to; the fake server does not serve it.
    const std::string outside = "https://vxurlstore.example/app?id=7";
    Server.On("GET", "/news").Reply({200, "<html><body style='background:#3060c0;color:white;font:40px sans-serif'>"
                                          "<p>News of the day</p><a id='l' href='/news2'>more</a>"
                                          "<script>setTimeout(function(){document.getElementById('l').click();},1500)</script></body></html>",
                                     "text/html"});
    // The second page sets its location to the outside address 100 ms after loading.
    Server.On("GET", "/news2").Reply({200, "<html><body><script>setTimeout(function(){location.href='" + outside + "';},100)</script></body></html>",
                                      "text/html"});
    Server.On("GET", "/closed").Reply({200});
    // The local folder must exist before the settings file inside it is opened and made current.
    std::filesystem::create_directories(Runtime::StorageRoots::LocalFolder());
    Runtime::SettingsStore::SetCurrent(Runtime::SettingsStore::Open(Runtime::StorageRoots::SettingsFile()));
    Veltrix::WinUtils::DeviceManager::SetCurrent(std::make_shared<OnlineDevice>());
    std::vector<std::string> launched;
    // Records each address handed to the desktop's handler instead of opening it, and reports
    // success.
    Veltrix::WinUtils::Launcher::SetOpener([&launched](const QUrl& url) {
        launched.push_back(url.toString(QUrl::FullyEncoded).toStdString());
        return true;
    });

    auto manager = std::make_shared<NewsManager>();
    // One news item whose page and close addresses point at the fake server, with timestamp 77;
    // the manager must report it ready before the controller opens it.
    manager->InitNewsData({{"news",
                            {{"fullScreenNewsHtmlUrl", Server.Url("/news")}, {"timestamp", 77},
                             {"advertisedAppIdForClient", "other-app"}, {"closeUrl", Server.Url("/closed")}}}},
                          std::chrono::system_clock::now(), true);
    ASSERT_TRUE(manager->IsNewsReady());
    auto controller = std::make_shared<Veltrix::Gleamnet::Promo::News::NewsController>(manager);
    ASSERT_TRUE(controller->OpenNewsPage());
    ASSERT_TRUE(QTest::qWaitFor([&] { return dynamic_cast<NewsPage*>(m_frame->CurrentPage()) != nullptr; }, LoadTimeoutMs));
    EXPECT_EQ(NewsManager::LastShownTimestamp(), 77);
    auto* page = dynamic_cast<NewsPage*>(m_frame->CurrentPage());
    // The page counts as loaded once its web control's ring stops, and the 200 ms wait lets it
    // draw before the screenshot.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->WebControl().ProgressRing()->IsActive(); }, LoadTimeoutMs));
    QTest::qWait(200);
    SaveScreenshot("news_page");

    // The first page's script clicks its link after 1.5 s, and the second page leaves for the
    // outside address 100 ms later, so the frame returning to HomePage shows that the news page
    // closed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dynamic_cast<HomePage*>(m_frame->CurrentPage()) != nullptr; }, LoadTimeoutMs));
    EXPECT_EQ(launched, (std::vector<std::string>{"https://store.example/app?id=7"}));
    EXPECT_EQ(NavigationManager::PageStack().size(), 1u);
    const auto paths = [this] {
        std::vector<std::string> seen;   // the browser may also ask for an icon
        for (const auto& request : Server.Requests())
            if (request.Path != "/favicon.ico")
                seen.push_back(request.Path);
        return seen;
    };
    // The close notification can reach the server after the frame has gone back, so the test waits
    // for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return paths().size() >= 3; }, LoadTimeoutMs));
    EXPECT_EQ(paths(), (std::vector<std::string>{"/news", "/news2", "/closed"}));
    // The last request, the close notification, carries a dtClose parameter.
    EXPECT_NE(Server.Requests().back().RawQuery.find("dtClose="), std::string::npos);
    EXPECT_FALSE(manager->IsNewsReady());

    Veltrix::WinUtils::Launcher::SetOpener(nullptr);
    Veltrix::WinUtils::DeviceManager::SetCurrent(nullptr);
    Runtime::SettingsStore::SetCurrent(nullptr);
}

// The login page answers with a redirect to the callback address carrying the token: the
// page never loads it, the token is stored in a file only the user can read, and no log
// line holds it.
TEST_F(NetworkWebTest, SocialLogin_RedirectToCallbackCaughtAndTokenStored)
{
    using Veltrix::WinUtils::Log::FileLogger;
    using Veltrix::WinUtils::Log::Logger;
    const std::string loginBase = Server.Url("");
    const std::string callback = loginBase + "/connect/login_success.html";
    // The login dialog answers with a redirect whose fragment holds the token.
    Server.On("GET", "/v2.8/dialog/oauth")
        .Reply(TestSupport::FakeReply(302).WithHeader("Location", callback + "#access_token=tok-secret-42&expires_in=3600"));
    Server.On("GET", "/connect/login_success.html").Reply({200, "must not be asked for", "text/html"});
    // The session's login address comes from this environment variable, set to the fake server
    // while the object is in scope.
    const std::string keyName = Veltrix::Core::ServiceSettings::EnvironmentName(Veltrix::Gleamnet::Social::FacebookSession::LoginUrlKey);
    TestSupport::ScopedEnvironment environment(keyName, loginBase);
    const auto savedLevel = Logger::Level();
    const std::string savedPath = FileLogger::LogPath();
    FileLogger::SetLogPath((Runtime::StorageRoots::LocalFolder() / FileLogger::FileName).string());
    Logger::SetLevel(Logger::LogLevel::VERBOSE);
    // Verbose logging into a freshly cleared file captures every line written during the login.
    FileLogger::Clear();

    Veltrix::Gleamnet::Social::FacebookSession session;
    session.SetAppId("app-7");
    session.SetBroker(std::make_shared<Veltrix::Gleamnet::Social::WebViewAuthenticationBroker>());
    // Login blocks until it is answered, so it runs on another thread while qWaitFor keeps the
    // main thread's event loop running for the web view.
    auto login = std::async(std::launch::async, [&session] { return session.Login({"public_profile"}); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return login.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, LoadTimeoutMs));
    const auto result = login.get();
    // The log is read, and logging and the environment are restored, before the first ASSERT below
    // can end the test early.
    const std::string log = FileLogger::ReadLog();
    Logger::SetLevel(savedLevel);
    FileLogger::Stop();
    FileLogger::SetLogPath(savedPath);
    environment.Restore();

    EXPECT_TRUE(result.Succeeded) << result.Error.Message;
    EXPECT_TRUE(session.IsLoggedIn());
    struct stat info {};
    ASSERT_EQ(::stat(Veltrix::Gleamnet::Social::FacebookSession::TokenFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600);
    for (const auto& request : Server.Requests())
        EXPECT_NE(request.Path, "/connect/login_success.html");
    EXPECT_EQ(NavigationManager::RootPopup(), nullptr);
    // A navigation line in the log shows that logging was active, so the token's absence from the
    // log means something.
    EXPECT_NE(log.find("Navigation starting"), std::string::npos) << log;
    EXPECT_EQ(log.find("tok-secret-42"), std::string::npos) << log;
}

// The app closing while the login page is still shown answers the waiting thread with
// no login: a pool thread left waiting would keep the app from ending.
TEST_F(NetworkWebTest, SocialLogin_AppClosingAnswersTheWaitingThread)
{
    Server.On("GET", "/login").Reply({200, "<html><body>log in</body></html>", "text/html"});
    Veltrix::Gleamnet::Social::WebViewAuthenticationBroker broker;
    // Authenticate blocks until answered, so it runs on a worker thread; the popup appearing shows
    // that the page is up.
    auto login = std::async(std::launch::async, [&] { return broker.Authenticate(Server.Url("/login"), Server.Url("/callback")); });
    ASSERT_TRUE(QTest::qWaitFor([] { return NavigationManager::RootPopup() != nullptr; }, LoadTimeoutMs));

    NavigationManager::ApplicationClosing();

    const bool answered = QTest::qWaitFor([&] { return login.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 2000);
    EXPECT_TRUE(answered);
    // Otherwise the popup is hidden directly before get below waits for the answer.
    if (!answered)
        NavigationManager::HideModalUserControl(NavigationManager::RootPopup(), true);
    EXPECT_EQ(login.get(), std::nullopt);
    EXPECT_EQ(NavigationManager::RootPopup(), nullptr);
}

} // namespace
} // namespace MediaTests
