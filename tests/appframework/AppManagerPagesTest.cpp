/*
 * Tests how AppManager shows the promo grid page, the news page and the app-update dialog. Each
 * screen's presenter is swapped for a lambda that writes into the game's call log, so a test reads
 * what the page did and what the game object was asked (Stop, Start, Pause, Resume, RefreshSize)
 * in one ordered list. SetUp starts the app against a grid server answering "{}", waits for that
 * first download and drains the log, so every test begins with an empty log. PageTaps and
 * LockAnswers must be called before ShowGridHtmlAsync or ShowNewsAsync, and Run awaits the task
 * and returns everything it logged.
 */
#include "AppFrameworkFixture.h"

#include "Parlora/Veltrix/XAML/AppUpdateDialog.h"
#include "network/Gleamnets/Grid/GridManager.h"
#include "network/Promo/Grid/GridManager.h"
#include "network/Promo/GridHtml/GridHtmlManager.h"
#include "network/Promo/News/NewsManager.h"
#include "platform/Parlora/Localization/LocalizationManager.h"
#include "runtime/tasks/OneShot.h"

#include <gmock/gmock.h>

#include <filesystem>

using Veltrix::Core::AppManager;
using Veltrix::XAML::ChildLockResult;
using ::testing::ElementsAre;

namespace AppFrameworkTests {
namespace {

using Calls = std::vector<std::string>;

// The grid page and button image addresses handed to OnGridHtmlReady; the tests match log entries
// against these exact strings.
constexpr const char* Page = "https://promo.example/grid.html";
constexpr const char* Button = "https://promo.example/button.png";

class AppManagerPagesTest : public AppFrameworkTest {
protected:
    void SetUp() override
    {
        AppFrameworkTest::SetUp();
        // The banner's markup, from the built package.
        std::filesystem::copy(std::filesystem::path(XAML_BUILT_PACKAGE) / "Parlora",
                              Runtime::StorageRoots::PackageFolder() / "Parlora",
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        // An empty JSON object lets the start's download succeed without offering packs or an
        // update.
        Server.On("POST", GridPath).Reply(TestSupport::FakeReply(200, "{}", "application/json"));
        StartApp();
        // The start's grid download reaches the game object before the test begins
        bool downloaded = false;
        // Take drains the log on every pump, so `downloaded` latches a sighting that an earlier
        // pump already removed.
        ASSERT_TRUE(RuntimeTests::PumpUntil([&] {
            const Calls calls = Game->Log->Take();
            downloaded = downloaded || std::find(calls.begin(), calls.end(), "OnNewGridDownloaded") != calls.end();
            return downloaded;
        }));
        // Waits for pool work to finish, then pumps for 1ms with a predicate that never holds so
        // posted UI actions run before the final drain. Without these, start-up calls would leak
        // into the tests' expected lists.
        ASSERT_TRUE(Runtime::ThreadPool::WaitForIdle(20s));
        RuntimeTests::PumpUntil([] { return false; }, 1ms);
        Game->Log->Take();
    }
    void TearDown() override
    {
        // The dialog tests install presenters that capture a local vector by reference, which
        // would dangle after the test ends.
        Veltrix::XAML::AppUpdateDialog::SetPresenter(nullptr);
        AppFrameworkTest::TearDown();
    }

    // The page the user sees: it notes itself and taps `link` (none: only closes).
    void PageTaps(std::optional<std::string> link)
    {
        // The log and the link are captured by value so the presenter can outlive this call. A
        // nullopt link means the page closes without a tap.
        Veltrix::XAML::NewsControl::SetPresenter([log = Game->Log, link](Veltrix::XAML::NewsControl& page) -> QCoro::Task<> {
            log->Add("page:" + page.NewsUri());
            page.SetClickedUri(link);
            co_return;
        });
    }
    void LockAnswers(ChildLockResult result)
    {
        // The lock is only logged when it is asked, which the expected lists use to show that
        // adult mode skips it.
        Veltrix::XAML::ChildLockControl::SetPresenter([log = Game->Log, result]() -> QCoro::Task<ChildLockResult> {
            log->Add("lock");
            co_return result;
        });
    }
    Calls Run(QCoro::Task<> task)
    {
        // Because the log was drained beforehand, the result holds exactly the calls made from the
        // Show call until its task ends.
        RuntimeTests::Await(task);
        return Game->Log->Take();
    }
    void GridPageReady()
    {
        Context->GridHtmlManager()->OnGridHtmlReady(Page, std::string(Button));
        // Pumping for 1ms lets the UI-thread posting of the button run before the test reads the
        // log.
        RuntimeTests::PumpUntil([] { return false; }, 1ms);
    }
};

TEST_F(AppManagerPagesTest, GridPageReady_ShowsTheButtonOnTheUiThreadOnlyWhenItChanges)
{
    EXPECT_FALSE(AppManager::IsGridHtmlReady());
    GridPageReady();
    EXPECT_TRUE(AppManager::IsGridHtmlReady());
    EXPECT_THAT(Game->Log->Take(), ElementsAre(std::string("GridButtonUri:") + Button, "GridButton:visible"));
    // The same page and button a second time change nothing, so nothing is logged.
    GridPageReady();
    EXPECT_TRUE(Game->Log->Take().empty());
}

TEST_F(AppManagerPagesTest, GridPage_WithoutInternet_NotificationWhileThePlaybackIsHeld)
{
    GridPageReady();
    Game->Log->Take();
    Network->Connected = false;
    const std::string text = Veltrix::Parlora::Localization::LocalizationManager::NoInternetConnection();

    // The notification is framed by Pause and Resume, so playback is held only while it shows. The
    // ":-1" comes from the notification's second argument.
    EXPECT_THAT(Run(AppManager::ShowGridHtmlAsync()), ElementsAre("Pause", "notification:" + text + ":-1", "Resume"));
}

TEST_F(AppManagerPagesTest, GridPage_WithInternet_LinkThroughTheChildLockInChildMode)
{
    GridPageReady();
    Game->Log->Take();
    const std::string page = std::string("page:") + Page;
    const struct {
        const char* name;
        std::optional<std::string> tapped;
        bool childMode;
        ChildLockResult lock;
        Calls expected;
    } cases[] = {
        {"closed without a tap", std::nullopt, false, ChildLockResult::Unknown, {"Stop", page, "Start", "RefreshSize"}},
        {"tap, adult mode", "vxurlhttp://example.com/offer", false, ChildLockResult::Unknown,
         {"Stop", page, "open:http://example.com/offer", "Start", "RefreshSize"}},
        {"tap, child mode, lock passed", "https://vxurlexample.com/offer", true, ChildLockResult::Success,
         {"Stop", page, "lock", "open:https://example.com/offer", "Start", "RefreshSize"}},
        {"tap, child mode, lock failed", "https://vxurlexample.com/offer", true, ChildLockResult::Failed,
         {"Stop", page, "lock", "Start", "RefreshSize"}},
        {"tap, child mode, lock dismissed", "https://vxurlexample.com/offer", true, ChildLockResult::Dismissed,
         {"Stop", page, "lock", "Start", "RefreshSize"}},
    };
    for (const auto& c : cases) {
        // The presenters and child mode are set again on each pass, and Run drains the log, so
        // each expected list covers only its own case.
        PageTaps(c.tapped);
        LockAnswers(c.lock);
        Veltrix::Parlora::ParloraApplicationSettings::SetIsChildMode(c.childMode);
        EXPECT_EQ(Run(AppManager::ShowGridHtmlAsync()), c.expected) << c.name;
    }
    // A lock that cannot be shown refuses the link, and the game screen is given back.
    Veltrix::XAML::ChildLockControl::SetPresenter([log = Game->Log]() -> QCoro::Task<ChildLockResult> {
        log->Add("lock");
        throw std::runtime_error("no lock markup");
        // This co_return is never reached; it only makes the lambda a coroutine that returns the
        // task type.
        co_return ChildLockResult::Success;
    });
    // Child mode and the tapped link are left over from the last case, which is why the lock is
    // asked here.
    EXPECT_EQ(Run(AppManager::ShowGridHtmlAsync()), (Calls{"Stop", page, "lock", "Start", "RefreshSize"}));
}

TEST_F(AppManagerPagesTest, GridPage_OneAtATime)
{
    GridPageReady();
    Game->Log->Take();
    // Given a page that stays open until the test closes it
    Runtime::OneShot<> closed;
    Veltrix::XAML::NewsControl::SetPresenter([closed, log = Game->Log](Veltrix::XAML::NewsControl&) -> QCoro::Task<> {
        log->Add("page");
        // The first call stays open until the test sets `closed`.
        co_await closed;
    });
    auto first = AppManager::ShowGridHtmlAsync();

    // When the page is asked for again, the second call ends at once
    auto second = AppManager::ShowGridHtmlAsync();
    // The second call finishes while the first page is still open and logs nothing, so a single
    // "page" appears in the log.
    EXPECT_TRUE(second.isReady());
    closed.TrySetResult();
    RuntimeTests::Await(first);
    EXPECT_THAT(Game->Log->Take(), ElementsAre("Stop", "page", "Start", "RefreshSize"));
}

TEST_F(AppManagerPagesTest, News_ShownOnceWithItsOwnReason)
{
    PageTaps(std::nullopt);
    EXPECT_FALSE(AppManager::IsNewsReady());
    Context->NewsManager()->OnNewsReady(nlohmann::json{{"id", 3}}, std::string("https://news.example/3"));
    EXPECT_TRUE(AppManager::IsNewsReady());
    Network->Connected = false;
    // Readiness also needs the network, not only a received news item.
    EXPECT_FALSE(AppManager::IsNewsReady()) << "not without internet";
    Network->Connected = true;

    // Leaving for "News" keeps the game outside while another screen leaves and enters
    AppManager::LeaveGameScreen("Info");
    AppManager::EnterGameScreen("Info");
    Game->Log->Take();
    EXPECT_THAT(Run(AppManager::ShowNewsAsync()), ElementsAre("Stop", "page:https://news.example/3", "Start", "RefreshSize"));
    // Showing the news uses it up, so it is not ready again.
    EXPECT_FALSE(AppManager::IsNewsReady());
}

TEST_F(AppManagerPagesTest, AppUpdateDialog_OnceOnlineAndNotInChildMode)
{
    std::vector<std::string> shown;
    Veltrix::XAML::AppUpdateDialog::SetPresenter([&shown](Veltrix::XAML::AppUpdateDialog& dialog, bool visible) {
        shown.push_back(std::string(visible ? "show:" : "hide:") + dialog.Link());
    });
    // Given a grid that offers an update
    Context->GridManager()->OnFreshGridDataDownload(nlohmann::json{{"updateUrl", "https://example.com/update"}}, {});

    // Child mode and being offline each block the dialog, so neither of these two calls shows
    // anything.
    Veltrix::Parlora::ParloraApplicationSettings::SetIsChildMode(true);
    AppManager::ShowAppUpdateDialog();
    Veltrix::Parlora::ParloraApplicationSettings::SetIsChildMode(false);
    Network->Connected = false;
    AppManager::ShowAppUpdateDialog();
    EXPECT_TRUE(shown.empty());

    Network->Connected = true;
    // Online, the second Show while the dialog is visible is ignored, and the Show after Hide
    // shows nothing, so the dialog appears once per run.
    AppManager::ShowAppUpdateDialog();
    AppManager::ShowAppUpdateDialog();
    AppManager::HideAppUpdateDialog();
    AppManager::ShowAppUpdateDialog();
    EXPECT_THAT(shown, ElementsAre("show:https://example.com/update", "hide:https://example.com/update"));
}

TEST_F(AppManagerPagesTest, AppUpdateDialog_NewPrivacyTermsFirstOrTheUpdateAtTheDefaultAddress)
{
    using Kind = Veltrix::XAML::AppUpdateDialog::Kind;
    // A seen version of 2 is older than the grid's 3, so the privacy terms are shown with their
    // address. A seen version of 3 is not newer, so the update is shown, at the default address
    // because updateUrl is empty. Either way 3 is stored.
    const struct {
        std::int32_t seenPolicy;
        Kind kind;
        std::string link;
    } cases[] = {{2, Kind::PrivacyTerms, "https://example.com/privacy"}, {3, Kind::AppUpdate, AppManager::DefaultAppUpdateUrl}};
    for (const auto& c : cases) {
        std::vector<std::pair<Kind, std::string>> shown;
        Veltrix::XAML::AppUpdateDialog::SetPresenter([&shown](Veltrix::XAML::AppUpdateDialog& dialog, bool visible) {
            if (visible)
                shown.emplace_back(dialog.DialogKind(), dialog.Link());
        });
        // Given a grid with privacy terms version 3 and an update whose address it leaves empty
        Veltrix::Parlora::ParloraApplicationSettings::SetPrivacyPolicyLastVersion(c.seenPolicy);
        Context->GridManager()->OnFreshGridDataDownload(
            nlohmann::json{{"nUB", {{"id", 3}, {"u", "https://example.com/privacy"}}}, {"updateUrl", ""}}, {});

        AppManager::ShowAppUpdateDialog();
        AppManager::HideAppUpdateDialog();

        EXPECT_EQ(shown, (std::vector<std::pair<Kind, std::string>>{{c.kind, c.link}})) << c.seenPolicy;
        EXPECT_EQ(Veltrix::Parlora::ParloraApplicationSettings::PrivacyPolicyLastVersion(), 3) << "remembered once shown";
        // The next run of the app
        TearDown();
        SetUp();
    }
    Veltrix::Gleamnets::Grid::GridManager::Instance().ParseJson(nlohmann::json::object());
}

} // namespace
} // namespace AppFrameworkTests
