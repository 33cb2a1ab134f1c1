#include "runtime/Exceptions.h"
#include "runtime/tasks/AsyncSemaphore.h"
#include "runtime/threading/ThreadPool.h"
#include "runtime/threading/UiThread.h"
#include "TaskTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <vector>

using Runtime::AsyncSemaphore;
using RuntimeTests::PumpUntil;

TEST(AsyncSemaphore_Slot, TryWaitTakesTheOneSlotAndReleaseOfAFreeSlotFails)
{
    AsyncSemaphore semaphore;
    EXPECT_TRUE(semaphore.TryWait());
    EXPECT_FALSE(semaphore.TryWait());
    EXPECT_TRUE(semaphore.IsTaken());
    semaphore.Release();
    EXPECT_FALSE(semaphore.IsTaken());
    EXPECT_THROW(semaphore.Release(), Runtime::InvalidOperationException);

    // A free slot is taken without suspending on the UI thread
    auto task = [&]() -> QCoro::Task<> { co_await semaphore.WaitAsync(); }();
    EXPECT_TRUE(task.isReady());
    EXPECT_TRUE(semaphore.IsTaken());
}

TEST(AsyncSemaphore_Waiters, ResumeOneAtATimeInTheOrderTheyCameOnTheUiThread)
{
    // Given a taken slot and three coroutines waiting for it
    AsyncSemaphore semaphore;
    ASSERT_TRUE(semaphore.TryWait());
    std::vector<int> order;
    std::vector<bool> onUi;
    auto waiter = [&](int id) -> QCoro::Task<> {
        co_await semaphore.WaitAsync();
        order.push_back(id);
        onUi.push_back(Runtime::IsUiThread());
    };
    auto first = waiter(1);
    auto second = waiter(2);
    auto third = waiter(3);

    // When the slot is released once, only the first gets it, and nobody can barge in
    semaphore.Release();
    QCoreApplication::processEvents();
    EXPECT_EQ(order, std::vector<int>{1});
    EXPECT_FALSE(semaphore.TryWait());

    // Then each release hands it on in order
    semaphore.Release();
    semaphore.Release();
    ASSERT_TRUE(PumpUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(onUi, std::vector<bool>(3, true));
    EXPECT_TRUE(semaphore.IsTaken());
}

TEST(AsyncSemaphore_Concurrency, ManyCallersFromPoolThreadsNeverShareTheSlotAndNoneIsLost)
{
    // Given coroutines started on pool threads that take the slot, and pool threads that
    // grab it with TryWait, all releasing it from pool threads
    AsyncSemaphore semaphore;
    std::atomic<int> holders = 0;
    std::atomic<int> maxHolders = 0;
    std::atomic<int> finished = 0;
    auto enter = [&] {
        const int now = ++holders;
        int seen = maxHolders;
        while (now > seen && !maxHolders.compare_exchange_weak(seen, now)) {
        }
    };
    auto leave = [&] {
        --holders;
        semaphore.Release();
    };
    auto awaiting = [&]() -> QCoro::Task<> {
        co_await semaphore.WaitAsync();
        enter();
        Runtime::ThreadPool::Post([&] {
            leave();
            ++finished;
        });
    };
    constexpr int jobs = 8;
    constexpr int perJob = 40;
    for (int job = 0; job < jobs; ++job) {
        Runtime::ThreadPool::Post([&] {
            for (int i = 0; i < perJob; ++i) {
                awaiting();
                if (semaphore.TryWait()) {
                    enter();
                    leave();
                }
            }
        });
    }

    // Then every awaiting caller got the slot once, and never two at a time
    ASSERT_TRUE(PumpUntil([&] { return finished == jobs * perJob; }));
    EXPECT_EQ(maxHolders, 1);
    ASSERT_TRUE(Runtime::ThreadPool::WaitForIdle(RuntimeTests::Guard));
    EXPECT_FALSE(semaphore.IsTaken());
}
