#include "engine/Utils/TimeUtils.h"

#include "runtime/clock/Clock.h"

#include <algorithm>

namespace Veltrix::Core::Utils {

namespace {

// The span that 100-ns ticks can hold, in milliseconds.
constexpr std::int64_t MaxTickSpanMs = 922'337'203'685'477;
// Milliseconds from 1 January of year 1 to 1 January 1970.
constexpr std::int64_t YearOneToUnixEpochMs = 62'135'596'800'000;

} // namespace

std::int64_t TimeUtils::CurrentTimeMillis()
{
    return std::clamp(Runtime::Clock::Current()->WallTimeMs(), -MaxTickSpanMs, MaxTickSpanMs);
}

std::int64_t TimeUtils::CurrentMiliseconds()
{
    return Runtime::Clock::Current()->WallTimeMs() + YearOneToUnixEpochMs;
}

} // namespace Veltrix::Core::Utils
