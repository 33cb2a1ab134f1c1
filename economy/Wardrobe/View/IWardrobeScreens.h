#pragma once

#include "economy/Wardrobe/View/IWardrobeAddOnPreviewView.h"
#include "economy/Wardrobe/View/IWardrobeAddOnsView.h"
#include "economy/Wardrobe/View/IWardrobeCategoriesView.h"

#include <cstdint>
#include <functional>

namespace Veltrix::Parlora::Wardrobe::View {

// The on-screen side of the wardrobe page: its views, the flipper between them, and the
// parental gate, offers screen and analytics the buy state uses. UI thread.
class IWardrobeScreens {
public:
    virtual ~IWardrobeScreens() = default;

    // Creates the categories, add-ons and preview views (in the wide layout inside the
    // wide main view) and shows the first screen.
    virtual void CreateViews(bool xlarge) = 0;
    virtual void DropViews() = 0;
    virtual IWardrobeCategoriesView& CategoriesView() = 0;
    virtual IWardrobeAddOnsView& AddOnsView() = 0;
    virtual IWardrobeAddOnPreviewView& AddOnPreviewView() = 0;
    virtual void UpdateXLargeGoldCoinBalance(std::int32_t balance) = 0;
    // Flips to the view in the slot (main 0, add-ons 1, preview 2 in the narrow layout;
    // main 0, preview 1 in the wide one), sliding in from the right or the left.
    virtual void FlipTo(int slot, bool fromRight) = 0;

    virtual void StartParentalCheck(std::function<void(bool passed)> done) = 0;
    virtual void ReportGetCoinsClick() = 0;
    virtual void ShowIapScreen(std::function<void()> closed) = 0;
    virtual void CloseIapScreen() = 0;
};

} // namespace Veltrix::Parlora::Wardrobe::View
