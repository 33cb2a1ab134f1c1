/*
 * Runs the wardrobe's add-on preview as a UI state: a Forward from the add-ons list or the
 * extra-large main state fills the preview with the selected category's items and remembers the
 * sender, so this state's own Back returns there. Add-on events keep the open preview in step. In
 * my items, changes of ownership add or remove item views, and a new add-on of the selected
 * category is added.
 */
#include "economy/Wardrobe/Controllers/WardrobeAddOnPreviewState.h"

#include "economy/Addons/AddOnChangeEvent.h"
#include "platform/Parlora/Events/CommonEvents.h"

#include <vector>

namespace Veltrix::Parlora::Wardrobe::Controllers {

using Addons::AddOnState;
using Events::CommonEvents;

namespace {

// Relies on the enum order: BOUGHT_NOT_INSTALLED and every state after it count as owned.
bool IsOwned(AddOnState state) { return state >= AddOnState::BOUGHT_NOT_INSTALLED; }

} // namespace

void WardrobeAddOnPreviewState::OnAction(const WardrobeAction& action, const std::any& data, UI::State::UiState* caller)
{
    // The base class sees each action first; an action that HandleAddOnActions handles goes no
    // further.
    WardrobeUiState::OnAction(action, data, caller);
    if (HandleAddOnActions(action, data, caller))
        return;
    auto& page = WardrobeViewHelper();
    switch (action.Type) {
    case WardrobeActionType::Forward: {
        // Only the add-ons list or the extra-large main state may forward here; the caller is kept
        // so that a later Back returns to it.
        AssertCaller(caller != nullptr && (caller == page.AddOnsState() || caller == page.XLargeMainState()), caller);
        forwardFrom = caller;
        // Any payload other than an item shows the list with no item picked.
        const auto* item = std::any_cast<std::shared_ptr<View::WardrobeAddOnItem>>(&data);
        ShowItem(item ? *item : nullptr);
        page.ShowPreviewView();
        break;
    }
    case WardrobeActionType::Back:
        // A Back that this state sends goes to where Forward came from; a Back from another state
        // lands here and shows the preview again.
        if (caller == this)
            Fire(forwardFrom, WardrobeAction::BACK);
        else
            page.ShowPreviewView();
        break;
    case WardrobeActionType::Close:
        AssertCaller(caller == this, caller);
        Fire(page.MainState(), WardrobeAction::CLOSE);
        break;
    default:
        break;
    }
}

void WardrobeAddOnPreviewState::UpdateCurrencyBalance(std::int32_t balance)
{
    WardrobeViewHelper().AddOnPreviewView().UpdateGoldCoinBalance(balance);
}

void WardrobeAddOnPreviewState::ShowItem(const std::shared_ptr<View::WardrobeAddOnItem>& item)
{
    auto& page = WardrobeViewHelper();
    const auto selected = page.SelectedCategory();
    std::vector<std::shared_ptr<View::WardrobeAddOnItem>> items;
    // With no category selected, the preview gets an empty list.
    if (selected)
        items = page.Items().GetAddOnsForCategory(*selected);
    page.AddOnPreviewView().UpdateView(items, item);
}

void WardrobeAddOnPreviewState::OnEvent(std::int32_t eventId, const Events::EventData& data)
{
    WardrobeUiState::OnEvent(eventId, data);
    if (eventId == CommonEvents::ADDONS_CHANGED)
        OnAddOnsChanged(data);
    else if (eventId == CommonEvents::ADDONS_ADDED)
        OnAddOnAdded(data);
}

// In my items, an add-on that was bought joins the preview and one that was sold leaves
// it; when the last one leaves, the preview goes back.
void WardrobeAddOnPreviewState::OnAddOnsChanged(const Events::EventData& data)
{
    const auto* changes = data.As<std::vector<Addons::AddOnChangeEvent>>();
    if (!changes)
        return;
    auto& page = WardrobeViewHelper();
    auto& view = page.AddOnPreviewView();
    for (const auto& change : *changes) {
        if (!change.AddOn)
            continue;
        auto item = page.Items().GetAddOnItem(change.AddOn->Id());
        if (!item)
            continue;
        const auto selected = page.SelectedCategory();
        // Only in my items does ownership decide membership; for example, an add-on whose previous
        // state was BOUGHT_NOT_INSTALLED and whose state is now lower than that loses its view.
        if (selected && selected == page.Items().GetMyItemsCategory()) {
            const bool wasOwned = IsOwned(change.PreviousState);
            const bool isOwned = IsOwned(change.AddOn->State());
            if (!wasOwned && isOwned) {
                view.AddItemView(item);
            } else if (wasOwned && !isOwned) {
                // If the sale leaves the category empty, the state backs out, but only while
                // entered, and the changes that remain are not processed.
                if (page.Items().GetAddOnsForCategory(*selected).empty()) {
                    if (Entered)
                        Machine().FireAction(WardrobeAction::BACK);
                    return;
                }
                view.RemoveItemView(item);
            }
        }
        // Each known item's view is refreshed, whatever the selected category.
        view.UpdateItemView(item);
    }
}

void WardrobeAddOnPreviewState::OnAddOnAdded(const Events::EventData& data)
{
    const auto* addOn = data.As<std::shared_ptr<Addons::AddOn>>();
    const auto selected = WardrobeViewHelper().SelectedCategory();
    // Only an add-on whose category map holds the selected category's id joins the preview.
    if (!addOn || !*addOn || !selected || !(*addOn)->CategoryMap()->contains(selected->Id()))
        return;
    if (auto item = WardrobeViewHelper().Items().GetAddOnItem((*addOn)->Id()))
        WardrobeViewHelper().AddOnPreviewView().AddItemView(item);
}

} // namespace Veltrix::Parlora::Wardrobe::Controllers
