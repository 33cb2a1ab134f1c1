/*
 * Declares the narrow layout's add-on list state. OnAction routes Forward and Back to the private
 * helpers, and UpdateCurrencyBalance writes into the add-ons view.
 */
#pragma once

#include "economy/Wardrobe/Controllers/WardrobeUiState.h"

namespace Veltrix::Parlora::Wardrobe::Controllers {

// The narrow layout's list of the add-ons of one category.
class WardrobeAddOnsState : public WardrobeUiState {
public:
    using WardrobeUiState::WardrobeUiState;
    using WardrobeUiState::OnAction;

    void OnAction(const WardrobeAction& action, const std::any& data, UI::State::UiState* caller) override;
    std::string ToString() const override { return "WardrobeAddOnsState"; }
    void UpdateCurrencyBalance(std::int32_t balance) override;
private:
    // Needs the categories state as caller and a category item as data.
    void Forward(const std::any& data, UI::State::UiState* caller);
    void Back(UI::State::UiState* caller);
};

} // namespace Veltrix::Parlora::Wardrobe::Controllers
