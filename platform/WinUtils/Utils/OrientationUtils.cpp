/*
 * Folds a list of supported orientations into one display-orientation flag set and makes it the
 * display's auto-rotation preference.
 */
#include "platform/WinUtils/Utils/OrientationUtils.h"

namespace Veltrix::WinUtils::Utils {

using Runtime::DisplayOrientations;

namespace {

DisplayOrientations ToDisplayOrientation(Orientation orientation)
{
    switch (orientation) {
    case Orientation::PortraitFlipped:
        return DisplayOrientations::PortraitFlipped;
    case Orientation::Landscape:
        return DisplayOrientations::Landscape;
    case Orientation::LandscapeFlipped:
        return DisplayOrientations::LandscapeFlipped;
    // Portrait, and any value outside the enum, falls through to the portrait flag below.
    case Orientation::Portrait:
        break;
    }
    return DisplayOrientations::Portrait;
}

} // namespace

void OrientationUtils::ChangeOrientation(std::span<const Orientation> supportedOrientations)
{
    // Starting from None means an empty list sets no preference at all; a repeated orientation ORs
    // in the same flag again and changes nothing.
    DisplayOrientations preferences = DisplayOrientations::None;
    for (const Orientation orientation : supportedOrientations)
        preferences = preferences | ToDisplayOrientation(orientation);
    Runtime::DisplayInformation::SetAutoRotationPreferences(preferences);
}

} // namespace Veltrix::WinUtils::Utils
