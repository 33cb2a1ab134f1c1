/*
 * Runs the gold-coin purchase flow. Forward records the calling state, starts a new visit and
 * keeps any add-on passed as data. In child mode the parental gate opens first; otherwise the
 * offers screen is posted to the UI thread. Closing the offers screen, or failing the gate, fires
 * Back to the recorded caller. A balance change closes the offers screen and buys the waiting
 * add-on once it is affordable.
 */
#include "economy/Wardrobe/Controllers/WardrobeBuyGCState.h"

namespace Veltrix::Parlora::Wardrobe::Controllers {

void WardrobeBuyGCState::OnAction(const WardrobeAction& action, const std::any& data, UI::State::UiState* caller)
{
    // This is set in child mode and stays set through the offers screen, so actions are dropped
    // until the gate fails or the offers close.
    if (parentalCheckInProgress)
        return;
    WardrobeUiState::OnAction(action, data, caller);
    switch (action.Type) {
    case WardrobeActionType::Forward:
        Forward(data, caller);
        break;
    case WardrobeActionType::Back:
        StopWaiting();
        // Returns to whichever state forwarded here.
        Fire(forwardFrom, WardrobeAction::BACK);
        break;
    case WardrobeActionType::Close:
        StopWaiting();
        AssertCaller(caller == this, caller);
        Fire(WardrobeViewHelper().MainState(), WardrobeAction::CLOSE);
        break;
    default:
        break;
    }
}

void WardrobeBuyGCState::Forward(const std::any& data, UI::State::UiState* caller)
{
    auto& page = WardrobeViewHelper();
    if (!subscribed) {
        subscribed = true;
        // The subscription is made once per stay and dropped by StopWaiting. The listener may run
        // on any thread, so it hops to the UI thread and checks the alive token there.
        page.SubscribeBalanceChanged([alive = AliveToken(), this, &page](std::int32_t) {
            page.RunOnUiThread([alive, this] {
                if (!alive.expired())
                    OnBalanceChanged();
            });
        });
    }
    forwardFrom = caller;
    // A fresh token expires the callbacks of any earlier visit, which hold only a weak copy of the
    // old one.
    visit = std::make_shared<int>(0);
    const std::weak_ptr<void> thisVisit = visit;
    const auto* addOn = std::any_cast<std::shared_ptr<Addons::AddOn>>(&data);
    // Data that is not an add-on leaves nothing waiting; a later balance change then only closes
    // the offers screen.
    addOnToBuy = addOn ? *addOn : nullptr;
    if (page.IsChildMode()) {
        parentalCheckInProgress = true;
        page.StartParentalCheck([alive = AliveToken(), thisVisit, this](bool passed) {
            if (alive.expired() || thisVisit.expired())
                return;
            if (passed) {
                ShowGcView();
                return;
            }
            // The flag is cleared before the Back goes out; otherwise OnAction would drop that
            // Back.
            parentalCheckInProgress = false;
            GoBackToCurrent();
        });
        return;
    }
    page.RunOnUiThread([alive = AliveToken(), thisVisit, this] {
        if (!alive.expired() && !thisVisit.expired())
            ShowGcView();
    });
}

void WardrobeBuyGCState::ShowGcView()
{
    auto& page = WardrobeViewHelper();
    page.ReportGetCoinsClick();
    page.ShowIapScreen([alive = AliveToken(), thisVisit = std::weak_ptr<void>(visit), this] {
        if (alive.expired() || thisVisit.expired())
            return;
        parentalCheckInProgress = false;
        GoBackToCurrent();
    });
}

// Back to where the buy state was entered from; nothing happens when the machine has
// left this state meanwhile (the page closed while the gate or the offers were open).
void WardrobeBuyGCState::GoBackToCurrent()
{
    if (Machine().GetCurrentState() == this)
        Machine().FireAction(WardrobeAction::BACK);
}

void WardrobeBuyGCState::StopWaiting()
{
    addOnToBuy.reset();
    if (subscribed) {
        subscribed = false;
        WardrobeViewHelper().UnsubscribeBalanceChanged();
    }
}

// The page may empty the machine while this state is current (hiding the page); the
// subscription and the pending add-on end with it.
void WardrobeBuyGCState::Leaving()
{
    StopWaiting();
    parentalCheckInProgress = false;
    visit.reset();
}

void WardrobeBuyGCState::OnBalanceChanged()
{
    // Posted updates that arrive after the state has been left do nothing.
    if (!Entered)
        return;
    auto& page = WardrobeViewHelper();
    page.CloseIapScreen();
    if (!addOnToBuy || !page.Shop().HasEnoughCurrencyToBuy(*addOnToBuy))
        return;
    // The add-on is taken out before buying, so a second balance change finds nothing left to buy.
    auto addOn = std::move(addOnToBuy);
    addOnToBuy.reset();
    page.Shop().BuyAddOn(addOn);
    InstallAfterPurchase(addOn);
}

} // namespace Veltrix::Parlora::Wardrobe::Controllers
