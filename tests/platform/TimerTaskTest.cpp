#include "platform/Parlora/Tasks/TimerTask.h"
#include "runtime/Exceptions.h"
#include "runtime/threading/ThreadPool.h"
#include "runtime/threading/UiThread.h"
#include "tests/runtime/TaskTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

using namespace std::chrono_literals;
using RuntimeTests::ScopedVirtualClock;
using Veltrix::Parlora::Tasks::TimerTask;

namespace {

class TimerTaskTest : public ::testing::Test {
protected:
    TimerTaskTest()
    {
        m_timer.SetDelayMs(500);
        m_timer.OnRun.connect([this] {
            std::lock_guard lock(m_mutex);
            m_runTimes.push_back(m_clock->SteadyMs());
            m_onUiThread = m_onUiThread || Runtime::IsUiThread();
        });
    }

    // Moves virtual time and lets the pool run what fell due.
    void Advance(std::chrono::milliseconds by)
    {
        m_clock->Advance(by);
        Settle();
    }
    static void Settle() { ASSERT_TRUE(Runtime::ThreadPool::WaitForIdle(RuntimeTests::Guard)); }

    std::vector<std::int64_t> RunTimes()
    {
        std::lock_guard lock(m_mutex);
        return m_runTimes;
    }

    ScopedVirtualClock m_clock;
    TimerTask m_timer;
    std::mutex m_mutex;
    std::vector<std::int64_t> m_runTimes;
    bool m_onUiThread = false;
};

TEST_F(TimerTaskTest, Start_RunsAtOnceThenAfterEachPauseOnPoolThreads)
{
    // Given a 500 ms timer task, when it starts and time moves on by 1200 ms
    auto loop = m_timer.Start();
    Settle();
    Advance(500ms);
    Advance(500ms);
    Advance(200ms);

    // Then it ran at 0, 500 and 1000 ms, never on the UI thread, and is still running
    EXPECT_EQ(RunTimes(), (std::vector<std::int64_t>{0, 500, 1000}));
    EXPECT_FALSE(m_onUiThread);
    EXPECT_TRUE(m_timer.Running());
    EXPECT_FALSE(loop.isReady());
    m_timer.Stop();
    Advance(500ms);
}

TEST_F(TimerTaskTest, StopDuringThePause_OneMoreRunThenTheLoopEnds)
{
    auto loop = m_timer.Start();
    Settle();

    // When a stop arrives between runs
    m_timer.Stop();
    EXPECT_TRUE(m_timer.Completed());
    Advance(500ms);

    // Then the run after the pause is the last one, and Start's task completes
    EXPECT_EQ(RunTimes().size(), 2u);
    EXPECT_FALSE(m_timer.Running());
    RuntimeTests::Await(loop);
    Advance(1000ms);
    EXPECT_EQ(RunTimes().size(), 2u);
}

TEST_F(TimerTaskTest, StopThenStartWhileWaiting_TheSameLoopGoesOn)
{
    auto loop = m_timer.Start();
    Settle();

    // When Stop and then Start arrive during the pause
    m_timer.Stop();
    auto second = m_timer.Start();
    Advance(500ms);
    Advance(500ms);

    // Then the second Start completed at once, no second loop started and the first runs on
    EXPECT_TRUE(second.isReady());
    EXPECT_EQ(RunTimes(), (std::vector<std::int64_t>{0, 500, 1000}));
    EXPECT_FALSE(loop.isReady());
    m_timer.Stop();
    Advance(500ms);
    RuntimeTests::Await(loop);
}

TEST_F(TimerTaskTest, StartTwice_OneLoop)
{
    auto first = m_timer.Start();
    auto second = m_timer.Start();
    Settle();
    Advance(500ms);

    EXPECT_EQ(RunTimes(), (std::vector<std::int64_t>{0, 500}));
    m_timer.Stop();
    Advance(500ms);
}

TEST_F(TimerTaskTest, StopBeforeAnyStart_TheNextStartRunsNormally)
{
    m_timer.Stop();
    auto loop = m_timer.Start();
    Settle();
    Advance(500ms);

    EXPECT_FALSE(m_timer.Completed());
    EXPECT_EQ(RunTimes().size(), 2u);
    m_timer.Stop();
    Advance(500ms);
}

TEST_F(TimerTaskTest, ThrowingSubscriber_IsReportedAndTheLoopGoesOn)
{
    RuntimeTests::UnhandledRecorder unhandled;
    m_timer.OnRun.connect([] { throw std::runtime_error("tick failed"); });

    auto loop = m_timer.Start();
    Settle();
    Advance(500ms);
    m_timer.Stop();
    Advance(500ms);

    // Then every run happened and each failure reached the handler on the UI thread
    EXPECT_EQ(RunTimes().size(), 3u);
    EXPECT_TRUE(RuntimeTests::PumpUntil([&] { return unhandled.Messages().size() == 3; }));
    RuntimeTests::Await(loop);
}

TEST_F(TimerTaskTest, NegativeDelay_IsRefusedAndTheOldOneKept)
{
    EXPECT_THROW(m_timer.SetDelayMs(-1), Runtime::ArgumentOutOfRangeException);
    EXPECT_EQ(m_timer.DelayMs(), 500);
}

TEST(TimerTaskDestructionTest, DestroyedTask_StopsItsLoop)
{
    ScopedVirtualClock clock;
    std::atomic<int> runs{0};
    {
        TimerTask timer;
        timer.OnRun.connect([&runs] { ++runs; });
        auto loop = timer.Start();
        ASSERT_TRUE(Runtime::ThreadPool::WaitForIdle(RuntimeTests::Guard));
    }
    clock->Advance(100ms);
    ASSERT_TRUE(Runtime::ThreadPool::WaitForIdle(RuntimeTests::Guard));
    clock->Advance(1000ms);
    ASSERT_TRUE(Runtime::ThreadPool::WaitForIdle(RuntimeTests::Guard));

    EXPECT_EQ(runs, 2);
    EXPECT_EQ(clock->PendingTimers(), 0u);
}

} // namespace
