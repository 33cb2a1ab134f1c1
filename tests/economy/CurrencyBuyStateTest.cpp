/*
 * Checks how VirtualCurrencyBuyState turns the grid's IAP pack list into buy items, and how the
 * gold-coin buy logic drives an offers control. TestBuyState answers GetPack from its own map and
 * counts the calls, and RecordingControl records what the logic sends to the screen. The fixture
 * builds a GoldCoinsManager and a GoldCoinsPurchaseHelper over its own IapPackManager. It destroys
 * them in reverse order before the base fixture tears down.
 */
#include "CurrencyTestSupport.h"

#include "economy/VirtualCurrency/GoldCoins/GoldCoinsBuyLogicFactory.h"
#include "economy/VirtualCurrency/GoldCoins/GoldCoinsManager.h"
#include "economy/VirtualCurrency/GoldCoins/GoldCoinsPurchaseHelper.h"
#include "economy/VirtualCurrency/IapPackManager.h"
#include "economy/VirtualCurrency/VirtualCurrencyBuyState.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

using namespace Veltrix::Parlora::VirtualCurrency;

namespace EconomyTests {
namespace {

// Records every balance in the order it was sent. noItemsMessage stays empty until the logic sets
// it, and clears counts ClearButtonPanel calls.
class RecordingControl final : public Veltrix::Parlora::Iap::IBuyIapControl {
public:
    std::string CallerId() const override { return "wardrobe"; }
    void UpdateBalance(std::int32_t balance) override { balances.push_back(balance); }
    void SetShowNoItemsMessage(bool show) override { noItemsMessage = show; }
    void ClearButtonPanel() override { ++clears; }

    std::vector<std::int32_t> balances;
    std::optional<bool> noItemsMessage;
    int clears = 0;
};

// Offers one item per known pack id; ids it does not know give no pack and no item.
class TestBuyState final : public VirtualCurrencyBuyState {
public:
    explicit TestBuyState(VirtualCurrencyPurchaseHelper& helper) : VirtualCurrencyBuyState(helper) {}

    std::map<std::string, VirtualCurrencyPackPtr> packs;
    int getPackCalls = 0;

protected:
    // Counts every call, so a test can show that no pack was looked up when there was no list.
    VirtualCurrencyPackPtr GetPack(const IapPack& entry) override
    {
        ++getPackCalls;
        const auto it = packs.find(entry.Id);
        return it == packs.end() ? nullptr : it->second;
    }
    // A free pack gets no price (shown as price=null) and any other gets 1.99; every item has
    // amount 5 and the pack id as amount text.
    std::optional<VirtualCurrencyBuyItem> GetBuyItem(const VirtualCurrencyPackPtr& pack, const IapPack& entry) override
    {
        if (!pack)
            return std::nullopt;
        return VirtualCurrencyBuyItem(pack->IsFree() ? std::nullopt : std::optional<std::string>("1.99"), 5, pack,
                                      entry.Id);
    }
};

class CurrencyBuyStateTest : public CurrencyTest {
protected:
    void SetUp() override
    {
        CurrencyTest::SetUp();
        m_manager = std::make_unique<GoldCoinsManager>();
        m_helper = std::make_unique<GoldCoinsPurchaseHelper>(m_manager.get(), &m_packs);
    }
    void TearDown() override
    {
        m_helper.reset();
        m_manager.reset();
        CurrencyTest::TearDown();
    }

    // Each pack carries only an id; TestBuyState supplies the actual packs.
    void SetupPacks(std::initializer_list<const char*> ids)
    {
        nlohmann::json packs = nlohmann::json::array();
        for (const char* id : ids)
            packs.push_back({{"id", id}});
        m_packs.Setup({{"iapuPacks", packs}});
    }

    IapPackManager m_packs;
    std::unique_ptr<GoldCoinsManager> m_manager;
    std::unique_ptr<GoldCoinsPurchaseHelper> m_helper;
};

// "unknown" has no pack and is dropped. The free pack b comes first and the paid a and c follow in
// grid order, giving b, a, c.
TEST_F(CurrencyBuyStateTest, PrepareBuyItems_FreeOffersFirstEachInGridOrder)
{
    TestBuyState state(*m_helper);
    state.packs = {
        {"a", std::make_shared<const VirtualCurrencyPack>(VirtualCurrencyPackType::Offer, "a", false)},
        {"b", std::make_shared<const VirtualCurrencyPack>(VirtualCurrencyPackType::Offer, "b", true)},
        {"c", std::make_shared<const VirtualCurrencyPack>(VirtualCurrencyPackType::Offer, "c", false)},
    };
    SetupPacks({"a", "unknown", "b", "c"});

    std::vector<std::string> ids;
    for (const auto& item : state.PrepareBuyItems("shop"))
        ids.push_back(item.Pack->Id());

    EXPECT_EQ(ids, (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(state.Items().size(), 3u);
    EXPECT_EQ(state.Items().front().ToString(),
              "VCBuyItem [price=null, amount=5, pack=b (Offer), clickUrl=null, payload=null, amountText=b]");
}

// Before Setup and with an empty list, no items result and GetPack is never called.
TEST_F(CurrencyBuyStateTest, PrepareBuyItems_NoPackListAsksForNoPack)
{
    TestBuyState state(*m_helper);
    EXPECT_TRUE(state.PrepareBuyItems().empty());
    SetupPacks({});
    EXPECT_TRUE(state.PrepareBuyItems().empty());
    EXPECT_EQ(state.getPackCalls, 0);
}

// The balance starts at 12. The 3 coins earned while shown reach the control as 15, and the 4
// earned after OnHide are not sent.
TEST_F(CurrencyBuyStateTest, GoldCoinsLogic_ShowsBalanceAndNoItemsAndFollowsBalanceWhileShown)
{
    // Given the gold-coin offers screen over a balance of 12 and the grid's gold-coin packs
    SetupPacks({"daily", "freegoldcoins"});
    m_manager->GotFreeGoldCoins("daily", std::nullopt, 12);
    GoldCoinsBuyLogicFactory factory(*m_manager, *m_helper);
    RecordingControl control;
    EXPECT_EQ(factory.Balance(), 12);
    const auto logic = factory.CreateBuyIapViewLogicInstance(control);
    logic->Init();

    // When shown, then the balance and the no-items message are shown
    logic->OnShow();
    // One balance, one clear and the no-items message, since neither pack id yields an item in
    // this state.
    EXPECT_EQ(control.balances, (std::vector<std::int32_t>{12}));
    EXPECT_EQ(control.clears, 1);
    EXPECT_EQ(control.noItemsMessage, true);

    // And balance changes reach the header until the screen is hidden
    m_manager->GotFreeGoldCoins("daily", std::nullopt, 3);
    logic->OnHide();
    m_manager->GotFreeGoldCoins("daily", std::nullopt, 4);
    EXPECT_EQ(control.balances, (std::vector<std::int32_t>{12, 15}));
}

// The offers screen owns its control and the logic bound to it.
struct OffersScreen {
    RecordingControl control;
    std::shared_ptr<Veltrix::Parlora::Iap::IBuyIapViewLogic> logic;
};

// The logic is reached only through the screen. Once the screen is reset, the weak_ptr expiring
// shows that nothing else, including the subscription made on show, still holds it.
TEST_F(CurrencyBuyStateTest, ScreenTornDownWithoutHide_EndsTheLogicAndItsSubscription)
{
    // Given a shown offers screen
    GoldCoinsBuyLogicFactory factory(*m_manager, *m_helper);
    auto screen = std::make_unique<OffersScreen>();
    screen->logic = factory.CreateBuyIapViewLogicInstance(screen->control);
    screen->logic->OnShow();
    const std::weak_ptr<Veltrix::Parlora::Iap::IBuyIapViewLogic> logic = screen->logic;

    // When the screen goes away without being hidden
    screen.reset();

    // Then its logic goes with it, and a later balance change reaches nobody
    ASSERT_TRUE(logic.expired()) << "the event bus still holds the logic of a destroyed control";
    EXPECT_NO_THROW(m_manager->GotFreeGoldCoins("daily", std::nullopt, 3));
}

} // namespace
} // namespace EconomyTests
