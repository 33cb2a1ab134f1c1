#pragma once

#include "platform/PCL/Display/Point.h"

#include <cstdint>

namespace Veltrix::Core::TouchZones {

enum class TouchAction { Down = 1, Move = 2, Up = 3 };

// Declared for callers that name a touch's phase; the zones themselves read TouchAction.
enum class TouchEventState { Pressed = 0, Moved = 1, Released = 2, Unknown = 3 };

// One pointer event as the zones see it. Id is the touch slot 0..9, or the raw pointer id
// when no slot was free; Position is in whole pixels of the listener's element.
struct TouchPoint {
    int32_t Id = 0;
    TouchAction Action = TouchAction::Down;
    PlatformPCL::Display::Point Position;
};

} // namespace Veltrix::Core::TouchZones
