/*
 * Converts between system_clock time points, Unix milliseconds and ticks counted from the year 1.
 * Each conversion from a count first checks it against what the clock's duration can hold, so
 * input out of range throws ArgumentOutOfRangeException instead of overflowing.
 */
#include "platform/WinUtils/Utils/TimeUtils.h"

#include "runtime/Exceptions.h"

namespace Veltrix::WinUtils::Utils {

using std::chrono::duration_cast;
using std::chrono::milliseconds;

int64_t TimeUtils::CurrentTimeMillis() { return ToTimeMillis(std::chrono::system_clock::now()); }

int64_t TimeUtils::ToTimeMillis(DateTime dateTime)
{
    return duration_cast<milliseconds>(dateTime.time_since_epoch()).count();
}

TimeUtils::DateTime TimeUtils::ToDateTime(int64_t timeMillis)
{
    // The accepted range is symmetric around 1970, from -limit to +limit. Here limit is the
    // clock's largest duration truncated to whole milliseconds, so converting back can never
    // exceed it.
    constexpr auto limit = duration_cast<milliseconds>(DateTime::duration::max()).count();
    if (timeMillis > limit || timeMillis < -limit)
        throw Runtime::ArgumentOutOfRangeException("timeMillis");
    return DateTime(duration_cast<DateTime::duration>(milliseconds(timeMillis)));
}

int64_t TimeUtils::DeltaTimeMillis(DateTime one, DateTime another)
{
    // duration_cast truncates toward zero, so points 1.9 ms apart give 1 and points -1.9 ms apart
    // give -1.
    return duration_cast<milliseconds>(one - another).count();
}

namespace {
using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;
}

int64_t TimeUtils::ToTicks(DateTime dateTime)
{
    // floor, not duration_cast, so a point before 1970 with a sub-tick remainder rounds down: -50
    // ns since the epoch gives -1 tick, that is UnixEpochTicks - 1.
    return std::chrono::floor<Ticks>(dateTime.time_since_epoch()).count() + UnixEpochTicks;
}

TimeUtils::DateTime TimeUtils::FromTicks(int64_t ticks)
{
    // DateTime counts finer units than ticks, so its range in ticks is the narrower one.
    constexpr int64_t limit = duration_cast<Ticks>(DateTime::duration::max()).count();
    // The window is centred on the epoch in ticks, UnixEpochTicks ± limit. The sum stays far below
    // the int64 maximum, so it cannot overflow.
    if (ticks > limit + UnixEpochTicks || ticks < UnixEpochTicks - limit)
        throw Runtime::ArgumentOutOfRangeException("ticks");
    return DateTime(duration_cast<DateTime::duration>(Ticks(ticks - UnixEpochTicks)));
}

} // namespace Veltrix::WinUtils::Utils
