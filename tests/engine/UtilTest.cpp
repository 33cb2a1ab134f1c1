#include "engine/Animations/AnimationBase.h"
#include "engine/Utils/Util.h"

#include <gtest/gtest.h>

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

TEST(Util, SharedRandomGeneratorServesConcurrentCallers)
{
    // Four threads draw from the one generator; each value stays in range (TSan checks
    // that the draws are serialised).
    std::vector<std::thread> threads;
    std::vector<int> outOfRange(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&outOfRange, t] {
            std::uniform_int_distribution<int> die(1, 6);
            for (int i = 0; i < 1000; ++i) {
                const int value = Util::rand(die);
                outOfRange[static_cast<size_t>(t)] += value < 1 || value > 6;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(outOfRange, std::vector<int>(4, 0));
}
