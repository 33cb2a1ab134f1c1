/*
 * Tests the start state's handling of actions through the shared GameTest fixture. Fire sends an
 * action id, the engine records each animation requested, and Step or Steps advance frames. A test
 * clock controls time. The poke-head count is read through a static on StartState, so it carries
 * across calls within a test and is checked after each step that should change it. Some taps are
 * fired from other threads to show that unknown ids and repeated pokes are handled off the main
 * thread.
 */
#include "engine/Gamelogic/Actions.h"
#include "game/Animations/BlinkAnimation.h"
#include "game/Animations/DumpsterAnimation.h"
#include "game/Animations/HungryAnimation.h"
#include "game/Animations/KnockoutAnimation.h"
#include "game/Animations/PetAnimation.h"
#include "game/Animations/PokeBellyAnimation.h"
#include "game/Animations/PokeHeadAnimation.h"
#include "game/Animations/YawnAnimation.h"
#include "game/GameLogic/MimActions.h"
#include "platform/Parlora/ParloraApplicationSettings.h"
#include "tests/game/GameTestSupport.h"

#include <chrono>
#include <thread>

using namespace std::chrono_literals;
using namespace Veltrix::Mimblet::Animations;
using Veltrix::Mimblet::GameLogic::MimActions;
using Veltrix::Mimblet::GameLogic::StartState;
using Veltrix::Parlora::ParloraApplicationSettings;

namespace GameTests {

class StartStateTest : public GameTest {};

TEST_F(StartStateTest, OnAction_IdsOutsideTheTableAndIgnoredIds_PlayNothingAndNeverThrow)
{
    StartGame();
    // Snapshot of the requests so far, so the check below sees only what these ids would add.
    const size_t before = engine->requested.size();
    // -4 (a state change) and 18 (the record button) are ignored; the others are unknown,
    // logged, and must not end a touch time-out's thread.
    for (const int32_t id : {-4, 18, -12, -10, -5, 0, 9, 12, 14, 17, 19, 100, 107, 1000})
        EXPECT_NO_THROW(Fire(id)) << id;
    // No id in the list may have asked for any animation.
    EXPECT_EQ(engine->requested.size(), before);
}

TEST_F(StartStateTest, OnAction_UnknownIdFromTheClockThread_IsLoggedNotFatal)
{
    StartGame();
    // The throw check runs inside the thread, so a throw would fail the test rather than end the
    // process.
    std::thread timeout([this] { EXPECT_NO_THROW(Fire(15)); });
    timeout.join();
    // The id still reaches the fixture's action log, so it was delivered and then only logged.
    EXPECT_EQ(actions, std::vector<int32_t>{15});
}

TEST_F(StartStateTest, OnAction_ViolenceOff_PokesBecomePettingAndNeverCountTowardsAKnockout)
{
    ParloraApplicationSettings::SetIsViolenceAllowed(false);
    StartGame();
    // With violence off this first poke must start a pet, not a poke.
    Fire(MimActions::POKE_HEAD);
    // One step starts the pet, so the later taps find it running and repeat it instead of
    // requesting new animations.
    engine->Step();
    for (const int32_t poke : {1, 1, 2, 3, 4, 5})
        Fire(poke);
    EXPECT_TRUE(engine->Requested<KnockoutAnimation>().empty());
    EXPECT_TRUE(engine->Requested<PokeHeadAnimation>().empty());
    EXPECT_EQ(engine->Requested<PetAnimation>().size(), 1u);   // the rest repeat it once it runs
    // No poke, including the head pokes among ids 1 to 5, may raise the count while violence is
    // off.
    EXPECT_EQ(StartState::PokeHeadCount(), 0);
}

TEST_F(StartStateTest, PokeHead_ThreeTaps_PokeRepeatThenKnockout_CountResetWhenItFinishes)
{
    StartGame();
    Fire(MimActions::POKE_HEAD);
    ASSERT_EQ(engine->Requested<PokeHeadAnimation>().size(), 1u);
    // After two steps the poke is past frame 1, which the next tap needs in order to count as a
    // repeat.
    engine->Steps(2);   // the poke plays frames 1 and 2

    // A second tap while the poke is past frame 1 repeats it from frame 1
    Fire(MimActions::POKE_HEAD);
    EXPECT_EQ(StartState::PokeHeadCount(), 2);
    // The repeat is asked for by setting JumpFrame to the poke's start frame, not by requesting a
    // second animation.
    EXPECT_EQ(engine->current->JumpFrame, PokeHeadAnimation::START_FRAME);
    engine->Step();

    // The third tap knocks the character out; a fourth while it falls repeats it
    Fire(MimActions::POKE_HEAD);
    ASSERT_EQ(engine->Requested<KnockoutAnimation>().size(), 1u);
    const auto ko = engine->Requested<KnockoutAnimation>().front();
    engine->Steps(4);
    // The fourth tap restarts the running knockout at its start frame and requests no second one.
    Fire(MimActions::POKE_HEAD);
    EXPECT_EQ(ko->JumpFrame, KnockoutAnimation::START_FRAME);
    EXPECT_EQ(engine->Requested<KnockoutAnimation>().size(), 1u);

    // The cap of 200 steps lets the test end even if the knockout never reports finished.
    for (int i = 0; i < 200 && !ko->HasFinished(); ++i)
        engine->Step();
    EXPECT_TRUE(ko->HasFinished());
    // The count goes back to zero only once the knockout finishes.
    EXPECT_EQ(StartState::PokeHeadCount(), 0);
}

TEST_F(StartStateTest, PokeHead_TapAtFrameOne_DoesNotCount)
{
    StartGame();
    Fire(MimActions::POKE_HEAD);
    engine->Step();
    // Forcing frame 1 puts the tap in the window where it is neither counted nor repeated.
    engine->current->SetCurrentFrame(1);
    Fire(MimActions::POKE_HEAD);
    EXPECT_EQ(StartState::PokeHeadCount(), 1);
    // JumpFrame stays at -1 because no repeat was asked for.
    EXPECT_EQ(engine->current->JumpFrame, -1);
}

TEST_F(StartStateTest, PokeBelly_BetweenHeadPokes_ResetsTheCount)
{
    StartGame();
    Fire(MimActions::POKE_HEAD);
    engine->Steps(3);
    Fire(MimActions::POKE_HEAD);
    EXPECT_EQ(StartState::PokeHeadCount(), 2);

    // A belly poke clears the head count at once, before any step.
    Fire(MimActions::POKE_BELLY);
    EXPECT_EQ(StartState::PokeHeadCount(), 0);
    engine->Steps(2);

    Fire(MimActions::POKE_HEAD);
    engine->Steps(3);
    Fire(MimActions::POKE_HEAD);
    // The count restarted from zero, so two head pokes reach only 2, one short of a knockout.
    EXPECT_TRUE(engine->Requested<KnockoutAnimation>().empty());
    EXPECT_EQ(StartState::PokeHeadCount(), 2);
}

TEST_F(StartStateTest, PokeHeadCount_TapsFromTwoThreads_CountEveryTap)
{
    StartGame();
    Fire(MimActions::POKE_HEAD);
    engine->Steps(3);
    // Repeats keep the animation; the count must see every accepted tap.
    std::thread other([this] { Fire(MimActions::POKE_HEAD); });
    other.join();
    EXPECT_EQ(StartState::PokeHeadCount(), 2);
    Fire(MimActions::POKE_HEAD);
    // The third tap, back on the test thread, requests the knockout, so the earlier count was not
    // lost.
    EXPECT_EQ(engine->Requested<KnockoutAnimation>().size(), 1u);
}

TEST_F(StartStateTest, Dumpster_SuccessiveTaps_AlternateTheVariants)
{
    StartGame();
    Fire(MimActions::DUMPSTER);
    // The dumpster plays as an auxiliary animation, so it is looked for in the auxiliaries, not in
    // requested.
    ASSERT_EQ(engine->auxiliaries.size(), 1u);
    const auto first = std::dynamic_pointer_cast<DumpsterAnimation>(engine->auxiliaries.front());
    EXPECT_EQ(first->Variant(), 0);
    engine->Steps(3);

    // A tap while it runs restarts it with the other sound
    Fire(MimActions::DUMPSTER);
    // The tap restarts the same object at frame 0 with variant 1 rather than adding a second one.
    EXPECT_EQ(engine->auxiliaries.size(), 1u);
    EXPECT_EQ(first->Variant(), 1);
    EXPECT_EQ(first->CurrentFrame(), 0);
    engine->Steps(12);
    // Both variants' sounds played in order: the first before the restart, the second after it.
    EXPECT_EQ(engine->SoundsOf(first), (std::vector<std::string>{"Dumpster01.wav", "Dumpster02.wav"}));

    // Finished: the next tap is a new one, variant 0 again
    ASSERT_TRUE(engine->auxiliaries.empty());
    Fire(MimActions::DUMPSTER);
    EXPECT_EQ(std::dynamic_pointer_cast<DumpsterAnimation>(engine->auxiliaries.front())->Variant(), 0);
}

TEST_F(StartStateTest, IdleAction_FiveBlinksThenAYawn_HungryAfterFiveFoodsAnd45Seconds)
{
    StartGame();
    for (int i = 0; i < 12; ++i)
        Fire(Veltrix::Core::Gamelogic::Actions::IDLE);
    std::string kinds;
    for (const auto& a : engine->requested) {
        if (std::dynamic_pointer_cast<BlinkAnimation>(a))
            kinds += 'b';
        else if (std::dynamic_pointer_cast<YawnAnimation>(a))
            kinds += 'y';
    }
    // Twelve idles give two cycles of five blinks followed by a yawn.
    EXPECT_EQ(kinds, "bbbbbybbbbby");

    FoodAnimation::SetFoodEaten(5);
    clock->Advance(45s);
    Fire(Veltrix::Core::Gamelogic::Actions::IDLE);
    // At exactly 45 seconds with five foods eaten the hungry animation is not yet allowed.
    EXPECT_TRUE(engine->Requested<HungryAnimation>().empty());
    clock->Advance(1ms);
    Fire(Veltrix::Core::Gamelogic::Actions::IDLE);
    // One millisecond past 45 seconds it plays, so the wait must be strictly longer than 45
    // seconds.
    EXPECT_EQ(engine->Requested<HungryAnimation>().size(), 1u);

    // A new session starts the count again
    main->OnNewSession();
    EXPECT_EQ(FoodAnimation::FoodEaten(), 0);
    EXPECT_FALSE(FoodAnimation::CanShowHungryAnimation());
}

} // namespace GameTests
