/*
 * These tests cover the portable timer interface once the platform factory is installed, and the
 * restartable named pool timer, both under a virtual clock. AdvanceAndSettle moves time and waits
 * for the pool to go idle, so callbacks that fell due have run before each check. Calls records
 * the Timer each elapsed and destroyed handler received. PortableTimerTest installs the factory in
 * SetUp and removes it in TearDown, so each test starts from the same state.
 */
#include "platform/PCL/Threading/Timer.h"
#include "platform/PCL/Threading/TimerImpl.h"
#include "platform/WinUtils/Log/FileLogger.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Utils/NotImplementedInReferenceAssembly.h"
#include "platform/WinUtils/Utils/VxThreadPoolTimer.h"
#include "runtime/Exceptions.h"
#include "runtime/storage/StorageRoots.h"
#include "runtime/threading/ThreadPool.h"
#include "tests/runtime/TaskTestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>

using namespace std::chrono_literals;
using PlatformPCL::Threading::Timer;
using RuntimeTests::ScopedVirtualClock;
using Veltrix::WinUtils::Utils::VxThreadPoolTimer;

namespace {

// Moves virtual time and lets the pool run what fell due.
void AdvanceAndSettle(ScopedVirtualClock& clock, std::chrono::milliseconds by)
{
    clock->Advance(by);
    // A fatal assertion in a helper returns only from the helper, so the calling test goes on
    // after a failed wait.
    ASSERT_TRUE(Runtime::ThreadPool::WaitForIdle(RuntimeTests::Guard));
}

// The timers each handler call saw.
struct Calls {
    std::mutex mutex;
    // Pointers are stored so the tests can check that each handler got the very timer that
    // CreateTimer returned.
    std::vector<const Timer*> elapsed;
    std::vector<const Timer*> destroyed;

    PlatformPCL::Threading::TimerElapsedHandler OnElapsed()
    {
        return [this](Timer& timer) {
            std::lock_guard lock(mutex);
            elapsed.push_back(&timer);
        };
    }
    PlatformPCL::Threading::TimerDestroyedHandler OnDestroyed()
    {
        return [this](Timer& timer) {
            std::lock_guard lock(mutex);
            destroyed.push_back(&timer);
        };
    }
    size_t Elapsed()
    {
        std::lock_guard lock(mutex);
        return elapsed.size();
    }
};

class PortableTimerTest : public ::testing::Test {
protected:
    void SetUp() override { PlatformPCL::Threading::TimerImpl::Extend(); }
    // Removing the factory keeps the next test's factory state independent of this one.
    void TearDown() override { Timer::SetTimerFactory(nullptr); }
    ScopedVirtualClock clock;
    Calls calls;
};

} // namespace

TEST(PortableTimer_Factory, NoneBeforeThePlatformInstallsIt)
{
    Timer::SetTimerFactory(nullptr);
    // Without an installed factory, creating a timer throws.
    EXPECT_THROW(Timer::CreateTimer([](Timer&) {}, 1ms), Veltrix::WinUtils::Utils::NotImplementedInReferenceAssembly);
}

TEST_F(PortableTimerTest, OneShotIsDueExactlyWhenTimeReachesItsDelay)
{
    const auto timer = Timer::CreateTimer(calls.OnElapsed(), 100ms, calls.OnDestroyed());
    EXPECT_EQ(timer->Delay(), 100ms);
    // A one-shot timer has a period of 0.
    EXPECT_EQ(timer->Period(), 0ms);

    AdvanceAndSettle(clock, 99ms);
    EXPECT_EQ(calls.Elapsed(), 0u);

    AdvanceAndSettle(clock, 1ms);
    // The extra second adds no further firing and shows the timer was destroyed once, after its
    // single firing.
    AdvanceAndSettle(clock, 1s);
    EXPECT_EQ(calls.elapsed, std::vector<const Timer*>{timer.get()});
    EXPECT_EQ(calls.destroyed, std::vector<const Timer*>{timer.get()});
}

TEST_F(PortableTimerTest, PeriodicRunsEveryPeriodWithTheSameTimerUntilCancelled)
{
    const auto timer = Timer::CreatePeriodicTimer(calls.OnElapsed(), 100ms, calls.OnDestroyed());
    EXPECT_EQ(timer->Period(), 100ms);

    AdvanceAndSettle(clock, 350ms);
    // A 100 ms period over 350 ms fires at 100, 200 and 300 ms, each time with the same timer.
    EXPECT_EQ(calls.elapsed, std::vector<const Timer*>(3, timer.get()));
    EXPECT_TRUE(calls.destroyed.empty());

    timer->Cancel();
    AdvanceAndSettle(clock, 1s);
    // After Cancel no further firings arrive, and the destroyed handler runs once.
    EXPECT_EQ(calls.Elapsed(), 3u);
    EXPECT_EQ(calls.destroyed, std::vector<const Timer*>{timer.get()});
}

TEST_F(PortableTimerTest, CancelledBeforeItIsDueItNeverRuns)
{
    const auto timer = Timer::CreateTimer(calls.OnElapsed(), 100ms, calls.OnDestroyed());
    AdvanceAndSettle(clock, 50ms);
    timer->Cancel();
    AdvanceAndSettle(clock, 1s);
    EXPECT_EQ(calls.Elapsed(), 0u);
    EXPECT_EQ(calls.destroyed.size(), 1u);
}

TEST_F(PortableTimerTest, ZeroDelayRunsOnceAtOnceAndADroppedHandleKeepsRunning)
{
    // The returned handle is discarded, yet the timer still fires once.
    Timer::CreateTimer(calls.OnElapsed(), 0ms);   // handle dropped at once
    AdvanceAndSettle(clock, 0ms);
    EXPECT_EQ(calls.Elapsed(), 1u);
    AdvanceAndSettle(clock, 1s);
    EXPECT_EQ(calls.Elapsed(), 1u);
}

// The restartable named timer

TEST(VxThreadPoolTimer_Interval, RangeChecks)
{
    // The arguments are a name, an interval, a callback and whether the timer repeats.
    const auto timer = std::make_shared<VxThreadPoolTimer>("t", 1s, [] {}, false);
    struct Case {
        std::chrono::milliseconds interval;
        const char* error;   // nullptr: accepted
    };
    // Accepted intervals run from 0 to 2147483647 ms. One step outside either end is refused with
    // its own message and ParamName "Interval".
    const Case cases[] = {
        {-1ms, "Timer interval is too small"},
        {2147483648ms, "Timer interval is too large"},
        {0ms, nullptr},
        {2147483647ms, nullptr},
    };
    for (const auto& c : cases) {
        if (!c.error) {
            EXPECT_NO_THROW(timer->SetInterval(c.interval));
            EXPECT_EQ(timer->Interval(), c.interval);
            continue;
        }
        try {
            timer->SetInterval(c.interval);
            ADD_FAILURE() << "accepted " << c.interval.count();
        } catch (const Runtime::ArgumentOutOfRangeException& e) {
            EXPECT_STREQ(e.what(), c.error);
            EXPECT_EQ(e.ParamName(), "Interval");
        }
    }
    // A null callback is refused at construction.
    EXPECT_THROW(VxThreadPoolTimer("t", 1s, nullptr, false), Runtime::ArgumentNullException);
}

TEST(VxThreadPoolTimer_OneShot, DisablesItselfAfterFiringAndStartArmsItAgain)
{
    ScopedVirtualClock clock;
    std::atomic<int> fired{0};
    const auto timer = std::make_shared<VxThreadPoolTimer>("once", 200ms, [&] { ++fired; }, false);
    // A new timer stays disabled until Start.
    EXPECT_FALSE(timer->IsEnabled());

    timer->Start();
    EXPECT_TRUE(timer->IsEnabled());
    AdvanceAndSettle(clock, 200ms);
    EXPECT_EQ(fired, 1);
    // A one-shot timer disables itself after firing. SetIsEnabled(true) arms it again for another
    // full interval.
    EXPECT_FALSE(timer->IsEnabled());

    AdvanceAndSettle(clock, 1s);
    EXPECT_EQ(fired, 1);
    timer->SetIsEnabled(true);
    AdvanceAndSettle(clock, 200ms);
    EXPECT_EQ(fired, 2);
}

TEST(VxThreadPoolTimer_Periodic, StopsAndRestartsWithANewInterval)
{
    ScopedVirtualClock clock;
    std::atomic<int> fired{0};
    const auto timer = std::make_shared<VxThreadPoolTimer>("tick", 100ms, [&] { ++fired; }, true);
    timer->Start();
    AdvanceAndSettle(clock, 300ms);
    EXPECT_EQ(fired, 3);

    // A new interval takes effect at once, counted from now
    AdvanceAndSettle(clock, 50ms);
    // Set at 350 ms, the new 500 ms interval counts from now, so the next firing is at 850 ms: not
    // after 499 ms, but after 1 more.
    timer->SetInterval(500ms);
    AdvanceAndSettle(clock, 499ms);
    EXPECT_EQ(fired, 3);
    AdvanceAndSettle(clock, 1ms);
    EXPECT_EQ(fired, 4);

    timer->Stop();
    EXPECT_FALSE(timer->IsEnabled());
    AdvanceAndSettle(clock, 5s);
    EXPECT_EQ(fired, 4);
}

TEST(VxThreadPoolTimer_Periodic, TheCallbackMayStopItsOwnTimer)
{
    ScopedVirtualClock clock;
    std::atomic<int> fired{0};
    std::shared_ptr<VxThreadPoolTimer> timer;
    // The pointer is declared first so the callback can capture it by reference and stop its own
    // timer on the second firing.
    timer = std::make_shared<VxThreadPoolTimer>("self-stopping", 100ms, [&] {
        if (++fired == 2)
            timer->Stop();
    }, true);
    timer->Start();
    AdvanceAndSettle(clock, 1s);
    EXPECT_EQ(fired, 2);
    EXPECT_FALSE(timer->IsEnabled());
}

TEST(VxThreadPoolTimer_Log, StartAndStopLines)
{
    using Veltrix::WinUtils::Log::FileLogger;
    using Veltrix::WinUtils::Log::Logger;
    QTemporaryDir folder;
    // The log file lives under the app data folder, so pointing that folder at a temporary one
    // keeps this log separate. It is reset below.
    Runtime::StorageRoots::SetAppDataFolder(folder.path().toStdString());
    FileLogger::Stop();
    // The previous level is saved so it can be restored after the test.
    const auto level = Logger::Level();
    Logger::SetLevel(Logger::LogLevel::DEBUG);

    const auto timer = std::make_shared<VxThreadPoolTimer>("Poll", 90061500ms, [] {}, true);
    timer->Start();
    timer->Stop();
    const std::string log = FileLogger::ReadLog();

    Logger::SetLevel(level);
    Runtime::StorageRoots::SetAppDataFolder({});
    // 90061500 ms is 1 day + 1 h + 1 min + 1.5 s, which the log writes as 1.01:01:01.5000000.
    EXPECT_NE(log.find("Created timer [Name:Poll, TimerInterval:1.01:01:01.5000000, Periodic:True]"), std::string::npos) << log;
    EXPECT_NE(log.find("Timer stopped [Name:Poll]"), std::string::npos) << log;
}
