/*
 * The four display orientations an app can declare as supported.
 */
#pragma once

namespace Veltrix::WinUtils::Utils {

enum class Orientation {
    Portrait = 0,
    PortraitFlipped = 1,
    Landscape = 2,
    LandscapeFlipped = 3,
};

} // namespace Veltrix::WinUtils::Utils
