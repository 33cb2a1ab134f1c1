/*
 * Declares the preview screen's state, which shows one add-on at a time. Like its siblings it
 * overrides the caller-aware OnAction and the balance display. It alone also overrides OnEvent,
 * which the base class uses only for balance changes.
 */
#pragma once

#include "economy/Wardrobe/Controllers/WardrobeUiState.h"

namespace Veltrix::Parlora::Wardrobe::Controllers {

// The add-on preview: one add-on of the selected category at a time.
class WardrobeAddOnPreviewState : public WardrobeUiState {
public:
    using WardrobeUiState::WardrobeUiState;
    using WardrobeUiState::OnAction;

    // The using-declaration above keeps the manager's two-argument OnAction visible; that one
    // works out the caller and then calls this overload.
    void OnAction(const WardrobeAction& action, const std::any& data, UI::State::UiState* caller) override;
    std::string ToString() const override { return "WardrobeAddOnPreviewState"; }
    void UpdateCurrencyBalance(std::int32_t balance) override;
    void OnEvent(std::int32_t eventId, const Events::EventData& data) override;
private:
    void ShowItem(const std::shared_ptr<View::WardrobeAddOnItem>& item);
    void OnAddOnsChanged(const Events::EventData& data);
    void OnAddOnAdded(const Events::EventData& data);

    UI::State::UiState* forwardFrom = nullptr;
};

} // namespace Veltrix::Parlora::Wardrobe::Controllers
