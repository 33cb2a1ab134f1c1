#include "runtime/diagnostics/StackTraceText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

[[gnu::noinline]] std::string TraceFromANamedFunction() { return Runtime::CurrentStackTraceText(); }

TEST(StackTraceTextTest, OneAtLinePerFrameNamingTheCallerFirst)
{
    const std::string trace = TraceFromANamedFunction();

    // Every line is "   at ..." and ends in a line break
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back(), '\n');
    for (size_t start = 0; start < trace.size();) {
        const size_t end = trace.find('\n', start);
        EXPECT_EQ(trace.substr(start, 6), "   at ") << trace;
        start = end + 1;
    }
    // The innermost frame is the caller, with its source line from the debug information
    const std::string first = trace.substr(0, trace.find('\n'));
    EXPECT_THAT(first, ::testing::HasSubstr("TraceFromANamedFunction"));
    EXPECT_THAT(first, ::testing::HasSubstr("StackTraceTextTest.cpp:"));
}

} // namespace
