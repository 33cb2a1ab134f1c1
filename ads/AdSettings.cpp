#include "ads/AdSettings.h"

#include <QDateTime>

#include <chrono>

namespace Veltrix::Ads {

namespace {

using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>;

// Seconds east of UTC of the local time zone at `utcSeconds`.
std::int64_t LocalOffsetSeconds(std::int64_t utcSeconds)
{
    return QDateTime::fromSecsSinceEpoch(utcSeconds).offsetFromUtc();
}

} // namespace

Runtime::Clock::WallTimePoint AdSettings::PreviousInterstitialDateTime() const
{
    using Time = Runtime::Clock::WallTimePoint;
    // The clock's nanoseconds reach about 292 years either side of 1970: 0 ticks
    // (0001-01-01) and other far times become the earliest or latest it holds.
    constexpr std::int64_t reachSeconds = 9'000'000'000;
    const std::int64_t secondsFromEpoch = PreviousInterstitialTicks / 10000000 - UnixEpochTicks / 10000000;
    if (secondsFromEpoch < -reachSeconds)
        return Time::min();
    if (secondsFromEpoch > reachSeconds)
        return Time::max();
    const Ticks sinceEpoch(PreviousInterstitialTicks - UnixEpochTicks);
    const auto localSeconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch).count();
    // The stored time is local: take off the zone's offset at that moment.
    const auto utc = sinceEpoch - std::chrono::seconds(LocalOffsetSeconds(localSeconds));
    return Time(std::chrono::duration_cast<Time::duration>(utc));
}

std::int64_t AdSettings::LocalTicks(Runtime::Clock::WallTimePoint time)
{
    const auto sinceEpoch = std::chrono::duration_cast<Ticks>(time.time_since_epoch());
    const auto utcSeconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch).count();
    return sinceEpoch.count() + LocalOffsetSeconds(utcSeconds) * 10000000 + UnixEpochTicks;
}

} // namespace Veltrix::Ads
