/*
 * Grants and takes back one currency's packs, and credits offer rewards, through a VcaManager and
 * an IapPackManager that must both be ready. Until then, free pack rewards, seizures and offers
 * are queued, and ProcessEnqueuedItems grants them later when TriggerPendingBubble runs. Amounts
 * come from the pack manager's grid under the pack id, optionally followed by "-<bonus id>".
 * Credits run inside Stored, so a write the store refuses is only logged, and successful credits
 * are reported to the event tracker. Reward bubbles are shown on the main thread through a
 * process-wide popup, or, while bubbleEnabled is off, summed into isolated storage until
 * TriggerPendingBubble shows them.
 */
#include "economy/VirtualCurrency/VirtualCurrencyPurchaseHelper.h"

#include "economy/VirtualCurrency/VcaManager.h"
#include "platform/Core/AppConfiguration.h"
#include "platform/Parlora/Events/CommonEvents.h"
#include "platform/Parlora/Events/EventBus.h"
#include "platform/Parlora/Events/EventTracker.h"
#include "platform/Parlora/Events/PushNotificationManager.h"
#include "platform/Parlora/ParloraApplicationSettings.h"
#include "platform/Utils/CommonUtils.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"
#include "platform/WinUtils/Utils/Assert.h"
#include "runtime/Exceptions.h"
#include "runtime/clock/Clock.h"

#include <atomic>

namespace Veltrix::Parlora::VirtualCurrency {

using Events::CommonEvents;
using Events::EventTracker;
using WinUtils::Log::Logger;
using WinUtils::Utils::Assert;
using Type = VirtualCurrencyPackType;

namespace {

// These are the bus events the constructor registers for and the destructor removes. Both loops
// use this one list, so the two always match.
constexpr std::int32_t ListenedEvents[] = {
    CommonEvents::MAIN_ACTIVITY_ON_ACTIVITY_RESULT_AFTER_RESUME,
    CommonEvents::PUSH_REGISTRATION,
    CommonEvents::NEWSLETTER_SUBSCRIPTION,
    CommonEvents::YOUTUBE_SUBSCRIPTION,
};

// Ticks of the Unix epoch: 100 ns units since 0001-01-01 UTC.
constexpr std::int64_t UnixEpochTicks = 621355968000000000;
// Ten thousand ticks of 100 ns make one millisecond. For example, 864,000,000,000 ticks are
// 86,400,000 ms, which is one day.
constexpr std::int64_t TicksPerMs = 10000;

// Set while one helper grants its queue, so that a reward granted meanwhile cannot start
// a second pass over the queue.
std::atomic<bool> isProcessing = false;

// Guards the two process-wide hooks below, which all helpers share. Readers copy a hook under the
// lock and call it after releasing it, so a hook that calls a setter cannot block on this
// non-recursive mutex.
std::mutex hostMutex;
std::shared_ptr<ICurrencyAwardedPopup> currencyAwardedPopup;
std::function<bool()> appInitializedQuery;

// Returns false while no query is installed, so daily and push checks do nothing until the app
// installs one that answers true.
bool AppInitialized()
{
    std::function<bool()> query;
    {
        std::lock_guard lock(hostMutex);
        query = appInitializedQuery;
    }
    return query && query();
}

std::int64_t UtcNowTicks()
{
    // Converts milliseconds to ticks on the epoch constant's scale, as ms × 10,000 plus the
    // epoch's ticks. A wall time of 0 gives exactly UnixEpochTicks.
    return Runtime::Clock::Current()->WallTimeMs() * TicksPerMs + UnixEpochTicks;
}

// Runs a change of the account that the store may refuse (a full disk). The store has
// told the user by then and the account stays the stored one: the refusal is logged as
// what `what()` names not saved, and the result is false.
template <typename Change, typename What>
bool Stored(Change&& change, What&& what)
{
    // Only PlatformException is caught. Any other exception from the change reaches the caller.
    try {
        change();
        return true;
    } catch (const Runtime::PlatformException& e) {
        Logger::WarnT(VirtualCurrencyPurchaseHelper::TAG, "{0} is not saved: {1}", what(), std::string(e.what()));
        return false;
    }
}

// Each call makes a fresh view of the value stored under `key`. A value of 0 means no daily check
// has run yet.
WinUtils::Storage::IsolatedStorageProperty<std::int64_t> LastDailyRewardTicks(const std::string& key)
{
    return {key, 0};
}

// The reward bubble not shown yet, per currency: its amount and whether any of it was paid for.
WinUtils::Storage::IsolatedStorageProperty<std::int32_t> PendingBubbleAmountProperty(const std::string& itemId)
{
    // The keys include the currency's item id, so each currency keeps its own pending bubble.
    // Absent values read as 0 and as not paid.
    return {"pendingRewardBubbleAmount-" + itemId, 0};
}

WinUtils::Storage::IsolatedStorageProperty<bool> PendingBubblePaidProperty(const std::string& itemId)
{
    return {"pendingRewardBubblePaid-" + itemId, false};
}

// The account flag of a one-time reward and the item id analytics reports it under.
struct OneTimeReward {
    // These are member-function pointers into VcaAccount, called as (account.*IsRewarded)() on the
    // manager's account.
    bool (VcaAccount::*IsRewarded)() const;
    void (VcaAccount::*SetRewarded)(bool);
    const char* AnalyticsItemId;   // null: the pack id
};

// Five pack types are one-time rewards, each with its own account flag. Every other type yields
// none, so RewardPack applies no flag check to it.
std::optional<OneTimeReward> OneTimeRewardOf(Type type)
{
    switch (type) {
    case Type::FacebookLike:
        return OneTimeReward {&VcaAccount::FacebookLikeRewarded, &VcaAccount::SetFacebookLikeRewarded, "fb-like"};
    case Type::TwitterFollow:
        return OneTimeReward {&VcaAccount::TwitterFollowRewarded, &VcaAccount::SetTwitterFollowRewarded, "tw-follow"};
    case Type::YoutubeSubscribe:
        return OneTimeReward {&VcaAccount::YoutubeSubscribeRewarded, &VcaAccount::SetYoutubeSubscribeRewarded, nullptr};
    case Type::SubscribeToNewsletter:
        return OneTimeReward {&VcaAccount::NewsletterRewarded, &VcaAccount::SetNewsletterRewarded, "nl-s"};
    case Type::SubscribeToPush:
        return OneTimeReward {&VcaAccount::PushRewarded, &VcaAccount::SetPushRewarded, "push-r"};
    default:
        return std::nullopt;
    }
}

// Lists the types RewardPack credits as free currency: the five named here plus the five one-time
// types. For other types RewardPack either credits nothing (Unlock, Infinity) or throws.
bool IsCreditedAsFree(Type type)
{
    switch (type) {
    case Type::FirstInstall:
    case Type::Daily:
    case Type::Push:
    case Type::DailyReminder:
    case Type::WheelOfFortune:
        return true;
    default:
        return OneTimeRewardOf(type).has_value();
    }
}

} // namespace

// The bus holds its listeners by shared pointer; the helper is a singleton of its
// currency, so it registers this forwarder and removes it again when it goes.
class VirtualCurrencyPurchaseHelper::BusListener final : public Events::IEventListener {
public:
    // Forwards to its owner by reference. It stays valid only because the owner's destructor
    // removes it from the bus.
    explicit BusListener(VirtualCurrencyPurchaseHelper& owner) : owner(owner) {}
    void OnEvent(std::int32_t eventId, const Events::EventData& data) override { owner.OnEvent(eventId, data); }

private:
    VirtualCurrencyPurchaseHelper& owner;
};

VirtualCurrencyPurchaseHelper::VirtualCurrencyPurchaseHelper(std::string defaultItemId,
                                                             VirtualCurrency::VcaManager* vcaManager,
                                                             VirtualCurrency::IapPackManager* iapPackManager,
                                                             std::string lastDailyRewardKey)
    : defaultItemId(std::move(defaultItemId)), lastDailyRewardKey(std::move(lastDailyRewardKey)),
      eventBus(Events::EventBus::Instance()), vcaManager(vcaManager), iapPackManager(iapPackManager)
{
    // Both managers are required, because IsReady and every reward path call through them without
    // further null checks.
    Assert::NotNull(vcaManager, "vcaManager", "vcaManager must not be null");
    Assert::NotNull(iapPackManager, "iapPackManager", "iapPackManager must not be null");
    // One listener object serves every event, so the destructor can remove the same pointer from
    // each.
    busListener = std::make_shared<BusListener>(*this);
    for (const std::int32_t eventId : ListenedEvents)
        eventBus.AddListener(eventId, busListener);
}

VirtualCurrencyPurchaseHelper::~VirtualCurrencyPurchaseHelper()
{
    for (const std::int32_t eventId : ListenedEvents)
        eventBus.RemoveListener(eventId, busListener);
}

void VirtualCurrencyPurchaseHelper::SetCurrencyAwardedPopup(std::shared_ptr<ICurrencyAwardedPopup> popup)
{
    std::lock_guard lock(hostMutex);
    currencyAwardedPopup = std::move(popup);
}

void VirtualCurrencyPurchaseHelper::SetAppInitializedQuery(std::function<bool()> query)
{
    std::lock_guard lock(hostMutex);
    appInitializedQuery = std::move(query);
}

// Both managers are needed: amounts come from the pack manager, while the account and credits come
// from the VcaManager.
bool VirtualCurrencyPurchaseHelper::IsReady() const
{
    return iapPackManager->IsReady() && vcaManager->IsReady();
}

bool VirtualCurrencyPurchaseHelper::RewardPack(VirtualCurrencyPackPtr pack, bool showBubble)
{
    return RewardPack(VirtualCurrencyPackReward(std::move(pack), std::nullopt, std::nullopt, std::nullopt, showBubble));
}

bool VirtualCurrencyPurchaseHelper::RewardPack(const VirtualCurrencyPackReward& reward)
{
    const VirtualCurrencyPack& pack = *reward.Pack;
    // Before both managers are ready, paid packs are refused (false) and free ones are queued
    // (true). In that case true only means the reward was accepted, not that it was credited.
    if (!IsReady()) {
        if (!pack.IsFree())
            return false;
        Enqueue(reward);
        return true;
    }
    // A pack with no grid entry counts as 0 and still goes through, while a negative entry is
    // refused. With bonus id "b2", the amount is looked up under "<pack id>-b2".
    const std::int32_t amount = GetPackItemAmount(pack, {}, reward.BonusId).value_or(0);
    if (amount < 0)
        return false;

    std::string analyticsItemId = pack.Id();
    VcaManager::AccountChange setRewardedFlag;
    if (const auto oneTime = OneTimeRewardOf(pack.PackType())) {
        // A one-time reward already marked on the account is refused. Otherwise its flag setter is
        // handed to GotFreeCurrency together with the credit.
        if ((*vcaManager->Account().*oneTime->IsRewarded)())
            return false;
        if (oneTime->AnalyticsItemId)
            analyticsItemId = oneTime->AnalyticsItemId;
        setRewardedFlag = [set = oneTime->SetRewarded](VcaAccount& account) { (account.*set)(true); };
    }

    if (IsCreditedAsFree(pack.PackType())) {
        // The lambda captures by reference, which holds because Stored runs it at once, before
        // anything it refers to ends.
        const auto credit = [&] {
            vcaManager->GotFreeCurrency(reward.TransactionType, pack.Id(), reward.ReceiptData, amount, setRewardedFlag);
        };
        if (!Stored(credit, [&] { return "The reward of pack " + reward.ToString(); }))
            return false;
        // The balance is read after the credit, so analytics receive the new balance.
        const std::int32_t balance = vcaManager->Balance();
        const auto tracker = EventTracker::Instance();
        tracker->AddCurrencyEvent("offers-int", analyticsItemId, reward.TransactionType, amount, balance);
        if (pack.PackType() == Type::Daily)
            tracker->AddEvent("gc", "daily-reward", reward.TransactionType, "", amount, balance, "", "", false);
    } else if (pack.PackType() != Type::Unlock && pack.PackType() != Type::Infinity) {
        // This is reached by Offer, Clip and OfferWall packs, which this method does not credit.
        // Unlock and Infinity packs pass without any credit, then still log, may show a bubble and
        // return true.
        throw Runtime::ArgumentException("Unknown pack " + reward.ToString());
    }

    Logger::DebugT(TAG, "Rewarded {0} virtual currency from pack {1}", amount, reward.ToString());
    // The bubble looks free when pack.IsFree() is true. An amount of 0 shows nothing.
    if (reward.ShowRewardBubble)
        ShowBubble(amount, pack.IsFree(), {});
    return true;
}

bool VirtualCurrencyPurchaseHelper::SeizePack(VirtualCurrencyPackPtr pack)
{
    return SeizePack(VirtualCurrencyPackSeizure(std::move(pack)));
}

bool VirtualCurrencyPurchaseHelper::SeizePack(const VirtualCurrencyPackSeizure& seizure)
{
    // Unlike RewardPack, this queues any pack, paid or free, while the managers are not ready.
    if (!IsReady()) {
        Enqueue(seizure);
        return true;
    }
    const VirtualCurrencyPack& pack = *seizure.Pack;
    // No bonus id applies here. An amount below 1, including a missing grid entry, is refused.
    const std::int32_t amount = GetPackItemAmount(pack).value_or(0);
    if (amount < 1)
        return false;

    const Type type = pack.PackType();
    // Only newsletter and push packs are debited, and only when their flag shows they were
    // rewarded. The flag is cleared together with the debit.
    if (type == Type::SubscribeToNewsletter || type == Type::SubscribeToPush) {
        const OneTimeReward oneTime = *OneTimeRewardOf(type);
        if (!(*vcaManager->Account().*oneTime.IsRewarded)())
            return false;
        const auto clearFlag = [clear = oneTime.SetRewarded](VcaAccount& account) { (account.*clear)(false); };
        if (!Stored([&] { vcaManager->TakeAwayFreeCurrency(seizure.TransactionType, pack.Id(), amount, clearFlag); },
                    [&] { return "The seizure " + seizure.ToString(); }))
            return false;
    } else if (type != Type::Unlock && type != Type::Infinity && pack.IsFree()) {
        // Free packs of other types cannot be taken back. Paid packs skip this branch and only log
        // and show the negative bubble.
        throw Runtime::ArgumentException("Unknown gold coins pack " + seizure.ToString());
    }

    Logger::DebugT(TAG, "Seized {0} virtual currency with {1}", amount, seizure.ToString());
    // A negative amount is always stored or shown as not free, because ShowBubble marks the
    // pending total as paid and shownAsFree requires amount > 0.
    ShowBubble(-amount, false, {});
    return false;
}

bool VirtualCurrencyPurchaseHelper::RewardOffer(const std::string& offerProviderId, std::int32_t amount, bool isVideoClip,
                                                bool showBubble)
{
    return RewardOffer(std::make_shared<VirtualCurrencyOfferReward>(offerProviderId, amount, isVideoClip, showBubble));
}

bool VirtualCurrencyPurchaseHelper::RewardOffer(std::shared_ptr<VirtualCurrencyOfferReward> offer)
{
    Assert::NotNull(offer, "offer");
    if (offer->Amount <= 0)
        return false;
    // Only the account manager needs to be ready, because the amount comes with the offer rather
    // than from the grid.
    if (!vcaManager->IsReady()) {
        Enqueue(std::move(offer));
        return true;
    }
    const auto credit = [&] {
        // The provider id takes the place a pack's id has in pack credits, and no receipt is
        // passed.
        vcaManager->GotFreeCurrency(offer->TransactionType, offer->OfferProviderId, std::nullopt, offer->Amount);
    };
    if (!Stored(credit, [&] { return "The reward of offer " + offer->ToString(); }))
        return false;
    EventTracker::Instance()->AddCurrencyEvent(offer->IsVideoClip ? "clips" : "offers-ext", offer->OfferProviderId,
                                               offer->TransactionType, offer->Amount, vcaManager->Balance());
    Logger::DebugT(TAG, "Rewarded {0} virtual currency from offer {1}", offer->Amount, offer->ToString());
    // Fulfilled runs only after Stored reports a saved credit.
    offer->Fulfilled();
    if (!offer->ShowRewardBubble)
        return false;
    // Offer bubbles always look free and carry the offer's app icon.
    ShowBubble(offer->Amount, true, offer->AppIcon);
    return true;
}

void VirtualCurrencyPurchaseHelper::CheckAndRewardDailyAndPush()
{
    CheckAndReward(true, true);
}

void VirtualCurrencyPurchaseHelper::CheckAndRewardDaily()
{
    CheckAndReward(true, false);
}

void VirtualCurrencyPurchaseHelper::CheckAndRewardPush()
{
    CheckAndReward(false, true);
}

void VirtualCurrencyPurchaseHelper::CheckAndReward(bool checkDaily, bool checkPush)
{
    // Nothing happens before the app reports itself initialized and both managers are ready, and
    // the daily timestamp is not touched either.
    if (!AppInitialized() || !IsReady())
        return;
    // Both rewards of one check add up to one bubble; the bubble's switch is restored
    // however the check ends.
    const bool wasEnabled = std::exchange(bubbleEnabled, false);
    // The guard restores the switch even when a reward throws (RewardPack throws on unknown pack
    // types), so a failed check cannot leave bubbles switched off.
    struct RestoreBubble {
        bool& enabled;
        bool value;
        ~RestoreBubble() { enabled = value; }
    } restore {bubbleEnabled, wasEnabled};
    // With the switch off, each granted reward's bubble is added to the stored pending bubble
    // instead of being shown. For example, a daily reward of 50 and a push reward of 20 become one
    // bubble of 70.
    if (checkDaily && dailyPack)
        RewardDaily();
    if (checkPush && pushPack)
        RewardPendingPush();
    // If bubbles were already off before this check, the summed amount stays stored for a later
    // TriggerPendingBubble.
    if (!wasEnabled)
        return;
    // The switch is turned on before the trigger, so the pending amount is shown rather than
    // stored again. The guard later writes the same value back.
    bubbleEnabled = true;
    TriggerPendingBubble();
}

void VirtualCurrencyPurchaseHelper::RewardDaily()
{
    auto lastReward = LastDailyRewardTicks(lastDailyRewardKey);
    const std::int64_t now = UtcNowTicks();
    const std::int64_t last = lastReward.Value();
    // The very first check only starts the clock, so the first daily reward comes one full period
    // later.
    if (last == 0) {
        lastReward.SetValue(now);
        return;
    }
    // Converts ticks to ms. The division below rounds down, so an elapsed 1.9 periods gives 1
    // (reward) and 0.9 periods gives 0 (wait).
    const std::int64_t elapsedMs = (now - last) / TicksPerMs;
    if (elapsedMs / DAILY_REWARD_LIMIT_MS < 1)
        return;
    // The new period starts before the reward is granted: a crash in between loses one
    // daily reward instead of granting it twice.
    lastReward.SetValue(now);
    RewardPack(dailyPack, true);
}

std::optional<std::int64_t> VirtualCurrencyPurchaseHelper::NextDailyRewardTimeMs() const
{
    // There is no time without a daily pack, before the grid is loaded, or when the pack grants
    // nothing.
    if (!dailyPack || !iapPackManager->IsReady() || GetPackItemAmount(*dailyPack).value_or(0) <= 0)
        return std::nullopt;
    const std::int64_t last = LastDailyRewardTicks(lastDailyRewardKey).Value();
    if (last == 0)
        return std::nullopt;
    // Converts the stored ticks back to Unix milliseconds and adds one period, giving the first
    // moment RewardDaily's check can pass.
    return (last - UnixEpochTicks) / TicksPerMs + DAILY_REWARD_LIMIT_MS;
}

void VirtualCurrencyPurchaseHelper::RewardPendingPush()
{
    // When the app disallows push, this returns before touching the push manager, so a pending
    // reward push stays pending.
    if (!Core::AppConfiguration::AllowPush())
        return;
    const auto pushManager = Events::PushNotificationManager::Instance();
    if (!pushManager->IsRewardPushPending())
        return;
    // The push is marked fulfilled before the grant, even if RewardPack then refuses or queues it.
    pushManager->RewardPushFulfilled();
    RewardPack(pushPack, true);
}

void VirtualCurrencyPurchaseHelper::CheckPushAndNewsletterStatus()
{
    const VcaAccount* account = vcaManager->Account() ? &*vcaManager->Account() : nullptr;
    if (!account)
        return;
    const bool newsletter = ParloraApplicationSettings::SubscribedToNewsLetter();
    // An event fires only when the setting and the account flag disagree. The handlers reward on
    // true and seize on false, which brings the flag in line.
    if (newsletter != account->NewsletterRewarded())
        eventBus.FireEvent(CommonEvents::NEWSLETTER_SUBSCRIPTION, newsletter);
    // The account may have changed with the newsletter event.
    const bool push = Core::AppConfiguration::AllowPush() && ParloraApplicationSettings::PushNotifications();
    // Push counts as on only when both the app configuration and the user's setting allow it.
    if (push != vcaManager->Account()->PushRewarded())
        eventBus.FireEvent(CommonEvents::PUSH_REGISTRATION, push);
}

void VirtualCurrencyPurchaseHelper::TriggerPendingBubble()
{
    // Queued items are granted before this method turns the switch on. When the switch was off,
    // their bubbles are added to the stored pending amount shown next.
    ProcessEnqueuedItems();
    bubbleEnabled = true;
    const auto pending = PendingBubble();
    // A stored amount of 0 means no bubble is waiting.
    if (pending.amount != 0)
        ShowBubble(pending.amount, pending.isFree, pendingBubbleAppIcon);
}

VirtualCurrencyPurchaseHelper::StoredBubble VirtualCurrencyPurchaseHelper::PendingBubble() const
{
    // The store keeps "paid" rather than "free", so an absent value reads as free.
    return {PendingBubbleAmountProperty(defaultItemId).Value(), !PendingBubblePaidProperty(defaultItemId).Value()};
}

void VirtualCurrencyPurchaseHelper::SetPendingBubble(const StoredBubble& bubble)
{
    auto amount = PendingBubbleAmountProperty(defaultItemId);
    auto paid = PendingBubblePaidProperty(defaultItemId);
    if (bubble.amount == 0) {
        // Most bubbles had none waiting: nothing is written for them.
        if (amount.Exists())
            amount.Clear();
        if (paid.Exists())
            paid.Clear();
        return;
    }
    // Written as paid = not free, the inverse of what PendingBubble reads back.
    amount.SetValue(bubble.amount);
    paid.SetValue(!bubble.isFree);
}

std::optional<std::int32_t> VirtualCurrencyPurchaseHelper::GetPackItemAmount(const VirtualCurrencyPack& pack,
                                                                             const std::string& itemName,
                                                                             const std::optional<std::string>& bonusId) const
{
    const std::string packId = bonusId ? pack.Id() + "-" + *bonusId : pack.Id();
    // An empty item name selects this currency's default item. The result is none when the grid
    // has no such entry.
    const auto item = iapPackManager->GetPackItem(packId, itemName.empty() ? defaultItemId : itemName);
    if (!item)
        return std::nullopt;
    return item->Amount;
}

std::string VirtualCurrencyPurchaseHelper::GetPackItemAmountText(const VirtualCurrencyPack& pack,
                                                                 const std::string& itemName) const
{
    return iapPackManager->GetAmountText(pack.Id(), itemName.empty() ? defaultItemId : itemName);
}

std::vector<IapPack> VirtualCurrencyPurchaseHelper::PackList() const
{
    // Returns an empty list until the grid is loaded, so PrepareBuyItems then yields no offers.
    if (!iapPackManager->IsReady())
        return {};
    return iapPackManager->Packs();
}

void VirtualCurrencyPurchaseHelper::OnEvent(std::int32_t eventId, const Events::EventData& data)
{
    OnEventInternal(eventId, data);
}

bool VirtualCurrencyPurchaseHelper::OnEventInternal(std::int32_t eventId, const Events::EventData& data)
{
    if (!IsReady())
        return false;
    // Events whose payload is not a bool are ignored, as are all events that arrive before
    // readiness; those are not queued.
    const bool* on = data.As<bool>();
    if (!on)
        return false;
    switch (eventId) {
    case CommonEvents::PUSH_REGISTRATION:
        *on ? RewardSlot(pushNotificationPack) : SeizeSlot(pushNotificationPack);
        return true;
    case CommonEvents::NEWSLETTER_SUBSCRIPTION:
        *on ? RewardSlot(newsletterSubscriptionPack) : SeizeSlot(newsletterSubscriptionPack);
        // The stored setting follows the event whether or not the reward or seizure went through.
        ParloraApplicationSettings::SetSubscribedToNewsLetter(*on);
        return true;
    case CommonEvents::YOUTUBE_SUBSCRIPTION:
        // A YouTube unsubscribe takes nothing back.
        if (*on)
            RewardSlot(youtubeSubscriptionPack);
        return true;
    default:
        return false;
    }
}

void VirtualCurrencyPurchaseHelper::RewardSlot(const VirtualCurrencyPackPtr& pack)
{
    // A currency may leave a slot unset, and an empty slot does nothing.
    if (pack)
        RewardPack(pack, true);
}

void VirtualCurrencyPurchaseHelper::SeizeSlot(const VirtualCurrencyPackPtr& pack)
{
    if (pack)
        SeizePack(pack);
}

void VirtualCurrencyPurchaseHelper::ShowBubble(std::int32_t amount, bool isFree, const std::string& appIcon)
{
    // Zero amounts, and currencies that show no bubbles, skip both showing and storing.
    if (amount == 0 || !ShouldShowBubble())
        return;
    if (!bubbleEnabled) {
        // Stored with the credit's run: an app closed before the game shows it (at the age
        // gate) shows it at the next start that reaches the game.
        auto pending = PendingBubble();
        pending.amount += amount;
        // For example, 50 free pending plus a seizure of -20 gives 30 marked paid, and 10 free
        // plus -30 gives -20, also marked paid.
        if (!isFree || pending.amount < 0)
            pending.isFree = false;
        SetPendingBubble(pending);
        // Only the latest icon is kept for the summed bubble.
        pendingBubbleAppIcon = appIcon;
        return;
    }
    // Showing a bubble clears any stored pending bubble, so that one is not shown again at the
    // next trigger.
    SetPendingBubble({});
    pendingBubbleAppIcon.clear();
    std::shared_ptr<ICurrencyAwardedPopup> popup;
    {
        std::lock_guard lock(hostMutex);
        popup = currencyAwardedPopup;
    }
    if (!popup) {
        Logger::DebugT(TAG, "No popup to show {0} awarded virtual currency", amount);
        return;
    }
    // Negative amounts never show as free.
    const bool shownAsFree = isFree && amount > 0;
    // The popup and the values are copied into the task, so it does not depend on the helper when
    // it runs.
    Veltrix::Utils::CommonUtils::RunOnMainThreadAsync([popup, amount, shownAsFree, appIcon] {
        popup->Show(amount, shownAsFree, appIcon, BubbleAutoClose);
    });
}

void VirtualCurrencyPurchaseHelper::Enqueue(QueuedItem item)
{
    // queueMutex guards goldCoinsQueue between Enqueue and the swap in ProcessEnqueuedItems.
    std::lock_guard lock(queueMutex);
    goldCoinsQueue.push_back(std::move(item));
}

void VirtualCurrencyPurchaseHelper::ProcessEnqueuedItems()
{
    std::deque<QueuedItem> items;
    {
        std::lock_guard lock(queueMutex);
        // The flag is process-wide, so while any helper is draining its queue, a nested or
        // concurrent call returns at once and its items wait for the next trigger.
        if (isProcessing.exchange(true))
            return;
        // The whole queue is taken out under the lock. Items enqueued during processing, for
        // example because a manager is still not ready, land in the emptied queue for a later
        // pass.
        items.swap(goldCoinsQueue);
    }
    struct ProcessingDone {
        // Clears the flag even when the loop ends with an exception not derived from
        // std::exception.
        ~ProcessingDone() { isProcessing.store(false); }
    } done;
    for (const QueuedItem& item : items) {
        // One bad item must not cost the others their rewards.
        try {
            Process(item);
        } catch (const std::exception& e) {
            Logger::ErrorT(TAG, e, "Dropping a queued reward that cannot be granted");
        }
    }
}

void VirtualCurrencyPurchaseHelper::Process(const QueuedItem& item)
{
    // Dispatches on the variant's held type. The offer pointer is the only alternative left for
    // the last branch.
    if (const auto* reward = std::get_if<VirtualCurrencyPackReward>(&item))
        RewardPack(*reward);
    else if (const auto* seizure = std::get_if<VirtualCurrencyPackSeizure>(&item))
        SeizePack(*seizure);
    else
        RewardOffer(std::get<std::shared_ptr<VirtualCurrencyOfferReward>>(item));
}

} // namespace Veltrix::Parlora::VirtualCurrency
