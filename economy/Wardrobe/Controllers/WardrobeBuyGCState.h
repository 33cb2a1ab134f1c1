#pragma once

#include "economy/Wardrobe/Controllers/WardrobeUiState.h"

namespace Veltrix::Parlora::Wardrobe::Controllers {

// Getting more gold coins: the parental gate in child mode, then the offers screen. An
// add-on that was too dear waits here and is bought as soon as a balance change covers
// its price. Every action is ignored while the gate is open.
class WardrobeBuyGCState : public WardrobeUiState {
public:
    using WardrobeUiState::WardrobeUiState;
    using WardrobeUiState::OnAction;

    void OnAction(const WardrobeAction& action, const std::any& data, UI::State::UiState* caller) override;
    std::string ToString() const override { return "WardrobeBuyGCState"; }

    const std::shared_ptr<Addons::AddOn>& AddOnToBuy() const { return addOnToBuy; }
    bool ParentalCheckInProgress() const { return parentalCheckInProgress; }

protected:
    void Leaving() override;

private:
    void Forward(const std::any& data, UI::State::UiState* caller);
    void ShowGcView();
    void GoBackToCurrent();
    void StopWaiting();
    // Posted to the UI thread by the balance listener, which runs on any thread.
    void OnBalanceChanged();

    UI::State::UiState* forwardFrom = nullptr;
    std::shared_ptr<Addons::AddOn> addOnToBuy;
    bool parentalCheckInProgress = false;
    bool subscribed = false;
    // Lives from Forward until the state is left: the gate, the offers screen and posted
    // work of a visit that is over find it gone and do nothing.
    std::shared_ptr<void> visit;
};

} // namespace Veltrix::Parlora::Wardrobe::Controllers
