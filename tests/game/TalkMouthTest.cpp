/*
 * Tests the talk animation's mouth helpers: ScaleMouthFrames on fixed inputs,
 * CalculateCurrentAnimIndexes against rules that must hold over many random loudness sequences,
 * and the factory's refusal of a null speech animation. The rule test passes each scaled sequence,
 * together with the same random generator, to the index calculation and then walks the result one
 * run at a time.
 */
#include "game/Animations/Talk/MimTalkAnimation.h"
#include "game/Animations/Talk/MimTalkAnimationFactory.h"

#include "runtime/Exceptions.h"

#include <gtest/gtest.h>

#include <random>

using Veltrix::Mimblet::Animations::Talk::MimTalkAnimation;
using Veltrix::Mimblet::Animations::Talk::MimTalkAnimationFactory;

TEST(TalkMouthTest, ScaleMouthFrames)
{
    struct Case {
        std::vector<int32_t> In;
        std::vector<int32_t> Out;
    };
    // Traces: in {1, 5, 13, 9}, 1 is raised to 2, 5 × 1.2 = 6, 13 × 1.2 = 15.6 is capped at 15,
    // and the last value becomes 1. In {3, 10, 12}, 3 × 1.2 = 3.6 truncates to 3.
    const Case cases[] = {
        {{}, {}},
        {{7}, {1}},                       // one value: closed
        {{1, 5, 13, 9}, {2, 6, 15, 1}},   // first raised to 2, 13 x 1.2 capped at 15, last closed
        {{0, 4}, {2, 1}},
        {{3, 10, 12}, {3, 12, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MimTalkAnimation::ScaleMouthFrames(c.In), c.Out);
}

// Over many seeds and random loudness, the mouth sequence starts on the first set, keeps
// each set for its run length, never snaps from a wide-open mouth to a closed one, and the
// scaled sequence ends closed.
TEST(TalkMouthTest, CalculateCurrentAnimIndexes_PropertiesOverManySeeds)
{
    for (uint32_t seed = 0; seed < 500; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        // Lengths from 0 to 80 include the empty sequence.
        std::vector<int32_t> raw(std::uniform_int_distribution<size_t>(0, 80)(random));
        for (auto& v : raw)
            v = std::uniform_int_distribution<int32_t>(0, 15)(random);
        auto frames = MimTalkAnimation::ScaleMouthFrames(raw);
        if (!frames.empty()) {
            ASSERT_EQ(frames.back(), 1);
        }
        const auto indexes = MimTalkAnimation::CalculateCurrentAnimIndexes(frames, random);

        ASSERT_EQ(indexes.size(), frames.size());
        if (indexes.empty())
            continue;
        EXPECT_EQ(indexes.front(), 0);
        int32_t mainIndex = -1;
        size_t runStart = 0;
        // The loop runs one step past the end so that the final run is measured too.
        for (size_t i = 1; i <= indexes.size(); ++i) {
            if (i < indexes.size()) {
                EXPECT_GE(indexes[i], 0);
                EXPECT_LE(indexes[i], 3);
                EXPECT_NE(indexes[i], 3);   // the corner set is always 1
                // A change to an even set starts a main-set run, and every main-set run in one
                // reply must use the same set.
                if (indexes[i] % 2 == 0 && i > runStart && indexes[i] != indexes[i - 1]) {
                    if (mainIndex >= 0) {
                        EXPECT_EQ(indexes[i], mainIndex);   // one main set per reply
                    }
                    mainIndex = indexes[i];
                }
                // No frame of 13 or more may be followed directly by a mouth frame of 0.
                EXPECT_FALSE(frames[i - 1] >= 13 && frames[i] < 2 && frames[i] != 1 && frames[i] != 2);
                EXPECT_FALSE(frames[i - 1] >= 13 && frames[i] == 0);
                if (indexes[i] == indexes[i - 1])
                    continue;
            }
            const size_t length = i - runStart;
            const bool last = i == indexes.size();
            // Main-set runs last 6 to 16 frames and odd runs 3 to 5. Only the last run may be
            // shorter, because the sequence can end in the middle of it.
            if (indexes[runStart] % 2 == 0) {
                EXPECT_LE(length, 16u);
                if (!last) {
                    EXPECT_GE(length, 6u);
                }
            } else {
                EXPECT_LE(length, 5u);
                if (!last) {
                    EXPECT_GE(length, 3u);
                }
            }
            runStart = i;
        }
    }
}

TEST(TalkMouthTest, Factory_RejectsAMissingSpeechAnimation)
{
    // A null speech animation must be rejected when the factory is built.
    EXPECT_THROW(MimTalkAnimationFactory(nullptr), Runtime::ArgumentNullException);
}
