/*
 * Runs the narrow layout's categories screen. Forward fills the list when the page opens.
 * OpenCategory hands the tapped category to the add-ons state. Back from this screen closes the
 * page, while Back from another state just shows this screen again.
 */
#include "economy/Wardrobe/Controllers/WardrobeCategoriesState.h"

namespace Veltrix::Parlora::Wardrobe::Controllers {

void WardrobeCategoriesState::OnAction(const WardrobeAction& action, const std::any& data, UI::State::UiState* caller)
{
    WardrobeUiState::OnAction(action, data, caller);
    if (HandleBuyCurrencyActions(action, data, caller))
        return;
    auto& page = WardrobeViewHelper();
    switch (action.Type) {
    case WardrobeActionType::Forward:
        // Forward is valid only when the machine was empty, which means the page is opening.
        AssertCaller(caller == nullptr, caller);
        page.CategoriesView().UpdateView(page.Items().GetCategories());
        page.CategoriesView().ScrollToTop();
        page.ShowMainView();
        break;
    case WardrobeActionType::Back:
        // Back pressed on this screen itself closes the page.
        if (caller == this) {
            page.Close();
            return;
        }
        AssertCaller(caller == page.AddOnsState() || caller == page.BuyGCState(), caller);
        page.ShowMainView();
        break;
    case WardrobeActionType::Close:
        page.Close();
        break;
    case WardrobeActionType::OpenCategory:
        AssertCaller(caller == this, caller);
        Fire(page.AddOnsState(), WardrobeAction::FORWARD, data);
        break;
    default:
        break;
    }
}

void WardrobeCategoriesState::UpdateCurrencyBalance(std::int32_t balance)
{
    WardrobeViewHelper().CategoriesView().UpdateGoldCoinBalance(balance);
}

} // namespace Veltrix::Parlora::Wardrobe::Controllers
