#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace Veltrix::Core {

// Counts per reason. Any thread.
class MultiCounter {
public:
    // Adds one to the reason's count (a new reason starts at 0) and returns the new count.
    std::int32_t Increase(const std::string& reason);
    // The reason's count; a new reason is added with 0.
    std::int32_t GetCount(const std::string& reason);
    // The sum over all reasons.
    std::int32_t GetCount() const;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::int32_t> m_callerCounters;
};

} // namespace Veltrix::Core
