#pragma once

#include <cstdint>

namespace Runtime {

// Display orientations as flags.
enum class DisplayOrientations : uint32_t {
    None = 0,
    Landscape = 1,
    Portrait = 2,
    LandscapeFlipped = 4,
    PortraitFlipped = 8,
};

constexpr DisplayOrientations operator|(DisplayOrientations a, DisplayOrientations b)
{
    return static_cast<DisplayOrientations>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}

// The display's orientation preferences. A desktop window does not rotate, so the
// automatic-rotation preference is only kept here for the window layer to read (a
// window may, for instance, choose its aspect from it); setting it changes nothing on
// its own. Thread-safe.
class DisplayInformation {
public:
    static DisplayOrientations AutoRotationPreferences();
    static void SetAutoRotationPreferences(DisplayOrientations orientations);
};

} // namespace Runtime
