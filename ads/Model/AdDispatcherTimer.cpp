/*
 * Records the steady-clock time of each Start so that TimeElapsed can report the milliseconds
 * since then.
 */
#include "ads/Model/AdDispatcherTimer.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace Veltrix::Ads::Model {

void AdDispatcherTimer::Start()
{
    DispatcherTimer::Start();
    m_startedAt = Runtime::Clock::Current()->SteadyTime();
}

std::int32_t AdDispatcherTimer::TimeElapsed() const
{
    if (!m_startedAt)
        return 0;
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Runtime::Clock::Current()->SteadyTime() - *m_startedAt).count();
    // The 64-bit count is clamped before narrowing: past about 24.8 days it stays at the 32-bit
    // maximum instead of wrapping.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(elapsed, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

} // namespace Veltrix::Ads::Model
