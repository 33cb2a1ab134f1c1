/*
 * Provides the fixtures the game tests share. ScriptEngine takes the engine's place: PlayAnimation
 * and EndAnimation only queue requests, and each Step first swaps in the scheduled main animation,
 * then plays one frame of it and one of every auxiliary animation, recording each frame and its
 * sound in `played` before raising FrameRendered. FakePage counts what the game asks of the page.
 * GameTest points the process-wide clock, data folder, settings store and engine at per-test
 * objects before creating Main, and TearDown stops Main and resets those globals, so tests rely on
 * SetUp and TearDown rather than creating Main themselves.
 */
#pragma once

// Shared set-up of the game tests: a private data folder with its own settings database,
// a virtual clock, and an engine that knows the generated animation index and plays
// requested animations frame by frame as the real frame loop does (entry, jump, hooks,
// sound, finish), one Step per frame, without video or sound output.

#include "Parlora/Veltrix/XAML/AgeGateControl.h"
#include "Parlora/Veltrix/XAML/AgeGateResult.h"
#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"
#include "economy/VirtualCurrency/Database/VcaDatabase.h"
#include "engine/AnimationIndexReader.h"
#include "engine/Animations/AnimationBase.h"
#include "engine/Engine.h"
#include "engine/Gamelogic/StateManager.h"
#include "game/Animations/FoodAnimation.h"
#include "game/GameLogic/StartState.h"
#include "game/IMainPage.h"
#include "game/Main.h"
#include "game/Scenes/MainScene.h"
#include "game/Scenes/SceneManager.h"
#include "platform/Core/AppConfiguration.h"
#include "platform/Parlora/ParloraApplicationSettings.h"
#include "platform/WinUtils/StorageManager.h"
#include "runtime/clock/VirtualClock.h"
#include "runtime/settings/SettingsStore.h"
#include "runtime/storage/StorageRoots.h"
#include "runtime/threading/UiThread.h"
#include "tests/engine/StubEngine.h"
#include "tests/support/EarlierStoreCheck.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace GameTests {

using AnimationPtr = std::shared_ptr<Veltrix::Core::Animations::AnimationBase>;

// One frame the engine played: the animation, the frame index and the sound bound there.
struct PlayedFrame {
    // Raw pointer compared against `animation.get()` in FramesOf and SoundsOf; the record does not
    // keep the animation alive.
    Veltrix::Core::Animations::AnimationBase* Animation;
    int32_t Frame;
    // SoundsOf skips records whose sound name is empty.
    std::string Sound;
};

class ScriptEngine : public TestSupport::StubEngine {
public:
    ScriptEngine()
    {
        std::ifstream index(std::string(MIMBLET_ASSETS_DIR) + "/index.txt");
        // The callback ignores everything it is passed, so only `descriptions` receives the index.
        Veltrix::Core::AnimationIndexReader::Read(index, descriptions, [](const std::string&, int32_t) {});
    }

    AnimationPtr CurrentAnimation() const override { return current; }

    // Main requests follow the engine's rule: a lower priority than the current one is
    // refused; otherwise the request replaces what plays at the next frame.
    bool PlayAnimation(const AnimationPtr& animation, bool aux) override
    {
        // Auxiliary requests skip the priority check and are always accepted; they play beside the
        // main animation until Finish removes them.
        if (aux) {
            auxiliaries.push_back(animation);
            return true;
        }
        // Logged before the priority check, so Requested<T> also returns refused requests.
        requested.push_back(animation);
        // Only a strictly higher current priority refuses: with a current priority of 5, a request
        // of 5 is scheduled and a request of 4 is refused. The check ignores `scheduled`, so a
        // later accepted request overwrites an earlier one without calling OnRefuse on it.
        if (current && current->Priority > animation->Priority) {
            animation->OnRefuse();
            return false;
        }
        scheduled = animation;
        return true;
    }
    bool EndAnimation(const AnimationPtr& animation) override
    {
        // Only the playing main animation can be ended. The switch happens at the next Step, where
        // TakeScheduled takes whatever is scheduled, or nothing.
        if (animation != current)
            return false;
        endRequested = true;
        return true;
    }
    QCoro::Task<> InitializeListenerAsync() override
    {
        // Setting `failListener` makes listener start-up throw from the coroutine.
        if (failListener)
            throw std::runtime_error("no microphone");
        co_return;
    }
    void Start() override { ++starts; }
    void Stop() override { ++stops; }
    void RenderFrame(const ElementPtr& element) override { rendered.push_back(element); }

    // One frame of the main animation and of each auxiliary one.
    void Step()
    {
        // Swaps before playing, so a request made during the previous frame's hooks plays its
        // first frame in this step.
        TakeScheduled();
        if (current)
            PlayFrame(current, true);
        // Iterates over a copy because Finish erases finished auxiliaries from `auxiliaries`
        // during the loop.
        for (auto aux : std::vector(auxiliaries))
            PlayFrame(aux, false);
        // Checked after playing, so a step in which the last animation finished raises no
        // FrameRendered.
        if (current || !auxiliaries.empty())
            FrameRendered(*this, nullptr);
    }
    void Steps(int n)
    {
        for (int i = 0; i < n; ++i)
            Step();
    }
    // Frames played by `animation`, in order.
    std::vector<int32_t> FramesOf(const AnimationPtr& animation) const
    {
        std::vector<int32_t> frames;
        for (const auto& f : played) {
            if (f.Animation == animation.get())
                frames.push_back(f.Frame);
        }
        return frames;
    }
    std::vector<std::string> SoundsOf(const AnimationPtr& animation) const
    {
        std::vector<std::string> sounds;
        for (const auto& f : played) {
            if (f.Animation == animation.get() && !f.Sound.empty())
                sounds.push_back(f.Sound);
        }
        return sounds;
    }
    // Requests of animations of type T.
    template <typename T>
    std::vector<std::shared_ptr<T>> Requested() const
    {
        std::vector<std::shared_ptr<T>> found;
        for (const auto& a : requested) {
            // Keeps requests whose dynamic type is T or derives from it, in request order.
            if (auto t = std::dynamic_pointer_cast<T>(a))
                found.push_back(t);
        }
        return found;
    }

    // The main animation now playing; null when none.
    AnimationPtr current;
    // Accepted request waiting for the next Step; null when none.
    AnimationPtr scheduled;
    std::vector<AnimationPtr> requested;
    std::vector<AnimationPtr> auxiliaries;
    std::vector<PlayedFrame> played;
    std::vector<ElementPtr> rendered;
    int starts = 0;
    int stops = 0;
    // Set by EndAnimation and cleared by TakeScheduled.
    bool endRequested = false;
    bool failListener = false;

private:
    void TakeScheduled()
    {
        if (!scheduled && !endRequested)
            return;
        // Only a started animation gets OnExit and a sound stop when it is replaced or ended.
        if (current && current->Started()) {
            current->OnExit();
            current->StopAllSounds();
        }
        // After an end request with nothing scheduled, this leaves `current` null.
        current = std::exchange(scheduled, nullptr);
        endRequested = false;
    }

    void PlayFrame(const AnimationPtr& animation, bool main)
    {
        // The first frame runs OnEntry. An animation whose LastFrame is negative finishes at once
        // without recording a frame.
        if (!animation->Started()) {
            animation->OnEntry();
            if (animation->LastFrame() < 0) {
                Finish(animation, main);
                return;
            }
        }
        // A jump set by a hook moves the frame before playing; the exchange resets JumpFrame to
        // -1, so each jump applies once.
        if (animation->JumpFrame >= 0) {
            if (animation->StopSoundsOnJump)
                animation->StopAllSounds();
            animation->SetCurrentFrame(std::exchange(animation->JumpFrame, -1));
        }
        // OnPreCycle may change the frame, so the frame is read only after it.
        animation->OnPreCycle(animation->CurrentFrame());
        const int32_t frame = animation->CurrentFrame();
        // A frame outside 0..FrameCount-1, for example a jump past the end, finishes the animation
        // without recording anything.
        if (frame < 0 || frame >= animation->FrameCount()) {
            Finish(animation, main);
            return;
        }
        played.push_back({animation.get(), frame, animation->AnimationElementAt(frame).SoundName()});
        animation->OnCycle(frame);
        animation->SetCurrentFrame(frame + 1);
        // With LastFrame 2, playing frame 2 sets the frame to 3, which is greater than 2, so the
        // animation finishes in the same step. If OnCycle set a jump, it keeps playing from the
        // jump target in the next step.
        if (animation->CurrentFrame() > animation->LastFrame() && animation->JumpFrame < 0)
            Finish(animation, main);
    }

    void Finish(const AnimationPtr& animation, bool main)
    {
        animation->OnFinished();
        animation->OnExit();
        // Clears `current` only if it is still this animation.
        if (main && current == animation)
            current = nullptr;
        if (!main)
            std::erase(auxiliaries, animation);
    }
};

// The page as the game object sees it, recording what it is asked.
class FakePage : public Veltrix::Mimblet::IMainPage {
public:
    // All the page's controls are null, so the game code never receives a real item from this
    // page.
    QQuickItem* FartButton() const override { return nullptr; }
    QQuickItem* ScratchButton() const override { return nullptr; }
    QQuickItem* GridButton() const override { return nullptr; }
    QQuickItem* VideoGalleryButton() const override { return nullptr; }
    QQuickItem* FoodItemButton(int) const override { return nullptr; }
    QQuickItem* SceneCanvas() const override { return nullptr; }
    void SetMainSceneElementVisible(bool visible) override { buttonsVisible = visible; }
    void ResetButtonStates() override { ++buttonResets; }
    void HideFoodTray() override { ++trayHides; }
    // Nothing in this class closes the panel again, so `purchaseOpen` stays true until a test
    // resets it.
    void ShowFoodPurchaseControl() override
    {
        ++purchaseRequests;
        purchaseOpen = true;
    }
    bool FoodPurchaseControlOpen() const override { return purchaseOpen; }
    void OnAnimationStarted() override { ++animationsStarted; }
    void OnIdleAnimationFinished() override { ++idleFinished; }
    void OnHungryAnimationFinished() override { ++hungryFinished; }
    void GridDataAvailable(const nlohmann::json&) override { ++grids; }
    void RefreshSize() override {}
    void SetGridButtonImage(const std::optional<std::string>&) override {}
    void SetGridButtonVisible(bool) override {}
    void UpdateMainSceneButtons() override {}

    bool buttonsVisible = false;
    int buttonResets = 0;
    int trayHides = 0;
    int purchaseRequests = 0;
    bool purchaseOpen = false;
    int animationsStarted = 0;
    int idleFinished = 0;
    int hungryFinished = 0;
    int grids = 0;
};

class GameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An ASSERT failure in SetUp skips the rest of the set-up and the test body.
        ASSERT_TRUE(folder.isValid());
        TestSupport::EarlierStoreCheck::ExpectEarlierStoreClosed();
        Veltrix::Core::AppConfiguration::SetVirtualCurrencyType("food");   // as the main page sets it
        // Keeps the previous clock so TearDown can restore it.
        previousClock = Runtime::Clock::SetCurrent(clock);
        Runtime::StorageRoots::SetAppDataFolder(folder.filePath("data").toStdString());
        // Must follow SetAppDataFolder, because the settings file path is derived from the data
        // folder.
        Runtime::SettingsStore::SetCurrent(Runtime::SettingsStore::Open(Runtime::StorageRoots::SettingsFile()));
        Veltrix::WinUtils::StorageManager::SetCurrent(nullptr);
        Veltrix::Parlora::VirtualCurrency::Database::VcaDatabase::SetInstance(nullptr);
        // Installed before Main is created, so Main is built against this engine.
        Veltrix::Core::Engine::SetInstance(engine);
        Veltrix::Parlora::ParloraApplicationSettings::SetIsViolenceAllowed(true);
        // The age gate was answered on an earlier start: the start-up sequence asks no one.
        Veltrix::WinUtils::Storage::IsolatedStorageProperty<std::int32_t>(Veltrix::XAML::AgeGateControl::SettingKey, -1)
            .SetValue(static_cast<std::int32_t>(Veltrix::XAML::AgeGateResult::Passed));
        // Clears process-wide state left over by an earlier test.
        Veltrix::Mimblet::GameLogic::StartState::ResetProcessState();
        Veltrix::Mimblet::Animations::FoodAnimation::ResetLastFoodEatenTicks();
        // Created last, once every global it may read is in place; `page` is a fixture member that
        // outlives `main`, which TearDown resets.
        main = Veltrix::Mimblet::Main::CreateInstance(nullptr, nullptr, &page);
        state = &main->MainStartState();
        state->ActionReceived.connect([this](int32_t action) { actions.push_back(action); });
    }
    void TearDown() override
    {
        // Touch checks waiting on the clock finish before the clock goes.
        clock->Advance(std::chrono::seconds(1));
        // Runs the work queued by the clock advance before Stop, and then the work Stop queued,
        // while the globals still exist.
        Runtime::RunPendingUiActions();
        main->Stop();
        Runtime::RunPendingUiActions();
        // Releases Main's own instance before the fixture drops its pointer, so Main can be
        // destroyed here.
        Veltrix::Mimblet::Main::ResetInstance();
        main.reset();
        Veltrix::Core::Gamelogic::StateManager::Instance().Reset();
        Veltrix::Core::Engine::SetInstance(nullptr);
        Veltrix::Parlora::VirtualCurrency::Database::VcaDatabase::SetInstance(nullptr);
        // The settings read through the app's settings class are bound to this test's store.
        Veltrix::Parlora::ParloraApplicationSettings::ResetProperties();
        TestSupport::EarlierStoreCheck::NoteStoreOfThisTest();
        Runtime::SettingsStore::SetCurrent(nullptr);
        Veltrix::WinUtils::StorageManager::SetCurrent(nullptr);
        Runtime::StorageRoots::SetAppDataFolder({});
        // Restores the clock last, after everything that might still read it.
        Runtime::Clock::SetCurrent(previousClock);
    }

    // The game running with nothing but the idle animation requested.
    void StartGame()
    {
        main->Start();
        // Runs the queued start-up work. Clearing `actions` afterwards leaves only the actions the
        // test itself causes.
        Runtime::RunPendingUiActions();
        actions.clear();
    }
    void Fire(int32_t action) { Veltrix::Core::Gamelogic::StateManager::Instance().FireAction(action); }

    // Deleted with the fixture, so each test's data folder is removed with it.
    QTemporaryDir folder;
    std::shared_ptr<Runtime::VirtualClock> clock = std::make_shared<Runtime::VirtualClock>();
    std::shared_ptr<Runtime::Clock> previousClock;
    std::shared_ptr<ScriptEngine> engine = std::make_shared<ScriptEngine>();
    FakePage page;
    std::shared_ptr<Veltrix::Mimblet::Main> main;
    Veltrix::Mimblet::GameLogic::StartState* state = nullptr;
    std::vector<int32_t> actions;
};

} // namespace GameTests
