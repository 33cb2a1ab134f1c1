#pragma once

#include "Parlora/Veltrix/UI/State/UiStateManager.h"
#include "economy/Wardrobe/View/IWardrobeAddOnPreviewView.h"
#include "economy/Wardrobe/View/IWardrobeAddOnsView.h"
#include "economy/Wardrobe/View/IWardrobeCategoriesView.h"
#include "economy/Wardrobe/View/IWardrobeShop.h"
#include "economy/Wardrobe/View/WardrobeItems.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace Veltrix::Parlora::Wardrobe::Controllers {
class WardrobeUiState;
}

namespace Veltrix::Parlora::Wardrobe::View {

// The wardrobe page as its states see it: the machine and its states, the model, the
// views, the shop and the screens the buy state opens. UI thread.
class IWardrobeViewHelper {
public:
    using StatePtr = Controllers::WardrobeUiState*;
    virtual ~IWardrobeViewHelper() = default;

    virtual UI::State::UiStateManager& StateManager() = 0;
    virtual bool IsLayoutXlarge() const = 0;
    // The first screen's state: the wide main state or the categories state.
    virtual StatePtr MainState() = 0;
    // The states of the other layout are null.
    virtual StatePtr XLargeMainState() = 0;
    virtual StatePtr CategoriesState() = 0;
    virtual StatePtr AddOnsState() = 0;
    virtual StatePtr AddOnPreviewState() = 0;
    virtual StatePtr BuyGCState() = 0;

    virtual WardrobeItems& Items() = 0;
    virtual std::shared_ptr<WardrobeCategoryItem> SelectedCategory() const = 0;
    virtual void SetSelectedCategory(std::shared_ptr<WardrobeCategoryItem> category) = 0;
    virtual IWardrobeShop& Shop() = 0;

    virtual IWardrobeCategoriesView& CategoriesView() = 0;
    virtual IWardrobeAddOnsView& AddOnsView() = 0;
    virtual IWardrobeAddOnPreviewView& AddOnPreviewView() = 0;
    // Shows the balance in the wide layout's header.
    virtual void UpdateXLargeGoldCoinBalance(std::int32_t balance) = 0;

    virtual void ShowMainView() = 0;
    virtual void ShowAddOnsView() = 0;
    virtual void ShowPreviewView() = 0;
    virtual void Close() = 0;

    // Runs the action later on the UI thread. Any thread.
    virtual void RunOnUiThread(std::function<void()> action) = 0;
    virtual bool IsChildMode() const = 0;
    // Shows the parental gate; `done` gets whether it was passed.
    virtual void StartParentalCheck(std::function<void(bool passed)> done) = 0;
    // Reports the get-coins click to the analytics tracker.
    virtual void ReportGetCoinsClick() = 0;
    // Shows the gold-coin offers screen; `closed` runs when it has closed.
    virtual void ShowIapScreen(std::function<void()> closed) = 0;
    virtual void CloseIapScreen() = 0;
    // The buy state's balance subscription. The listener is called on any thread.
    virtual void SubscribeBalanceChanged(std::function<void(std::int32_t balance)> listener) = 0;
    virtual void UnsubscribeBalanceChanged() = 0;
};

} // namespace Veltrix::Parlora::Wardrobe::View
