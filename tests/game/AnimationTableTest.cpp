/*
 * Checks each game animation class against the engine's generated animation index and the test
 * engine that GameTest provides. Rows() holds one expectation row per class. The table test builds
 * each animation, enters it, and compares its frame count, start frame and per-frame sounds. It
 * also checks where Repeat sends JumpFrame at chosen frames and whether a belly poke may preempt
 * it there. The remaining tests fire actions and step the engine and clock frame by frame,
 * covering pet looping, fart loops, the fart intro skip, tail sound alternation, the talk setup
 * and the still talk frame.
 */
#include "game/Animations/BlinkAnimation.h"
#include "game/Animations/BubblesAnimation.h"
#include "game/Animations/CakeAnimation.h"
#include "game/Animations/ChiliAnimation.h"
#include "game/Animations/FartAnimation.h"
#include "game/Animations/FrenchSandwichAnimation.h"
#include "game/Animations/HungryAnimation.h"
#include "game/Animations/IceCreamAnimation.h"
#include "game/Animations/KnockoutAnimation.h"
#include "game/Animations/PetAnimation.h"
#include "game/Animations/PokeBellyAnimation.h"
#include "game/Animations/PokeFootLeftAnimation.h"
#include "game/Animations/PokeFootRightAnimation.h"
#include "game/Animations/PokeHeadAnimation.h"
#include "game/Animations/PokeTailAnimation.h"
#include "game/Animations/ScratchAnimation.h"
#include "game/Animations/WatermelonAnimation.h"
#include "game/Animations/YawnAnimation.h"
#include "game/GameLogic/MimActions.h"
#include "tests/game/GameTestSupport.h"

#include <functional>
#include <map>
#include <set>
#include <utility>

using namespace std::chrono_literals;
using namespace Veltrix::Mimblet::Animations;
using Veltrix::Core::Animations::AnimationBase;
using Veltrix::Mimblet::GameLogic::MimActions;

namespace GameTests {

namespace {

// What a repeated touch does at a frame: the frame it jumps to, or -1 for nothing.
using RepeatCase = std::pair<int32_t, int32_t>;
// Whether a belly poke may preempt it at a frame.
using PreemptCase = std::pair<int32_t, bool>;

// Class labels failures, Make builds a fresh instance, Entry is the key looked up in the generated
// index, and StartFrame is what CurrentFrame must read right after OnEntry.
struct Row {
    const char* Class;
    std::function<std::shared_ptr<AnimationBase>()> Make;
    const char* Entry;
    int32_t MinFrames;   // the frames the class relies on
    int32_t StartFrame;
    std::map<int32_t, std::set<std::string>> Sounds;   // frame -> possible files
    // Each pair is checked after Repeat from that frame, e.g. PokeHead {2, 1}: a repeat at frame 2
    // jumps back to 1, while {1, -1}: at frame 1 it jumps nowhere.
    std::vector<RepeatCase> Repeats;
    // Each pair is the frame set before asking CanPreempt with a PokeBellyAnimation, and the
    // answer expected.
    std::vector<PreemptCase> Preempts;
};

// Returns a factory rather than an instance, so each row.Make() yields a new animation with no
// state carried over.
template <typename T>
std::function<std::shared_ptr<AnimationBase>()> Make()
{
    return [] { return std::make_shared<T>(); };
}

// Frame 1 of the head and knockout pokes may hold any one of these five; the check accepts
// whichever is bound.
const std::set<std::string> Slaps{"pokeSlapOnly01_F-00.wav", "pokeSlapOnly02_F-00.wav", "pokeSlapOnly03_F-00.wav",
                                  "pokeSlapOnly04_F-00.wav", "pokeSlapOnly05_F-00.wav"};
// Fart frame 5 may hold any of the three, and the drawn one decides the loop count (tested below).
const std::set<std::string> Farts{"Fart1_F-05.wav", "Fart2_F-05.wav", "Fart3_F-05.wav"};

// Rows put cases on both sides of each window edge, e.g. Knockout repeats jump to 1 up to frame 14
// and again from 78, and a belly poke is refused at 15 and 77 but allowed at 14 and 78.
std::vector<Row> Rows()
{
    // Food rows have no repeat cases and refuse preemption until their last frame, e.g. Chili:
    // false at 110, true at 111, with at least 112 frames.
    return {
        {"PokeHead", Make<PokeHeadAnimation>(), "pokeHead", 8, 1, {{1, Slaps}, {7, {"pokeHead_F-07.wav"}}},
         {{1, -1}, {2, 1}, {10, 1}}, {{0, true}, {15, true}}},
        {"Knockout", Make<KnockoutAnimation>(), "pokeKnockout", 80, 1, {{1, Slaps}, {5, {"pokeKnockout_F-05.wav"}}},
         {{1, -1}, {2, 1}, {14, 1}, {15, -1}, {77, -1}, {78, 1}},
         {{14, true}, {15, false}, {77, false}, {78, true}}},
        {"PokeBelly", Make<PokeBellyAnimation>(), "stomach", 4, 2, {{2, {"pokeStomach_F-00.wav"}}},
         {{2, -1}, {3, 2}}, {{5, true}}},
        {"PokeFootLeft", Make<PokeFootLeftAnimation>(), "pokeFootLeft", 21, 3, {{3, {"pokeFootLeft_F-00.wav"}}},
         {{19, -1}, {20, 3}}, {{5, true}}},
        {"PokeFootRight", Make<PokeFootRightAnimation>(), "pokeFootRight", 21, 3, {{3, {"pokeFootRight_F-00.wav"}}},
         {{19, -1}, {20, 3}}, {{5, true}}},
        {"PokeTail", Make<PokeTailAnimation>(), "pokeTail", 20, 0, {}, {{18, -1}, {19, 0}}, {{5, true}}},
        {"Pet", Make<PetAnimation>(), "strokeHappyLong", 67, 0,
         {{0, {"strokeHappyLong_F-00.wav"}}, {12, {"strokeHappyLong_F-00.wav"}}, {60, {"strokeHappyLong_F-00.wav"}}},
         {}, {{30, true}}},
        {"Scratch", Make<ScratchAnimation>(), "skretchScreen", 15, 0,
         {{3, {"skretchScreenIntro_F-03.wav"}}, {7, {"skretchScreenIntroTwo_F-07.wav"}},
          {13, {"skretchScreenLoop2_F-14.wav"}}},
         {{2, -1}, {3, 3}, {6, 3}, {7, -1}, {8, -1}, {9, 7}, {12, 7}, {13, 13}}, {{5, true}}},
        {"Fart", Make<FartAnimation>(), "fart", 10, 0, {{5, Farts}}, {{0, -1}, {1, 5}}, {{3, true}}},
        {"Chili", Make<ChiliAnimation>(), "chilli", 112, 0, {{5, {"Chili_F-05.wav"}}}, {},
         {{110, false}, {111, true}}},
        {"FrenchSandwich", Make<FrenchSandwichAnimation>(), "frenchSandwich", 62, 0,
         {{5, {"FrenchSandwich_F-05.wav"}}}, {}, {{60, false}, {61, true}}},
        {"Bubbles", Make<BubblesAnimation>(), "soapBalloons", 103, 0, {{4, {"soapBallons_F-04.wav"}}}, {},
         {{101, false}, {102, true}}},
        {"Cake", Make<CakeAnimation>(), "cake", 95, 0, {{6, {"Cake_F-06.wav"}}}, {}, {{93, false}, {94, true}}},
        {"IceCream", Make<IceCreamAnimation>(), "iceCream", 102, 0, {{1, {"iceCream_F-01.wav"}}}, {},
         {{100, false}, {101, true}}},
        {"Watermelon", Make<WatermelonAnimation>(), "watermelon", 97, 0, {{2, {"watermelon_F-02.wav"}}}, {},
         {{95, false}, {96, true}}},
        {"Blink", Make<BlinkAnimation>(), "blink", 1, 0, {}, {}, {}},
        {"Yawn", Make<YawnAnimation>(), "yawn", 2, 0, {{1, {"yawn_F-01.wav"}}}, {}, {}},
        {"Hungry", Make<HungryAnimation>(), "hungry", 1, 0, {{0, {"Hungry_F-00.wav"}}}, {}, {}},
    };
}

} // namespace

// GameTest is used unchanged; the subclass only gives these tests their own name.
class AnimationTableTest : public GameTest {};

// Every animation the game plays, entered as the engine enters it, against the generated
// index: its entry and frame count, where it starts, the sounds bound, what a repeated
// touch does at the edges of its window, and when a belly poke may interrupt it.
TEST_F(AnimationTableTest, EveryAnimation_AgainstTheGeneratedIndex)
{
    // Starts the game so the engine holds the index that GetAnimationDescription reads.
    StartGame();
    // One belly poke serves as the interrupting candidate for every row's preempt cases.
    const auto next = std::make_shared<PokeBellyAnimation>();
    for (const auto& row : Rows()) {
        SCOPED_TRACE(row.Class);
        const auto animation = row.Make();
        // Entry comes before the checks because StartFrame is read after it, e.g. PokeBelly begins
        // at 2 and the foot pokes at 3.
        animation->OnEntry();

        const auto description = engine->GetAnimationDescription(row.Entry);
        ASSERT_TRUE(description) << "the generated index lacks " << row.Entry;
        // The count must match the index exactly, and must also reach MinFrames so that frames the
        // class addresses, such as Knockout's 78, exist.
        EXPECT_EQ(animation->FrameCount(), description->FrameCount());
        EXPECT_GE(animation->FrameCount(), row.MinFrames);
        EXPECT_EQ(animation->CurrentFrame(), row.StartFrame);
        // Every frame is visited, so a sound bound at a frame the row leaves out fails as a
        // non-empty name.
        for (int32_t f = 0; f < animation->FrameCount(); ++f) {
            const auto& sound = animation->AnimationElementAt(f).SoundName();
            const auto expected = row.Sounds.find(f);
            if (expected == row.Sounds.end())
                EXPECT_EQ(sound, "") << "frame " << f;
            else
                EXPECT_TRUE(expected->second.contains(sound)) << "frame " << f << ": " << sound;
        }

        auto* game = dynamic_cast<BaseAnimation*>(animation.get());
        for (const auto& [frame, jump] : row.Repeats) {
            animation->SetCurrentFrame(frame);
            // JumpFrame is cleared to -1 before each Repeat so a jump left by the previous case
            // cannot pass for this one.
            animation->JumpFrame = -1;
            game->Repeat();
            EXPECT_EQ(animation->JumpFrame, jump) << "repeat at " << frame;
        }
        for (const auto& [frame, allowed] : row.Preempts) {
            animation->SetCurrentFrame(frame);
            EXPECT_EQ(game->CanPreempt(*next), allowed) << "preempt at " << frame;
        }
        // OnExit pairs with the OnEntry above before the next row enters.
        animation->OnExit();
    }
}

// Unlike the belly poke the table allows at frame 5, foot and tail pokes never interrupt a
// scratch, but a head poke does; checked on a fresh instance.
TEST_F(AnimationTableTest, Scratch_FootAndTailPokesDoNotInterruptIt)
{
    ScratchAnimation scratch;
    EXPECT_FALSE(scratch.CanPreempt(PokeFootLeftAnimation()));
    EXPECT_FALSE(scratch.CanPreempt(PokeFootRightAnimation()));
    EXPECT_FALSE(scratch.CanPreempt(PokeTailAnimation()));
    EXPECT_TRUE(scratch.CanPreempt(PokeHeadAnimation()));
}

// The pet loop frames 12..59 span 48 frames; the outro is chosen by how far the loop has got when
// stroking stops.
TEST_F(AnimationTableTest, Pet_ShortStrokeLoopAndOutroAfter750ms)
{
    StartGame();
    // One slide: the intro, then straight to the outro
    Fire(MimActions::PET);
    // The last requested pet animation is the one this action asked for.
    const auto single = engine->Requested<PetAnimation>().back();
    // 80 steps outlast the intro plus outro, so every frame the single stroke draws is recorded.
    engine->Steps(80);
    std::vector<int32_t> expected;
    for (int32_t f = 0; f <= 11; ++f)
        expected.push_back(f);
    for (int32_t f = 60; f < single->FrameCount(); ++f)
        expected.push_back(f);
    EXPECT_EQ(engine->FramesOf(single), expected);

    // Stroking on: the loop 12..59 repeats; stopping for 750 ms leaves it by the outro of
    // the loop position (30 is in 23..51: the outro from 66)
    Fire(MimActions::PET);
    const auto stroke = engine->Requested<PetAnimation>().back();
    engine->Step();
    // Slides 100 ms apart keep the loop alive; each step records one drawn frame of the stroke.
    for (int i = 0; i < 75; ++i) {
        Fire(MimActions::PET);
        clock->Advance(100ms);
        engine->Step();
    }
    const auto looped = engine->FramesOf(stroke);
    // Frame 12 drawn twice means the loop started a second pass, and no frame 60 means the outro
    // never began.
    EXPECT_EQ(std::count(looped.begin(), looped.end(), 12), 2);
    EXPECT_EQ(std::count(looped.begin(), looped.end(), 60), 0);
    const int32_t stoppedAt = stroke->CurrentFrame();
    ASSERT_GE(stoppedAt, 23);
    // The upper bound keeps the next few looping frames inside 23..51, so the outro from 66 is
    // still the one chosen.
    ASSERT_LE(stoppedAt, 51 - 8);
    // Six more 100 ms ticks with no slide stay under the 750 ms limit.
    for (int i = 0; i < 6; ++i) {   // 700 ms since the last slide: still looping
        clock->Advance(100ms);
        engine->Step();
    }
    EXPECT_EQ(engine->FramesOf(stroke).back(), stoppedAt + 5);
    // The seventh tick passes 750 ms since the last slide, so the next frame is the outro's first,
    // 66.
    clock->Advance(100ms);
    engine->Step();
    EXPECT_EQ(engine->FramesOf(stroke).back(), 66);
    EXPECT_FALSE(stroke->Repeating());
}

TEST_F(AnimationTableTest, Fart_LoopCountFollowsTheDrawnSound)
{
    StartGame();
    std::set<std::string> seen;
    // Draws until all three sounds have been heard, capped at 40; the final check fails if one
    // never turned up.
    for (int i = 0; i < 40 && seen.size() < 3; ++i) {
        auto fart = std::make_shared<FartAnimation>();
        ASSERT_TRUE(fart->PlayAnimation());
        // The extra 40 steps leave room beyond the frame count for five loops to play out.
        engine->Steps(fart->FrameCount() + 40);
        const auto sounds = engine->SoundsOf(fart);
        ASSERT_EQ(sounds.size(), 1u);
        const auto frames = engine->FramesOf(fart);
        // Frame 7 and frame 8 each appear once per loop: one loop for Fart2, five for either other
        // sound.
        const auto loops = std::count(frames.begin(), frames.end(), 7);
        EXPECT_EQ(loops, sounds.front() == "Fart2_F-05.wav" ? 1 : 5) << sounds.front();
        EXPECT_EQ(std::count(frames.begin(), frames.end(), 8), loops);
        seen.insert(sounds.front());
    }
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(AnimationTableTest, Fart_FromIdleStartsAtFrameZero_OtherwiseSkipsTheIntro)
{
    StartGame();
    // One step lets the idle animation play, so the fart below starts from idle and keeps its
    // intro.
    engine->Step();   // the idle animation plays
    Fire(MimActions::FART);
    const auto fromIdle = engine->Requested<FartAnimation>().back();
    EXPECT_FALSE(fromIdle->SkipInitialFrames);
    engine->Steps(3);

    // A belly poke becomes current; a fart fired during it skips its intro and draws REPEAT_FRAME
    // first.
    Fire(MimActions::POKE_BELLY);
    engine->Step();
    ASSERT_TRUE(std::dynamic_pointer_cast<PokeBellyAnimation>(engine->current));
    Fire(MimActions::FART);
    const auto fromPoke = engine->Requested<FartAnimation>().back();
    EXPECT_TRUE(fromPoke->SkipInitialFrames);
    engine->Step();
    EXPECT_EQ(engine->FramesOf(fromPoke).front(), FartAnimation::REPEAT_FRAME);
}

// Successive tail pokes alternate between two sounds, base then 2 then base, and any other
// animation in between sends the next poke back to the base sound.
TEST_F(AnimationTableTest, PokeTail_SuccessivePokesAlternateSounds_OtherAnimationResets)
{
    StartGame();
    std::vector<std::string> sounds;
    const auto tail = [&] {
        auto poke = std::make_shared<PokeTailAnimation>();
        poke->PlayAnimation();
        // 40 steps are enough for a tail poke of at least 20 frames to finish before the next one.
        engine->Steps(40);
        const auto s = engine->SoundsOf(poke);
        sounds.insert(sounds.end(), s.begin(), s.end());
    };
    tail();
    tail();
    tail();
    auto belly = std::make_shared<PokeBellyAnimation>();
    belly->PlayAnimation();
    engine->Steps(40);
    // After the belly poke the alternation restarts, so this fourth poke plays the base sound
    // again.
    tail();
    EXPECT_EQ(sounds, (std::vector<std::string>{"pokeTail_F-04.wav", "pokeTail2_F-04.wav", "pokeTail_F-04.wav",
                                                "pokeTail_F-04.wav"}));
}

} // namespace GameTests

#include "game/Animations/Talk/MimSpeechAnimation.h"
#include "game/Animations/Talk/MimTalkAnimation.h"

namespace GameTests {

TEST_F(AnimationTableTest, TalkSetup_OneMouthFramePerChunkFromTheFourSets_ThenThreeClosedFrames)
{
    using Veltrix::Mimblet::Animations::Talk::MimSpeechAnimation;
    using Veltrix::Mimblet::Animations::Talk::MimTalkAnimation;
    // 48000 silent samples are one second at 48 kHz; ten chunks means 4800 samples, 100 ms, per
    // mouth frame.
    const std::vector<int16_t> speech(48000, 0);   // one second at 48 kHz: ten chunks
    const auto talk = Veltrix::Parlora::Animations::DefaultTalkAnimation::Create<MimTalkAnimation>(
        std::make_shared<MimSpeechAnimation>(), speech);

    // Ten mouth frames, one per chunk, plus three closed frames make 13.
    ASSERT_EQ(talk->FrameCount(), 13);
    for (int32_t f = 0; f < 10; ++f) {
        const auto& bitmap = talk->AnimationElementAt(f).Bitmaps().front();
        EXPECT_TRUE(bitmap.AnimationName.starts_with("talk0")) << bitmap.AnimationName;
        // The mouth is the frame index minus its set's start frame in the index, so 1..15 counts
        // within the set.
        const int32_t mouth = bitmap.FrameIndex - engine->GetAnimationDescription(bitmap.AnimationName)->StartFrame();
        EXPECT_GE(mouth, 1);   // silence: a slightly open mouth, closed only at the end
        EXPECT_LE(mouth, 15);
    }
    // The three final frames all show the first frame of talk02_DC, the closed mouth.
    for (int32_t f = 10; f < 13; ++f) {
        const auto& closed = talk->AnimationElementAt(f).Bitmaps().front();
        EXPECT_EQ(closed.AnimationName, "talk02_DC");
        EXPECT_EQ(closed.FrameIndex, engine->GetAnimationDescription("talk02_DC")->StartFrame());
    }
}

TEST_F(AnimationTableTest, PopupClosing_DrawsTheStillTalkFrame)
{
    // Closing a pop-up renders exactly one element, the same still frame the talk animation ends
    // on.
    main->OnPopupClosing();
    ASSERT_EQ(engine->rendered.size(), 1u);
    const auto& bitmap = engine->rendered.front()->Bitmaps().front();
    EXPECT_EQ(bitmap.AnimationName, "talk02_DC");
    EXPECT_EQ(bitmap.FrameIndex, engine->GetAnimationDescription("talk02_DC")->StartFrame());
}

} // namespace GameTests
