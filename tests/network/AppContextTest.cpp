/*
 * Tests the application context that the framework builds at start-up: which process-wide tracker
 * and push manager it installs, how it fills the app identity and the age-gate flag from settings
 * and storage, how its set-up wires the services to one another, and in what order its lifecycle
 * hooks reach the grid check, the tracker and the push manager. A fake back end answers the grid
 * and event uploads, and the fixture points the service settings at it. The fixture also clears
 * every process-wide instance and setting again in TearDown. CallLog gathers what the logged
 * tracker and push manager report. RunHook marks the log, runs one hook, waits for the thread pool
 * and reads the entries back.
 */
#include "NetworkTestSupport.h"

#include "Parlora/Veltrix/XAML/AgeGateControl.h"
#include "ads/VideoClipProvider.h"
#include "appframework/AppContext.h"
#include "network/Analytics/BigQuery/BigQueryTracker.h"
#include "network/Data/EventingAppSession.h"
#include "network/Parlora/Events/WinRTEventTracker.h"
#include "network/Parlora/Events/WinRTPushNotificationManager.h"
#include "network/Promo/Grid/GridDataCacheHelper.h"
#include "network/Promo/Grid/GridManager.h"
#include "network/Promo/GridHtml/GridHtmlManager.h"
#include "network/Promo/News/NewsManager.h"
#include "platform/Core/AppConfiguration.h"
#include "platform/Core/ServiceSettings.h"
#include "platform/Parlora/Events/DummyEventTracker.h"
#include "platform/Parlora/Events/DummyPushNotificationManager.h"
#include "platform/Parlora/Events/EventTracker.h"
#include "platform/Parlora/Events/PushNotificationManager.h"
#include "platform/Parlora/ParloraApplicationSettings.h"
#include "platform/Parlora/ParloraSettings.h"
#include "runtime/Exceptions.h"
#include "runtime/threading/ThreadPool.h"
#include "tests/support/ClipProviderGrid.h"
#include "tests/support/FakeBackEnd.h"
#include "tests/support/RecordingEventTracker.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

using namespace std::chrono_literals;
using TestSupport::FakeBackEnd;
using TestSupport::FakeReply;
using Veltrix::Core::AppConfiguration;
using Veltrix::Core::AppContext;
using Veltrix::Parlora::Events::EventTracker;
using Veltrix::Parlora::Events::PushNotificationManager;

namespace {

using NetworkTests::EventsPath;
using NetworkTests::GridPath;

// What the hooks reached, in order. Each entry made while the grid check of the hook
// under test has already run (a request in flight or answered) is preceded by "grid".
class CallLog {
public:
    // The grid comes through a function rather than a pointer because the log is built with the
    // fixture, before any context exists, and the context can be reset later; the fixture's lambda
    // returns null while there is no context.
    CallLog(FakeBackEnd& server, std::function<std::shared_ptr<Veltrix::Gleamnet::Promo::Grid::GridManager>()> grid)
        : m_server(server), m_grid(std::move(grid))
    {
    }

    // Starts a hook: grid requests made before now no longer count.
    void Mark()
    {
        // Every member is read and written under the mutex, so the entries stay consistent
        // whichever thread a logged call runs on.
        std::lock_guard lock(m_mutex);
        // Only requests made after this count as a grid check: with 2 requests made during set-up,
        // m_requestsAtMark is 2, and a third request shows a check that the hook started.
        m_requestsAtMark = m_server.RequestCount();
        m_gridNoted = false;
        m_entries.clear();
    }
    void Add(const std::string& entry)
    {
        // NoteGrid runs before the entry is appended, so a grid check already under way is listed
        // ahead of the call being logged, as in "grid", "tracker.OnAppStart".
        NoteGrid();
        std::lock_guard lock(m_mutex);
        m_entries.push_back(entry);
    }
    // A grid check that started since Mark is added once. The request is recorded by the
    // server before it is answered, and the reloading flag is set before it is sent, so
    // one of the two shows a check that ran.
    void NoteGrid()
    {
        // The grid manager is fetched and asked outside the lock, so IsGridReloading is never
        // called while the log's mutex is held.
        const auto grid = m_grid();
        const bool reloading = grid && grid->IsGridReloading();
        std::lock_guard lock(m_mutex);
        // At most one "grid" entry per Mark: nothing is added if it was already noted, or if the
        // grid is not reloading and the request count has not grown since Mark.
        if (m_gridNoted || !(reloading || m_server.RequestCount() > m_requestsAtMark))
            return;
        m_gridNoted = true;
        m_entries.push_back("grid");
    }
    std::vector<std::string> Entries() const
    {
        std::lock_guard lock(m_mutex);
        return m_entries;
    }

private:
    FakeBackEnd& m_server;
    std::function<std::shared_ptr<Veltrix::Gleamnet::Promo::Grid::GridManager>()> m_grid;
    mutable std::mutex m_mutex;
    size_t m_requestsAtMark = 0;
    bool m_gridNoted = false;
    std::vector<std::string> m_entries;
};

// A push manager that only logs its lifecycle calls and keeps what Init saw, so the set-up test
// can check which context it got and the session's state at that moment.
class LoggedPushManager final : public Veltrix::Parlora::Events::IPushNotificationManager {
public:
    explicit LoggedPushManager(CallLog& log) : m_log(log) {}

    bool IsRewardPushPending() override { return false; }
    void RewardPushFulfilled() override {}

    void Init(AppContext& context) override
    {
        InitContext = &context;
        // This is true only when the context already has a session that reports a first start, so
        // the set-up test's expected false shows that Init ran before the session was initialised.
        SessionInitialisedAtInit = context.AppSession() && context.AppSession()->IsFirstStart();
        m_log.Add("push.Init");
    }
    void OnAppStart() override { m_log.Add("push.OnAppStart"); }
    void OnAppResume() override { m_log.Add("push.OnAppResume"); }
    void OnAppSuspend() override { m_log.Add("push.OnAppSuspend"); }
    void OnNetworkAvailable() override { m_log.Add("push.OnNetworkAvailable"); }

    AppContext* InitContext = nullptr;
    bool SessionInitialisedAtInit = false;

private:
    CallLog& m_log;
};

// A tracker that logs Init and the lifecycle hooks and drops every event; it keeps the session it
// is handed so that AppSession returns it.
class LoggedEventTracker final : public Veltrix::Parlora::Events::IEventTracker {
public:
    explicit LoggedEventTracker(CallLog& log) : m_log(log) {}

    std::shared_ptr<Veltrix::Gleamnet::Data::EventingAppSession> AppSession() const override { return m_session; }
    void SetAppSession(std::shared_ptr<Veltrix::Gleamnet::Data::EventingAppSession> session) override { m_session = session; }
    void Init(AppContext&) override { m_log.Add("tracker.Init"); }
    void OnAppStart() override { m_log.Add("tracker.OnAppStart"); }
    void OnAppResume() override { m_log.Add("tracker.OnAppResume"); }
    void OnAppSuspend() override { m_log.Add("tracker.OnAppSuspend"); }
    void AddCurrencyEvent(const std::string&, const std::string&, const std::string&, std::int32_t, std::int32_t) override {}
    void AddEvent(const std::string&, const std::string&, const std::string&, const std::string&, std::optional<std::int64_t>,
                  std::optional<std::int64_t>, const std::string&, const std::string&, bool) override
    {
    }
    void AddEvent(const std::string&, const std::string&, std::chrono::milliseconds, const std::string&, const std::string&,
                  std::optional<std::int64_t>, std::optional<std::int64_t>, const std::string&, const std::string&,
                  bool) override
    {
    }

private:
    CallLog& m_log;
    std::shared_ptr<Veltrix::Gleamnet::Data::EventingAppSession> m_session;
};

class AppContextTest : public NetworkTests::NetworkTest {
protected:
    void SetUp() override
    {
        NetworkTest::SetUp();
        // The back end's address and the event signature come from the environment; Reload at the
        // next step is what makes the service settings read them again.
        Environment.Set("MIMBLET_SERVER_URL", Server.BaseUrl());
        Environment.Set("MIMBLET_EVENT_SIGNATURE", "dev0signature-0123456789abcdef-0123456");
        Veltrix::Core::ServiceSettings::Reload();
        // Construction throws without an application id, so every test but the one about that case
        // starts with one set.
        AppConfiguration::SetApplicationId("vxwinmimblet");
        // The grid names "session" as an active event group, which is the group of the new-session
        // event the set-up test expects to be uploaded.
        Server.On("POST", GridPath).Reply(FakeReply(200, R"({"activeEventGroups":["session"]})", "application/json"));
        Server.On("POST", EventsPath).Reply(FakeReply(200));
    }
    void TearDown() override
    {
        // Let requests and queued storage finish before the folders go.
        EXPECT_TRUE(Runtime::ThreadPool::WaitForIdle(20s));
        Context.reset();
        TestSupport::ForgetClipProviderGrid();
        EventTracker::SetInstance(nullptr);
        PushNotificationManager::SetInstance(nullptr);
        EXPECT_TRUE(Runtime::ThreadPool::WaitForIdle(20s));
        AppConfiguration::SetApplicationId(std::nullopt);
        Veltrix::Parlora::ParloraSettings::SetBuildMode(std::nullopt);
        Environment.Restore();
        Veltrix::Core::ServiceSettings::Reload();
        NetworkTest::TearDown();
    }

    // The app's set-up as the framework runs it at the first load of the main page.
    void SetUpContext()
    {
        // Construction, ApplyProperties and InitObjects run in this order, as the framework runs
        // them; the wait lets grid loading and storage queued by set-up finish before a test
        // asserts anything.
        Context = std::make_shared<AppContext>();
        Context->ApplyProperties();
        Context->InitObjects();
        ASSERT_TRUE(Runtime::ThreadPool::WaitForIdle(20s));
    }

    // Runs one hook and returns what it reached once its requests were answered.
    std::vector<std::string> RunHook(void (AppContext::*hook)())
    {
        // Marking before the hook keeps requests made during set-up from counting as the hook's
        // grid check.
        Log.Mark();
        (Context.get()->*hook)();
        EXPECT_TRUE(Runtime::ThreadPool::WaitForIdle(20s));
        // Catches a grid check that was only seen after the hook's last logged call, such as a
        // request answered after push.OnNetworkAvailable.
        Log.NoteGrid();
        return Log.Entries();
    }

    FakeBackEnd Server;
    std::shared_ptr<AppContext> Context;
    // Declared after Server, which it refers to; the lambda reads Context each time it is called,
    // so it follows the context made by SetUpContext.
    CallLog Log{Server, [this] { return Context ? Context->GridManager() : nullptr; }};
};

TEST_F(AppContextTest, Construction_WithoutApplicationId_FailsAndKeepsTheDoNothingTracker)
{
    AppConfiguration::SetApplicationId(std::nullopt);
    try {
        AppContext context;
        FAIL() << "constructed without an application id";
    } catch (const Runtime::InvalidOperationException& e) {
        // The exception text is checked word for word.
        EXPECT_STREQ(e.what(), "Application ID is not set and cannot be used. Set the AppConfiguration.AppliactionId in app code first.");
    }
    // A failed construction leaves the do-nothing tracker installed.
    EXPECT_TRUE(std::dynamic_pointer_cast<Veltrix::Parlora::Events::DummyEventTracker>(EventTracker::Instance()));
}

TEST_F(AppContextTest, Construction_InstallsTheAppTrackerAndBuildsTheIdentity)
{
    // Given the do-nothing tracker: a report before set-up leaves no trace
    ASSERT_TRUE(std::dynamic_pointer_cast<Veltrix::Parlora::Events::DummyEventTracker>(EventTracker::Instance()));
    // An event reported to the do-nothing tracker before any context exists; the check for
    // bqevents.db below shows that it left nothing in local storage.
    EventTracker::Instance()->AddEvent("session", "early", {}, {}, std::nullopt, std::nullopt, {}, {}, true);
    // Build mode "Devel" leads to the platform "Windows-devel" checked below.
    Veltrix::Parlora::ParloraSettings::SetBuildMode("Devel");

    // When the context is made
    AppContext context;

    // Then the app's tracker is installed and the process-wide services are referenced
    EXPECT_EQ(EventTracker::Instance(), context.EventTracker());
    EXPECT_TRUE(std::dynamic_pointer_cast<Veltrix::Parlora::Events::WinRTEventTracker>(context.EventTracker()));
    EXPECT_EQ(context.PushNotificationManager(), PushNotificationManager::Instance());
    EXPECT_EQ(context.VideoClipProvider(), Veltrix::Core::VideoClipProvider::Instance());
    // And the identity carries the configured id, the build mode and the package version
    EXPECT_EQ(context.AppData()->Settings(), context.AppSettings());
    EXPECT_EQ(context.AppData()->ApplicationId(), "vxwinmimblet");
    EXPECT_EQ(context.AppData()->Platform(), "Windows-devel");
    EXPECT_EQ(context.AppData()->ApplicationVersion(), "1.2.3.4");
    EXPECT_FALSE(std::filesystem::exists(Runtime::StorageRoots::LocalFolder() / "bqevents.db"));
}

TEST_F(AppContextTest, Construction_InstallsThePushManagerOnlyWithARelayConfigured)
{
    {
        AppContext context;
        // With no push relay URL configured, the do-nothing push manager stays installed.
        EXPECT_TRUE(std::dynamic_pointer_cast<Veltrix::Parlora::Events::DummyPushNotificationManager>(PushNotificationManager::Instance()));
    }
    // The relay URL only has to be in place while the context is built; TearDown restores the
    // environment and reloads the settings.
    Environment.Set("MIMBLET_PUSH_RELAY_URL", Server.BaseUrl());
    Veltrix::Core::ServiceSettings::Reload();
    AppContext context;
    Environment.Unset("MIMBLET_PUSH_RELAY_URL");
    EXPECT_TRUE(std::dynamic_pointer_cast<Veltrix::Parlora::Events::WinRTPushNotificationManager>(PushNotificationManager::Instance()));
    EXPECT_EQ(context.PushNotificationManager(), PushNotificationManager::Instance());
}

TEST_F(AppContextTest, Construction_KeepsATrackerInstalledBefore)
{
    // A tracker installed before construction is kept, both by the context and as the process-wide
    // instance.
    auto recording = std::make_shared<Tests::RecordingEventTracker>();
    EventTracker::SetInstance(recording);
    AppContext context;
    EXPECT_EQ(context.EventTracker(), recording);
    EXPECT_EQ(EventTracker::Instance(), recording);
}

TEST_F(AppContextTest, Construction_AgeGateFlagOnlyForAStoredPass)
{
    // Each case pairs a stored age-gate result with the expected flag: no value, -1 and 0 give
    // false, and only 1 gives true.
    const std::vector<std::pair<std::optional<std::int32_t>, bool>> cases = {
        {std::nullopt, false}, {-1, false}, {0, false}, {1, true}};
    for (const auto& [stored, passed] : cases) {
        Veltrix::WinUtils::Storage::IsolatedStorageProperty<std::int32_t> answer{"ageGateResult", -1};
        // Clear removes the stored value, so the no-value case reads the property's default of -1.
        if (stored)
            answer.SetValue(*stored);
        else
            answer.Clear();
        AppContext context;
        // The failure message shows -2 for the case with no stored value.
        EXPECT_EQ(context.UserData()->IsPassedAgeGate(), passed) << stored.value_or(-2);
    }
}

TEST_F(AppContextTest, SetUp_WiresServicesAndInitialisesTrackerFirstSessionLast)
{
    // Given a push manager that notes its Init, and the clip provider's debug setting on
    auto push = std::make_shared<LoggedPushManager>(Log);
    PushNotificationManager::SetInstance(push);
    Veltrix::Parlora::ParloraApplicationSettings::SetDebugAds(true);
    // And a grid cached by an earlier run of this version
    Veltrix::WinUtils::Storage::IsolatedStorageProperty<std::optional<std::string>>{"appVersion", std::nullopt}.SetValue("1.2.3.4");
    Veltrix::Gleamnet::Promo::Grid::GridDataCacheHelper::SaveGridCache(R"({"activeEventGroups":["session"]})");

    // When the framework sets the context up
    SetUpContext();
    const AppContext& context = *Context;

    // Then every service got its collaborators
    const auto session = context.AppSession();
    EXPECT_EQ(session->GaTracker(), context.GoogleAnalyticsTracker());
    EXPECT_EQ(session->BqTracker(), context.BigQueryTracker());
    EXPECT_EQ(session->GridManager(), context.GridManager());
    EXPECT_EQ(context.EventTracker()->AppSession(), session);
    EXPECT_EQ(context.VideoClipProvider()->GridManager(), context.GridManager());
    // Test mode follows from the debug-ads setting turned on above.
    EXPECT_TRUE(context.VideoClipProvider()->InTestMode());
    EXPECT_EQ(context.GridManager()->AppData(), context.AppData());
    EXPECT_EQ(context.GridManager()->UserData(), context.UserData());
    EXPECT_EQ(context.GridHtmlManager()->AppData(), context.AppData());
    EXPECT_EQ(context.GridHtmlManager()->GridManager(), context.GridManager());
    EXPECT_EQ(context.NewsManager()->AppSession(), session);
    EXPECT_EQ(context.NewsManager()->AppData(), context.AppData());
    EXPECT_EQ(context.NewsManager()->GridManager(), context.GridManager());
    // And the push manager was initialised with this context before the session
    EXPECT_EQ(push->InitContext, Context.get());
    // False here, while the session reports a first start right after, shows that the push manager
    // was initialised before the session.
    EXPECT_FALSE(push->SessionInitialisedAtInit);
    EXPECT_TRUE(session->IsFirstStart());
    EXPECT_TRUE(context.GridManager()->GridJson());

    // When the app starts
    Context->OnAppStart();

    // Then the grid is asked for, and the session's first event, stored because the
    // tracker was initialised before the session, reaches the back end with the identity
    ASSERT_TRUE(Server.WaitForRequests(2, 20s));
    std::vector<std::string> paths;
    std::optional<TestSupport::RecordedRequest> upload;
    for (const auto& request : Server.Requests()) {
        paths.push_back(request.Path);
        if (request.Path == EventsPath)
            upload = request;
    }
    // The grid request and the event upload can arrive in either order.
    EXPECT_THAT(paths, ::testing::UnorderedElementsAre(GridPath, EventsPath));
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->QueryValue("appId"), "vxwinmimblet");
    EXPECT_EQ(upload->QueryValue("appVersion"), "1.2.3.4");
    EXPECT_EQ(upload->QueryValue("uid"), "uid-1");
    const auto records = nlohmann::json::parse(upload->Body);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["gid"], "session");
    EXPECT_EQ(records[0]["eid"], "new-session");
    // Turned off here because TearDown does not reset the debug-ads setting.
    Veltrix::Parlora::ParloraApplicationSettings::SetDebugAds(false);
}

TEST_F(AppContextTest, Hooks_ReachGridTrackerAndPushInOrder)
{
    // Both are installed before set-up; the context keeps a tracker installed before it, and
    // set-up then calls Init on each.
    EventTracker::SetInstance(std::make_shared<LoggedEventTracker>(Log));
    PushNotificationManager::SetInstance(std::make_shared<LoggedPushManager>(Log));
    SetUpContext();

    struct Case {
        const char* name;
        void (AppContext::*hook)();
        std::vector<std::string> reached;
    };
    // Suspend causes no grid check, and the network hook reaches only the push manager after the
    // grid.
    const std::vector<Case> cases = {
        {"start", &AppContext::OnAppStart, {"grid", "tracker.OnAppStart", "push.OnAppStart"}},
        {"resume", &AppContext::OnAppResume, {"grid", "tracker.OnAppResume", "push.OnAppResume"}},
        {"suspend", &AppContext::OnAppSuspend, {"tracker.OnAppSuspend", "push.OnAppSuspend"}},
        {"network", &AppContext::OnNetworkAvailable, {"grid", "push.OnNetworkAvailable"}},
    };
    for (const auto& c : cases) {
        // A day later, so that a grid check finds the grid due
        Clock->Advance(25h);
        EXPECT_EQ(RunHook(c.hook), c.reached) << c.name;
    }
}

} // namespace
