/*
 * Drives the narrow layout's add-on list. The categories state forwards a category item here,
 * which becomes the page's selected category. A category without an index list skips the list and
 * goes straight on to the preview state. Back either returns to the categories or shows this list
 * again, depending on which state sent it.
 */
#include "economy/Wardrobe/Controllers/WardrobeAddOnsState.h"

#include "platform/WinUtils/Utils/Assert.h"

namespace Veltrix::Parlora::Wardrobe::Controllers {

using WinUtils::Utils::Assert;

void WardrobeAddOnsState::OnAction(const WardrobeAction& action, const std::any& data, UI::State::UiState* caller)
{
    // The base class refreshes the shown balance before anything else runs.
    WardrobeUiState::OnAction(action, data, caller);
    // The base class takes OpenBuyGc and every add-on action from OpenAddon to RecycleAddon, so
    // these never reach the switch.
    if (HandleAddOnActions(action, data, caller))
        return;
    switch (action.Type) {
    case WardrobeActionType::Forward:
        Forward(data, caller);
        break;
    case WardrobeActionType::Back:
        Back(caller);
        break;
    case WardrobeActionType::Close:
        AssertCaller(caller == this, caller);
        Fire(WardrobeViewHelper().MainState(), WardrobeAction::CLOSE);
        break;
    default:
        break;
    }
}

void WardrobeAddOnsState::UpdateCurrencyBalance(std::int32_t balance)
{
    WardrobeViewHelper().AddOnsView().UpdateGoldCoinBalance(balance);
}

void WardrobeAddOnsState::Forward(const std::any& data, UI::State::UiState* caller)
{
    auto& page = WardrobeViewHelper();
    AssertCaller(caller == page.CategoriesState(), caller);
    const auto* category = std::any_cast<std::shared_ptr<View::WardrobeCategoryItem>>(&data);
    Assert::NotNull(category ? *category : nullptr, "data", "categoryItem");
    page.SetSelectedCategory(*category);
    // For example, a category whose ShowIndexList is false never shows this list: the preview
    // state is entered at once, with no data.
    if (!(*category)->AddOnCategory()->ShowIndexList) {
        Fire(page.AddOnPreviewState(), WardrobeAction::FORWARD);
        return;
    }
    page.AddOnsView().UpdateView((*category)->Title(), page.Items().GetAddOnsForCategory(**category));
    page.AddOnsView().ScrollToTop();
    page.ShowAddOnsView();
}

void WardrobeAddOnsState::Back(UI::State::UiState* caller)
{
    auto& page = WardrobeViewHelper();
    if (caller == this) {
        // The selection is cleared before leaving, so the categories screen starts with no
        // category chosen.
        page.SetSelectedCategory(nullptr);
        Fire(page.CategoriesState(), WardrobeAction::BACK);
        return;
    }
    const auto selected = page.SelectedCategory();
    // This mirrors Forward: when the preview was reached without the list, going back from it
    // skips the list and returns to the categories.
    if (caller == page.AddOnPreviewState() && selected && !selected->AddOnCategory()->ShowIndexList) {
        Fire(page.CategoriesState(), WardrobeAction::BACK);
        return;
    }
    // Back is accepted only from the preview or the buy state; either one just shows this list
    // again.
    AssertCaller(caller == page.AddOnPreviewState() || caller == page.BuyGCState(), caller);
    page.ShowAddOnsView();
}

} // namespace Veltrix::Parlora::Wardrobe::Controllers
