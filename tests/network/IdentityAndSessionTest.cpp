/*
 * Checks the application's identity data and its eventing session against a temporary store, a
 * manifest and a test clock supplied by the NetworkTest fixture. In these tests, reopening the
 * store with OpenStore and then building a new object stands for a later start of the app. The
 * identity tests cover first start and update detection, platform and user agent strings, server
 * addresses and a manifest with no title. The session tests record everything the session reports
 * through a tracker subclass and a slot on OnNewSession, then compare it with the expected pauses,
 * ids and elapsed times.
 */
#include "NetworkTestSupport.h"

#include "network/Analytics/BigQuery/BigQueryTracker.h"
#include "network/Data/EventingAppSession.h"

#include <vector>

using namespace std::chrono_literals;
using Veltrix::Gleamnet::Data::EventingAppSession;
using Veltrix::Gleamnet::Data::UserData;

namespace {

class IdentityTest : public NetworkTests::NetworkTest {};

TEST_F(IdentityTest, Init_FirstStartThenSameVersionThenUpdate)
{
    // Given a fresh install, When the app starts three times with versions a, a, b
    auto first = MakeAppData();
    // On a fresh install the first start also counts as an update, so both flags are true.
    EXPECT_TRUE(first->IsFirstStart());
    EXPECT_TRUE(first->IsUpdateState());
    EXPECT_EQ(first->ApplicationVersion(), "1.2.3.4");
    EXPECT_EQ(first->ApplicationName(), "Mimblet");

    OpenStore();
    auto same = MakeAppData();
    EXPECT_FALSE(same->IsFirstStart());
    EXPECT_FALSE(same->IsUpdateState());

    WriteManifest("1.3");
    OpenStore();
    auto updated = MakeAppData();
    EXPECT_FALSE(updated->IsFirstStart());
    EXPECT_TRUE(updated->IsUpdateState());
    EXPECT_EQ(updated->ApplicationVersion(), "1.3.0.0");
}

TEST_F(IdentityTest, PlatformUserAgentAndBases)
{
    // ServerUrl takes its value from this environment variable, while the fallback address stays
    // empty.
    Environment.Set("MIMBLET_SERVER_URL", "http://127.0.0.1:1");
    EXPECT_EQ(MakeAppData()->Platform(), "Windows");
    auto devel = MakeAppData(true);
    EXPECT_EQ(devel->Platform(), "Windows-devel");
    EXPECT_EQ(devel->UserAgent(), "vxwinmimblet/1.2.3.4");
    EXPECT_EQ(devel->ServerUrl(), "http://127.0.0.1:1");
    EXPECT_EQ(devel->ServerFallbackUrl(), "");   // not configured: no server

    Veltrix::Gleamnet::Data::AppData noId;
    // A default AppData that was never given settings has nothing before the slash and reports
    // version 1.0.0.0.
    EXPECT_EQ(noId.UserAgent(), "/1.0.0.0");
}

TEST_F(IdentityTest, ManifestWithoutTitle_FailsOnTitle)
{
    // An empty title must make construction throw an ArgumentException naming "Title"; if it
    // returns normally, FAIL ends the test.
    WriteManifest("1.0.0.0", "");
    try {
        MakeAppData();
        FAIL() << "no exception";
    } catch (const Runtime::ArgumentException& e) {
        EXPECT_EQ(e.ParamName(), "Title");
    }
}

TEST_F(IdentityTest, UserData_AgeGateIsStored)
{
    // After the store is reopened, the age-gate flag still reads true, so it was written to
    // storage rather than kept only in memory.
    UserData().SetIsPassedAgeGate(true);
    OpenStore();
    EXPECT_TRUE(UserData().IsPassedAgeGate());
}

// Records what the session reports.
class RecordingTracker final : public Veltrix::Gleamnet::Analytics::BigQuery::BigQueryTracker {
public:
    // The defaulted operator== compares all four fields, so the tests can compare whole vectors of
    // events at once.
    struct Event {
        std::string Group, Id;
        int32_t SessionId;
        std::optional<int32_t> Elapsed;
        bool operator==(const Event&) const = default;
    };
    // Only the group, id, session id and elapsed time are kept and the other arguments are
    // ignored; every event the session sends must be forced active.
    void AddEvent(const std::string& groupId, const std::string& eventId, std::int32_t sessionId,
                  std::optional<std::int32_t> elapsedTime, const std::string&, const std::string&,
                  std::optional<std::int64_t>, std::optional<std::int64_t>, const std::string&, const std::string&,
                  bool forceActive) override
    {
        EXPECT_TRUE(forceActive);
        Events.push_back({groupId, eventId, sessionId, elapsedTime});
    }
    // Counts every send and returns true, so the session always sees a successful send.
    bool SendEventsToBackend(bool, bool) override { return ++Sends > 0; }

    std::vector<Event> Events;
    int Sends = 0;
};

class SessionTest : public NetworkTests::NetworkTest {
protected:
    std::shared_ptr<EventingAppSession> StartSession()
    {
        // The tracker and the OnNewSession slot are attached before Init, so anything reported
        // during Init is also recorded.
        auto session = std::make_shared<EventingAppSession>();
        session->SetBqTracker(Tracker);
        session->OnNewSession.connect([this](auto previous, auto pause, int32_t id) { Fired.push_back({previous, pause, id}); });
        session->Init();
        return session;
    }

    struct Fire {
        std::chrono::milliseconds Previous, Pause;
        int32_t Id;
        bool operator==(const Fire&) const = default;
    };
    std::shared_ptr<RecordingTracker> Tracker = std::make_shared<RecordingTracker>();
    std::vector<Fire> Fired;
};

TEST_F(SessionTest, FirstRun_CountsAsNewSessionWithoutEvent)
{
    auto session = StartSession();
    EXPECT_TRUE(session->IsFirstStart());
    EXPECT_TRUE(session->IsFirstSession());
    // A first run records one new-session event for session 0 with elapsed time 0, yet
    // OnNewSession does not fire.
    EXPECT_EQ(Tracker->Events, (std::vector<RecordingTracker::Event>{{"session", "new-session", 0, 0}}));
    EXPECT_TRUE(Fired.empty());
}

TEST_F(SessionTest, PauseOfExactlyThreeMinutesContinues_OneMsMoreStartsNewSession)
{
    auto session = StartSession();
    Clock->Advance(10s);
    session->OnAppPause();
    Clock->Advance(3min);
    session->OnAppResume();
    EXPECT_EQ(session->SessionId(), 0);

    session->OnAppPause();
    Clock->Advance(3min + 1ms);
    session->OnAppResume();
    EXPECT_EQ(session->SessionId(), 1);
    EXPECT_FALSE(session->IsFirstStart());
    // The session ran from start to the second pause: 10 s + 3 min.
    EXPECT_EQ(Fired, (std::vector<Fire>{{10s + 3min, 3min + 1ms, 1}}));
    // 10 s plus 3 min is 190 s, which the tracker receives as 190000 ms of elapsed time for
    // session 1.
    EXPECT_EQ(Tracker->Events.back(), (RecordingTracker::Event{"session", "new-session", 1, 190000}));

    // Stored: the next run continues the count.
    OpenStore();
    Clock->Advance(5min);
    // The stored count was 1, so the next start after reopening the store begins session 2.
    auto next = StartSession();
    EXPECT_EQ(next->SessionId(), 2);
    EXPECT_FALSE(next->IsFirstStart());
}

TEST_F(SessionTest, ClockSetBack_NoNewSession)
{
    auto session = StartSession();
    session->OnAppPause();
    // Moving the wall clock back one hour during a pause must not count as a long pause, so no new
    // session starts.
    Clock->SetWallTime(Clock->WallTime() - 1h);
    session->OnAppResume();
    EXPECT_EQ(session->SessionId(), 0);
    EXPECT_TRUE(Fired.empty());
}

TEST_F(SessionTest, FirstInstallGridTwice_ReportsFirstRunOnce)
{
    auto session = StartSession();
    const nlohmann::json grid = {{"firstInstall", true}};
    session->OnGridLoad(grid);
    // Loading the same first-install grid a second time must neither record another first-run
    // event nor send again; the test expects one of each.
    session->OnGridLoad(grid);
    EXPECT_EQ(session->IsFirstInstall(), true);
    const auto firstRuns = std::count_if(Tracker->Events.begin(), Tracker->Events.end(),
                                         [](const auto& e) { return e.Id == "first-run"; });
    EXPECT_EQ(firstRuns, 1);
    EXPECT_EQ(Tracker->Sends, 1);
}

} // namespace
