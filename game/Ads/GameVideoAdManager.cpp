/*
 * Turns the clip provider's signals into food rewards and a follow-up pop-up. A completed clip
 * with a positive amount goes to RewardOffer, and only the economy's callback adds the amount to
 * pendingAmount. TriggerPendingRewards later takes the whole pending amount. Depending on which
 * control started the clip, it shows the reward pop-up directly, or reopens the purchase control
 * and shows the pop-up once that loads. Pressing the pop-up's button queues another clip for the
 * same caller. The shared m_alive flag, cleared in the destructor, stops late callbacks from
 * touching a destroyed manager.
 */
#include "game/Ads/GameVideoAdManager.h"

#include "ads/VideoClipProvider.h"
#include "economy/VirtualCurrency/VirtualCurrencyOfferReward.h"
#include "game/Currency/FoodPurchaseHelper.h"
#include "platform/Utils/PopupHost.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/threading/UiThread.h"

#include <utility>

namespace Veltrix::Mimblet::Ads {

using WinUtils::Log::Logger;

GameVideoAdManager::GameVideoAdManager(std::shared_ptr<Core::VideoClipProvider> provider, Services services)
    : m_provider(std::move(provider)), m_services(std::move(services))
{
    // The provider's string argument is ignored; the scoped connections end with the manager.
    m_availableConnection = m_provider->VideoClipAvailable.connect([this](const std::string&) { OnVideoClipAvailable(); });
    m_completionConnection = m_provider->VideoClipCompletion.connect(
        [this](const std::string&, std::int32_t amount) { OnVideoClipCompletion(amount); });
}

// Callbacks keep their own copy of this shared flag and check it before using `this`.
GameVideoAdManager::~GameVideoAdManager() { *m_alive = false; }

namespace {

// A watched clip's food: tells the manager once the economy has credited it.
class FoodClipReward final : public Parlora::VirtualCurrency::VirtualCurrencyOfferReward {
public:
    FoodClipReward(std::int32_t amount, std::function<void()> fulfilled)
        : VirtualCurrencyOfferReward(std::string(Core::VideoClipProvider::VUNGLE_CLIPS), amount, true, false),
          m_fulfilled(std::move(fulfilled))
    {
    }
    // Calls back into the manager, whose callback checks the alive flag itself.
    void Fulfilled() override { m_fulfilled(); }

private:
    std::function<void()> m_fulfilled;
};

// The manager a test installed in place of the game's. UI thread only.
std::shared_ptr<GameVideoAdManager>& InstalledInstance()
{
    // Stays empty until a test installs a manager.
    static std::shared_ptr<GameVideoAdManager> installed;
    return installed;
}

} // namespace

void GameVideoAdManager::SetInstance(std::shared_ptr<GameVideoAdManager> instance)
{
    InstalledInstance() = std::move(instance);
}

GameVideoAdManager& GameVideoAdManager::Instance()
{
    // An installed manager takes precedence; installing null brings back the game's static one
    // below.
    if (const auto& installed = InstalledInstance())
        return *installed;
    // The two pop-up services start null: until SetPopupServices runs, the purchase-control path
    // falls back to ShowRewardPopup, which finds no factory and returns false.
    static GameVideoAdManager instance(Core::VideoClipProvider::Instance(), {
        .RewardOffer = [](std::int32_t amount, std::function<void()> fulfilled) {
            Currency::FoodPurchaseHelper::Instance().RewardOffer(std::make_shared<FoodClipReward>(amount, std::move(fulfilled)));
        },
        .CreateRewardPopup = nullptr,
        .ShowPurchaseControl = nullptr,
        .PreventGamePlayback = [](const std::string& reason) { Utils::PopupHost::PreventGamePlayback(reason); },
        .AllowGamePlayback = [](const std::string& reason) { Utils::PopupHost::AllowGamePlayback(reason); },
        .Post = [](std::function<void()> action) { Runtime::PostToUiThread(std::move(action)); },
    });
    return instance;
}

void GameVideoAdManager::SetPopupServices(decltype(Services::CreateRewardPopup) createRewardPopup,
                                          decltype(Services::ShowPurchaseControl) showPurchaseControl)
{
    m_services.CreateRewardPopup = std::move(createRewardPopup);
    m_services.ShowPurchaseControl = std::move(showPurchaseControl);
}

bool GameVideoAdManager::IsVideoClipAvailable() const { return m_provider->IsVideoClipAvailable(); }

void GameVideoAdManager::StartShowingVideoClip(Caller caller)
{
    // With no clip ready, the caller is not recorded, so pending rewards still go to the previous
    // caller.
    if (!IsVideoClipAvailable())
        return;
    lastCallerId = caller;
    m_provider->StartShowingVideoClip();
}

// Amounts add up: two clips of 10 leave 20 pending, and one pop-up later shows all 20.
void GameVideoAdManager::OnClipRewardFulfilled(std::int32_t amount) { pendingAmount += amount; }

void GameVideoAdManager::OnVideoClipAvailable()
{
    // A pop-up that is open while a clip becomes available drops its spinner.
    if (rewardPopup)
        rewardPopup->HideSpinner();
}

void GameVideoAdManager::OnVideoClipCompletion(std::int32_t amount)
{
    // An unwatched clip credits nothing and shows no pop-up.
    if (amount <= 0 || !m_services.RewardOffer)
        return;
    // Nothing is credited here; pendingAmount grows only when the economy reports the food
    // credited.
    m_services.RewardOffer(amount, [this, alive = m_alive, amount] {
        if (*alive)
            OnClipRewardFulfilled(amount);
    });
}

QCoro::Task<bool> GameVideoAdManager::TriggerPendingRewards()
{
    // Nothing pending: no pop-up, and false.
    if (pendingAmount <= 0)
        co_return false;
    switch (lastCallerId) {
    case Caller::PurchaseControl: {
        if (!m_services.ShowPurchaseControl)
            co_return co_await ShowRewardPopup(std::exchange(pendingAmount, 0));
        // Taken now, so a second return of the screen while the panel loads finds nothing
        // pending and opens no second panel.
        const std::int32_t amount = std::exchange(pendingAmount, 0);
        const auto shown = std::make_shared<bool>(false);
        const std::string reason(PurchaseControlReason);
        // Playback is held off while the panel is open, under a fixed reason that is released
        // after it closes.
        m_services.PreventGamePlayback(reason);
        // A named callback, not a temporary in the awaited expression: this compiler destroys
        // such a temporary twice, which freed `shown` before it was read below.
        std::function<void()> loaded = [this, amount, shown] {
            // `shown` lets only the first load start the pop-up, even if `loaded` runs again.
            if (!std::exchange(*shown, true))
                PurchaseControlLoaded(amount);
        };
        co_await m_services.ShowPurchaseControl(std::move(loaded));
        m_services.AllowGamePlayback(reason);
        if (!*shown)
            pendingAmount += amount;   // the panel never loaded: the reward stays pending
        // Returns what PurchaseControlLoaded stored from the pop-up and clears it, so each result
        // is read once.
        co_return std::exchange(transitioning, false);
    }
    // The cardboard control shows the pop-up directly with the whole pending amount.
    case Caller::CardboardControl:
        co_return co_await ShowRewardPopup(std::exchange(pendingAmount, 0));
    // With no recorded caller the reward stays pending.
    case Caller::None:
        break;
    }
    co_return false;
}

QCoro::Task<void> GameVideoAdManager::PurchaseControlLoaded(std::int32_t amount)
{
    // Stores whether the user asked for another clip, for TriggerPendingRewards to return.
    transitioning = co_await ShowRewardPopup(amount);
}

QCoro::Task<bool> GameVideoAdManager::ShowRewardPopup(std::int32_t amount)
{
    // Callers have already zeroed pendingAmount, so with no factory or no pop-up the amount is
    // only logged.
    auto popup = m_services.CreateRewardPopup ? m_services.CreateRewardPopup(amount, CLIP_REWARD_ICON) : nullptr;
    if (!popup) {
        Logger::InfoT(Tag, "No reward pop-up to show {0} food", amount);
        co_return false;
    }
    // Kept while open so OnVideoClipAvailable can hide its spinner.
    rewardPopup = popup;
    Logger::InfoT(Tag, "The reward pop-up shows {0} food", amount);
    if (IsVideoClipAvailable())
        popup->HideSpinner();
    const auto result = co_await popup->ShowAsync();
    rewardPopup.reset();
    if (result != PopupResult::ButtonPressed)
        co_return false;
    // The next clip starts from the UI queue, after this coroutine has finished, for the caller
    // captured now.
    m_services.Post([this, alive = m_alive, caller = lastCallerId] {
        if (*alive)
            StartShowingVideoClip(caller);
    });
    co_return true;
}

} // namespace Veltrix::Mimblet::Ads
