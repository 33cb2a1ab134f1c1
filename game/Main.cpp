/*
 * Keeps one process-wide game object in a mutex-guarded slot and starts or stops the engine, the
 * state manager and touch dispatch as one sequence under startMutex, with the started flag turning
 * repeated calls into no-ops. Every call that reaches the page, the scene buttons or the food
 * economy is posted to the UI thread through OnUiThread, which holds only a weak reference, so a
 * call posted after the object has gone does nothing. Grid documents are stored under gridMutex
 * before they are passed on.
 */
#include "game/Main.h"

#include "engine/Animations/IdleAnimation.h"
#include "engine/Engine.h"
#include "engine/Gamelogic/Actions.h"
#include "engine/Gamelogic/StateManager.h"
#include "engine/TouchZones/DefaultTouchZoneListener.h"
#include "engine/TouchZones/TouchZoneManager.h"
#include "game/Animations/FoodAnimation.h"
#include "game/Animations/Images.h"
#include "game/Currency/FoodManager.h"
#include "game/Currency/FoodPurchaseHelper.h"
#include "game/GameLogic/StartState.h"
#include "game/IMainPage.h"
#include "game/Scenes/SceneManager.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/Exceptions.h"
#include "runtime/threading/UiThread.h"

namespace Veltrix::Mimblet {

using Core::Gamelogic::Actions;
using Core::Gamelogic::StateManager;
using WinUtils::Log::Logger;

namespace {

constexpr std::string_view TAG = "Main";

// Function-local statics are built on first use, so no other static's initialisation order
// matters.
std::mutex& InstanceMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<Main>& InstanceSlot()
{
    static std::shared_ptr<Main> instance;
    return instance;
}

} // namespace

Main::Main(ConstructionKey, QQuickItem* rootElement, QQuickItem* sceneElement, IMainPage* page)
    : rootElement(rootElement), sceneElement(sceneElement), page(page), stateManager(&StateManager::Instance())
{
    sceneManager = std::make_unique<Scenes::SceneManager>(*this);
    // The state gets a reference to this object; the destructor detaches it because the state
    // manager may keep the state longer.
    startState = std::make_shared<GameLogic::StartState>(*this);
}

Main::~Main()
{
    // The state manager may keep the state after this object has gone.
    startState->Detach();
}

std::shared_ptr<Main> Main::CreateInstance(QQuickItem* rootElement, QQuickItem* sceneElement, IMainPage* page)
{
    // The object is built outside the lock; only the swap into the slot is guarded.
    auto main = std::make_shared<Main>(ConstructionKey{}, rootElement, sceneElement, page);
    std::lock_guard lock(InstanceMutex());
    InstanceSlot() = main;
    return main;
}

std::shared_ptr<Main> Main::Instance()
{
    std::lock_guard lock(InstanceMutex());
    return InstanceSlot();
}

void Main::ResetInstance()
{
    // Declared before the guard, so the previous instance is destroyed after the lock is released,
    // and its destructor runs without InstanceMutex held.
    std::shared_ptr<Main> old;
    std::lock_guard lock(InstanceMutex());
    old = std::exchange(InstanceSlot(), nullptr);
}

void Main::OnColdStartup()
{
    // The state manager starts with START before the action fires; if the object was already
    // started, Start returns at once but START is still fired.
    Start(Actions::START);
    stateManager->FireAction(Actions::START);
}

void Main::Start() { Start(Actions::RESUME); }

void Main::Start(int32_t actionId)
{
    std::lock_guard lock(startMutex);
    // exchange returns the old value: the first Start sets the flag and runs on, a second returns
    // until Stop clears it.
    if (started.exchange(true))
        return;
    if (const auto engine = Core::Engine::Instance())
        engine->Start();
    // Touch dispatch is switched on last, after the state machine runs in the start state; Stop
    // switches it off first.
    stateManager->SetBlocked(false);
    stateManager->ChangeState(startState);
    stateManager->Start(actionId);
    ResetButtonStates();
    SetTouchDispatching(true);
}

void Main::Stop()
{
    std::lock_guard lock(startMutex);
    if (!started.exchange(false))
        return;
    SetTouchDispatching(false);
    ResetButtonStates();
    if (const auto engine = Core::Engine::Instance())
        engine->Stop();
    stateManager->SetBlocked(true);
    stateManager->Stop();
}

void Main::Pause()
{
    // Pause and Resume leave the started flag and the state manager alone and take no lock.
    SetTouchDispatching(false);
    ResetButtonStates();
    if (const auto engine = Core::Engine::Instance())
        engine->Stop();
}

void Main::Resume()
{
    if (const auto engine = Core::Engine::Instance())
        engine->Start();
    ResetButtonStates();
    SetTouchDispatching(true);
}

void Main::StopTouchProcessing() { SetTouchDispatching(false); }

void Main::StartTouchProcessing() { SetTouchDispatching(true); }

void Main::SetTouchDispatching(bool on)
{
    const auto listener = sceneManager->TouchZoneManager().Listener();
    // Without a listener there is no dispatch to switch.
    if (!listener)
        return;
    if (on)
        listener->StartDispatchingTouches();
    else
        listener->StopDispatchingTouches();
}

void Main::ResetButtonStates()
{
    OnUiThread([](Main& self) { self.sceneManager->ResetButtonStates(); });
}

void Main::OnUiThread(std::function<void(Main&)> action)
{
    // A weak pointer, so a posted action never keeps the object alive.
    std::weak_ptr<Main> weak = weak_from_this();
    Runtime::CallOnUiThread([weak, action = std::move(action)] {
        if (const auto self = weak.lock())
            action(*self);
    });
}

void Main::RefreshSize()
{
    OnUiThread([](Main& self) {
        if (self.page)
            self.page->RefreshSize();
    });
}

void Main::UpdateGridButtonUri(const std::optional<std::string>& image)
{
    OnUiThread([image](Main& self) {
        if (self.page)
            self.page->SetGridButtonImage(image);
    });
}

void Main::UpdateGridButtonState(bool visible)
{
    OnUiThread([visible](Main& self) {
        if (self.page)
            self.page->SetGridButtonVisible(visible);
    });
}

void Main::OnPopupClosing()
{
    OnUiThread([](Main& self) {
        const auto engine = Core::Engine::Instance();
        // Without a talk animation there is no frame to show; otherwise the first frame is cloned
        // and rendered.
        if (!engine || !engine->GetAnimationDescription(Images::TALK))
            return;
        Core::Animations::IdleAnimation still(*self.stateManager, self.startState, Images::TALK, 0, 15);
        if (still.FrameCount() > 0)
            engine->RenderFrame(std::make_shared<Core::Animations::AnimationElement>(still.AnimationElementAt(0).Clone()));
    });
}

void Main::OnNewSession()
{
    OnUiThread([](Main&) { Animations::FoodAnimation::SetFoodEaten(0); });
}

void Main::OnGridDataAvailable(const nlohmann::json& grid)
{
    {
        // Stored before posting, so GridJson returns the new grid even before the UI-thread work
        // runs.
        std::lock_guard lock(gridMutex);
        gridJson = grid;
    }
    OnUiThread([grid](Main& self) {
        // A refused setup is only logged; the backend send and the page update still run.
        try {
            Currency::FoodManager::Instance().Setup(grid);
        } catch (const Runtime::PlatformException& e) {
            // The store refused the account (a full disk) and has told the user; the food
            // account is set up again with the next grid.
            Logger::WarnT(TAG, "The food account from the grid is not saved: {0}", std::string(e.what()));
        }
        Currency::FoodPurchaseHelper::Instance().VcaManager().SendChangesToBackend();
        if (self.page)
            self.page->GridDataAvailable(grid);
    });
}

void Main::OnNewGridDownloaded(const nlohmann::json&)
{
    OnUiThread([](Main&) {
        // A pack the store refuses (a full disk) is not granted, and its flag not stored:
        // a later grid grants it again.
        if (Currency::FoodPurchaseHelper::Instance().RewardFirstInstallPack())
            Logger::InfoT(TAG, "First-install food pack granted");
    });
}

void Main::ShowFoodPurchaseControl()
{
    // Only the first request posts; while it waits, others return. Three calls before the UI
    // thread runs give one post; the flag clears before the page check, so a later request posts
    // again.
    if (purchaseControlPending.exchange(true))
        return;
    OnUiThread([](Main& self) {
        self.purchaseControlPending = false;
        if (self.page && !self.page->FoodPurchaseControlOpen())
            self.page->ShowFoodPurchaseControl();
    });
}

std::optional<nlohmann::json> Main::GridJson() const
{
    std::lock_guard lock(gridMutex);
    return gridJson;
}

} // namespace Veltrix::Mimblet
