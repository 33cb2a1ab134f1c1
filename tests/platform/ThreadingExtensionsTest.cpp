/*
 * These tests cover the UI-thread helpers and two task wrappers. CallOnUI goes through the current
 * device manager, which here counts dispatches, and hands back the function's result or exception
 * as a task. FailOnException and ForgetButHandleError act on faults but treat
 * OperationCanceledException as no failure. Failing rethrows a given exception on a pool thread,
 * so each wrapper sees a real asynchronous fault.
 */
#include "platform/PCL/TaskFireForgetExtensions.h"
#include "platform/WinUtils/DeviceManager.h"
#include "platform/WinUtils/Utils/TaskExtensions.h"
#include "platform/WinUtils/Utils/ThreadingExtensions.h"
#include "platform/WinUtils/WinRTDeviceManager.h"
#include "runtime/Exceptions.h"
#include "runtime/tasks/RunOnPool.h"
#include "tests/runtime/TaskTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using RuntimeTests::Await;
using RuntimeTests::PumpUntil;
using RuntimeTests::UnhandledRecorder;
using Veltrix::WinUtils::Utils::TaskExtensions;
using Veltrix::WinUtils::Utils::ThreadingExtensions;

namespace {

// Counts what reaches the device manager's dispatch.
class CountingDeviceManager : public Veltrix::WinUtils::WinRTDeviceManager {
public:
    // The counter is atomic because CallOnUI may be called from any thread.
    std::atomic<int> calls{0};
    void CallOnUI(std::function<void()> action) override
    {
        ++calls;
        // Forwards to the base class, so the action still runs; the override only counts.
        WinRTDeviceManager::CallOnUI(std::move(action));
    }
};

QCoro::Task<int> Failing(std::exception_ptr error)
{
    // Declared to return int only so that RunOnPool has a result type; it always rethrows.
    auto job = [error]() -> int { std::rethrow_exception(error); };
    co_return co_await Runtime::RunOnPool(std::move(job));
}

} // namespace

TEST(ThreadingExtensions, CallOnUIGoesThroughTheDeviceManagerAndHandsBackTheResult)
{
    const auto manager = std::make_shared<CountingDeviceManager>();
    // Installed as current so the static CallOnUI reaches it. It is reset to nullptr at the end so
    // later tests do not use it.
    Veltrix::WinUtils::DeviceManager::SetCurrent(manager);

    // From another thread: queued to the UI thread
    std::atomic<bool> ranOnUi{false};
    // The join returns once the call has queued the action, which runs only when the UI thread
    // pumps events.
    std::jthread([&] { ThreadingExtensions::CallOnUI([&] { ranOnUi = ThreadingExtensions::IsUiThread(); }); }).join();
    EXPECT_FALSE(ranOnUi);
    EXPECT_TRUE(PumpUntil([&] { return ranOnUi.load(); }));

    // A function's result, or its failure, reaches the caller
    EXPECT_EQ(Await(ThreadingExtensions::CallOnUI([] { return 42; })), 42);
    EXPECT_THROW(Await(ThreadingExtensions::CallOnUI([]() -> int { throw std::runtime_error("no"); })), std::runtime_error);
    // The 3 calls are the one from the other thread plus the two just above.
    EXPECT_EQ(manager->calls, 3);

    // The test body itself runs on the UI thread.
    EXPECT_NO_THROW(ThreadingExtensions::EnsureUiThread());
    EXPECT_THROW(ThreadingExtensions::EnsureNotUiThread(), Runtime::InvalidOperationException);
    Veltrix::WinUtils::DeviceManager::SetCurrent(nullptr);
}

TEST(TaskExtensions_FailOnException, ReportsAFaultButNotACancellation)
{
    UnhandledRecorder unhandled;
    auto failed = TaskExtensions::FailOnException(Failing(std::make_exception_ptr(std::runtime_error("boom"))));
    auto cancelled = TaskExtensions::FailOnException(Failing(std::make_exception_ptr(Runtime::OperationCanceledException())));
    EXPECT_THROW(Await(failed), std::runtime_error);
    EXPECT_THROW(Await(cancelled), Runtime::OperationCanceledException);
    QCoreApplication::processEvents();
    // Only "boom" is reported; the cancelled task rethrows its exception to the awaiter but is not
    // reported.
    EXPECT_EQ(unhandled.Messages(), std::vector<std::string>{"boom"});
}

TEST(TaskFireForgetExtensions, ForgetButHandleErrorSeesOnlyFaults)
{
    using PlatformPCL::TaskFireForgetExtensions;
    UnhandledRecorder unhandled;
    std::vector<std::string> handled;
    const auto handler = [&](std::exception_ptr error) { handled.push_back(Runtime::DescribeException(error)); };

    TaskFireForgetExtensions::ForgetButHandleError(Failing(std::make_exception_ptr(std::runtime_error("boom"))), handler);
    TaskFireForgetExtensions::ForgetButHandleError(Failing(std::make_exception_ptr(Runtime::OperationCanceledException())), handler);
    auto fine = [] { return 1; };
    // A task that succeeds never calls the handler.
    TaskFireForgetExtensions::ForgetButHandleError(Runtime::RunOnPool(std::move(fine)), handler);
    TaskFireForgetExtensions::Forget(Failing(std::make_exception_ptr(std::runtime_error("ignored"))));

    ASSERT_TRUE(PumpUntil([&] { return !handled.empty(); }));
    // Waiting for the pool to go idle and then pumping events lets any late handler call or report
    // arrive before the exact checks below.
    ASSERT_TRUE(Runtime::ThreadPool::WaitForIdle(RuntimeTests::Guard));
    QCoreApplication::processEvents();
    EXPECT_EQ(handled, std::vector<std::string>{"boom"});
    // The fault dropped by Forget is not sent to the unhandled-exception handler either.
    EXPECT_TRUE(unhandled.Messages().empty());
}
