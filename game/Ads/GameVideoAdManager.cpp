#include "game/Ads/GameVideoAdManager.h"

#include "ads/VideoClipProvider.h"
#include "platform/WinUtils/Log/Logger.h"

#include <utility>

namespace Veltrix::Mimblet::Ads {

using WinUtils::Log::Logger;

GameVideoAdManager::GameVideoAdManager(std::shared_ptr<Core::VideoClipProvider> provider, Services services)
    : m_provider(std::move(provider)), m_services(std::move(services))
{
    m_availableConnection = m_provider->VideoClipAvailable.connect([this](const std::string&) { OnVideoClipAvailable(); });
    m_completionConnection = m_provider->VideoClipCompletion.connect(
        [this](const std::string&, std::int32_t amount) { OnVideoClipCompletion(amount); });
}

GameVideoAdManager::~GameVideoAdManager() { *m_alive = false; }

bool GameVideoAdManager::IsVideoClipAvailable() const { return m_provider->IsVideoClipAvailable(); }

void GameVideoAdManager::StartShowingVideoClip(Caller caller)
{
    if (!IsVideoClipAvailable())
        return;
    lastCallerId = caller;
    m_provider->StartShowingVideoClip();
}

void GameVideoAdManager::OnClipRewardFulfilled(std::int32_t amount) { pendingAmount += amount; }

void GameVideoAdManager::OnVideoClipAvailable()
{
    if (rewardPopup)
        rewardPopup->HideSpinner();
}

void GameVideoAdManager::OnVideoClipCompletion(std::int32_t amount)
{
    // An unwatched clip credits nothing and shows no pop-up.
    if (amount <= 0 || !m_services.RewardOffer)
        return;
    m_services.RewardOffer(amount, [this, alive = m_alive, amount] {
        if (*alive)
            OnClipRewardFulfilled(amount);
    });
}

QCoro::Task<bool> GameVideoAdManager::TriggerPendingRewards()
{
    if (pendingAmount <= 0)
        co_return false;
    switch (lastCallerId) {
    case Caller::PurchaseControl: {
        const std::string reason(PurchaseControlReason);
        m_services.PreventGamePlayback(reason);
        co_await m_services.ShowPurchaseControl([this] { PurchaseControlLoaded(); });
        m_services.AllowGamePlayback(reason);
        co_return std::exchange(transitioning, false);
    }
    case Caller::CardboardControl:
        co_return co_await ShowRewardPopup(std::exchange(pendingAmount, 0));
    case Caller::None:
        break;
    }
    co_return false;
}

QCoro::Task<void> GameVideoAdManager::PurchaseControlLoaded()
{
    transitioning = co_await ShowRewardPopup(std::exchange(pendingAmount, 0));
}

QCoro::Task<bool> GameVideoAdManager::ShowRewardPopup(std::int32_t amount)
{
    auto popup = m_services.CreateRewardPopup(amount, CLIP_REWARD_ICON);
    if (!popup)
        co_return false;
    rewardPopup = popup;
    if (IsVideoClipAvailable())
        popup->HideSpinner();
    const auto result = co_await popup->ShowAsync();
    rewardPopup.reset();
    if (result != PopupResult::ButtonPressed)
        co_return false;
    m_services.Post([this, alive = m_alive, caller = lastCallerId] {
        if (*alive)
            StartShowingVideoClip(caller);
    });
    co_return true;
}

} // namespace Veltrix::Mimblet::Ads
