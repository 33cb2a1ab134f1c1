#pragma once

#include <chrono>
#include <cstdint>

namespace Veltrix::WinUtils::Utils {

// Conversions between points in time (UTC) and milliseconds since 1 January 1970 UTC.
// Milliseconds are truncated toward zero.
class TimeUtils {
public:
    using DateTime = std::chrono::system_clock::time_point;

    static int64_t CurrentTimeMillis();
    static int64_t ToTimeMillis(DateTime dateTime);
    // A millisecond count outside the range a DateTime holds (about the years 1678 to
    // 2261) is an ArgumentOutOfRangeException.
    static DateTime ToDateTime(int64_t timeMillis);
    // Milliseconds from `another` to `one`.
    static int64_t DeltaTimeMillis(DateTime one, DateTime another);
};

} // namespace Veltrix::WinUtils::Utils
