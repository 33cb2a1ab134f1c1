/*
 * Measures elapsed time from construction on the runtime clock's steady time, and keeps zeroed
 * time points by index.
 */
#include "platform/PCL/Diagnostics/TimePointStopwatch.h"

#include "runtime/clock/Clock.h"

namespace PlatformPCL::Diagnostics {

TimePointStopwatch::TimePointStopwatch() : startedAt(Runtime::Clock::Current()->SteadyTime()) {}

std::chrono::nanoseconds TimePointStopwatch::Elapsed() const
{
    return Runtime::Clock::Current()->SteadyTime() - startedAt;
}

TimePoint TimePointStopwatch::operator[](int index)
{
    // try_emplace leaves an existing entry alone, so each index gets one point and later calls
    // return copies of it.
    return timePoints.try_emplace(index, 0, 0, this).first->second;
}

} // namespace PlatformPCL::Diagnostics
