#pragma once

#include <QTransform>

class QQuickItem;

namespace Veltrix::Utils {

// Layout of the game scene in the window: the scene is designed at BaseSceneWidth x
// BaseSceneHeight (320 x 480) and fitted to the screen. UI thread only.
class ApplicationHelper {
public:
    ApplicationHelper() = delete;

    static float BaseSceneWidth();
    static void SetBaseSceneWidth(float width);
    static float BaseSceneHeight();
    static void SetBaseSceneHeight(float height);
    static float BaseSceneRatio();   // width / height

    // Sizes the element to the screen's height at the aspect ratio (the base scene's by
    // default), narrower when the screen is; a portrait-designed app shown on a
    // landscape screen too narrow for it by more than 10 % is fitted to the width
    // instead. The element is centred.
    static void FitVideoToScreenInAspectRatio(QQuickItem* element);
    static void FitVideoToScreenInAspectRatio(QQuickItem* element, float aspectRatio);

    // Scales the element so that the base scene fills maxHeight, and moves it left by
    // half of what a scene wider than maxWidth overhangs (cropped equally both sides).
    static void TransformElementToFitBounds(QQuickItem* element, double maxWidth, double maxHeight);

    // Places the element at the left of the transformed origin, as wide as the base
    // scene appears or, when it overhangs the available width, as the available width.
    static void PositionAndFitWidthAfterTransform(QQuickItem* element, const QTransform& transform,
                                                  double availableWidth, double availableHeight);

    // No system tray or soft navigation bar on the desktop.
    static void HideSystemTray() {}
    static void RefreshSoftNavbarState() {}
};

} // namespace Veltrix::Utils
