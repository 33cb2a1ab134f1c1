/*
 * Stands in for the real page under the wardrobe controllers, which reach views, shop, state
 * manager and model only through the IWardrobeViewHelper interface. A test builds categories and
 * add-ons with AddCategory and AddAddOn, calls Open to fill the model and fire FORWARD from the
 * main state, then acts and compares log.Take() with the expected text. Callbacks the controllers
 * hand over (UI-thread work, the parental gate, the offers screen closing, balance changes) are
 * kept rather than run, so the test decides when they fire. The fake shop edits the add-on's state
 * and category map directly, as a real purchase would.
 */
#pragma once

// A wardrobe page whose views, shop and screens only write what they are asked into
// one log, so a test reads the effects of an action as one text.

#include "economy/Wardrobe/Controllers/WardrobeAddOnPreviewState.h"
#include "economy/Wardrobe/Controllers/WardrobeAddOnsState.h"
#include "economy/Wardrobe/Controllers/WardrobeBuyGCState.h"
#include "economy/Wardrobe/Controllers/WardrobeCategoriesState.h"
#include "economy/Wardrobe/Controllers/WardrobeXlargeMainState.h"
#include "economy/Wardrobe/View/IWardrobeViewHelper.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace WardrobeTest {

using namespace Veltrix::Parlora;
namespace UI = Veltrix::UI;
using namespace Veltrix::Parlora::Wardrobe;
using Addons::AddOn;
using Addons::AddOnCategory;
using Addons::AddOnState;

// Every fake holds a reference to the page's one Log, so lines from views, shop and screens appear
// in the order the calls were made.
struct Log {
    std::vector<std::string> lines;
    void Add(std::string line) { lines.push_back(std::move(line)); }
    // The lines so far joined by "; ", and a fresh start.
    std::string Take()
    {
        // For lines {"Buy cap", "ShowPreview"} the result is "Buy cap; ShowPreview"; with no lines
        // it is an empty string.
        std::string text;
        for (const auto& line : lines)
            text += (text.empty() ? "" : "; ") + line;
        lines.clear();
        return text;
    }
};

// Keeps the last categories it was given, so Items() hands the controller back what it showed.
struct FakeCategoriesView : View::IWardrobeCategoriesView {
    Log& log;
    std::vector<CategoryItemPtr> items;
    explicit FakeCategoriesView(Log& l) : log(l) {}
    void UpdateView(const std::vector<CategoryItemPtr>& categories) override
    {
        items = categories;
        // Ordered by the category's Position, with equal positions kept in the order passed;
        // "myitems" at 0 therefore comes before categories with higher positions.
        std::ranges::stable_sort(items, {}, [](const auto& c) { return c->AddOnCategory()->Position; });
        log.Add("categories.Update");
    }
    const std::vector<CategoryItemPtr>& Items() const override { return items; }
    void UpdateSelectedCategory(const CategoryItemPtr& c) override { log.Add("categories.Select " + c->Id()); }
    void ScrollToTop() override { log.Add("categories.Top"); }
    // Balance updates are ignored, so they never show in the log.
    void UpdateGoldCoinBalance(std::int32_t) override {}
    void HideHeader() override { log.Add("categories.HideHeader"); }
};

// The name prefixes every line; the page uses "addons", giving lines such as "addons.Update Hats
// 3".
struct FakeAddOnsView : View::IWardrobeAddOnsView {
    Log& log;
    std::string name;
    FakeAddOnsView(Log& l, std::string n) : log(l), name(std::move(n)) {}
    void UpdateView(const std::string& title, const std::vector<AddOnItemPtr>& addOns) override
    {
        log.Add(name + ".Update " + title + " " + std::to_string(addOns.size()));
    }
    void ScrollToTop() override { log.Add(name + ".Top"); }
    void UpdateGoldCoinBalance(std::int32_t) override {}
    void AddItemView(const AddOnItemPtr& item) override { log.Add(name + ".Add " + item->Id()); }
    void RemoveItemView(const AddOnItemPtr& item) override { log.Add(name + ".Remove " + item->Id()); }
    void UpdateItemView(const AddOnItemPtr& item) override { log.Add(name + ".Refresh " + item->Id()); }
};

struct FakePreviewView : View::IWardrobeAddOnPreviewView {
    Log& log;
    explicit FakePreviewView(Log& l) : log(l) {}
    void UpdateView(const std::vector<AddOnItemPtr>& items, const AddOnItemPtr& item) override
    {
        // A missing item is written as "-", for example "preview.Update 2 -".
        log.Add("preview.Update " + std::to_string(items.size()) + " " + (item ? item->Id() : "-"));
    }
    void UpdateGoldCoinBalance(std::int32_t) override {}
    void AddItemView(const AddOnItemPtr& item) override { log.Add("preview.Add " + item->Id()); }
    void RemoveItemView(const AddOnItemPtr& item) override { log.Add("preview.Remove " + item->Id()); }
    void UpdateItemView(const AddOnItemPtr& item) override { log.Add("preview.Refresh " + item->Id()); }
};

// Buying moves the add-on to BOUGHT_NOT_INSTALLED and into my items; selling back to
// NOT_BOUGHT and out of my items.
struct FakeShop : View::IWardrobeShop {
    Log& log;
    // Starts at 0. HasEnoughCurrencyToBuy compares price <= balance, so with 150 coins an add-on
    // priced 150 can be bought, and BuyAddOn then leaves 0.
    std::int32_t balance = 0;
    bool internet = true;
    // Set by the page constructor to its "myitems" category, the category BuyAddOn files bought
    // add-ons under.
    std::shared_ptr<AddOnCategory> myItems;
    explicit FakeShop(Log& l) : log(l) {}
    // A test sets this to false to make IsReady report the shop as not ready.
    bool ready = true;
    // Optional hook run after the Enable line is logged, letting a test react to an enable, for
    // example by changing the add-on's state.
    std::function<void(const AddOnPtr&)> onEnable;
    bool IsReady() const override { return ready; }
    std::int32_t GoldCoinBalance() const override { return balance; }
    bool HasEnoughCurrencyToBuy(const AddOn& a) const override { return a.Price() <= balance; }
    bool IsInternetAvailable() const override { return internet; }
    void BuyAddOn(const AddOnPtr& a) override
    {
        log.Add("Buy " + a->Id());
        balance -= a->Price();
        a->SetState(AddOnState::BOUGHT_NOT_INSTALLED);
        (*a->CategoryMap())[AddOnCategory::MY_ITEMS_CATEGORY_ID] = myItems;
    }
    void SellAddOn(const AddOnPtr& a) override
    {
        log.Add("Sell " + a->Id());
        a->SetState(AddOnState::NOT_BOUGHT);
        // Only the MY_ITEMS entry is erased; the add-on keeps its other categories, and the
        // balance is left as it is.
        a->CategoryMap()->erase(AddOnCategory::MY_ITEMS_CATEGORY_ID);
    }
    void DeleteAddOn(const AddOnPtr& a) override { log.Add("Delete " + a->Id()); }
    void InstallAddOn(const AddOnPtr& a) override { log.Add("Install " + a->Id()); }
    void UpdateAddOn(const AddOnPtr& a) override { log.Add("UpdateAddOn " + a->Id()); }
    void EnableAddOn(const AddOnPtr& a) override
    {
        log.Add("Enable " + a->Id());
        if (onEnable)
            onEnable(a);
    }
    void DisableAddOn(const AddOnPtr& a) override { log.Add("Disable " + a->Id()); }
};

class FakeWardrobePage : public View::IWardrobeViewHelper {
public:
    // The "myitems" category is created first, so AddAddOn can file already-bought add-ons there
    // and the shop has it for purchases. The controllers are built in the body, after every member
    // they are given has been initialised.
    explicit FakeWardrobePage(bool xlarge) : xlarge(xlarge)
    {
        shop.myItems = AddCategory("myitems", "My items", 0);
        machine.BackAction = &UI::State::WardrobeAction::BACK;
        // Only the controllers for the chosen layout exist; the accessors for the others return
        // null.
        if (xlarge) {
            wideMain = std::make_unique<Controllers::WardrobeXlargeMainState>(*this);
        } else {
            categoriesState = std::make_unique<Controllers::WardrobeCategoriesState>(*this);
            addOnsState = std::make_unique<Controllers::WardrobeAddOnsState>(*this);
        }
        previewState = std::make_unique<Controllers::WardrobeAddOnPreviewState>(*this);
        buyState = std::make_unique<Controllers::WardrobeBuyGCState>(*this);
    }

    // An existing category with the same id is replaced in the map.
    std::shared_ptr<AddOnCategory> AddCategory(const std::string& id, const std::string& title, int position,
                                               bool showIndexList = true)
    {
        auto c = std::make_shared<AddOnCategory>();
        c->Id = id;
        c->Description = title;
        c->Position = position;
        c->ShowIndexList = showIndexList;
        categories[id] = c;
        return c;
    }
    // The category must already have been added, since categories.at throws std::out_of_range
    // otherwise. A state at or above BOUGHT_NOT_INSTALLED in enum order also puts the add-on into
    // "myitems". A repeated id replaces the earlier add-on.
    std::shared_ptr<AddOn> AddAddOn(const std::string& id, const std::string& category, int price,
                                    AddOnState state = AddOnState::NOT_BOUGHT)
    {
        auto a = std::make_shared<AddOn>();
        a->SetId(id);
        a->SetDescription(id);
        a->SetPrice(price);
        a->SetState(state);
        (*a->CategoryMap())[category] = categories.at(category);
        if (state >= AddOnState::BOUGHT_NOT_INSTALLED)
            (*a->CategoryMap())["myitems"] = categories.at("myitems");
        addOns[id] = a;
        return a;
    }
    // Fills the model and opens the first screen.
    void Open()
    {
        // The model is filled from the maps as they are now, so add-ons added after Open are not
        // in it.
        model.Init(addOns, categories, nullptr);
        machine.FireAction(MainState(), UI::State::WardrobeAction::FORWARD);
    }
    // These look up the model, so they find items only after Open.
    std::shared_ptr<View::WardrobeAddOnItem> Item(const std::string& id) { return model.GetAddOnItem(id); }
    std::shared_ptr<View::WardrobeCategoryItem> Category(const std::string& id) { return model.GetCategoryItem(id); }
    // Returns "none" while the state manager has no current state.
    std::string Current() const { return machine.GetCurrentState() ? machine.GetCurrentState()->ToString() : "none"; }
    void RunPosted()
    {
        // The queue is moved out first, so actions posted while these run wait for the next call
        // instead of extending this loop; clear() leaves the moved-from vector empty.
        auto pending = std::move(posted);
        posted.clear();
        for (auto& action : pending)
            action();
    }

    // IWardrobeViewHelper
    UI::State::UiStateManager& StateManager() override { return machine; }
    bool IsLayoutXlarge() const override { return xlarge; }
    // The wide main state in the xlarge layout, otherwise the categories state.
    StatePtr MainState() override { return xlarge ? wideMain.get() : static_cast<StatePtr>(categoriesState.get()); }
    StatePtr XLargeMainState() override { return wideMain.get(); }
    StatePtr CategoriesState() override { return categoriesState.get(); }
    StatePtr AddOnsState() override { return addOnsState.get(); }
    StatePtr AddOnPreviewState() override { return previewState.get(); }
    StatePtr BuyGCState() override { return buyState.get(); }
    View::WardrobeItems& Items() override { return model; }
    std::shared_ptr<View::WardrobeCategoryItem> SelectedCategory() const override { return selected; }
    void SetSelectedCategory(std::shared_ptr<View::WardrobeCategoryItem> c) override { selected = std::move(c); }
    View::IWardrobeShop& Shop() override { return shop; }
    View::IWardrobeCategoriesView& CategoriesView() override { return categoriesView; }
    View::IWardrobeAddOnsView& AddOnsView() override { return addOnsView; }
    View::IWardrobeAddOnPreviewView& AddOnPreviewView() override { return previewView; }
    // Recorded rather than logged; -1 means it was never called.
    void UpdateXLargeGoldCoinBalance(std::int32_t balance) override { shownBalance = balance; }
    void ShowMainView() override { log.Add("ShowMain"); }
    void ShowAddOnsView() override { log.Add("ShowAddOns"); }
    void ShowPreviewView() override { log.Add("ShowPreview"); }
    void Close() override { log.Add("Close"); }
    // Queued without running; RunPosted runs it.
    void RunOnUiThread(std::function<void()> action) override { posted.push_back(std::move(action)); }
    bool IsChildMode() const override { return childMode; }
    // The test answers the gate by calling gateDone(true) or gateDone(false); a second check
    // replaces the first callback.
    void StartParentalCheck(std::function<void(bool)> done) override
    {
        log.Add("Gate");
        gateDone = std::move(done);
    }
    void ReportGetCoinsClick() override { log.Add("Analytics getcoins"); }
    void ShowIapScreen(std::function<void()> closed) override
    {
        log.Add("Offers");
        offersClosed = std::move(closed);
    }
    void CloseIapScreen() override { log.Add("CloseOffers"); }
    // Only one listener is kept; a later subscription replaces it, and unsubscribing clears it.
    void SubscribeBalanceChanged(std::function<void(std::int32_t)> listener) override { balanceListener = std::move(listener); }
    void UnsubscribeBalanceChanged() override { balanceListener = nullptr; }

    bool xlarge;
    bool childMode = false;
    // Declared before the fakes below, so it exists when they bind their references to it.
    Log log;
    std::map<std::string, std::shared_ptr<AddOnCategory>> categories;
    std::map<std::string, std::shared_ptr<AddOn>> addOns;
    View::WardrobeItems model;
    std::shared_ptr<View::WardrobeCategoryItem> selected;
    FakeShop shop{log};
    FakeCategoriesView categoriesView{log};
    FakeAddOnsView addOnsView{log, "addons"};
    FakePreviewView previewView{log};
    std::int32_t shownBalance = -1;
    std::vector<std::function<void()>> posted;
    std::function<void(bool)> gateDone;
    std::function<void()> offersClosed;
    std::function<void(std::int32_t)> balanceListener;
    // The controllers are declared after it and everything else, so they are destroyed first,
    // while the state manager, model and fakes they were built with still exist.
    UI::State::UiStateManager machine;
    std::unique_ptr<Controllers::WardrobeXlargeMainState> wideMain;
    std::unique_ptr<Controllers::WardrobeCategoriesState> categoriesState;
    std::unique_ptr<Controllers::WardrobeAddOnsState> addOnsState;
    std::unique_ptr<Controllers::WardrobeAddOnPreviewState> previewState;
    std::unique_ptr<Controllers::WardrobeBuyGCState> buyState;
};

} // namespace WardrobeTest
