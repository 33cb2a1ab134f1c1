/*
 * Provides the base behaviour of every wardrobe state. It turns the manager's two-argument action
 * into a call that also names the caller state. It keeps the shown balance current and handles the
 * buy-currency and add-on actions shared between screens. Actions go out through the page's state
 * manager.
 */
#include "economy/Wardrobe/Controllers/WardrobeUiState.h"

#include "economy/VirtualCurrency/VcaBalanceChangeEvent.h"
#include "platform/Parlora/Events/CommonEvents.h"
#include "platform/WinUtils/Utils/Assert.h"

namespace Veltrix::Parlora::Wardrobe::Controllers {

using Addons::AddOnState;
using WinUtils::Utils::Assert;

WardrobeUiState::WardrobeUiState(View::IWardrobeViewHelper& page) : m_page(page) {}

// The manager enters a new state right before handing it the action, so a state that was
// entered by this action was called by the previous one; otherwise it called itself.
void WardrobeUiState::OnAction(const UI::State::UiAction& action, const std::any& data)
{
    // For example, with the categories state current, Fire(AddOnsState, FORWARD) enters the
    // add-ons state, which sets the flag, and the state then sees the categories state as caller.
    // Its next action finds the flag cleared and sees itself as caller.
    UiState* caller = m_enteredByThisAction ? PreviousState : this;
    m_enteredByThisAction = false;
    // Actions that are not wardrobe actions are dropped.
    if (const auto* wardrobeAction = dynamic_cast<const WardrobeAction*>(&action))
        OnAction(*wardrobeAction, data, caller);
}

void WardrobeUiState::OnAction(const WardrobeAction&, const std::any&, UI::State::UiState*)
{
    UpdateCurrencyBalance(m_page.Shop().GoldCoinBalance());
}

void WardrobeUiState::OnEvent(std::int32_t eventId, const Events::EventData& data)
{
    // States that have not been entered ignore events, and so does every state for event ids other
    // than a balance change.
    if (!Entered || eventId != Events::CommonEvents::VCA_BALANCE_CHANGED)
        return;
    const auto* change = data.As<VirtualCurrency::VcaBalanceChangeEvent>();
    if (!change)
        return;
    // The balance is captured by value, and the alive token guards against the state being
    // destroyed before the posted work runs.
    m_page.RunOnUiThread([alive = AliveToken(), this, balance = change->Balance] {
        if (!alive.expired())
            UpdateCurrencyBalance(balance);
    });
}

bool WardrobeUiState::HandleBuyCurrencyActions(const WardrobeAction& action, const std::any& data, UI::State::UiState* caller)
{
    if (action.Type != WardrobeActionType::OpenBuyGc)
        return false;
    // OpenBuyGc must come from this state's own views.
    AssertCaller(caller == this, caller);
    Fire(m_page.BuyGCState(), WardrobeAction::FORWARD, data);
    return true;
}

bool WardrobeUiState::HandleAddOnActions(const WardrobeAction& action, const std::any& data, UI::State::UiState* caller)
{
    const auto type = action.Type;
    // Buy-currency actions are handled here too, so a state that calls only this helper still
    // covers them.
    if (type == WardrobeActionType::OpenBuyGc)
        return HandleBuyCurrencyActions(action, data, caller);
    // This relies on the enum order: every type from OpenAddon to RecycleAddon counts as an add-on
    // action.
    if (type < WardrobeActionType::OpenAddon || type > WardrobeActionType::RecycleAddon)
        return false;
    AssertCaller(caller == this, caller);
    const auto* itemPtr = std::any_cast<std::shared_ptr<View::WardrobeAddOnItem>>(&data);
    Assert::IsTrue(itemPtr && *itemPtr, "The data of {0} should be a wardrobe add-on item", action.ToString());
    const auto& item = *itemPtr;
    const auto& addOn = item->AddOn();
    auto& shop = m_page.Shop();
    switch (type) {
    case WardrobeActionType::OpenAddon:
        Fire(m_page.AddOnPreviewState(), WardrobeAction::FORWARD, item);
        break;
    case WardrobeActionType::BuyAddon:
        // An affordable add-on is bought now; otherwise it goes as data to the buy state, which
        // waits for enough coins.
        if (shop.HasEnoughCurrencyToBuy(*addOn)) {
            shop.BuyAddOn(addOn);
            InstallAfterPurchase(addOn);
        } else {
            Fire(m_page.BuyGCState(), WardrobeAction::FORWARD, addOn);
        }
        break;
    case WardrobeActionType::InstallAddon:
        shop.InstallAddOn(addOn);
        break;
    case WardrobeActionType::UpdateAddon:
        shop.UpdateAddOn(addOn);
        break;
    case WardrobeActionType::EquipAddon:
        shop.EnableAddOn(addOn);
        break;
    case WardrobeActionType::UnequipAddon:
        shop.DisableAddOn(addOn);
        break;
    case WardrobeActionType::RecycleAddon:
        // Recycling sells the add-on first and then deletes it.
        shop.SellAddOn(addOn);
        shop.DeleteAddOn(addOn);
        break;
    default:
        break;
    }
    return true;
}

void WardrobeUiState::AssertCaller(bool valid, const UI::State::UiState* caller)
{
    // A null caller appears as an empty name in the message.
    Assert::State(valid, "Invalid caller state {0}", caller ? caller->ToString() : std::string());
}

void WardrobeUiState::Fire(UI::State::UiState* state, const WardrobeAction& action, const std::any& data) const
{
    m_page.StateManager().FireAction(state, action, data);
}

void WardrobeUiState::InstallAfterPurchase(const std::shared_ptr<Addons::AddOn>& addOn) const
{
    const auto state = addOn->State();
    // Only these three states need files; any other state skips the install.
    const bool needsFiles = state == AddOnState::BOUGHT_NOT_INSTALLED || state == AddOnState::INSTALL_ERROR ||
                            state == AddOnState::TO_UPDATE;
    if (needsFiles && m_page.Shop().IsInternetAvailable())
        m_page.Shop().InstallAddOn(addOn);
}

} // namespace Veltrix::Parlora::Wardrobe::Controllers
