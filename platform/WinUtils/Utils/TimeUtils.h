#pragma once

#include <chrono>
#include <cstdint>

namespace Veltrix::WinUtils::Utils {

// Conversions between points in time (UTC) and milliseconds since 1 January 1970 UTC
// (truncated toward zero), and ticks: 100-nanosecond intervals since 1 January of the
// year 1 UTC, the form stored files keep points in time in (rounded down).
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

    // The ticks of 1 January 1970 UTC.
    static constexpr int64_t UnixEpochTicks = 621355968000000000;
    static int64_t ToTicks(DateTime dateTime);
    // A tick count outside the range a DateTime holds is an ArgumentOutOfRangeException.
    static DateTime FromTicks(int64_t ticks);
};

} // namespace Veltrix::WinUtils::Utils
