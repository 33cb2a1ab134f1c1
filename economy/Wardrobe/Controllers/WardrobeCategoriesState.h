/*
 * Declares the narrow layout's categories screen state. It overrides the caller-aware OnAction and
 * shows the balance in the categories view.
 */
#pragma once

#include "economy/Wardrobe/Controllers/WardrobeUiState.h"

namespace Veltrix::Parlora::Wardrobe::Controllers {

// The narrow layout's first screen: the categories list.
class WardrobeCategoriesState : public WardrobeUiState {
public:
    using WardrobeUiState::WardrobeUiState;
    using WardrobeUiState::OnAction;

    void OnAction(const WardrobeAction& action, const std::any& data, UI::State::UiState* caller) override;
    std::string ToString() const override { return "WardrobeCategoriesState"; }
    void UpdateCurrencyBalance(std::int32_t balance) override;
private:

};

} // namespace Veltrix::Parlora::Wardrobe::Controllers
