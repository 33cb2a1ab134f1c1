/*
 * Tests VcaManager through TestCurrencyManager: the account it holds before and after Setup meets
 * the grid, how a stored account is kept, merged or rebuilt, the balance operations and their
 * argument checks, and buying, selling and withdrawing add-ons. The account is stored as JSON
 * under "vcaAccount" and the owned add-on ids under "vcaStock". Balance changes are published as
 * VCA_BALANCE_CHANGED, and add-on trades are reported to the EventTracker. SetUp registers a
 * BalanceListener on the event bus and a recording tracker, and TearDown unregisters both, so each
 * test sees only its own events.
 */
#include "CurrencyTestSupport.h"

#include "economy/Addons/AddOn.h"
#include "economy/Addons/AddOnCategory.h"
#include "economy/VirtualCurrency/VcaBalanceChangeEvent.h"
#include "platform/Parlora/Events/CommonEvents.h"
#include "platform/Parlora/Events/EventBus.h"
#include "platform/Parlora/Events/EventTracker.h"
#include "runtime/Exceptions.h"
#include "tests/support/RecordingEventTracker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Veltrix::Parlora::VirtualCurrency;
using Veltrix::Parlora::Addons::AddOn;
using Veltrix::Parlora::Addons::AddOnCategory;
using Veltrix::Parlora::Events::CommonEvents;
using Veltrix::Parlora::Events::EventBus;
using Veltrix::Parlora::Events::EventData;
using Veltrix::Parlora::Events::EventTracker;
using Veltrix::Parlora::Events::IEventListener;

namespace EconomyTests {
namespace {

// Records each balance event together with the balance stored at the moment it arrives.
class BalanceListener final : public IEventListener {
public:
    // Defaulted equality lets a test compare the whole list of heard events in one expectation.
    struct Heard {
        VcaBalanceChangeEvent Event;
        std::int32_t StoredBalance = 0;
        bool operator==(const Heard&) const = default;
    };

    void OnEvent(std::int32_t, const EventData& data) override
    {
        const auto* event = data.As<VcaBalanceChangeEvent>();
        // ASSERT_NE inside a void function only returns from OnEvent, so an event of another type
        // is reported as a failure and recorded nowhere.
        ASSERT_NE(event, nullptr);
        // Reading storage inside the notification is what lets the tests show that the balance was
        // saved before the event was published.
        const auto stored = Runtime::SettingsStore::Current()->LocalSettings().Values().Lookup("vcaAccount");
        heard.push_back({*event, nlohmann::json::parse(stored->As<std::string>()).at("Balance").get<std::int32_t>()});
    }

    std::vector<Heard> heard;
};

class VcaManagerTest : public CurrencyTest {
protected:
    void SetUp() override
    {
        CurrencyTest::SetUp();
        EventBus::Instance().AddListener(CommonEvents::VCA_BALANCE_CHANGED, m_listener);
        EventTracker::SetInstance(m_tracker);
    }
    void TearDown() override
    {
        EventTracker::SetInstance(nullptr);
        EventBus::Instance().RemoveListener(CommonEvents::VCA_BALANCE_CHANGED, m_listener);
        CurrencyTest::TearDown();
    }

    // A manager that has met the grid, with this balance.
    std::unique_ptr<TestCurrencyManager> OnlineManager(std::int32_t balance)
    {
        auto manager = std::make_unique<TestCurrencyManager>();
        manager->Setup(GridWithBalance(balance));
        // Setup's own events are cleared, so expectations count only what the test does
        // afterwards.
        m_listener->heard.clear();
        return manager;
    }

    static std::shared_ptr<AddOn> MakeAddOn(const std::string& id, std::int32_t price, std::int32_t returnDiscount = 50,
                                            bool consumable = false)
    {
        auto addOn = std::make_shared<AddOn>();
        addOn->SetId(id);
        addOn->SetPrice(price);
        addOn->SetReturnDiscount(returnDiscount);
        // An add-on counts as consumable when its category map holds the drinks category; the
        // mapped category itself is left empty.
        if (consumable)
            (*addOn->CategoryMap())[AddOnCategory::DRINKS_CATEGORY_ID] = std::make_shared<AddOnCategory>();
        return addOn;
    }

    std::vector<BalanceListener::Heard> Events() const { return m_listener->heard; }

    std::shared_ptr<BalanceListener> m_listener = std::make_shared<BalanceListener>();
    std::shared_ptr<Tests::RecordingEventTracker> m_tracker = std::make_shared<Tests::RecordingEventTracker>();
};

using Heard = BalanceListener::Heard;

TEST_F(VcaManagerTest, NothingStored_OfflineAccountUntilGridThenOnlineAccountStored)
{
    TestCurrencyManager manager;
    // Ready before any grid: the manager works with an offline account that is not yet written to
    // storage.
    EXPECT_TRUE(manager.IsReady());
    EXPECT_FALSE(manager.Account()->OnlineAccount());
    EXPECT_EQ(StoredText("vcaAccount"), "null") << "the offline set-up stores nothing";

    manager.Setup(GridWithBalance(TestCurrencyManager::NewAccountBalance));

    EXPECT_TRUE(manager.Account()->OnlineAccount());
    EXPECT_EQ(StoredBalance(), TestCurrencyManager::NewAccountBalance);
}

// An offline account meeting the grid keeps its balance when that is higher.
TEST_F(VcaManagerTest, OfflineAccountMeetsGrid_KeepsHigherBalance)
{
    struct Case {
        std::int32_t offlineBalance;
        std::int32_t gridBalance;
        std::int32_t expected;
    };
    // Traced: offline 120 against grid 100 keeps 120, and against grid 300 takes 300, in memory
    // and in storage alike.
    for (const Case c : {Case {120, 100, 120}, Case {120, 300, 300}}) {
        SCOPED_TRACE(c.gridBalance);
        Store("vcaAccount", nlohmann::ordered_json(VcaAccount(false, c.offlineBalance, 0, false, false, false, false, false)).dump());
        // The manager is built only after Store and Restart, so it starts from that offline
        // account.
        Restart();
        TestCurrencyManager manager;

        manager.Setup(GridWithBalance(c.gridBalance));

        EXPECT_TRUE(manager.Account()->OnlineAccount());
        EXPECT_EQ(manager.Balance(), c.expected);
        EXPECT_EQ(StoredBalance(), c.expected);
    }
}

// A currency whose grid account has already granted the newsletter reward.
class NewsletterGridManager final : public TestCurrencyManager {
protected:
    VcaAccount CreateNewAccount(const nlohmann::json& grid) override
    {
        VcaAccount account = TestCurrencyManager::CreateNewAccount(grid);
        account.SetNewsletterRewarded(true);
        return account;
    }
};

// A one-time reward granted offline stays granted once the grid's account replaces it.
TEST_F(VcaManagerTest, OfflineAccountMeetsGrid_KeepsRewardFlagsOfEitherAccount)
{
    // Given an offline account that has granted the Facebook-like and the push rewards
    Store("vcaAccount", nlohmann::ordered_json(VcaAccount(false, 0, 0, true, false, true, false, false)).dump());
    Restart();
    NewsletterGridManager manager;

    // When the grid arrives
    manager.Setup(GridWithBalance(10));

    // Then the online account, also as stored, carries both accounts' flags
    const VcaAccount expected(true, 10, 0, true, true, true, false, false);
    // Comparing ToString output checks every field at once. The second check parses the stored
    // JSON back, showing that the merged flags were written too.
    EXPECT_EQ(manager.Account()->ToString(), expected.ToString());
    EXPECT_EQ(nlohmann::json::parse(StoredText("vcaAccount").value()).get<VcaAccount>().ToString(), expected.ToString());
}

TEST_F(VcaManagerTest, StoredOnlineAccount_KeptAndSecondSetupDoesNothing)
{
    // 50 from the grid plus 5 from the daily pack gives the stored online account of 55 that the
    // next manager starts from.
    OnlineManager(50)->GotFreeCurrency("gc", "daily", std::nullopt, 5);
    Restart();
    TestCurrencyManager manager;

    // With a stored online account, both grid balances, 999 and 1, are ignored.
    manager.Setup(GridWithBalance(999));
    manager.Setup(GridWithBalance(1));

    EXPECT_EQ(manager.Balance(), 55);
    EXPECT_EQ(StoredBalance(), 55);
}

TEST_F(VcaManagerTest, UnreadableStoredAccount_OfflineAccountThenRebuiltFromGrid)
{
    // The stored JSON is cut off and cannot be parsed, so the manager falls back to an offline
    // account with balance 0, which the grid's 30 then replaces.
    Store("vcaAccount", R"({"OnlineAccount":true,"Balance":4)");
    Restart();

    TestCurrencyManager manager;
    EXPECT_FALSE(manager.Account()->OnlineAccount());
    EXPECT_EQ(manager.Balance(), 0);

    manager.Setup(GridWithBalance(30));
    EXPECT_EQ(manager.Balance(), 30);
    EXPECT_EQ(StoredBalance(), 30);
}

TEST_F(VcaManagerTest, BalanceOperations_StoreBeforeOneEventWithOldAndNewBalance)
{
    auto manager = OnlineManager(10);

    manager->GotFreeCurrency("gc", "daily", "receipt", 5);
    manager->TakeAwayFreeCurrency("gc", "pushRegister", 3);
    manager->AdjustCurrency("gc", "fix", -2, true);
    manager->AdjustCurrency("gc", std::nullopt, 7, true);
    manager->AdjustCurrency("gc", std::nullopt, 100, false);
    EXPECT_TRUE(manager->RequestConsumeCurrency("gc", 1, true));
    EXPECT_TRUE(manager->RequestConsumeCurrency("gc", 1, false));

    // Each entry reads {{new, old}, stored}: +5 gives {15,10}, -3 gives {12,15}, -2 gives {10,12},
    // +7 gives {17,10}. The +100 with false publishes nothing though the balance becomes 117, so
    // the next consume gives {116,117}. The last consume, also with false, brings storage to 115
    // without an event.
    EXPECT_EQ(Events(), (std::vector<Heard> {{{15, 10}, 15}, {{12, 15}, 12}, {{10, 12}, 10}, {{17, 10}, 17}, {{116, 117}, 116}}));
    EXPECT_EQ(StoredBalance(), 115);
}

TEST_F(VcaManagerTest, RequestConsume_WholeBalanceSucceedsOneMoreRefusedWithoutEvent)
{
    auto manager = OnlineManager(4);

    // Asking 5 from a balance of 4 is refused with no event and storage untouched; asking exactly
    // the whole balance is allowed and leaves 0.
    EXPECT_FALSE(manager->RequestConsumeCurrency("gc", 5, true));
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(StoredBalance(), 4);

    EXPECT_TRUE(manager->RequestConsumeCurrency("gc", 4, true));
    EXPECT_EQ(manager->Balance(), 0);
}

TEST_F(VcaManagerTest, RefusedArguments_ThrowAndChangeNothing)
{
    auto manager = OnlineManager(10);

    try {
        manager->GotFreeCurrency("gc", "", std::nullopt, 5);
        FAIL() << "an empty pack id must throw";
    } catch (const Runtime::ArgumentNullException& e) {
        EXPECT_STREQ(e.what(), "Argument 'packId must not be empty' cannot be null or resolve to an empty string : ''");
    }
    EXPECT_THROW(manager->TakeAwayFreeCurrency("gc", "", 1), Runtime::ArgumentNullException);
    // An empty string is refused here, while nullopt is accepted by AdjustCurrency in the balance
    // test above.
    EXPECT_THROW(manager->AdjustCurrency("gc", std::string(), 1, true), Runtime::ArgumentNullException);
    try {
        manager->TakeAwayFreeCurrency("gc", "p", 0);
        FAIL() << "taking away 0 must throw";
    } catch (const Runtime::InvalidOperationException& e) {
        EXPECT_STREQ(e.what(), "Must take away > 0 currency");
    }
    try {
        manager->RequestConsumeCurrency("gc", 0, true);
        FAIL() << "consuming 0 must throw";
    } catch (const Runtime::InvalidOperationException& e) {
        EXPECT_STREQ(e.what(), "Consume amount must be more than 0");
    }

    // None of the refused calls touched the balance, storage or the event list, so every check
    // runs before any change.
    EXPECT_EQ(manager->Balance(), 10);
    EXPECT_EQ(StoredBalance(), 10);
    EXPECT_TRUE(Events().empty());
}

TEST_F(VcaManagerTest, TakeAwayMoreThanBalance_LeavesNegativeBalance)
{
    auto manager = OnlineManager(2);
    manager->TakeAwayFreeCurrency("gc", "newsletter", 5);
    // No floor at zero: 2 minus 5 is stored as -3.
    EXPECT_EQ(StoredBalance(), -3);
}

TEST_F(VcaManagerTest, AddOns_BuySellWithdrawStoreStockWithBalanceAndReport)
{
    // With add-ons switched on, the manager keeps and stores the owned stock.
    Veltrix::Core::AppConfiguration::SetHasAddons(true);
    auto manager = OnlineManager(200);
    const auto hat = MakeAddOn("hat", 150, 50);
    const auto drink = MakeAddOn("milk", 15, 50, true);
    const auto scarf = MakeAddOn("scarf", 15, 50);

    ASSERT_TRUE(manager->HasEnoughCurrencyToBuy(*hat));
    manager->BuyAddOnAtFullPrice(*hat);
    manager->BuyAddOnAtFullPrice(*drink);
    manager->BuyAddOnAtFullPrice(*scarf);
    EXPECT_EQ(StoredText("vcaStock"), R"(["hat","scarf"])") << "a consumable never joins the stock";
    // After the three buys the balance is 200 - 150 - 15 - 15 = 20, below the hat's price.
    EXPECT_FALSE(manager->HasEnoughCurrencyToBuy(*hat));

    manager->SellAddOnAtDiscountPrice(*hat);      // returns 75
    manager->WithdrawAddOnAtFullPrice(*scarf);    // returns 15

    EXPECT_EQ(StoredText("vcaStock"), "[]");
    EXPECT_EQ(StoredBalance(), 110);
    using Currency = Tests::RecordingEventTracker::CurrencyEvent;
    // Each tracker entry ends with the balance after the trade: 50, 35 and 20 after the buys, then
    // 95 after the hat sells back at 50% of 150, then 110 after the scarf's full 15 comes back.
    EXPECT_EQ(m_tracker->CurrencyEvents(), (std::vector<Currency> {{"addon-p", "hat", "gc", 150, 50},
                                                                   {"addon-p", "milk", "gc", 15, 35},
                                                                   {"addon-p", "scarf", "gc", 15, 20},
                                                                   {"addon-r", "hat", "gc", 75, 95},
                                                                   {"addon-lf", "scarf", "gc", 15, 110}}));
    EXPECT_EQ(Events().size(), 5u);
    EXPECT_EQ(Events().back(), (Heard {{110, 95}, 110}));
}

TEST_F(VcaManagerTest, AddOnsWithoutStoredStock_SetupTakesGridStock)
{
    Veltrix::Core::AppConfiguration::SetHasAddons(true);
    TestCurrencyManager manager;
    EXPECT_EQ(manager.AddOnStock(), AddOnStock()) << "offline: an empty stock";

    // The grid's stock is filtered: the empty id is dropped and the second "cap" ignored, keeping
    // first-seen order.
    manager.Setup(GridWithBalance(10, nlohmann::json::array({"cap", "", "cap", "boots"})));

    EXPECT_EQ(manager.AddOnStock()->AddOnIds(), (std::vector<std::string> {"cap", "boots"}));
    EXPECT_EQ(StoredText("vcaStock"), R"(["cap","boots"])");
}

// A catalogue entry with a negative price is refused instead of paying out.
TEST_F(VcaManagerTest, AddOnWithNegativePrice_RefusedAndChangesNothing)
{
    Veltrix::Core::AppConfiguration::SetHasAddons(true);
    auto manager = OnlineManager(50);
    const auto owned = MakeAddOn("owned", 10);
    // Buying at 10 leaves 40; afterwards both the owned add-on and a new one carry the price -20.
    manager->BuyAddOnAtFullPrice(*owned);
    m_listener->heard.clear();
    const auto reported = m_tracker->CurrencyEvents().size();
    owned->SetPrice(-20);
    const auto bad = MakeAddOn("bad", -20);

    EXPECT_FALSE(manager->HasEnoughCurrencyToBuy(*bad));
    manager->BuyAddOnAtFullPrice(*bad);
    manager->SellAddOnAtDiscountPrice(*owned);
    manager->WithdrawAddOnAtFullPrice(*owned);

    // Every trade at the negative price is refused: the balance stays 40, "owned" stays in stock,
    // and nothing is published or reported.
    EXPECT_EQ(StoredBalance(), 40);
    EXPECT_EQ(StoredText("vcaStock"), R"(["owned"])");
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(m_tracker->CurrencyEvents().size(), reported);
}

// Only an owned add-on pays out: a repeated sale or withdrawal, or one of an add-on never
// owned, changes nothing.
TEST_F(VcaManagerTest, SellOrWithdrawAddOnNotInStock_ChangesNothing)
{
    Veltrix::Core::AppConfiguration::SetHasAddons(true);
    using Operation = bool (VcaManager::*)(const AddOn&);
    // Each pass takes a fresh manager and runs the same checks for selling and for withdrawing,
    // called through a member-function pointer.
    for (const Operation operation : {&VcaManager::SellAddOnAtDiscountPrice, &VcaManager::WithdrawAddOnAtFullPrice}) {
        auto manager = OnlineManager(100);
        const auto hat = MakeAddOn("hat", 40);
        manager->BuyAddOnAtFullPrice(*hat);
        ((*manager).*operation)(*hat);
        // The first sale pays back 20 (50% of 40), leaving 80; the first withdrawal pays back the
        // full 40, leaving 100.
        const std::int32_t paidOnce = StoredBalance();
        m_listener->heard.clear();
        const auto reported = m_tracker->CurrencyEvents().size();

        ((*manager).*operation)(*hat);
        ((*manager).*operation)(*MakeAddOn("never-owned", 40));

        EXPECT_EQ(StoredBalance(), paidOnce);
        EXPECT_EQ(manager->Balance(), paidOnce);
        EXPECT_EQ(StoredText("vcaStock"), "[]");
        EXPECT_TRUE(Events().empty());
        EXPECT_EQ(m_tracker->CurrencyEvents().size(), reported);
    }
}

} // namespace
} // namespace EconomyTests
