// Rewarded clips: the reward amount from the grid's packs, the manager's one-time
// configuration, the provider's play road and its availability flags.

#include "AdsTestSupport.h"

#include "ads/VideoClipProvider.h"
#include "ads/VideoClips/VideoClipManager.h"
#include "ads/VideoClips/VideoClipReply.h"
#include "ads/VideoClips/VungleVideoClip.h"
#include "network/Promo/Grid/GridManager.h"
#include "platform/Core/AppConfiguration.h"
#include "platform/WinUtils/Log/Logger.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/GridConsumers.h"

#include <nlohmann/json.hpp>

#include "runtime/threading/UiThread.h"

#include <chrono>
#include <thread>
#include <utility>
#include <vector>

using Veltrix::Ads::AdInfo;
using Veltrix::Ads::VideoClips::RewardedVideoAd;
using Veltrix::Ads::VideoClips::VideoClipManager;
using Veltrix::Ads::VideoClips::VungleVideoClip;
using Veltrix::Core::VideoClipProvider;
using Veltrix::Gleamnet::Promo::Grid::GridManager;
using Veltrix::Gleamnet::Promo::Grid::GridOrigin;
using Veltrix::WinUtils::Log::Logger;

namespace {

// The network client's ad object as a test drives it.
class FakeAd final : public RewardedVideoAd {
public:
    // Reports only the Playable flag, which starts false, so a manager sees no playable ad until a
    // test calls BecomePlayable.
    bool IsAdPlayable() const override { return Playable; }
    // Records the config, then runs start, view and end inside this call, so the completion signal
    // fires before the manager's PlayVideoClip returns and tests can check the ends right after
    // it.
    void PlayAd(const PlayConfig& config) override
    {
        Plays.push_back(config);
        if (!FinishOnPlay)
            return;
        OnAdStart("ad-1");
        // Completed chooses between watching 2.0 of 2.0 seconds and 0.5 of 2.0; the tests expect
        // the grid's amount for the first and 0 for the second.
        OnVideoView({.Id = "ad-1", .WatchedSeconds = Completed ? 2.0 : 0.5, .LengthSeconds = 2.0, .Completed = Completed});
        OnAdEnd("ad-1", false);
    }
    // The flag is set before AdPlayableChanged is raised, so any handler that asks IsAdPlayable
    // during the signal already sees true.
    void BecomePlayable()
    {
        Playable = true;
        AdPlayableChanged(true);
    }

    bool Playable = false;
    // When false, PlayAd only records the config and the play never starts or ends.
    bool FinishOnPlay = true;
    bool Completed = true;
    // Every config passed to PlayAd, in call order; the play road test reads Incentivized and
    // UserId from the first.
    std::vector<PlayConfig> Plays;
};

// The items value is passed through untouched, so tests can give an object, an array or a plain
// string to probe the amount reader.
nlohmann::json Pack(const std::string& id, nlohmann::json items) { return {{"id", id}, {"items", std::move(items)}}; }

// The provider list defaults to one "VungleClips" entry; tests pass an empty array, duplicates or
// other names to check how the manager builds its list.
nlohmann::json Grid(nlohmann::json packs, nlohmann::json providers = {"VungleClips"})
{
    return {{"iapuPacks", std::move(packs)}, {"adRewardsProviders", std::move(providers)}};
}

// Collects each (sender, amount) a completion signal delivers; tests connect it through std::ref
// so calls reach this instance and not a copy held by the signal.
struct Ends {
    std::vector<std::pair<std::string, std::int32_t>> values;
    void operator()(const std::string& sender, std::int32_t amount) { values.emplace_back(sender, amount); }
};

// Each test gets a fresh FakeAd and an empty AppIds list, and the clips' app id is set for the
// whole test.
class VideoClipTest : public AdsTests::AdsTest {
protected:
    void SetUp() override
    {
        AdsTest::SetUp();
        // "app-7" is the id the provider hands to the ad factory outside test mode; TearDown
        // clears it again.
        Veltrix::Core::AppConfiguration::SetVungleClipsId("app-7");
    }
    void TearDown() override
    {
        Veltrix::Core::AppConfiguration::SetVungleClipsId("");
        AdsTest::TearDown();
    }

    // A manager over one clip provider whose client hands out `Ad`, following `grid`'s events
    // when given.
    std::shared_ptr<VideoClipManager> MakeManager(std::shared_ptr<GridManager> grid = nullptr)
    {
        // The manager builds its clips from this map, keyed by provider id; the clip's factory
        // logs every app id it is asked for and returns the shared Ad, so AppIds shows whether the
        // network was asked for a clip and with which id.
        auto manager = std::make_shared<VideoClipManager>([this] {
            return std::map<std::string, std::shared_ptr<Veltrix::Ads::VideoClips::VideoClip>>{
                {"VungleClips", std::make_shared<VungleVideoClip>([this](const std::string& appId) {
                     AppIds.push_back(appId);
                     return Ad;
                 })}};
        });
        // With no grid manager given, the tests feed grids straight through InitNewGridData.
        manager->SetGridManager(std::move(grid));
        manager->Init();
        return manager;
    }

    // For each case a manager configured for the network's clips reads the grid as a grid
    // of that origin reaches it in the app, where a grid handler connected before the
    // manager's asks for a clip (as the app's own does): `tag`'s lines and whether a clip
    // was asked of the network (served) are as the case says.
    void CheckGridCases(const std::string& tag, const std::vector<TestSupport::GridEntryCase>& cases)
    {
        // Each case builds its own grid manager, log capture and manager, so lines and factory
        // calls from one case cannot leak into the next.
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const TestSupport::CapturedLog log(Logger::LogLevel::INFO);
            AppIds.clear();
            const auto gridManager = std::make_shared<GridManager>();
            std::shared_ptr<VideoClipManager> manager;
            // Captures manager by reference: it is still empty when connected and only assigned by
            // MakeManager below, which runs before any grid is delivered.
            const auto startClip = [&manager](const nlohmann::json&, auto) { manager->StartLoadingVideoClip(); };
            // These handlers are connected before the manager exists, so they run ahead of the
            // manager's own grid handlers; the scoped connections drop them when the case ends,
            // before the manager goes away.
            const boost::signals2::scoped_connection app[] = {gridManager->OnGridDataLoad.connect(startClip),
                                                              gridManager->OnFreshGridDataDownload.connect(startClip)};
            manager = MakeManager(gridManager);
            // The keys must be in place before the grid is delivered, otherwise no provider could
            // be configured and nothing would be served.
            manager->SetProvidersData({{.ProviderId = "VungleClips", .PrimaryKey = "app-7", .SecondaryKey = {}, .Disabled = false}});
            TestSupport::DeliverGrid(*gridManager, c.origin, c.grid.dump());
            // A clip counts as served exactly when the factory was called, that is when AppIds
            // gained an entry.
            EXPECT_EQ(!AppIds.empty(), c.served);
            TestSupport::ExpectMissingEntryLines(log, tag, c);
        }
    }

    // The provider's factory feeds the same AppIds and Ad as MakeManager's; simulatedAllowed is
    // passed to the constructor and decides whether debug mode may offer a simulated clip.
    std::shared_ptr<VideoClipProvider> MakeProvider(bool debug, bool simulatedAllowed = true)
    {
        auto provider = std::make_shared<VideoClipProvider>(simulatedAllowed);
        provider->SetAdFactory([this](const std::string& appId) {
            AppIds.push_back(appId);
            return Ad;
        });
        // Stands in for the clip page: counts shows, notes whether a debug provider came along
        // and, when none did, plays at once, so a real play ends inside StartShowingVideoClip.
        provider->SetShowPageHandler([this](auto manager, auto debugProvider) {
            ++PagesShown;
            ShownWithDebug = debugProvider != nullptr;
            if (!debugProvider)
                manager->PlayVideoClip();
        });
        // With debug true and simulated clips allowed, a simulated clip becomes available 3000 ms
        // after loading starts, as the test-mode test shows.
        provider->Init(debug);
        return provider;
    }

    // Shared by every manager and provider a test creates, so BecomePlayable and Completed act on
    // whatever clip the test drives.
    std::shared_ptr<FakeAd> Ad = std::make_shared<FakeAd>();
    std::vector<std::string> AppIds;
    int PagesShown = 0;
    bool ShownWithDebug = false;
};

} // namespace

TEST(VideoClipAmountTest, AmountFromThePacks)
{
    // Each case gives a packs array and the amount the reader must return: 0 when no pack has the
    // id, -1 when a pack matches but holds no usable amount.
    const struct {
        const char* name;
        nlohmann::json packs;
        std::int32_t amount;
    } cases[] = {
        {"exact id, items object", nlohmann::json::array({Pack("VungleClips", {{"name", "food"}, {"amount", 4}})}), 4},
        {"id in another case", nlohmann::json::array({Pack("x", {{"amount", 9}}), Pack("vungleCLIPS", {{"amount", 5}})}), 5},
        {"first matching pack wins", nlohmann::json::array({Pack("VungleClips", {{"amount", 2}}), Pack("VungleClips", {{"amount", 8}})}), 2},
        {"no pack with the id", nlohmann::json::array({Pack("Other", {{"amount", 4}})}), 0},
        {"pack without items", {{{"id", "VungleClips"}}}, -1},
        {"items list: the food item", nlohmann::json::array({Pack("VungleClips", {{{"name", "coins"}, {"amount", 7}}, {{"name", "food"}, {"amount", 6}}})}), 6},
        {"items list without food: the first", nlohmann::json::array({Pack("VungleClips", {{{"name", "coins"}, {"amount", 7}}, {{"name", "gems"}, {"amount", 1}}})}), 7},
        {"empty items list", nlohmann::json::array({Pack("VungleClips", nlohmann::json::array())}), -1},
        {"amount not a number", nlohmann::json::array({Pack("VungleClips", {{"amount", "4"}})}), -1},
        {"items a string", nlohmann::json::array({Pack("VungleClips", "4")}), -1},
        {"packs that are not objects", {1, "VungleClips", nullptr, Pack("VungleClips", {{"amount", 3}})}, 3},
    };
    // A null factory is enough here, since only the amount reader is called.
    VungleVideoClip clip(nullptr);
    for (const auto& c : cases)
        EXPECT_EQ(clip.GetAmountFromIapPacksArray(&c.packs), c.amount) << c.name;
    // A null packs pointer is treated like a matching pack without an amount and gives -1.
    EXPECT_EQ(clip.GetAmountFromIapPacksArray(nullptr), -1);
}

TEST_F(VideoClipTest, NoPositiveAmountDisablesTheProvider_NothingIsLoaded)
{
    // An amount of 0, a negative amount and a missing pack must all leave the manager without an
    // active provider.
    for (const auto& packs : {nlohmann::json::array({Pack("VungleClips", {{"amount", 0}})}),
                              nlohmann::json::array({Pack("VungleClips", {{"amount", -3}})}),
                              nlohmann::json::array({Pack("Other", {{"amount", 3}})})}) {
        AppIds.clear();
        auto manager = MakeManager();
        manager->SetProvidersData({{.ProviderId = "VungleClips", .PrimaryKey = "app-7", .SecondaryKey = {}, .Disabled = false}});
        manager->InitNewGridData(Grid(packs), GridOrigin::Cached);
        manager->StartLoadingVideoClip();
        EXPECT_EQ(manager->ActiveProvider(), nullptr) << packs.dump();
        // The factory is never called, so the network is not asked for a clip.
        EXPECT_TRUE(AppIds.empty());
    }
}

// The grid's list of clip providers: the packaged grid has none (a plain install offers no
// clip), said as information; a server's grid without one, with an empty one or with one
// of another kind is warned of once as it arrives, in the operator's terms, and said as
// information when its cached copy is read again.
TEST_F(VideoClipTest, GridWithoutProviderList_WarnedOfOnlyInAServersGrid)
{
    // The clip's pack is present and whole, so any line a case expects comes from the provider
    // list alone.
    const auto packs = nlohmann::json::array({Pack("VungleClips", {{"amount", 4}})});
    const std::string outcome = ": no rewarded clip is offered in this run";
    // In each case the first text is the line warned of and the second the line said as
    // information, matching the origins: packaged and cached grids only inform, a downloaded grid
    // warns.
    CheckGridCases("VideoClipManager",
                   {
                       {"the packaged grid", GridOrigin::Packaged, nlohmann::json::parse(AdsTests::ReadText(MIMBLET_PACKAGED_GRID)), "",
                        "The packaged grid has no adRewardsProviders list" + outcome, false},
                       {"a server's grid without the list", GridOrigin::Downloaded, {{"iapuPacks", packs}},
                        "The server's grid has no adRewardsProviders list" + outcome, "", false},
                       {"a server's cached grid without the list", GridOrigin::Cached, {{"iapuPacks", packs}},
                        "", "The server's cached grid has no adRewardsProviders list" + outcome, false},
                       {"a list that is no list", GridOrigin::Downloaded, {{"iapuPacks", packs}, {"adRewardsProviders", "VungleClips"}},
                        "In the server's grid, \"adRewardsProviders\" is not a list" + outcome, "", false},
                       {"the same read again from the cache", GridOrigin::Cached, {{"iapuPacks", packs}, {"adRewardsProviders", {{"id", "VungleClips"}}}},
                        "", "In the server's cached grid, \"adRewardsProviders\" is not a list" + outcome, false},
                       {"an empty list", GridOrigin::Downloaded, Grid(packs, nlohmann::json::array()),
                        "The server's grid has no provider in its adRewardsProviders list" + outcome, "", false},
                       {"a server's grid with the list", GridOrigin::Downloaded, Grid(packs), "", "", true},
                   });
}

// The clip's reward pack: a packaged grid without it is said as information; a server's
// grid that lacks the pack or a usable amount in it is warned of once as it arrives, in the
// operator's terms, and said as information when its cached copy is read again; the clip is
// not offered. A grid without a usable pack list is the grid reader's to warn of.
TEST_F(VideoClipTest, GridWithoutTheClipsPack_WarnedOfOnlyInAServersGrid)
{
    // A whole pack with a food item under another id, so the list is usable but the clip's own
    // pack is missing.
    const auto daily = Pack("daily", {{"name", "food"}, {"amount", 5}});
    const std::string outcome = ": VungleClips offers no rewarded clip";
    CheckGridCases("VideoClip",
                   {
                       {"the packaged grid without the pack", GridOrigin::Packaged, Grid(nlohmann::json::array({daily})), "",
                        "The packaged grid has no \"VungleClips\" pack in its iapuPacks list" + outcome, false},
                       // The grid's reader warns of a grid without a pack list (once, for every use of it).
                       {"no iapuPacks list", GridOrigin::Downloaded, {{"adRewardsProviders", {"VungleClips"}}},
                        "", "VungleClips offers no rewarded clip: the grid has no iapuPacks list", false},
                       {"iapuPacks not a list", GridOrigin::Downloaded, {{"iapuPacks", daily}, {"adRewardsProviders", {"VungleClips"}}},
                        "", "VungleClips offers no rewarded clip: the grid's \"iapuPacks\" is not a list", false},
                       {"no pack for the clip", GridOrigin::Downloaded, Grid(nlohmann::json::array({daily})),
                        "The server's grid has no \"VungleClips\" pack in its iapuPacks list" + outcome, "", false},
                       {"the same read again from the cache", GridOrigin::Cached, Grid(nlohmann::json::array({daily})),
                        "", "The server's cached grid has no \"VungleClips\" pack in its iapuPacks list" + outcome, false},
                       {"a pack without items", GridOrigin::Downloaded, Grid(nlohmann::json::array({{{"id", "VungleClips"}}})),
                        "The server's grid has no items in its \"VungleClips\" pack" + outcome, "", false},
                       {"an amount that is not a whole number", GridOrigin::Downloaded, Grid(nlohmann::json::array({Pack("VungleClips", {{"amount", 2.5}})})),
                        "The server's grid has no whole-number amount in its \"VungleClips\" pack" + outcome, "", false},
                       {"an amount of nothing", GridOrigin::Downloaded, Grid(nlohmann::json::array({Pack("VungleClips", {{"amount", 0}})})),
                        "The server's grid has no positive amount in its \"VungleClips\" pack (it gives 0)" + outcome, "", false},
                       {"the clip's pack", GridOrigin::Downloaded, Grid(nlohmann::json::array({daily, Pack("VungleClips", {{"amount", 4}})})), "", "", true},
                   });
}

TEST_F(VideoClipTest, OnlyTheFirstGridConfigures_ProviderListFollowsTheGrid)
{
    auto manager = MakeManager();
    manager->SetProvidersData({{.ProviderId = "VungleClips", .PrimaryKey = "app-7", .SecondaryKey = {}, .Disabled = false},
                               {.ProviderId = "Unknown", .PrimaryKey = "u", .SecondaryKey = {}, .Disabled = false}});
    // Provider data is taken only once; this empty list does not clear the keys set just before.
    manager->SetProvidersData({});   // one-time: ignored
    // The grid names VungleClips twice and also "Other", for which no provider exists.
    manager->InitNewGridData(Grid(nlohmann::json::array({Pack("VungleClips", {{"amount", 4}})}), {"Other", "VungleClips", "VungleClips"}), GridOrigin::Cached);
    // A second grid does not configure again, so its amount 9 and empty provider list are ignored.
    manager->InitNewGridData(Grid(nlohmann::json::array({Pack("VungleClips", {{"amount", 9}})}), nlohmann::json::array()), GridOrigin::Downloaded);

    const auto list = manager->ProvidersList();
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->size(), 2u);   // named twice, in twice; "Other" has no provider
    // The amount comes from the first grid, not the later 9.
    EXPECT_EQ(list->front()->Amount(), 4);
    // The app id is the PrimaryKey from the first provider data.
    EXPECT_EQ(list->front()->AppId, "app-7");
}

// A server's grid that arrives after the first configures nothing in this run, but its
// cached copy configures the next start's clips: what it lacks for them is warned of as it
// arrives, once, and a cached grid read later is no news.
TEST_F(VideoClipTest, LaterServersGrid_WhatItLacksForTheNextStartIsWarnedOfAsItArrives)
{
    const auto packs = nlohmann::json::array({Pack("VungleClips", {{"amount", 4}})});
    const std::string nextStart = " from the next start";
    const struct {
        const char* name;
        nlohmann::json grid;
        GridOrigin origin;
        // An empty text means the case expects no warning at all.
        std::string warning;   // the end of the one warning; none when empty
    } cases[] = {
        {"no list", {{"iapuPacks", packs}}, GridOrigin::Downloaded,
         "#VideoClipManager -- The server's grid has no adRewardsProviders list: no rewarded clip is offered" + nextStart},
        {"a list that is no list", {{"iapuPacks", packs}, {"adRewardsProviders", 7}}, GridOrigin::Downloaded,
         "#VideoClipManager -- In the server's grid, \"adRewardsProviders\" is not a list: no rewarded clip is offered" + nextStart},
        {"no pack for the clip", Grid(nlohmann::json::array(), {"VungleClips", "VungleClips"}), GridOrigin::Downloaded,
         "#VideoClip -- The server's grid has no \"VungleClips\" pack in its iapuPacks list: VungleClips offers no rewarded clip" + nextStart},
        {"a whole grid", Grid(packs), GridOrigin::Downloaded, ""},
        {"a cached grid (no download)", {{"iapuPacks", packs}}, GridOrigin::Cached, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Given clips configured by a whole first grid, which names the provider twice
        auto manager = MakeManager();
        manager->SetProvidersData({{.ProviderId = "VungleClips", .PrimaryKey = "app-7", .SecondaryKey = {}, .Disabled = false}});
        // The first grid configures this run's clips with VungleClips listed twice, which the
        // later grid must not change.
        manager->InitNewGridData(Grid(packs, {"VungleClips", "VungleClips"}), GridOrigin::Cached);
        // Capturing starts only after the first grid, so only lines caused by the later grid are
        // counted.
        const TestSupport::CapturedLog log(Logger::LogLevel::INFO);

        // When a later grid arrives
        manager->InitNewGridData(c.grid, c.origin);

        // Then what it lacks is one warning, and this run's clips stay as they were
        const auto warnings = log.LinesStartingWith("WARN ");
        // A whole later grid and a cached one bring no warning.
        if (c.warning.empty()) {
            EXPECT_TRUE(warnings.empty()) << log.Text();
        } else {
            ASSERT_EQ(warnings.size(), 1u) << log.Text();
            // Warning lines carry a prefix before the tag, so only their ending is compared.
            EXPECT_TRUE(warnings[0].ends_with(c.warning)) << warnings[0];
        }
        const auto list = manager->ProvidersList();
        ASSERT_TRUE(list.has_value());
        // Still the two entries and amount 4 from the first grid, whatever the later one held.
        ASSERT_EQ(list->size(), 2u);
        EXPECT_EQ(list->front()->Amount(), 4);
    }
}

TEST_F(VideoClipTest, FirstGridWithoutProviderListEndsClipsForTheRun)
{
    auto manager = MakeManager();
    manager->SetProvidersData({{.ProviderId = "VungleClips", .PrimaryKey = "app-7", .SecondaryKey = {}, .Disabled = false}});
    // This first grid has the pack but no provider list, which ends clips for the rest of the run.
    manager->InitNewGridData({{"iapuPacks", nlohmann::json::array({Pack("VungleClips", {{"amount", 4}})})}}, GridOrigin::Cached);
    // The whole grid that follows is too late to configure anything.
    manager->InitNewGridData(Grid(nlohmann::json::array({Pack("VungleClips", {{"amount", 4}})})), GridOrigin::Downloaded);
    manager->StartLoadingVideoClip();
    // An empty optional, not an empty list, marks that clips were never configured.
    EXPECT_FALSE(manager->ProvidersList().has_value());
    EXPECT_EQ(manager->ActiveProvider(), nullptr);
}

TEST_F(VideoClipTest, PlayRoad_ReadyThenEndWithTheAmountOnlyWhenWatchedToTheEnd)
{
    auto manager = MakeManager();
    std::vector<std::string> ready;
    Ends ends;
    manager->OnVideoClipAvailable.connect([&](const std::string& amount) { ready.push_back(amount); });
    manager->OnVideoClipCompletion.connect(std::ref(ends));

    // Nothing is configured or loading yet, so the play is refused.
    EXPECT_FALSE(manager->PlayVideoClip());   // before any start: logged only
    manager->SetProvidersData({{.ProviderId = "VungleClips", .PrimaryKey = "app-7", .SecondaryKey = {}, .Disabled = false}});
    manager->SetTestMode(false);
    manager->InitNewGridData(Grid(nlohmann::json::array({Pack("VungleClips", {{"amount", 4}})})), GridOrigin::Cached);
    manager->StartLoadingVideoClip();
    // The provider is already active, so the factory is not called a second time.
    manager->StartLoadingVideoClip();   // already active: nothing new asked
    EXPECT_EQ(AppIds, std::vector<std::string>{"app-7"});

    Ad->BecomePlayable();
    // Becoming playable announces the clip with its amount as a string.
    EXPECT_EQ(ready, std::vector<std::string>{"4"});
    // Completed is true, so this play ends with the amount 4.
    EXPECT_TRUE(manager->PlayVideoClip());
    Ad->Completed = false;
    // The ad stays playable after a play, so a second play is accepted; this time it is not
    // watched to the end and ends with 0.
    EXPECT_TRUE(manager->PlayVideoClip());
    EXPECT_EQ(ends.values, (std::vector<std::pair<std::string, std::int32_t>>{{"VungleClips", 4}, {"VungleClips", 0}}));
    ASSERT_EQ(Ad->Plays.size(), 2u);
    // The play is marked as rewarded and carries the user id "uid-1".
    EXPECT_TRUE(Ad->Plays[0].Incentivized);
    EXPECT_EQ(Ad->Plays[0].UserId, "uid-1");
}

TEST_F(VideoClipTest, PlayThatCannotStartEndsUnwatched)
{
    auto manager = MakeManager();
    Ends ends;
    manager->OnVideoClipCompletion.connect(std::ref(ends));
    manager->SetProvidersData({{.ProviderId = "VungleClips", .PrimaryKey = "app-7", .SecondaryKey = {}, .Disabled = false}});
    // In test mode the network is asked with the clip's test app id, not "app-7".
    manager->SetTestMode(true);
    manager->InitNewGridData(Grid(nlohmann::json::array({Pack("VungleClips", {{"amount", 4}})})), GridOrigin::Cached);
    manager->StartLoadingVideoClip();
    EXPECT_EQ(AppIds, std::vector<std::string>{std::string(VungleVideoClip::TestAppId)});

    // The play is accepted although no ad is playable; it ends at once, unwatched, with 0, and the
    // ad is never asked to play.
    EXPECT_TRUE(manager->PlayVideoClip());   // no playable ad
    EXPECT_TRUE(Ad->Plays.empty());
    EXPECT_EQ(ends.values, (std::vector<std::pair<std::string, std::int32_t>>{{"VungleClips", 0}}));
}

TEST_F(VideoClipTest, Provider_AvailabilityAndShowing)
{
    auto provider = MakeProvider(false);
    Ends ends;
    std::vector<std::string> ready;
    provider->VideoClipCompletion.connect(std::ref(ends));
    provider->VideoClipAvailable.connect([&](const std::string& amount) { ready.push_back(amount); });
    provider->VideoClipManager()->InitNewGridData(Grid(nlohmann::json::array({Pack("VungleClips", {{"amount", 5}})})), GridOrigin::Cached);
    provider->StartLoadingVideoClip();

    // No clip is ready, so no page is shown and nothing ends.
    provider->StartShowingVideoClip();   // nothing ready: nothing happens
    EXPECT_EQ(PagesShown, 0);
    Ad->BecomePlayable();
    EXPECT_TRUE(provider->IsVideoClipAvailable());
    provider->StartShowingVideoClip();
    // Showing takes the clip, so it is no longer offered until another one is ready.
    EXPECT_FALSE(provider->IsVideoClipAvailable());
    EXPECT_EQ(PagesShown, 1);
    EXPECT_FALSE(ShownWithDebug);
    EXPECT_EQ(ready, std::vector<std::string>{"5"});
    // The handler played the real clip to the end, crediting the grid's 5.
    EXPECT_EQ(ends.values, (std::vector<std::pair<std::string, std::int32_t>>{{"VungleClips", 5}}));
}

TEST_F(VideoClipTest, Provider_WithoutAppIdOffersNoNetworkClip)
{
    // Cleared after SetUp set it, so the provider has no app id to load with.
    Veltrix::Core::AppConfiguration::SetVungleClipsId("");
    auto provider = MakeProvider(false);
    provider->VideoClipManager()->InitNewGridData(Grid(nlohmann::json::array({Pack("VungleClips", {{"amount", 5}})})), GridOrigin::Cached);
    provider->StartLoadingVideoClip();
    // Without an app id the factory is never called, so no clip can become available.
    EXPECT_TRUE(AppIds.empty());
    EXPECT_FALSE(provider->IsVideoClipAvailable());
}

TEST_F(VideoClipTest, Provider_SimulatedClipInTestMode)
{
    auto provider = MakeProvider(true);
    Ends ends;
    provider->VideoClipCompletion.connect(std::ref(ends));
    provider->VideoClipManager()->InitNewGridData(Grid(nlohmann::json::array({Pack("VungleClips", {{"amount", 5}})})), GridOrigin::Cached);
    provider->StartLoadingVideoClip();

    // One millisecond short of the simulated clip's 3000 ms timer, so nothing is available yet.
    Clock->Advance(std::chrono::milliseconds(2999));
    EXPECT_FALSE(provider->IsVideoClipAvailable());
    Clock->Advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(provider->IsVideoClipAvailable());
    Ad->BecomePlayable();   // a real clip clears the simulated one
    provider->StartShowingVideoClip();
    // Only a real clip is ready, so the page is shown without the debug panel.
    EXPECT_FALSE(ShownWithDebug);

    Ad->BecomePlayable();
    provider->TestModeCallback(false);   // skipped: the next simulated clip is on its way
    Clock->Advance(std::chrono::milliseconds(3000));
    ASSERT_TRUE(provider->IsVideoClipAvailable());
    provider->StartShowingVideoClip();   // both ready: the debug panel
    EXPECT_TRUE(ShownWithDebug);
    // Watching the simulated clip ends with 3, the simulated amount, not the grid's 5.
    provider->TestModeCallback(true);
    EXPECT_EQ(ends.values.back(), (std::pair<std::string, std::int32_t>{"VungleClips", 3}));
}

TEST_F(VideoClipTest, Provider_NoSimulatedClipOutsideDevelopmentBuilds)
{
    // Debug mode is on, but simulated clips are not allowed, so the timer never offers one.
    auto provider = MakeProvider(true, /*simulatedAllowed=*/false);
    provider->StartLoadingVideoClip();
    Clock->Advance(std::chrono::seconds(10));
    EXPECT_FALSE(provider->IsVideoClipAvailable());
}

TEST_F(VideoClipTest, Provider_ReportsFromOtherThreadsReachTheFlagsOnTheUiThreadInOrder)
{
    auto provider = MakeProvider(true);
    std::vector<std::string> seen;
    provider->VideoClipAvailable.connect([&](const std::string& amount) {
        EXPECT_TRUE(Runtime::IsUiThread());
        seen.push_back("ready " + amount);
    });
    provider->VideoClipCompletion.connect([&](const std::string&, std::int32_t amount) {
        EXPECT_TRUE(Runtime::IsUiThread());
        seen.push_back("end " + std::to_string(amount));
    });
    provider->VideoClipManager()->InitNewGridData(Grid(nlohmann::json::array({Pack("VungleClips", {{"amount", 5}})})), GridOrigin::Cached);
    provider->StartLoadingVideoClip();

    // The simulated timer, the ad becoming playable and a whole play all happen off the UI thread;
    // join waits for them before anything is checked.
    std::thread([&] {
        Clock->Advance(std::chrono::milliseconds(3000));   // the simulated clip's timer
        Ad->BecomePlayable();
        Ad->PlayAd({});
    }).join();
    EXPECT_FALSE(provider->IsVideoClipAvailable());   // nothing touched off the UI thread
    // The reports were posted to the UI thread and run here in the order they were made: the
    // simulated clip (3), the real clip (5), then the real play's end.
    Runtime::RunPendingUiActions();
    EXPECT_EQ(seen, (std::vector<std::string>{"ready 3", "ready 5", "end 5"}));
    // After the end is handled a clip is still offered, so a play's end does not clear every ready
    // clip.
    EXPECT_TRUE(provider->IsVideoClipAvailable());
}

TEST(VideoClipAmountTest, EndsReadTheAmountSafelyWhileTheGridArrivesOnAnotherThread)
{
    // The grid is read on the grid manager's thread while a play ends on the UI thread;
    // the thread sanitizer sees any unguarded access here.
    VungleVideoClip clip([](const std::string&) { return nullptr; });
    std::vector<std::int32_t> ends;
    clip.OnVideoClipEnd.connect([&](const std::string&, std::int32_t amount) { ends.push_back(amount); });
    std::thread grid([&] { clip.Init(Grid(nlohmann::json::array({Pack("VungleClips", {{"amount", 4}})})), GridOrigin::Downloaded); });
    // These ends race with the grid being read, so each may see the amount before (0) or after (4)
    // the grid.
    for (int i = 0; i < 200; ++i)
        clip.SendVideoClipEndEvent(true);
    grid.join();
    // Once the grid thread has joined, the end must see the new amount 4.
    clip.SendVideoClipEndEvent(true);
    for (const auto amount : ends)
        EXPECT_TRUE(amount == 0 || amount == 4) << amount;
    EXPECT_EQ(ends.back(), 4);
}

TEST(VideoClipReplyTest, AcceptsOnlyAWholeClip)
{
    // A whole reply: non-empty string id, https video URL and a positive numeric length, which may
    // be fractional.
    const auto clip = Veltrix::Ads::VideoClips::VideoClipReply::Parse(
        R"({"id": "clip-1", "video": "https://127.0.0.1/c.mp4", "length": 2.5})");
    ASSERT_TRUE(clip.has_value());
    EXPECT_EQ(clip->Id, "clip-1");
    EXPECT_EQ(clip->VideoUrl, "https://127.0.0.1/c.mp4");
    EXPECT_EQ(clip->LengthSeconds, 2.5);

    // Refused in turn: a reply with an error object, an empty id, a file URL, a zero length, a
    // length of 601, a length given as a string, a numeric id, a JSON array and truncated JSON.
    for (const char* refused : {
             R"({"error": {"code": "42"}, "id": "a", "video": "https://h/c.mp4", "length": 1})",
             R"({"id": "", "video": "https://h/c.mp4", "length": 1})",
             R"({"id": "a", "video": "file:///etc/passwd", "length": 1})",
             R"({"id": "a", "video": "https://h/c.mp4", "length": 0})",
             R"({"id": "a", "video": "https://h/c.mp4", "length": 601})",
             R"({"id": "a", "video": "https://h/c.mp4", "length": "2"})",
             R"({"id": 1, "video": "https://h/c.mp4", "length": 1})",
             R"(["id"])",
             R"({"id": "a", "video": "https://h/c.mp4", "length": 1)",
         })
        EXPECT_FALSE(Veltrix::Ads::VideoClips::VideoClipReply::Parse(refused).has_value()) << refused;
}

TEST_F(VideoClipTest, Provider_WithoutAClipPageTheClipStaysOffered)
{
    auto provider = MakeProvider(false);
    // Removing the page handler leaves the provider nothing to show the clip on.
    provider->SetShowPageHandler(nullptr);
    provider->VideoClipManager()->InitNewGridData(Grid(nlohmann::json::array({Pack("VungleClips", {{"amount", 5}})})), GridOrigin::Cached);
    provider->StartLoadingVideoClip();
    Ad->BecomePlayable();
    provider->StartShowingVideoClip();
    // The show attempt neither takes the clip nor plays the ad, so the clip stays offered.
    EXPECT_TRUE(provider->IsVideoClipAvailable());
    EXPECT_TRUE(Ad->Plays.empty());
}
