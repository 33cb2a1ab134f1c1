#include "Parlora/Veltrix/XAML/NewsPopup.h"
#include "Parlora/Veltrix/XAML/PageWebView.h"
#include "runtime/storage/StorageRoots.h"
#include "tests/support/FakeBackEnd.h"
#include "tests/support/UiTestFixture.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace MediaTests {
namespace {

using Veltrix::XAML::NewsPopup;
using Veltrix::XAML::PageWebView;
using Strings = std::vector<std::string>;

constexpr int PageLoadTimeoutMs = 10000;

// The pages' web view, offscreen, recording "<event> <address>".
class PageWebViewTest : public TestSupport::UiTestFixture {
protected:
    void Record(Veltrix::XAML::IPageWebView& view)
    {
        view.NavigationCompleted.connect([this](const std::string& uri, bool ok) { Events.push_back((ok ? "loaded " : "failed ") + uri); });
        view.UnsupportedUriSchemeIdentified.connect([this](const std::string& uri, bool&) { Events.push_back("refused " + uri); });
    }
    bool WaitForEvents(std::size_t count)
    {
        return QTest::qWaitFor([&] { return Events.size() >= count; }, PageLoadTimeoutMs);
    }

    TestSupport::FakeBackEnd Server;
    Strings Events;
};

// An http page loads; a local file is refused before anything loads, and reported.
TEST_F(PageWebViewTest, AllowedAddressLoads_OtherIsRefusedAndReported)
{
    auto view = std::make_unique<PageWebView>();
    Record(*view);
    Show(view->Element());
    Server.On("GET", "/page").Reply(
        {200, "<html><body style='background:#3070c0;color:white;font:40px sans-serif'>A served page</body></html>", "text/html"});
    const std::string page = Server.Url("/page");

    view->Navigate(page);
    ASSERT_TRUE(WaitForEvents(1)) << testing::PrintToString(Events);
    QTest::qWait(500);   // the first frame of the page
    SaveScreenshot("page_web_view");
    view->Navigate("file:///etc/hostname");
    view->Navigate("data:text/html,<p>inline</p>");
    EXPECT_EQ(Events, (Strings{"loaded " + page, "refused file:///etc/hostname", "refused data:text/html,<p>inline</p>"}));
}

// The package's own pages come from the package folder and nowhere else: a way out of it
// (a parent step, plain or encoded, a doubled slash, a link that points outside) fails
// like a missing file.
TEST_F(PageWebViewTest, PackagePagesServedFromThePackageOnly)
{
    QTemporaryDir root;
    const std::filesystem::path outside = root.path().toStdString();
    const std::filesystem::path package = outside / "package";
    std::filesystem::create_directories(package);
    std::ofstream(package / "page.html") << "<html><body>package page</body></html>";
    std::ofstream(outside / "secret.html") << "<html><body>secret</body></html>";
    std::filesystem::create_directory_symlink(outside, package / "up");
    const auto previous = Runtime::StorageRoots::PackageFolder();
    Runtime::StorageRoots::SetPackageFolder(package);
    auto view = std::make_unique<PageWebView>();
    Record(*view);
    Show(view->Element());

    const Strings addresses{"ms-appx-web:///page.html",
                            "ms-appx-web:///missing.html",
                            "ms-appx-web:///../secret.html",
                            "ms-appx-web:///%2E%2E%2Fsecret.html",
                            "ms-appx-web:////" + (outside / "secret.html").string().substr(1),
                            "ms-appx-web:///up/secret.html"};
    Strings outcomes;   // the first word of each address's event
    for (const auto& address : addresses) {
        view->Navigate(address);
        ASSERT_TRUE(WaitForEvents(outcomes.size() + 1)) << address << testing::PrintToString(Events);
        outcomes.push_back(Events.back().substr(0, Events.back().find(' ')));
    }
    Runtime::StorageRoots::SetPackageFolder(previous);
    EXPECT_EQ(outcomes, (Strings{"loaded", "failed", "failed", "failed", "failed", "failed"})) << testing::PrintToString(Events);
}

// The news page through the real view: the news address loads without the script bridge,
// and the page's move to another address is not loaded but closes the popup and is
// reported.
TEST_F(PageWebViewTest, News_PageLeavingItsAddressClosesAndReportsIt)
{
    Server.On("GET", "/news").Reply({200, R"(<html><body>news
        <script>window.addEventListener("load", () => {
            location.href = window.external && typeof window.external.notify === "function" ? "/bridge" : "/away";
        });</script></body></html>)", "text/html"});
    Server.On("GET", "/away").Reply({200, "should not be asked for", "text/html"});
    auto webView = std::make_unique<PageWebView>();
    Record(*webView);
    const std::string news = Server.Url("/news");
    auto popup = std::make_shared<NewsPopup>(news, std::move(webView));
    bool finished = false;
    popup->Finished.connect([&finished] { finished = true; });
    Show(popup);

    ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, PageLoadTimeoutMs)) << testing::PrintToString(Events);
    EXPECT_EQ(popup->ClickedUri(), Server.Url("/away"));
    Strings paths;
    for (const auto& request : Server.Requests())
        paths.push_back(request.Path);
    EXPECT_EQ(paths, Strings{"/news"});
    EXPECT_EQ(std::count(Events.begin(), Events.end(), "loaded " + Server.Url("/away")), 0);
}

} // namespace
} // namespace MediaTests
