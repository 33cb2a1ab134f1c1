/*
 * Exercises the gold-coin reward logic of GoldCoinsPurchaseHelper using a virtual clock, a
 * recording event tracker, a fake push manager and a recording popup, all installed as
 * process-wide instances in SetUp and removed in TearDown. Start builds manager, pack list and
 * helper as one app run. RestartApp drops them, reopens the settings database and builds them
 * again, so tests can check what survives in storage. Rewards, seizures and the bubbles that
 * announce them are checked through balances, stored values, tracked events and popup calls.
 * Further tests cover GoldCoinsPack lookup and IapPackManager parsing, logging and concurrent
 * reads.
 */
#include "CurrencyTestSupport.h"

#include "economy/VirtualCurrency/GoldCoins/GoldCoinsAccount.h"
#include "economy/VirtualCurrency/GoldCoins/GoldCoinsManager.h"
#include "economy/VirtualCurrency/GoldCoins/GoldCoinsPack.h"
#include "economy/VirtualCurrency/GoldCoins/GoldCoinsPurchaseHelper.h"
#include "economy/VirtualCurrency/GoldCoins/GoldCoinsSaveStateHelper.h"
#include "economy/VirtualCurrency/IapPackManager.h"
#include "platform/Parlora/Events/CommonEvents.h"
#include "platform/Parlora/Events/EventBus.h"
#include "platform/Parlora/Events/EventTracker.h"
#include "platform/Parlora/Events/PushNotificationManager.h"
#include "platform/Parlora/ParloraApplicationSettings.h"
#include "platform/WinUtils/Log/FileLogger.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/Exceptions.h"
#include "runtime/clock/VirtualClock.h"
#include "tests/support/RecordingEventTracker.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using namespace Veltrix::Parlora::VirtualCurrency;
using namespace std::chrono_literals;
using Veltrix::Parlora::Events::CommonEvents;
using Veltrix::Parlora::Events::EventBus;
using Veltrix::Parlora::Events::EventTracker;
using Veltrix::Parlora::Events::PushNotificationManager;

namespace EconomyTests {
namespace {

// Keeps every bubble shown, in order. Each Show must also ask for a 7 s auto close.
class RecordingPopup final : public ICurrencyAwardedPopup {
public:
    struct Shown {
        std::int32_t Amount = 0;
        bool IsFree = false;
        std::string AppIcon;
        bool operator==(const Shown&) const = default;
    };
    void Show(std::int32_t amount, bool isFree, const std::string& appIcon, std::chrono::milliseconds autoClose) override
    {
        // Checked on every call, so any bubble with another close time fails the test that raised
        // it.
        EXPECT_EQ(autoClose, 7000ms);
        shown.push_back({amount, isFree, appIcon});
    }
    std::vector<Shown> shown;
};

// Only the pending flag matters: the helper reads it, and RewardPushFulfilled clears it. The
// lifecycle hooks do nothing.
class FakePushManager final : public Veltrix::Parlora::Events::IPushNotificationManager {
public:
    bool IsRewardPushPending() override { return pending; }
    void RewardPushFulfilled() override { pending = false; }
    void Init(Veltrix::Core::AppContext&) override {}
    void OnAppStart() override {}
    void OnAppResume() override {}
    void OnAppSuspend() override {}
    void OnNetworkAvailable() override {}
    bool pending = false;
};

// The grid's pack list: coins per pack id.
nlohmann::json Packs(std::initializer_list<std::pair<const char*, int>> amounts)
{
    nlohmann::json packs = nlohmann::json::array();
    for (const auto& [id, amount] : amounts)
        packs.push_back({{"id", id}, {"items", {{{"name", "coins"}, {"amount", amount}, {"amountText", "lots"}}}}});
    return {{"iapuPacks", packs}};
}

// TicksOf counts 100 ns ticks (milliseconds times 10000) offset by this constant, the same form
// StoredDailyTicks reads back.
constexpr std::int64_t UnixEpochTicks = 621355968000000000;
const std::string GoldCoinsAccountKey(GoldCoinsSaveStateHelper::AccountKey);

class CurrencyRewardsTest : public CurrencyTest {
protected:
    // The clock, tracker, push manager, popup and app-initialized query are all installed before
    // Start builds the first run.
    void SetUp() override
    {
        CurrencyTest::SetUp();
        Runtime::Clock::SetCurrent(m_clock);
        EventTracker::SetInstance(m_tracker);
        PushNotificationManager::SetInstance(m_push);
        VirtualCurrencyPurchaseHelper::SetCurrencyAwardedPopup(m_popup);
        // The query reads m_appInitialized at call time, so a test can flip the flag between
        // checks.
        VirtualCurrencyPurchaseHelper::SetAppInitializedQuery([this] { return m_appInitialized; });
        Veltrix::Parlora::ParloraApplicationSettings::ResetProperties();
        Start();
    }
    // Undoes SetUp in reverse order. It also resets the push permission and application settings
    // that some tests change.
    void TearDown() override
    {
        Stop();
        VirtualCurrencyPurchaseHelper::SetAppInitializedQuery(nullptr);
        VirtualCurrencyPurchaseHelper::SetCurrencyAwardedPopup(nullptr);
        PushNotificationManager::SetInstance(nullptr);
        EventTracker::SetInstance(nullptr);
        Runtime::Clock::SetCurrent(nullptr);
        Veltrix::Core::AppConfiguration::SetAllowPush(false);
        Veltrix::Parlora::ParloraApplicationSettings::ResetProperties();
        CurrencyTest::TearDown();
    }

    // A run of the app: the gold-coin manager from storage and its reward logic. Packs
    // are known only when given.
    void Start(std::optional<nlohmann::json> grid = Packs({{"daily", 10}, {"push", 7}, {"pushRegister", 50},
                                                          {"newsletter", 20}, {"fbLike", 30}}))
    {
        m_manager = std::make_unique<GoldCoinsManager>();
        m_packs = std::make_unique<IapPackManager>();
        if (grid)
            m_packs->Setup(*grid);
        m_helper = std::make_unique<GoldCoinsPurchaseHelper>(m_manager.get(), m_packs.get());
    }
    // The helper goes first, because it was given raw pointers to the manager and the pack list.
    void Stop()
    {
        m_helper.reset();
        m_packs.reset();
        m_manager.reset();
    }
    // The app ends and starts again on the same settings database.
    void RestartApp()
    {
        // Restart sits between Stop and Start, so the next run sees only what the previous run
        // stored.
        Stop();
        Restart();
        Veltrix::Parlora::ParloraApplicationSettings::ResetProperties();
        Start();
    }

    // Processes events first so bubbles delivered through the event loop arrive. It then takes and
    // clears the list, so each call sees only the new bubbles.
    std::vector<RecordingPopup::Shown> Bubbles()
    {
        QCoreApplication::processEvents();
        return std::exchange(m_popup->shown, {});
    }
    // Returns nullopt when no daily period has been stored yet.
    static std::optional<std::int64_t> StoredDailyTicks()
    {
        const auto value =
            Runtime::SettingsStore::Current()->LocalSettings().Values().Lookup(GoldCoinsPurchaseHelper::GoldCoinsLastDailyRewardKey);
        if (!value)
            return std::nullopt;
        return value->As<std::int64_t>();
    }
    // For example, a time 1 ms after the Unix epoch gives 10000 + UnixEpochTicks.
    static std::int64_t TicksOf(Runtime::Clock::WallTimePoint time)
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count() * 10000
            + UnixEpochTicks;
    }

    std::shared_ptr<Runtime::VirtualClock> m_clock = std::make_shared<Runtime::VirtualClock>();
    std::shared_ptr<Tests::RecordingEventTracker> m_tracker = std::make_shared<Tests::RecordingEventTracker>();
    std::shared_ptr<FakePushManager> m_push = std::make_shared<FakePushManager>();
    std::shared_ptr<RecordingPopup> m_popup = std::make_shared<RecordingPopup>();
    bool m_appInitialized = true;
    std::unique_ptr<GoldCoinsManager> m_manager;
    std::unique_ptr<IapPackManager> m_packs;
    std::unique_ptr<GoldCoinsPurchaseHelper> m_helper;
};

// Bubbles are enabled first, so each reward shows its own. The first check only stores the period
// start. At 17 h 59 nothing is due. At 18 h the reward of 10 comes and a new period starts, so 1
// min later nothing is due. That period reaches 18 h after 17 h 58 plus 1 min more, giving a
// balance of 20.
TEST_F(CurrencyRewardsTest, DailyReward_EveryEighteenHoursOfVirtualTime)
{
    m_helper->TriggerPendingBubble();

    // Given the first check after install, which only starts the period
    m_helper->CheckAndRewardDailyAndPush();
    EXPECT_EQ(m_manager->Balance(), 0);
    EXPECT_EQ(StoredDailyTicks(), TicksOf(m_clock->WallTime()));

    // Then nothing until 18 hours have passed, one reward at 18 h, and a new period
    const struct {
        std::chrono::milliseconds advance;
        std::int32_t balance;
    } steps[] = {{17h + 59min, 0}, {1min, 10}, {1min, 10}, {17h + 58min, 10}, {1min, 20}};
    for (const auto& step : steps) {
        m_clock->Advance(step.advance);
        m_helper->CheckAndRewardDailyAndPush();
        EXPECT_EQ(m_manager->Balance(), step.balance) << "after " << step.advance.count() << " ms more";
    }
    EXPECT_EQ(StoredBalance(GoldCoinsAccountKey), 20);
    EXPECT_EQ(Bubbles(), (std::vector<RecordingPopup::Shown>{{10, true, ""}, {10, true, ""}}));
    // The second tracked event is the second daily reward: amount 10 in param3, balance 20 in
    // param4.
    ASSERT_EQ(m_tracker->Events().size(), 2u);
    EXPECT_EQ(m_tracker->Events()[1].groupId, "gc");
    EXPECT_EQ(m_tracker->Events()[1].eventId, "daily-reward");
    EXPECT_EQ(m_tracker->Events()[1].param1, "gc");
    EXPECT_EQ(m_tracker->Events()[1].param3, 10);
    EXPECT_EQ(m_tracker->Events()[1].param4, 20);
    EXPECT_EQ(m_tracker->CurrencyEvents().back(), (Tests::RecordingEventTracker::CurrencyEvent{"offers-int", "daily", "gc", 10, 20}));
}

// Setting the clock back 48 h gives no reward and keeps the stored start. Then the clock is 48 h
// past the start, and nothing is paid while the app reports itself not initialized. Once it is
// initialized, one reward of 10 is paid, not one per 18 h passed.
TEST_F(CurrencyRewardsTest, DailyReward_NotWhenTheClockWentBackOrTheAppHasNotStarted)
{
    m_helper->CheckAndRewardDaily();
    const auto started = StoredDailyTicks();

    m_clock->SetWallTime(m_clock->WallTime() - 48h);
    m_helper->CheckAndRewardDaily();
    EXPECT_EQ(m_manager->Balance(), 0);
    EXPECT_EQ(StoredDailyTicks(), started);

    m_clock->SetWallTime(m_clock->WallTime() + 96h);
    m_appInitialized = false;
    m_helper->CheckAndRewardDaily();
    EXPECT_EQ(m_manager->Balance(), 0);

    m_appInitialized = true;
    m_helper->CheckAndRewardDaily();
    EXPECT_EQ(m_manager->Balance(), 10);
}

// The daily 10 and the pending push 7 are credited in the same check. They show as one bubble of
// 17, and the push is marked fulfilled.
TEST_F(CurrencyRewardsTest, DailyAndPendingPush_InOneCheckShowOneBubbleWithTheSum)
{
    Veltrix::Core::AppConfiguration::SetAllowPush(true);
    m_helper->TriggerPendingBubble();
    m_helper->CheckAndRewardDaily();
    m_clock->Advance(18h);
    m_push->pending = true;

    m_helper->CheckAndRewardDailyAndPush();

    EXPECT_EQ(m_manager->Balance(), 17);
    EXPECT_FALSE(m_push->pending);
    EXPECT_EQ(Bubbles(), (std::vector<RecordingPopup::Shown>{{17, true, ""}}));
}

// Push registration on, on again, off, on: reward, refused, seized, reward; the flag and
// the balance hold across a restart of the app on the same database.
TEST_F(CurrencyRewardsTest, PushRegistrationReward_AtMostOnceAcrossRestartsAndSeizedOnUnsubscribe)
{
    auto& bus = EventBus::Instance();
    bus.FireEvent(CommonEvents::PUSH_REGISTRATION, true);
    EXPECT_EQ(m_manager->Balance(), 50);
    EXPECT_TRUE(m_manager->Account()->PushRewarded());

    RestartApp();
    EXPECT_TRUE(m_manager->Account()->PushRewarded());
    bus.FireEvent(CommonEvents::PUSH_REGISTRATION, true);
    EXPECT_EQ(m_manager->Balance(), 50);
    EXPECT_EQ(StoredBalance(GoldCoinsAccountKey), 50);

    bus.FireEvent(CommonEvents::PUSH_REGISTRATION, false);
    EXPECT_EQ(m_manager->Balance(), 0);
    EXPECT_FALSE(m_manager->Account()->PushRewarded());
    RestartApp();
    EXPECT_FALSE(m_manager->Account()->PushRewarded());

    bus.FireEvent(CommonEvents::PUSH_REGISTRATION, true);
    EXPECT_EQ(m_manager->Balance(), 50);
    EXPECT_EQ(StoredBalance(GoldCoinsAccountKey), 50);
    // One bubble with the sum of what happened before bubbles were enabled.
    m_helper->TriggerPendingBubble();
    EXPECT_EQ(Bubbles(), (std::vector<RecordingPopup::Shown>{{50, true, ""}}));
}

// Subscribing credits 20 and stores the setting. Unsubscribing takes the 20 back and clears both
// the reward flag and the setting. A second unsubscribe takes nothing, and no bubble is left
// pending.
TEST_F(CurrencyRewardsTest, NewsletterUnsubscribe_SeizesAndStoresTheSetting)
{
    auto& bus = EventBus::Instance();
    bus.FireEvent(CommonEvents::NEWSLETTER_SUBSCRIPTION, true);
    EXPECT_EQ(m_manager->Balance(), 20);
    EXPECT_TRUE(Veltrix::Parlora::ParloraApplicationSettings::SubscribedToNewsLetter());

    bus.FireEvent(CommonEvents::NEWSLETTER_SUBSCRIPTION, false);
    EXPECT_EQ(m_manager->Balance(), 0);
    EXPECT_FALSE(m_manager->Account()->NewsletterRewarded());
    EXPECT_FALSE(Veltrix::Parlora::ParloraApplicationSettings::SubscribedToNewsLetter());

    // A second unsubscribe finds nothing to take back.
    bus.FireEvent(CommonEvents::NEWSLETTER_SUBSCRIPTION, false);
    EXPECT_EQ(m_manager->Balance(), 0);
    m_helper->TriggerPendingBubble();
    EXPECT_EQ(Bubbles(), (std::vector<RecordingPopup::Shown>{}));
}

// With push allowed and both settings on, push registration 50 and newsletter 20 give 70. Turning
// push off takes back the 50, leaving 20, and the newsletter reward stays.
TEST_F(CurrencyRewardsTest, CheckPushAndNewsletterStatus_BringsRewardsInLineWithSettings)
{
    Veltrix::Core::AppConfiguration::SetAllowPush(true);
    Veltrix::Parlora::ParloraApplicationSettings::SetSubscribedToNewsLetter(true);
    Veltrix::Parlora::ParloraApplicationSettings::SetPushNotifications(true);
    m_helper->CheckPushAndNewsletterStatus();
    EXPECT_EQ(m_manager->Balance(), 70);

    Veltrix::Parlora::ParloraApplicationSettings::SetPushNotifications(false);
    m_helper->CheckPushAndNewsletterStatus();
    EXPECT_EQ(m_manager->Balance(), 20);
    EXPECT_TRUE(m_manager->Account()->NewsletterRewarded());
}

// Without grid packs the helper is not ready. A paid pack is refused, the free packs and the push
// seizure are queued, an offer reward of 0 is refused, and an offer of 4 is credited at once
// because it needs only the account.
TEST_F(CurrencyRewardsTest, RewardsBeforeReady_QueuedAndGrantedOnceWhenReady)
{
    // Given no grid packs yet
    Stop();
    Start(std::nullopt);
    EXPECT_FALSE(m_helper->IsReady());

    // When rewards and a seizure arrive, only free packs are queued; an offer needs only
    // the account and is credited at once
    const auto paid = std::make_shared<const VirtualCurrencyPack>(VirtualCurrencyPackType::Daily, "daily", false);
    EXPECT_FALSE(m_helper->RewardPack(paid, true));
    EXPECT_TRUE(m_helper->RewardPack(GoldCoinsPack::FacebookLike(), true));
    EXPECT_TRUE(m_helper->RewardPack(GoldCoinsPack::Clip(), true));   // cannot be credited as a pack
    EXPECT_TRUE(m_helper->SeizePack(GoldCoinsPack::SubscribeToPush()));
    EXPECT_FALSE(m_helper->RewardOffer("network", 0, true));
    EXPECT_TRUE(m_helper->RewardOffer(std::make_shared<VirtualCurrencyOfferReward>("network", 4, true, true)));
    EXPECT_EQ(m_manager->Balance(), 4);

    // Then the grid's packs make them ready, and the next trigger grants them in order,
    // skipping the one that cannot be granted
    m_packs->Setup(Packs({{"fbLike", 30}, {"pushRegister", 50}}));
    // Two triggers follow the grid setup. The final 34 is 4 + 30, so neither the Clip pack nor the
    // push seizure changed the balance, and the bubble shows the sum.
    m_helper->TriggerPendingBubble();
    m_helper->TriggerPendingBubble();

    EXPECT_EQ(m_manager->Balance(), 34);
    EXPECT_TRUE(m_manager->Account()->FacebookLikeRewarded());
    EXPECT_EQ(Bubbles(), (std::vector<RecordingPopup::Shown>{{34, true, ""}}));
    // Two tracked currency events: the offer from "network" (4, balance 4), then the Facebook like
    // (30, balance 34).
    EXPECT_EQ(m_tracker->CurrencyEvents(),
              (std::vector<Tests::RecordingEventTracker::CurrencyEvent>{{"clips", "network", "gc", 4, 4},
                                                                        {"offers-int", "fb-like", "gc", 30, 34}}));
}

// A reward credited in a run that ended before the game showed anything (closed at the age
// gate) keeps its bubble: the next run that reaches the game shows it, once. Both runs'
// bubbles add up while none has been shown.
TEST_F(CurrencyRewardsTest, BubbleNotShownBeforeTheAppEnded_ShowsAtTheNextStartOnce)
{
    // The first run credits before the game has started, then ends.
    EXPECT_TRUE(m_helper->RewardPack(GoldCoinsPack::FacebookLike(), true));
    EXPECT_EQ(m_manager->Balance(), 30);
    RestartApp();
    EXPECT_EQ(Bubbles(), (std::vector<RecordingPopup::Shown>{}));

    // The second ends before the game as well, after a daily reward of its own.
    m_helper->CheckAndRewardDaily();
    m_clock->Advance(18h);
    m_helper->CheckAndRewardDaily();
    EXPECT_EQ(m_manager->Balance(), 40);
    RestartApp();

    // The third reaches the game: one bubble with both, and no bubble in the run after.
    m_helper->TriggerPendingBubble();
    // 30 from the first run plus the daily 10 from the second make one bubble of 40. The run after
    // it shows none, so the pending bubble was cleared once shown.
    EXPECT_EQ(Bubbles(), (std::vector<RecordingPopup::Shown>{{40, true, ""}}));
    RestartApp();
    m_helper->TriggerPendingBubble();
    EXPECT_EQ(Bubbles(), (std::vector<RecordingPopup::Shown>{}));
    EXPECT_EQ(m_manager->Balance(), 40);
}

// A store that refuses every write (a full disk): the daily reward, a seizure and an
// offer's reward change nothing and end nothing, the balance stays the stored one, and
// once the disk takes writes again they work.
TEST_F(CurrencyRewardsTest, AStoreThatRefusesWrites_RewardsAndSeizuresChangeNothing)
{
    // The push reward brings the balance to 50, and the first daily check stores the period start
    // before writes are refused.
    auto& bus = EventBus::Instance();
    bus.FireEvent(CommonEvents::PUSH_REGISTRATION, true);
    ASSERT_EQ(m_manager->Balance(), 50);
    m_helper->CheckAndRewardDaily();   // the first check starts the period
    m_clock->Advance(18h);

    // While writes are refused, the daily reward, the push seizure and the offer all leave the
    // balance at 50 and the push flag set, and none of them throws.
    RefuseWrites(true);
    EXPECT_NO_THROW(m_helper->CheckAndRewardDaily());
    EXPECT_NO_THROW(bus.FireEvent(CommonEvents::PUSH_REGISTRATION, false));
    EXPECT_FALSE(m_helper->RewardOffer("offerwall", 5, false, false));
    EXPECT_EQ(m_manager->Balance(), 50);
    EXPECT_TRUE(m_manager->Account()->PushRewarded());

    RefuseWrites(false);
    RestartApp();
    EXPECT_EQ(m_manager->Balance(), 50);
    bus.FireEvent(CommonEvents::PUSH_REGISTRATION, false);
    EXPECT_EQ(m_manager->Balance(), 0);
    // After the restart the period start from before the refusal still stands, 18 h old, so the
    // daily 10 is paid now. The offer of 5 then brings the balance to 15, which is also stored.
    m_helper->CheckAndRewardDaily();   // the refused period start was not stored either
    EXPECT_EQ(m_manager->Balance(), 10);
    EXPECT_FALSE(m_helper->RewardOffer("offerwall", 5, false, false));   // no bubble asked
    EXPECT_EQ(m_manager->Balance(), 15);
    EXPECT_EQ(StoredBalance(GoldCoinsAccountKey), 15);
}

// TwitterFollow is missing from the grid. The first reward credits 0 but sets the flag, so the
// second one is refused.
TEST_F(CurrencyRewardsTest, RewardPack_AmountsAndRefusals)
{
    // A one-time pack missing from the grid credits nothing but is spent all the same.
    EXPECT_TRUE(m_helper->RewardPack(GoldCoinsPack::TwitterFollow(), false));
    EXPECT_EQ(m_manager->Balance(), 0);
    EXPECT_TRUE(m_manager->Account()->TwitterFollowRewarded());
    EXPECT_FALSE(m_helper->RewardPack(GoldCoinsPack::TwitterFollow(), false));

    // A bonus id selects the grid's "<pack>-<bonus>" entry; a negative amount refuses.
    Stop();
    // With bonus "big", WheelOfFortune reads the "wheelOfFortune-big" entry and pays 25. The
    // DailyReminder entry has -5 and is refused without any change. An Offer pack passed here
    // throws ArgumentException.
    Start(Packs({{"wheelOfFortune-big", 25}, {"dailyReminder", -5}}));
    EXPECT_TRUE(m_helper->RewardPack(VirtualCurrencyPackReward(GoldCoinsPack::WheelOfFortune(), std::nullopt,
                                                               std::nullopt, "big")));
    EXPECT_EQ(m_manager->Balance(), 25);
    EXPECT_FALSE(m_helper->RewardPack(GoldCoinsPack::DailyReminder(), false));
    EXPECT_EQ(m_manager->Balance(), 25);
    EXPECT_THROW(m_helper->RewardPack(GoldCoinsPack::Offer(), false), Runtime::ArgumentException);
    // Without the bonus id the plain wheelOfFortune entry is missing, which gives nullopt.
    EXPECT_EQ(m_helper->GetPackItemAmount(*GoldCoinsPack::WheelOfFortune(), {}, "big"), 25);
    EXPECT_EQ(m_helper->GetPackItemAmount(*GoldCoinsPack::WheelOfFortune()), std::nullopt);
    EXPECT_EQ(m_helper->GetPackItemAmountText(*GoldCoinsPack::DailyReminder()), "lots");
}

TEST_F(CurrencyRewardsTest, GoldCoinsManager_NewAccountFromTheGridAndWrappers)
{
    // Before any grid the account is the offline one by its display name.
    EXPECT_EQ(m_manager->Account()->DisplayName(), "GoldCoinsAccount");
    EXPECT_FALSE(m_manager->Account()->OnlineAccount());

    nlohmann::json grid;
    grid["storeInventory"]["balanceAndStock"] = {{"gcTotalPurchased", 9}, {"pushRewarded", true}};
    // An online account is created with the new-account balance, 300 as stored. It takes
    // gcTotalPurchased and pushRewarded from the grid, and the newsletter flag stays false.
    m_manager->Setup(grid);
    const VcaAccount& account = *m_manager->Account();
    EXPECT_TRUE(account.OnlineAccount());
    EXPECT_EQ(account.Balance(), GoldCoinsManager::NewAccountBalance);
    EXPECT_EQ(account.TotalPurchased(), 9);
    EXPECT_TRUE(account.PushRewarded());
    EXPECT_FALSE(account.NewsletterRewarded());
    EXPECT_EQ(StoredBalance(GoldCoinsAccountKey), 300);

    int events = 0;
    struct Counter final : Veltrix::Parlora::Events::IEventListener {
        explicit Counter(int& count) : count(count) {}
        void OnEvent(std::int32_t, const Veltrix::Parlora::Events::EventData&) override { ++count; }
        int& count;
    };
    const auto counter = std::make_shared<Counter>(events);
    EventBus::Instance().AddListener(CommonEvents::VCA_BALANCE_CHANGED, counter);
    // 300 - 100 - 100 = 100 remain, so 101 is refused. The two successful consumes together fire a
    // single VCA_BALANCE_CHANGED.
    EXPECT_TRUE(m_manager->RequestConsumeGoldCoins(100, false));
    EXPECT_TRUE(m_manager->RequestConsumeGoldCoins(100, true));
    EXPECT_FALSE(m_manager->RequestConsumeGoldCoins(101, true));
    EventBus::Instance().RemoveListener(CommonEvents::VCA_BALANCE_CHANGED, counter);
    EXPECT_EQ(m_manager->Balance(), 100);
    EXPECT_EQ(events, 1);

    // A grid without balance values gives 300 coins and no reward.
    RestartApp();
    // Overwrites the stored account with "null" so the next run has no account. Setup with an
    // empty object then makes a fresh online account of 300 with every flag false.
    Store(GoldCoinsAccountKey, "null");
    RestartApp();
    m_manager->Setup(nlohmann::json::object());
    EXPECT_EQ(*m_manager->Account(), GoldCoinsAccount(true, 300, 0, false, false, false, false));
}

// The game's food currency: the shared keys, "food" items in the grid's packs.
class FoodPurchaseHelper final : public VirtualCurrencyPurchaseHelper {
public:
    FoodPurchaseHelper(Veltrix::Parlora::VirtualCurrency::VcaManager* manager, Veltrix::Parlora::VirtualCurrency::IapPackManager* packs)
        : VirtualCurrencyPurchaseHelper("food", manager, packs)
    {
        SetDailyPack(std::make_shared<VirtualCurrencyPack>(VirtualCurrencyPackType::Daily, "daily", true));
    }

protected:
    bool ShouldShowBubble() const override { return false; }
};

// The gold period starts at t0 and the food period at t0 + 1 h. At t0 + 18 h gold gets 10 (30 + 10
// = 40) and food stays at 5. At t0 + 19 h food gets 3 (8) and gold gets nothing more. Both stored
// periods start at the time each was last paid.
TEST_F(CurrencyRewardsTest, FoodAndGoldCoinsSideBySide_KeepTheirOwnStateAcrossARestart)
{
    const nlohmann::json grid = {{"iapuPacks", {{{"id", "daily"}, {"items", {{{"name", "coins"}, {"amount", 10}},
                                                                             {{"name", "food"}, {"amount", 3}}}}}}}};
    m_packs->Setup(grid);
    auto food = std::make_unique<TestCurrencyManager>();
    auto foodRewards = std::make_unique<FoodPurchaseHelper>(food.get(), m_packs.get());

    // Each earns on its own; each starts its own daily period.
    m_manager->GotFreeGoldCoins("bonus", std::nullopt, 30);
    food->GotFreeCurrency("food", "bonus", std::nullopt, 5);
    m_helper->CheckAndRewardDaily();
    m_clock->Advance(1h);
    foodRewards->CheckAndRewardDaily();

    // 18 hours after the gold-coin period began, only gold coins are due; an hour later food.
    m_clock->Advance(17h);
    m_helper->CheckAndRewardDaily();
    foodRewards->CheckAndRewardDaily();
    EXPECT_EQ(m_manager->Balance(), 40);
    EXPECT_EQ(food->Balance(), 5);
    m_clock->Advance(1h);
    m_helper->CheckAndRewardDaily();
    foodRewards->CheckAndRewardDaily();
    EXPECT_EQ(m_manager->Balance(), 40);
    EXPECT_EQ(food->Balance(), 8);

    // The next run reads both back from the reopened settings database.
    foodRewards.reset();
    food.reset();
    RestartApp();
    food = std::make_unique<TestCurrencyManager>();
    EXPECT_EQ(m_manager->Balance(), 40);
    EXPECT_EQ(m_manager->Account()->DisplayName(), "GoldCoinsAccount");
    EXPECT_EQ(food->Balance(), 8);
    EXPECT_EQ(StoredBalance("vcaAccount"), 8);
    EXPECT_EQ(StoredBalance(GoldCoinsAccountKey), 40);
    EXPECT_EQ(StoredDailyTicks(), TicksOf(m_clock->WallTime() - 1h));
    const auto foodTicks = Runtime::SettingsStore::Current()->LocalSettings().Values().Lookup(VirtualCurrencyPurchaseHelper::LastDailyRewardKey);
    ASSERT_TRUE(foodTicks);
    EXPECT_EQ(foodTicks->As<std::int64_t>(), TicksOf(m_clock->WallTime()));
}

// Lookup is by exact id: "Daily" with a capital letter and an empty id both find nothing. The test
// also checks that there are 12 values.
TEST(GoldCoinsPackTest, ValueFromId_ExactIdOnly)
{
    EXPECT_EQ(GoldCoinsPack::ValueFromId("daily"), GoldCoinsPack::Daily());
    EXPECT_EQ(GoldCoinsPack::ValueFromId("pushRegister"), GoldCoinsPack::SubscribeToPush());
    EXPECT_EQ(GoldCoinsPack::ValueFromId("Daily"), nullptr);
    EXPECT_EQ(GoldCoinsPack::ValueFromId(""), nullptr);
    EXPECT_EQ(GoldCoinsPack::Values().size(), 12u);
    EXPECT_EQ(GoldCoinsPack::Daily()->ToString(), "daily (Daily)");
}

// Getters before Setup throw "Not ready". Packs with an empty or missing id or a non-numeric
// amount are dropped. The second "a" replaces the first at the first one's position, so "a" gets
// amount 6 and no click URL. Unknown packs or items give 0, and an object with no list still
// counts as ready with an empty map.
TEST(IapPackManagerTest, SetupKeepsValidPacksInOrderAndGettersNeedIt)
{
    IapPackManager packs;
    EXPECT_FALSE(packs.IsReady());
    try {
        packs.GetAmount("daily", "coins");
        FAIL() << "expected Not ready";
    } catch (const Runtime::ArgumentException& e) {
        EXPECT_STREQ(e.what(), "Not ready");
    }

    packs.Setup(nlohmann::json::parse(R"({"iapuPacks": [
        {"id": "a", "clickUrl": "u", "items": [{"name": "coins", "amount": 1}]},
        {"id": "", "items": [{"name": "coins", "amount": 2}]},
        {"items": [{"name": "coins", "amount": 3}]},
        {"id": "b", "payload": "p", "items": [{"name": "coins", "amount": 4, "amountText": "four"}, {"name": "food", "amount": 5}]},
        {"id": "c", "items": [{"name": "coins", "amount": "many"}]},
        {"id": "a", "items": [{"name": "coins", "amount": 6}]}
    ]})"));

    ASSERT_TRUE(packs.IsReady());
    std::vector<std::string> ids;
    for (const IapPack& pack : packs.Packs())
        ids.push_back(pack.Id);
    EXPECT_EQ(ids, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(packs.GetAmount("a", "coins"), 6);
    EXPECT_EQ(packs.GetClickUrl("a"), "");
    EXPECT_EQ(packs.GetAmount("b", "food"), 5);
    EXPECT_EQ(packs.GetAmountText("b", "coins"), "four");
    EXPECT_EQ(packs.GetPayload("b"), "p");
    EXPECT_EQ(packs.GetAmount("b", "gems"), 0);
    EXPECT_EQ(packs.GetAmount("zzz", "coins"), 0);

    packs.Setup(nlohmann::json::object());
    EXPECT_TRUE(packs.IsReady());
    EXPECT_TRUE(packs.IapPackMap()->empty());
}

// Built on CurrencyTest so the test gets its own data folder, and therefore its own log.
class IapPackManagerLogTest : public CurrencyTest {};

TEST_F(IapPackManagerLogTest, MalformedEntries_AreSkippedEachWithALogLine)
{
    using Veltrix::WinUtils::Log::FileLogger;
    using Veltrix::WinUtils::Log::Logger;
    // Stops the file logger, so the log read below is the one in this test's data folder.
    FileLogger::Stop(); // the log follows this test's data folder
    const auto level = Logger::Level();
    Logger::SetLevel(Logger::LogLevel::WARN);
    IapPackManager packs;
    packs.Setup(nlohmann::json::parse(R"({"iapuPacks": [
        5,
        {"id": "a", "items": [{"name": "coins", "amount": 1}]},
        "pack",
        {"id": "text", "items": "coins"},
        {"id": "single", "items": {"name": "coins", "amount": 2}},
        {"id": "number", "items": [{"name": "coins", "amount": 3}, 7]},
        {"id": "b", "items": null},
        {"id": "c", "items": [[[[{"name": "coins"}]]]]}
    ]})"));

    std::vector<std::string> ids;
    for (const IapPack& pack : packs.Packs())
        ids.push_back(pack.Id);
    EXPECT_EQ(ids, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(packs.GetPack("b")->Items.empty());
    const std::string log = FileLogger::ReadLog();
    Logger::SetLevel(level);
    // Indices 0, 2, 3, 4, 5 and 7 each log a skip. Index 6, "b" with items null, is kept with no
    // items, and so is index 1.
    for (const int skipped : {0, 2, 3, 4, 5, 7})
        EXPECT_NE(log.find("Skipping IAP pack " + std::to_string(skipped) + ","), std::string::npos) << skipped << "\n" << log;
    for (const int kept : {1, 6})
        EXPECT_EQ(log.find("Skipping IAP pack " + std::to_string(kept) + ","), std::string::npos) << kept;
}

// The grid key reader sets the packs up on pool threads while the UI thread reads them.
TEST(IapPackManagerTest, ReadersSeeOneWholeListWhileSetupRuns)
{
    IapPackManager packs;
    packs.Setup(Packs({{"a", 0}, {"b", 0}}));
    std::thread writer([&packs] {
        for (int round = 1; round <= 200; ++round)
            packs.Setup(Packs({{"a", round}, {"b", round}}));
    });
    for (int read = 0; read < 200; ++read) {
        const auto list = packs.Packs();
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[0].ItemMap.at("coins").Amount, list[1].ItemMap.at("coins").Amount);
    }
    writer.join();
    EXPECT_EQ(packs.GetAmount("b", "coins"), 200);
}

} // namespace
} // namespace EconomyTests
