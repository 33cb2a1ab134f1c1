#include "runtime/Exceptions.h"
#include "runtime/threading/ThreadPool.h"
#include "runtime/threading/UiThread.h"
#include "TaskTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <vector>

using namespace std::chrono_literals;
using RuntimeTests::PumpUntil;

namespace {

// Runs `work` on a pool thread and waits for it, keeping the UI thread's loop running.
template <typename Work>
auto OnPoolThread(Work work)
{
    std::packaged_task<std::invoke_result_t<Work>()> task(std::move(work));
    auto result = task.get_future();
    auto shared = std::make_shared<decltype(task)>(std::move(task));
    Runtime::ThreadPool::Post([shared] { (*shared)(); });
    EXPECT_TRUE(PumpUntil([&] { return result.wait_for(0s) == std::future_status::ready; }));
    return result.get();
}

} // namespace

TEST(UiThread_Checks, TellTheUiThreadFromOthers)
{
    EXPECT_TRUE(Runtime::IsUiThread());
    EXPECT_NO_THROW(Runtime::EnsureUiThread());
    EXPECT_NO_THROW(Runtime::AssertUiThread());
    try {
        Runtime::EnsureNotUiThread();
        ADD_FAILURE() << "no exception";
    } catch (const Runtime::InvalidOperationException& e) {
        EXPECT_STREQ(e.what(), "Running on UI thread");
    }

    const auto offUi = OnPoolThread([] {
        std::string message;
        try {
            Runtime::EnsureUiThread();
        } catch (const Runtime::InvalidOperationException& e) {
            message = e.what();
        }
        Runtime::EnsureNotUiThread();
        return std::make_pair(Runtime::IsUiThread(), message);
    });
    EXPECT_FALSE(offUi.first);
    EXPECT_EQ(offUi.second, "Not running on UI thread");
}

TEST(UiThread_Post, NeverRunsInlineAndKeepsPostingOrderAcrossThreads)
{
    // Given actions posted from the UI thread and then from a pool thread
    std::vector<int> order;
    std::vector<bool> onUi;
    auto post = [&](int id) {
        Runtime::PostToUiThread([&, id] {
            order.push_back(id);
            onUi.push_back(Runtime::IsUiThread());
        });
    };
    post(1);
    post(2);
    EXPECT_TRUE(order.empty()) << "posted actions must not run inline";
    OnPoolThread([&] {
        for (int id = 3; id <= 5; ++id)
            post(id);
        return 0;
    });

    // When the loop runs
    ASSERT_TRUE(PumpUntil([&] { return order.size() == 5; }));

    // Then all ran on the UI thread in the order posted
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(onUi, std::vector<bool>(5, true));
}

TEST(UiThread_Post, AThrowingActionGoesToTheUnhandledHandlerOnTheUiThread)
{
    RuntimeTests::UnhandledRecorder unhandled;
    bool nextRan = false;
    OnPoolThread([&] {
        Runtime::PostToUiThread([] { throw std::runtime_error("posted failure"); });
        Runtime::PostToUiThread([&] { nextRan = true; });
        return 0;
    });

    ASSERT_TRUE(PumpUntil([&] { return nextRan; }));
    EXPECT_EQ(unhandled.Messages(), std::vector<std::string>{"posted failure"});
    EXPECT_EQ(unhandled.Threads(), std::vector<std::thread::id>{std::this_thread::get_id()});
}

TEST(UiThread_CallOn, RunsInlineOnTheUiThreadAndPostsFromOthers)
{
    bool ran = false;
    Runtime::CallOnUiThread([&] { ran = true; });
    EXPECT_TRUE(ran);

    std::atomic<bool> ranOnUi = false;
    OnPoolThread([&] {
        Runtime::CallOnUiThread([&] { ranOnUi = Runtime::IsUiThread(); });
        return 0;
    });
    EXPECT_TRUE(PumpUntil([&] { return ranOnUi.load(); }));
}

TEST(UiThread_Run, RunsInlineOnTheUiThreadWithoutDeadlock)
{
    int calls = 0;
    Runtime::RunOnUiThread([&] {
        // Nested calls on the UI thread run at once as well
        Runtime::RunOnUiThread([&] { ++calls; });
        ++calls;
    });
    EXPECT_EQ(calls, 2);
}

TEST(UiThread_Run, BlocksAPoolThreadUntilTheActionRanAndRethrowsItsFailure)
{
    // Given a pool thread that runs work on the UI thread and reads its effect at once
    const auto seen = OnPoolThread([] {
        int value = 0;
        bool onUi = false;
        Runtime::RunOnUiThread([&] {
            value = 42;
            onUi = Runtime::IsUiThread();
        });
        std::string error;
        try {
            Runtime::RunOnUiThread([] { throw Runtime::NotFoundException("missing"); });
        } catch (const Runtime::NotFoundException& e) {
            error = e.what();
        }
        return std::make_tuple(value, onUi, error);
    });

    // Then the caller saw the action's effect and its exception
    EXPECT_EQ(seen, std::make_tuple(42, true, std::string("missing")));
}
