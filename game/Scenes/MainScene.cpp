/*
 * Runs the game screen as a scene. On the first enter it binds the page's buttons and the
 * character's six touch rectangles to actions in the shared touch-zone manager, and those bindings
 * stay for the scene's life. Each enter also subscribes pointer presses on the fart and scratch
 * buttons and on the scene element so that any of them closes the food tray. Exit drops those
 * subscriptions, closes the tray and hides the button layer. The gallery button opens the video
 * gallery only when a connection is available.
 */
#include "game/Scenes/MainScene.h"

#include "appframework/AppManager.h"
#include "engine/Gamelogic/Actions.h"
#include "engine/TouchZones/TouchZone.h"
#include "engine/TouchZones/TouchZoneManager.h"
#include "game/GameLogic/MimActions.h"
#include "game/IMainPage.h"
#include "game/Main.h"
#include "game/Utils/TouchZones.h"
#include "Parlora/Veltrix/XAML/PopupNotification.h"
#include "platform/Parlora/Localization/LocalizationManager.h"
#include "platform/Utils/CommonUtils.h"
#include "runtime/tasks/TaskPolicies.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/ElementEvents.h"

#include <QCoro/QCoroTask>

namespace Veltrix::Mimblet::Scenes {

using Core::Gamelogic::Actions;
using Core::TouchZones::TouchZone;
using Core::TouchZones::TouchZoneManager;
using GameLogic::MimActions;

namespace {

// Started with Runtime::Forget from the gallery handler, so the press handler returns while the
// popup waits to be closed.
QCoro::Task<> ShowNoInternet()
{
    co_await ::Veltrix::XAML::PopupNotification::ShowUntilClosed(Parlora::Localization::LocalizationManager::NoInternetConnection(),
                                                      -1);
}

} // namespace

MainScene::MainScene(Main& main, TouchZoneManager& touchZoneManager) : main(main), touchZoneManager(touchZoneManager) {}

MainScene::~MainScene() = default;

void MainScene::OnEnter()
{
    // A second enter would subscribe the tray-hiding handlers again and fire each of them twice
    // per press.
    if (Entered())
        return;
    Scene::OnEnter();
    // Zones and buttons stay registered in the manager across exits, so running Init again would
    // register them a second time.
    if (!init)
        Init();
    if (auto* page = main.Page()) {
        // A missing page or a null button is skipped, so entering works before the page has all
        // its buttons.
        for (QQuickItem* button : {page->FartButton(), page->ScratchButton()}) {
            if (button)
                enteredConnections.emplace_back(Runtime::Xaml::Element::Events(button).PointerPressed.connect(
                    [this](QQuickItem*, auto&) { HideFoodTray(); }));
        }
    }
    if (QQuickItem* scene = main.SceneElement())
        enteredConnections.emplace_back(Runtime::Xaml::Element::Events(scene).PointerPressed.connect(
            [this](QQuickItem*, auto&) { HideFoodTray(); }));
    // Shows the layer only if CanShowGUI is also true; see SetButtonsVisible.
    SetButtonsVisible(true);
}

void MainScene::OnExit()
{
    Scene::OnExit();
    HideFoodTray();
    // Clearing the scoped connections disconnects them, so the next OnEnter starts with none and
    // does not stack handlers.
    enteredConnections.clear();
    SetButtonsVisible(false);
}

void MainScene::Init()
{
    InitButtons();
    InitTouchZones();
    // Set only after both steps, which OnEnter checks to skip them later.
    init = true;
}

void MainScene::InitButtons()
{
    IMainPage* page = main.Page();
    if (!page)
        return;
    // The pressed id fires on press and the released id on release. Fart, scratch and grid act on
    // press; food items take HandleEventOnly on press and act on release.
    const auto bind = [this](QQuickItem* button, int32_t pressed, int32_t released) {
        if (button)
            touchZoneManager.AddButtonZone(button, pressed, released, TouchZoneManager::NoAction, true);
    };
    bind(page->FartButton(), MimActions::FART, TouchZoneManager::NoAction);
    bind(page->ScratchButton(), MimActions::SCRATCH, TouchZoneManager::NoAction);
    bind(page->GridButton(), Actions::OPEN_GRID, TouchZoneManager::NoAction);
    // Item i releases the action CHILI + i: item 3 gives CHILI + 3, and items 0 to 5 cover six
    // consecutive ids.
    for (int i = 0; i < 6; ++i)
        bind(page->FoodItemButton(i), TouchZoneManager::HandleEventOnly, MimActions::CHILI + i);
    // Kept in buttonConnections, not enteredConnections, because InitButtons runs once and the
    // gallery binding must outlive exits.
    if (QQuickItem* gallery = page->VideoGalleryButton())
        buttonConnections.emplace_back(Runtime::Xaml::Element::Events(gallery).PointerPressed.connect(
            [this](QQuickItem*, auto&) { OnVideoGalleryButtonPressed(); }));
}

void MainScene::InitTouchZones()
{
    using Veltrix::Utils::TouchZones;
    // Registers the zone with its bounds and keeps it in zones, so Zones() lists them in the order
    // of the calls below.
    const auto add = [this](const PlatformPCL::Display::Rectangle& bounds) {
        auto zone = std::make_shared<TouchZone>();
        touchZoneManager.AddTouchZone(zone, bounds);
        zones.push_back(zone);
        return zone;
    };
    const auto head = add(TouchZones::HEAD());
    const auto belly = add(TouchZones::BELLY());
    const auto leftFoot = add(TouchZones::LEFT_FOOT());
    const auto rightFoot = add(TouchZones::RIGHT_FOOT());
    const auto tail = add(TouchZones::TAIL());
    const auto trash = add(TouchZones::DUMPSTER());
    // Head and belly take both a click and a slide action (PET). Feet, tail and dumpster take
    // clicks only.
    touchZoneManager.AddClickZone(head, MimActions::POKE_HEAD);
    touchZoneManager.AddHorizontalAndVerticalSlideZone(head, MimActions::PET);
    touchZoneManager.AddClickZone(belly, MimActions::POKE_BELLY);
    touchZoneManager.AddHorizontalAndVerticalSlideZone(belly, MimActions::PET);
    touchZoneManager.AddClickZone(leftFoot, MimActions::POKE_FOOT_LEFT);
    touchZoneManager.AddClickZone(rightFoot, MimActions::POKE_FOOT_RIGHT);
    touchZoneManager.AddClickZone(tail, MimActions::POKE_TAIL);
    touchZoneManager.AddClickZone(trash, MimActions::DUMPSTER);
}

void MainScene::SetButtonsVisible(bool visible)
{
    // Example: SetButtonsVisible(true) while canShowGUI is false keeps the layer hidden.
    // SetCanShowGUI alone changes nothing until the next call here.
    if (IMainPage* page = main.Page())
        page->SetMainSceneElementVisible(visible && canShowGUI);
    // Only hiding touches the update dialog; showing leaves it as it is.
    if (!visible)
        Core::AppManager::HideAppUpdateDialog();
}

void MainScene::ResetButtonStates()
{
    if (IMainPage* page = main.Page())
        page->ResetButtonStates();
}

void MainScene::HideFoodTray()
{
    if (IMainPage* page = main.Page())
        page->HideFoodTray();
}

void MainScene::OnVideoGalleryButtonPressed()
{
    // Connectivity is checked at press time, not when the scene is entered.
    if (Veltrix::Utils::CommonUtils::IsInternetConnectionAvailable())
        Core::AppManager::VideoGalleryButtonClicked();
    else
        Runtime::Forget(ShowNoInternet());
}

} // namespace Veltrix::Mimblet::Scenes
