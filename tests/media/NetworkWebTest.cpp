// The network library's web pages through the real web view, offscreen: the web page
// control loading a served page, and the social login's page, whose redirect to the
// callback address is caught before it loads.

#include "network/Social/FacebookSession.h"
#include "network/Social/WebViewAuthenticationBroker.h"
#include "network/Web/WebViewControl.h"
#include "Parlora/Veltrix/XAML/IPageWebView.h"
#include "platform/Core/ServiceSettings.h"
#include "platform/Navigation/Frame.h"
#include "platform/Navigation/NavigationManager.h"
#include "platform/WinUtils/Log/FileLogger.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/storage/StorageRoots.h"
#include "runtime/xaml/ProgressRing.h"
#include "runtime/xaml/Grid.h"
#include "tests/support/FakeBackEnd.h"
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

constexpr int LoadTimeoutMs = 10000;

class HomePage : public Runtime::Xaml::Grid {
public:
    HomePage() { NavigationManager::RegisterPage(this, this); }
};

// This program's markup, a private app data folder and a first page to show modal views on.
class NetworkWebTest : public TestSupport::UiTestFixture {
protected:
    void SetUp() override
    {
        UiTestFixture::SetUp();
        const fs::path package = m_folder.filePath("package").toStdString();
        fs::create_directories(package);
        fs::copy(fs::path(QCoreApplication::applicationDirPath().toStdString()) / "Veltrix.Gleamnet", package / "Veltrix.Gleamnet",
                 fs::copy_options::recursive);
        m_previousPackage = Runtime::StorageRoots::PackageFolder();
        Runtime::StorageRoots::SetPackageFolder(package);
        Runtime::StorageRoots::SetAppDataFolder(m_folder.filePath("data").toStdString());
        NavigationManager::Reset();
        Show(m_frame);
        m_frame->Navigate(Veltrix::Navigation::PageType::Of<HomePage>());
    }
    void TearDown() override
    {
        NavigationManager::Reset();
        Runtime::StorageRoots::SetAppDataFolder({});
        Runtime::StorageRoots::SetPackageFolder(m_previousPackage);
        UiTestFixture::TearDown();
    }

    QTemporaryDir m_folder;
    fs::path m_previousPackage;
    std::shared_ptr<Veltrix::Navigation::Frame> m_frame = std::make_shared<Veltrix::Navigation::Frame>();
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
    EXPECT_EQ(completed, (std::vector<std::pair<std::string, bool>>{{Server.Url("/promo"), true}}));
    EXPECT_FALSE(control->ProgressRing()->IsActive());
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
    Server.On("GET", "/v2.8/dialog/oauth")
        .Reply(TestSupport::FakeReply(302).WithHeader("Location", callback + "#access_token=tok-secret-42&expires_in=3600"));
    Server.On("GET", "/connect/login_success.html").Reply({200, "must not be asked for", "text/html"});
    const std::string keyName = Veltrix::Core::ServiceSettings::EnvironmentName(Veltrix::Gleamnet::Social::FacebookSession::LoginUrlKey);
    setenv(keyName.c_str(), loginBase.c_str(), 1);
    const auto savedLevel = Logger::Level();
    const std::string savedPath = FileLogger::LogPath();
    FileLogger::SetLogPath((Runtime::StorageRoots::LocalFolder() / FileLogger::FileName).string());
    Logger::SetLevel(Logger::LogLevel::VERBOSE);
    FileLogger::Clear();

    Veltrix::Gleamnet::Social::FacebookSession session;
    session.SetAppId("app-7");
    session.SetBroker(std::make_shared<Veltrix::Gleamnet::Social::WebViewAuthenticationBroker>());
    auto login = std::async(std::launch::async, [&session] { return session.Login({"public_profile"}); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return login.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, LoadTimeoutMs));
    const auto result = login.get();
    const std::string log = FileLogger::ReadLog();
    Logger::SetLevel(savedLevel);
    FileLogger::Stop();
    FileLogger::SetLogPath(savedPath);
    unsetenv(keyName.c_str());

    EXPECT_TRUE(result.Succeeded) << result.Error.Message;
    EXPECT_TRUE(session.IsLoggedIn());
    struct stat info {};
    ASSERT_EQ(::stat(Veltrix::Gleamnet::Social::FacebookSession::TokenFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600);
    for (const auto& request : Server.Requests())
        EXPECT_NE(request.Path, "/connect/login_success.html");
    EXPECT_EQ(NavigationManager::RootPopup(), nullptr);
    EXPECT_NE(log.find("Navigation starting"), std::string::npos) << log;
    EXPECT_EQ(log.find("tok-secret-42"), std::string::npos) << log;
}

// The app closing while the login page is still shown answers the waiting thread with
// no login: a pool thread left waiting would keep the app from ending.
TEST_F(NetworkWebTest, SocialLogin_AppClosingAnswersTheWaitingThread)
{
    Server.On("GET", "/login").Reply({200, "<html><body>log in</body></html>", "text/html"});
    Veltrix::Gleamnet::Social::WebViewAuthenticationBroker broker;
    auto login = std::async(std::launch::async, [&] { return broker.Authenticate(Server.Url("/login"), Server.Url("/callback")); });
    ASSERT_TRUE(QTest::qWaitFor([] { return NavigationManager::RootPopup() != nullptr; }, LoadTimeoutMs));

    NavigationManager::ApplicationClosing();

    const bool answered = QTest::qWaitFor([&] { return login.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 2000);
    EXPECT_TRUE(answered);
    if (!answered)
        NavigationManager::HideModalUserControl(NavigationManager::RootPopup(), true);
    EXPECT_EQ(login.get(), std::nullopt);
    EXPECT_EQ(NavigationManager::RootPopup(), nullptr);
}

} // namespace
} // namespace MediaTests
