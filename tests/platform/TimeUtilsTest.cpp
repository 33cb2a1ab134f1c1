/*
 * These tests check conversion between system_clock times and signed milliseconds since the Unix
 * epoch in both directions. Parts below a millisecond are cut toward zero, and out-of-range values
 * are refused. They also check that CurrentTimeMillis reads the system clock.
 */
#include "platform/Utils/SystemUtils.h"
#include "platform/WinUtils/Utils/TimeUtils.h"
#include "runtime/Exceptions.h"

#include <gtest/gtest.h>

using Veltrix::WinUtils::Utils::TimeUtils;
using namespace std::chrono;

TEST(TimeUtils, ConvertsBetweenTimesAndUnixMilliseconds)
{
    const auto epoch = Veltrix::Utils::SystemUtils::Jan1st1970;
    EXPECT_EQ(TimeUtils::ToTimeMillis(epoch), 0);
    EXPECT_EQ(TimeUtils::ToDateTime(0), epoch);

    // 2021-03-04 05:06:07.089 UTC
    const auto time = sys_days(2021y / March / 4) + 5h + 6min + 7s + 89ms;
    EXPECT_EQ(TimeUtils::ToTimeMillis(time), 1614834367089);
    EXPECT_EQ(TimeUtils::ToDateTime(1614834367089), time);
    // Sub-millisecond parts are cut toward zero, on either side of the epoch.
    EXPECT_EQ(TimeUtils::ToTimeMillis(time + 999us), 1614834367089);
    // 1500 µs before the epoch is −1.5 ms, and cutting toward zero gives −1, not −2.
    EXPECT_EQ(TimeUtils::ToTimeMillis(epoch - 1500us), -1);
    // −86400000 ms is exactly one day before the epoch, at midnight.
    EXPECT_EQ(TimeUtils::ToDateTime(-86400000), sys_days(1969y / December / 31));

    EXPECT_EQ(TimeUtils::DeltaTimeMillis(time, epoch), 1614834367089);
    // The extra 500 µs is dropped, so the result is the exact negative of the forward delta.
    EXPECT_EQ(TimeUtils::DeltaTimeMillis(epoch, time + 500us), -1614834367089);
    EXPECT_THROW(TimeUtils::ToDateTime(std::numeric_limits<int64_t>::max()), Runtime::ArgumentOutOfRangeException);
}

TEST(TimeUtils, CurrentTimeMillisIsTheSystemTime)
{
    // Reading the system clock before and after brackets the value, so the check does not depend
    // on timing.
    const int64_t before = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    const int64_t now = TimeUtils::CurrentTimeMillis();
    const int64_t after = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
}
