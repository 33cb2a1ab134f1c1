/*
 * Runs the wardrobe page against a real add-on manager and a test currency manager. Downloads,
 * image fetching, screens and dialogs are replaced by fakes that do nothing or write into a shared
 * Log. SetUp builds everything in order: clock and configuration, then a currency with 100 coins
 * that already owns "owned", then the info file for "owned". Next come the manager, fed two hat
 * add-ons, and the shop and view helper, which must show before a test runs. TearDown releases
 * these in reverse and clears the event bus and store inventory. Faded steps the virtual clock
 * across a page fade, so a test can check that show or hide completes exactly when the fade ends.
 */
#include "FakeWardrobePage.h"

#include "economy/Addons/AddOnManager.h"
#include "economy/Addons/AddonInfoParser.h"
#include "economy/Addons/IAddOnDownloader.h"
#include "economy/Addons/IAddOnImageDownloader.h"
#include "economy/Addons/StoreInventory.h"
#include "economy/Addons/AddOnDownloaderQueueItem.h"
#include "economy/Wardrobe/View/WardrobePage.h"
#include "economy/Wardrobe/View/WardrobeShop.h"
#include "economy/Wardrobe/View/WardrobeViewHelper.h"
#include "platform/Core/AppConfiguration.h"
#include "platform/Parlora/Events/CommonEvents.h"
#include "platform/Navigation/NavigationManager.h"
#include "platform/Parlora/Events/EventBus.h"
#include "runtime/clock/VirtualClock.h"
#include "runtime/threading/UiThread.h"
#include "tests/economy/CurrencyTestSupport.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include <filesystem>

using namespace WardrobeTest;
using Addons::AddonInfo;
using Addons::AddonInfoParser;
using Addons::AddOnManager;
using Addons::StoreInventory;
using UI::State::WardrobeAction;

namespace {

// Enqueue accepts every item without fetching anything, and initialising calls Initialized at once
// instead of waiting for data.
struct NoDownloads : Addons::IAddOnDownloader {
    bool Enqueue(std::shared_ptr<Addons::AddOnDownloaderQueueItem>) override { return true; }
    void InitDownloaderServiceWithNewAddOnDataReceived() override { Initialized(); }
};
// Image checks are no-ops, so no add-on picture is ever requested.
struct NoImages : Addons::IAddOnImageDownloader {
    void CheckAndDownload(const std::vector<std::shared_ptr<AddOn>>&) override {}
    void CheckAndDownload(const AddOnCategory&) override {}
};

// Hands out three fake views that record into the shared Log; every other screen call does
// nothing.
struct ManagerScreens : View::IWardrobeScreens {
    Log& log;
    FakeCategoriesView categories{log};
    FakeAddOnsView addOns{log, "addons"};
    FakePreviewView preview{log};
    explicit ManagerScreens(Log& l) : log(l) {}
    void CreateViews(bool) override {}
    void DropViews() override {}
    View::IWardrobeCategoriesView& CategoriesView() override { return categories; }
    View::IWardrobeAddOnsView& AddOnsView() override { return addOns; }
    View::IWardrobeAddOnPreviewView& AddOnPreviewView() override { return preview; }
    void UpdateXLargeGoldCoinBalance(std::int32_t) override {}
    void FlipTo(int, bool) override {}
    void StartParentalCheck(std::function<void(bool)>) override {}
    void ReportGetCoinsClick() override {}
    void ShowIapScreen(std::function<void()>) override {}
    void CloseIapScreen() override {}
};

// Reports no internet and no child mode, and runs UI-thread actions inline. A system dialog only
// adds "Dialog" to the log, which one test checks stays absent.
struct OfflineDialogs : View::IWardrobeDialogs {
    Log& log;
    explicit OfflineDialogs(Log& l) : log(l) {}
    bool IsInternetAvailable() const override { return false; }
    bool IsChildMode() const override { return false; }
    void ShowNoInternetDialog(std::function<void()>) override {}
    void ShowSystemDialog(std::string, std::vector<std::string>, std::function<void(std::int32_t)>) override
    {
        log.Add("Dialog");
    }
    void LaunchUri(const std::string&) override {}
    void RunOnUiThread(std::function<void()> action) override { action(); }
};

// The wardrobe over the real currency and add-on managers, with the add-on switch on.
class WardrobeWithAddOnManager : public EconomyTests::CurrencyTest {
protected:
    void SetUp() override
    {
        CurrencyTest::SetUp();
        // The previous clock is kept so TearDown can put it back for later tests.
        previousClock = Runtime::Clock::SetCurrent(clock);
        Veltrix::Core::AppConfiguration::SetHasAddons(true);
        // StoreInventory is a singleton, so the height and base URL set here are reset in
        // TearDown.
        StoreInventory::Instance().SetHeight(960);
        StoreInventory::Instance().SetDlBaseUrl("http://127.0.0.1:9/");
        currency = std::make_unique<EconomyTests::TestCurrencyManager>();
        // A balance of 100 with "owned" already bought; the "cap" add-on costs exactly 100, so
        // buying it leaves 0.
        currency->Setup(EconomyTests::GridWithBalance(100, nlohmann::json::array({"owned"})));
        AddonInfo info;
        info.AddonId = "owned";
        // The info file for "owned", version 1, must exist before the manager reads its add-ons;
        // the install-error test deletes it.
        ASSERT_TRUE(AddonInfoParser::SaveToFile(info, AddonInfoParser::CreateJsonFilename("owned", 1)));
        manager = std::make_unique<AddOnManager>(currency.get(), &StoreInventory::Instance(), std::make_unique<NoDownloads>(),
                                                 std::make_unique<NoImages>());
        nlohmann::json addOns = {{{"addOnId", "owned"}, {"categories", {"hats"}}, {"price", 10}},
                                 {{"addOnId", "cap"}, {"categories", {"hats"}}, {"price", 100}}};
        manager->SetupAddOns({{"storeInventory",
                               {{"dlBaseUrl", "http://127.0.0.1:9/"},
                                {"categories", {{{"categoryId", "myitems"}}, {{"categoryId", "hats"}}}},
                                {"addOns", addOns}}}});
        shop = std::make_unique<View::WardrobeShop>(*currency, *manager);
        // The catalogue reads through lambdas, so the helper sees the manager's current add-ons
        // and categories at each call.
        View::WardrobeViewHelper::Catalogue catalogue{[this] { return manager->GetAllAddOns(); },
                                                      [this] { return manager->GetAddOnCategories(); },
                                                      &StoreInventory::Instance()};
        page = std::make_unique<View::WardrobeViewHelper>(true, *shop, dialogs, screens, catalogue);
        ASSERT_TRUE(currency->IsReady());
        ASSERT_TRUE(manager->IsReady());
        ASSERT_TRUE(page->Show());
        // Moves the clock past the opening input guard so the actions a test fires are not
        // ignored.
        clock->Advance(View::WardrobeViewHelper::IgnoreInputAfterOpening);
        // Emptying the log leaves only the entries each test produces.
        log.Take();
    }
    void TearDown() override
    {
        // Released in reverse order of creation, since the page holds the shop and the shop holds
        // the currency and manager.
        page.reset();
        shop.reset();
        manager.reset();
        currency.reset();
        // The bus is a singleton; listeners of destroyed objects would otherwise reach into the
        // next test.
        Events::EventBus::Instance().RemoveAllListeners();
        StoreInventory::Instance().SetHeight(0);
        StoreInventory::Instance().SetDlBaseUrl(std::nullopt);
        Runtime::Clock::SetCurrent(previousClock);
        CurrencyTest::TearDown();
    }

    // The page's show or hide, once its fade has run: not done a moment before the fade ends.
    bool Faded(QCoro::Task<bool> task)
    {
        // At one millisecond before the fade ends, with pending UI actions run, the task must
        // still be unfinished; the last millisecond then completes it.
        clock->Advance(std::chrono::milliseconds(View::WardrobePage::FadeMilliseconds - 1));
        Runtime::RunPendingUiActions();
        EXPECT_FALSE(task.isReady()) << "done before its fade ended";
        clock->Advance(std::chrono::milliseconds(1));
        return QCoro::waitFor(std::move(task));
    }

    std::shared_ptr<Runtime::VirtualClock> clock = std::make_shared<Runtime::VirtualClock>();
    std::shared_ptr<Runtime::Clock> previousClock;
    Log log;
    ManagerScreens screens{log};
    OfflineDialogs dialogs{log};
    std::unique_ptr<EconomyTests::TestCurrencyManager> currency;
    std::unique_ptr<AddOnManager> manager;
    std::unique_ptr<View::WardrobeShop> shop;
    std::unique_ptr<View::WardrobeViewHelper> page;
};

} // namespace

TEST_F(WardrobeWithAddOnManager, BuysAtExactlyThePriceAndPutsOnWhatIsInstalled)
{
    // The page opens on "myitems", so the hats category is opened first.
    ASSERT_EQ(page->SelectedCategory()->Id(), "myitems");
    page->StateManager().FireAction(WardrobeAction::OPEN_CATEGORY, page->Items().GetCategoryItem("hats"));
    page->StateManager().FireAction(WardrobeAction::BUY_ADDON, page->Items().GetAddOnItem("cap"));
    // 100 coins minus the price of 100 for "cap" leaves exactly 0.
    EXPECT_EQ(currency->Balance(), 0);
    // Owned; installing starts when the machine is online.
    const auto cap = manager->GetAddOn("cap")->State();
    EXPECT_TRUE(cap == AddOnState::BOUGHT_NOT_INSTALLED || cap == AddOnState::PENDING_INSTALL);
    // A bought add-on is also listed under "myitems".
    EXPECT_TRUE(manager->GetAddOn("cap")->CategoryMap()->contains("myitems"));
    EXPECT_EQ(page->StateManager().GetCurrentState(), page->XLargeMainState());

    page->StateManager().FireAction(WardrobeAction::EQUIP_ADDON, page->Items().GetAddOnItem("owned"));
    EXPECT_EQ(manager->GetAddOn("owned")->State(), AddOnState::ENABLED);
}

// A finished installation puts the add-on on; when its info file is gone by then the
// manager turns it into an install error, which is logged and left to the item's button
// (no dialog interrupts the wardrobe).
TEST_F(WardrobeWithAddOnManager, AutoWearWithAMissingInfoFileEndsInAnInstallErrorWithoutADialog)
{
    auto owned = manager->GetAddOn("owned");
    ASSERT_EQ(owned->State(), AddOnState::READY);
    // With the info file for "owned" gone, handling the change event below cannot read it.
    std::filesystem::remove(Runtime::StorageRoots::LocalFolder() / AddonInfoParser::CreateJsonFilename("owned", 1));
    EXPECT_NO_THROW(Events::EventBus::Instance().FireEvent(
        Events::CommonEvents::ADDONS_CHANGED, std::vector<Addons::AddOnChangeEvent>{{owned, AddOnState::EXTRACTING}}));
    EXPECT_EQ(owned->State(), AddOnState::INSTALL_ERROR);
    EXPECT_EQ(log.Take().find("Dialog"), std::string::npos);
}

// The popup page over the real managers: shows, takes the back key while shown (back on
// the first screen closes it), and empties its machine when hidden.
TEST_F(WardrobeWithAddOnManager, PopupPageShowsTakesTheBackKeyAndHides)
{
    // The popup builds its own helper over the same managers.
    page.reset();
    auto popup = std::make_shared<View::WardrobePage>(*manager, *currency, std::make_shared<OfflineDialogs>(log));
    int finished = 0;
    popup->Finished.connect([&] { ++finished; });
    ASSERT_TRUE(Faded(popup->ShowAsync()));
    EXPECT_TRUE(popup->Helper().IsShown());
    clock->Advance(View::WardrobeViewHelper::IgnoreInputAfterOpening);

    bool cancel = false;
    // BackPressed sets cancel when a shown page takes the key; finishing the popup raises Finished
    // once.
    Veltrix::Navigation::NavigationManager::BackPressed(cancel);
    EXPECT_TRUE(cancel);
    EXPECT_EQ(finished, 1);

    // The page keeps its screens while it fades out.
    auto hide = popup->HideAsync();
    // The state machine keeps its current state until the fade-out completes, and is only emptied
    // afterwards.
    EXPECT_NE(popup->Helper().StateManager().GetCurrentState(), nullptr);
    EXPECT_TRUE(Faded(std::move(hide)));
    EXPECT_EQ(popup->Helper().StateManager().GetCurrentState(), nullptr);
    cancel = false;
    Veltrix::Navigation::NavigationManager::BackPressed(cancel);
    EXPECT_FALSE(cancel) << "the back key is left alone once hidden";
}

// A view shown above the page (a dialog it opened) takes the back key alone: the page
// goes back only once that view has gone.
TEST_F(WardrobeWithAddOnManager, TheBackKeyIsLeftToAViewAboveThePage)
{
    using Veltrix::Navigation::NavigationManager;
    page.reset();
    // Clears navigation state; the host item is then registered as the page underneath the modal
    // popup.
    NavigationManager::Reset();
    auto host = std::make_shared<QQuickItem>();
    NavigationManager::RegisterPage(host.get(), host.get(), Veltrix::Navigation::PageType::Of<QQuickItem>());
    auto popup = std::make_shared<View::WardrobePage>(*manager, *currency, std::make_shared<OfflineDialogs>(log));
    int finished = 0;
    popup->Finished.connect([&] { ++finished; });
    NavigationManager::ShowAsModal(popup);
    ASSERT_TRUE(Faded(popup->ShowAsync()));
    clock->Advance(View::WardrobeViewHelper::IgnoreInputAfterOpening);
    auto dialog = std::make_shared<QQuickItem>();
    NavigationManager::ShowAsModal(dialog);

    bool cancel = false;
    // The dialog is the topmost modal, so it takes the key: cancel stays false and the popup does
    // not finish.
    NavigationManager::BackPressed(cancel);
    EXPECT_FALSE(cancel);
    EXPECT_EQ(finished, 0);

    // With the dialog hidden, the popup is on top again and the next back press finishes it.
    NavigationManager::HideModalUserControl(dialog.get(), false);
    NavigationManager::BackPressed(cancel);
    EXPECT_TRUE(cancel);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(Faded(popup->HideAsync()));
    // Reset again so the navigation singleton holds nothing from this test.
    NavigationManager::Reset();
}
