#pragma once

#include <memory>

namespace Veltrix::Core::TouchZones {
class TouchZoneManager;
}

namespace Veltrix::Mimblet {
class Main;
}

namespace Veltrix::Mimblet::Scenes {

class BaseScene;
class MainScene;

// Holds the game's two scenes and the touch-zone manager of the scene element; the start
// state enters and leaves the main scene with itself. UI thread.
class SceneManager {
public:
    explicit SceneManager(Main& main);
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    // InvalidOperationException "Scene initialized twice" on a second call.
    void Init();
    // Initialises the base scene once, then enters the main scene unless it is entered.
    void onMainStateEnter(bool onResume);
    // Leaves the main scene, then the base scene; InvalidOperationException "We were not
    // in main scene" when the main scene is not entered.
    void OnMainStateExit();
    void ResetButtonStates();
    void ShowMainSceneButtons();
    void HideMainSceneButtons();

    Core::TouchZones::TouchZoneManager& TouchZoneManager() const { return *touchZoneManager; }
    Scenes::MainScene& MainScene() const { return *mainScene; }
    bool CanShowGUI() const;
    void SetCanShowGUI(bool value);

private:
    Main& main;
    bool init = false;
    std::unique_ptr<Core::TouchZones::TouchZoneManager> touchZoneManager;
    std::unique_ptr<BaseScene> baseScene;
    std::unique_ptr<Scenes::MainScene> mainScene;
};

} // namespace Veltrix::Mimblet::Scenes
