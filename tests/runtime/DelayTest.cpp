#include "runtime/Exceptions.h"
#include "runtime/tasks/Delay.h"
#include "runtime/threading/ThreadPool.h"
#include "runtime/threading/UiThread.h"
#include "TaskTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <stop_token>
#include <vector>

using namespace std::chrono_literals;
using Runtime::Delay;
using RuntimeTests::Await;
using RuntimeTests::PumpUntil;
using RuntimeTests::ScopedVirtualClock;

namespace {

QCoro::Task<> MarkAfter(std::chrono::milliseconds delay, bool& done, bool& onUi)
{
    co_await Delay(delay);
    onUi = Runtime::IsUiThread();
    done = true;
}

// Waits an hour; notes a cancelled wait.
QCoro::Task<> WaitAnHour(bool& cancelled)
{
    try {
        co_await Delay(1h);
    } catch (const Runtime::OperationCanceledException&) {
        cancelled = true;
    }
}

QCoro::Task<std::vector<std::int64_t>> DelaysInARow(int count, std::chrono::milliseconds each)
{
    std::vector<std::int64_t> times;
    for (int i = 0; i < count; ++i) {
        co_await Delay(each);
        times.push_back(Runtime::Clock::Current()->SteadyMs());
    }
    co_return times;
}

} // namespace

TEST(Delay_VirtualTime, CompletesExactlyWhenAdvancedPastAndNotBefore)
{
    ScopedVirtualClock clock;
    bool done = false;
    bool onUi = false;
    auto task = MarkAfter(100ms, done, onUi);

    clock->Advance(99ms);
    QCoreApplication::processEvents();
    EXPECT_FALSE(done);
    EXPECT_EQ(clock->PendingTimers(), 1u);

    clock->Advance(1ms);
    EXPECT_TRUE(done);
    EXPECT_TRUE(onUi);
    EXPECT_EQ(clock->PendingTimers(), 0u);
}

TEST(Delay_VirtualTime, DelaysInARowEachEndAtTheirOwnVirtualTime)
{
    ScopedVirtualClock clock;
    auto task = DelaysInARow(3, 100ms);

    clock->Advance(1s);

    ASSERT_TRUE(task.isReady());
    EXPECT_EQ(RuntimeTests::ResultOf(task), (std::vector<std::int64_t>{100, 200, 300}));
}

TEST(Delay_Arguments, ZeroCompletesAtOnceAndNegativeFails)
{
    ScopedVirtualClock clock;
    auto zero = Delay(0ms);
    EXPECT_TRUE(zero.isReady());
    EXPECT_EQ(clock->PendingTimers(), 0u);

    auto negative = Delay(-1ms);
    ASSERT_TRUE(negative.isReady());
    EXPECT_THROW(RuntimeTests::ResultOf(negative), Runtime::ArgumentOutOfRangeException);
}

TEST(Delay_Cancel, AStopRequestEndsTheWaitAndDropsTheTimer)
{
    ScopedVirtualClock clock;
    std::stop_source stop;
    auto waiting = Delay(1s, stop.get_token());
    EXPECT_EQ(clock->PendingTimers(), 1u);

    stop.request_stop();

    EXPECT_THROW(Await(waiting), Runtime::OperationCanceledException);
    EXPECT_EQ(clock->PendingTimers(), 0u);

    // A token stopped beforehand fails the delay at once, without a timer
    auto late = Delay(1s, stop.get_token());
    ASSERT_TRUE(late.isReady());
    EXPECT_THROW(RuntimeTests::ResultOf(late), Runtime::OperationCanceledException);
    EXPECT_EQ(clock->PendingTimers(), 0u);
}

TEST(Delay_Cancel, AClockThatGoesAwayEndsItsWaitersAsCancelled)
{
    // Given a task nobody keeps, waiting on a test's virtual clock that is never advanced
    bool cancelled = false;
    {
        ScopedVirtualClock clock;
        WaitAnHour(cancelled);
        EXPECT_EQ(clock->PendingTimers(), 1u);
    }

    // Then the clock's end has unwound it: nothing stays suspended (or leaks) past the test
    EXPECT_TRUE(cancelled);
}

TEST(Delay_Cancel, RacingStopAndTimeResumeEachWaiterExactlyOnce)
{
    // Given many cancellable delays whose time comes on one pool thread while another
    // pool thread cancels them all
    ScopedVirtualClock clock;
    constexpr int count = 200;
    std::vector<std::stop_source> stops(count);
    std::atomic<int> completed = 0;
    std::atomic<int> cancelled = 0;
    auto waiter = [&](std::stop_token token) -> QCoro::Task<> {
        try {
            co_await Delay(10ms, token);
            ++completed;
        } catch (const Runtime::OperationCanceledException&) {
            ++cancelled;
        }
    };
    for (auto& stop : stops)
        waiter(stop.get_token());   // runs on without being kept

    Runtime::ThreadPool::Post([&] { clock->Advance(10ms); });
    Runtime::ThreadPool::Post([&] {
        for (auto& stop : stops)
            stop.request_stop();
    });

    // Then every waiter ended once, one way or the other
    ASSERT_TRUE(PumpUntil([&] { return completed + cancelled == count; }));
    ASSERT_TRUE(Runtime::ThreadPool::WaitForIdle(RuntimeTests::Guard));
    QCoreApplication::processEvents();
    EXPECT_EQ(completed + cancelled, count);
    EXPECT_EQ(clock->PendingTimers(), 0u);
}

TEST(Delay_SystemClock, CompletesOnTheUiThreadAfterRealTime)
{
    bool done = false;
    bool onUi = false;
    const auto start = Runtime::Clock::Current()->SteadyTime();
    auto task = MarkAfter(5ms, done, onUi);

    ASSERT_TRUE(PumpUntil([&] { return done; }));
    EXPECT_TRUE(onUi);
    EXPECT_GE(Runtime::Clock::Current()->SteadyTime() - start, 5ms);
}

TEST(Delay_SystemClock, DroppedTimersEndTheirWaitersAndLaterDelaysStillRun)
{
    // Given a task nobody keeps, waiting an hour on the real clock
    bool cancelled = false;
    WaitAnHour(cancelled);

    // When the clock drops its timers (as the app does when it ends)
    Runtime::Clock::Current()->DropTimers();
    Runtime::RunPendingUiActions();

    // Then the waiter unwound, and a delay begun afterwards still completes
    EXPECT_TRUE(cancelled);
    bool done = false;
    bool onUi = false;
    auto task = MarkAfter(1ms, done, onUi);
    EXPECT_TRUE(PumpUntil([&] { return done; }));
}
