#include "Parlora/Veltrix/XAML/NewsPopup.h"
#include "Parlora/Veltrix/XAML/PageWebView.h"
#include "runtime/storage/StorageRoots.h"
#include "tests/support/FakeBackEnd.h"
#include "tests/support/UiTestFixture.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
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

constexpr int LoadTimeoutMs = 10000;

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
        return QTest::qWaitFor([&] { return Events.size() >= count; }, LoadTimeoutMs);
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

// The package's own pages come from the package folder and nowhere else.
TEST_F(PageWebViewTest, PackagePagesServedFromThePackageOnly)
{
    QTemporaryDir package;
    std::ofstream(package.filePath("page.html").toStdString()) << "<html><body>package page</body></html>";
    const auto previous = Runtime::StorageRoots::PackageFolder();
    Runtime::StorageRoots::SetPackageFolder(package.path().toStdString());
    auto view = std::make_unique<PageWebView>();
    Record(*view);
    Show(view->Element());

    view->Navigate("ms-appx-web:///page.html");
    ASSERT_TRUE(WaitForEvents(1)) << testing::PrintToString(Events);
    view->Navigate("ms-appx-web:///missing.html");
    ASSERT_TRUE(WaitForEvents(2)) << testing::PrintToString(Events);
    Runtime::StorageRoots::SetPackageFolder(previous);
    EXPECT_EQ(Events, (Strings{"loaded ms-appx-web:///page.html", "failed ms-appx-web:///missing.html"}));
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

    ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, LoadTimeoutMs)) << testing::PrintToString(Events);
    EXPECT_EQ(popup->ClickedUri(), Server.Url("/away"));
    Strings paths;
    for (const auto& request : Server.Requests())
        paths.push_back(request.Path);
    EXPECT_EQ(paths, Strings{"/news"});
    EXPECT_EQ(std::count(Events.begin(), Events.end(), "loaded " + Server.Url("/away")), 0);
}

} // namespace
} // namespace MediaTests
