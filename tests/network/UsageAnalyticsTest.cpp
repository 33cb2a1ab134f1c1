// Hit builders' checks and the usage-analytics tracker over a recording measurement client.

#include "NetworkTestSupport.h"

#include "network/Analytics/Google/GoogleAnalyticsTracker.h"
#include "network/Analytics/Google/HitBuilders.h"
#include "network/Promo/Grid/GridManager.h"
#include "runtime/Exceptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <vector>

using namespace Veltrix::Gleamnet::Analytics::Google;
using Builders = HitBuilders;

namespace {

// A measurement client that records what it was given.
class RecordingMeasurementClient final : public IMeasurementClient {
public:
    // Each setter stores its value under a fixed key through Set, so tests read values such as
    // Properties.at("appId"). A repeated call overwrites the earlier value.
    void SetAppId(const std::string& value) override { Set("appId", value); }
    void SetAppName(const std::string& value) override { Set("appName", value); }
    void SetAppVersion(const std::string& value) override { Set("appVersion", value); }
    void SetUserId(const std::string& value) override { Set("userId", value); }
    void SetScreenName(const std::string& value) override { Set("screen", value); }
    // Each hit is appended under the mutex in the order sent, so Hits[0] is the first hit the
    // tracker produced.
    void Send(const HitParameters& parameters) override
    {
        std::lock_guard lock(Mutex);
        Hits.push_back(parameters);
    }
    // Dispatch only counts calls, which lets a test check that an uninitialised tracker never
    // flushes.
    void Dispatch() override { ++Dispatches; }

    // Set and Send take this mutex around their writes to Properties and Hits.
    std::mutex Mutex;
    std::map<std::string, std::string> Properties;
    std::vector<HitParameters> Hits;
    int Dispatches = 0;

private:
    void Set(const std::string& name, const std::string& value)
    {
        std::lock_guard lock(Mutex);
        Properties[name] = value;
    }
};

// Each dimension and metric gets its own index from 1 to 8, so a hit's cdN key shows which value
// it carries. In the first-load event, cd1 is the devel-build dimension, cd2 sampled, cd3 split
// index and cd4 experiment.
class FixedHitParams final : public AbstractHitParams {
public:
    int DevelBuildDimension() const override { return 1; }
    int SampledDimension() const override { return 2; }
    int SplitIndexDimension() const override { return 3; }
    int ExperimentDimension() const override { return 4; }
    int AdTypeDimension() const override { return 5; }
    int AdImpressionsMetric() const override { return 6; }
    int AdClicksMetric() const override { return 7; }
    int NetworkStateDimension() const override { return 8; }
};

// This is one row of the validation table: a label for failure output, a call expected to throw
// Runtime::ArgumentException, and a substring its message must contain.
struct RefusedHit {
    const char* name;
    std::function<void()> build;
    std::string message;
};

} // namespace

// Each builder writes its hit type under "t" and its arguments under short keys. Numbers become
// decimal strings, and true becomes "1".
TEST(HitBuilders, BuildersSetTheirTypeAndFields)
{
    EXPECT_EQ(Builders::EventBuilder("Specials", "Grid", "First load", 5).Params(),
              (std::map<std::string, std::string>{{"t", "event"}, {"ec", "Specials"}, {"ea", "Grid"}, {"el", "First load"}, {"ev", "5"}}));
    EXPECT_EQ(Builders::ExceptionBuilder("boom", true).Params(),
              (std::map<std::string, std::string>{{"t", "exception"}, {"exd", "boom"}, {"exf", "1"}}));
    EXPECT_EQ(Builders::TimingBuilder("load", "grid", 250, "cold").Params(),
              (std::map<std::string, std::string>{{"t", "timing"}, {"utc", "load"}, {"utv", "grid"}, {"utt", "250"}, {"utl", "cold"}}));
    EXPECT_EQ(Builders::SocialBuilder("net", "like", "x").Params().at("t"), "social");

    Builders::ScreenViewBuilder screen;
    // The setters chain by returning the builder. Dimension 200 is the top of the accepted 1–200
    // range.
    screen.SetNewSession().SetNonInteractionHit(true).SetCustomDimension(200, std::string_view("last")).SetCustomMetric(1, 7);
    screen.Set("cd200", "again");   // the last value per name is kept
    // Product fields are, in order: id, category, name, position, price, currency and quantity.
    // Products are numbered from 1 in the order added, giving the pr1 and pr2 keys.
    screen.AddProduct({"p1", "food", "Apple", 3, 0.5, "EUR", 2}).AddProduct({"p2", "", "", 0, 1, "", 1});
    screen.SetProductAction({"purchase", "T-1"});
    const auto& p = screen.Params();
    EXPECT_EQ(p.at("t"), "screenview");
    EXPECT_EQ(p.at("sc"), "start");
    EXPECT_EQ(p.at("ni"), "1");
    EXPECT_EQ(p.at("cd200"), "again");
    EXPECT_EQ(p.at("cm1"), "7");
    EXPECT_EQ(p.at("pr1id"), "p1");
    EXPECT_EQ(p.at("pr1nm"), "Apple");
    EXPECT_EQ(p.at("pr1pr"), "0.5");
    EXPECT_EQ(p.at("pr1qt"), "2");
    EXPECT_EQ(p.at("pr1ps"), "3");
    EXPECT_EQ(p.at("pr2id"), "p2");
    // An empty product field produces no key at all, so pr2ca is absent rather than empty.
    EXPECT_FALSE(p.contains("pr2ca"));
    // Currency goes to the single hit-wide key cu rather than a per-product key. It stays EUR even
    // though the second product's currency is empty.
    EXPECT_EQ(p.at("cu"), "EUR");
    EXPECT_EQ(p.at("pa"), "purchase");
    EXPECT_EQ(p.at("ti"), "T-1");
}

TEST(HitBuilders, ValidationTable)
{
    // This value is one byte over the 150-byte timing-category limit. The expected message quotes
    // the whole value and its size.
    const std::string long151(151, 'c');
    // Limits count bytes, not characters. The social-network case is 49 ASCII letters plus a
    // two-byte sequence, which makes 51 bytes and exceeds the 50-byte limit.
    const std::vector<RefusedHit> cases{
        {"empty name", [] { Builders::ScreenViewBuilder().Set("", "v"); }, "paramName must not be null"},
        {"empty value", [] { Builders::ScreenViewBuilder().Set("n", ""); }, "paramValue must not be null"},
        {"dimension 0", [] { Builders::ScreenViewBuilder().SetCustomDimension(0, std::string_view("v")); }, "Index must be between 1 to 200, inclusive"},
        {"dimension 201", [] { Builders::ScreenViewBuilder().SetCustomDimension(201, std::string_view("v")); }, "Index must be between 1 to 200, inclusive"},
        {"metric 201", [] { Builders::ScreenViewBuilder().SetCustomMetric(201, 1); }, "Index must be between 1 to 200, inclusive"},
        {"no action", [] { Builders::ScreenViewBuilder().SetProductAction({"", "T"}); }, "action.Action must not be null"},
        {"201 products",
         [] {
             // The loop makes 201 additions, one past the 200-product cap, so the throw comes from
             // the last AddProduct.
             Builders::ScreenViewBuilder builder;
             for (int i = 0; i < 201; ++i)
                 builder.AddProduct({"p", "", "", 0, 1, "", 1});
         },
         "Max 200 products allowed"},
        {"timing category 151", [&] { Builders::TimingBuilder(long151, "v", 1); }, "category must be max 150 bytes, got " + long151 + " with size 151 B"},
        {"timing variable 501", [] { Builders::TimingBuilder("c", std::string(501, 'v'), 1); }, "variable must be max 500 bytes"},
        {"timing label 501", [] { Builders::TimingBuilder("c", "v", 1, std::string(501, 'l')); }, "label must be max 500 bytes"},
        {"social network 51 bytes in 50 letters", [] { Builders::SocialBuilder(std::string(49, 'n') + "\xc3\xa9", "a"); }, "with size 51 B"},
        {"social action 51", [] { Builders::SocialBuilder("n", std::string(51, 'a')); }, "action must be max 50 bytes"},
        {"social target 2049", [] { Builders::SocialBuilder("n", "a", std::string(2049, 't')); }, "target must be max 2048 bytes"},
    };
    // A case that returns normally is reported as accepted. Any other exception type escapes the
    // catch and fails the test.
    for (const RefusedHit& c : cases) {
        try {
            c.build();
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const Runtime::ArgumentException& e) {
            // Matching a substring means each row only needs the distinctive part of the message.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
        }
    }
    // The limits themselves are accepted.
    EXPECT_NO_THROW(Builders::TimingBuilder(std::string(150, 'c'), std::string(500, 'v'), 1, std::string(500, 'l')));
    // Exactly 50, 50 and 2048 bytes pass, which shows each social limit is inclusive.
    EXPECT_NO_THROW(Builders::SocialBuilder(std::string(50, 'n'), std::string(50, 'a'), std::string(2048, 't')));
}

// The grid manager and tracker share the same app data. The tracker reacts to grid data applied
// after SetGridManager. Init is left to each test, so a test can run the tracker uninitialised.
class UsageTrackerTest : public NetworkTests::NetworkTest {
protected:
    void SetUp() override
    {
        NetworkTest::SetUp();
        Grid = std::make_shared<Veltrix::Gleamnet::Promo::Grid::GridManager>();
        Grid->SetAppData(MakeAppData());
        Tracker = std::make_shared<GoogleAnalyticsTracker>();
        Tracker->SetAppData(MakeAppData());
        Tracker->SetGridManager(Grid);
        Tracker->SetMeasurementClient(Client);
    }

    std::shared_ptr<Veltrix::Gleamnet::Promo::Grid::GridManager> Grid;
    std::shared_ptr<GoogleAnalyticsTracker> Tracker;
    // The client is built by the member initializer before SetUp runs, so SetUp can hand it to the
    // tracker.
    std::shared_ptr<RecordingMeasurementClient> Client = std::make_shared<RecordingMeasurementClient>();
};

// Without Init, grid data asking for trackAll is ignored: IsTrackAll stays false, and SendHit and
// Dispatch never reach the client.
TEST_F(UsageTrackerTest, Uninitialised_SendsNothing)
{
    ASSERT_TRUE(Grid->ApplyNewGridData(std::string(R"({"ga":{"trackAll":true}})")));
    Tracker->SendHit({{"t", "screenview"}});
    Tracker->Dispatch();
    EXPECT_FALSE(Tracker->IsTrackAll());
    EXPECT_TRUE(Client->Hits.empty());
    EXPECT_EQ(Client->Dispatches, 0);
    // Init throws when no hit params were set.
    EXPECT_THROW(Tracker->Init(), Runtime::ArgumentException);   // no hit params
}

TEST_F(UsageTrackerTest, FirstGridLoadOnce_ThenOneEventPerNewExperiment)
{
    // Hit params must be set before Init, otherwise Init throws as in the previous test.
    Tracker->SetHitParams(std::make_shared<FixedHitParams>());
    Tracker->Init();
    // Init passes the app data's id and user id to the client.
    EXPECT_EQ(Client->Properties.at("appId"), "vxwinmimblet");
    EXPECT_EQ(Client->Properties.at("userId"), "uid-1");

    // The first grid load sends one "First load" event. It carries cd1 "0", cd2 "1" from sampled
    // true, cd3 "7" and cd4 "e1", and the screen is set to "_Init_".
    ASSERT_TRUE(Grid->ApplyNewGridData(std::string(R"({"ga":{"trackAll":true,"sampled":true,"splitIndex":"7","experimentId":"e1"}})")));
    ASSERT_EQ(Client->Hits.size(), 1u);
    EXPECT_EQ(Client->Hits[0], (std::map<std::string, std::string>{
                                   {"t", "event"}, {"ec", "Specials"}, {"ea", "Grid"}, {"el", "First load"}, {"cd1", "0"}, {"cd2", "1"}, {"cd3", "7"}, {"cd4", "e1"}}));
    EXPECT_EQ(Client->Properties.at("screen"), "_Init_");

    // Reapplying experiment e1 sends nothing and the first load is not repeated. The new
    // experiment e2 adds one "AB test" event, making two hits.
    ASSERT_TRUE(Grid->ApplyNewGridData(std::string(R"({"ga":{"trackAll":true,"experimentId":"e1"}})")));
    ASSERT_TRUE(Grid->ApplyNewGridData(std::string(R"({"ga":{"trackAll":true,"experimentId":"e2"}})")));
    ASSERT_EQ(Client->Hits.size(), 2u);
    EXPECT_EQ(Client->Hits[1].at("el"), "AB test");
    EXPECT_EQ(Client->Hits[1].at("cd4"), "e2");

    // Tracking switched off: a new experiment is remembered but not reported.
    ASSERT_TRUE(Grid->ApplyNewGridData(std::string(R"({"ga":{"trackAll":false,"experimentId":"e3"}})")));
    EXPECT_EQ(Client->Hits.size(), 2u);
    // The last experiment is stored under GA.experimentId.last whether or not it was reported, so
    // later changes are judged against e3.
    EXPECT_EQ((Veltrix::WinUtils::Storage::IsolatedStorageProperty<std::string>("GA.experimentId.last", "").Value()), "e3");
}
