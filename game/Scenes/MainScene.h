#pragma once

#include "economy/Scenes/Scene.h"

#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace Veltrix::Core::TouchZones {
class TouchZone;
class TouchZoneManager;
} // namespace Veltrix::Core::TouchZones

namespace Veltrix::Mimblet {
class Main;
}

namespace Veltrix::Mimblet::Scenes {

// The game screen: the character's six touch zones and the page's buttons bound to
// actions. Zones and buttons are registered on the first enter and stay. UI thread.
class MainScene : public Parlora::Scenes::Scene {
public:
    MainScene(Main& main, Core::TouchZones::TouchZoneManager& touchZoneManager);
    ~MainScene() override;

    void OnEnter() override;
    void OnExit() override;
    void Init();
    // The button layer is visible only when `visible` and CanShowGUI; hiding also hides
    // the app-update dialog.
    void SetButtonsVisible(bool visible);
    void ResetButtonStates();

    bool CanShowGUI() const { return canShowGUI; }
    void SetCanShowGUI(bool value) { canShowGUI = value; }

    // The zones in hit-test order: head, belly, left foot, right foot, tail, dumpster.
    const std::vector<std::shared_ptr<Core::TouchZones::TouchZone>>& Zones() const { return zones; }

private:
    void InitButtons();
    void InitTouchZones();
    void HideFoodTray();
    void OnVideoGalleryButtonPressed();

    Main& main;
    Core::TouchZones::TouchZoneManager& touchZoneManager;
    bool init = false;
    bool canShowGUI = false;
    std::vector<std::shared_ptr<Core::TouchZones::TouchZone>> zones;
    // The tray-hiding subscriptions of an entered scene.
    std::vector<boost::signals2::scoped_connection> enteredConnections;
    std::vector<boost::signals2::scoped_connection> buttonConnections;
};

} // namespace Veltrix::Mimblet::Scenes
