/*
 * Tests OneShot, which holds a value or an exception that is set once and delivered to every
 * coroutine awaiting it. Any later TrySetResult or TrySetException returns false. Waiters
 * suspended before the set resume on the UI thread through the event loop, while a waiter arriving
 * afterwards completes at once. A race of pool-thread setters must produce exactly one winner,
 * with no waiter lost.
 */
#include "runtime/Exceptions.h"
#include "runtime/tasks/OneShot.h"
#include "runtime/threading/UiThread.h"
#include "runtime/threading/ThreadPool.h"
#include "TaskTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <set>
#include <vector>

using Runtime::OneShot;
using RuntimeTests::PumpUntil;

TEST(OneShot_Result, FirstResultWinsAndReachesWaitersBeforeAndAfterIt)
{
    OneShot<std::string> result;
    std::vector<std::string> seen;
    auto waiter = [&]() -> QCoro::Task<> {
        seen.push_back(co_await result);
        EXPECT_TRUE(Runtime::IsUiThread());
    };
    auto early = waiter();

    EXPECT_TRUE(result.TrySetResult("first"));
    EXPECT_FALSE(result.TrySetResult("second"));
    EXPECT_FALSE(result.TrySetException(std::make_exception_ptr(std::runtime_error("late"))));
    EXPECT_TRUE(seen.empty()) << "waiters resume from the event loop, not inside the setter";

    // PumpUntil runs the event loop until the early waiter's task is ready; the ASSERT stops the
    // test if it never is.
    ASSERT_TRUE(PumpUntil([&] { return early.isReady(); }));
    auto late = waiter();   // already set: no suspension on the UI thread
    EXPECT_TRUE(late.isReady());
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "first"}));
    EXPECT_TRUE(result.IsCompleted());
}

TEST(OneShot_Exception, IsRethrownToEveryWaiterAndRefusesNull)
{
    OneShot<> done;
    auto waiter = [&]() -> QCoro::Task<std::string> {
        try {
            co_await done;
        } catch (const Runtime::InvalidOperationException& e) {
            co_return e.what();
        }
        co_return "no exception";
    };
    auto first = waiter();
    auto second = waiter();
    // A null exception pointer is refused with ArgumentNullException and does not complete the
    // OneShot, so the next TrySetException still returns true.
    EXPECT_THROW(done.TrySetException(nullptr), Runtime::ArgumentNullException);

    EXPECT_TRUE(done.TrySetException(std::make_exception_ptr(Runtime::InvalidOperationException("gone"))));
    EXPECT_FALSE(done.TrySetResult());

    EXPECT_EQ(RuntimeTests::Await(first), "gone");
    EXPECT_EQ(RuntimeTests::Await(second), "gone");
}

TEST(OneShot_Concurrency, ManySettersFromPoolThreadsExactlyOneWinsAndNoWaiterIsLost)
{
    // Given waiters that start before and while many pool threads race to set the result
    for (int round = 0; round < 20; ++round) {
        OneShot<int> result;
        std::atomic<int> winners = 0;
        std::vector<int> seen;
        auto waiter = [&]() -> QCoro::Task<> { seen.push_back(co_await result); };
        std::vector<QCoro::Task<>> waiters;
        for (int i = 0; i < 10; ++i)
            waiters.push_back(waiter());
        for (int setter = 0; setter < 16; ++setter)
            Runtime::ThreadPool::Post([&, setter] {
                if (result.TrySetResult(setter))
                    ++winners;
            });
        // Ten waiters start before the setters are posted and ten after, so some suspend and some
        // may find the value already set. Together they must give 20 entries holding the one
        // winning value.
        for (int i = 0; i < 10; ++i)
            waiters.push_back(waiter());

        // Then one setter won, and every waiter saw its value once
        ASSERT_TRUE(PumpUntil([&] { return seen.size() == waiters.size(); }));
        // Waiting for the pool to go idle lets every setter finish before winners is read, because
        // the waiters can all complete after the first setter alone.
        ASSERT_TRUE(Runtime::ThreadPool::WaitForIdle(RuntimeTests::Guard));
        EXPECT_EQ(winners, 1);
        EXPECT_EQ(std::set<int>(seen.begin(), seen.end()).size(), 1u);
        EXPECT_EQ(seen.size(), 20u);
    }
}
