/*
 * Tests the engine's small utilities. These are Randomizer's weighted draws, with and without
 * repeating indexes, along with its static helpers. PermutationSet's round-by-round draws are
 * checked too, and TimeUtils' readings are taken through the process clock. A VirtualClock
 * replaces that clock so the time readings are exact, and the previous clock is restored at the
 * end of that test.
 */
#include "engine/Utils/PermutationSet.h"
#include "engine/Utils/Randomizer.h"
#include "engine/Utils/TimeUtils.h"
#include "runtime/clock/VirtualClock.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using Veltrix::Core::Utils::PermutationSet;
using Veltrix::Core::Utils::Randomizer;
using Veltrix::Core::Utils::TimeUtils;

TEST(Randomizer, RepeatingIndexesFillRunsBetweenMainDraws)
{
    // Weights 9 and 1 with index 0 repeating five times give a fixed cycle: five 0s, then one 1,
    // again every six draws.
    Randomizer randomizer({9, 1});
    randomizer.SetRepeatingIndexes(std::vector<int>{0});
    randomizer.SetRepeatNTimes(5);

    std::vector<int> draws;
    for (int i = 0; i < 18; ++i)
        draws.push_back(randomizer.getWeightedRandomIndex());

    const std::vector<int> round{0, 0, 0, 0, 0, 1};
    for (std::size_t i = 0; i < draws.size(); ++i)
        EXPECT_EQ(draws[i], round[i % round.size()]) << "draw " << i;
}

TEST(Randomizer, WithoutRepeatingEveryRoundDrawsEachTicketOnce)
{
    // Weights 2, 1, 3 and 0 make six tickets per round. So every six draws give index 0 twice,
    // index 1 once and index 2 three times, and never the zero-weight index 3.
    Randomizer randomizer({2, 1, 3, 0});
    for (int round = 0; round < 20; ++round) {
        std::map<int, int> counts;
        for (int draw = 0; draw < 6; ++draw)
            ++counts[randomizer.getWeightedRandomIndex()];
        EXPECT_EQ(counts, (std::map<int, int>{{0, 2}, {1, 1}, {2, 3}})) << "round " << round;
    }
}

TEST(Randomizer, StaticDrawFollowsTheWeights)
{
    // An empty or all-zero weight list gives -1, and RandomIndex(0) gives 0.
    EXPECT_EQ(Randomizer::getWeightedRandomIndex({}), -1);
    EXPECT_EQ(Randomizer::getWeightedRandomIndex({0, 0}), -1);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(Randomizer::getWeightedRandomIndex({0, 5, 0}), 1);
        const int index = Randomizer::RandomIndex(3);
        EXPECT_TRUE(index >= 0 && index < 3) << index;
    }
    EXPECT_EQ(Randomizer::RandomIndex(0), 0);
}

TEST(PermutationSet, EachValueOncePerRoundAndNoRepeatAcrossRounds)
{
    // The first draw of each round must differ from the last draw of the round before; previous
    // starts at 0, a value the set never holds.
    PermutationSet<int> set(std::vector<int>{1, 2, 3});
    int previous = 0;
    for (int round = 0; round < 200; ++round) {
        std::set<int> seen;
        for (int draw = 0; draw < 3; ++draw) {
            const int value = set.Get();
            if (draw == 0) {
                EXPECT_NE(value, previous) << "round " << round;
            }
            seen.insert(value);
            previous = value;
        }
        EXPECT_EQ(seen, (std::set<int>{1, 2, 3})) << "round " << round;
    }
}

TEST(PermutationSet, EmptyOrSingleSet)
{
    PermutationSet<int> empty;
    // An empty set keeps returning the default int, 0.
    EXPECT_EQ(empty.Get(), 0);
    EXPECT_EQ(empty.Get(), 0);

    PermutationSet<int> single;
    single.Add(7);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(single.Get(), 7);
}

TEST(TimeUtils, BothClocksFollowTheProcessClock)
{
    using namespace std::chrono;
    // The virtual clock is made current so that TimeUtils reads it; the previous clock is kept for
    // restoring.
    auto clock = std::make_shared<Runtime::VirtualClock>(sys_days{year{2026} / 12 / 14});
    const auto previous = Runtime::Clock::SetCurrent(clock);

    const std::int64_t millis = TimeUtils::CurrentTimeMillis();
    EXPECT_EQ(millis, duration_cast<milliseconds>((sys_days{year{2026} / 12 / 14}).time_since_epoch()).count());
    // The two readings differ by a fixed 62,135,596,800,000 ms.
    EXPECT_EQ(TimeUtils::CurrentMiliseconds() - millis, 62'135'596'800'000);

    const std::int64_t before = TimeUtils::CurrentMiliseconds();
    // Advancing the virtual clock by 250 ms moves the reading by exactly 250.
    clock->Advance(milliseconds(250));
    EXPECT_EQ(TimeUtils::CurrentMiliseconds() - before, 250);

    Runtime::Clock::SetCurrent(previous);
}
