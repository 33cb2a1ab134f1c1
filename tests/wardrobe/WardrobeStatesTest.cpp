/*
 * Drives the wardrobe state machine held by FakeWardrobePage, whose fakes log each view, shop and
 * screen call, and checks the logged calls and the name of the current state after each action.
 * The table test gives each row a fresh page: stock it, open it, run the row's setup and drop that
 * log, fire the row's action, then compare. The other tests follow longer paths: a category
 * without a list, invalid callers and payloads, the wide layout's first category, pending
 * purchases, the child mode gate, callbacks outliving a visit, and add-on and balance events sent
 * to the states. Work the page posts runs only when a test calls RunPosted.
 */
#include "FakeWardrobePage.h"

#include "economy/Addons/AddOnChangeEvent.h"
#include "economy/VirtualCurrency/VcaBalanceChangeEvent.h"
#include "platform/Parlora/Events/CommonEvents.h"
#include "runtime/Exceptions.h"

#include <gtest/gtest.h>

using namespace WardrobeTest;
using UI::State::WardrobeAction;
using Events::CommonEvents;

namespace {

// Hats (position 2) and shoes (position 1); the hat costs 10, the shoes are owned.
void Stock(FakeWardrobePage& page, bool hatsAsList = true)
{
    // Shoes at position 1 come before hats at 2; hatsAsList false gives a hats category without a
    // list. Only the boots are READY, so my items holds them alone.
    page.AddCategory("hats", "Hats", 2, hatsAsList);
    page.AddCategory("shoes", "Shoes", 1);
    page.AddAddOn("hat", "hats", 10);
    page.AddAddOn("cap", "hats", 5);
    page.AddAddOn("boots", "shoes", 3, AddOnState::READY);
}

struct Row {
    const char* name;
    bool xlarge;
    // Steps after opening that bring the machine where the row starts; their log is dropped.
    std::function<void(FakeWardrobePage&)> before;
    // The row's action; log is the exact log text it must produce and state the name of the state
    // that must follow.
    std::function<void(FakeWardrobePage&)> fire;
    const char* log;
    const char* state;
};

// Fires as the views do, with an optional payload such as an item or category.
void FireView(FakeWardrobePage& p, const WardrobeAction& a, std::any data = {}) { p.machine.FireAction(a, data); }

} // namespace

// Each row: (state, action, caller) and the effects and next state it gives.
TEST(WardrobeStates, TransitionTable)
{
    // A none setup still makes the loop take the log, keeping the opening out of the comparison; a
    // null setup keeps it in, as the two open rows expect.
    const auto none = [](FakeWardrobePage&) {};
    // The boots are in my items, which the wide page opens on, so they can be opened straight
    // away.
    const auto toPreview = [](FakeWardrobePage& p) { FireView(p, WardrobeAction::OPEN_ADDON, p.Item("boots")); };
    const auto toHats = [](FakeWardrobePage& p) { FireView(p, WardrobeAction::OPEN_CATEGORY, p.Category("hats")); };
    // "My items 1" counts the owned boots and "Hats 2" the hat and cap; rows that close log Close
    // while the state name is unchanged.
    const Row rows[] = {
        {"wide open", true, nullptr, none,
         "categories.Update; categories.Select myitems; addons.Update My items 1; addons.Top; categories.HideHeader; ShowMain",
         "WardrobeXlargeMainState"},
        {"wide back from itself closes", true, none, [](auto& p) { FireView(p, WardrobeAction::BACK); }, "Close",
         "WardrobeXlargeMainState"},
        {"wide close", true, none, [](auto& p) { FireView(p, WardrobeAction::CLOSE); }, "Close", "WardrobeXlargeMainState"},
        {"wide opens a category", true, none, [](auto& p) { FireView(p, WardrobeAction::OPEN_CATEGORY, p.Category("hats")); },
         "categories.Select hats; addons.Update Hats 2; addons.Top", "WardrobeXlargeMainState"},
        {"wide opens an add-on", true, none, toPreview, "preview.Update 1 boots; ShowPreview", "WardrobeAddOnPreviewState"},
        {"preview back returns to wide main", true, toPreview, [](auto& p) { FireView(p, WardrobeAction::BACK); },
         "categories.HideHeader; ShowMain", "WardrobeXlargeMainState"},
        {"preview close closes the page", true, toPreview, [](auto& p) { FireView(p, WardrobeAction::CLOSE); }, "Close",
         "WardrobeXlargeMainState"},
        {"equip, unequip, install, update", true, toPreview,
         [](auto& p) {
             // Four actions on the owned boots, each logging its shop call in order, while the
             // preview stays current.
             for (const auto* a : {&WardrobeAction::EQUIP_ADDON, &WardrobeAction::UNEQUIP_ADDON, &WardrobeAction::INSTALL_ADDON,
                                   &WardrobeAction::UPDATE_ADDON})
                 FireView(p, *a, p.Item("boots"));
         },
         "Enable boots; Disable boots; Install boots; UpdateAddOn boots", "WardrobeAddOnPreviewState"},
        {"recycle sells and deletes", true, toPreview, [](auto& p) { FireView(p, WardrobeAction::RECYCLE_ADDON, p.Item("boots")); },
         "Sell boots; Delete boots", "WardrobeAddOnPreviewState"},
        {"buy at exactly the price", true, none,
         [](auto& p) {
             // 10 coins for the 10 coin hat is exactly enough, so it is bought and installed.
             p.shop.balance = 10;
             FireView(p, WardrobeAction::BUY_ADDON, p.Item("hat"));
         },
         "Buy hat; Install hat", "WardrobeXlargeMainState"},
        {"buy offline skips the install", true, none,
         [](auto& p) {
             p.shop.balance = 10;
             // Offline the purchase still goes through, but no install starts.
             p.shop.internet = false;
             FireView(p, WardrobeAction::BUY_ADDON, p.Item("hat"));
         },
         "Buy hat", "WardrobeXlargeMainState"},
        {"one coin short enters the buy state", true, none,
         [](auto& p) {
             // 9 coins, one short: the buy state reports the get coins click and opens the offers
             // once posted work runs.
             p.shop.balance = 9;
             FireView(p, WardrobeAction::BUY_ADDON, p.Item("hat"));
             p.RunPosted();
         },
         "Analytics getcoins; Offers", "WardrobeBuyGCState"},
        {"get more from the header", true, toPreview,
         [](auto& p) {
             // From the preview, closing the offers returns to the preview.
             FireView(p, WardrobeAction::OPEN_BUY_GC);
             p.RunPosted();
             p.offersClosed();
         },
         "Analytics getcoins; Offers; ShowPreview", "WardrobeAddOnPreviewState"},
        {"narrow open", false, nullptr, none, "categories.Update; categories.Top; ShowMain", "WardrobeCategoriesState"},
        {"narrow opens a listed category", false, none, toHats, "addons.Update Hats 2; addons.Top; ShowAddOns",
         "WardrobeAddOnsState"},
        {"add-ons back returns to the categories", false, toHats, [](auto& p) { FireView(p, WardrobeAction::BACK); },
         "ShowMain", "WardrobeCategoriesState"},
        {"add-ons close closes the page", false, toHats, [](auto& p) { FireView(p, WardrobeAction::CLOSE); }, "Close",
         "WardrobeCategoriesState"},
        {"add-ons open the preview", false, toHats, [](auto& p) { FireView(p, WardrobeAction::OPEN_ADDON, p.Item("cap")); },
         "preview.Update 2 cap; ShowPreview", "WardrobeAddOnPreviewState"},
        {"preview back returns to the list", false,
         [](auto& p) {
             // Opening hats and then the cap leaves the preview current; back from it returns to
             // the list.
             FireView(p, WardrobeAction::OPEN_CATEGORY, p.Category("hats"));
             FireView(p, WardrobeAction::OPEN_ADDON, p.Item("cap"));
         },
         [](auto& p) { FireView(p, WardrobeAction::BACK); }, "ShowAddOns", "WardrobeAddOnsState"},
        {"categories state has no add-on actions", false, none,
         [](auto& p) { FireView(p, WardrobeAction::BUY_ADDON, p.Item("hat")); }, "", "WardrobeCategoriesState"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh page per row, so no state carries from one row to the next.
        FakeWardrobePage page(row.xlarge);
        Stock(page);
        page.Open();
        if (row.before) {
            row.before(page);
            page.log.Take();
        }
        row.fire(page);
        EXPECT_EQ(page.log.Take(), row.log);
        EXPECT_EQ(page.Current(), row.state);
    }
}

TEST(WardrobeStates, CategoryWithoutListGoesStraightToThePreviewAndBack)
{
    FakeWardrobePage page(false);
    // Hats without a list open the preview over both hats with no current item, logged as "-";
    // back returns to the categories.
    Stock(page, false);
    page.Open();
    page.log.Take();
    FireView(page, WardrobeAction::OPEN_CATEGORY, page.Category("hats"));
    EXPECT_EQ(page.log.Take(), "preview.Update 2 -; ShowPreview");
    FireView(page, WardrobeAction::BACK);
    EXPECT_EQ(page.log.Take(), "ShowMain");
    EXPECT_EQ(page.Current(), "WardrobeCategoriesState");
}

TEST(WardrobeStates, BadCallersAndPayloadsRaiseTheAsserts)
{
    FakeWardrobePage page(true);
    Stock(page);
    page.Open();
    try {
        // FORWARD from the wide main state throws InvalidOperationException naming that state.
        FireView(page, WardrobeAction::FORWARD);
        FAIL() << "forward from itself";
    } catch (const Runtime::InvalidOperationException& e) {
        EXPECT_STREQ(e.what(), "Invalid caller state WardrobeXlargeMainState");
    }
    try {
        // OPEN_CATEGORY without a payload throws ArgumentNullException.
        FireView(page, WardrobeAction::OPEN_CATEGORY);
        FAIL() << "no category";
    } catch (const Runtime::ArgumentNullException& e) {
        EXPECT_STREQ(e.what(), "Category item should not be null");
    }
    // The machine is still usable.
    page.log.Take();
    FireView(page, WardrobeAction::CLOSE);
    EXPECT_EQ(page.log.Take(), "Close");
}

// Which category the wide layout opens first.
TEST(WardrobeStates, WideLayoutFirstCategory)
{
    struct Case {
        const char* name;
        bool ownSomething;
        int otherCategories;
        const char* opened;
    } cases[] = {
        {"my items when it holds something", true, 3, "myitems"},
        {"else the second shown category", false, 3, "c2"},
        {"else my items anyway", false, 0, "myitems"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeWardrobePage page(true);
        // Shown order (by position): my items, c2, c0, c1; the id order differs.
        const int positions[] = {2, 3, 1};
        for (int i = 0; i < c.otherCategories; ++i)
            page.AddCategory("c" + std::to_string(i), "C", positions[i]);
        if (c.ownSomething)
            page.AddAddOn("a", c.otherCategories ? "c0" : "myitems", 1, AddOnState::READY);
        page.Open();
        ASSERT_TRUE(page.SelectedCategory());
        EXPECT_EQ(page.SelectedCategory()->Id(), c.opened);
    }
}

TEST(WardrobeStates, PendingPurchaseCompletesWhenTheBalanceCoversIt)
{
    FakeWardrobePage page(true);
    Stock(page);
    page.Open();
    // 9 coins against the 10 coin hat: the buy state keeps the hat as AddOnToBuy.
    page.shop.balance = 9;
    FireView(page, WardrobeAction::BUY_ADDON, page.Item("hat"));
    page.RunPosted();
    ASSERT_EQ(page.buyState->AddOnToBuy(), page.addOns["hat"]);
    page.log.Take();

    // Each balance change closes the offers; at 10 the pending hat is bought and installed and
    // then cleared.
    page.balanceListener(9);   // a change that does not cover it
    page.RunPosted();
    EXPECT_EQ(page.log.Take(), "CloseOffers");
    page.shop.balance = 10;
    page.balanceListener(10);
    page.RunPosted();
    EXPECT_EQ(page.log.Take(), "CloseOffers; Buy hat; Install hat");
    EXPECT_FALSE(page.buyState->AddOnToBuy());

    // Closing the offers returns to the wide main state and drops the balance subscription.
    page.offersClosed();
    EXPECT_EQ(page.Current(), "WardrobeXlargeMainState");
    EXPECT_FALSE(page.balanceListener) << "unsubscribed on the way back";
}

TEST(WardrobeStates, ChildModeGateFirstAndAFailedGateGoesBackWithoutAnalytics)
{
    FakeWardrobePage page(false);
    Stock(page);
    page.childMode = true;
    page.Open();
    FireView(page, WardrobeAction::OPEN_CATEGORY, page.Category("hats"));
    page.log.Take();
    // In child mode only the gate starts; BACK is ignored while it is open.
    FireView(page, WardrobeAction::OPEN_BUY_GC);
    EXPECT_EQ(page.log.Take(), "Gate");
    FireView(page, WardrobeAction::BACK);   // ignored while the gate is open
    EXPECT_EQ(page.Current(), "WardrobeBuyGCState");
    // A failed gate posts the return to the add-ons without reporting the click.
    page.gateDone(false);
    page.RunPosted();
    EXPECT_EQ(page.log.Take(), "ShowAddOns");
    EXPECT_EQ(page.Current(), "WardrobeAddOnsState");

    FireView(page, WardrobeAction::OPEN_BUY_GC);
    // A passed gate reports the click and opens the offers without a RunPosted.
    page.gateDone(true);
    EXPECT_EQ(page.log.Take(), "Gate; Analytics getcoins; Offers");
}

TEST(WardrobeStates, ClosingThePageDuringTheGateLeavesTheMachineEmpty)
{
    FakeWardrobePage page(true);
    Stock(page);
    page.childMode = true;
    page.Open();
    FireView(page, WardrobeAction::OPEN_BUY_GC);
    // CLOSE with nullptr as the first argument during the gate drops the balance listener; the
    // late gate answer leaves the machine empty.
    page.machine.FireAction(nullptr, WardrobeAction::CLOSE);
    EXPECT_FALSE(page.balanceListener);
    page.gateDone(false);
    EXPECT_EQ(page.Current(), "none");
}

// A gate passed, or an offers screen scheduled, after the page closed belongs to a visit
// that is over: nothing may open the offers screen or report the click then, also not
// once the buy state has been entered again.
TEST(WardrobeStates, GateOrOffersOfAClosedVisitOpenNothing)
{
    FakeWardrobePage page(true);
    Stock(page);
    page.childMode = true;
    page.Open();
    FireView(page, WardrobeAction::OPEN_BUY_GC);
    // The first visit's gate callback is kept to be answered after that visit ends.
    auto staleGate = page.gateDone;
    page.machine.FireAction(nullptr, WardrobeAction::CLOSE);
    page.log.Take();
    staleGate(true);
    EXPECT_EQ(page.log.Take(), "");

    page.Open();
    FireView(page, WardrobeAction::OPEN_BUY_GC);
    page.log.Take();
    // The old callback is ignored in the new visit, whose own check stays in progress.
    staleGate(true);
    EXPECT_EQ(page.log.Take(), "") << "the old gate does not answer for the new one";
    EXPECT_TRUE(page.buyState->ParentalCheckInProgress());
    page.gateDone(true);
    EXPECT_EQ(page.log.Take(), "Analytics getcoins; Offers");

    // Without child mode, closing before RunPosted leaves the posted offers opening nothing.
    page.childMode = false;
    page.machine.FireAction(nullptr, WardrobeAction::CLOSE);
    page.Open();
    FireView(page, WardrobeAction::OPEN_BUY_GC);
    page.machine.FireAction(nullptr, WardrobeAction::CLOSE);
    page.log.Take();
    page.RunPosted();
    EXPECT_EQ(page.log.Take(), "");

    // An offers screen of an earlier visit closing late does not send the new one back.
    auto staleOffers = page.offersClosed;
    page.Open();
    FireView(page, WardrobeAction::OPEN_BUY_GC);
    page.RunPosted();
    // The stale offers callback leaves the new visit in the buy state; only the current one
    // returns to main.
    staleOffers();
    EXPECT_EQ(page.Current(), "WardrobeBuyGCState");
    page.offersClosed();
    EXPECT_EQ(page.Current(), "WardrobeXlargeMainState");
}

TEST(WardrobeStates, SellingTheLastOwnedAddOnInMyItemsGoesBackFromThePreview)
{
    FakeWardrobePage page(true);
    Stock(page);
    page.Open();   // opens my items, which holds the boots only
    FireView(page, WardrobeAction::OPEN_ADDON, page.Item("boots"));
    page.log.Take();
    // Recycled boots are no longer owned; the change from READY empties my items, so the preview
    // goes back to main.
    FireView(page, WardrobeAction::RECYCLE_ADDON, page.Item("boots"));
    std::vector<Addons::AddOnChangeEvent> changes{{page.addOns["boots"], AddOnState::READY}};
    page.previewState->OnEvent(CommonEvents::ADDONS_CHANGED, changes);
    EXPECT_EQ(page.log.Take(), "Sell boots; Delete boots; categories.HideHeader; ShowMain");
    EXPECT_EQ(page.Current(), "WardrobeXlargeMainState");
}

TEST(WardrobeStates, PreviewFollowsBoughtAndAddedAddOnsInMyItems)
{
    FakeWardrobePage page(true);
    Stock(page);
    page.Open();
    FireView(page, WardrobeAction::OPEN_ADDON, page.Item("boots"));
    page.shop.balance = 100;
    page.log.Take();
    // Buying the hat and sending its change from NOT_BOUGHT adds it to the my items preview and
    // refreshes it.
    page.shop.BuyAddOn(page.addOns["hat"]);
    std::vector<Addons::AddOnChangeEvent> changes{{page.addOns["hat"], AddOnState::NOT_BOUGHT}};
    page.previewState->OnEvent(CommonEvents::ADDONS_CHANGED, changes);
    EXPECT_EQ(page.log.Take(), "Buy hat; preview.Add hat; preview.Refresh hat");

    auto scarf = page.AddAddOn("scarf", "hats", 1, AddOnState::READY);
    // The model gets the scarf before the event reaches the preview state.
    page.model.AddNewAddOn(std::make_shared<View::WardrobeAddOnItem>(scarf, nullptr));
    page.previewState->OnEvent(CommonEvents::ADDONS_ADDED, scarf);
    EXPECT_EQ(page.log.Take(), "preview.Add scarf");
    // A payload that is not an add-on is ignored.
    page.previewState->OnEvent(CommonEvents::ADDONS_ADDED, std::string("not an add-on"));
    EXPECT_EQ(page.log.Take(), "");
}

TEST(WardrobeStates, BalanceEventsUpdateTheEnteredStateOnTheUiThread)
{
    FakeWardrobePage page(true);
    Stock(page);
    page.Open();
    // Only the wide main state is entered: its 42 is shown after RunPosted, the preview's 7 is
    // not.
    page.wideMain->OnEvent(CommonEvents::VCA_BALANCE_CHANGED, VirtualCurrency::VcaBalanceChangeEvent{42, 0});
    page.previewState->OnEvent(CommonEvents::VCA_BALANCE_CHANGED, VirtualCurrency::VcaBalanceChangeEvent{7, 0});
    EXPECT_NE(page.shownBalance, 42);
    page.RunPosted();
    EXPECT_EQ(page.shownBalance, 42) << "only the entered state posts";
}
