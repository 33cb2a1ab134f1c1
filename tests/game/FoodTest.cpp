/*
 * Tests the food currency. They cover the account a FoodManager builds from a grid, pack lookup by
 * id, the buy state and buy logic that put a clip offer on a view, the nothing-to-offer text,
 * eating through game actions, and the once-per-install grant of the first-install pack. Most
 * tests build their own IapPackManager, FoodManager and FoodPurchaseHelper, with the helper
 * holding pointers to the other two, so pack amounts only become known once the pack manager has
 * been Setup with a grid. Tests that drive the game (StartGame, Fire, engine, page) work on the
 * process-wide FoodManager::Instance instead. The Losing* wrappers forward storage calls to a real
 * store but throw on writes of one key while a shared flag is set.
 */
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
#include "economy/VirtualCurrency/Database/VcaStateTable.h"
#include "platform/WinUtils/IStorageManager.h"
#include "platform/WinUtils/Storage/ISettings.h"
#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"
#include "platform/WinUtils/StorageManager.h"
#include "runtime/globalization/ResourceContext.h"
#include "runtime/globalization/ResourceMap.h"
#include "tests/game/GameTestSupport.h"
#include "tests/support/CapturedLog.h"

#include <boost/signals2/connection.hpp>

#include <QDateTime>

#include <fstream>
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
    // Setup runs in the constructor, so the account already exists when a test first looks at it.
    explicit GridFoodManager(const nlohmann::json& grid) { manager.Setup(grid); }
    FoodManager manager;
};

// Puts `stock` at storeInventory.balanceAndStock, the path named in the manager's warning; for
// example BalanceAndStock({{"gcBalance", 11}}) gives
// {"storeInventory":{"balanceAndStock":{"gcBalance":11}}}.
nlohmann::json BalanceAndStock(nlohmann::json stock)
{
    nlohmann::json grid;
    grid["storeInventory"]["balanceAndStock"] = std::move(stock);
    return grid;
}

// Builds one pack with the id firstInstallPack holding a single food item of `amount`; over the 6
// food of a new account, FirstInstallGrid(10) leads to a balance of 16 once the pack is granted.
nlohmann::json FirstInstallGrid(int32_t amount)
{
    return {{"iapuPacks", {{{"id", "firstInstallPack"}, {"items", {{{"name", "food"}, {"amount", amount}}}}}}}};
}

// The local settings of a real store, except that while `losing` a write of `key` fails
// unwritten, as it would for a process killed at that moment.
class LosingValues : public Veltrix::WinUtils::Storage::IProperty {
public:
    // `losing` is shared and read-only here, so the LosingStorage that owns it can flip it and
    // every values object handed out earlier sees the change at once.
    LosingValues(std::shared_ptr<IProperty> inner, std::string key, std::shared_ptr<const bool> losing)
        : inner(std::move(inner)), key(std::move(key)), losing(std::move(losing)) {}
    std::optional<Runtime::SettingValue> GetItem(std::string_view name) const override { return inner->GetItem(name); }
    void SetItem(std::string_view name, const Runtime::SettingValue& value) override
    {
        Check(name);
        inner->SetItem(name, value);
    }
    void SetItems(const std::vector<std::pair<std::string, Runtime::SettingValue>>& items) override
    {
        // Every name is checked before inner->SetItems runs, so a batch that holds the key stores
        // none of its items, not only the key.
        for (const auto& item : items)
            Check(item.first);
        inner->SetItems(items);
    }
    bool Contains(std::string_view name) const override { return inner->Contains(name); }
    bool Remove(std::string_view name) override { return inner->Remove(name); }

private:
    void Check(std::string_view name) const
    {
        // Throws only while the flag is set and the name equals the key exactly; writes of other
        // keys and all reads and removals go through.
        if (*losing && name == key)
            throw std::runtime_error("killed before the write");
    }
    std::shared_ptr<IProperty> inner;
    std::string key;
    std::shared_ptr<const bool> losing;
};

class LosingSettings : public Veltrix::WinUtils::Storage::ISettings {
public:
    LosingSettings(std::shared_ptr<ISettings> inner, std::string key, std::shared_ptr<const bool> losing)
        : inner(std::move(inner)), key(std::move(key)), losing(std::move(losing)) {}
    std::string Name() const override { return inner->Name(); }
    std::shared_ptr<Veltrix::WinUtils::Storage::IProperty> Values() const override
    {
        // A new wrapper comes with each call, and each one carries the same key and shared flag.
        return std::make_shared<LosingValues>(inner->Values(), key, losing);
    }
    // Containers come straight from the inner settings and are not wrapped, so writes inside them
    // are never lost.
    std::shared_ptr<ISettings> GetContainer(std::string_view name) const override { return inner->GetContainer(name); }
    std::shared_ptr<ISettings> CreateContainer(std::string_view name) override { return inner->CreateContainer(name); }
    void DeleteContainer(std::string_view name) override { inner->DeleteContainer(name); }

private:
    std::shared_ptr<ISettings> inner;
    std::string key;
    std::shared_ptr<const bool> losing;
};

class LosingStorage : public Veltrix::WinUtils::IStorageManager {
public:
    LosingStorage(std::shared_ptr<IStorageManager> inner, std::string_view key) : inner(std::move(inner)), key(key) {}
    std::shared_ptr<Veltrix::WinUtils::Storage::IFolder> InstallFolder() override { return inner->InstallFolder(); }
    std::shared_ptr<Veltrix::WinUtils::Storage::IFolder> LocalFolder() override { return inner->LocalFolder(); }
    std::shared_ptr<Veltrix::WinUtils::Storage::IFolder> RoamingFolder() override { return inner->RoamingFolder(); }
    std::shared_ptr<Veltrix::WinUtils::Storage::IFolder> TemporaryFolder() override { return inner->TemporaryFolder(); }
    // Only the local settings are wrapped; folders and roaming settings pass through unchanged.
    std::shared_ptr<Veltrix::WinUtils::Storage::ISettings> LocalSettings() override
    {
        return std::make_shared<LosingSettings>(inner->LocalSettings(), key, losing);
    }
    std::shared_ptr<Veltrix::WinUtils::Storage::ISettings> RoamingSettings() override { return inner->RoamingSettings(); }

    // Public so a test can set it around the one call whose write should be lost; it starts false.
    std::shared_ptr<bool> losing = std::make_shared<bool>(false);

private:
    std::shared_ptr<IStorageManager> inner;
    std::string key;
};

} // namespace

class FoodTest : public GameTest {
protected:
    // The process-wide food balance set to `amount`.
    static void SetBalance(int32_t amount)
    {
        auto& food = FoodManager::Instance();
        // Adjusts by the difference from the current balance; for example, from 6 to an `amount`
        // of 1 this is AdjustFood(std::nullopt, -5, false).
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
        bool Warned = false;   // one warning in the log
    };
    // Without a gcBalance the balance is 6. A twitterFollowRewarded of true still reads as false.
    // A negative balance reads as 0. A wrong-type gcTotalPurchased warns once but keeps the 3
    // already read, while a wrong-type gcBalance warns and keeps the 6.
    const Case cases[] = {
        {"no balance-and-stock object", nlohmann::json::object(), 6, false, false},
        {"a balance and flags", BalanceAndStock({{"gcBalance", 11}, {"pushRewarded", true}}), 11, false, true},
        {"twitter flag never taken", BalanceAndStock({{"twitterFollowRewarded", true}}), 6, false, false},
        {"a negative balance reads as 0", BalanceAndStock({{"gcBalance", -5}}), 0, false, false},
        {"a malformed value keeps what was read", BalanceAndStock({{"gcBalance", 3}, {"gcTotalPurchased", "x"}}), 3,
         false, false, true},
        {"a balance of the wrong type keeps the default", BalanceAndStock({{"gcBalance", "lots"}}), 6, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The current store is cleared before the next one opens, and each case gets its own file,
        // so no account from an earlier case carries over.
        Runtime::SettingsStore::SetCurrent(nullptr);
        Runtime::SettingsStore::SetCurrent(
            Runtime::SettingsStore::Open(folder.filePath(QString("%1.db").arg(&c - cases)).toStdString()));
        Veltrix::WinUtils::StorageManager::SetCurrent(nullptr);
        // Clearing the storage manager and the database instance makes this case's manager build
        // its account from the new store.
        Veltrix::Parlora::VirtualCurrency::Database::VcaDatabase::SetInstance(nullptr);
        // Captures WARN-level log lines for this case only, since it is rebuilt on every pass of
        // the loop.
        const TestSupport::CapturedLog log(TestSupport::CapturedLog::Logger::LogLevel::WARN);
        GridFoodManager food(c.Grid);
        ASSERT_TRUE(food.manager.Account());
        EXPECT_EQ(food.manager.Balance(), c.Balance);
        const auto warnings = log.LinesStartingWith("WARN ");
        // Exactly one warning is expected in the two wrong-type cases and none in the others; the
        // full log is printed on failure.
        EXPECT_EQ(warnings.size(), c.Warned ? 1u : 0u) << log.Text();
        if (c.Warned && !warnings.empty())
            EXPECT_NE(warnings[0].find("#FoodManager -- The grid's new-account values (storeInventory.balanceAndStock) hold one of the wrong type"),
                      std::string::npos)
                << warnings[0];
        EXPECT_EQ(food.manager.Account()->TwitterFollowRewarded(), c.TwitterFollowRewarded);
        EXPECT_EQ(food.manager.Account()->PushRewarded(), c.PushRewarded);
        EXPECT_EQ(food.manager.Account()->DisplayName(), std::optional<std::string>("FoodAccount"));
    }
}

TEST_F(FoodTest, FoodPack_ValueFromId)
{
    // "daily" resolves to the same pack Daily() returns, while "firstInstallPack" has no pack by
    // id.
    EXPECT_EQ(FoodPack::ValueFromId("daily"), FoodPack::Daily());
    EXPECT_EQ(FoodPack::ValueFromId("firstInstallPack"), nullptr);
    EXPECT_EQ(FoodPack::ValueFromId("nothing"), nullptr);
    // Each id in this list comes back as a free pack of the Clip type that keeps the id it was
    // asked for.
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
    // ClipsSmall drops out for its amount of 0, so VungleClips, with 3 food, is the only item
    // left, priced "0".
    packs.Setup({{"iapuPacks", {pack("ClipsSmall", 0), pack("daily", 5), pack("VungleClips", 3), pack("x", 9)}}});

    FoodBuyState state(helper);
    const auto items = state.PrepareBuyItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items.front().Pack->Id(), "VungleClips");
    EXPECT_EQ(items.front().Amount, 3);
    EXPECT_EQ(items.front().Price, std::optional<std::string>("0"));
}

namespace {

// Records the last value each setter received. The starting values (visible, "<unset>", -1) differ
// from what OnShow writes, so a test can tell whether each setter was called.
class FakeBuyView : public IFoodBuyView {
public:
    void SetWatchVideoButtonVisible(bool visible) override { buttonVisible = visible; }
    void SetWatchVideoButtonLogic(std::shared_ptr<FoodBuyItemLogic> value) override { logic = std::move(value); }
    void SetWatchVideoButtonPriceText(const std::string& text) override { priceText = text; }
    void SetWatchVideoButtonFoodAmount(int32_t amount) override { foodAmount = amount; }
    void SetNothingToOfferText(const std::string& text) override { nothingText = text; }
    void Close() override { ++closes; }

    bool buttonVisible = true;
    std::string nothingText = "<unset>";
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
    // The pack still reaches the button's logic, but the button stays hidden, the nothing-to-offer
    // line is set and the amount shows 0 rather than the pack's 4.
    EXPECT_FALSE(view.buttonVisible);   // no rewarded clip is ready
    EXPECT_EQ(view.nothingText, FoodBuyLogic::NothingToOfferText(std::nullopt, 0));
    ASSERT_TRUE(view.logic);
    EXPECT_EQ(view.logic->BuyItem().Pack->Id(), "VungleClips");
    EXPECT_EQ(view.priceText, FoodBuyItemLogic::WatchVideoText());
    EXPECT_EQ(view.foodAmount, 0);

    auto& bus = Veltrix::Parlora::Events::EventBus::Instance();
    const auto purchased = Veltrix::Parlora::Events::CommonEvents::WARDROBE_BUY_GC_STATE_UPDATE_ITEMS;
    // While the logic is shown, this event closes the view once.
    bus.FireEvent(purchased);
    EXPECT_EQ(view.closes, 1);
    logic->OnHide();
    // After OnHide the same event no longer closes the view, so hiding ends the logic's
    // subscription.
    bus.FireEvent(purchased);
    EXPECT_EQ(view.closes, 1);

    // Forcing the video button shows it even without a ready clip and empties the nothing-to-offer
    // line.
    logic->ForceVideoButton = true;
    logic->OnShow();
    EXPECT_TRUE(view.buttonVisible);
    EXPECT_EQ(view.nothingText, "");
    logic->OnHide();
}

TEST_F(FoodTest, NothingToOffer_SaysWhenFreeFoodComesNextWhileItIsToCome)
{
    // Strings come from the asset folder under en-US, so the expected English text matches what is
    // rendered.
    Runtime::ResourceMap::SetCurrent(std::make_shared<Runtime::ResourceMap>(std::string(MIMBLET_ASSETS_DIR) + "/Strings"));
    Runtime::ResourceContext::SetUserLanguages(std::vector<std::string>{"en-US"});
    const QDateTime now(QDate(2026, 12, 23), QTime(10, 0));
    const auto text = [&](std::optional<QDateTime> next) {
        // Both times are passed in milliseconds since the epoch; an empty `next` means no free
        // food is scheduled.
        return FoodBuyLogic::NothingToOfferText(next ? std::optional(next->toMSecsSinceEpoch()) : std::nullopt,
                                                now.toMSecsSinceEpoch());
    };
    const std::string plain = "No free food right now.";

    EXPECT_EQ(text(std::nullopt), plain);
    EXPECT_EQ(text(now.addSecs(-60)), plain);   // due already: the next start grants it
    // Four hours after 10:00 on the 23rd is 14:00 the same day. The text adds "More comes at" with
    // only a time, so the day number 24 does not appear.
    const std::string today = text(now.addSecs(4 * 3600));
    EXPECT_EQ(today.rfind(plain + " More comes at ", 0), 0u) << today;
    EXPECT_EQ(today.find("24"), std::string::npos) << today;   // a time of today, no date
    // Four hours into the 24th is on another day, so the text carries the date and with it "24".
    const std::string tomorrow = text(now.addDays(1).addSecs(4 * 3600));
    EXPECT_NE(tomorrow.find("24"), std::string::npos) << tomorrow;

    // Restores the process-wide strings and languages so later tests start without them.
    Runtime::ResourceMap::SetCurrent(nullptr);
    Runtime::ResourceContext::SetUserLanguages(std::nullopt);
}

TEST_F(FoodTest, Eating_ConsumesOneFoodOnEntry_AtZeroTheShopInstead)
{
    StartGame();
    main->MainSceneManager().SetCanShowGUI(true);
    SetBalance(1);
    int amountChanges = 0;
    // The scoped connection disconnects when the test ends, so the handler never runs after the
    // local counter is gone.
    const boost::signals2::scoped_connection counting =
        FoodManager::Instance().FoodAmountChanged.connect([&](FoodManager&) { ++amountChanges; });

    Fire(MimActions::CAKE);
    Runtime::RunPendingUiActions();
    ASSERT_EQ(engine->Requested<CakeAnimation>().size(), 1u);
    // The food is taken only when the engine steps the animation, and the change signal fires once
    // for it.
    EXPECT_EQ(FoodManager::Instance().Balance(), 1);   // nothing eaten before it plays
    engine->Step();
    EXPECT_EQ(FoodManager::Instance().Balance(), 0);
    EXPECT_EQ(amountChanges, 1);
    EXPECT_EQ(FoodAnimation::FoodEaten(), 1);
    // The page's buttons stay hidden while the animation plays and come back within 200 engine
    // steps.
    EXPECT_FALSE(page.buttonsVisible);
    engine->Steps(200);
    EXPECT_TRUE(page.buttonsVisible);

    // Empty: the purchase control, no animation
    Fire(MimActions::WATERMELON);
    Runtime::RunPendingUiActions();
    // At a balance of 0 the action opens the purchase control instead of requesting an animation,
    // and the eaten count stays at 1.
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
    // Two requests from another thread before the UI thread runs, plus a third while the control
    // is open, still count as one opening.
    Runtime::RunPendingUiActions();
    Fire(MimActions::ICECREAM);
    Runtime::RunPendingUiActions();
    EXPECT_EQ(page.purchaseRequests, 1);

    // Closed again: the next request opens it again
    page.purchaseOpen = false;
    // Once the page reports the control closed, the next request opens it a second time.
    Fire(MimActions::BUBBLES);
    Runtime::RunPendingUiActions();
    EXPECT_EQ(page.purchaseRequests, 2);
}

TEST_F(FoodTest, FirstInstallPack_GrantedOncePerInstall_NotOnEveryFreshGrid)
{
    Veltrix::Parlora::VirtualCurrency::IapPackManager::Instance().Setup(FirstInstallGrid(10));
    auto& helper = FoodPurchaseHelper::Instance();
    // Reads the same key the helper writes, so the test sees the granted flag the way a later
    // start would.
    Veltrix::WinUtils::Storage::IsolatedStorageProperty<bool> rewarded(FoodPurchaseHelper::FirstInstallRewardedKey,
                                                                      false);
    EXPECT_FALSE(rewarded.Value());
    EXPECT_TRUE(helper.RewardFirstInstallPack());
    EXPECT_TRUE(rewarded.Value());
    // A second grant in the same install returns false.
    EXPECT_FALSE(helper.RewardFirstInstallPack());

    // Through the game object: two fresh grids later, still nothing more
    main->OnNewGridDownloaded(nlohmann::json::object());
    main->OnNewGridDownloaded(nlohmann::json::object());
    Runtime::RunPendingUiActions();
    EXPECT_FALSE(helper.RewardFirstInstallPack());
    // The process-wide pack manager is reset to an empty grid so later tests do not see the pack.
    Veltrix::Parlora::VirtualCurrency::IapPackManager::Instance().Setup(nlohmann::json::object());
}

TEST_F(FoodTest, PackagedGrid_GivesANewPlayerFoodAndTheFreePacks)
{
    std::ifstream file(std::string(MIMBLET_ASSETS_DIR) + "/DefaultGrid.json");
    ASSERT_TRUE(file) << "the package holds no grid";
    const auto grid = nlohmann::json::parse(file);
    Veltrix::Parlora::VirtualCurrency::IapPackManager packs;
    FoodManager manager;
    FoodPurchaseHelper helper(&manager, &packs);
    packs.Setup(grid);
    manager.Setup(grid);

    EXPECT_EQ(manager.Balance(), FoodManager::NEW_ACCOUNT_BALANCE);
    // value_or(0) makes a missing amount fail the check instead of throwing.
    EXPECT_GT(helper.GetPackItemAmount(*FoodPack::FirstInstall()).value_or(0), 0);
    EXPECT_GT(helper.GetPackItemAmount(*FoodPack::Daily()).value_or(0), 0);
    // The new-account balance is shared by both currencies: a grid that named one would
    // give the gold coins the food's.
    EXPECT_FALSE(grid.contains("storeInventory"));
}

TEST_F(FoodTest, FirstInstallPack_NotGrantedBeforeThePacksAreKnown)
{
    // Given a reward logic whose pack manager has read no grid yet
    Veltrix::Parlora::VirtualCurrency::IapPackManager packs;
    FoodManager manager;
    FoodPurchaseHelper helper(&manager, &packs);
    manager.Setup(nlohmann::json::object());

    // Then the pack waits for the grid instead of being marked granted without its food
    EXPECT_FALSE(helper.RewardFirstInstallPack());
    packs.Setup(FirstInstallGrid(10));
    EXPECT_TRUE(helper.RewardFirstInstallPack());
    EXPECT_EQ(manager.Balance(), 16);
}

TEST_F(FoodTest, FirstInstallPack_AKillBeforeTheFoodIsStored_GrantsItAtTheNextStart)
{
    // Given a store whose currency write is lost, as a process killed just before it
    auto storage = std::make_shared<LosingStorage>(Veltrix::WinUtils::StorageManager::Current(),
                                                   Veltrix::Parlora::VirtualCurrency::Database::VcaStateTable::AccountKey);
    Veltrix::WinUtils::StorageManager::SetCurrent(storage);
    // Cleared here and again before the restart, so the restarted manager has to read the account
    // back from storage.
    Veltrix::Parlora::VirtualCurrency::Database::VcaDatabase::SetInstance(nullptr);
    Veltrix::Parlora::VirtualCurrency::IapPackManager packs;
    packs.Setup(FirstInstallGrid(10));
    {
        FoodManager manager;
        FoodPurchaseHelper helper(&manager, &packs);
        manager.Setup(nlohmann::json::object());
        ASSERT_EQ(manager.Balance(), 6);

        // When the first-install pack is granted and the process ends at the food's write
        *storage->losing = true;
        // The grant throws at the lost account write, and the flag is reset before the managers go
        // out of scope.
        EXPECT_ANY_THROW(helper.RewardFirstInstallPack());
        *storage->losing = false;
    }

    // Then the next start still grants the pack: the flag was not stored without the food
    Veltrix::Parlora::VirtualCurrency::Database::VcaDatabase::SetInstance(nullptr);
    FoodManager restarted;
    FoodPurchaseHelper helper(&restarted, &packs);
    restarted.Setup(nlohmann::json::object());
    // A balance still at 6 shows the food was never stored; the grant returning true next shows
    // its flag was not stored either.
    EXPECT_EQ(restarted.Balance(), 6);
    EXPECT_TRUE(helper.RewardFirstInstallPack());
    EXPECT_EQ(restarted.Balance(), 16);
    // Once stored, the grant is not repeated.
    EXPECT_FALSE(helper.RewardFirstInstallPack());
}

TEST_F(FoodTest, GridData_KeptAndHandedToThePage)
{
    const nlohmann::json grid{{"ext.rBQv", true}};
    // The grid is kept as GridJson and reaches the page once, after the pending UI actions run.
    main->OnGridDataAvailable(grid);
    Runtime::RunPendingUiActions();
    EXPECT_EQ(main->GridJson(), grid);
    EXPECT_EQ(page.grids, 1);
}

} // namespace GameTests
