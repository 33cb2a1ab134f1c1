/*
 * Checks that Runtime::StackTrace lists frames innermost first, each as an "   at " line with its
 * function and source file and line, and that skip counts and hidden prefixes drop the caller's
 * own frames. It also checks that a very deep stack is cut to MaxFrames and that the runtime's
 * exceptions carry the trace of where they were thrown. The helpers are noinline and bump a
 * volatile counter after each call, so each one keeps a frame the tests can look for by name.
 */
#include "runtime/Exceptions.h"
#include "runtime/diagnostics/StackTrace.h"
#include "tests/support/TextLines.h"

#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <vector>

namespace {

// Work after each call keeps the calls from becoming jumps, so every function below
// keeps a frame of its own.
volatile int g_calls = 0;

using TestSupport::LineWith;
using TestSupport::Lines;

// With skip 0 this function's own frame is the innermost; each unit of skip drops one more frame,
// starting here.
[[gnu::noinline]] Runtime::StackTrace TraceInner(size_t skip)
{
    Runtime::StackTrace trace = Runtime::StackTrace::Capture(skip);
    g_calls = g_calls + 1;
    return trace;
}

[[gnu::noinline]] Runtime::StackTrace TraceOuter(size_t skip)
{
    Runtime::StackTrace trace = TraceInner(skip);
    g_calls = g_calls + 1;
    return trace;
}

[[gnu::noinline]] Runtime::StackTrace TraceDeep(int depth)
{
    // The recursion reaches Capture only at depth 0, so a call with 200 leaves 201 TraceDeep
    // frames below the test, more than the cap.
    Runtime::StackTrace trace = depth == 0 ? Runtime::StackTrace::Capture() : TraceDeep(depth - 1);
    g_calls = g_calls + 1;
    return trace;
}

[[gnu::noinline]] void ThrowFromTheStore()
{
    g_calls = g_calls + 1;
    throw Runtime::IOException("disk full");
}

} // namespace

TEST(StackTraceTest, Capture_InnermostFirstWithFunctionsFilesAndLines)
{
    // The chain is TraceOuter, then TraceInner, then Capture, so with nothing skipped TraceInner
    // must come first and TraceOuter second.
    const auto lines = Lines(TraceOuter(0).ToString());

    // The trace starts at its taker, not inside the trace code, and each line is a frame
    ASSERT_GE(lines.size(), 3u);
    EXPECT_NE(lines[0].find("TraceInner"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("TraceOuter"), std::string::npos) << lines[1];
    EXPECT_NE(lines[0].find("StackTraceTest.cpp:"), std::string::npos) << lines[0];
    for (const auto& line : lines)
        EXPECT_TRUE(line.starts_with("   at ")) << line;
    // LineWith gives -1 when no line holds the text, so this checks that the capture code left out
    // its own frame.
    EXPECT_EQ(LineWith(lines, "StackTrace::Capture"), -1);
}

TEST(StackTraceTest, SkipAndHiddenPrefixesLeaveOutTheTakersFrames)
{
    // The first call skips TraceInner at capture time and the second hides it only when printing;
    // both leave TraceOuter on top.
    EXPECT_NE(Lines(TraceOuter(1).ToString())[0].find("TraceOuter"), std::string::npos);
    EXPECT_NE(Lines(TraceOuter(0).ToString({"TraceInner"}))[0].find("TraceOuter"), std::string::npos)
        << TraceOuter(0).ToString();
    // A default-made trace holds no frames and prints as an empty string.
    EXPECT_EQ(Runtime::StackTrace().ToString(), "");
}

TEST(StackTraceTest, DeepStack_KeepsTheInnermostFrames)
{
    const Runtime::StackTrace trace = TraceDeep(200);
    // The stack is deeper than MaxFrames, so the trace is full; both ends being TraceDeep shows
    // the innermost frames were kept.
    EXPECT_EQ(trace.Size(), Runtime::StackTrace::MaxFrames);
    const auto lines = Lines(trace.ToString());
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.front().find("TraceDeep"), std::string::npos);
    EXPECT_NE(lines.back().find("TraceDeep"), std::string::npos);
}

TEST(StackTraceTest, OurExceptionsKeepWhereTheyWereThrown_AlsoThroughAnExceptionPointer)
{
    std::exception_ptr error;
    try {
        ThrowFromTheStore();
    } catch (...) {
        // Keeping the exception in an exception_ptr lets it be rethrown outside the original
        // catch, far from the throw.
        error = std::current_exception();
    }

    // Caught far from the throw, the exception still names the function that threw it
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        const auto* thrown = dynamic_cast<const Runtime::ExceptionTrace*>(&e);
        ASSERT_NE(thrown, nullptr);
        const auto lines = Lines(thrown->ThrowTrace().ToString());
        const int thrower = LineWith(lines, "ThrowFromTheStore");
        ASSERT_GE(thrower, 0) << thrown->ThrowTrace().ToString();
        // The thrower's line comes before the test's own line, so the frames run innermost first.
        EXPECT_LT(thrower, LineWith(lines, "OurExceptionsKeepWhereTheyWereThrown"));
        EXPECT_EQ(LineWith(lines, "ExceptionTrace::"), -1);
    }
    // A std:: exception carries none
    const std::runtime_error plain("x");
    // The cast starts from the std::exception base, the same way the catch above reached the
    // exception.
    EXPECT_EQ(dynamic_cast<const Runtime::ExceptionTrace*>(static_cast<const std::exception*>(&plain)), nullptr);
}
