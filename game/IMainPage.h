#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

class QQuickItem;

namespace Veltrix::Mimblet {

// What the game object needs from the main page: the buttons its scene binds, the button
// layer, the game controls (food tray, purchase control, cardboard sign) and the page's
// layout hooks. The page implements it and hands itself to Main::CreateInstance; it calls
// Main::DetachPage when it cleans up.
//
// UI thread: the game object posts every call that may start elsewhere.
class IMainPage {
public:
    virtual ~IMainPage() = default;

    // The buttons of the main scene; null for a button the page does not have.
    virtual QQuickItem* FartButton() const = 0;
    virtual QQuickItem* ScratchButton() const = 0;
    virtual QQuickItem* GridButton() const = 0;
    virtual QQuickItem* VideoGalleryButton() const = 0;
    // The six food buttons in the order chili, French sandwich, bubbles, cake, ice cream,
    // watermelon; index 0..5.
    virtual QQuickItem* FoodItemButton(int index) const = 0;
    // The canvas the touch zones' debug rectangles are drawn on.
    virtual QQuickItem* SceneCanvas() const = 0;

    // The layer of on-screen buttons over the scene shown or collapsed.
    virtual void SetMainSceneElementVisible(bool visible) = 0;
    // The fart, scratch, video-gallery and grid buttons and the food tray back in their
    // unpressed state.
    virtual void ResetButtonStates() = 0;
    virtual void HideFoodTray() = 0;
    // The food purchase control, after the child-mode check. The game object asks only
    // while FoodPurchaseControlOpen is false.
    virtual void ShowFoodPurchaseControl() = 0;
    // The purchase control is open or opening.
    virtual bool FoodPurchaseControlOpen() const { return false; }

    // The cardboard sign follows the character.
    virtual void OnAnimationStarted() = 0;
    virtual void OnIdleAnimationFinished() = 0;
    virtual void OnHungryAnimationFinished() = 0;

    // A grid document arrived: the cardboard sign gets it and the page runs its
    // after-grid update.
    virtual void GridDataAvailable(const nlohmann::json& grid) = 0;
    // Resizing allowed again and the window-size handler run.
    virtual void RefreshSize() = 0;
    // The grid button's image (none clears it) and visibility; hidden moves the info
    // buttons 6 pixels from the right edge. The page updates its child-mode control.
    virtual void SetGridButtonImage(const std::optional<std::string>& uri) = 0;
    virtual void SetGridButtonVisible(bool visible) = 0;
    // The record and gallery buttons follow the age gate and child mode.
    virtual void UpdateMainSceneButtons() = 0;
};

} // namespace Veltrix::Mimblet
