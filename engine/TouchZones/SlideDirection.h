#pragma once

namespace Veltrix::Core::TouchZones {

// Up is the direction of growing y (downwards on the screen).
enum class SlideDirection { Left = 0, Right = 1, Up = 2, Down = 3, None = 4 };

} // namespace Veltrix::Core::TouchZones
