#pragma once

#include "appframework/IApplication.h"
#include "appframework/IGridDataConsumer.h"

#include <nlohmann/json.hpp>
#include <QPointer>
#include <QQuickItem>

#include <atomic>
#include <functional>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace Veltrix::Core::Gamelogic {
class StateManager;
}

namespace Veltrix::Mimblet {

class IMainPage;

namespace GameLogic {
class StartState;
}
namespace Scenes {
class SceneManager;
}

// The game object the app framework drives: owns the start state and the scene manager
// and starts and stops the engine, the state machine and touch dispatch together. It also
// takes the grid to the food economy and the main page.
//
// Start, Stop, Pause, Resume and the touch pair may be called from any thread (the
// framework calls them where a reason changed); the page is always reached on the UI
// thread. Created on the UI thread.
class Main final : public Core::IApplication, public Core::IGridDataConsumer, public std::enable_shared_from_this<Main> {
public:
    // The game object for the page's root grid and the canvas of the scaled scene (whose
    // pointer events feed the touch zones); `page` may be null (no buttons, no controls).
    // Replaces the previous instance. UI thread.
    static std::shared_ptr<Main> CreateInstance(QQuickItem* rootElement, QQuickItem* sceneElement,
                                                IMainPage* page = nullptr);
    // The last instance created; null before. Any thread.
    static std::shared_ptr<Main> Instance();
    // Forgets the instance (the page is going, or a test ends). UI thread.
    static void ResetInstance();

    ~Main() override;
    Main(const Main&) = delete;
    Main& operator=(const Main&) = delete;

    // The first start of the process: Start(START), then START fired. UI thread.
    void OnColdStartup();
    // Starts engine, state machine and touch dispatch with `actionId` as the start action;
    // nothing while started.
    void Start(int32_t actionId);

    // IApplication
    void Start() override;
    void Stop() override;
    void Pause() override;
    void Resume() override;
    void StopTouchProcessing() override;
    void StartTouchProcessing() override;
    void RefreshSize() override;
    void UpdateGridButtonState(bool visible) override;
    void UpdateGridButtonUri(const std::optional<std::string>& image) override;
    // The character shows a still talk frame when a popup closes.
    void OnPopupClosing() override;
    void OnPushNotificationSubscriptionChanged(bool) override {}
    // The food counter (and so the hungry time-out) starts again.
    void OnNewSession() override;

    // IGridDataConsumer (pool thread): the food account is set up from the grid on the UI
    // thread; a fresh grid grants the first-install food pack (once per install).
    void OnGridDataAvailable(const nlohmann::json& grid) override;
    void OnNewGridDownloaded(const nlohmann::json& grid) override;

    // The food purchase control, for a food requested with none left. Requests that come
    // before the page has shown it, or while the page reports it open, show it once. Any
    // thread.
    void ShowFoodPurchaseControl();

    // The last grid document handed over; none before. Any thread.
    std::optional<nlohmann::json> GridJson() const;
    bool Started() const { return started.load(); }

    Scenes::SceneManager& MainSceneManager() const { return *sceneManager; }
    Core::Gamelogic::StateManager& MainStateManager() const { return *stateManager; }
    GameLogic::StartState& MainStartState() const { return *startState; }
    QQuickItem* RootElement() const { return rootElement; }
    QQuickItem* SceneElement() const { return sceneElement; }
    // The page; null when there is none or it has gone. UI thread.
    IMainPage* Page() const { return page; }
    // The page is cleaning up: nothing reaches it from now on. UI thread.
    void DetachPage() { page = nullptr; }

    // Only CreateInstance makes one.
    struct ConstructionKey {
        explicit ConstructionKey() = default;
    };
    Main(ConstructionKey, QQuickItem* rootElement, QQuickItem* sceneElement, IMainPage* page);

private:
    void ResetButtonStates();
    void SetTouchDispatching(bool on);
    // Runs `action` with this object on the UI thread (at once when there), unless the
    // object has gone by then.
    void OnUiThread(std::function<void(Main&)> action);

    QPointer<QQuickItem> rootElement;
    QPointer<QQuickItem> sceneElement;
    IMainPage* page = nullptr;
    Core::Gamelogic::StateManager* stateManager = nullptr;
    std::unique_ptr<Scenes::SceneManager> sceneManager;
    std::shared_ptr<GameLogic::StartState> startState;
    // Start and Stop come from any thread; the lock keeps each sequence whole.
    std::recursive_mutex startMutex;
    std::atomic<bool> started = false;
    std::atomic<bool> purchaseControlPending = false;
    mutable std::mutex gridMutex;
    std::optional<nlohmann::json> gridJson;
};

} // namespace Veltrix::Mimblet
