/*
 * Runs the character's main game state. Entering it rebuilds the idle randomizer, sets up the
 * scene on the UI thread and may fire the entering action again. OnAction maps action ids to
 * animations, turning pokes into petting when violence is off; reusable animations repeat while
 * they are running, and otherwise a new one is made. StartOrResume starts the engine and, after
 * the first rendered frame, runs either the full start-up sequence or just the common tail, which
 * grants pending and daily rewards. Process-wide statics shared with the animations hold the
 * current animation under a mutex, the head-poke count and the start-up flags, and
 * ResetProcessState restores them.
 */
#include "game/GameLogic/StartState.h"

#include "ads/GameAdManagerBase.h"
#include "appframework/AppManager.h"
#include "appframework/StorageNotices.h"
#include "engine/Animations/IdleAnimation.h"
#include "engine/Engine.h"
#include "engine/Gamelogic/Actions.h"
#include "engine/Gamelogic/StateManager.h"
#include "engine/Parlora/Animations/DefaultListenAnimationFactory.h"
#include "engine/Parlora/Animations/IListenAnimation.h"
#include "engine/Parlora/Animations/ITalkAnimation.h"
#include "engine/TouchZones/TouchZoneManager.h"
#include "engine/Utils/Randomizer.h"
#include "engine/Utils/Util.h"
#include "game/Ads/GameVideoAdManager.h"
#include "game/Animations/BlinkAnimation.h"
#include "game/Animations/BubblesAnimation.h"
#include "game/Animations/CakeAnimation.h"
#include "game/Animations/ChiliAnimation.h"
#include "game/Animations/DumpsterAnimation.h"
#include "game/Animations/FartAnimation.h"
#include "game/Animations/FrenchSandwichAnimation.h"
#include "game/Animations/HungryAnimation.h"
#include "game/Animations/IceCreamAnimation.h"
#include "game/Animations/Images.h"
#include "game/Animations/KnockoutAnimation.h"
#include "game/Animations/PetAnimation.h"
#include "game/Animations/PokeBellyAnimation.h"
#include "game/Animations/PokeFootLeftAnimation.h"
#include "game/Animations/PokeFootRightAnimation.h"
#include "game/Animations/PokeHeadAnimation.h"
#include "game/Animations/PokeTailAnimation.h"
#include "game/Animations/ScratchAnimation.h"
#include "game/Animations/Talk/MimSpeechAnimation.h"
#include "game/Animations/Talk/MimTalkAnimationFactory.h"
#include "game/Animations/WatermelonAnimation.h"
#include "game/Animations/YawnAnimation.h"
#include "game/Currency/FoodPurchaseHelper.h"
#include "game/GameLogic/MimActions.h"
#include "game/IMainPage.h"
#include "game/Main.h"
#include "game/Scenes/MainScene.h"
#include "game/Scenes/SceneManager.h"
#include "Parlora/Veltrix/XAML/AgeGateControl.h"
#include "Parlora/Veltrix/XAML/AgeGateResult.h"
#include "Parlora/Veltrix/XAML/PopupNotification.h"
#include "platform/Parlora/Localization/LocalizationManager.h"
#include "platform/Parlora/ParloraApplicationSettings.h"
#include "platform/Utils/CommonUtils.h"
#include "platform/Utils/MemoryUtils.h"
#include "platform/Utils/UIUtils.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/tasks/TaskPolicies.h"
#include "runtime/threading/UiThread.h"

#include <atomic>
#include <random>

namespace Veltrix::Mimblet::GameLogic {

using Core::Gamelogic::Actions;
using Core::Gamelogic::State;
using namespace Veltrix::Mimblet::Animations;
using WinUtils::Log::Logger;

namespace {

constexpr std::string_view TAG = "StartState";
// In IdleAction's pick, index 0 (blink) has weight 9 and index 1 (yawn) has weight 1.
const std::vector<int> IDLE_ANIMATIONS_WEIGHTS{9, 1};
const std::vector<int> IDLE_ANIMATIONS_REPEATING_ANIM_INDEXES{0};
constexpr int IDLE_ANIMATIONS_REPEATING_ANIM_TIMES = 5;

// What the one game state of the process shares with the animations, across threads.
struct Shared {
    std::mutex currentAnimationLock;
    std::weak_ptr<BaseAnimation> currentAnimation;
    std::atomic<int32_t> pokeHeadCount = 0;
    // startupPhase stays true until the start-up questions finish. skipNews is set when the
    // start-up pop-ups showed. startupDone makes the tail's update dialog and yawn run once per
    // process, or once after each ResetProcessState.
    std::atomic<bool> startupPhase = true;
    std::atomic<bool> skipNews = false;
    std::atomic<bool> startupDone = false;
};

Shared& Statics()
{
    static Shared shared;
    return shared;
}

// Clears the start-up reason however the start-up steps end.
class StartupReasonGuard {
public:
    // Leaving in the constructor and entering in the destructor keep the two calls paired,
    // including when a coroutine returns early or is destroyed while it waits.
    StartupReasonGuard() { Core::AppManager::LeaveGameScreen(StartState::StartupReason); }
    ~StartupReasonGuard()
    {
        // An exception escaping a destructor would terminate the process, so it is logged instead.
        try {
            Core::AppManager::EnterGameScreen(StartState::StartupReason);
        } catch (const std::exception& e) {
            Logger::ErrorT(TAG, e, "Returning to the game screen failed");
        }
    }
    StartupReasonGuard(const StartupReasonGuard&) = delete;
    StartupReasonGuard& operator=(const StartupReasonGuard&) = delete;
};

QCoro::Task<> ShowNoInternet()
{
    co_await XAML::PopupNotification::ShowUntilClosed(Parlora::Localization::LocalizationManager::NoInternetConnection(),
                                                      -1);
}

bool StartsFart(const std::shared_ptr<Core::Animations::AnimationBase>& current)
{
    // True for idle, blink and talk animations, which Fart takes as the calm ones that get the
    // full opening of the fart.
    return dynamic_cast<Core::Animations::IdleAnimation*>(current.get())
           || dynamic_cast<BlinkAnimation*>(current.get())
           || dynamic_cast<Parlora::Animations::ITalkAnimation*>(current.get());
}

} // namespace

// The reusable animations are created up front. The listen factory and the talk factory each get a
// speech animation of their own.
StartState::StartState(Main& main)
    : main(&main), stateManager(main.MainStateManager()), pokeHeadAnimation(std::make_shared<PokeHeadAnimation>()),
      pokeBellyAnimation(std::make_shared<PokeBellyAnimation>()),
      pokeFootLeftAnimation(std::make_shared<PokeFootLeftAnimation>()),
      pokeFootRightAnimation(std::make_shared<PokeFootRightAnimation>()),
      pokeTailAnimation(std::make_shared<PokeTailAnimation>()), fartAnimation(std::make_shared<FartAnimation>()),
      scratchAnimation(std::make_shared<ScratchAnimation>()), petAnimation(std::make_shared<PetAnimation>()),
      listenAnimationFactory(std::make_shared<Parlora::Animations::DefaultListenAnimationFactory>(
          std::make_shared<Talk::MimSpeechAnimation>())),
      talkAnimationFactory(std::make_shared<Talk::MimTalkAnimationFactory>(std::make_shared<Talk::MimSpeechAnimation>()))
{
}

StartState::~StartState() = default;

std::shared_ptr<Parlora::Animations::IListenAnimationFactory> StartState::ListenAnimationFactory() const
{
    return listenAnimationFactory;
}

std::shared_ptr<Parlora::Animations::ITalkAnimationFactory> StartState::TalkAnimationFactory() const
{
    return talkAnimationFactory;
}

std::shared_ptr<Parlora::Animations::ISpeechAnimation> StartState::SpeechAnimation() const
{
    // This returns a new speech animation on each call, unlike the two factories, which keep
    // theirs.
    return std::make_shared<Talk::MimSpeechAnimation>();
}

void StartState::OnEnter(std::optional<int32_t> action, const std::shared_ptr<State>& previous)
{
    entered = true;
    {
        std::lock_guard lock(animationsMutex);
        // The randomizer is rebuilt on each entry, which resets whatever repeat state it kept. The
        // mutex guards it against IdleAction running on another thread.
        animationRandomizer = std::make_unique<Core::Utils::Randomizer>(IDLE_ANIMATIONS_WEIGHTS);
        animationRandomizer->SetRepeatingIndexes(IDLE_ANIMATIONS_REPEATING_ANIM_INDEXES);
        animationRandomizer->SetRepeatNTimes(IDLE_ANIMATIONS_REPEATING_ANIM_TIMES);
    }
    const bool onResume = action == Actions::RESUME;
    // The queued work holds only a weak pointer: if the state is destroyed first, the work does
    // nothing, and `this` is used only after the lock succeeds.
    std::weak_ptr<State> weak = weak_from_this();
    // The scene's buttons and zones are Qt items: the UI thread's, whoever starts the game.
    Runtime::CallOnUiThread([this, weak, onResume] {
        const auto self = weak.lock();
        if (!self || !main)
            return;
        SetDebugBackgrounds(Parlora::ParloraApplicationSettings::IsDebugMode());
        main->MainSceneManager().onMainStateEnter(onResume);
    });
    Statics().pokeHeadCount = 0;
    // With no action, START, or RESUME without a previous state, nothing is fired. Any other
    // entering action, POKE_BELLY for example, is fired again through the state manager and
    // reaches OnAction.
    if (!action || *action == Actions::START || (*action == Actions::RESUME && !previous))
        return;
    // OnAction sees the action as if it had just been fired.
    stateManager.FireAction(*action);
}

void StartState::OnExit(std::optional<int32_t>, const std::shared_ptr<State>&)
{
    entered = false;
    // This follows the same weak-pointer rule as OnEnter.
    std::weak_ptr<State> weak = weak_from_this();
    Runtime::CallOnUiThread([this, weak] {
        const auto self = weak.lock();
        if (!self || !main)
            return;
        SetDebugBackgrounds(false);
        // Left without having been entered (a state change before the game started): the
        // scene has nothing to leave, and a throw here would end the process.
        if (main->MainSceneManager().MainScene().Entered())
            main->MainSceneManager().OnMainStateExit();
    });
}

void StartState::SetDebugBackgrounds(bool show)
{
    // Without a page or a canvas, nothing is changed.
    if (IMainPage* page = main->Page(); page && page->SceneCanvas())
        main->MainSceneManager().TouchZoneManager().SetDebugBackgroundToAllTouchZones(page->SceneCanvas(), show);
}

std::shared_ptr<State> StartState::OnAction(int32_t action)
{
    // Listeners get the raw action before any violence swap.
    ActionReceived(action);
    if (!Parlora::ParloraApplicationSettings::IsViolenceAllowed())
        action = MimActions::ReplaceViolentAction(action);
    switch (action) {
    case Actions::OPEN_GRID:
        // The grid opens detached, so OnAction returns before the connection check has finished.
        Runtime::Forget(OpenGrid());
        break;
    case Actions::NONE:
    case MimActions::RECORD_VIDEO:
        break;
    case Actions::IDLE:
        IdleAction();
        break;
    case Actions::RESUME:
        StartOrResume(true);
        break;
    case Actions::START:
        StartOrResume(false);
        break;
    case MimActions::POKE_HEAD:
        PokeHead();
        break;
    case MimActions::POKE_BELLY:
        NewOrRepeat(pokeBellyAnimation);
        break;
    case MimActions::POKE_TAIL:
        NewOrRepeat(pokeTailAnimation);
        break;
    case MimActions::POKE_FOOT_LEFT:
        NewOrRepeat(pokeFootLeftAnimation);
        break;
    case MimActions::POKE_FOOT_RIGHT:
        NewOrRepeat(pokeFootRightAnimation);
        break;
    case MimActions::DUMPSTER:
        TrashAction();
        break;
    case MimActions::PET:
        NewOrRepeat(petAnimation);
        break;
    case MimActions::FART:
        Fart();
        break;
    case MimActions::SCRATCH:
        NewOrRepeat(scratchAnimation);
        break;
    case MimActions::CHILI:
    case MimActions::FRENCH_SANDWICH:
    case MimActions::BUBBLES:
    case MimActions::CAKE:
    case MimActions::ICECREAM:
    case MimActions::WATERMELON:
        PlayFood(action);
        break;
    default:
        // Touches fire from the clock's thread too, where a throw would end the process.
        Logger::ErrorT(TAG, "Unknown action {0}", action);
        break;
    }
    // Every action keeps this same state: no action here switches states.
    return shared_from_this();
}

// While the stored animation has started, it repeats; otherwise a new default-built T replaces it
// in the member passed in. The mutex makes check and replace one step.
template <typename T>
void StartState::NewOrRepeat(std::shared_ptr<T>& stored)
{
    std::lock_guard lock(animationsMutex);
    if (stored && stored->Started()) {
        stored->Repeat();
        return;
    }
    stored = std::make_shared<T>();
    stored->PlayAnimation();
}

void StartState::PokeHead()
{
    std::lock_guard lock(animationsMutex);
    auto& count = Statics().pokeHeadCount;
    // The count grows before any check, even while the knockout runs. With the count at
    // NUM_OF_POKES_TO_KO - 1 before a poke, that poke reaches the limit and starts the knockout.
    const int32_t pokes = ++count;
    if (Veltrix::Utils::Util::IsAnimationRunning(koAnimation.get())) {
        koAnimation->Repeat();
        return;
    }
    // The poke-head animation and the knockout both end in OnKoAnimationFinished, which zeroes the
    // count. Pokes therefore add up only while a head animation is still running.
    const auto onFinished = [this](Core::Animations::AnimationBase&) { OnKoAnimationFinished(); };
    if (pokes < NUM_OF_POKES_TO_KO) {
        // A running poke that cannot repeat takes back its increment, so it is not counted.
        if (pokeHeadAnimation && pokeHeadAnimation->Started()) {
            if (pokeHeadAnimation->CanRepeat())
                pokeHeadAnimation->Repeat();
            else
                --count;
            return;
        }
        // The old connection is cut before the animation is replaced, so the old one's finish does
        // not call back.
        pokeHeadFinished.disconnect();
        pokeHeadAnimation = std::make_shared<PokeHeadAnimation>();
        pokeHeadFinished = pokeHeadAnimation->Finished.connect(onFinished);
        pokeHeadAnimation->PlayAnimation();
        return;
    }
    koFinished.disconnect();
    koAnimation = std::make_shared<KnockoutAnimation>();
    koFinished = koAnimation->Finished.connect(onFinished);
    koAnimation->PlayAnimation();
}

void StartState::OnKoAnimationFinished()
{
    {
        // Both connections and both animations are dropped, so the next poke starts from a fresh
        // animation with a count of zero.
        std::lock_guard lock(animationsMutex);
        pokeHeadFinished.disconnect();
        koFinished.disconnect();
        pokeHeadAnimation.reset();
        koAnimation.reset();
        Statics().pokeHeadCount = 0;
    }
    // Instance may be null, in which case no interstitial is asked for.
    if (const auto ads = Veltrix::Ads::GameAdManagerBase::Instance()) {
        ads->AllowNextInterstitial();
        ads->ShowInterstitialIfReady();
    }
}

void StartState::Fart()
{
    std::lock_guard lock(animationsMutex);
    if (fartAnimation && fartAnimation->Started()) {
        fartAnimation->Repeat();
        return;
    }
    fartAnimation = std::make_shared<FartAnimation>();
    const auto engine = Core::Engine::Instance();
    // The initial frames play only when the engine's current animation is idle, blink or talk.
    // With a poke running, or with no engine, they are skipped.
    fartAnimation->SkipInitialFrames = !(engine && StartsFart(engine->CurrentAnimation()));
    fartAnimation->PlayAnimation();
}

void StartState::TrashAction()
{
    const auto engine = Core::Engine::Instance();
    if (engine) {
        const auto current = engine->CurrentAnimation();
        // A running listen animation is quit before the dumpster plays.
        if (auto* listen = dynamic_cast<Parlora::Animations::IListenAnimation*>(current.get()))
            listen->Quit();
    }
    std::lock_guard lock(animationsMutex);
    if (dumpsterAnimation && dumpsterAnimation->Started()) {
        dumpsterAnimation->Reset(currentDumpsterAnimation);
    } else {
        dumpsterAnimation = std::make_shared<DumpsterAnimation>(currentDumpsterAnimation);
        dumpsterAnimation->PlayAsAuxAnimation();
    }
    // The index toggles 0, 1, 0, ..., so successive dumpster actions alternate between the two
    // variants.
    currentDumpsterAnimation = (currentDumpsterAnimation + 1) % 2;
}

void StartState::IdleAction()
{
    // A hungry character takes precedence over the weighted idle pick.
    if (FoodAnimation::CanShowHungryAnimation()) {
        std::make_shared<HungryAnimation>()->PlayAnimation();
        return;
    }
    int index = -1;
    {
        std::lock_guard lock(animationsMutex);
        // Before the first OnEnter there is no randomizer, so the index stays -1 and nothing
        // plays.
        if (animationRandomizer)
            index = animationRandomizer->getWeightedRandomIndex();
    }
    if (index == 0)
        std::make_shared<BlinkAnimation>()->PlayAnimation();
    else if (index == 1)
        std::make_shared<YawnAnimation>()->PlayAnimation();
}

void StartState::PlayFood(int32_t action)
{
    std::shared_ptr<FoodAnimation> food;
    switch (action) {
    case MimActions::CHILI: food = std::make_shared<ChiliAnimation>(); break;
    case MimActions::FRENCH_SANDWICH: food = std::make_shared<FrenchSandwichAnimation>(); break;
    case MimActions::BUBBLES: food = std::make_shared<BubblesAnimation>(); break;
    case MimActions::CAKE: food = std::make_shared<CakeAnimation>(); break;
    case MimActions::ICECREAM: food = std::make_shared<IceCreamAnimation>(); break;
    // The default here covers WATERMELON; OnAction sends only the six food ids to this function.
    default: food = std::make_shared<WatermelonAnimation>(); break;
    }
    // The food balance and the purchase control are the UI thread's.
    Runtime::CallOnUiThread([food] { food->PlayAnimation(); });
}

std::shared_ptr<Core::Animations::AnimationBase> StartState::NewIdleAnimation()
{
    const auto engine = Core::Engine::Instance();
    // An index without the talk animation idles on the engine's stand-in frame instead.
    if (!engine || engine->GetAnimationDescriptions().empty())
        return nullptr;
    // This draws an integer from 15 to 32 inclusive, each value equally likely.
    std::uniform_int_distribution<int32_t> length(15, 32);
    return std::make_shared<Core::Animations::IdleAnimation>(stateManager, shared_from_this(), Images::TALK, 0,
                                                             Veltrix::Utils::Util::rand(length));
}

void StartState::StartOrResume(bool resume)
{
    const auto engine = Core::Engine::Instance();
    if (!engine)
        return;
    std::weak_ptr<State> weak = weak_from_this();
    {
        std::lock_guard lock(animationsMutex);
        // Any earlier connection is cut, so a repeated start or resume runs its sequence only
        // once.
        frameRendered.disconnect();
        frameRendered = engine->FrameRendered.connect_extended(
            [this, weak, resume](const boost::signals2::connection& self, Core::IEngine&, const Core::IEngine::ElementPtr&) {
                // The connection cuts itself, so only the first rendered frame triggers the
                // sequence.
                self.disconnect();
                // The sequence is posted to the UI thread, whichever thread raised the frame
                // signal.
                Runtime::PostToUiThread([this, weak, resume] {
                    const auto self = weak.lock();
                    if (!self || !main)
                        return;
                    // A resume goes straight to the tail. A start runs the full sequence, which
                    // then reaches the tail itself.
                    Runtime::Forget(Runtime::FailOnException(resume ? RunCommonTail() : RunStartupSequence()));
                });
            });
    }
    // The engine starts only after the handler is connected, so the first frame cannot be missed.
    engine->Start();
    if (const auto idle = NewIdleAnimation())
        idle->PlayAnimation();
}

QCoro::Task<> StartState::RunStartupSequence()
{
    auto& statics = Statics();
    // The page and its game may go while the sequence waits: after each wait it goes on
    // only while this state lives.
    const std::weak_ptr<State> weak = weak_from_this();
    if (statics.startupPhase) {
        {
            // The guard is held in an optional so that its destructor runs at the end of this
            // block, before memory is released, or on any early co_return.
            std::optional<StartupReasonGuard> startupPopups(std::in_place);
            if (const auto engine = Core::Engine::Instance())
                co_await engine->InitializeListenerAsync();
            if (weak.expired())
                co_return;
            // Saved data found damaged at this start was set aside: the user hears of it
            // before anything asks again what it held.
            co_await Core::StorageNotices::ShowDamagedStoreNoticeAsync();
            if (weak.expired())
                co_return;
            constexpr auto unknown = static_cast<std::int32_t>(Veltrix::XAML::AgeGateResult::Unknown);
            if (Veltrix::XAML::AgeGateControl::CurrentAgeGateResult() == unknown)
                Logger::InfoT(TAG, "The age gate asks for the year of birth");
            const std::int32_t age = co_await Veltrix::XAML::AgeGateControl::AcquireUserAgeAsync(true);
            if (weak.expired())
                co_return;
            // No answer (the back key closed the gate): the game goes on without the
            // sharing features, and the next start asks again.
            if (age == unknown)
                Logger::InfoT(TAG, "The age gate was closed without an answer");
            if (IMainPage* page = main ? main->Page() : nullptr)
                page->UpdateMainSceneButtons();
            if (Veltrix::Utils::UIUtils::CanShowStartupPopups(false, true)) {
                statics.skipNews = true;
                Logger::InfoT(TAG, "The child-mode question is asked");
                co_await Veltrix::Utils::UIUtils::ShowStartupPopupsAsync(false, true, true);
                Logger::InfoT(TAG, "The child-mode question is answered");
            }
        }
        // This is reached only when the whole block ran. An early return leaves startupPhase true,
        // so the next run asks the questions again.
        statics.startupPhase = false;
        // The questions' pop-ups have closed and the page has what it shows: what start-up
        // used and left (their pictures and markup, the first load's buffers) goes back.
        Veltrix::Utils::MemoryUtils::ReleaseUnusedMemory();
    }
    // When news shows, this call ends without the tail. When the start-up pop-ups were shown, news
    // is skipped.
    if (!statics.skipNews && Core::AppManager::IsNewsReady()) {
        co_await Core::AppManager::ShowNewsAsync();
        co_return;
    }
    if (weak.expired())
        co_return;
    co_await RunCommonTail();
}

QCoro::Task<> StartState::RunCommonTail()
{
    if (!main)
        co_return;
    auto& scenes = main->MainSceneManager();
    // The GUI and its buttons are switched on only the first time.
    if (!scenes.CanShowGUI()) {
        scenes.SetCanShowGUI(true);
        scenes.ShowMainSceneButtons();
    }
    // Back from a rewarded clip: its reward first; a request for another clip leaves the game again.
    const std::weak_ptr<State> weak = weak_from_this();
    const bool anotherClip = co_await Ads::GameVideoAdManager::Instance().TriggerPendingRewards();
    // The page and its game may have gone while the reward showed: their tail ends with them.
    const auto self = weak.lock();
    if (anotherClip || !self || !main)
        co_return;
    auto& helper = Currency::FoodPurchaseHelper::Instance();
    helper.CheckAndRewardDailyAndPush();
    helper.TriggerPendingBubble();
    // Queued behind the reward pop-up the check may have asked for, so that what reads the
    // log knows every reward of this start has shown by then.
    Veltrix::Utils::CommonUtils::RunOnMainThreadAsync([] { Logger::InfoT(TAG, "The start's rewards are settled"); });
    auto& statics = Statics();
    // exchange returns the old value, so only the first tail after a process start (or after a
    // reset) shows the update dialog and the yawn.
    if (!statics.startupDone.exchange(true)) {
        Core::AppManager::ShowAppUpdateDialog();
        auto yawn = std::make_shared<YawnAnimation>();
        yawn->Priority = 50;
        yawn->PlayAnimation();
    }
    co_return;
}

QCoro::Task<> StartState::OpenGrid()
{
    // When offline, a pop-up is shown. When online but the grid is not ready, nothing happens.
    if (!Veltrix::Utils::CommonUtils::IsInternetConnectionAvailable()) {
        co_await ShowNoInternet();
        co_return;
    }
    if (Core::AppManager::IsGridHtmlReady())
        Core::AppManager::ShowGridHtml();
}

bool StartState::CanPlay(const BaseAnimation& animation)
{
    auto& statics = Statics();
    bool allowed = false;
    {
        std::lock_guard lock(statics.currentAnimationLock);
        const auto current = statics.currentAnimation.lock();
        // With no current animation, any animation may play; otherwise the current one decides
        // through CanPreempt.
        allowed = !current || current->CanPreempt(animation);
    }
    // Any allowed animation other than a head poke or a knockout clears the poke count, so
    // interrupted pokes start over.
    if (allowed && !dynamic_cast<const PokeHeadAnimation*>(&animation)
        && !dynamic_cast<const KnockoutAnimation*>(&animation))
        statics.pokeHeadCount = 0;
    return allowed;
}

void StartState::SetCurrentAnimation(const std::shared_ptr<BaseAnimation>& animation)
{
    auto& statics = Statics();
    {
        std::lock_guard lock(statics.currentAnimationLock);
        statics.currentAnimation = animation;
    }
    // Any other animation becoming current, a null one included, resets the tail-poke sound.
    if (!dynamic_cast<const PokeTailAnimation*>(animation.get()))
        PokeTailAnimation::ResetSound();
}

void StartState::ResetCurrentAnimation(const BaseAnimation* animation)
{
    auto& statics = Statics();
    std::lock_guard lock(statics.currentAnimationLock);
    // The slot is cleared only if the ending animation is still the current one; a newer one set
    // in the meantime stays.
    if (statics.currentAnimation.lock().get() == animation)
        statics.currentAnimation.reset();
}

std::shared_ptr<BaseAnimation> StartState::CurrentAnimation()
{
    auto& statics = Statics();
    std::lock_guard lock(statics.currentAnimationLock);
    return statics.currentAnimation.lock();
}

int32_t StartState::PokeHeadCount() { return Statics().pokeHeadCount.load(); }

// The statics go back to their start-of-process values, so the next game runs the start-up
// sequence and its first-start extras again.
void StartState::ResetProcessState()
{
    auto& statics = Statics();
    {
        std::lock_guard lock(statics.currentAnimationLock);
        statics.currentAnimation.reset();
    }
    statics.pokeHeadCount = 0;
    statics.startupPhase = true;
    statics.skipNews = false;
    statics.startupDone = false;
    PokeTailAnimation::ResetSound();
}

} // namespace Veltrix::Mimblet::GameLogic
