#pragma once

#include <cstdint>

namespace PlatformPCL::Diagnostics {

class TimePointStopwatch;

// A point in time noted on a stopwatch (a value: holders get copies).
class TimePoint {
public:
    TimePoint(std::int64_t milliseconds, std::int64_t ticks, const TimePointStopwatch* stopwatch)
        : milliseconds(milliseconds), ticks(ticks), stopwatch(stopwatch) {}

    std::int64_t Milliseconds() const { return milliseconds; }
    std::int64_t Ticks() const { return ticks; }
    const TimePointStopwatch* Stopwatch() const { return stopwatch; }

    // Diagnostic switch (initially true). UI thread only.
    static bool LoggerEnabled;

private:
    std::int64_t milliseconds;
    std::int64_t ticks;
    const TimePointStopwatch* stopwatch;
};

} // namespace PlatformPCL::Diagnostics
