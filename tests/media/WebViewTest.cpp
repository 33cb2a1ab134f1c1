#include "runtime/threading/UnhandledException.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/web/WebView.h"
#include "tests/support/FakeBackEnd.h"
#include "tests/support/UiTestFixture.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace MediaTests {
namespace {

using namespace Runtime::Xaml;
using namespace std::chrono_literals;

constexpr auto LoadTimeout = 10s;

QUrl ToUrl(const std::string& url) { return QUrl(QString::fromStdString(url)); }

// The web view fills the window and records its events as "<event> <address>".
class WebViewTest : public TestSupport::UiTestFixture {
protected:
    void SetUp() override
    {
        UiTestFixture::SetUp();
        View = std::make_shared<WebView>();
        View->NavigationStarting.connect([this](WebView&, WebViewNavigationStartingEventArgs& e) {
            Events.push_back("starting " + e.Uri.toString().toStdString());
            e.Cancel = e.Uri.path() == "/refused";
        });
        View->NavigationCompleted.connect([this](WebView&, const WebViewNavigationCompletedEventArgs& e) {
            Events.push_back((e.IsSuccess ? "completed " : "completed-failure ") + e.Uri.toString().toStdString());
        });
        View->NavigationFailed.connect([this](WebView&, const WebViewNavigationCompletedEventArgs& e) {
            Events.push_back("failed " + e.Uri.toString().toStdString());
        });
        View->UnsupportedUriSchemeIdentified.connect([this](WebView&, WebViewUnsupportedUriSchemeIdentifiedEventArgs& e) {
            Events.push_back("unsupported " + e.Uri.toString().toStdString());
            e.Handled = true;
        });
        View->ScriptNotify.connect([this](WebView&, const WebViewScriptNotifyEventArgs& e) {
            Events.push_back("notify " + e.Value.toStdString() + " from " + e.CallingUri.toString().toStdString());
        });
        Show(View);
    }
    void TearDown() override
    {
        View.reset();
        UiTestFixture::TearDown();
    }

    bool WaitForEvents(std::size_t count)
    {
        return QTest::qWaitFor([&] { return Events.size() >= count; }, static_cast<int>(LoadTimeout.count() * 1000));
    }

    TestSupport::FakeBackEnd Server;
    std::shared_ptr<WebView> View;
    std::vector<std::string> Events;
};

// A page of the fake back end loads offscreen and its script reaches ScriptNotify;
// a link to a path that NavigationStarting cancels is never requested.
TEST_F(WebViewTest, LoadsAPageNotifiesAndCancelsANavigation)
{
    const std::string page = R"(<html><body style="background:#3070c0">
        <a id="away" href="/refused">away</a>
        <script>window.addEventListener("load", () => window.external.notify("ready"));</script>
        </body></html>)";
    Server.On("GET", "/page").Reply({200, page, "text/html; charset=utf-8"});
    Server.On("GET", "/next").Reply({200, page, "text/html; charset=utf-8"});
    Server.On("GET", "/refused").Reply({200, "should not be asked for", "text/html"});
    const std::string url = Server.Url("/page");

    View->Navigate(ToUrl(url));
    ASSERT_TRUE(WaitForEvents(3)) << testing::PrintToString(Events);
    EXPECT_EQ(Events[0], "starting " + url);
    EXPECT_EQ(Events[1], "notify ready from " + url);
    EXPECT_EQ(Events[2], "completed " + url);

    // The cancelled navigation leaves the page as it was; the next one goes ahead.
    Events.clear();
    View->Navigate(ToUrl(Server.Url("/refused")));
    ASSERT_TRUE(WaitForEvents(1));
    const std::string next = Server.Url("/next");
    View->Navigate(ToUrl(next));
    ASSERT_TRUE(WaitForEvents(4)) << testing::PrintToString(Events);
    EXPECT_EQ(Events, (std::vector<std::string>{"starting " + Server.Url("/refused"), "starting " + next,
                                                "notify ready from " + next, "completed " + next}));
    for (const auto& request : Server.Requests())
        EXPECT_NE(request.Path, "/refused");
}

// Without the bridge no page reaches ScriptNotify, not even one that writes the bridge's
// console line itself.
TEST_F(WebViewTest, WithoutTheBridgeNoPageNotifies)
{
    View->RemovePageBridge();
    Server.On("GET", "/page").Reply({200, R"(<html><body><script>
        if (window.external && typeof window.external.notify === "function")
            window.external.notify("bridge");
        console.log("\u0001notify\u0001forged");
        </script></body></html>)", "text/html"});
    const std::string url = Server.Url("/page");
    View->Navigate(ToUrl(url));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Events.empty() && Events.back() == "completed " + url; },
                                static_cast<int>(LoadTimeout.count() * 1000)))
        << testing::PrintToString(Events);
    EXPECT_EQ(Events, (std::vector<std::string>{"starting " + url, "completed " + url}));
}

// Nothing listens at the address: NavigationFailed, then a failed NavigationCompleted.
TEST_F(WebViewTest, ARefusedConnectionFails)
{
    std::string url;
    {
        TestSupport::FakeBackEnd closed;
        url = closed.Url("/gone");
    }
    View->Navigate(ToUrl(url));
    ASSERT_TRUE(WaitForEvents(3)) << testing::PrintToString(Events);
    EXPECT_EQ(Events, (std::vector<std::string>{"starting " + url, "failed " + url, "completed-failure " + url}));
}

// Other schemes are never loaded, asked for by code or by the page.
TEST_F(WebViewTest, UnsupportedSchemesAreHandedToTheApp)
{
    for (const char* address : {"mailto:help@example.org", "file:///etc/hostname", "FILE:///etc/hostname"}) {
        Events.clear();
        View->Navigate(QUrl(address));
        EXPECT_EQ(Events, std::vector<std::string>{"unsupported " + QUrl(address).toString().toStdString()});
    }

    Events.clear();
    // A link the user clicks (the engine opens other schemes on a user's gesture only). The
    // page says when the pointer first reaches it: from then on a click there lands.
    Server.On("GET", "/store").Reply(
        {200, R"(<a href="store:apps/123" style="display:block;width:100%;height:600px">store</a>
            <script>document.addEventListener("mousemove", () => window.external.notify("pointer"), {once: true});</script>)",
         "text/html"});
    const std::string store = Server.Url("/store");
    View->Navigate(ToUrl(store));
    ASSERT_TRUE(WaitForEvents(2));
    // Qt drops a move to where the pointer already is: the moves take turns between two points.
    int moves = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        MoveTo(View.get(), {100.0, 100.0 + ++moves % 2});
        return std::find(Events.begin(), Events.end(), "notify pointer from " + store) != Events.end();
    }, static_cast<int>(LoadTimeout.count() * 1000))) << testing::PrintToString(Events);
    Click(View.get(), {100, 100});
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return std::find(Events.begin(), Events.end(), "unsupported store:apps/123") != Events.end();
    }, 10000)) << testing::PrintToString(Events);
}

TEST_F(WebViewTest, AThrowingHandlerReachesTheUnhandledEntryOnce)
{
    int unhandled = 0;
    const auto previous = Runtime::SetUnhandledExceptionHandler([&](std::exception_ptr) { ++unhandled; });
    View->UnsupportedUriSchemeIdentified.connect(
        [](WebView&, WebViewUnsupportedUriSchemeIdentifiedEventArgs&) { throw std::runtime_error("handler failed"); });
    View->Navigate(QUrl("mailto:help@example.org"));
    Runtime::SetUnhandledExceptionHandler(previous);
    EXPECT_EQ(unhandled, 1);
}

// The engine starts with the first view, in a program whose application object came
// before it, without a warning from Qt about how it was set up: this program run again
// with one page loaded, its stderr read.
TEST(WebViewEngineStart, QtSaysNothingAboutTheSetUp)
{
    QProcess run;
    run.setProcessChannelMode(QProcess::SeparateChannels);
    // The run is the one test named, not a shard of this program's.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    environment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    run.setProcessEnvironment(environment);
    run.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=WebViewTest.ARefusedConnectionFails"});
    ASSERT_TRUE(run.waitForFinished(static_cast<int>(std::chrono::milliseconds(60s).count())));
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardOutput().toStdString();
    const std::string errors = run.readAllStandardError().toStdString();
    // Qt's words for an engine set up late (the other lines, Qt's own, are not about the set-up).
    for (const char* warning : {"initialized from a plugin", "may fail in the future", "must be set before", "AA_ShareOpenGLContexts"})
        EXPECT_EQ(errors.find(warning), std::string::npos) << errors;
}

} // namespace
} // namespace MediaTests
