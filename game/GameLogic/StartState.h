#pragma once

#include "engine/Gamelogic/State.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>
#include <QCoro/QCoroTask>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace Veltrix::Core {
class IEngine;
}
namespace Veltrix::Core::Gamelogic {
class StateManager;
}
namespace Veltrix::Core::Utils {
class Randomizer;
}

namespace Veltrix::Mimblet {
class Main;
}

namespace Veltrix::Mimblet::Animations {
class BaseAnimation;
class DumpsterAnimation;
class FartAnimation;
class KnockoutAnimation;
class PetAnimation;
class PokeBellyAnimation;
class PokeFootLeftAnimation;
class PokeFootRightAnimation;
class PokeHeadAnimation;
class PokeTailAnimation;
class ScratchAnimation;
} // namespace Veltrix::Mimblet::Animations

namespace Veltrix::Mimblet::GameLogic {

// The game's only state: answers touches, buttons, food and the framework's actions with
// the character's animations, counts head pokes towards a knockout, picks idle
// animations and runs the start-up sequence after the first drawn frame.
//
// OnAction runs on the thread that fired the action (touch time-outs fire from the
// clock's thread), under the state manager's lock. The current game animation and the
// head-poke count are shared with the animations' UI-thread hooks, so they are atomic or
// locked. The start-up and resume sequences run on the UI thread.
class StartState final : public Core::Gamelogic::State {
public:
    static constexpr int32_t NUM_OF_POKES_TO_KO = 3;
    static constexpr const char* StartupReason = "MainStatePopups";

    explicit StartState(Main& main);
    ~StartState() override;

    bool ShouldListen() const override { return true; }
    std::shared_ptr<Parlora::Animations::IListenAnimationFactory> ListenAnimationFactory() const override;
    std::shared_ptr<Parlora::Animations::ITalkAnimationFactory> TalkAnimationFactory() const override;
    std::shared_ptr<Parlora::Animations::ISpeechAnimation> SpeechAnimation() const override;

    void OnEnter(std::optional<int32_t> action, const std::shared_ptr<State>& previous) override;
    void OnExit(std::optional<int32_t> action, const std::shared_ptr<State>& next) override;
    // Always this state. An id outside the table is logged and ignored: a touch time-out
    // fires from the clock's thread, where an exception would end the process.
    std::shared_ptr<State> OnAction(int32_t action) override;
    // A still talk frame held for 15..32 frames; null when the engine read no talk animation
    // (an unreadable animation index), so that the game still starts and the page still loads.
    std::shared_ptr<Core::Animations::AnimationBase> NewIdleAnimation() override;

    // May `animation` start now: no current game animation, or the current one lets it
    // preempt. An allowed animation other than a head poke or knockout resets the
    // head-poke count. Any thread.
    static bool CanPlay(const Animations::BaseAnimation& animation);
    // A game animation entered / exited. UI thread.
    static void SetCurrentAnimation(const std::shared_ptr<Animations::BaseAnimation>& animation);
    static void ResetCurrentAnimation(const Animations::BaseAnimation* animation);
    static std::shared_ptr<Animations::BaseAnimation> CurrentAnimation();
    static int32_t PokeHeadCount();

    // The game object is going: nothing reaches it from now on. UI thread.
    void Detach() { main = nullptr; }

    // The process-wide start-up flags and shared animation state back to a fresh
    // process (tests).
    static void ResetProcessState();

    // Raised with every action OnAction receives, before it is handled (diagnostics).
    boost::signals2::signal<void(int32_t action)> ActionReceived;

    // The dumpster variant the next dumpster tap plays (0 or 1).
    int32_t NextDumpsterVariant() const { return currentDumpsterAnimation; }
    // The last animation of each kind (tests and the started checks).
    const std::shared_ptr<Animations::PokeHeadAnimation>& LastPokeHead() const { return pokeHeadAnimation; }
    const std::shared_ptr<Animations::KnockoutAnimation>& LastKnockout() const { return koAnimation; }
    const std::shared_ptr<Animations::PetAnimation>& LastPet() const { return petAnimation; }
    const std::shared_ptr<Animations::DumpsterAnimation>& LastDumpster() const { return dumpsterAnimation; }
    const std::shared_ptr<Animations::FartAnimation>& LastFart() const { return fartAnimation; }

private:
    template <typename T>
    void NewOrRepeat(std::shared_ptr<T>& stored);
    void PokeHead();
    void OnKoAnimationFinished();
    void Fart();
    void TrashAction();
    void IdleAction();
    void PlayFood(int32_t action);
    void StartOrResume(bool resume);
    QCoro::Task<> RunStartupSequence();
    QCoro::Task<> RunCommonTail();
    QCoro::Task<> OpenGrid();
    void SetDebugBackgrounds(bool show);

    // The owner; null once it has gone (the state manager may keep this state longer).
    // Read on the UI thread only.
    Main* main;
    Core::Gamelogic::StateManager& stateManager;
    // Guards the stored animations: actions come from touch time-outs on the clock's
    // thread while the animations' Finished hooks run on the UI thread.
    std::recursive_mutex animationsMutex;
    std::shared_ptr<Animations::KnockoutAnimation> koAnimation;
    std::shared_ptr<Animations::PokeHeadAnimation> pokeHeadAnimation;
    std::shared_ptr<Animations::PokeBellyAnimation> pokeBellyAnimation;
    std::shared_ptr<Animations::PokeFootLeftAnimation> pokeFootLeftAnimation;
    std::shared_ptr<Animations::PokeFootRightAnimation> pokeFootRightAnimation;
    std::shared_ptr<Animations::PokeTailAnimation> pokeTailAnimation;
    std::shared_ptr<Animations::FartAnimation> fartAnimation;
    std::shared_ptr<Animations::ScratchAnimation> scratchAnimation;
    std::shared_ptr<Animations::PetAnimation> petAnimation;
    std::shared_ptr<Animations::DumpsterAnimation> dumpsterAnimation;
    boost::signals2::scoped_connection pokeHeadFinished;
    boost::signals2::scoped_connection koFinished;
    boost::signals2::scoped_connection frameRendered;
    int32_t currentDumpsterAnimation = 0;
    std::unique_ptr<Core::Utils::Randomizer> animationRandomizer;
    std::shared_ptr<Parlora::Animations::IListenAnimationFactory> listenAnimationFactory;
    std::shared_ptr<Parlora::Animations::ITalkAnimationFactory> talkAnimationFactory;
};

} // namespace Veltrix::Mimblet::GameLogic
