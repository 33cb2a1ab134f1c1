#pragma once

#include "Parlora/Veltrix/UI/State/UiStateManager.h"
#include "runtime/xaml/UserControl.h"

#include <cstdint>

namespace Veltrix::Parlora::Wardrobe::View {

// The header of the wardrobe's screens: "You have <balance>", get more (OPEN_BUY_GC) and
// close (the close action). Presses count only while the header is active. UI thread.
class WardrobeHeaderView : public Runtime::Xaml::UserControl {
public:
    explicit WardrobeHeaderView(QQuickItem* parent = nullptr);

    void Init(UI::State::UiStateManager* stateManager, const UI::State::UiAction* closeAction);
    void SetCurrentGoldCoinsBalance(std::int32_t balance);
    void LocalizeComponent();
    void Activate() { m_active = true; }
    void Deactivate() { m_active = false; }
    std::string BalanceText() const;

    void OnGetMoreButtonPressed();
    void OnCloseButtonPressed();

private:
    bool Hits(const char* element, QPointF point) const;

    UI::State::UiStateManager* m_stateManager = nullptr;
    const UI::State::UiAction* m_closeAction = nullptr;
    std::string m_youHave;
    std::int32_t m_balance = 0;
    bool m_active = true;
};

} // namespace Veltrix::Parlora::Wardrobe::View
