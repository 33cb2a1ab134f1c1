/*
 * Tests the wardrobe view helper and the wardrobe opener against logging fakes, with a virtual
 * clock installed as the current clock so time moves only when a test advances it. The Screens and
 * LoggedDialogs fakes append their calls to one shared Log, and each test compares the text it
 * takes from the Log with the expected sequence; NamedStrings answers each localized string with
 * its own name. The fixture's Open builds the helper over a small catalogue, shows it, waits out
 * the period in which input is ignored and discards the opening log. The opener tests collect
 * UI-thread actions in OpenerHooks and run them by hand.
 */
#include "FakeWardrobePage.h"

#include "economy/Addons/AddOnChangeEvent.h"
#include "economy/Wardrobe/View/WardrobeOpener.h"
#include "economy/Wardrobe/View/WardrobeViewHelper.h"
#include "platform/Parlora/Events/CommonEvents.h"
#include "platform/Parlora/Events/EventBus.h"
#include "platform/Parlora/Localization/ILocalizationManager.h"
#include "platform/Parlora/Localization/LocalizationManager.h"
#include "runtime/clock/VirtualClock.h"
#include "tests/platform/TempSettings.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace WardrobeTest;
using namespace std::chrono_literals;
using Events::CommonEvents;
using Events::EventBus;
using UI::State::WardrobeAction;
using View::WardrobeViewHelper;

namespace {

// View calls go to fakes that share the log under the tags categories, addons and preview; the
// parental check and offers screen keep their callbacks in gate and offersClosed so tests answer
// them later.
struct Screens : View::IWardrobeScreens {
    Log& log;
    FakeCategoriesView categories{log};
    FakeAddOnsView addOns{log, "addons"};
    FakePreviewView preview{log};
    explicit Screens(Log& l) : log(l) {}
    void CreateViews(bool xlarge) override { log.Add(xlarge ? "CreateViews wide" : "CreateViews narrow"); }
    void DropViews() override { log.Add("DropViews"); }
    View::IWardrobeCategoriesView& CategoriesView() override { return categories; }
    View::IWardrobeAddOnsView& AddOnsView() override { return addOns; }
    View::IWardrobeAddOnPreviewView& AddOnPreviewView() override { return preview; }
    void UpdateXLargeGoldCoinBalance(std::int32_t) override {}
    // In the narrow tests slot 1 follows the add-on list update, slot 2 the preview update and
    // slot 0 the return to the categories.
    void FlipTo(int slot, bool fromRight) override { log.Add("Flip " + std::to_string(slot) + (fromRight ? " right" : " left")); }
    void StartParentalCheck(std::function<void(bool)> done) override { gate = std::move(done); }
    void ReportGetCoinsClick() override { log.Add("Analytics getcoins"); }
    void ShowIapScreen(std::function<void()> closed) override { offersClosed = std::move(closed); }
    void CloseIapScreen() override {}
    std::function<void(bool)> gate;
    std::function<void()> offersClosed;
};

struct LoggedDialogs : View::IWardrobeDialogs {
    Log& log;
    bool childMode = false;
    explicit LoggedDialogs(Log& l) : log(l) {}
    bool IsInternetAvailable() const override { return true; }
    // A test sets childMode to send buy requests through the parental gate.
    bool IsChildMode() const override { return childMode; }
    void ShowNoInternetDialog(std::function<void()>) override { log.Add("NoInternet"); }
    void ShowSystemDialog(std::string message, std::vector<std::string>, std::function<void(std::int32_t)>) override
    {
        log.Add("Dialog " + message);
    }
    void LaunchUri(const std::string&) override {}
    void RunOnUiThread(std::function<void()> action) override { action(); }
};

// Every text is its own name.
struct NamedStrings : Localization::ILocalizationManager {
    // Each lookup is a valid match whose value is the name itself, so no string table is loaded.
    Localization::StringCandidate GetLocalizedString(std::string_view name) override
    {
        Localization::StringCandidate text;
        text.Value = std::string(name);
        text.IsValidMatch = true;
        return text;
    }
};

class WardrobePage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetCurrent returns the clock it replaced, which TearDown puts back.
        previousClock = Runtime::Clock::SetCurrent(clock);
        Localization::LocalizationManager::SetMasterLocalizationManager(std::make_shared<NamedStrings>());
    }
    void TearDown() override
    {
        // The page goes first, while the clock and localization manager it was built with are
        // still installed.
        page.reset();
        Localization::LocalizationManager::SetMasterLocalizationManager(nullptr);
        Runtime::Clock::SetCurrent(previousClock);
    }
    // Catalogue: hats (listed) with a hat, my items; the shop's model comes from `data`.
    void Open(bool xlarge)
    {
        data.AddCategory("hats", "Hats", 1);
        data.AddAddOn("hat", "hats", 10);
        shop.myItems = data.categories["myitems"];
        // No inventory: these tests read no pictures.
        WardrobeViewHelper::Catalogue catalogue{[this] { return data.addOns; }, [this] { return data.categories; }, nullptr};
        page = std::make_unique<WardrobeViewHelper>(xlarge, shop, dialogs, screens, catalogue);
        // Finished is logged so tests see the page end.
        page->Finished.connect([this] { log.Add("Finished"); });
        ASSERT_TRUE(page->Show());
        // Advancing by exactly the ignore period lets the tests' first actions through.
        clock->Advance(WardrobeViewHelper::IgnoreInputAfterOpening);
        // Discards the opening log so tests compare only what their own actions add.
        log.Take();
    }
    // Fires through the page's own state manager, with an optional payload such as an item.
    void Fire(const WardrobeAction& action, std::any data = {}) { page->StateManager().FireAction(action, data); }
    std::string Current() const
    {
        // "none" when the machine holds no state, as after Hide.
        auto* s = page->StateManager().GetCurrentState();
        return s ? s->ToString() : "none";
    }

    std::shared_ptr<Runtime::VirtualClock> clock = std::make_shared<Runtime::VirtualClock>();
    std::shared_ptr<Runtime::Clock> previousClock;
    FakeWardrobePage data{false};   // only its catalogue is used
    Log log;
    FakeShop shop{log};
    LoggedDialogs dialogs{log};
    Screens screens{log};
    std::unique_ptr<WardrobeViewHelper> page;
};

} // namespace

TEST_F(WardrobePage, ActionsInTheFirstHalfSecondAreDropped)
{
    data.AddCategory("hats", "Hats", 1);
    WardrobeViewHelper::Catalogue catalogue{[this] { return data.addOns; }, [this] { return data.categories; }, nullptr};
    // With nothing owned and hats the only other category, the wide page opens on hats, as the
    // opening log shows.
    page = std::make_unique<WardrobeViewHelper>(true, shop, dialogs, screens, catalogue);
    ASSERT_TRUE(page->Show());
    EXPECT_EQ(log.Take(), "CreateViews wide; categories.Update; categories.Select hats; addons.Update Hats 0; "
                          "addons.Top; categories.HideHeader");
    // At 499 ms the action is dropped without a log; one millisecond later, 500 ms after Show, the
    // same action selects my items.
    clock->Advance(499ms);
    Fire(WardrobeAction::OPEN_CATEGORY, page->Items().GetMyItemsCategory());
    EXPECT_EQ(log.Take(), "");
    clock->Advance(1ms);
    Fire(WardrobeAction::OPEN_CATEGORY, page->Items().GetMyItemsCategory());
    EXPECT_EQ(log.Take(), "categories.Select myitems; addons.Update My items 0; addons.Top");
}

TEST_F(WardrobePage, NotReadyClosesAtOnce)
{
    shop.ready = false;
    // The shop is not ready, so Show returns false and Finished fires at once; an empty Catalogue
    // suffices.
    page = std::make_unique<WardrobeViewHelper>(true, shop, dialogs, screens, WardrobeViewHelper::Catalogue{});
    page->Finished.connect([this] { log.Add("Finished"); });
    EXPECT_FALSE(page->Show());
    EXPECT_EQ(log.Take(), "Finished");
}

TEST_F(WardrobePage, NarrowFlipsAndTheBackKey)
{
    Open(false);
    // Opening hats flips right to slot 1, the hat right to slot 2, and the back key flips left to
    // slot 1; OnBackButtonPressed returns true for each back it handles.
    Fire(WardrobeAction::OPEN_CATEGORY, page->Items().GetCategoryItem("hats"));
    Fire(WardrobeAction::OPEN_ADDON, page->Items().GetAddOnItem("hat"));
    EXPECT_TRUE(page->OnBackButtonPressed());
    EXPECT_EQ(log.Take(), "addons.Update Hats 1; addons.Top; Flip 1 right; preview.Update 1 hat; Flip 2 right; Flip 1 left");

    // The back key does nothing while the buy state is current (here: the parental gate).
    dialogs.childMode = true;
    // With child mode on, the buy request waits on the parental gate, whose callback Screens
    // keeps.
    Fire(WardrobeAction::OPEN_BUY_GC);
    EXPECT_TRUE(page->OnBackButtonPressed());
    EXPECT_EQ(Current(), "WardrobeBuyGCState");
    // The failed gate returns to the add-ons state, and nothing is logged for it.
    screens.gate(false);
    EXPECT_EQ(Current(), "WardrobeAddOnsState");
    // The first back flips to the categories at slot 0; the second, from the categories, finishes
    // the page.
    EXPECT_TRUE(page->OnBackButtonPressed());
    EXPECT_TRUE(page->OnBackButtonPressed());
    EXPECT_EQ(log.Take(), "Flip 0 left; Finished");
}

// An add-on added while no category is selected still joins the model, so its later
// change events are handled instead of failing the lookup.
TEST_F(WardrobePage, AnAddOnAddedBeforeItsCategoryOpensIsInTheModel)
{
    Open(false);
    auto cap = data.AddAddOn("cap", "hats", 5);
    // Fired while the narrow page has no category open.
    EventBus::Instance().FireEvent(CommonEvents::ADDONS_ADDED, cap);
    Fire(WardrobeAction::OPEN_CATEGORY, page->Items().GetCategoryItem("hats"));
    log.Take();
    cap->SetState(AddOnState::PENDING_PURCHASE);
    // The change carries NOT_BOUGHT as the former state; both views refresh the cap, so the page
    // found it in its model.
    EventBus::Instance().FireEvent(CommonEvents::ADDONS_CHANGED, std::vector<Addons::AddOnChangeEvent>{{cap, AddOnState::NOT_BOUGHT}});
    EXPECT_EQ(log.Take(), "addons.Refresh cap; preview.Refresh cap");

    // With hats open, a new add-on is added to both the list and the preview.
    auto scarf = data.AddAddOn("scarf", "hats", 5);
    EventBus::Instance().FireEvent(CommonEvents::ADDONS_ADDED, scarf);
    EXPECT_EQ(log.Take(), "addons.Add scarf; preview.Add scarf");
}

// An add-on whose download finished is put on at once; when its files turn out to be
// unreadable the manager reports an install error, which the page logs as an empty error
// line under its tag (the manager logged why) and shows through the add-on's views (no
// dialog).
TEST_F(WardrobePage, ReadyAddOnIsWornAndAFailedInstallUpdatesItsViews)
{
    // The error line checked below is read from these settings' log lines.
    Tests::TempSettings settings;
    Open(true);
    auto hat = data.addOns["hat"];
    // When the page enables an add-on, the shop marks it INSTALL_ERROR and fires that change from
    // READY inside the enable call.
    shop.onEnable = [](const std::shared_ptr<AddOn>& addOn) {
        addOn->SetState(AddOnState::INSTALL_ERROR);
        EventBus::Instance().FireEvent(CommonEvents::ADDONS_CHANGED,
                                       std::vector<Addons::AddOnChangeEvent>{{addOn, AddOnState::READY}});
    };
    // READY after EXTRACTING is a finished download, which the page enables at once; the nested
    // change event must not throw out of FireEvent.
    hat->SetState(AddOnState::READY);
    EXPECT_NO_THROW(EventBus::Instance().FireEvent(CommonEvents::ADDONS_CHANGED,
                                                   std::vector<Addons::AddOnChangeEvent>{{hat, AddOnState::EXTRACTING}}));
    EXPECT_EQ(log.Take(), "Enable hat; addons.Refresh hat; preview.Refresh hat");
    std::vector<std::string> errors;
    // Keeps error lines carrying the page's tag; exactly one must exist, with nothing after the
    // tag.
    for (const std::string& line : settings.LogLines())
        if (line.starts_with("ERROR ") && line.find("#WardrobeViewHelper") != std::string::npos)
            errors.push_back(line);
    ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(settings.LogLines());
    EXPECT_TRUE(errors[0].ends_with("-- #WardrobeViewHelper -- ")) << errors[0];
}

TEST_F(WardrobePage, HidingEmptiesTheMachineAndStopsListening)
{
    Open(true);
    // Hiding empties the machine and drops the views; an add-on added afterwards does not reach
    // the model, so the page no longer listens.
    page->Hide();
    EXPECT_EQ(Current(), "none");
    EXPECT_EQ(log.Take(), "DropViews");
    auto cap = data.AddAddOn("cap", "hats", 5);
    EventBus::Instance().FireEvent(CommonEvents::ADDONS_ADDED, cap);
    EXPECT_FALSE(page->Items().GetAddOnItem("cap"));
}

namespace {

// The opener's hooks over a queue of UI-thread actions; the page's `closed` is kept.
struct OpenerHooks {
    // The hooks capture this, so an OpenerHooks must outlive every queued action and the kept
    // closePage.
    explicit OpenerHooks(Log& l) : log(l) {}
    Log& log;
    std::vector<std::function<void()>> queued;
    std::function<void()> closePage;
    View::WardrobeOpener::Hooks Hooks()
    {
        View::WardrobeOpener::Hooks hooks;
        // Actions are queued, not run, so a test decides when the UI thread turns.
        hooks.RunOnUiThread = [this](std::function<void()> action) { queued.push_back(std::move(action)); };
        hooks.IsReady = [] { return true; };
        hooks.PreventGamePlayback = [this](const char* reason) { log.Add(std::string("Prevent ") + reason); };
        hooks.AllowGamePlayback = [this](const char* reason) { log.Add(std::string("Allow ") + reason); };
        // The page's closed callback is kept so the test closes the page when it chooses.
        hooks.ShowPage = [this](std::function<void()> closed) {
            log.Add("Show");
            closePage = std::move(closed);
        };
        hooks.ClearImageCache = [this] { log.Add("ClearImages"); };
        return hooks;
    }
    void RunQueued()
    {
        // The queue is moved out before running, so actions queued while running wait for the next
        // call, as they would for a later UI-thread turn.
        auto now = std::move(queued);
        queued.clear();
        for (auto& action : now)
            action();
    }
};

} // namespace

TEST_F(WardrobePage, TwoQuickRequestsOpenOnePage)
{
    OpenerHooks opener(log);
    const auto hooks = opener.Hooks();

    View::WardrobeOpener::OpenWardrobe(hooks);
    // Two requests before the queue runs still show a single page.
    View::WardrobeOpener::OpenWardrobe(hooks);
    opener.RunQueued();
    // 199 ms after the queued actions first ran nothing shows; at 200 ms playback is prevented and
    // the page shows once.
    clock->Advance(199ms);
    opener.RunQueued();
    EXPECT_EQ(log.Take(), "");
    clock->Advance(1ms);
    opener.RunQueued();
    EXPECT_EQ(log.Take(), "Prevent Wardrobe; Show");
    // A request while the page is open shows nothing, even a second later.
    View::WardrobeOpener::OpenWardrobe(hooks);   // while open
    opener.RunQueued();
    clock->Advance(1s);
    opener.RunQueued();
    EXPECT_EQ(log.Take(), "");
    // Closing allows playback, clears the images and marks the opener closed, so it can open
    // again.
    opener.closePage();
    EXPECT_EQ(log.Take(), "Allow Wardrobe; ClearImages");
    EXPECT_FALSE(View::WardrobeOpener::IsOpen());
}

// A page that cannot be created lets the game play again and the wardrobe open later:
// nothing escapes into the event loop. One that reports its closing and then fails is
// closed once.
TEST_F(WardrobePage, APageThatFailsToShowReleasesPlaybackAndTheOpenMark)
{
    OpenerHooks opener(log);
    // The first page throws before reporting its closing; the second reports it and then throws.
    const std::function<void(std::function<void()>)> failingPages[] = {
        [](std::function<void()>) { throw std::runtime_error("markup missing"); },
        [](std::function<void()> closed) {
            closed();
            throw std::runtime_error("late failure");
        }};
    for (const auto& failing : failingPages) {
        auto hooks = opener.Hooks();
        hooks.ShowPage = failing;
        View::WardrobeOpener::OpenWardrobe(hooks);
        opener.RunQueued();
        // Waiting DelayBeforeShowing lets the delayed show run; its exception must not leave
        // RunQueued.
        clock->Advance(View::WardrobeOpener::DelayBeforeShowing);
        EXPECT_NO_THROW(opener.RunQueued());
        // One Allow and one ClearImages per case: the second page's early closed call does not
        // release twice.
        EXPECT_EQ(log.Take(), "Prevent Wardrobe; Allow Wardrobe; ClearImages");
        EXPECT_FALSE(View::WardrobeOpener::IsOpen());
    }
}
