#include "AppFrameworkFixture.h"

#include "ads/GameAdManagerBase.h"
#include "appframework/WindowVisibilityPublisher.h"
#include "network/Data/EventingAppSession.h"
#include "platform/Parlora/Events/CommonEvents.h"
#include "platform/Parlora/Events/EventBus.h"
#include "runtime/Exceptions.h"
#include "runtime/clock/Clock.h"
#include "runtime/tasks/Delay.h"
#include "runtime/tasks/RunOnPool.h"

#include <QWindow>
#include <gmock/gmock.h>

using Veltrix::Core::AppManager;
using Veltrix::Parlora::Events::CommonEvents;
using Veltrix::Parlora::Events::EventBus;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace AppFrameworkTests {
namespace {

using Calls = std::vector<std::string>;

// Notes the lifecycle calls the app context hands on, into the game's log.
class LoggedPushManager final : public Veltrix::Parlora::Events::IPushNotificationManager {
public:
    explicit LoggedPushManager(std::shared_ptr<CallLog> log) : m_log(std::move(log)) {}
    bool IsRewardPushPending() override { return false; }
    void RewardPushFulfilled() override {}
    void Init(Veltrix::Core::AppContext&) override {}
    void OnAppStart() override { m_log->Add("push.OnAppStart"); }
    void OnAppResume() override { m_log->Add("push.OnAppResume"); }
    void OnAppSuspend() override { m_log->Add("push.OnAppSuspend"); }
    void OnNetworkAvailable() override { m_log->Add("push.OnNetworkAvailable"); }
    void OnFreshGridDownloaded() override { m_log->Add("push.OnFreshGridDownloaded"); }

private:
    std::shared_ptr<CallLog> m_log;
};

class AppManagerLifecycleTest : public AppFrameworkTest {
protected:
    void SetUp() override
    {
        AppFrameworkTest::SetUp();
        Server.On("POST", GridPath).Reply(TestSupport::FakeReply(200, "{}", "application/json"));
        Veltrix::Parlora::Events::PushNotificationManager::SetInstance(std::make_shared<LoggedPushManager>(Game->Log));
        StartApp();
        Settle();
    }
    // Lets the background hooks and posted work finish; returns what they logged.
    Calls Settle()
    {
        EXPECT_TRUE(Runtime::ThreadPool::WaitForIdle(20s));
        RuntimeTests::PumpUntil([] { return false; }, 1ms);
        EXPECT_TRUE(Runtime::ThreadPool::WaitForIdle(20s));
        auto calls = Game->Log->Take();
        // The back end's grid requests and their answers are not what these tests follow
        std::erase_if(calls, [](const std::string& call) {
            return call == "OnGridDataAvailable" || call == "OnNewGridDownloaded" || call == "push.OnFreshGridDownloaded";
        });
        return calls;
    }
};

TEST_F(AppManagerLifecycleTest, Events_DriveTheGameAndTheContextHooks)
{
    EventBus::Instance().FireEvent(CommonEvents::ApplicationDeactivated);
    EXPECT_THAT(Settle(), ElementsAre("Pause", "push.OnAppSuspend"));
    EventBus::Instance().FireEvent(CommonEvents::ApplicationActivated);
    EXPECT_THAT(Settle(), ::testing::UnorderedElementsAre("Resume", "push.OnAppResume"));
    EventBus::Instance().FireEvent(CommonEvents::ApplicationLaunching);
    EXPECT_THAT(Settle(), IsEmpty());
}

TEST_F(AppManagerLifecycleTest, NetworkBack_StartsTheNetworkHookOnlyWhenOnline)
{
    Network->Connected = false;
    AppManager::OnNetworkStatusChanged();
    EXPECT_THAT(Settle(), IsEmpty());
    Network->Connected = true;
    AppManager::OnNetworkStatusChanged();
    EXPECT_THAT(Settle(), ElementsAre("push.OnNetworkAvailable"));
}

TEST_F(AppManagerLifecycleTest, SessionAndPush_ReachTheGameObject)
{
    // The game's ad manager counts interstitials per session: a new one starts it again
    class AdManager final : public Veltrix::Ads::GameAdManagerBase {
        void RegisterGridEvents() override {}
        void UnregisterGridEvents() override {}
        void LeaveGameScreen(std::string_view) override {}
        void EnterGameScreen(std::string_view) override {}
    };
    const auto ads = std::make_shared<AdManager>();
    Veltrix::Ads::GameAdManagerBase::SetInstance(ads);
    Veltrix::WinUtils::Storage::IsolatedStorageProperty<std::int32_t>(std::string(Veltrix::Ads::GameAdManagerBase::InterstitialsShownKey), 0).SetValue(1);
    ASSERT_EQ(ads->InterstitialsShownThisSession(), 1);

    Context->AppSession()->FireNewSessionEvent(1min, 4min, 2);
    Context->PushNotificationManager()->SubscriptionChanged(true);
    EXPECT_THAT(Settle(), ElementsAre("OnNewSession", "Push:on"));
    EXPECT_EQ(ads->InterstitialsShownThisSession(), 0);
    Veltrix::Ads::GameAdManagerBase::SetInstance(nullptr);
}

TEST_F(AppManagerLifecycleTest, WindowVisibility_OnlyRealChangesAreTold)
{
    QWindow window;
    Veltrix::Core::WindowVisibilityPublisher publisher(window);
    window.resize(100, 100);

    window.show();   // hidden -> shown
    EXPECT_THAT(Settle(), ::testing::UnorderedElementsAre("StartTouchProcessing", "push.OnAppResume"))
        << "activation while running only re-applies the touch switch";
    window.requestActivate();   // focus is no visibility change
    window.setWindowState(Qt::WindowMinimized);
    EXPECT_THAT(Settle(), ElementsAre("Pause", "push.OnAppSuspend"));
    window.setWindowState(Qt::WindowMaximized);
    EXPECT_THAT(Settle(), ::testing::UnorderedElementsAre("Resume", "push.OnAppResume"));
    window.setWindowState(Qt::WindowNoState);   // shown -> shown
    EXPECT_THAT(Settle(), IsEmpty());
    window.hide();
    EXPECT_THAT(Settle(), ElementsAre("Pause", "push.OnAppSuspend"));
}

// The program's end lets the pool finish and runs what that resumes; a continuation run then
// may wait on a timer, as a popup that a finished playback closes fades out on a delay. The
// end ends that wait too, while what it belongs to lives: none is left to resume into a
// program that has gone.
TEST(AppManagerEndTest, FinishBackgroundWork_EndsTheWaitsThatItsLastContinuationsStart)
{
    // Given pool work whose continuation waits on a timer (of a clock of its own: the end
    // drops every timer of the current clock, and the other tests' are theirs)
    const RuntimeTests::ScopedVirtualClock clock;
    bool cancelled = false, ended = false;
    // The lambda outlives its coroutine: the coroutine reads its captures through it.
    const auto wait = [&]() -> QCoro::Task<> {
        co_await Runtime::RunOnPool([] {});
        try {
            co_await Runtime::Delay(10min);
        } catch (const Runtime::OperationCanceledException&) {
            cancelled = true;
        }
        ended = true;
    };
    const auto work = wait();
    // When the program ends (with work of earlier tests already finished: work still running
    // would end this program, with a code of its own)
    ASSERT_TRUE(Runtime::ThreadPool::WaitForIdle(20s));
    AppManager::FinishBackgroundWork(97);
    // Then the wait has ended, cancelled, by the time the end returns
    EXPECT_TRUE(ended);
    EXPECT_TRUE(cancelled);
    if (!ended) {
        Runtime::Clock::Current()->DropTimers();
        RuntimeTests::PumpUntil([&] { return ended; });
    }
}

} // namespace
} // namespace AppFrameworkTests
