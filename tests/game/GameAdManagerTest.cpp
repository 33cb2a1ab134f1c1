// The game's ad manager over the app framework: the framework's three moments ask for an
// interstitial, grid documents come from the grid manager through one subscription per
// event, and a shown interstitial leaves and re-enters the game screen.

#include "tests/ads/AdsTestSupport.h"
#include "tests/runtime/TaskTestSupport.h"

#include "ads/InterstitialManager.h"
#include "appframework/AppManager.h"
#include "game/Ads/GameAdManager.h"
#include "network/Promo/Grid/GridManager.h"

#include <functional>

using Veltrix::Core::AppManager;
using Veltrix::Mimblet::Ads::GameAdManager;

class GameAdManagerTest : public AdsTests::AdsTest {
protected:
    void SetUp() override
    {
        AdsTest::SetUp();
        AppManager::ResetInstance();
        Manager = std::make_unique<GameAdManager>(Grid);
    }
    void TearDown() override
    {
        EXPECT_TRUE(RuntimeTests::SettlePoolWork());   // the settings a start loads
        Manager.reset();
        AppManager::ResetInstance();
        AdsTest::TearDown();
    }

    std::shared_ptr<Veltrix::Gleamnet::Promo::Grid::GridManager> Grid = std::make_shared<Veltrix::Gleamnet::Promo::Grid::GridManager>();
    std::unique_ptr<GameAdManager> Manager;
};

// Closing the info menu or the sharing list, and a screen transition, each allow one
// interstitial and show it when one is ready; nothing happens before ads started.
TEST_F(GameAdManagerTest, FrameworkMoments_AskForAnInterstitial)
{
    const std::vector<std::pair<const char*, std::function<void()>>> moments{
        {"info menu closed", [] { AppManager::InfoMenuClosed(); }},
        {"sharing list closed", [] { AppManager::RecorderSharingListClosed(); }},
        {"screen transition", [] { AppManager::OnScreenTransition()(); }},
    };
    for (const auto& [name, moment] : moments) {
        SCOPED_TRACE(name);
        moment();   // not started: no manager, nothing counted
        EXPECT_EQ(Manager->InterstitialsShownThisSession(), 0);
    }
    Manager->InitManager(std::nullopt, false, true);
    auto& interstitials = *Manager->GetAdManager()->GetInterstitialManager();
    int attempts = 0;
    interstitials.OnInterstitialFail.connect([&](auto&) { ++attempts; });
    for (const auto& [name, moment] : moments) {
        SCOPED_TRACE(name);
        Manager->OnNewSession();
        interstitials.InterstitialReadyEvent(nullptr, true);
        attempts = 0;
        moment();
        EXPECT_EQ(attempts, 1);
        EXPECT_EQ(Manager->InterstitialsShownThisSession(), 1);
    }
}

// Registering again keeps one subscription per grid event; a grid read before ads start
// is held for them; the manager's end removes its subscriptions.
TEST_F(GameAdManagerTest, GridEvents_OneSubscriptionEach)
{
    Manager->RegisterForGridEvents();
    Manager->RegisterForGridEvents();
    EXPECT_EQ(Grid->OnGridDataLoad.num_slots(), 1u);
    EXPECT_EQ(Grid->OnFreshGridDataDownload.num_slots(), 1u);
    Grid->OnGridDataLoad(nlohmann::json{{"adLoadTimeout", 30}}, {});
    EXPECT_TRUE(RuntimeTests::PumpUntil([&] { return Manager->HasPendingGridData(); }));
    Manager.reset();
    EXPECT_EQ(Grid->OnGridDataLoad.num_slots(), 0u);
    EXPECT_EQ(Grid->OnFreshGridDataDownload.num_slots(), 0u);
}

// A shown interstitial takes the app out of the game screen under its own reason and
// its close brings it back.
TEST_F(GameAdManagerTest, ShownInterstitial_LeavesAndEntersTheGameScreen)
{
    Manager->InitManager(std::nullopt, false, true);
    auto& interstitials = *Manager->GetAdManager()->GetInterstitialManager();
    ASSERT_TRUE(AppManager::InGameState());
    interstitials.OnInterstitialShow(interstitials, "Smaato");
    EXPECT_FALSE(AppManager::InGameState());
    interstitials.InterstitialVisibilityEvent(nullptr, false);
    EXPECT_TRUE(AppManager::InGameState());
}
