#include "runtime/Exceptions.h"
#include "runtime/clock/Clock.h"
#include "runtime/clock/SystemClock.h"
#include "runtime/clock/VirtualClock.h"
#include "runtime/threading/UiThread.h"
#include "TaskTestSupport.h"
#include "tests/support/ThreadState.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>

#include <condition_variable>
#include <set>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using Runtime::Clock;
using Runtime::VirtualClock;

TEST(VirtualClock_Advance, RunsDueTimersInDeadlineOrderAtTheirOwnTime)
{
    // Given timers added out of order, two of them due at the same time
    VirtualClock clock;
    std::vector<std::pair<int, Clock::Duration>> fired;
    auto record = [&](int id) { return [&, id] { fired.emplace_back(id, clock.SteadyTime()); }; };
    clock.ScheduleAfter(300ms, record(3));
    clock.ScheduleAfter(100ms, record(1));
    clock.ScheduleAfter(100ms, record(2));
    clock.ScheduleAfter(301ms, record(4));

    // When time moves to just before, then onto, then past the deadlines
    clock.Advance(99ms);
    EXPECT_TRUE(fired.empty());
    clock.Advance(1ms);
    ASSERT_EQ(fired.size(), 2u);
    clock.Advance(200ms);

    // Then each ran once, in order, seeing its own deadline as the time; the rest waits
    const std::vector<std::pair<int, Clock::Duration>> expected{{1, 100ms}, {2, 100ms}, {3, 300ms}};
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(clock.SteadyTime(), 300ms);
    EXPECT_EQ(clock.PendingTimers(), 1u);
}

TEST(VirtualClock_Advance, RunsTimersThatCallbacksAddWhenDueWithinTheSameStep)
{
    // Given a callback that re-arms itself every 100 ms (a periodic timer)
    VirtualClock clock;
    std::vector<Clock::Duration> ticks;
    std::function<void()> tick = [&] {
        ticks.push_back(clock.SteadyTime());
        clock.ScheduleAt(clock.SteadyTime() + 100ms, tick);
    };
    clock.ScheduleAfter(100ms, tick);

    // When one second passes in one step
    clock.Advance(1s);

    // Then it ticked ten times, each 100 ms after the last
    ASSERT_EQ(ticks.size(), 10u);
    for (std::size_t i = 0; i < ticks.size(); ++i)
        EXPECT_EQ(ticks[i], 100ms * static_cast<int>(i + 1));
}

TEST(VirtualClock_Cancel, RemovesOnlyTimersThatHaveNotRun)
{
    VirtualClock clock;
    int runs = 0;
    const auto cancelled = clock.ScheduleAfter(10ms, [&] { ++runs; });
    const auto kept = clock.ScheduleAfter(10ms, [&] { ++runs; });

    EXPECT_TRUE(clock.Cancel(cancelled));
    EXPECT_FALSE(clock.Cancel(cancelled));
    clock.Advance(10ms);

    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(clock.Cancel(kept));
}

TEST(VirtualClock_Time, WallTimeFollowsSteadyTimeUntilSetAndRefusesGoingBack)
{
    VirtualClock clock;
    EXPECT_EQ(clock.WallTimeMs(), 1704067200000);
    clock.Advance(1500ms);
    EXPECT_EQ(clock.WallTimeMs(), 1704067201500);
    EXPECT_EQ(clock.SteadyMs(), 1500);
    EXPECT_DOUBLE_EQ(clock.SteadySeconds(), 1.5);

    // A change of the calendar clock moves wall time only
    clock.SetWallTime(Clock::WallTimePoint(std::chrono::milliseconds(1000)));
    clock.Advance(250ms);
    EXPECT_EQ(clock.WallTimeMs(), 1250);
    EXPECT_EQ(clock.SteadyMs(), 1750);

    EXPECT_THROW(clock.Advance(-1ns), Runtime::ArgumentOutOfRangeException);
}

TEST(VirtualClock_Advance, ReportsAThrowingCallbackAndGoesOn)
{
    RuntimeTests::UnhandledRecorder unhandled;
    VirtualClock clock;
    bool laterRan = false;
    clock.ScheduleAfter(1ms, [] { throw std::runtime_error("timer failed"); });
    clock.ScheduleAfter(2ms, [&] { laterRan = true; });

    clock.Advance(5ms);

    EXPECT_TRUE(laterRan);
    EXPECT_EQ(unhandled.Messages(), std::vector<std::string>{"timer failed"});
}

// The step observer runs where an event loop would turn: before the first timer, and after
// each timer once the UI work that timer queued has run.
TEST(VirtualClock_Advance, RunsTheStepObserverBeforeTheTimersAndAfterEachWithItsUiWork)
{
    VirtualClock clock;
    std::vector<std::string> log;
    clock.SetStepObserver([&] { log.push_back("step " + std::to_string(clock.SteadyMs())); });
    clock.ScheduleAfter(10ms, [&] {
        log.push_back("timer");
        Runtime::PostToUiThread([&] { log.push_back("ui work"); });
    });
    clock.ScheduleAfter(30ms, [&] { log.push_back("timer"); });

    clock.Advance(50ms);
    clock.SetStepObserver(nullptr);
    clock.Advance(50ms);

    const std::vector<std::string> expected{"step 0", "timer", "ui work", "step 10", "timer", "step 30"};
    EXPECT_EQ(log, expected);
}

TEST(Clock_Current, IsTheSystemClockUnlessReplaced)
{
    EXPECT_EQ(Clock::Current(), Runtime::SystemClock::Instance());
    {
        RuntimeTests::ScopedVirtualClock virtualClock;
        EXPECT_EQ(Clock::Current().get(), &*virtualClock);
    }
    EXPECT_EQ(Clock::Current(), Runtime::SystemClock::Instance());
    // Installing null restores the system clock too
    auto previous = Clock::SetCurrent(std::make_shared<VirtualClock>());
    Clock::SetCurrent(nullptr);
    EXPECT_EQ(Clock::Current(), Runtime::SystemClock::Instance());
}

TEST(SystemClock, RunsTimersOnItsOwnThreadInDeadlineOrderAndHonoursCancel)
{
    // The real clock cannot be driven: wait (with a guard) for short real timers.
    Runtime::SystemClock clock;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> order;
    std::thread::id timerThread;
    auto record = [&](int id) {
        return [&, id] {
            std::lock_guard lock(mutex);
            order.push_back(id);
            timerThread = std::this_thread::get_id();
            changed.notify_all();
        };
    };
    const auto start = clock.SteadyTime();
    clock.ScheduleAt(start + 30ms, record(3));
    const auto cancelled = clock.ScheduleAt(start + 10ms, record(99));
    clock.ScheduleAt(start + 20ms, record(2));
    clock.ScheduleAt(start + 1ms, record(1));
    EXPECT_TRUE(clock.Cancel(cancelled));

    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, RuntimeTests::Guard, [&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_NE(timerThread, std::this_thread::get_id());
    EXPECT_GE(clock.SteadyTime() - start, 30ms);
}

TEST(SystemClock, TimerThreadSleepsUntilADeadlineIsDue_NewEarlierTimersFireOnTime)
{
    if (const std::string missing = TestSupport::SyscallStateMissing(); !missing.empty())
        GTEST_SKIP() << missing;
    // Given a clock whose thread sleeps on a timer ten seconds away
    const auto before = TestSupport::ThreadsNamed("mimblet-timer");
    Runtime::SystemClock clock;
    const auto start = clock.SteadyTime();
    clock.ScheduleAt(start + 10s, [] {});
    std::set<std::string> started;
    ASSERT_TRUE(RuntimeTests::PumpUntil([&] {
        started = TestSupport::ThreadsNamed("mimblet-timer");
        return started.size() > before.size();
    }));
    std::string thread;
    for (const auto& id : started)
        if (!before.count(id))
            thread = id;
    // It sleeps in a read of its kernel timer.
    const auto asleep = [&] { return RuntimeTests::PumpUntil([&] { return TestSupport::BlockedIn(thread, SYS_read); }); };
    ASSERT_TRUE(asleep());
    const long switches = TestSupport::VoluntarySwitches(thread);

    // When twenty timers come one by one while it sleeps, each earlier than all before
    // it, and are cancelled again
    for (int i = 0; i < 20; ++i) {
        clock.Cancel(clock.ScheduleAt(start + 9s - i * 100ms, [] {}));
        ASSERT_TRUE(asleep());
    }

    // Then the thread slept through them (a wake for each would be twenty)
    EXPECT_LE(TestSupport::VoluntarySwitches(thread) - switches, 2);

    // And a timer earlier than the one it sleeps on still fires at its time
    std::mutex mutex;
    std::condition_variable changed;
    bool fired = false;
    const auto scheduled = clock.SteadyTime();
    clock.ScheduleAfter(20ms, [&] {
        std::lock_guard lock(mutex);
        fired = true;
        changed.notify_all();
    });
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, RuntimeTests::Guard, [&] { return fired; }));
    EXPECT_GE(clock.SteadyTime() - scheduled, 20ms);
}
