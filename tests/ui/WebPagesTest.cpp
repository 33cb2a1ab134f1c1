#include "DialogTestFixture.h"
#include "ScreenshotLook.h"
#include "FakePageWebView.h"

#include "Parlora/Veltrix/XAML/NewsControl.h"
#include "Parlora/Veltrix/XAML/NewsPopup.h"
#include "Parlora/Veltrix/XAML/WebPage.h"
#include "platform/Navigation/NavigationManager.h"
#include "platform/Parlora/Localization/LocalizationManager.h"
#include "platform/Utils/FrameworkElementExtensions.h"
#include "platform/WinUtils/DeviceManager.h"
#include "platform/WinUtils/WinRTDeviceManager.h"
#include "runtime/xaml/Window.h"
#include "tests/support/Legibility.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace UiTests {
namespace {

using namespace std::chrono_literals;
using Veltrix::Navigation::NavigationManager;
using Veltrix::XAML::IPageWebView;
using Veltrix::XAML::NewsControl;
using Veltrix::XAML::NewsPopup;
using Veltrix::XAML::WebPage;
using Strings = std::vector<std::string>;

constexpr const char* News = "https://news.example/today";

// A device whose network status the test sets.
class SwitchableNetwork final : public Veltrix::WinUtils::WinRTDeviceManager {
public:
    bool IsNetworkAvaliable() override { return online; }
    bool online = true;
};

class WebPagesTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        Veltrix::WinUtils::DeviceManager::SetCurrent(m_network);
        IPageWebView::SetFactory([this] {
            auto view = std::make_unique<FakePageWebView>(m_web);
            m_view = view.get();
            return view;
        });
    }
    void TearDown() override
    {
        IPageWebView::SetFactory(nullptr);
        Veltrix::WinUtils::DeviceManager::SetCurrent(nullptr);
        DialogTest::TearDown();
    }

    // Shows the news page as the app does; `m_closed` is set once it has closed.
    QCoro::Task<> ShowNews(NewsControl& news)
    {
        co_await news.ShowAsPopupAsync();
        m_closed = true;
    }
    NewsPopup* NewsOnScreen() { return dynamic_cast<NewsPopup*>(NavigationManager::RootPopup()); }

    std::shared_ptr<SwitchableNetwork> m_network = std::make_shared<SwitchableNetwork>();
    std::shared_ptr<FakePageWebView::Record> m_web = std::make_shared<FakePageWebView::Record>();
    FakePageWebView* m_view = nullptr;
    bool m_closed = false;
};

// The news address loads, also when the page reloads it; the first link the user
// follows is not loaded: the page closes and reports it.
TEST_F(WebPagesTest, News_LinkClosesThePageAndIsReported)
{
    NewsControl news(News);
    auto task = ShowNews(news);
    Settle(300ms);
    ASSERT_NE(NewsOnScreen(), nullptr);
    m_view->PageOpens(std::string(News) + "/");
    EXPECT_EQ(m_web->loaded, (Strings{News, std::string(News) + "/"}));

    m_view->PageOpens("https://shop.example/toy");
    m_view->PageOpens("https://shop.example/second");   // the page's next try changes nothing
    Settle(300ms);
    EXPECT_TRUE(m_closed);
    EXPECT_EQ(m_web->loaded.size(), 2U);
    EXPECT_EQ(news.ClickedUri(), "https://shop.example/toy");
}

TEST_F(WebPagesTest, News_StoreOrMailLinkClosesAndIsReportedHandled)
{
    NewsControl news(News);
    auto task = ShowNews(news);
    Settle(300ms);
    m_view->PageOpens("mailto:friend@example.org");
    Settle(300ms);
    EXPECT_TRUE(m_closed);
    EXPECT_EQ(news.ClickedUri(), "mailto:friend@example.org");
    EXPECT_EQ(m_web->unsupported, Strings{"mailto:friend@example.org (handled)"});
}

// A news address the view will not load (a store or mail link) is reported like a link
// the page opened, although the view refuses it before the popup is on screen.
TEST_F(WebPagesTest, News_AddressTheViewRefusesClosesAndIsReported)
{
    NewsControl news("mailto:news@example.org");
    auto task = ShowNews(news);
    Settle(300ms);
    Settle(300ms);
    EXPECT_TRUE(m_closed);
    EXPECT_EQ(news.ClickedUri(), "mailto:news@example.org");
    EXPECT_EQ(NewsOnScreen(), nullptr);
}

TEST_F(WebPagesTest, News_CloseButtonOrBackKeyReportNoLink)
{
    NewsControl news(News);
    auto task = ShowNews(news);
    Settle(300ms);
    NewsOnScreen()->ClosePressed();
    Settle(300ms);
    EXPECT_TRUE(m_closed);
    EXPECT_FALSE(news.ClickedUri());

    m_closed = false;
    auto again = ShowNews(news);
    Settle(300ms);
    AppWindow().RequestBack();
    Settle(300ms);
    EXPECT_TRUE(m_closed);
    EXPECT_FALSE(news.ClickedUri());
}

// Without a web engine the page still opens (empty) and closes.
TEST_F(WebPagesTest, News_WithoutAWebViewStillCloses)
{
    IPageWebView::SetFactory([] { return std::unique_ptr<IPageWebView>(); });
    NewsControl news(News);
    auto task = ShowNews(news);
    Settle(300ms);
    ASSERT_NE(NewsOnScreen(), nullptr);
    NewsOnScreen()->ClosePressed();
    Settle(300ms);
    EXPECT_TRUE(m_closed);
}

TEST_F(WebPagesTest, WebPage_TitleAddressAndNoConnectionNotice)
{
    auto page = std::make_shared<WebPage>();
    EXPECT_EQ(page->Title(), "[Popup]");
    page->SetTitle("Shop");
    EXPECT_EQ(page->Title(), "Shop");
    EXPECT_FALSE(page->IsWarningShown());

    m_web->failLoads = true;
    page->SetUri("https://shop.example/");
    EXPECT_TRUE(page->IsWarningShown());
    m_web->failLoads = false;
    m_view->PageOpens("https://shop.example/retry");
    EXPECT_FALSE(page->IsWarningShown());

    page->SetUri("file:///etc/passwd");
    EXPECT_EQ(m_web->unsupported, Strings{"file:///etc/passwd"});
    EXPECT_EQ(m_web->loaded, (Strings{"https://shop.example/", "https://shop.example/retry"}));

    bool finished = false;
    page->Finished.connect([&finished] { finished = true; });
    page->ClosePressed();
    EXPECT_TRUE(finished);

    IPageWebView::SetFactory([] { return std::unique_ptr<IPageWebView>(); });
    EXPECT_TRUE(WebPage().IsWarningShown());
}

// A page that fails to load says it could not be loaded while the device is online (a
// host that does not resolve, a server that is down), and that there is no connection
// only when there is none.
TEST_F(WebPagesTest, WebPage_FailedLoadSaysWhyByTheNetworksState)
{
    using Veltrix::Parlora::Localization::LocalizationManager;
    const ScreenshotLook look(Package());   // the app's string tables
    ASSERT_NE(LocalizationManager::PageNotLoaded(), LocalizationManager::NoInternetConnection());
    auto page = std::make_shared<WebPage>();
    m_web->failLoads = true;
    for (const bool online : {true, false, true}) {
        SCOPED_TRACE(online ? "online" : "offline");
        m_network->online = online;
        page->SetUri("https://no-such-host.example/");
        EXPECT_TRUE(page->IsWarningShown());
        EXPECT_EQ(page->WarningText(), online ? LocalizationManager::PageNotLoaded() : LocalizationManager::NoInternetConnection());
    }
}

TEST_F(WebPagesTest, Screenshots)
{
    const ScreenshotLook look(Package());
    auto page = std::make_shared<WebPage>();
    page->SetTitle("Website");
    page->SetUri("https://example.org/");
    auto shown = Veltrix::Utils::FrameworkElementExtensions::ShowAsPopupAsync(page, 0, true);
    Settle(300ms);
    ShootBothSizes("web_page", [](const QImage& shot) { EXPECT_FALSE(shot.isNull()); });
    m_web->failLoads = true;
    page->SetUri("https://no-such-host.example/");
    ASSERT_TRUE(page->IsWarningShown());
    // The notice is drawn in front of the page that failed, and reads as body text does.
    const auto* warning = page->findChild<QQuickItem*>("WarningElement");
    ASSERT_NE(warning, nullptr);
    ShootBothSizes("web_page_not_loaded", [warning](const QImage& shot) {
        const QRect area = warning->mapRectToScene(warning->boundingRect()).toRect().intersected(shot.rect());
        ASSERT_FALSE(area.isEmpty());
        EXPECT_GE(TestSupport::StandOut(shot, area), 4.5);
    });
    m_web->failLoads = false;
    page->ClosePressed();
    Settle(300ms);

    NewsControl news(News);
    auto task = ShowNews(news);
    Settle(300ms);
    ShootBothSizes("news_page", [](const QImage& shot) { EXPECT_FALSE(shot.isNull()); });
    NewsOnScreen()->ClosePressed();
    Settle(300ms);
}

} // namespace
} // namespace UiTests
