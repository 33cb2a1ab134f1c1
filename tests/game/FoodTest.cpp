#include "game/Animations/CakeAnimation.h"
#include "game/Animations/WatermelonAnimation.h"
#include "economy/VirtualCurrency/IapPackManager.h"
#include "game/Currency/FoodBuyItemLogic.h"
#include "game/Currency/FoodBuyLogic.h"
#include "game/Currency/FoodBuyState.h"
#include "game/Currency/IFoodBuyView.h"
#include "platform/Parlora/Events/CommonEvents.h"
#include "platform/Parlora/Events/EventBus.h"
#include "game/Currency/FoodManager.h"
#include "game/Currency/FoodPack.h"
#include "game/Currency/FoodPurchaseHelper.h"
#include "game/GameLogic/MimActions.h"
#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"
#include "tests/game/GameTestSupport.h"

#include <thread>

using namespace Veltrix::Mimblet::Animations;
using namespace Veltrix::Mimblet::Currency;
using Veltrix::Mimblet::GameLogic::MimActions;
using Veltrix::Parlora::VirtualCurrency::VirtualCurrencyPackType;

namespace GameTests {

namespace {

// A food manager of its own: the account comes from `grid`.
class GridFoodManager {
public:
    explicit GridFoodManager(const nlohmann::json& grid) { manager.Setup(grid); }
    FoodManager manager;
};

nlohmann::json BalanceAndStock(nlohmann::json stock)
{
    nlohmann::json grid;
    grid["storeInventory"]["balanceAndStock"] = std::move(stock);
    return grid;
}

} // namespace

class FoodTest : public GameTest {
protected:
    // The process-wide food balance set to `amount`.
    static void SetBalance(int32_t amount)
    {
        auto& food = FoodManager::Instance();
        food.AdjustFood(std::nullopt, amount - food.Balance(), false);
    }
};

TEST_F(FoodTest, CreateNewAccount_FromTheGrid)
{
    struct Case {
        const char* Name;
        nlohmann::json Grid;
        int32_t Balance;
        bool TwitterFollowRewarded;
        bool PushRewarded;
    };
    const Case cases[] = {
        {"no balance-and-stock object", nlohmann::json::object(), 6, false, false},
        {"a balance and flags", BalanceAndStock({{"gcBalance", 11}, {"pushRewarded", true}}), 11, false, true},
        {"twitter flag never taken", BalanceAndStock({{"twitterFollowRewarded", true}}), 6, false, false},
        {"a negative balance reads as 0", BalanceAndStock({{"gcBalance", -5}}), 0, false, false},
        {"a malformed value keeps what was read", BalanceAndStock({{"gcBalance", 3}, {"gcTotalPurchased", "x"}}), 3,
         false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Runtime::SettingsStore::SetCurrent(nullptr);
        Runtime::SettingsStore::SetCurrent(
            Runtime::SettingsStore::Open(folder.filePath(QString("%1.db").arg(&c - cases)).toStdString()));
        Veltrix::WinUtils::StorageManager::SetCurrent(nullptr);
        Veltrix::Parlora::VirtualCurrency::Database::VcaDatabase::SetInstance(nullptr);
        GridFoodManager food(c.Grid);
        ASSERT_TRUE(food.manager.Account());
        EXPECT_EQ(food.manager.Balance(), c.Balance);
        EXPECT_EQ(food.manager.Account()->TwitterFollowRewarded(), c.TwitterFollowRewarded);
        EXPECT_EQ(food.manager.Account()->PushRewarded(), c.PushRewarded);
        EXPECT_EQ(food.manager.Account()->DisplayName(), std::optional<std::string>("FoodAccount"));
    }
}

TEST_F(FoodTest, FoodPack_ValueFromId)
{
    EXPECT_EQ(FoodPack::ValueFromId("daily"), FoodPack::Daily());
    EXPECT_EQ(FoodPack::ValueFromId("firstInstallPack"), nullptr);
    EXPECT_EQ(FoodPack::ValueFromId("nothing"), nullptr);
    for (const char* id : {"VungleClips", "Clips", "Clips42"}) {
        const auto clip = FoodPack::ValueFromId(id);
        ASSERT_TRUE(clip) << id;
        EXPECT_EQ(clip->PackType(), VirtualCurrencyPackType::Clip);
        EXPECT_EQ(clip->Id(), id);
        EXPECT_TRUE(clip->IsFree());
    }
    EXPECT_EQ(FoodPack::Values().size(), 7u);
}

TEST_F(FoodTest, BuyState_OffersOnlyClipPacksWithAPositiveAmount)
{
    Veltrix::Parlora::VirtualCurrency::IapPackManager packs;
    FoodManager manager;
    FoodPurchaseHelper helper(&manager, &packs);
    const auto pack = [](const char* id, int32_t amount) {
        return nlohmann::json{{"id", id}, {"items", {{{"name", "food"}, {"amount", amount}}}}};
    };
    packs.Setup({{"iapuPacks", {pack("ClipsSmall", 0), pack("daily", 5), pack("VungleClips", 3), pack("x", 9)}}});

    FoodBuyState state(helper);
    const auto items = state.PrepareBuyItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items.front().Pack->Id(), "VungleClips");
    EXPECT_EQ(items.front().Amount, 3);
    EXPECT_EQ(items.front().Price, std::optional<std::string>("0"));
}

namespace {

class FakeBuyView : public IFoodBuyView {
public:
    void SetWatchVideoButtonVisible(bool visible) override { buttonVisible = visible; }
    void SetWatchVideoButtonLogic(std::shared_ptr<FoodBuyItemLogic> value) override { logic = std::move(value); }
    void SetWatchVideoButtonPriceText(const std::string& text) override { priceText = text; }
    void SetWatchVideoButtonFoodAmount(int32_t amount) override { foodAmount = amount; }
    void Close() override { ++closes; }

    bool buttonVisible = true;
    std::shared_ptr<FoodBuyItemLogic> logic;
    std::string priceText;
    int32_t foodAmount = -1;
    int closes = 0;
};

} // namespace

TEST_F(FoodTest, BuyLogic_ClipOfferOnTheButton_PurchaseClosesTheControlWhileShown)
{
    Veltrix::Parlora::VirtualCurrency::IapPackManager packs;
    FoodManager manager;
    FoodPurchaseHelper helper(&manager, &packs);
    packs.Setup({{"iapuPacks",
                  {{{"id", "VungleClips"}, {"items", {{{"name", "food"}, {"amount", 4}, {"amountText", "4 food"}}}}}}}});
    FakeBuyView view;
    auto logic = std::make_shared<FoodBuyLogic>(view, std::make_unique<FoodBuyState>(helper), helper);

    logic->OnShow();
    EXPECT_FALSE(view.buttonVisible);   // no rewarded clip is ready
    ASSERT_TRUE(view.logic);
    EXPECT_EQ(view.logic->BuyItem().Pack->Id(), "VungleClips");
    EXPECT_EQ(view.priceText, FoodBuyItemLogic::WatchVideoText());
    EXPECT_EQ(view.foodAmount, 0);

    auto& bus = Veltrix::Parlora::Events::EventBus::Instance();
    const auto purchased = Veltrix::Parlora::Events::CommonEvents::WARDROBE_BUY_GC_STATE_UPDATE_ITEMS;
    bus.FireEvent(purchased);
    EXPECT_EQ(view.closes, 1);
    logic->OnHide();
    bus.FireEvent(purchased);
    EXPECT_EQ(view.closes, 1);

    logic->ForceVideoButton = true;
    logic->OnShow();
    EXPECT_TRUE(view.buttonVisible);
    logic->OnHide();
}

TEST_F(FoodTest, Eating_ConsumesOneFoodOnEntry_AtZeroTheShopInstead)
{
    StartGame();
    main->MainSceneManager().SetCanShowGUI(true);
    SetBalance(1);
    int amountChanges = 0;
    FoodManager::Instance().FoodAmountChanged.connect([&](FoodManager&) { ++amountChanges; });

    Fire(MimActions::CAKE);
    Runtime::RunPendingUiActions();
    ASSERT_EQ(engine->Requested<CakeAnimation>().size(), 1u);
    EXPECT_EQ(FoodManager::Instance().Balance(), 1);   // nothing eaten before it plays
    engine->Step();
    EXPECT_EQ(FoodManager::Instance().Balance(), 0);
    EXPECT_EQ(amountChanges, 1);
    EXPECT_EQ(FoodAnimation::FoodEaten(), 1);
    EXPECT_FALSE(page.buttonsVisible);
    engine->Steps(200);
    EXPECT_TRUE(page.buttonsVisible);

    // Empty: the purchase control, no animation
    Fire(MimActions::WATERMELON);
    Runtime::RunPendingUiActions();
    EXPECT_EQ(page.purchaseRequests, 1);
    EXPECT_TRUE(engine->Requested<WatermelonAnimation>().empty());
    EXPECT_EQ(FoodAnimation::FoodEaten(), 1);
}

TEST_F(FoodTest, PurchaseControl_QuickRequestsOpenItOnce)
{
    StartGame();
    SetBalance(0);
    // Two taps from the clock's thread before the UI thread runs, then one more while open
    std::thread taps([this] {
        Fire(MimActions::CAKE);
        Fire(MimActions::CHILI);
    });
    taps.join();
    Runtime::RunPendingUiActions();
    Fire(MimActions::ICECREAM);
    Runtime::RunPendingUiActions();
    EXPECT_EQ(page.purchaseRequests, 1);

    // Closed again: the next request opens it again
    page.purchaseOpen = false;
    Fire(MimActions::BUBBLES);
    Runtime::RunPendingUiActions();
    EXPECT_EQ(page.purchaseRequests, 2);
}

TEST_F(FoodTest, FirstInstallPack_GrantedOncePerInstall_NotOnEveryFreshGrid)
{
    auto& helper = FoodPurchaseHelper::Instance();
    Veltrix::WinUtils::Storage::IsolatedStorageProperty<bool> rewarded(FoodPurchaseHelper::FirstInstallRewardedKey,
                                                                      false);
    EXPECT_FALSE(rewarded.Value());
    EXPECT_TRUE(helper.RewardFirstInstallPack());
    EXPECT_TRUE(rewarded.Value());
    EXPECT_FALSE(helper.RewardFirstInstallPack());

    // Through the game object: two fresh grids later, still nothing more
    main->OnNewGridDownloaded(nlohmann::json::object());
    main->OnNewGridDownloaded(nlohmann::json::object());
    Runtime::RunPendingUiActions();
    EXPECT_FALSE(helper.RewardFirstInstallPack());
}

TEST_F(FoodTest, GridData_KeptAndHandedToThePage)
{
    const nlohmann::json grid{{"ext.rBQv", true}};
    main->OnGridDataAvailable(grid);
    Runtime::RunPendingUiActions();
    EXPECT_EQ(main->GridJson(), grid);
    EXPECT_EQ(page.grids, 1);
}

} // namespace GameTests
