/*
 * Wraps the currency-awarded pop-up as the clip manager's reward pop-up, and through Install hands
 * the manager the factory and the food-panel display it calls. Create builds the
 * spinner-and-button pop-up from an amount and icon; ShowAsync shows it modally and maps its
 * result onto the manager's PopupResult.
 */
#include "game/Ads/ClipRewardPopup.h"

#include "Parlora/Veltrix/XAML/PopupCurrencyAwarded.h"
#include "game/XAML/PurchaseControl.h"
#include "platform/Utils/CommonUtils.h"
#include "platform/Utils/FrameworkElementExtensions.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/ElementEvents.h"

#include <utility>

namespace Veltrix::Mimblet::Ads {

using Veltrix::XAML::PopupCurrencyAwarded;
using Veltrix::XAML::PopupCurrencyAwardedResult;
using PopupResult = GameVideoAdManager::PopupResult;

ClipRewardPopup::ClipRewardPopup(std::shared_ptr<PopupCurrencyAwarded> popup) : m_popup(std::move(popup)) {}

void ClipRewardPopup::Install(GameVideoAdManager& manager) { manager.SetPopupServices(&Create, &ShowPurchaseControl); }

std::shared_ptr<GameVideoAdManager::RewardPopup> ClipRewardPopup::Create(std::int32_t amount, std::string_view icon)
{
    const std::string path(icon);
    const std::string uri = path.find("://") == std::string::npos ? Utils::CommonUtils::CreatePlatformUri(path) : path;
    return std::make_shared<ClipRewardPopup>(PopupCurrencyAwarded::CreateSpinnerAndButtonPopup(amount, uri));
}

QCoro::Task<void> ClipRewardPopup::ShowPurchaseControl(std::function<void()> loaded)
{
    auto control = std::make_shared<XAML::PurchaseControl>(true);
    // Held in the coroutine frame, so the Loaded handler stays connected until the panel has
    // closed, then disconnects.
    boost::signals2::scoped_connection onLoaded =
        Runtime::Xaml::Element::Events(control.get()).Loaded.connect([loaded = std::move(loaded)](QQuickItem*) { loaded(); });
    co_await Utils::FrameworkElementExtensions::ShowAsPopupAsync(control);
}

void ClipRewardPopup::HideSpinner() { m_popup->HideSpinner(); }

QCoro::Task<PopupResult> ClipRewardPopup::ShowAsync()
{
    const auto popup = m_popup;   // alive until it has closed, whatever happens to this wrapper
    co_await Utils::FrameworkElementExtensions::ShowAsPopupAsync(popup);
    // AutoClosed, or any value not listed, falls through to the AutoClosed return below.
    switch (popup->Result()) {
    case PopupCurrencyAwardedResult::ButtonPressed:
        co_return PopupResult::ButtonPressed;
    case PopupCurrencyAwardedResult::Closed:
        co_return PopupResult::Closed;
    case PopupCurrencyAwardedResult::AutoClosed:
        break;
    }
    co_return PopupResult::AutoClosed;
}

} // namespace Veltrix::Mimblet::Ads
