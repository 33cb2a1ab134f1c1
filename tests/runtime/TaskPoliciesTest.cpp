#include "runtime/Exceptions.h"
#include "runtime/tasks/Delay.h"
#include "runtime/tasks/RunOnPool.h"
#include "runtime/tasks/TaskPolicies.h"

#include <QCoreApplication>
#include "TaskTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace std::chrono_literals;
using RuntimeTests::ScopedVirtualClock;
using RuntimeTests::UnhandledRecorder;

namespace {

// Fails (or succeeds) after 10 ms of virtual time, counting how far it got.
QCoro::Task<int> AfterDelay(bool fail, int& finished)
{
    co_await Runtime::Delay(10ms);
    ++finished;
    if (fail)
        throw Runtime::InvalidOperationException("background failure");
    co_return 7;
}

QCoro::Task<int> FailsAtOnce()
{
    throw std::runtime_error("still a fault");
    co_return 0;
}

} // namespace

TEST(TaskPolicies_FailOnException, HandsTheFaultToTheUnhandledHandlerOnTheUiThreadOnce)
{
    ScopedVirtualClock clock;
    UnhandledRecorder unhandled;
    int finished = 0;

    // Given one failing and one succeeding task, neither awaited
    Runtime::FailOnException(AfterDelay(true, finished));
    Runtime::FailOnException(AfterDelay(false, finished));
    EXPECT_TRUE(unhandled.Messages().empty());

    // When they finish
    clock->Advance(10ms);

    // Then only the fault reached the handler, once, on the UI thread
    EXPECT_EQ(finished, 2);
    ASSERT_TRUE(RuntimeTests::PumpUntil([&] { return !unhandled.Messages().empty(); }));
    EXPECT_EQ(unhandled.Messages(), std::vector<std::string>{"background failure"});
    EXPECT_EQ(unhandled.Threads(), std::vector<std::thread::id>{std::this_thread::get_id()});
}

TEST(TaskPolicies_FailOnException, AFaultOnThePoolIsReportedAndAwaitersStillSeeTheOutcome)
{
    UnhandledRecorder unhandled;
    auto failing = Runtime::FailOnException(Runtime::RunOnPool([]() -> int { throw std::runtime_error("pool job failed"); }));
    EXPECT_THROW(RuntimeTests::Await(failing), std::runtime_error);
    EXPECT_EQ(unhandled.Messages(), std::vector<std::string>{"pool job failed"});

    EXPECT_EQ(RuntimeTests::Await(Runtime::FailOnException(Runtime::RunOnPool([] { return 5; }))), 5);
    EXPECT_EQ(unhandled.Messages().size(), 1u);
}

// The app's end drops every timer: a task still waiting on one ends cancelled, which is
// no fault to report, while a fault of another task still is.
TEST(TaskPolicies_FailOnException, ACancellationIsNoFault)
{
    ScopedVirtualClock clock;
    UnhandledRecorder unhandled;
    int finished = 0;
    auto waiting = Runtime::FailOnException(AfterDelay(false, finished));

    clock->DropTimers();
    auto failing = Runtime::FailOnException(FailsAtOnce());

    ASSERT_TRUE(RuntimeTests::PumpUntil([&] { return waiting.isReady() && !unhandled.Messages().empty(); }));
    EXPECT_THROW(RuntimeTests::ResultOf(waiting), Runtime::OperationCanceledException);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(unhandled.Messages(), std::vector<std::string>{"still a fault"});
}

TEST(TaskPolicies_IgnoreAndForget, DropTheFaultButLetTheTaskRunToItsEnd)
{
    ScopedVirtualClock clock;
    UnhandledRecorder unhandled;
    int finished = 0;

    Runtime::Forget(AfterDelay(true, finished));
    auto ignored = Runtime::IgnoreExceptions(AfterDelay(true, finished));
    clock->Advance(10ms);
    QCoreApplication::processEvents();

    EXPECT_EQ(finished, 2);
    EXPECT_TRUE(unhandled.Messages().empty());
    // Whoever does await an ignored task still sees its outcome
    ASSERT_TRUE(ignored.isReady());
    EXPECT_THROW(RuntimeTests::ResultOf(ignored), Runtime::InvalidOperationException);
}

TEST(UnhandledException_Default, LogsWithoutEndingTheProcess)
{
    // No handler installed: a report is logged and the caller goes on
    const auto previous = Runtime::SetUnhandledExceptionHandler({});
    Runtime::ReportUnhandledException(std::make_exception_ptr(std::runtime_error("logged only")));
    Runtime::SetUnhandledExceptionHandler(previous);

    // A handler that throws is logged as well, never propagated
    Runtime::SetUnhandledExceptionHandler([](std::exception_ptr) { throw std::logic_error("handler broke"); });
    EXPECT_NO_THROW(Runtime::ReportUnhandledException(std::make_exception_ptr(std::runtime_error("x"))));
    Runtime::SetUnhandledExceptionHandler(previous);
}
