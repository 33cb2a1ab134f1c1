// How a failed request reaches the log: the network's or the server's doing is one warning,
// anything of ours an error with its stack.

#include "platform/WinUtils/Web/HttpRequestException.h"
#include "platform/WinUtils/Web/RequestFailure.h"
#include "platform/WinUtils/Web/RestResponse.h"
#include "platform/WinUtils/Web/Url.h"
#include "runtime/Exceptions.h"
#include "tests/support/CapturedLog.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>
#include <string_view>
#include <string>
#include <vector>

namespace {

using Veltrix::WinUtils::Web::HttpRequestException;
using Veltrix::WinUtils::Web::RequestFailure;
using Veltrix::WinUtils::Web::RestResponse;
using Veltrix::WinUtils::Web::Url;
using Logger = TestSupport::CapturedLog::Logger;
using Reason = HttpRequestException::Reason;

class RequestFailureTest : public testing::Test {
protected:
    // The app's log, with the app's data in the test's folder.
    TestSupport::CapturedLog Log() const { return TestSupport::CapturedLog(Logger::LogLevel::INFO, m_data.path().toStdString()); }

private:
    QTemporaryDir m_data;
};

std::exception_ptr Failure(Reason reason) { return std::make_exception_ptr(HttpRequestException(reason, "the reason")); }

TEST_F(RequestFailureTest, TheNetworksOrTheServersDoingIsAWarning_AStopInformation_OursAnErrorWithItsStack)
{
    struct Case {
        const char* name;
        std::exception_ptr error;
        bool expected;
        const char* level;
    };
    const std::exception_ptr stopped = std::make_exception_ptr(Runtime::OperationCanceledException("The request was cancelled"));
    const std::vector<Case> cases = {
        {"no connection", Failure(Reason::ConnectFailed), true, "WARN "},
        {"time-out", Failure(Reason::Timeout), true, "WARN "},
        {"cut short or empty", Failure(Reason::ResponseIncomplete), true, "WARN "},
        {"too large", Failure(Reason::ResponseTooLarge), true, "WARN "},
        {"error status", Failure(Reason::HttpStatus), true, "WARN "},
        {"stopped (cancelled, or ended by the app's quit)", stopped, true, "INFO "},
        {"bad header or refused option", Failure(Reason::InvalidRequest), false, "ERROR "},
        {"refused scheme", Failure(Reason::RefusedScheme), false, "ERROR "},
        {"library call failed", Failure(Reason::Other), false, "ERROR "},
        {"any other exception", std::make_exception_ptr(std::logic_error("a fault of ours")), false, "ERROR "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RequestFailure::IsExpected(c.error), c.expected);
        const auto log = Log();

        RequestFailure::Log("Net", c.error, "The request failed");

        const auto lines = log.LinesStartingWith(c.level);
        ASSERT_EQ(lines.size(), 1u) << log.Text();
        EXPECT_NE(lines[0].find("#Net -- The request failed <"), std::string::npos) << lines[0];
        EXPECT_EQ(log.LinesStartingWith("   ").empty(), c.expected) << "a stack only with an error:\n" << log.Text();
        for (const char* other : {"INFO ", "WARN ", "ERROR "})
            if (std::string_view(other) != c.level)
                EXPECT_EQ(log.LinesStartingWith(other).size(), 0u) << log.Text();
    }
}

// A reply with an error status and no exception is the server's answer: a warning.
TEST_F(RequestFailureTest, AnErrorStatusWithoutAnExceptionIsAWarning)
{
    const auto log = Log();
    RestResponse response(Url("http://127.0.0.1/grid"));
    response.StatusCode = 503;

    RequestFailure::Log("Net", response, "The request failed");

    const auto lines = log.LinesStartingWith("WARN ");
    ASSERT_EQ(lines.size(), 1u) << log.Text();
    EXPECT_TRUE(lines[0].ends_with("#Net -- The request failed: HTTP status 503")) << lines[0];
    EXPECT_TRUE(log.LinesStartingWith("ERROR ").empty()) << log.Text();
}

} // namespace
