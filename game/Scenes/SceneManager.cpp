/*
 * Owns the touch-zone manager, built over the main state manager and the scene element, along with
 * the base and main scenes. The main scene keeps a reference to the manager, which is declared
 * before it, so the manager is built first and destroyed last. Entering the main state initialises
 * the base scene once and enters the main scene; leaving exits the main scene, then the base
 * scene. The button and GUI calls forward to the main scene.
 */
#include "game/Scenes/SceneManager.h"

#include "engine/Gamelogic/StateManager.h"
#include "engine/TouchZones/TouchZoneManager.h"
#include "game/Main.h"
#include "game/Scenes/BaseScene.h"
#include "game/Scenes/MainScene.h"
#include "runtime/Exceptions.h"

namespace Veltrix::Mimblet::Scenes {

SceneManager::SceneManager(Main& main)
    : main(main),
      touchZoneManager(std::make_unique<Core::TouchZones::TouchZoneManager>(main.MainStateManager(), main.SceneElement())),
      baseScene(std::make_unique<BaseScene>()),
      mainScene(std::make_unique<Scenes::MainScene>(main, *touchZoneManager))
{
}

SceneManager::~SceneManager() = default;

void SceneManager::Init()
{
    // onMainStateEnter also sets init, so an Init call after the first main-state enter throws as
    // well.
    if (init)
        throw Runtime::InvalidOperationException("Scene initialized twice");
    baseScene->Init();
    init = true;
}

void SceneManager::onMainStateEnter(bool)
{
    if (!init) {
        baseScene->Init();
        init = true;
    }
    // Makes a repeated enter a no-op. The onResume flag is not used.
    if (!mainScene->Entered())
        mainScene->OnEnter();
}

void SceneManager::OnMainStateExit()
{
    if (!mainScene->Entered())
        throw Runtime::InvalidOperationException("We were not in main scene");
    mainScene->OnExit();
    // Runs even though the base scene was never entered here.
    baseScene->OnExit();
}

void SceneManager::ResetButtonStates() { mainScene->ResetButtonStates(); }

void SceneManager::ShowMainSceneButtons() { mainScene->SetButtonsVisible(true); }

void SceneManager::HideMainSceneButtons() { mainScene->SetButtonsVisible(false); }

bool SceneManager::CanShowGUI() const { return mainScene->CanShowGUI(); }

void SceneManager::SetCanShowGUI(bool value) { mainScene->SetCanShowGUI(value); }

} // namespace Veltrix::Mimblet::Scenes
