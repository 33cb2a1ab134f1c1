#include "engine/Animations/AnimationBase.h"
#include "engine/Utils/Util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <thread>
#include <vector>

using Veltrix::Core::Animations::AnimationBase;
using Veltrix::Utils::Util;

TEST(Util, AnimationRunsFromEntryUntilFinishedOrExit)
{
    EXPECT_FALSE(Util::IsAnimationRunning(nullptr));

    AnimationBase animation("knockout");
    EXPECT_FALSE(Util::IsAnimationRunning(&animation));
    animation.OnEntry();
    EXPECT_TRUE(Util::IsAnimationRunning(&animation));
    animation.OnFinished();
    EXPECT_FALSE(Util::IsAnimationRunning(&animation));
    animation.OnExit();
    EXPECT_FALSE(Util::IsAnimationRunning(&animation));

    // Left early: exit without finishing.
    AnimationBase interrupted("poke");
    interrupted.OnEntry();
    interrupted.OnExit();
    EXPECT_FALSE(Util::IsAnimationRunning(&interrupted));
    // Restarted by its own subclass after finishing.
    animation.OnEntry();
    EXPECT_TRUE(Util::IsAnimationRunning(&animation));
}

TEST(AnimationBase, HooksRaiseTheirEvents)
{
    AnimationBase animation("poke");
    std::vector<std::string> raised;
    animation.Entry.connect([&](AnimationBase& sender) { raised.push_back("entry " + sender.Name()); });
    animation.Finished.connect([&](AnimationBase&) { raised.push_back("finished"); });
    animation.Exit.connect([&](AnimationBase&) { raised.push_back("exit"); });

    animation.OnEntry();
    animation.OnFinished();
    animation.OnExit();
    EXPECT_EQ(raised, (std::vector<std::string>{"entry poke", "finished", "exit"}));
    EXPECT_TRUE(animation.Ended());
}

TEST(Util, SharedRandomGeneratorServesConcurrentCallersOneAtATime)
{
    // A distribution that draws from the generator and hands out a ticket from a plain
    // counter: only draws made one at a time give every ticket exactly once.
    struct Ticket {
        int* next;
        int operator()(std::mt19937& generator)
        {
            generator();
            return (*next)++;
        }
    };
    constexpr int Threads = 4;
    constexpr int Draws = 10000;
    int next = 0;
    std::vector<std::vector<int>> tickets(Threads);

    // When four threads draw at once
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&next, &tickets, t] {
            Ticket ticket{&next};
            for (int i = 0; i < Draws; ++i)
                tickets[static_cast<size_t>(t)].push_back(Util::rand(ticket));
        });
    }
    for (auto& thread : threads)
        thread.join();

    // Then each thread saw its tickets rise, and together they hold each ticket once
    std::vector<int> all;
    for (const auto& own : tickets) {
        EXPECT_TRUE(std::is_sorted(own.begin(), own.end()));
        all.insert(all.end(), own.begin(), own.end());
    }
    std::sort(all.begin(), all.end());
    std::vector<int> expected(Threads * Draws);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(all, expected);
}
