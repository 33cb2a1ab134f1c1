#pragma once

// The process's resident memory as /proc reports it, for the benchmarks that measure peaks.

#include <fstream>
#include <string>

namespace Bench {

// A "<field> <n> kB" line of /proc/self/status ("VmRSS:", "VmHWM:"): n, or 0.
inline long ReadStatusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::string(field).size()));
    return 0;
}

// The peak resident size starts again from the current one.
inline void ResetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace Bench
