#pragma once

#include "game/Ads/GameVideoAdManager.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace Veltrix::XAML {
class PopupCurrencyAwarded;
}

namespace Veltrix::Mimblet::Ads {

// The clip reward as the user sees it: the currency-awarded pop-up in its
// spinner-and-button layout, and the food panel reopened under it when the clip was
// started from there. Install gives both to the game's clip manager. UI thread only.
class ClipRewardPopup final : public GameVideoAdManager::RewardPopup {
public:
    explicit ClipRewardPopup(std::shared_ptr<Veltrix::XAML::PopupCurrencyAwarded> popup);

    static void Install(GameVideoAdManager& manager);
    // `icon`: a package path ("/Assets/x.png") or an address.
    static std::shared_ptr<GameVideoAdManager::RewardPopup> Create(std::int32_t amount, std::string_view icon);
    // Shows a new food panel with its watch-video offer as a modal pop-up; `loaded` runs
    // once it has loaded; completes when it has closed.
    static QCoro::Task<void> ShowPurchaseControl(std::function<void()> loaded);

    void HideSpinner() override;
    QCoro::Task<GameVideoAdManager::PopupResult> ShowAsync() override;
    const std::shared_ptr<Veltrix::XAML::PopupCurrencyAwarded>& Popup() const { return m_popup; }

private:
    std::shared_ptr<Veltrix::XAML::PopupCurrencyAwarded> m_popup;
};

} // namespace Veltrix::Mimblet::Ads
