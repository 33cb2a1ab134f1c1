#include "platform/Utils/VibrationController.h"

#include <algorithm>

namespace Veltrix::Utils {

void VibrationController::Vibrate(int milliseconds)
{
    [[maybe_unused]] const int duration = std::clamp(milliseconds, 0, MaxDurationMs);
    // No vibration device on this platform.
}

} // namespace Veltrix::Utils
