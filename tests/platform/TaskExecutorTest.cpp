/*
 * These tests cover a serial executor. Posted items run one at a time in posting order. A throwing
 * item faults only its own task, and the failure is also reported once to the unhandled-exception
 * handler on the UI thread. A cancelled item is skipped only when its turn comes. Trace records
 * which actions ran under a mutex, and Gate holds an action on a shared future so more items can
 * be posted behind it. Delayed and timed posts use a virtual clock, so Advance reaches each due
 * moment exactly.
 */
#include "platform/PCL/TaskFireForgetExtensions.h"
#include "platform/WinUtils/Tasks/TaskExecutor.h"
#include "platform/WinUtils/Utils/TaskExtensions.h"
#include "runtime/Exceptions.h"
#include "tests/runtime/TaskTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using RuntimeTests::Await;
using RuntimeTests::PumpUntil;
using RuntimeTests::ScopedVirtualClock;
using RuntimeTests::UnhandledRecorder;
using Veltrix::WinUtils::Tasks::TaskExecutor;

namespace {

// What the actions did, in the order they did it.
class Trace {
public:
    // Returns an action that appends id. It captures this, so the Trace must outlive every queued
    // action built from it.
    std::function<void()> Step(int id)
    {
        return [this, id] {
            // The lock is needed because actions run on executor threads while the test thread
            // reads Steps.
            std::lock_guard lock(m_mutex);
            m_steps.push_back(id);
        };
    }
    std::vector<int> Steps()
    {
        std::lock_guard lock(m_mutex);
        // Returns a copy taken under the lock, so the test compares a snapshot that later steps
        // cannot change.
        return m_steps;
    }

private:
    std::mutex m_mutex;
    std::vector<int> m_steps;
};

// Holds an action until the test opens it.
class Gate {
public:
    // Each wrapped action blocks on the same shared future before calling then, so one Open
    // releases all of them.
    std::function<void()> Wait(std::function<void()> then)
    {
        return [this, then = std::move(then)] {
            m_opened.wait();
            then();
        };
    }
    // A std::promise can be satisfied only once, so a second Open on the same Gate would throw.
    void Open() { m_open.set_value(); }

private:
    std::promise<void> m_open;
    // The initializer calls get_future on m_open, so m_open must be declared above this member to
    // be constructed first.
    std::shared_future<void> m_opened = m_open.get_future().share();
};

// Gives true only for OperationCanceledException. Normal completion gives false, and any other
// exception propagates to the test.
bool IsCancelled(QCoro::Task<>& task)
{
    try {
        Await(task);
    } catch (const Runtime::OperationCanceledException&) {
        return true;
    }
    return false;
}

} // namespace

TEST(TaskExecutor_Post, RunsInOrderAndAFailingItemFailsOnlyItself)
{
    UnhandledRecorder unhandled;
    TaskExecutor executor;
    Trace trace;
    Gate gate;

    // Given a first item held back while two more are posted, the second failing
    auto first = executor.Post(gate.Wait(trace.Step(1)));
    // The step is recorded before the throw, so the trace shows this item ran even though its task
    // faults.
    auto second = executor.Post([&] {
        trace.Step(2)();
        throw std::runtime_error("item 2 failed");
    });
    auto third = executor.Post(trace.Step(3));
    // The first item is blocked on the gate and the others queue behind it, so nothing has run
    // yet.
    EXPECT_TRUE(trace.Steps().empty());

    // When the first one may finish
    gate.Open();

    // Then all ran in posting order, only the second failed, and its failure reached the
    // unhandled-exception handler once, on the UI thread
    EXPECT_NO_THROW(Await(first));
    EXPECT_THROW(Await(second), std::runtime_error);
    EXPECT_NO_THROW(Await(third));
    EXPECT_EQ(trace.Steps(), (std::vector<int>{1, 2, 3}));
    // The report arrives through the UI thread's event loop, so the test pumps events until it
    // shows up rather than checking at once.
    ASSERT_TRUE(PumpUntil([&] { return !unhandled.Messages().empty(); }));
    EXPECT_EQ(unhandled.Messages(), std::vector<std::string>{"item 2 failed"});
    EXPECT_EQ(unhandled.Threads(), std::vector<std::thread::id>{std::this_thread::get_id()});
}

TEST(TaskExecutor_Post, AFailingItemUnderEachPolicyOfItsCaller)
{
    struct Case {
        const char* policy;
        std::function<void(QCoro::Task<>&&)> apply;
        // The queue itself reports the fault, and only FailOnException adds a second report. So
        // "none", Forget and IgnoreExceptions expect 1 and FailOnException expects 2.
        size_t reports;   // the queue's own report, plus the caller's when it asks for one
    };
    const Case cases[] = {
        {"none", [](QCoro::Task<>&&) {}, 1},
        {"Forget", [](QCoro::Task<>&& t) { PlatformPCL::TaskFireForgetExtensions::Forget(std::move(t)); }, 1},
        {"IgnoreExceptions", [](QCoro::Task<>&& t) { Runtime::Forget(Veltrix::WinUtils::Utils::TaskExtensions::IgnoreExceptions(std::move(t))); }, 1},
        {"FailOnException", [](QCoro::Task<>&& t) { Runtime::Forget(Veltrix::WinUtils::Utils::TaskExtensions::FailOnException(std::move(t))); }, 2},
    };
    for (const auto& c : cases) {
        // A fresh recorder and executor per case keep one policy's reports out of the next case's
        // count.
        UnhandledRecorder unhandled;
        TaskExecutor executor;
        Trace trace;
        c.apply(executor.Post([] { throw std::runtime_error("failed"); }));
        // This item checks that the earlier failure, whatever the caller's policy, does not stop
        // the queue.
        auto next = executor.Post(trace.Step(1));

        EXPECT_NO_THROW(Await(next)) << c.policy;
        EXPECT_EQ(trace.Steps(), std::vector<int>{1}) << c.policy;
        // Waiting for at least the expected count, then pumping once more and checking the exact
        // count, lets a late extra report show up as a failure.
        EXPECT_TRUE(PumpUntil([&] { return unhandled.Messages().size() >= c.reports; })) << c.policy;
        QCoreApplication::processEvents();
        EXPECT_EQ(unhandled.Messages().size(), c.reports) << c.policy;
    }
}

TEST(TaskExecutor_Post, ACancelledItemIsSkippedOnlyWhenItsTurnComes)
{
    UnhandledRecorder unhandled;
    TaskExecutor executor;
    Trace trace;
    Gate gate;
    std::stop_source cancel;

    auto first = executor.Post(gate.Wait(trace.Step(1)));
    auto second = executor.Post(trace.Step(2), cancel.get_token());
    auto third = executor.Post(trace.Step(3));

    // When the second item is cancelled while the first still runs
    cancel.request_stop();
    // Gives the executor a chance to act on the stop before checking that the second item still
    // waits its turn.
    QCoreApplication::processEvents();

    // Then it is not done before the item ahead of it
    EXPECT_FALSE(second.isReady());
    gate.Open();
    // The cancellation surfaces only after the gate opens, and the trace 1, 3 proves step 2 never
    // ran.
    EXPECT_TRUE(IsCancelled(second));
    EXPECT_NO_THROW(Await(third));
    EXPECT_EQ(trace.Steps(), (std::vector<int>{1, 3}));
    QCoreApplication::processEvents();
    EXPECT_TRUE(unhandled.Messages().empty());   // a cancellation is no failure
}

TEST(TaskExecutor_Post, FromManyThreadsOneAtATimeInEachThreadsOrder)
{
    constexpr int threads = 8;
    constexpr int perThread = 200;
    TaskExecutor executor;
    std::atomic<int> inside{0};
    std::atomic<int> mostInside{0};
    std::atomic<int> finished{0};
    // Each item touches only its poster's row, and items never overlap, so the rows need no lock.
    std::vector<std::vector<int>> seen(threads);   // only the queue's items touch it

    std::vector<std::jthread> posters;
    for (int t = 0; t < threads; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                Runtime::Forget(executor.Post([&, t, i] {
                    // mostInside keeps the highest number of items seen inside at once, so any
                    // overlap would raise it above 1.
                    mostInside = std::max(mostInside.load(), ++inside);
                    seen[t].push_back(i);
                    --inside;
                    ++finished;
                }));
            }
        });
    }
    // Clearing the vector joins every jthread, so all 8 × 200 = 1600 posts are made before pumping
    // begins.
    posters.clear();

    ASSERT_TRUE(PumpUntil([&] { return finished == threads * perThread; }));
    EXPECT_EQ(mostInside, 1);
    for (const auto& items : seen) {
        ASSERT_EQ(items.size(), static_cast<size_t>(perThread));
        // Threads interleave freely, but each thread's indices must come out in the order that
        // thread posted them.
        EXPECT_TRUE(std::is_sorted(items.begin(), items.end()));
    }
}

TEST(TaskExecutor_PostDelayed, JoinsTheQueueWhenTheDelayEnds)
{
    ScopedVirtualClock clock;
    TaskExecutor executor;
    Trace trace;

    auto delayed = executor.PostDelayed(trace.Step(1), 100ms);
    // At 99 ms the 100 ms delay has not ended, so the direct post runs first and the trace holds
    // only 2.
    clock->Advance(99ms);
    auto direct = executor.Post(trace.Step(2));
    EXPECT_NO_THROW(Await(direct));
    EXPECT_EQ(trace.Steps(), std::vector<int>{2});

    // 99 + 1 = 100 ms ends the delay, so item 1 joins the queue after 2.
    clock->Advance(1ms);
    EXPECT_NO_THROW(Await(delayed));
    EXPECT_EQ(trace.Steps(), (std::vector<int>{2, 1}));
}

TEST(TaskExecutor_PostDelayed, CancelledOrRefusedPostsNothing)
{
    ScopedVirtualClock clock;
    TaskExecutor executor;
    Trace trace;

    // Cancelled during the wait
    std::stop_source during;
    // This item is cancelled halfway, at 50 of its 100 ms.
    auto waiting = executor.PostDelayed(trace.Step(1), 100ms, during.get_token());
    clock->Advance(50ms);
    during.request_stop();
    EXPECT_TRUE(IsCancelled(waiting));

    // Cancelled before
    std::stop_source before;
    before.request_stop();
    // The token is already stopped when the post is made.
    auto early = executor.PostDelayed(trace.Step(2), 100ms, before.get_token());
    EXPECT_TRUE(IsCancelled(early));

    // A negative delay, and a time in the past
    auto negative = executor.PostDelayed(trace.Step(3), -1ms);
    EXPECT_THROW(Await(negative), Runtime::ArgumentOutOfRangeException);
    auto past = executor.PostAtTime(trace.Step(4), clock->WallTime() - 1s);
    EXPECT_THROW(Await(past), Runtime::ArgumentOutOfRangeException);

    clock->Advance(1s);
    // After 1 s every delay has passed, so an item from above would have joined the queue ahead of
    // this marker. A trace of only 5 shows that none of items 1–4 ran.
    auto marker = executor.Post(trace.Step(5));
    Await(marker);
    EXPECT_EQ(trace.Steps(), std::vector<int>{5});
}

TEST(TaskExecutor_PostAtTime, RunsWhenTheWallClockGetsThere)
{
    ScopedVirtualClock clock;
    TaskExecutor executor;
    Trace trace;
    // Due 2 s after the current wall time: 1999 ms is not enough, and the last 1 ms reaches it.
    auto atTime = executor.PostAtTime(trace.Step(1), clock->WallTime() + 2s);
    clock->Advance(1999ms);
    QCoreApplication::processEvents();
    EXPECT_FALSE(atTime.isReady());
    clock->Advance(1ms);
    EXPECT_NO_THROW(Await(atTime));
    EXPECT_EQ(trace.Steps(), std::vector<int>{1});
}
