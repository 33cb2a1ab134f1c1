#include "NetworkTestSupport.h"

#include "network/Gleamnets/Grid/GridManager.h"
#include "network/Promo/Grid/GridDataCacheHelper.h"
#include "network/Promo/Grid/GridManager.h"
#include "network/Utils/JsonUtils.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Web/CurlSockets.h"
#include "platform/WinUtils/Web/RestCall.h"
#include "runtime/Format.h"
#include "runtime/threading/ThreadPool.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FakeBackEnd.h"
#include "tests/support/HeldReply.h"
#include "tests/runtime/TaskTestSupport.h"
#include "tests/support/SilentPort.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using Veltrix::Gleamnet::Promo::Grid::GridManager;
using TestSupport::FakeBackEnd;
using TestSupport::FakeReply;
using Veltrix::WinUtils::Log::Logger;
using Veltrix::WinUtils::Web::RestCall;

namespace {

using NetworkTests::GridPath;
constexpr const char* PingPath = "/rest/parlora/v1/ping";

class GridManagerTest : public NetworkTests::NetworkTest {
protected:
    void SetUp() override
    {
        NetworkTest::SetUp();
        Grid = std::make_shared<GridManager>();   // its settings bind to this test's store
        Environment.Set("MIMBLET_SERVER_URL", Primary.BaseUrl());
        Environment.Set("MIMBLET_SERVER_FALLBACK_URL", Fallback->BaseUrl());
        Grid->SetAppData(MakeAppData());
        Grid->SetUserData(std::make_shared<Veltrix::Gleamnet::Data::UserData>());
        Grid->OnFreshGridDataDownload.connect([this](const nlohmann::json& grid, auto) { Fresh.push_back(grid); });
    }
    // A test that ended early (a failed assertion) let its held answers go: the requests
    // end before the fixture their handlers write to.
    void TearDown() override
    {
        EXPECT_TRUE(Runtime::ThreadPool::WaitForIdle(20s));
        NetworkTest::TearDown();
    }

    // Starts a check and waits until every request it caused was answered.
    bool CheckAndWait()
    {
        const bool started = Grid->CheckAndReloadGridData();
        EXPECT_TRUE(Runtime::ThreadPool::WaitForIdle(20s));
        return started;
    }

    static std::string CacheText()
    {
        std::ifstream file(Runtime::StorageRoots::LocalFolder() / "grid_cache.json", std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return file ? text.str() : "<none>";
    }

    // The stored time of the last applied download (0: none).
    static std::int64_t StoredRefreshTime()
    {
        return Veltrix::WinUtils::Storage::IsolatedStorageProperty<std::int64_t>(std::string(GridManager::LastGridRefreshTimeKey), 0).Value();
    }

    // Routes of the primary server that fail a grid request: "/broken" (an error status),
    // "/garbage" (a reply that is not JSON) and "/cut" (a reply that ends early).
    void AddFailingRoutes()
    {
        Primary.On("POST", std::string("/broken") + GridPath).Reply(FakeReply(500, "oops"));
        Primary.On("POST", std::string("/garbage") + GridPath).Reply({200, "<html>busy</html>"});
        Primary.On("POST", std::string("/cut") + GridPath).Reply(FakeReply(200, std::string(844, ' ')).DroppingMidBody());
    }

    // The address of a server that has gone: nothing listens there.
    static std::string ClosedPort()
    {
        const FakeBackEnd gone;
        return gone.BaseUrl();
    }

    FakeBackEnd Primary;
    std::unique_ptr<FakeBackEnd> Fallback = std::make_unique<FakeBackEnd>();
    std::shared_ptr<GridManager> Grid;
    std::vector<nlohmann::json> Fresh;
    std::string NextBody;
};

TEST_F(GridManagerTest, Request_QueryInOrderUserAgentBodyAndCacheByteForByte)
{
    // Given two installed sibling apps and a passed age gate
    Device->Apps = std::vector<QUuid>{QUuid("{0A1B2C3D-0000-4000-8000-000000000001}"), QUuid("{0a1b2c3d-0000-4000-8000-000000000002}")};
    Grid->UserData()->SetIsPassedAgeGate(true);
    const std::string body = "{ \"nextGridTs\": 1,\n  \"ageScreen\": true }";
    Primary.On("POST", GridPath).Reply(FakeReply(200, body, "application/json"));

    const GridManager::PushData push{{"reward", "True"}, {"pnd", "p 7"}};
    ASSERT_TRUE(Grid->CheckAndReloadGridData(&push));
    ASSERT_TRUE(Runtime::ThreadPool::WaitForIdle(20s));

    ASSERT_EQ(Primary.RequestCount(), 1u);
    const auto request = Primary.Requests()[0];
    EXPECT_EQ(request.QueryNames(), (std::vector<std::string>{"appname", "v", "uid", "model", "os", "w", "h", "cc", "lc", "lv",
                                                              "ts", "last_update", "newsTs", "tzo", "rp", "pnd", "agp", "wifi"}));
    const auto now = std::to_string(Clock->WallTimeMs());
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"appname", "vxwinmimblet"}, {"v", "1.2.3.4"}, {"uid", "uid-1"}, {"model", "Maker Model X"}, {"os", "6.1.0"},
        {"w", "1920.5"}, {"h", "1080"}, {"cc", "DE"}, {"lc", "de"}, {"lv", "2.8.2.0"}, {"ts", now}, {"last_update", "0"},
        {"newsTs", "0"}, {"rp", "true"}, {"pnd", "p 7"}, {"agp", "true"}, {"wifi", "true"}};
    for (const auto& [name, value] : expected)
        EXPECT_EQ(request.QueryValue(name), value) << name;
    EXPECT_EQ(request.Header("User-Agent"), "vxwinmimblet/1.2.3.4");
    EXPECT_EQ(request.Body, R"({"iAs":[{"guid":"0a1b2c3d-0000-4000-8000-000000000001"},{"guid":"0a1b2c3d-0000-4000-8000-000000000002"}]})");

    EXPECT_EQ(CacheText(), body);
    ASSERT_EQ(Fresh.size(), 1u);
    EXPECT_TRUE(Fresh[0]["ageScreen"].get<bool>());
    EXPECT_FALSE(Grid->IsGridReloading());
}

TEST_F(GridManagerTest, NoSiblingApps_BodyIsEmptyObject)
{
    Primary.On("POST", GridPath).Reply({200, "{}"});
    Device->Wifi = false;
    ASSERT_TRUE(CheckAndWait());
    const auto request = Primary.Requests().at(0);
    EXPECT_EQ(request.Body, "{}");
    EXPECT_FALSE(request.QueryValue("wifi"));
    EXPECT_FALSE(request.QueryValue("rp"));
}

TEST_F(GridManagerTest, PrimaryFails_RetryOnFallbackThenPingSwitchesBack)
{
    Primary.On("POST", GridPath).Reply({500, "down"});
    Primary.On("GET", PingPath).Reply({200, "ok"});
    Fallback->On("POST", GridPath).Reply({200, R"({"a":1})"});
    const GridManager::PushData push{{"reward", "true"}, {"pnd", "42"}};

    // The primary fails: one retry on the fallback, which carries the push arguments.
    ASSERT_TRUE(Grid->CheckAndReloadGridData(&push));
    ASSERT_TRUE(Runtime::ThreadPool::WaitForIdle(20s));
    ASSERT_EQ(Fallback->RequestCount(), 1u);
    EXPECT_EQ(Fallback->Requests()[0].QueryValue("rp"), "true");
    EXPECT_EQ(Fallback->Requests()[0].QueryValue("pnd"), "42");
    EXPECT_EQ(Fresh.size(), 1u);
    EXPECT_EQ(Grid->ServerBaseUrl(), Fallback->BaseUrl());

    // A later response on the fallback pings the primary (GET, no query), which answers.
    Clock->Advance(25h);
    ASSERT_TRUE(CheckAndWait());
    const auto requests = Primary.Requests();
    ASSERT_EQ(requests.back().Method, "GET");
    EXPECT_EQ(requests.back().Path, PingPath);
    EXPECT_EQ(requests.back().RawQuery, "");
    EXPECT_EQ(Grid->ServerBaseUrl(), Primary.BaseUrl());
}

TEST_F(GridManagerTest, BothServersDownOrNonJson_KeepPreviousGrid)
{
    const std::string good = R"({"k":"v"})";
    Primary.On("POST", GridPath).ReplyOnce({200, good}).Reply({200, "<html>not json</html>"});
    ASSERT_TRUE(CheckAndWait());
    ASSERT_EQ(Fresh.size(), 1u);

    // A 200 body that is not a JSON object changes nothing.
    Clock->Advance(25h);
    ASSERT_TRUE(CheckAndWait());
    EXPECT_EQ(Fresh.size(), 1u);
    EXPECT_EQ(*Grid->GridJson(), nlohmann::json::parse(good));
    EXPECT_EQ(CacheText(), good);

    // Both down: the primary, then the fallback, then nothing more; back on the primary.
    Primary.ClearRoutes();
    Fallback.reset();
    const size_t before = Primary.RequestCount();
    ASSERT_TRUE(CheckAndWait());
    EXPECT_EQ(Primary.RequestCount(), before + 1);
    EXPECT_EQ(Fresh.size(), 1u);
    EXPECT_EQ(CacheText(), good);
    EXPECT_EQ(Grid->ServerBaseUrl(), Primary.BaseUrl());
    EXPECT_FALSE(Grid->IsGridReloading());
}

TEST_F(GridManagerTest, RefreshRules_InVirtualTime)
{
    Primary.On("POST", GridPath).Respond([this](const auto&) {
        return FakeReply(200, NextBody);
    });
    struct Step {
        std::chrono::milliseconds Advance;
        std::string NextBody;   // answer of a request that this step starts
        bool Reloads;
    };
    const auto start = Clock->WallTimeMs();
    const std::vector<Step> steps = {
        {0ms, "{}", true},                  // never loaded: last is the epoch
        {24h - 1ms, "{}", false},           // a day not yet passed
        {1ms, R"({"nextGridTs":)" + std::to_string(start + 24h / 1ms + 2h / 1ms) + "}", true},   // a day: reload; server asks for 2 h
        {2h - 1ms, "{}", false},
        {1ms, R"({"nextGridTs":)" + std::to_string(start + 26h / 1ms + 1h / 1ms) + "}", true},   // server time reached; exactly 1 h: not kept
        {1h, "{}", false},                  // the 1 h request was dropped: only the day rule
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        Clock->Advance(steps[i].Advance);
        NextBody = steps[i].NextBody;
        EXPECT_EQ(CheckAndWait(), steps[i].Reloads) << "step " << i;
    }
    EXPECT_EQ(Fresh.size(), 3u);
}

TEST_F(GridManagerTest, Init_LoadsCacheOrDiscardsItAfterUpdate)
{
    Primary.On("POST", GridPath).Reply({200, R"({"c":2})"});
    ASSERT_TRUE(CheckAndWait());

    // Same version: the next start raises OnGridDataLoad with the cached grid.
    OpenStore();
    auto restarted = std::make_shared<GridManager>();
    restarted->SetAppData(MakeAppData());
    std::vector<nlohmann::json> loaded;
    restarted->OnGridDataLoad.connect([&](const nlohmann::json& grid, auto) { loaded.push_back(grid); });
    restarted->Init();
    ASSERT_TRUE(Runtime::ThreadPool::WaitForIdle(20s));
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0]["c"], 2);
    EXPECT_FALSE(restarted->CheckAndReloadGridData());

    // An update discards the cache and the refresh times.
    WriteManifest("2.0.0.0");
    OpenStore();
    auto updated = std::make_shared<GridManager>();
    updated->SetAppData(MakeAppData());
    updated->Init();
    ASSERT_TRUE(Runtime::ThreadPool::WaitForIdle(20s));
    EXPECT_EQ(updated->GridJson(), nullptr);
    EXPECT_EQ(CacheText(), "<none>");
    EXPECT_TRUE(updated->CheckAndReloadGridData());
    ASSERT_TRUE(Runtime::ThreadPool::WaitForIdle(20s));
}

// A cache file lost or emptied (by the user, a full disk) leaves refresh times without
// their grid: the next start asks for a grid at once instead of running without one until
// the next refresh is due.
TEST_F(GridManagerTest, Init_CacheLostOrEmptied_TheFirstCheckDownloadsAGrid)
{
    const std::string good = R"({"c":2})";
    Primary.On("POST", GridPath).Reply({200, good});
    const std::filesystem::path cache = Runtime::StorageRoots::LocalFolder() / "grid_cache.json";
    const std::pair<const char*, std::function<void()>> losses[] = {
        {"emptied", [&] { std::ofstream(cache, std::ios::trunc); }},
        {"removed", [&] { std::filesystem::remove(cache); }},
    };
    // Given a grid downloaded and cached (again by each start below), whose cache is then lost
    ASSERT_TRUE(CheckAndWait());
    for (const auto& [name, lose] : losses) {
        SCOPED_TRACE(name);
        lose();

        // When the app starts again
        OpenStore();
        auto restarted = std::make_shared<GridManager>();
        restarted->SetAppData(MakeAppData());
        const TestSupport::CapturedLog log(Logger::LogLevel::INFO);
        restarted->Init();
        ASSERT_TRUE(Runtime::ThreadPool::WaitForIdle(20s));

        // Then its first check downloads a grid, and the log says why
        EXPECT_NE(log.Text().find("The grid data cache is missing or empty: a grid is asked for at the next check"), std::string::npos)
            << log.Text();
        EXPECT_TRUE(log.LinesStartingWith("WARN ").empty()) << log.Text();
        EXPECT_TRUE(restarted->CheckAndReloadGridData());
        ASSERT_TRUE(Runtime::ThreadPool::WaitForIdle(20s));
        ASSERT_NE(restarted->GridJson(), nullptr);
        EXPECT_EQ(*restarted->GridJson(), nlohmann::json::parse(good));
        EXPECT_EQ(CacheText(), good);
    }
}

TEST_F(GridManagerTest, NoServerConfigured_SendsNothing)
{
    Environment.Unset("MIMBLET_SERVER_URL");
    Environment.Unset("MIMBLET_SERVER_FALLBACK_URL");
    Grid->SetAppData(MakeAppData());
    CheckAndWait();
    EXPECT_EQ(Primary.RequestCount(), 0u);
    EXPECT_FALSE(Grid->IsGridReloading());
}

TEST_F(GridManagerTest, NoServer_ThePackagedGridIsLoadedAsACacheWouldBe_NeverKeptOrSent)
{
    std::ofstream(Runtime::StorageRoots::PackageFolder() / "Assets" / "DefaultGrid.json") << R"({"packaged":1})";
    // Starts the app once more with the settings it had; the grids it loads.
    const auto start = [this] {
        OpenStore();
        auto grid = std::make_shared<GridManager>();
        grid->SetAppData(MakeAppData());
        std::vector<nlohmann::json> loaded;
        const boost::signals2::scoped_connection load =
            grid->OnGridDataLoad.connect([&](const nlohmann::json& data, auto) { loaded.push_back(data); });
        grid->Init();
        EXPECT_TRUE(Runtime::ThreadPool::WaitForIdle(20s));
        return std::pair(grid, loaded);
    };

    // A configured server without a cache: no grid until the server's arrives.
    auto [withServer, none] = start();
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(withServer->IsPackagedGrid());

    // No server and no cache: the package's grid, loaded once, nothing written or sent.
    Environment.Unset("MIMBLET_SERVER_URL");
    Environment.Unset("MIMBLET_SERVER_FALLBACK_URL");
    auto [plain, packaged] = start();
    ASSERT_EQ(packaged.size(), 1u);
    EXPECT_EQ(packaged[0]["packaged"], 1);
    EXPECT_TRUE(plain->IsPackagedGrid());
    EXPECT_EQ(*plain->GridJson(), packaged[0]);
    plain->CheckAndReloadGridData();
    EXPECT_TRUE(Runtime::ThreadPool::WaitForIdle(20s));
    EXPECT_EQ(CacheText(), "<none>");
    EXPECT_EQ(Primary.RequestCount(), 0u);

    // A grid a server gave earlier stays the grid when the server is no longer configured.
    Veltrix::Gleamnet::Promo::Grid::GridDataCacheHelper::SaveGridCache(R"({"cached":1})");
    auto [cachedStart, cached] = start();
    ASSERT_EQ(cached.size(), 1u);
    EXPECT_EQ(cached[0]["cached"], 1);
    EXPECT_FALSE(cachedStart->IsPackagedGrid());
}

// A new player whose first grid request fails plays with the packaged grid for that run, as
// a plain install does: loaded once, never cached, and no refresh time that would keep the
// next check from asking the server again.
TEST_F(GridManagerTest, FirstRequestFails_ThePackagedGridStandsIn_NeitherCachedNorCountedAsARefresh)
{
    // Given a package with a grid, no grid had before, and a server that fails each way
    Environment.Unset("MIMBLET_SERVER_FALLBACK_URL");
    std::ofstream(Runtime::StorageRoots::PackageFolder() / "Assets" / "DefaultGrid.json") << R"({"packaged":1})";
    AddFailingRoutes();
    struct Case {
        const char* name;
        std::string server;
    };
    const std::vector<Case> cases = {
        {"an error status", Primary.BaseUrl() + "/broken"},
        {"a closed connection", ClosedPort()},
        {"a reply that is not JSON", Primary.BaseUrl() + "/garbage"},
        {"a truncated reply", Primary.BaseUrl() + "/cut"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Environment.Set("MIMBLET_SERVER_URL", c.server);
        OpenStore();
        const auto grid = std::make_shared<GridManager>();
        grid->SetAppData(MakeAppData());
        std::vector<nlohmann::json> loaded;
        const boost::signals2::scoped_connection load =
            grid->OnGridDataLoad.connect([&](const nlohmann::json& data, auto) { loaded.push_back(data); });
        grid->Init();
        ASSERT_TRUE(Runtime::ThreadPool::WaitForIdle(20s));
        EXPECT_TRUE(loaded.empty()) << "the server is asked first";

        // When the first grid request fails
        ASSERT_TRUE(grid->CheckAndReloadGridData());
        ASSERT_TRUE(Runtime::ThreadPool::WaitForIdle(20s));

        // Then the packaged grid is loaded as with no server, and kept nowhere
        ASSERT_EQ(loaded.size(), 1u);
        EXPECT_EQ(loaded[0]["packaged"], 1);
        EXPECT_EQ(grid->Origin(), Veltrix::Gleamnet::Promo::Grid::GridOrigin::Packaged);
        EXPECT_TRUE(grid->IsPackagedGrid());
        EXPECT_EQ(CacheText(), "<none>");
        EXPECT_FALSE(grid->IsGridReloading());
        // And the next check (or start) asks the server again; a second failure loads nothing more
        EXPECT_TRUE(grid->CheckAndReloadGridData());
        ASSERT_TRUE(Runtime::ThreadPool::WaitForIdle(20s));
        EXPECT_EQ(loaded.size(), 1u);
    }
}

// The app's quit ends a new player's first request: no server answered, so neither the
// fallback server nor the package's grid is asked for while the app ends.
TEST_F(GridManagerTest, FirstRequestEndedByTheQuit_AsksNoOtherServer_LoadsNoPackagedGrid)
{
    // Given a package with a grid and a primary server that holds the request
    std::ofstream(Runtime::StorageRoots::PackageFolder() / "Assets" / "DefaultGrid.json") << R"({"packaged":1})";
    Primary.On("POST", GridPath).Reply(FakeReply(200, R"({"late":1})").Delayed(20s));
    Fallback->On("POST", GridPath).Reply({200, R"({"fallback":1})"});
    size_t loads = 0;
    Grid->OnGridDataLoad.connect([&](const nlohmann::json&, auto) { ++loads; });
    const TestSupport::CapturedLog log(Logger::LogLevel::INFO);

    // When the app's quit ends every transfer while the request is held
    ASSERT_TRUE(Grid->CheckAndReloadGridData());
    ASSERT_TRUE(Primary.WaitForRequests(1, 10s));
    Veltrix::WinUtils::Web::CurlSockets::EndAll();
    const bool idle = Runtime::ThreadPool::WaitForIdle(20s);
    Veltrix::WinUtils::Web::CurlSockets::Reopen();
    ASSERT_TRUE(idle);

    // Then the reload ends with no grid put in place and nothing asked of the fallback: one
    // request ended (a request to the fallback would end too, the quit refuses connections)
    EXPECT_EQ(Fallback->RequestCount(), 0u);
    EXPECT_EQ(loads, 0u);
    EXPECT_TRUE(Fresh.empty());
    EXPECT_EQ(Grid->GridJson(), nullptr);
    EXPECT_FALSE(Grid->IsGridReloading());
    const auto lines = TestSupport::Lines(log.Text());
    EXPECT_EQ(std::ranges::count_if(lines, [](const std::string& line) { return line.find("Grid request ended by the app's quit") != std::string::npos; }), 1)
        << log.Text();
    EXPECT_EQ(log.Text().find("packaged grid stands in"), std::string::npos) << log.Text();

    // And the next reload asks the primary server, not the fallback
    Primary.On("POST", GridPath).Reply({200, R"({"primary":1})"});
    ASSERT_TRUE(CheckAndWait());
    EXPECT_EQ(Fallback->RequestCount(), 0u);
    ASSERT_NE(Grid->GridJson(), nullptr);
    EXPECT_EQ(Grid->GridJson()->value("primary", 0), 1);
}

// The packaged grid that stood in gives way to the first grid a server gives, here the
// fallback server's at a later refresh.
TEST_F(GridManagerTest, PackagedGridStandingIn_AServersGridReplacesIt)
{
    std::ofstream(Runtime::StorageRoots::PackageFolder() / "Assets" / "DefaultGrid.json") << R"({"packaged":1})";
    size_t loads = 0;
    Grid->OnGridDataLoad.connect([&](const nlohmann::json&, auto) { ++loads; });

    // Both servers fail the first reload: the packaged grid stands in
    Primary.On("POST", GridPath).Reply({500, "down"});
    Fallback->On("POST", GridPath).ReplyOnce({500, "down"}).Reply({200, R"({"fallback":1})"});
    ASSERT_TRUE(CheckAndWait());
    EXPECT_EQ(loads, 1u);
    EXPECT_TRUE(Grid->IsPackagedGrid());

    // A later refresh: the primary fails again, the fallback server answers now
    ASSERT_TRUE(CheckAndWait());
    ASSERT_EQ(Fresh.size(), 1u);
    EXPECT_EQ(Fresh[0]["fallback"], 1);
    EXPECT_EQ(Grid->Origin(), Veltrix::Gleamnet::Promo::Grid::GridOrigin::Downloaded);
    EXPECT_EQ(*Grid->GridJson(), Fresh[0]);
    EXPECT_EQ(CacheText(), R"({"fallback":1})");
    EXPECT_EQ(loads, 1u);
}

// A new player's first request that hangs: once the wait has passed without an answer, the
// packaged grid stands in as after a failure (kept nowhere, no refresh time stored), and the
// server's answer, when it comes, replaces it.
TEST_F(GridManagerTest, FirstRequestHangs_ThePackagedGridStandsInAfterTheWait_TheServersAnswerReplacesIt)
{
    // Given a package with a grid and a server that holds its answer until the test lets it go
    std::ofstream(Runtime::StorageRoots::PackageFolder() / "Assets" / "DefaultGrid.json") << R"({"packaged":1})";
    std::atomic<int> loads = 0;
    Grid->OnGridDataLoad.connect([&](const nlohmann::json&, auto) { ++loads; });
    {
        const TestSupport::HeldReply held(FakeReply(200, R"({"served":1})"));
        Primary.On("POST", GridPath).Respond(held.Responder());
        ASSERT_TRUE(Grid->CheckAndReloadGridData());
        ASSERT_TRUE(Primary.WaitForRequests(1, 20s));

        // When the wait starts and passes with the request unanswered
        Grid->StandInUnlessGridWithin(10s);
        Clock->Advance(10s - 1ms);
        EXPECT_EQ(Grid->GridJson(), nullptr) << "nothing stands in before the wait has passed";
        Clock->Advance(1ms);

        // Then the packaged grid stands in, kept nowhere, while the request still waits:
        // checked once the stand-in's work has ended, when the held request is all the
        // pool still runs (it would never settle while the request waits)
        ASSERT_TRUE(RuntimeTests::PumpUntil([&] { return loads == 1; }));
        ASSERT_TRUE(RuntimeTests::PumpUntil([] { return Runtime::ThreadPool::Work().size() == 1; }))
            << Runtime::Join(Runtime::ThreadPool::Work(), "; ");
        EXPECT_TRUE(Grid->IsPackagedGrid());
        EXPECT_EQ(CacheText(), "<none>");
        EXPECT_EQ(StoredRefreshTime(), 0);
        EXPECT_TRUE(Grid->IsGridReloading());
    }
    // And the server's answer replaces it and is the grid kept
    ASSERT_TRUE(Runtime::ThreadPool::WaitForIdle(20s));
    ASSERT_EQ(Fresh.size(), 1u);
    EXPECT_EQ(Fresh[0]["served"], 1);
    EXPECT_EQ(Grid->Origin(), Veltrix::Gleamnet::Promo::Grid::GridOrigin::Downloaded);
    EXPECT_EQ(CacheText(), R"({"served":1})");
    EXPECT_NE(StoredRefreshTime(), 0);
    EXPECT_EQ(loads, 1);
}

// The wait ends with a grid in place, or after the app's quit ended the request: nothing
// more stands in.
TEST_F(GridManagerTest, WaitForTheFirstGrid_EndsAfterAnAnswerOrTheQuit_NothingMoreStandsIn)
{
    std::ofstream(Runtime::StorageRoots::PackageFolder() / "Assets" / "DefaultGrid.json") << R"({"packaged":1})";
    Environment.Unset("MIMBLET_SERVER_FALLBACK_URL");
    struct Case {
        const char* name;
        FakeReply reply;
        bool quit;   // the app's quit ends the request while the server holds it
        std::optional<Veltrix::Gleamnet::Promo::Grid::GridOrigin> origin;
        int loads;
    };
    using Veltrix::Gleamnet::Promo::Grid::GridOrigin;
    const std::vector<Case> cases = {
        {"the server answered", FakeReply(200, R"({"served":1})"), false, GridOrigin::Downloaded, 0},
        {"the request failed: the packaged grid stood in", FakeReply(500, "down"), false, GridOrigin::Packaged, 1},
        {"the app's quit ended the request", FakeReply(200, R"({"late":1})").Delayed(20s), true, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Primary.ClearRoutes();
        Primary.On("POST", GridPath).Reply(c.reply);
        const auto grid = std::make_shared<GridManager>();
        grid->SetAppData(MakeAppData());
        std::atomic<int> loads = 0;
        grid->OnGridDataLoad.connect([&](const nlohmann::json&, auto) { ++loads; });
        // A reload whatever the last case stored (a rewarded push's).
        ASSERT_TRUE(grid->CheckAndReloadGridData(true, std::nullopt));
        grid->StandInUnlessGridWithin(10s);
        if (c.quit) {
            ASSERT_TRUE(Primary.WaitForRequests(1, 10s));
            Veltrix::WinUtils::Web::CurlSockets::EndAll();
        }
        ASSERT_TRUE(Runtime::ThreadPool::WaitForIdle(20s));

        Clock->Advance(10s);
        const bool idle = Runtime::ThreadPool::WaitForIdle(20s);
        Veltrix::WinUtils::Web::CurlSockets::Reopen();
        ASSERT_TRUE(idle);

        EXPECT_EQ(loads, c.loads);
        EXPECT_EQ(grid->GridJson() ? std::optional(grid->Origin()) : std::nullopt, c.origin);
        Primary.ClearRequests();
    }
}

// One reload is under way from its first request to its last answer, the retry on the
// fallback server included: readers (the push manager) take "not reloading" for "no grid
// download under way".
TEST_F(GridManagerTest, PrimaryFails_TheReloadStaysUnderWayUntilTheFallbackAnswers)
{
    Primary.On("POST", GridPath).Reply({500, "down"});
    std::atomic<bool> fallbackAsked = false;
    std::atomic<bool> reloadingWhenAsked = false;
    Fallback->On("POST", GridPath).Respond([&](const auto&) {
        reloadingWhenAsked = Grid->IsGridReloading();
        fallbackAsked = true;
        return FakeReply(200, R"({"a":1})");
    });

    // When the reload starts, this thread reads the flag until the fallback server is asked
    ASSERT_TRUE(Grid->CheckAndReloadGridData());
    size_t polls = 0;
    size_t notReloading = 0;
    const auto giveUp = std::chrono::steady_clock::now() + 20s;   // a hang check only
    while (!fallbackAsked && std::chrono::steady_clock::now() < giveUp) {
        ++polls;
        notReloading += Grid->IsGridReloading() ? 0 : 1;
    }

    // Then every read said "reloading", and the reload ends with the fallback's grid
    ASSERT_TRUE(fallbackAsked);
    EXPECT_EQ(notReloading, 0u) << "of " << polls << " reads";
    EXPECT_TRUE(reloadingWhenAsked);
    ASSERT_TRUE(Runtime::ThreadPool::WaitForIdle(20s));
    EXPECT_EQ(Fresh.size(), 1u);
    EXPECT_FALSE(Grid->IsGridReloading());
}

TEST_F(GridManagerTest, PrimaryOnly_FailureOrStoredFallbackFlagKeepsRequestsOnThePrimary)
{
    Environment.Unset("MIMBLET_SERVER_FALLBACK_URL");
    Grid->SetAppData(MakeAppData());
    Primary.On("POST", GridPath).ReplyOnce({500, "down"}).Reply({200, R"({"a":1})"});

    // A failure does not move to the missing fallback: the next check reaches the primary.
    ASSERT_TRUE(CheckAndWait());
    EXPECT_EQ(Primary.RequestCount(), 1u);
    EXPECT_EQ(Grid->ServerBaseUrl(), Primary.BaseUrl());
    ASSERT_TRUE(CheckAndWait());
    EXPECT_EQ(Primary.RequestCount(), 2u);
    EXPECT_EQ(Fresh.size(), 1u);

    // A fallback flag stored while a fallback was configured does not strand the next start.
    Veltrix::WinUtils::Storage::IsolatedStorageProperty<bool>{std::string(GridManager::FallbackServerActiveKey), false}.SetValue(true);
    OpenStore();
    auto restarted = std::make_shared<GridManager>();
    restarted->SetAppData(MakeAppData());
    EXPECT_EQ(restarted->ServerBaseUrl(), Primary.BaseUrl());
    Clock->Advance(25h);
    ASSERT_TRUE(restarted->CheckAndReloadGridData());
    ASSERT_TRUE(Runtime::ThreadPool::WaitForIdle(20s));
    EXPECT_NE(restarted->GridJson(), nullptr);
}

// A grid request that finds no server, waits in vain, or gets a reply that is empty, too
// large, an error status or not JSON is an ordinary condition of the network: one warning
// that says why, no stack.
TEST_F(GridManagerTest, FailedRequest_IsOneWarningWithoutAStack)
{
    // Given one server for each way to fail, and no fallback to retry on
    Environment.Unset("MIMBLET_SERVER_FALLBACK_URL");
    const struct RestoreTimeout {
        ~RestoreTimeout() { RestCall::SetTimeout(RestCall::DefaultTimeout); }
    } restoreTimeout;
    AddFailingRoutes();
    Primary.On("POST", std::string("/slow") + GridPath).Reply(FakeReply(200, "{}").Delayed(60s));
    Primary.On("POST", std::string("/large") + GridPath)
        .Reply(FakeReply(200).Generated(RestCall::DefaultMaxBodyBytes + 1, /*announceLength*/ true));
    const TestSupport::SilentPort silent;
    struct Case {
        const char* name;
        std::string server;
        std::chrono::milliseconds timeout;
        std::function<void()> answer;
        std::string what;
        const char* reason;
    };
    const auto wait = RestCall::DefaultTimeout;
    const std::string failed = "#GridManager -- Grid request failed: ";
    const std::vector<Case> cases = {
        {"timeout", Primary.BaseUrl() + "/slow", 300ms, [] {}, failed + "the server did not answer in time (", "timed out"},
        {"too large", Primary.BaseUrl() + "/large", wait, [] {}, failed + "the reply is too large (", "larger than 8388608 bytes"},
        {"empty reply", silent.BaseUrl(), wait, [&silent] { silent.AnswerNothing(); },
         failed + "the server closed the connection without a reply (", "Empty reply"},
        {"cut short", Primary.BaseUrl() + "/cut", wait, [] {}, failed + "the reply ended early (", "transfer closed with"},
        {"no connection", ClosedPort(), wait, [] {}, failed + "no connection to the server (", "connect"},
        {"not JSON", Primary.BaseUrl() + "/garbage", wait, [] {}, "#GridManager -- The server's grid is not used: it is not a JSON object", ""},
        {"an error status", Primary.BaseUrl() + "/broken", wait, [] {}, failed + "the server answered with error status 500", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestCall::SetTimeout(c.timeout);
        Environment.Set("MIMBLET_SERVER_URL", c.server);
        Grid->SetAppData(MakeAppData());
        const TestSupport::CapturedLog log(Logger::LogLevel::WARN);

        // When the grid is asked for and the request fails
        ASSERT_TRUE(Grid->CheckAndReloadGridData());
        c.answer();
        ASSERT_TRUE(Runtime::ThreadPool::WaitForIdle(20s));

        // Then the log holds one warning with the reason, and no error or stack line
        const auto warnings = log.LinesStartingWith("WARN ");
        ASSERT_EQ(warnings.size(), 1u) << log.Text();
        EXPECT_NE(warnings[0].find(c.what), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find(c.reason), std::string::npos) << warnings[0];
        EXPECT_TRUE(log.LinesStartingWith("ERROR ").empty()) << log.Text();
        EXPECT_TRUE(log.LinesStartingWith("   ").empty()) << log.Text();
        EXPECT_TRUE(Fresh.empty());
    }
}

TEST_F(GridManagerTest, ThrowingHandler_LaterHandlersStillGetTheGrid)
{
    const auto thrower = [](const nlohmann::json&, auto) { throw std::runtime_error("bad grid"); };

    // A fresh download: the handler connected before the fixture's throws.
    Grid->OnFreshGridDataDownload.connect(thrower, boost::signals2::at_front);
    EXPECT_TRUE(Grid->ApplyNewGridData(R"({"a":1})"));
    EXPECT_EQ(Fresh.size(), 1u);

    // The cache load at the next start, on a pool thread.
    OpenStore();
    auto restarted = std::make_shared<GridManager>();
    restarted->SetAppData(MakeAppData());
    std::vector<nlohmann::json> loaded;
    restarted->OnGridDataLoad.connect(thrower);
    restarted->OnGridDataLoad.connect([&](const nlohmann::json& grid, auto) { loaded.push_back(grid); });
    restarted->Init();
    ASSERT_TRUE(Runtime::ThreadPool::WaitForIdle(20s));
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0]["a"], 1);
}

// A grid whose "nextGridTs" is arrays nested `levels` deep: about 2 bytes a level.
std::string DeeplyNestedGrid(size_t levels)
{
    return R"({"nextGridTs":)" + std::string(levels, '[') + std::string(levels, ']') + "}";
}

TEST_F(GridManagerTest, DeeplyNestedReply_KeepsPreviousGridAndAsCacheIsDiscarded)
{
    const std::string good = R"({"k":"v"})";
    Primary.On("POST", GridPath).ReplyOnce({200, good}).Reply({200, DeeplyNestedGrid(75000)});
    ASSERT_TRUE(CheckAndWait());

    // The reply is refused before it is parsed: grid, cache and times stay.
    Clock->Advance(25h);
    ASSERT_TRUE(CheckAndWait());
    EXPECT_EQ(Fresh.size(), 1u);
    EXPECT_EQ(*Grid->GridJson(), nlohmann::json::parse(good));
    EXPECT_EQ(CacheText(), good);
    EXPECT_FALSE(Grid->IsGridReloading());

    // The same text as the cache at the next start: dropped with its refresh times, so
    // the first check downloads a grid at once.
    Primary.ClearRoutes();
    Primary.On("POST", GridPath).Reply({200, good});
    Veltrix::Gleamnet::Promo::Grid::GridDataCacheHelper::SaveGridCache(DeeplyNestedGrid(75000));
    OpenStore();
    auto restarted = std::make_shared<GridManager>();
    restarted->SetAppData(MakeAppData());
    size_t loaded = 0;
    restarted->OnGridDataLoad.connect([&](const nlohmann::json&, auto) { ++loaded; });
    std::vector<std::string> warnings;
    {
        const TestSupport::CapturedLog log(Logger::LogLevel::WARN);
        restarted->Init();
        ASSERT_TRUE(Runtime::ThreadPool::WaitForIdle(20s));
        warnings = log.LinesStartingWith("WARN ");
    }
    // One warning names the cached grid as what is not used.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("#GridManager -- The server's cached grid is not used: it is beyond what a grid can be"), std::string::npos)
        << warnings[0];
    EXPECT_EQ(loaded, 0u);
    EXPECT_EQ(restarted->GridJson(), nullptr);
    EXPECT_EQ(CacheText(), "<none>");
    EXPECT_TRUE(restarted->CheckAndReloadGridData());
    ASSERT_TRUE(Runtime::ThreadPool::WaitForIdle(20s));
    EXPECT_EQ(*restarted->GridJson(), nlohmann::json::parse(good));
}

TEST_F(GridManagerTest, CheckWhileRequestInFlight_StartsNothing)
{
    {
        // The server holds its answer until the test lets it go.
        const TestSupport::HeldReply held(FakeReply(200, R"({"a":1})"));
        Primary.On("POST", GridPath).Respond(held.Responder());
        ASSERT_TRUE(Grid->CheckAndReloadGridData());
        ASSERT_TRUE(Primary.WaitForRequests(1, 20s));
        EXPECT_TRUE(Grid->IsGridReloading());

        // Neither a due check nor a rewarded push starts a second request.
        const GridManager::PushData push{{"reward", "true"}};
        EXPECT_FALSE(Grid->CheckAndReloadGridData());
        EXPECT_FALSE(Grid->CheckAndReloadGridData(&push));
    }
    ASSERT_TRUE(Runtime::ThreadPool::WaitForIdle(20s));
    EXPECT_EQ(Primary.RequestCount(), 1u);
    EXPECT_EQ(Fresh.size(), 1u);
    EXPECT_FALSE(Grid->IsGridReloading());
}

TEST_F(GridManagerTest, DevelopmentServerMode_AppliesAnyAnswerWithoutRetryOrPing)
{
    FakeBackEnd development;
    Environment.Set("MIMBLET_DEVELOPMENT_SERVER_URL", development.BaseUrl());
    Grid->SetAppData(MakeAppData());
    Grid->SetIsDevelServerEnabled(true);
    // Even on the fallback: the development server is asked, and no ping goes out.
    Veltrix::WinUtils::Storage::IsolatedStorageProperty<bool>{std::string(GridManager::FallbackServerActiveKey), false}.SetValue(true);
    development.On("POST", GridPath).ReplyOnce({500, R"({"dev":1})"}).Reply({500, ""});
    EXPECT_EQ(Grid->ServerBaseUrl(), development.BaseUrl());

    // A failed request's body is applied as it is.
    ASSERT_TRUE(CheckAndWait());
    ASSERT_EQ(Fresh.size(), 1u);
    EXPECT_EQ(Fresh[0]["dev"], 1);

    // An empty answer changes nothing; neither answer was retried elsewhere.
    Clock->Advance(25h);
    ASSERT_TRUE(CheckAndWait());
    EXPECT_EQ(Fresh.size(), 1u);
    EXPECT_EQ(development.RequestCount(), 2u);
    EXPECT_EQ(Primary.RequestCount(), 0u);
    EXPECT_EQ(Fallback->RequestCount(), 0u);
}

TEST(JsonLimitsTest, CountsNestingOutsideStringsOnly)
{
    using Veltrix::Gleamnet::Utils::JsonUtils;
    struct Case {
        std::string Text;
        bool Within;
    };
    const std::vector<Case> cases = {
        {R"({"a":[1,{"b":2}]})", true},            // three levels
        {R"({"a":[[[1]]]})", false},               // four
        {R"({"a":"[[[[{{{{"})", true},             // brackets inside a string
        {R"({"a":"\"[[[[","b":[]})", true},       // an escaped quote does not end the string
        {R"({"a":"\\"},[[[[]]]])", false},        // an escaped backslash does
        {R"(]]]]{"a":[[1]]})", true},              // stray closers never count below zero
    };
    for (const auto& [text, within] : cases)
        EXPECT_EQ(!JsonUtils::CheckLimits(text, 1000, 3), within) << text;
    EXPECT_TRUE(JsonUtils::CheckLimits(std::string(1001, ' '), 1000, 3));
    EXPECT_FALSE(JsonUtils::CheckLimits(std::string(1000, ' '), 1000, 3));
}

// Bad or missing grid data is one line in the operator's terms, never an error with a stack:
// a warning for a server's grid as it arrives and for the packaged grid (information for an
// entry the packaged grid leaves out), information when a server's cached grid is read again.
// An entry that is there but of another kind is said so, not said to be missing.
TEST_F(GridManagerTest, BadOrMissingGridData_OneLineInWords_NeverAnError)
{
    using Veltrix::Gleamnet::Promo::Grid::GridOrigin;
    auto& keys = Veltrix::Gleamnets::Grid::GridManager::Instance();
    // A grid with a usable pack list and `extra`.
    const auto withPacks = [](nlohmann::json extra) {
        extra["iapuPacks"] = {{{"id", "daily"}, {"items", {{{"name", "food"}, {"amount", 5}}}}}};
        return extra;
    };
    const std::string unexpected = "\"ageScreen\" has an unexpected type: its default is used";
    const std::string noPacks = " has no iapuPacks list: no currency pack is given or sold";
    const std::string notAList = "\"iapuPacks\" is not a list: no currency pack is given or sold";
    const std::string deep = "#GridManager -- The server's grid is not used: it is beyond what a grid can be "
                             "(arrays and objects nested deeper than 64 levels)";
    struct Case {
        const char* name;
        std::function<void()> deliver;
        const char* level;
        std::string line;   // the end of the one line that the grid's readers write
    };
    const std::vector<Case> cases = {
        {"a next grid time that is no time", [&] { Grid->ApplyNewGridData(R"({"nextGridTs":"soon"})"); }, "WARN ",
         "#GridManager -- In the server's grid, \"nextGridTs\" is not a time: the next grid is asked for at the usual time"},
        {"a key of another type", [&] { keys.ParseJson(withPacks({{"ageScreen", "yes?"}}), GridOrigin::Downloaded); }, "WARN ",
         "#GridManager -- In the server's grid, " + unexpected},
        {"the same read again from the cache", [&] { keys.ParseJson(withPacks({{"ageScreen", "yes?"}}), GridOrigin::Cached); },
         "INFO ", "#GridManager -- In the server's cached grid, " + unexpected},
        {"the same in the packaged grid", [&] { keys.ParseJson(withPacks({{"ageScreen", "yes?"}}), GridOrigin::Packaged); }, "WARN ",
         "#GridManager -- In the packaged grid, " + unexpected},
        {"a privacy notice address that is not absolute",
         [&] { keys.ParseJson(withPacks({{"nUB", {{"u", "not absolute"}}}}), GridOrigin::Downloaded); }, "WARN ",
         "#GridManager -- In the server's grid, the privacy notice's address (\"nUB.u\") is not an absolute address: the notice shows no link"},
        {"no pack list", [&] { keys.ParseJson({{"x", 1}}, GridOrigin::Downloaded); }, "WARN ", "#GridManager -- The server's grid" + noPacks},
        {"an empty grid read again from the cache", [&] { keys.ParseJson(nlohmann::json::object(), GridOrigin::Cached); }, "INFO ",
         "#GridManager -- The server's cached grid" + noPacks},
        {"a pack list that is no list", [&] { keys.ParseJson({{"iapuPacks", {{"id", "daily"}}}}, GridOrigin::Downloaded); }, "WARN ",
         "#GridManager -- In the server's grid, " + notAList},
        {"a pack list that is no list, read again from the cache", [&] { keys.ParseJson({{"iapuPacks", "daily"}}, GridOrigin::Cached); }, "INFO ",
         "#GridManager -- In the server's cached grid, " + notAList},
        {"no pack list in the packaged grid", [&] { keys.ParseJson(nlohmann::json::object(), GridOrigin::Packaged); }, "INFO ",
         "#GridManager -- The packaged grid" + noPacks},
        {"a pack list without a usable pack", [&] { keys.ParseJson({{"iapuPacks", nlohmann::json::array()}}, GridOrigin::Downloaded); },
         "WARN ", "#IapPackManager -- The grid's iapuPacks list holds no usable pack: no currency pack is given or sold"},
        // Each pack that cannot be read is said too, at the same level.
        {"a pack list of packs that cannot be read, read again from the cache",
         [&] { keys.ParseJson({{"iapuPacks", {"daily", "weekly"}}}, GridOrigin::Cached); }, "INFO ",
         "#IapPackManager -- The grid's iapuPacks list holds no usable pack: no currency pack is given or sold"},
        {"a grid text nested too deep", [&] { keys.ParseJson(std::string_view(DeeplyNestedGrid(75000))); }, "WARN ", deep},
        {"the same as a download", [&] { Grid->ApplyNewGridData(DeeplyNestedGrid(75000)); }, "WARN ", deep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TestSupport::CapturedLog log(Logger::LogLevel::INFO);

        c.deliver();

        // The lines of the grid's readers (the add-on store says what it says of its engine)
        const auto readers = [&log](const std::string& level) {
            auto lines = log.LinesStartingWith(level);
            std::erase_if(lines, [](const std::string& line) {
                return line.find("#GridManager -- ") == std::string::npos && line.find("#IapPackManager -- ") == std::string::npos;
            });
            return lines;
        };
        const auto lines = readers(c.level);
        EXPECT_EQ(std::ranges::count_if(lines, [&c](const std::string& line) { return line.ends_with(c.line); }), 1) << log.Text();
        if (std::string_view(c.level) == "WARN ")
            EXPECT_EQ(lines.size(), 1u) << log.Text();
        else
            EXPECT_TRUE(readers("WARN ").empty()) << log.Text();
        EXPECT_TRUE(log.LinesStartingWith("ERROR ").empty()) << log.Text();
        EXPECT_TRUE(log.LinesStartingWith("   ").empty()) << log.Text();
    }
}

// The app's reader of the general keys.
TEST(AppGridKeysTest, ParseJson_ReadsKeysAndSharingTexts)
{
    auto& keys = Veltrix::Gleamnets::Grid::GridManager::Instance();
    keys.ParseJson(std::string_view(R"({
        "infoShopUrl": "http://shop", "ageScreen": "yes?", "nUB": {"id": 3, "t": "new", "u": "not absolute"},
        "sharingPromoText": [
            {"name": "video", "list": [{"id": "mail", "text": "first"}, {"id": "mail", "text": "second"}, {"id": "fb", "text": 5}]},
            {"name": "default", "list": {"id": "default", "text": "fallback"}},
            7
        ]})"));
    EXPECT_EQ(keys.InfoShopUrl(), "http://shop");
    EXPECT_EQ(keys.InfoWebsiteUrl(), std::nullopt);
    EXPECT_EQ(keys.PrivacyPolicyVersion(), 3);
    EXPECT_EQ(keys.PrivacyPolicyUri(), std::nullopt);    // not absolute: none, logged
    EXPECT_EQ(keys.CrashLogEmailAddress(), "");
    EXPECT_EQ(keys.GetShareText("video", "mail"), "first");      // first entry of an id wins
    EXPECT_EQ(keys.GetShareText("video", "fb"), "fallback");     // a number is no text
    EXPECT_EQ(keys.GetShareText(std::nullopt, std::nullopt), "fallback");
    EXPECT_EQ(keys.GetShareText("unknown", "x"), "fallback");

    keys.ParseJson(std::string_view("[1]"));   // not an object: nothing changes
    EXPECT_EQ(keys.PrivacyPolicyVersion(), 3);
    keys.ParseJson(std::string_view(DeeplyNestedGrid(75000)));   // refused unread
    EXPECT_EQ(keys.PrivacyPolicyVersion(), 3);
    keys.ParseJson(nlohmann::json::object());
    EXPECT_EQ(keys.GetShareText("video", "mail"), std::nullopt);
}

} // namespace
