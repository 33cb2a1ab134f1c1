#pragma once

namespace Veltrix::Utils {

// The phone's vibration. Desktops have no vibration device, so nothing vibrates here.
class VibrationController {
public:
    VibrationController() = delete;

    static constexpr int MaxDurationMs = 5000;

    // Vibrates for the duration clamped to 0..5000 ms when the device can vibrate.
    static void Vibrate(int milliseconds);
};

} // namespace Veltrix::Utils
