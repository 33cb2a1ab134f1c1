/*
 * Runs the wide layout's main screen, which shows categories and add-ons side by side. Forward
 * fills the categories, opens a first category by firing OPEN_CATEGORY at itself, and then shows
 * the main view. OpenCategory selects the category and fills the add-ons view. Back from the
 * preview or buy state redraws the main screen, and Back from this screen closes the page.
 */
#include "economy/Wardrobe/Controllers/WardrobeXlargeMainState.h"

#include "platform/WinUtils/Utils/Assert.h"

namespace Veltrix::Parlora::Wardrobe::Controllers {

using WinUtils::Utils::Assert;

void WardrobeXlargeMainState::OnAction(const WardrobeAction& action, const std::any& data, UI::State::UiState* caller)
{
    WardrobeUiState::OnAction(action, data, caller);
    // Buy-currency and add-on actions are handled by the base class and end here.
    if (HandleBuyCurrencyActions(action, data, caller) || HandleAddOnActions(action, data, caller))
        return;
    auto& page = WardrobeViewHelper();
    switch (action.Type) {
    case WardrobeActionType::Forward:
        Forward(caller);
        break;
    case WardrobeActionType::Back:
        if (caller == this) {
            page.Close();
            return;
        }
        AssertCaller(caller == page.AddOnPreviewState() || caller == page.BuyGCState(), caller);
        ShowMain();
        break;
    case WardrobeActionType::Close:
        page.Close();
        break;
    case WardrobeActionType::OpenCategory:
        OpenCategory(data, caller);
        break;
    default:
        break;
    }
}

void WardrobeXlargeMainState::UpdateCurrencyBalance(std::int32_t balance)
{
    WardrobeViewHelper().UpdateXLargeGoldCoinBalance(balance);
}

void WardrobeXlargeMainState::Forward(UI::State::UiState* caller)
{
    AssertCaller(caller == nullptr, caller);
    auto& page = WardrobeViewHelper();
    page.CategoriesView().UpdateView(page.Items().GetCategories());
    // The entering flag was cleared before this nested action, so it arrives with this state as
    // caller, as OpenCategory requires. With no category to open, nothing is fired.
    if (auto category = FirstCategory())
        Fire(this, WardrobeAction::OPEN_CATEGORY, category);
    ShowMain();
}

std::shared_ptr<View::WardrobeCategoryItem> WardrobeXlargeMainState::FirstCategory()
{
    auto& page = WardrobeViewHelper();
    const auto& myItems = page.Items().GetMyItemsCategory();
    // For example, "my items" holding two add-ons wins at once; when it is empty and three
    // categories are shown, the second one, shown[1], is opened instead.
    if (myItems && !page.Items().GetAddOnsForCategory(*myItems).empty())
        return myItems;
    const auto& shown = page.CategoriesView().Items();
    if (shown.size() > 1)
        return shown[1];
    // With a single shown category, an empty "my items" still beats that category; with neither,
    // null comes back.
    if (myItems)
        return myItems;
    return shown.empty() ? nullptr : shown.front();
}

void WardrobeXlargeMainState::OpenCategory(const std::any& data, UI::State::UiState* caller)
{
    AssertCaller(caller == this, caller);
    const auto* category = std::any_cast<std::shared_ptr<View::WardrobeCategoryItem>>(&data);
    Assert::NotNull(category ? *category : nullptr, "data", "Category item should not be null");
    auto& page = WardrobeViewHelper();
    page.SetSelectedCategory(*category);
    page.CategoriesView().UpdateSelectedCategory(*category);
    page.AddOnsView().UpdateView((*category)->Title(), page.Items().GetAddOnsForCategory(**category));
    page.AddOnsView().ScrollToTop();
}

void WardrobeXlargeMainState::ShowMain()
{
    auto& page = WardrobeViewHelper();
    // The main view is shown with the categories header hidden and the balance refreshed.
    page.CategoriesView().HideHeader();
    UpdateCurrencyBalance(page.Shop().GoldCoinBalance());
    page.ShowMainView();
}

} // namespace Veltrix::Parlora::Wardrobe::Controllers
