#pragma once

#include "economy/VirtualCurrency/ICurrencyAwardedPopup.h"
#include "economy/VirtualCurrency/IapPackManager.h"
#include "economy/VirtualCurrency/VirtualCurrencyOfferReward.h"
#include "economy/VirtualCurrency/VirtualCurrencyPackReward.h"
#include "economy/VirtualCurrency/VirtualCurrencyPackSeizure.h"
#include "platform/Parlora/Events/IEventListener.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Veltrix::Parlora::Events {
class EventBus;
}

namespace Veltrix::Parlora::VirtualCurrency {

class VcaManager;

// The reward logic of one currency: credits and takes back free packs (daily, push,
// one-time social rewards) and offers through the currency manager, with the amounts of
// the grid's pack list, and shows the reward bubble. A currency derives a process-wide
// helper from it that fills the pack slots.
//
// Rewards that arrive before the grid's packs and the account are known are queued and
// granted by the next TriggerPendingBubble. A one-time reward's flag is stored in the same
// write as its credit, so it is granted at most once, also across restarts. A bubble due
// before the app has finished starting waits in the local settings until a
// TriggerPendingBubble shows it, in this run or a later one.
//
// UI thread, except the bubble, which is always posted to the UI thread.
class VirtualCurrencyPurchaseHelper : public Events::IEventListener {
public:
    static constexpr std::string_view TAG = "VirtualCurrencyPurchaseHelper";
    // The shortest time between two daily rewards: 18 hours.
    static constexpr std::int64_t DAILY_REWARD_LIMIT_MS = 64800000;
    // Local setting: the time of the last daily reward in ticks (100 ns since
    // 0001-01-01 UTC); the food currency's, and that of any currency that names no key
    // of its own.
    static constexpr const char* LastDailyRewardKey = "lastDailyGcRewardUtcTicks";
    static constexpr std::chrono::milliseconds BubbleAutoClose{7000};

    ~VirtualCurrencyPurchaseHelper() override;
    VirtualCurrencyPurchaseHelper(const VirtualCurrencyPurchaseHelper&) = delete;
    VirtualCurrencyPurchaseHelper& operator=(const VirtualCurrencyPurchaseHelper&) = delete;

    // The app's popup for the reward bubble (none: the bubble is skipped) and the
    // question whether the app has finished starting (none: it has not, so no daily or
    // push reward is checked). The app framework installs both at start-up. Any thread.
    static void SetCurrencyAwardedPopup(std::shared_ptr<ICurrencyAwardedPopup> popup);
    static void SetAppInitializedQuery(std::function<bool()> query);

    // The grid's packs are known (even when there are none) and the account is ready.
    bool IsReady() const;
    VirtualCurrency::VcaManager& VcaManager() const { return *vcaManager; }
    VirtualCurrency::IapPackManager& IapPackManager() const { return *iapPackManager; }
    // The item name of this currency inside the grid's packs.
    const std::string& DefaultItemId() const { return defaultItemId; }

    // The packs of the slots this currency fills; null for none.
    const VirtualCurrencyPackPtr& DailyPack() const { return dailyPack; }
    const VirtualCurrencyPackPtr& PushPack() const { return pushPack; }
    const VirtualCurrencyPackPtr& FacebookLikePack() const { return facebookLikePack; }
    const VirtualCurrencyPackPtr& PushNotificationPack() const { return pushNotificationPack; }
    const VirtualCurrencyPackPtr& NewsletterSubscriptionPack() const { return newsletterSubscriptionPack; }
    const VirtualCurrencyPackPtr& TwitterFollowPack() const { return twitterFollowPack; }
    const VirtualCurrencyPackPtr& YoutubeSubscriptionPack() const { return youtubeSubscriptionPack; }

    // Credits a free pack with its amount from the grid. Queued (true) when not ready and
    // the pack is free, dropped (false) when not free. False for a negative amount or a
    // one-time reward already granted. Offer, clip and offer-wall packs are not credited
    // this way: ArgumentException "Unknown pack ...".
    bool RewardPack(const VirtualCurrencyPackReward& reward);
    bool RewardPack(VirtualCurrencyPackPtr pack, bool showBubble);
    // Takes back a newsletter or push-registration reward (and clears its flag). Queued
    // (true) when not ready; otherwise false, also when something was taken.
    bool SeizePack(const VirtualCurrencyPackSeizure& seizure);
    bool SeizePack(VirtualCurrencyPackPtr pack);
    // Credits an offer or a watched clip. False for an amount of 0 or less; queued (true)
    // when the account is not ready; otherwise true exactly when a bubble was asked for.
    bool RewardOffer(std::shared_ptr<VirtualCurrencyOfferReward> offer);
    bool RewardOffer(const std::string& offerProviderId, std::int32_t amount, bool isVideoClip, bool showBubble = false);

    // Grant the daily reward when 18 hours passed since the last one and a pending reward
    // push; both at once show one bubble with the sum. Nothing before the app finished
    // starting or while not ready.
    void CheckAndRewardDailyAndPush();
    void CheckAndRewardDaily();
    // When the next daily reward falls due (milliseconds since the Unix epoch): none while
    // the grid gives the daily pack no food or no daily check has started a period yet.
    std::optional<std::int64_t> NextDailyRewardTimeMs() const;
    void CheckAndRewardPush();
    // Brings the newsletter and push rewards in line with the user's settings by firing
    // NEWSLETTER_SUBSCRIPTION and PUSH_REGISTRATION.
    void CheckPushAndNewsletterStatus();
    // Grants the queued rewards, enables the bubble and shows what is pending.
    void TriggerPendingBubble();

    // The pack's amount of an item (default: this currency's) from the grid; with a bonus
    // id the grid's "<pack id>-<bonus id>" entry. None when the entry or item is missing.
    std::optional<std::int32_t> GetPackItemAmount(const VirtualCurrencyPack& pack, const std::string& itemName = {},
                                                  const std::optional<std::string>& bonusId = std::nullopt) const;
    std::string GetPackItemAmountText(const VirtualCurrencyPack& pack, const std::string& itemName = {}) const;
    // The grid's packs in order; empty while the grid is not known.
    std::vector<IapPack> PackList() const;

    void OnEvent(std::int32_t eventId, const Events::EventData& data) override;

protected:
    // The managers must not be null (ArgumentNullException "vcaManager must not be null",
    // "iapPackManager must not be null"). Listens on the event bus from here on. The time
    // of the last daily reward is kept under `lastDailyRewardKey`.
    VirtualCurrencyPurchaseHelper(std::string defaultItemId, VirtualCurrency::VcaManager* vcaManager,
                                  VirtualCurrency::IapPackManager* iapPackManager,
                                  std::string lastDailyRewardKey = LastDailyRewardKey);

    // Push registration and newsletter turn into a reward or its seizure, a YouTube
    // subscription into a reward; true when the event was one of these. Nothing while not
    // ready.
    virtual bool OnEventInternal(std::int32_t eventId, const Events::EventData& data);
    virtual bool ShouldShowBubble() const = 0;

    void SetDailyPack(VirtualCurrencyPackPtr pack) { dailyPack = std::move(pack); }
    void SetPushPack(VirtualCurrencyPackPtr pack) { pushPack = std::move(pack); }
    void SetFacebookLikePack(VirtualCurrencyPackPtr pack) { facebookLikePack = std::move(pack); }
    void SetPushNotificationPack(VirtualCurrencyPackPtr pack) { pushNotificationPack = std::move(pack); }
    void SetNewsletterSubscriptionPack(VirtualCurrencyPackPtr pack) { newsletterSubscriptionPack = std::move(pack); }
    void SetTwitterFollowPack(VirtualCurrencyPackPtr pack) { twitterFollowPack = std::move(pack); }
    void SetYoutubeSubscriptionPack(VirtualCurrencyPackPtr pack) { youtubeSubscriptionPack = std::move(pack); }

private:
    class BusListener;
    using QueuedItem =
        std::variant<VirtualCurrencyPackReward, VirtualCurrencyPackSeizure, std::shared_ptr<VirtualCurrencyOfferReward>>;

    void CheckAndReward(bool checkDaily, bool checkPush);
    void RewardDaily();
    void RewardPendingPush();
    void Enqueue(QueuedItem item);
    void ProcessEnqueuedItems();
    void Process(const QueuedItem& item);
    void ShowBubble(std::int32_t amount, bool isFree, const std::string& appIcon);
    // The bubble waiting to be shown, kept in the local settings so that it outlives a run
    // that ends before the game shows it; an amount of 0 is none.
    struct StoredBubble {
        std::int32_t amount = 0;
        bool isFree = true;
    };
    StoredBubble PendingBubble() const;
    void SetPendingBubble(const StoredBubble& bubble);
    // Rewards or seizes a slot's pack; a slot this currency left empty does nothing.
    void RewardSlot(const VirtualCurrencyPackPtr& pack);
    void SeizeSlot(const VirtualCurrencyPackPtr& pack);

    std::string defaultItemId;
    std::string lastDailyRewardKey;
    Events::EventBus& eventBus;
    VirtualCurrency::VcaManager* vcaManager;
    VirtualCurrency::IapPackManager* iapPackManager;
    std::mutex queueMutex;
    std::deque<QueuedItem> goldCoinsQueue;
    bool bubbleEnabled = false;
    // The pending bubble's icon is kept for the run only (a clip's offer icon).
    std::string pendingBubbleAppIcon;
    VirtualCurrencyPackPtr dailyPack;
    VirtualCurrencyPackPtr pushPack;
    VirtualCurrencyPackPtr facebookLikePack;
    VirtualCurrencyPackPtr pushNotificationPack;
    VirtualCurrencyPackPtr newsletterSubscriptionPack;
    VirtualCurrencyPackPtr twitterFollowPack;
    VirtualCurrencyPackPtr youtubeSubscriptionPack;
    std::shared_ptr<BusListener> busListener;
};

} // namespace Veltrix::Parlora::VirtualCurrency
