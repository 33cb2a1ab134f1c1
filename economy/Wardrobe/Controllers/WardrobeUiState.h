#pragma once

#include "Parlora/Veltrix/UI/State/UiState.h"
#include "Parlora/Veltrix/UI/State/WardrobeAction.h"
#include "economy/Wardrobe/View/IWardrobeViewHelper.h"
#include "platform/Parlora/Events/EventData.h"

#include <any>
#include <cstdint>
#include <memory>
#include <string>

namespace Veltrix::Parlora::Wardrobe::Controllers {

// A screen of the wardrobe. Every action reaches it with the caller state: the state that
// was current when the action was fired (itself for actions fired by its views, null
// when the machine was empty). UI thread unless said otherwise.
class WardrobeUiState : public UI::State::UiState {
public:
    using WardrobeAction = UI::State::WardrobeAction;
    using WardrobeActionType = UI::State::WardrobeActionType;

    explicit WardrobeUiState(View::IWardrobeViewHelper& page);

    View::IWardrobeViewHelper& WardrobeViewHelper() const { return m_page; }

    void OnAction(const UI::State::UiAction& action, const std::any& data) final;
    // Shows the balance; the first step of every subclass's OnAction.
    virtual void OnAction(const WardrobeAction& action, const std::any& data, UI::State::UiState* caller);
    virtual void UpdateCurrencyBalance(std::int32_t /*balance*/) {}
    // Balance changes update the shown balance on the UI thread. Any thread.
    virtual void OnEvent(std::int32_t eventId, const Events::EventData& data);

    bool HandleBuyCurrencyActions(const WardrobeAction& action, const std::any& data, UI::State::UiState* caller);
    bool HandleAddOnActions(const WardrobeAction& action, const std::any& data, UI::State::UiState* caller);

protected:
    void Entering() override { m_enteredByThisAction = true; }

    // InvalidOperationException "Invalid caller state <caller>" unless `valid`.
    static void AssertCaller(bool valid, const UI::State::UiState* caller);
    // The page's state manager.
    UI::State::UiStateManager& Machine() const { return m_page.StateManager(); }
    void Fire(UI::State::UiState* state, const WardrobeAction& action, const std::any& data = {}) const;
    // Installs a freshly bought add-on when it needs files and the network is up.
    void InstallAfterPurchase(const std::shared_ptr<Addons::AddOn>& addOn) const;
    // A weak token that callbacks check before touching the state.
    std::weak_ptr<void> AliveToken() const { return m_alive; }

private:
    View::IWardrobeViewHelper& m_page;
    bool m_enteredByThisAction = false;
    std::shared_ptr<void> m_alive = std::make_shared<int>(0);
};

} // namespace Veltrix::Parlora::Wardrobe::Controllers
