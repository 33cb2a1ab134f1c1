#pragma once

#include "platform/PCL/Diagnostics/TimePoint.h"

#include <chrono>
#include <map>

namespace PlatformPCL::Diagnostics {

// A stopwatch on the process clock, running from its creation, that keeps time points by
// index. For single-threaded diagnostic use.
class TimePointStopwatch {
public:
    TimePointStopwatch();
    TimePointStopwatch(const TimePointStopwatch&) = delete;
    TimePointStopwatch& operator=(const TimePointStopwatch&) = delete;

    std::chrono::nanoseconds Elapsed() const;
    // The time point stored under `index`; a zero one bound to this stopwatch on first use.
    TimePoint operator[](int index);

private:
    std::chrono::nanoseconds startedAt;
    std::map<int, TimePoint> timePoints;
};

} // namespace PlatformPCL::Diagnostics
