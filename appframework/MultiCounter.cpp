/*
 * Keeps a count per reason in one map behind one mutex, so each call sees a consistent map from
 * any thread.
 */
#include "appframework/MultiCounter.h"

namespace Veltrix::Core {

std::int32_t MultiCounter::Increase(const std::string& reason)
{
    std::lock_guard lock(m_mutex);
    return ++m_callerCounters[reason];
}

std::int32_t MultiCounter::GetCount(const std::string& reason)
{
    std::lock_guard lock(m_mutex);
    // operator[] inserts an unknown reason with 0, which is why this overload is not const.
    return m_callerCounters[reason];
}

std::int32_t MultiCounter::GetCount() const
{
    std::lock_guard lock(m_mutex);
    std::int32_t sum = 0;
    for (const auto& [reason, count] : m_callerCounters)
        sum += count;
    return sum;
}

} // namespace Veltrix::Core
