#pragma once

#include <chrono>
#include <cstdint>

namespace Veltrix::Core::Utils {

// The engine's two millisecond clocks, read from the process clock so that tests can
// move them. Any thread.
class TimeUtils {
public:
    static constexpr std::chrono::sys_days Jan1st1970{std::chrono::year{1970} / 1 / 1};
    static constexpr std::chrono::sys_days date70 = Jan1st1970;
    static constexpr std::chrono::sys_days date00{std::chrono::year{2001} / 1 / 1};

    // Milliseconds since 1 January 1970, UTC.
    static std::int64_t CurrentTimeMillis();
    // Milliseconds since the start of year 1; only differences of it mean anything.
    static std::int64_t CurrentMiliseconds();
};

} // namespace Veltrix::Core::Utils
