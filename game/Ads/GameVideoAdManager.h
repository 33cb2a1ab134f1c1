#pragma once

#include <boost/signals2/connection.hpp>
#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Veltrix::Core {
class VideoClipProvider;
}

namespace Veltrix::Mimblet::Ads {

// Credits each watched rewarded clip as free food and, when the game screen comes back,
// shows the reward pop-up with its watch-another button over the control that started
// the clip. UI thread: the clip provider reports there, and the pending amount and the
// pop-up are only touched there.
class GameVideoAdManager {
public:
    static constexpr std::string_view Tag = "GameVideoAdManager";
    static constexpr std::string_view CLIP_REWARD_ICON = "/Assets/watchanother.png";
    static constexpr std::string_view PurchaseControlReason = "PurchaseControl";

    enum class Caller { None = 0, CardboardControl = 1, PurchaseControl = 2 };
    enum class PopupResult { ButtonPressed, AutoClosed, Closed };

    // The reward pop-up in its spinner-and-button layout.
    class RewardPopup {
    public:
        virtual ~RewardPopup() = default;
        virtual void HideSpinner() = 0;
        virtual QCoro::Task<PopupResult> ShowAsync() = 0;
    };

    // What the manager shows and credits through; the game installs the real ones.
    struct Services {
        // Credits a watched clip's food (the food currency's RewardOffer); calls
        // `fulfilled` once the food is credited.
        std::function<void(std::int32_t amount, std::function<void()> fulfilled)> RewardOffer;
        std::function<std::shared_ptr<RewardPopup>(std::int32_t amount, std::string_view icon)> CreateRewardPopup;
        // Shows the food purchase control as a modal pop-up; `loaded` runs when it has
        // loaded; completes when it closes.
        std::function<QCoro::Task<void>(std::function<void()> loaded)> ShowPurchaseControl;
        std::function<void(const std::string& reason)> PreventGamePlayback;
        std::function<void(const std::string& reason)> AllowGamePlayback;
        // Queues an action on the UI thread.
        std::function<void(std::function<void()>)> Post;
    };

    GameVideoAdManager(std::shared_ptr<Core::VideoClipProvider> provider, Services services);
    ~GameVideoAdManager();

    // The game's manager over the process-wide clip provider, created on first use. It
    // credits through the food currency; the reward pop-up and the reopened purchase
    // control are shown once the game installs them (SetPopupServices).
    static GameVideoAdManager& Instance();
    // Tests put their own manager in the game's place; null gives the game's back.
    static void SetInstance(std::shared_ptr<GameVideoAdManager> instance);
    void SetPopupServices(decltype(Services::CreateRewardPopup) createRewardPopup,
                          decltype(Services::ShowPurchaseControl) showPurchaseControl);

    bool IsVideoClipAvailable() const;
    void StartShowingVideoClip(Caller caller);
    // Shows the pending reward; true when the user asked for another clip.
    QCoro::Task<bool> TriggerPendingRewards();
    void OnClipRewardFulfilled(std::int32_t amount);

    std::int32_t PendingAmount() const { return pendingAmount; }
    Caller LastCallerId() const { return lastCallerId; }

private:
    QCoro::Task<bool> ShowRewardPopup(std::int32_t amount);
    QCoro::Task<void> PurchaseControlLoaded(std::int32_t amount);
    void OnVideoClipAvailable();
    void OnVideoClipCompletion(std::int32_t amount);

    std::shared_ptr<Core::VideoClipProvider> m_provider;
    Services m_services;
    Caller lastCallerId = Caller::None;
    std::shared_ptr<RewardPopup> rewardPopup;
    std::int32_t pendingAmount = 0;
    bool transitioning = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    boost::signals2::scoped_connection m_availableConnection;
    boost::signals2::scoped_connection m_completionConnection;
};

} // namespace Veltrix::Mimblet::Ads
