#pragma once

#include "platform/WinUtils/Utils/Orientation.h"
#include "runtime/display/DisplayInformation.h"

#include <span>

namespace Veltrix::WinUtils::Utils {

class OrientationUtils {
public:
    // Sets the display's automatic-rotation preferences to exactly the given
    // orientations (an unknown value counts as portrait); an empty list clears them.
    static void ChangeOrientation(std::span<const Orientation> supportedOrientations);
};

} // namespace Veltrix::WinUtils::Utils
