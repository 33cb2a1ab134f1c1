/*
 * Tests RunOnPool and ResumeOnUiThread. A job, even a move-only one, runs off the UI thread, and
 * its result or exception reaches the awaiting coroutine back on the UI thread. A job starts
 * before it is awaited. ResumeOnUiThread moves a coroutine from a pool thread onto the UI thread
 * and completes without suspending when already there.
 */
#include "runtime/Exceptions.h"
#include "runtime/tasks/ResumeOnUiThread.h"
#include "runtime/tasks/RunOnPool.h"
#include "runtime/threading/UiThread.h"
#include "TaskTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using Runtime::RunOnPool;
using RuntimeTests::Await;

namespace {

struct Observed {
    // Starts true, so a job that never runs fails the later EXPECT_FALSE on jobOnUi instead of
    // passing it.
    bool jobOnUi = true;
    bool resumedOnUi = false;
};

QCoro::Task<std::unique_ptr<int>> MoveOnlyResult(Observed& seen)
{
    auto owned = std::make_unique<int>(41);
    // The lambda owns a unique_ptr, so it can only be moved, and RunOnPool must accept it that
    // way.
    auto job = [&seen, owned = std::move(owned)] {   // a move-only job
        seen.jobOnUi = Runtime::IsUiThread();
        return std::make_unique<int>(*owned + 1);
    };
    auto result = co_await RunOnPool(std::move(job));
    seen.resumedOnUi = Runtime::IsUiThread();
    co_return result;
}

QCoro::Task<std::string> FailureText()
{
    auto job = [] { throw Runtime::NotFoundException("no such file"); };
    try {
        co_await RunOnPool(job);
    } catch (const Runtime::NotFoundException& e) {
        co_return std::string("caught: ") + e.what() + (Runtime::IsUiThread() ? " on UI" : " off UI");
    }
    co_return "nothing thrown";
}

} // namespace

TEST(RunOnPool, RunsTheJobOffTheUiThreadAndResumesOnIt)
{
    Observed seen;
    auto result = Await(MoveOnlyResult(seen));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(*result, 42);
    EXPECT_FALSE(seen.jobOnUi);
    EXPECT_TRUE(seen.resumedOnUi);
}

TEST(RunOnPool, PropagatesTheJobsExceptionToTheAwaiterOnTheUiThread)
{
    EXPECT_EQ(Await(FailureText()), "caught: no such file on UI");
}

TEST(RunOnPool, StartsAtOnceEvenWhenNotYetAwaited)
{
    std::atomic<bool> ran = false;
    auto task = RunOnPool([&] { ran = true; });
    // Only the pool job sets ran, and the task is awaited only after PumpUntil has seen it set.
    ASSERT_TRUE(RuntimeTests::PumpUntil([&] { return ran.load(); }));
    Await(task);
}

TEST(RunOnPool, ManyConcurrentJobsEachDeliverTheirOwnResult)
{
    auto sum = [](int jobs) -> QCoro::Task<long> {
        std::vector<QCoro::Task<int>> pending;
        for (int i = 0; i < jobs; ++i)
            pending.push_back(RunOnPool([i] {
                std::this_thread::yield();
                return i * i;
            }));
        long total = 0;
        for (auto& task : pending)
            total += co_await task;
        co_return total;
    };
    // The squares 0 through 299 sum to n(n−1)(2n−1)/6 with n = 300, that is 300·299·599/6 =
    // 8955050, so a lost or duplicated result changes the total.
    EXPECT_EQ(Await(sum(300)), 300L * 299 * 599 / 6);
}

TEST(ResumeOnUiThread, MovesACoroutineStartedOnAPoolThreadOntoTheUiThread)
{
    std::atomic<int> stage = 0;
    std::atomic<bool> startedOffUi = false;
    std::atomic<bool> resumedOnUi = false;
    auto hop = [&]() -> QCoro::Task<> {
        startedOffUi = !Runtime::IsUiThread();
        co_await Runtime::ResumeOnUiThread();
        resumedOnUi = Runtime::IsUiThread();
        stage = 2;
    };
    // hop() is called on a pool thread, so the coroutine starts there. Only stage, set at its end,
    // tells the test that the part after the hop has run.
    Runtime::ThreadPool::Post([&] { hop(); });

    ASSERT_TRUE(RuntimeTests::PumpUntil([&] { return stage == 2; }));
    EXPECT_TRUE(startedOffUi);
    EXPECT_TRUE(resumedOnUi);

    // Already on the UI thread it does not suspend at all
    auto inline_ = []() -> QCoro::Task<> { co_await Runtime::ResumeOnUiThread(); }();
    EXPECT_TRUE(inline_.isReady());
}
