#pragma once

#include "economy/Wardrobe/View/IWardrobeDialogs.h"
#include "economy/Wardrobe/View/IWardrobeScreens.h"
#include "economy/Wardrobe/View/IWardrobeViewHelper.h"
#include "platform/Parlora/Events/EventData.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <map>
#include <memory>

namespace Veltrix::Parlora::Addons {
class AddOn;
}

namespace Veltrix::Parlora::Wardrobe::Controllers {
class WardrobeXlargeMainState;
class WardrobeCategoriesState;
class WardrobeAddOnsState;
class WardrobeAddOnPreviewState;
class WardrobeBuyGCState;
}

namespace Veltrix::Parlora::Wardrobe::View {

// The wardrobe page: owns the model, the navigation machine and its states, decides
// which view shows, and hands add-on and balance events to the views and states. The
// views themselves come from IWardrobeScreens. UI thread.
class WardrobeViewHelper : public IWardrobeViewHelper {
public:
    static constexpr const char* Tag = "WardrobeViewHelper";
    static constexpr std::chrono::milliseconds IgnoreInputAfterOpening{500};

    // The models of the catalogue: the add-on manager's add-ons, categories and store
    // inventory, read when the page shows.
    struct Catalogue {
        std::function<std::map<std::string, std::shared_ptr<Addons::AddOn>>()> AddOns;
        std::function<std::map<std::string, std::shared_ptr<Addons::AddOnCategory>>()> Categories;
        Addons::StoreInventory* StoreInventory = nullptr;
    };

    WardrobeViewHelper(bool xlarge, IWardrobeShop& shop, IWardrobeDialogs& dialogs, IWardrobeScreens& screens,
                       Catalogue catalogue);
    ~WardrobeViewHelper() override;
    WardrobeViewHelper(const WardrobeViewHelper&) = delete;
    WardrobeViewHelper& operator=(const WardrobeViewHelper&) = delete;

    // The wide layout is the one of every device that is not a phone.
    static bool ShouldUseXLargeLayout();

    bool CanShow() const { return m_shop.IsReady(); }
    // Shows the page; false (and Finished) when the managers are not ready.
    bool Show();
    void Hide();
    bool IsShown() const { return m_shown; }
    // The back key: always handled; goes back unless the buy state is current.
    bool OnBackButtonPressed();
    // The event-bus listener of the shown page. UI thread (the add-on manager posts its
    // events there; balance changes are re-posted by the states).
    void OnEvent(std::int32_t eventId, const Events::EventData& data);
    int CurrentViewIndex() const { return m_currentViewIndex; }

    // Raised by Close: the page's owner hides it.
    boost::signals2::signal<void()> Finished;

    // IWardrobeViewHelper
    UI::State::UiStateManager& StateManager() override { return m_stateManager; }
    bool IsLayoutXlarge() const override { return m_xlarge; }
    StatePtr MainState() override;
    StatePtr XLargeMainState() override;
    StatePtr CategoriesState() override;
    StatePtr AddOnsState() override;
    StatePtr AddOnPreviewState() override;
    StatePtr BuyGCState() override;
    WardrobeItems& Items() override { return m_items; }
    std::shared_ptr<WardrobeCategoryItem> SelectedCategory() const override { return m_selectedCategory; }
    void SetSelectedCategory(std::shared_ptr<WardrobeCategoryItem> category) override { m_selectedCategory = std::move(category); }
    IWardrobeShop& Shop() override { return m_shop; }
    IWardrobeCategoriesView& CategoriesView() override { return m_screens.CategoriesView(); }
    IWardrobeAddOnsView& AddOnsView() override { return m_screens.AddOnsView(); }
    IWardrobeAddOnPreviewView& AddOnPreviewView() override { return m_screens.AddOnPreviewView(); }
    void UpdateXLargeGoldCoinBalance(std::int32_t balance) override { m_screens.UpdateXLargeGoldCoinBalance(balance); }
    void ShowMainView() override { ShowView(MAIN); }
    void ShowAddOnsView() override;
    void ShowPreviewView() override { ShowView(PREVIEW); }
    void Close() override { Finished(); }
    void RunOnUiThread(std::function<void()> action) override { m_dialogs.RunOnUiThread(std::move(action)); }
    bool IsChildMode() const override { return m_dialogs.IsChildMode(); }
    void StartParentalCheck(std::function<void(bool)> done) override { m_screens.StartParentalCheck(std::move(done)); }
    void ReportGetCoinsClick() override { m_screens.ReportGetCoinsClick(); }
    void ShowIapScreen(std::function<void()> closed) override { m_screens.ShowIapScreen(std::move(closed)); }
    void CloseIapScreen() override { m_screens.CloseIapScreen(); }
    void SubscribeBalanceChanged(std::function<void(std::int32_t)> listener) override;
    void UnsubscribeBalanceChanged() override;

    // The event ids the shown page listens to.
    static const std::int32_t SubscribedEvents[10];

private:
    class Listener;

    void ShowView(int index);
    void OnAddOnAdded(const Events::EventData& data);
    // False when the event was consumed by putting on an add-on that became ready.
    bool OnAddOnsChanged(const Events::EventData& data);
    void ShowInstallErrorDialog(const Addons::AddOn& addOn);
    void Subscribe(bool on);

    const bool m_xlarge;
    const int MAIN = 0;
    const int ITEMS = 1;
    const int PREVIEW;
    const int BUY_GC;
    IWardrobeShop& m_shop;
    IWardrobeDialogs& m_dialogs;
    IWardrobeScreens& m_screens;
    Catalogue m_catalogue;
    WardrobeItems m_items;
    std::shared_ptr<WardrobeCategoryItem> m_selectedCategory;
    UI::State::UiStateManager m_stateManager;
    std::unique_ptr<Controllers::WardrobeXlargeMainState> m_xlargeMainState;
    std::unique_ptr<Controllers::WardrobeCategoriesState> m_categoriesState;
    std::unique_ptr<Controllers::WardrobeAddOnsState> m_addOnsState;
    std::unique_ptr<Controllers::WardrobeAddOnPreviewState> m_previewState;
    std::unique_ptr<Controllers::WardrobeBuyGCState> m_buyState;
    bool m_shown = false;
    int m_currentViewIndex = -1;
    std::uint64_t m_ignoreInputTimer = 0;
    std::shared_ptr<Listener> m_listener;
    std::shared_ptr<Listener> m_balanceListener;
    std::shared_ptr<void> m_alive = std::make_shared<int>(0);
};

} // namespace Veltrix::Parlora::Wardrobe::View
