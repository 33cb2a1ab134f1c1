/*
 * Holds the Unix epoch as a value-initialised system_clock time point.
 */
#pragma once

#include <chrono>

namespace Veltrix::Utils {

class SystemUtils {
public:
    // 1 January 1970, 00:00:00 UTC.
    static constexpr std::chrono::system_clock::time_point Jan1st1970{};
};

} // namespace Veltrix::Utils
