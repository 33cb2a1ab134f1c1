#pragma once

#include "economy/Wardrobe/Controllers/WardrobeUiState.h"

namespace Veltrix::Parlora::Wardrobe::Controllers {

// The wide layout's first screen: categories and add-ons side by side.
class WardrobeXlargeMainState : public WardrobeUiState {
public:
    using WardrobeUiState::WardrobeUiState;
    using WardrobeUiState::OnAction;

    void OnAction(const WardrobeAction& action, const std::any& data, UI::State::UiState* caller) override;
    std::string ToString() const override { return "WardrobeXlargeMainState"; }
    void UpdateCurrencyBalance(std::int32_t balance) override;
private:
    void Forward(UI::State::UiState* caller);
    void OpenCategory(const std::any& data, UI::State::UiState* caller);
    void ShowMain();
    // The category opened first: my items when it holds something, else the second
    // shown category, else my items (or, without it, the first shown category).
    std::shared_ptr<View::WardrobeCategoryItem> FirstCategory();
};

} // namespace Veltrix::Parlora::Wardrobe::Controllers
