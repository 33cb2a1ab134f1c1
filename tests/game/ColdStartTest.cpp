#include "ads/VideoClipProvider.h"
#include "appframework/AppManager.h"
#include "engine/Gamelogic/Actions.h"
#include "engine/Gamelogic/StateManager.h"
#include "game/Ads/GameVideoAdManager.h"
#include "game/Animations/YawnAnimation.h"
#include "platform/Navigation/NavigationManager.h"
#include "runtime/tasks/OneShot.h"
#include "runtime/threading/UnhandledException.h"
#include "tests/game/GameTestSupport.h"

using Veltrix::Core::Gamelogic::StateManager;

namespace GameTests {

class ColdStartTest : public GameTest {};

TEST_F(ColdStartTest, OnColdStartup_ActionsReachingTheState)
{
    struct Case {
        const char* Name;
        bool FrameworkStartedIt;   // no reason kept the game out when the page entered it
        std::vector<int32_t> Actions;
    };
    const Case cases[] = {
        {"started by the framework first", true, {-4, -2, -1}},
        {"kept out, started by the cold start", false, {-4, -1, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        main->Stop();
        StateManager::Instance().Reset();
        actions.clear();

        if (c.FrameworkStartedIt)
            main->Start();
        main->OnColdStartup();
        Runtime::RunPendingUiActions();

        EXPECT_EQ(actions, c.Actions);
        EXPECT_TRUE(main->Started());
    }
}

TEST_F(ColdStartTest, StartAndStop_GuardedAgainstRepetition)
{
    main->Stop();   // never started: nothing
    EXPECT_EQ(engine->stops, 0);

    main->Start();
    main->Start();
    EXPECT_EQ(actions, (std::vector<int32_t>{-4, -2}));
    main->Stop();
    main->Stop();
    EXPECT_EQ(engine->stops, 1);
    EXPECT_TRUE(StateManager::Instance().Blocked());
    EXPECT_FALSE(main->MainSceneManager().MainScene().Entered());
}

TEST_F(ColdStartTest, FirstRenderedFrame_RunsTheStartupTailOnceAndShowsTheButtons)
{
    main->Start();
    main->OnColdStartup();
    EXPECT_FALSE(page.buttonsVisible);

    engine->Step();   // the first frame is drawn
    Runtime::RunPendingUiActions();

    EXPECT_TRUE(main->MainSceneManager().CanShowGUI());
    EXPECT_TRUE(page.buttonsVisible);
}

// The engine goes on without an animation index it could not read: the game still starts
// (the page's load, and so the splash's fade-out, waits on this), with no idle animation.
TEST_F(ColdStartTest, NoTalkAnimationRead_TheGameStillStartsWithoutAnIdleAnimation)
{
    engine->descriptions.clear();
    ASSERT_NO_THROW(main->OnColdStartup());
    Runtime::RunPendingUiActions();

    EXPECT_TRUE(main->Started());
    EXPECT_GT(page.buttonResets, 0) << "the start ran to its end";
    EXPECT_EQ(state->NewIdleAnimation(), nullptr);
    EXPECT_TRUE(engine->requested.empty());
    ASSERT_NO_THROW(engine->Step());
}

} // namespace GameTests

namespace GameTests {

TEST_F(ColdStartTest, StartupSequence_AFailingStep_StillReturnsToTheGameScreen)
{
    std::exception_ptr reported;
    const auto previous = Runtime::SetUnhandledExceptionHandler([&](std::exception_ptr e) { reported = e; });
    engine->failListener = true;
    main->Start();
    main->OnColdStartup();

    engine->Step();
    Runtime::RunPendingUiActions();

    EXPECT_TRUE(reported);
    EXPECT_TRUE(Veltrix::Core::AppManager::InGameState());
    Runtime::SetUnhandledExceptionHandler(previous);
}

} // namespace GameTests

namespace GameTests {

TEST_F(ColdStartTest, NewGameObject_WhileTheOldStateIsCurrent_LeavesTheOldOneAlone)
{
    main->Start();
    auto second = Veltrix::Mimblet::Main::CreateInstance(nullptr, nullptr, &page);
    main.reset();   // the page went away with its game object; the old state is still current

    second->Start();
    Runtime::RunPendingUiActions();

    EXPECT_TRUE(second->MainSceneManager().MainScene().Entered());
    EXPECT_EQ(StateManager::Instance().CurrentState().get(), &second->MainStartState());
    main = second;
}

} // namespace GameTests

namespace GameTests {

// The gate closed without an answer (the back key): the app stays and the game goes on,
// and the next start asks again.
TEST_F(ColdStartTest, AgeGateLeftUnanswered_KeepsTheAppAndGoesOn)
{
    // No answer stored, and the gate cannot be answered (no page to show it on)
    Veltrix::WinUtils::Storage::IsolatedStorageProperty<std::int32_t>(Veltrix::XAML::AgeGateControl::SettingKey, -1)
        .SetValue(static_cast<std::int32_t>(Veltrix::XAML::AgeGateResult::Unknown));
    int exits = 0;
    const auto previous = Veltrix::Navigation::NavigationManager::SetExitApplication([&] { ++exits; });

    main->Start();
    main->OnColdStartup();
    engine->Step();
    for (int i = 0; i < 5; ++i) { // the gate's fades run on the clock
        Runtime::RunPendingUiActions();
        clock->Advance(std::chrono::milliseconds(500));
    }
    Runtime::RunPendingUiActions();

    EXPECT_EQ(exits, 0);
    EXPECT_TRUE(page.buttonsVisible);
    EXPECT_TRUE(Veltrix::Core::AppManager::InGameState());
    EXPECT_EQ(Veltrix::XAML::AgeGateControl::CurrentAgeGateResult(), static_cast<std::int32_t>(Veltrix::XAML::AgeGateResult::Unknown));
    Veltrix::Navigation::NavigationManager::SetExitApplication(previous);
}

} // namespace GameTests

namespace GameTests {

// The page goes with its game object while the age gate waits for an answer: the
// sequence of the state that went with them ends there (no leaving the app, no buttons).
TEST_F(ColdStartTest, GameGoneWhileTheAgeGateWaits_TheSequenceEndsThere)
{
    Veltrix::WinUtils::Storage::IsolatedStorageProperty<std::int32_t>(Veltrix::XAML::AgeGateControl::SettingKey, -1)
        .SetValue(static_cast<std::int32_t>(Veltrix::XAML::AgeGateResult::Unknown));
    int exits = 0;
    const auto previous = Veltrix::Navigation::NavigationManager::SetExitApplication([&] { ++exits; });
    main->Start();
    main->OnColdStartup();
    engine->Step();
    Runtime::RunPendingUiActions();   // the gate shows and waits

    const std::weak_ptr<Veltrix::Core::Gamelogic::State> gone = state->weak_from_this();
    main->Stop();
    Runtime::RunPendingUiActions();
    Veltrix::Mimblet::Main::ResetInstance();
    main.reset();
    StateManager::Instance().Reset();
    // The engine lets go of the animations that held the state.
    engine->current.reset();
    engine->scheduled.reset();
    engine->requested.clear();
    engine->auxiliaries.clear();
    ASSERT_TRUE(gone.expired());

    for (int i = 0; i < 5; ++i) { // the gate's fades run on the clock, and it ends unanswered
        Runtime::RunPendingUiActions();
        clock->Advance(std::chrono::milliseconds(500));
    }
    Runtime::RunPendingUiActions();

    EXPECT_EQ(exits, 0);
    EXPECT_FALSE(page.buttonsVisible);
    Veltrix::Navigation::NavigationManager::SetExitApplication(previous);
    main = Veltrix::Mimblet::Main::CreateInstance(nullptr, nullptr, &page);
}

} // namespace GameTests

namespace GameTests {

using Veltrix::Mimblet::Ads::GameVideoAdManager;

// The game's clip reward manager with one watched clip from the cardboard sign pending,
// and a reward pop-up that closes with what the test sets.
class PendingClipReward {
public:
    using Result = GameVideoAdManager::PopupResult;

    class Popup final : public GameVideoAdManager::RewardPopup {
    public:
        explicit Popup(Runtime::OneShot<Result> closed) : m_closed(std::move(closed)) {}
        void HideSpinner() override {}
        QCoro::Task<Result> ShowAsync() override { co_return co_await m_closed; }

    private:
        Runtime::OneShot<Result> m_closed;
    };

    explicit PendingClipReward(Runtime::VirtualClock& clock)
    {
        m_provider->Init(true);
        m_manager = std::make_shared<GameVideoAdManager>(m_provider, GameVideoAdManager::Services{
            .RewardOffer = [](std::int32_t, std::function<void()> fulfilled) { fulfilled(); },
            .CreateRewardPopup = [this](std::int32_t amount, std::string_view) {
                Shown.push_back(amount);
                return std::make_shared<Popup>(Closed);
            },
            .ShowPurchaseControl = nullptr,
            .PreventGamePlayback = [](const std::string&) {},
            .AllowGamePlayback = [](const std::string&) {},
            .Post = [this](std::function<void()>) { ++Posted; },
        });
        GameVideoAdManager::SetInstance(m_manager);
        m_provider->StartLoadingVideoClip();   // the simulated clip is ready 3 s later
        clock.Advance(std::chrono::milliseconds(3000));
        Runtime::RunPendingUiActions();
        m_manager->StartShowingVideoClip(GameVideoAdManager::Caller::CardboardControl);
        m_provider->TestModeCallback(true);   // watched to the end
    }
    ~PendingClipReward() { GameVideoAdManager::SetInstance(nullptr); }
    PendingClipReward(const PendingClipReward&) = delete;
    PendingClipReward& operator=(const PendingClipReward&) = delete;

    std::int32_t PendingAmount() const { return m_manager->PendingAmount(); }

    Runtime::OneShot<Result> Closed;
    std::vector<std::int32_t> Shown;
    int Posted = 0;

private:
    std::shared_ptr<Veltrix::Core::VideoClipProvider> m_provider = std::make_shared<Veltrix::Core::VideoClipProvider>(true);
    std::shared_ptr<GameVideoAdManager> m_manager;
};

// Back on the game screen after a watched clip: the game shows the reward before the rest
// of its tail, and a request for another clip ends the tail there.
TEST_F(ColdStartTest, FirstRenderedFrame_ShowsThePendingClipReward_WatchAnotherEndsTheTail)
{
    using Result = PendingClipReward::Result;
    for (const Result result : {Result::Closed, Result::ButtonPressed}) {
        SCOPED_TRACE(static_cast<int>(result));
        main->Stop();
        StateManager::Instance().Reset();
        Veltrix::Mimblet::GameLogic::StartState::ResetProcessState();
        engine->requested.clear();
        PendingClipReward reward(*clock);

        main->Start();
        main->OnColdStartup();
        engine->Step();   // the first frame is drawn
        Runtime::RunPendingUiActions();
        EXPECT_EQ(reward.Shown, std::vector<std::int32_t>{Veltrix::Core::VideoClipProvider::DebugClipAmount});
        reward.Closed.TrySetResult(result);
        Runtime::RunPendingUiActions();

        EXPECT_EQ(reward.PendingAmount(), 0);
        const bool another = result == Result::ButtonPressed;
        EXPECT_EQ(reward.Posted, another ? 1 : 0) << "the next clip is started";
        EXPECT_EQ(engine->Requested<Veltrix::Mimblet::Animations::YawnAnimation>().empty(), another)
            << "the intro yawn ends the tail unless another clip was asked for";
    }
}

// The page and its game object go while the reward shows: the tail of the game that has
// gone ends when the pop-up closes.
TEST_F(ColdStartTest, GameObjectGoneWhileTheClipRewardShows_TheTailEndsThere)
{
    PendingClipReward reward(*clock);
    main->Start();
    main->OnColdStartup();
    engine->Step();
    Runtime::RunPendingUiActions();
    ASSERT_EQ(reward.Shown.size(), 1U);

    main->Stop();
    Veltrix::Mimblet::Main::ResetInstance();
    main.reset();
    reward.Closed.TrySetResult(PendingClipReward::Result::AutoClosed);
    Runtime::RunPendingUiActions();

    EXPECT_TRUE(engine->Requested<Veltrix::Mimblet::Animations::YawnAnimation>().empty());
    main = Veltrix::Mimblet::Main::CreateInstance(nullptr, nullptr, &page);
}

} // namespace GameTests
