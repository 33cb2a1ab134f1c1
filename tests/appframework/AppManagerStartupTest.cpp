#include "AppFrameworkFixture.h"

#include "Parlora/Veltrix/UI/GameScreenHost.h"
#include "Parlora/Veltrix/UI/Themes/UIThemeCustomXamlResourceLoader.h"

#include "economy/Addons/AddonInfoParser.h"
#include "economy/VirtualCurrency/GoldCoins/GoldCoinsManager.h"
#include "economy/VirtualCurrency/GoldCoins/GoldCoinsPurchaseHelper.h"
#include "economy/VirtualCurrency/IapPackManager.h"
#include "network/Promo/Grid/GridManager.h"
#include "platform/PCL/Platform.h"
#include "platform/Navigation/NavigationManager.h"
#include "platform/Parlora/Events/CommonEvents.h"
#include "platform/Parlora/Events/EventBus.h"
#include "platform/Utils/JSONStorageProperty.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/Exceptions.h"
#include "runtime/threading/UiThread.h"
#include "tests/support/HeldReply.h"

#include <gmock/gmock.h>

#include <fstream>
#include <regex>
#include <set>

using Veltrix::Core::AppManager;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace AppFrameworkTests {
namespace {

using Calls = std::vector<std::string>;

class AppManagerStartupTest : public AppFrameworkTest {
protected:
    static std::string ErrorOf(const std::function<void()>& step)
    {
        try {
            step();
        } catch (const Runtime::InvalidOperationException& e) {
            return e.what();
        }
        return "no error";
    }
};

TEST_F(AppManagerStartupTest, WrongOrder_InvalidOperationWithTheMessages)
{
    // Without an app context
    EXPECT_EQ(ErrorOf(AppManager::BeforeAppInit), "AppContext must be initialized in Main.Init after AppConfiguration.");

    // With the context, but before the main page's two set-up steps, and with only one
    const std::string apiChanged =
        "AppManager API has changed to support AppContext implementation. Make sure to call both "
        "AppManager.BeforeMainLoaded(IApplication app) and AppManager.BeforeMainLoadedContinue.";
    MakeContext();
    EXPECT_EQ(ErrorOf(AppManager::AfterMainLoaded), apiChanged) << "no context taken yet";
    AppManager::BeforeAppInit();
    EXPECT_EQ(ErrorOf(AppManager::AfterMainLoaded), apiChanged);
    AppManager::BeforeMainLoaded(Game);
    EXPECT_EQ(ErrorOf(AppManager::AfterMainLoaded), apiChanged);
    AppManager::BeforeMainLoadedContinue();
    EXPECT_EQ(ErrorOf(AppManager::AfterMainLoaded), "no error");
}

// The framework's screens reach the manager through the calls it installs before the
// app initialises, and the theme's resource loader is in place.
TEST_F(AppManagerStartupTest, BeforeAppInit_ConnectsTheFrameworksScreens)
{
    Veltrix::UI::GameScreenHost::Install({});
    MakeContext();
    AppManager::BeforeAppInit();
    EXPECT_NE(Veltrix::UI::Themes::UIThemeCustomXamlResourceLoader::Current(), nullptr);

    Veltrix::UI::GameScreenHost::LeaveGameScreen("InfoMenu");
    EXPECT_FALSE(AppManager::InGameState());
    Veltrix::UI::GameScreenHost::EnterGameScreen("InfoMenu");
    EXPECT_TRUE(AppManager::InGameState());
    Veltrix::UI::GameScreenHost::Install({});
}

TEST_F(AppManagerStartupTest, Setup_StoresTheBuildModeAndRegistersThePortablePlatform)
{
    PlatformPCL::Platform::SetInstance(nullptr);
    AppManager::SetupRelease();
    EXPECT_EQ(Veltrix::Parlora::ParloraSettings::BuildMode(), "Release");
    EXPECT_TRUE(PlatformPCL::Platform::Instance());
    AppManager::SetupDevel();
    EXPECT_TRUE(Veltrix::Parlora::ParloraSettings::IsDevel());
}

TEST_F(AppManagerStartupTest, LaunchArguments_DeliveredOnceWhenTheContextIsInitialised)
{
    struct ArgumentsPush final : Veltrix::Parlora::Events::IPushNotificationManager {
        bool IsRewardPushPending() override { return false; }
        void RewardPushFulfilled() override {}
        void Init(Veltrix::Core::AppContext&) override {}
        void OnAppStart() override {}
        void OnAppResume() override {}
        void OnAppSuspend() override {}
        void OnNetworkAvailable() override {}
        void ParseLaunchArguments(const std::string& arguments) override { received.push_back(arguments); }
        std::vector<std::string> received;
    };
    const auto push = std::make_shared<ArgumentsPush>();
    Veltrix::Parlora::Events::PushNotificationManager::SetInstance(push);
    MakeContext();
    AppManager::BeforeAppInit();
    AppManager::ParseLaunchArguments("push=7");
    EXPECT_TRUE(push->received.empty());
    AppManager::BeforeMainLoaded(Game);
    AppManager::BeforeMainLoadedContinue();
    AppManager::ParseLaunchArguments();
    EXPECT_THAT(push->received, ElementsAre("push=7"));
}

class BundledAddonsTest : public AppManagerStartupTest {
protected:
    void SetUp() override
    {
        AppManagerStartupTest::SetUp();
        Veltrix::Core::AppConfiguration::SetBundledAddonIdsRegex(std::regex("^pack"));
        for (const char* name : {"pack1.200.a.1.zip.json", "gift_pack2.200.a.3.zip.json", "shop7.200.a.2.zip.json", "notes.txt"})
            std::ofstream(Local() / name) << "{}";
        Remembered().SetValue({"pack1.200.a.1.zip.json", "gift_pack2.200.a.3.zip.json", "shop7.200.a.2.zip.json", "stray name"});
        AppManager::SetPreviousAppVersion("1.0.0.0");
    }

    static std::filesystem::path Local() { return Runtime::StorageRoots::LocalFolder(); }
    static Veltrix::Utils::JSONStorageProperty<std::set<std::string>> Remembered()
    {
        return {"InstalledAddonInfoJSONFilenames", {}};
    }
    void RunAfterAppInit()
    {
        MakeContext();
        AppManager::BeforeAppInit();
        auto init = AppManager::AfterAppInit();
        RuntimeTests::Await(init);
    }
};

TEST_F(BundledAddonsTest, AfterAppInit_AppUpdated_ClearsOnlyTheBundledRecords)
{
    Veltrix::Core::AppConfiguration::SetHasBundledAddons(true);
    RunAfterAppInit();

    EXPECT_EQ(Remembered().Value(), (std::set<std::string>{"shop7.200.a.2.zip.json"}));
    EXPECT_FALSE(std::filesystem::exists(Local() / "pack1.200.a.1.zip.json"));
    EXPECT_FALSE(std::filesystem::exists(Local() / "gift_pack2.200.a.3.zip.json"));
    EXPECT_TRUE(std::filesystem::exists(Local() / "shop7.200.a.2.zip.json"));
    EXPECT_TRUE(std::filesystem::exists(Local() / "notes.txt"));
    EXPECT_EQ(AppManager::PreviousAppVersion(), "1.2.3.4");

    // And the next start of the same version clears nothing
    std::ofstream(Local() / "pack1.200.a.1.zip.json") << "{}";
    AppManager::ResetInstance();
    RunAfterAppInit();
    EXPECT_TRUE(std::filesystem::exists(Local() / "pack1.200.a.1.zip.json"));
}

TEST_F(BundledAddonsTest, AfterAppInit_ClearingFails_LoggedAndStartUpGoesOn)
{
    // Given a bundled record that cannot be deleted (a non-empty folder under its name)
    Veltrix::Core::AppConfiguration::SetHasBundledAddons(true);
    std::filesystem::remove(Local() / "pack1.200.a.1.zip.json");
    std::filesystem::create_directories(Local() / "pack1.200.a.1.zip.json" / "inside");

    RunAfterAppInit();

    EXPECT_THAT(Veltrix::WinUtils::Log::Logger::GetCrashLog(false), HasSubstr("Exception when clearing .zip.json data."));
    EXPECT_EQ(AppManager::PreviousAppVersion(), "1.2.3.4");
}

TEST_F(BundledAddonsTest, AfterAppInit_WithoutBundledAddons_OnlyNotesTheVersion)
{
    RunAfterAppInit();
    EXPECT_EQ(Remembered().Value().size(), 4u);
    EXPECT_TRUE(std::filesystem::exists(Local() / "pack1.200.a.1.zip.json"));
    EXPECT_EQ(AppManager::PreviousAppVersion(), "1.2.3.4");
}

TEST_F(AppManagerStartupTest, LaunchUri_OpensOnlyMarkedLinksThroughTheAllowedSchemes)
{
    const struct {
        const char* link;
        std::optional<std::string> opened;
    } cases[] = {
        {"http://vxurlexample.com/offer?id=1", "http://example.com/offer?id=1"},
        {"https://vxurlexample.com/a", "https://example.com/a"},
        {"vxurlhttp://example.com/b", "http://example.com/b"},
        {"vx-mimblet://vxurlopen/shop", "vx-mimblet://open/shop"},
        // only the first marker is replaced; what is left is no scheme the launcher allows
        {"vxurlhttp://vxurlexample.com/c", std::nullopt},
        {"https://vxurlexample.com/vxurl", "https://example.com/vxurl"},
        {"http://example.com/no-marker", std::nullopt},
        {"file://vxurl/etc/passwd", std::nullopt},
        {"smb://vxurlhost/share", std::nullopt},
        {"javascript://vxurl%0Aalert(1)", std::nullopt},
    };
    for (const auto& c : cases) {
        AppManager::LaunchUri(c.link);
        const Calls opened = Game->Log->Take();
        if (c.opened)
            EXPECT_THAT(opened, ElementsAre("open:" + *c.opened)) << c.link;
        else
            EXPECT_TRUE(opened.empty()) << c.link;
    }
}

TEST_F(AppManagerStartupTest, StartUp_GridFromTheBackEndReachesThePacksAndTheDailyRewardIsGranted)
{
    // Given a back end whose grid lists the packs and an update address
    const nlohmann::json grid = {
        {"iapuPacks", {{{"id", "daily"}, {"items", {{{"name", "coins"}, {"amount", 10}, {"amountText", "10"}}}}}}},
        {"updateUrl", "https://example.com/update"}};
    Server.On("POST", GridPath).Reply(TestSupport::FakeReply(200, grid.dump(), "application/json"));
    auto& packs = Veltrix::Parlora::VirtualCurrency::IapPackManager::Instance();
    packs.Setup(nlohmann::json::object());

    // And the coins of the app, whose reward logic asks whether the app has started
    Veltrix::Parlora::VirtualCurrency::GoldCoinsManager coins;
    Veltrix::Parlora::VirtualCurrency::GoldCoinsPurchaseHelper rewards(&coins, &packs);
    MakeContext();
    AppManager::BeforeAppInit();
    rewards.CheckAndRewardDaily();
    Clock->Advance(18h);
    rewards.CheckAndRewardDaily();
    EXPECT_EQ(coins.Balance(), 0) << "nothing before the app has started";

    // When the app starts
    Veltrix::Core::AppContext::SetInstance(nullptr);
    AppManager::ResetInstance();
    StartApp();

    // Then the downloaded grid reaches the pack list and the game object
    ASSERT_TRUE(RuntimeTests::PumpUntil([&] { return packs.GetPack("daily").has_value(); }));
    bool fresh = false;
    ASSERT_TRUE(RuntimeTests::PumpUntil([&] {
        const Calls calls = Game->Log->Take();
        fresh = fresh || std::find(calls.begin(), calls.end(), "OnNewGridDownloaded") != calls.end();
        return fresh;
    }));
    // And the daily reward is granted once its period has passed
    rewards.CheckAndRewardDaily();
    Clock->Advance(18h);
    rewards.CheckAndRewardDaily();
    EXPECT_EQ(coins.Balance(), 10);
}

// A new player's start: the package's grid gives the first-install pack, the server's
// lists the daily pack.
class NewPlayerGridTest : public AppManagerStartupTest {
protected:
    void SetUp() override
    {
        AppManagerStartupTest::SetUp();
        std::ofstream(Runtime::StorageRoots::PackageFolder() / "Assets" / "DefaultGrid.json") << Packaged.dump();
        Packs().Setup(nlohmann::json::object());
    }
    void TearDown() override
    {
        AppManagerStartupTest::TearDown();
        Packs().Setup(nlohmann::json::object());
    }
    static Veltrix::Parlora::VirtualCurrency::IapPackManager& Packs() { return Veltrix::Parlora::VirtualCurrency::IapPackManager::Instance(); }
    // Whether the game was handed a grid as a newly downloaded one since `Handed` was cleared.
    bool NewGridHanded()
    {
        const Calls calls = Game->Log->Take();
        Handed = Handed || std::find(calls.begin(), calls.end(), "OnNewGridDownloaded") != calls.end();
        return Handed;
    }
    bool AwaitNewGrid()
    {
        Handed = false;
        return RuntimeTests::PumpUntil([this] { return NewGridHanded(); });
    }

    const nlohmann::json Packaged = {{"iapuPacks", {{{"id", "firstInstallPack"}, {"items", {{{"name", "food"}, {"amount", 10}}}}}}}};
    const nlohmann::json Served = {{"iapuPacks", {{{"id", "daily"}, {"items", {{{"name", "food"}, {"amount", 3}}}}}}}};
    bool Handed = false;
};

// A new player whose first grid request fails gets the packaged grid's food and packs as a
// plain install does (the game grants its first-install pack once, by its stored flag); the
// server's grid replaces it when a later check gets it.
TEST_F(NewPlayerGridTest, FirstStart_GridRequestFails_ThePackagedGridReachesTheGame_AServersGridLater)
{
    // Given a server whose first grid answer is an error
    Server.On("POST", GridPath)
        .ReplyOnce(TestSupport::FakeReply(500, "oops"))
        .Reply(TestSupport::FakeReply(200, Served.dump(), "application/json"));

    // When the app starts
    StartApp();

    // Then the game gets the packaged grid as a new player's first grid
    ASSERT_TRUE(AwaitNewGrid());
    const auto grid = Context->GridManager();
    EXPECT_TRUE(grid->IsPackagedGrid());
    EXPECT_TRUE(Packs().GetPack("firstInstallPack").has_value());

    // And a later check gets the server's grid, which replaces it
    Game->Log->Take();
    ASSERT_TRUE(grid->CheckAndReloadGridData());
    ASSERT_TRUE(AwaitNewGrid());
    EXPECT_EQ(grid->Origin(), Veltrix::Gleamnet::Promo::Grid::GridOrigin::Downloaded);
    EXPECT_TRUE(Packs().GetPack("daily").has_value());
    EXPECT_FALSE(Packs().GetPack("firstInstallPack").has_value());
}

// A new player whose first grid request hangs: the packaged grid reaches the game once the
// page's wait for a grid has passed, and the server's grid replaces it when its answer comes.
TEST_F(NewPlayerGridTest, FirstStart_GridRequestHangs_ThePackagedGridReachesTheGameAfterTheWait_TheServersGridLater)
{
    std::shared_ptr<Veltrix::Gleamnet::Promo::Grid::GridManager> grid;
    {
        // Given a server that holds its grid answer until the test lets it go
        const TestSupport::HeldReply held(TestSupport::FakeReply(200, Served.dump(), "application/json"));
        Server.On("POST", GridPath).Respond(held.Responder());

        // When the app starts and its grid request is not answered
        StartApp();
        ASSERT_TRUE(Server.WaitForRequests(1, 20s));
        grid = Context->GridManager();
        Clock->Advance(AppManager::FirstGridWait - 1ms);
        EXPECT_EQ(grid->GridJson(), nullptr) << "nothing stands in before the wait has passed";

        // Then, once the wait has passed, the game gets the packaged grid as a new player's first grid
        Clock->Advance(1ms);
        ASSERT_TRUE(AwaitNewGrid());
        EXPECT_TRUE(grid->IsPackagedGrid());
        EXPECT_TRUE(Packs().GetPack("firstInstallPack").has_value());
        Game->Log->Take();
    }
    // And the server's answer, when it comes, replaces it
    ASSERT_TRUE(AwaitNewGrid());
    EXPECT_EQ(grid->Origin(), Veltrix::Gleamnet::Promo::Grid::GridOrigin::Downloaded);
    EXPECT_TRUE(Packs().GetPack("daily").has_value());
}

TEST_F(AppManagerStartupTest, Closing_AnnouncesSuspendsThenStopsTheLogger)
{
    StartApp();
    Runtime::RunPendingUiActions();   // what the start posted (the closing's wait would run it)
    Game->Log->Take();
    struct Listener final : Veltrix::Parlora::Events::IEventListener {
        explicit Listener(std::shared_ptr<CallLog> log) : log(std::move(log)) {}
        void OnEvent(std::int32_t, const Veltrix::Parlora::Events::EventData&) override
        {
            // Work still running when the app closes: it must end before the logger stops,
            // also when it waits for the UI thread (an encoding drawing its next frame),
            // which the closing keeps busy.
            Runtime::ThreadPool::Post([log = log] {
                std::this_thread::sleep_for(50ms);
                Runtime::RunOnUiThread([&log] { log->Add("ran on the UI thread"); });
                log->Add("pool job done");
            });
        }
        std::shared_ptr<CallLog> log;
    };
    const auto listener = std::make_shared<Listener>(Game->Log);
    auto& bus = Veltrix::Parlora::Events::EventBus::Instance();
    bus.AddListener(Veltrix::Parlora::Events::CommonEvents::ApplicationClosing, listener);

    Veltrix::Navigation::NavigationManager::ApplicationClosing();
    Game->Log->Add("closed");

    EXPECT_THAT(Game->Log->Take(), ElementsAre("Pause", "ran on the UI thread", "pool job done", "closed"));
    bus.RemoveListener(Veltrix::Parlora::Events::CommonEvents::ApplicationClosing, listener);
}

TEST_F(AppManagerStartupTest, Closing_AfterALaterLaunch_RunsOnce)
{
    // A second start hands its arguments over and the launch steps run again.
    StartApp();
    auto again = Veltrix::Core::AppManager::AfterAppInit();
    RuntimeTests::Await(again);
    struct Counter final : Veltrix::Parlora::Events::IEventListener {
        void OnEvent(std::int32_t, const Veltrix::Parlora::Events::EventData&) override { ++closings; }
        int closings = 0;
    };
    const auto counter = std::make_shared<Counter>();
    auto& bus = Veltrix::Parlora::Events::EventBus::Instance();
    bus.AddListener(Veltrix::Parlora::Events::CommonEvents::ApplicationClosing, counter);

    Veltrix::Navigation::NavigationManager::ApplicationClosing();

    EXPECT_EQ(counter->closings, 1);
    bus.RemoveListener(Veltrix::Parlora::Events::CommonEvents::ApplicationClosing, counter);
}

} // namespace
} // namespace AppFrameworkTests
