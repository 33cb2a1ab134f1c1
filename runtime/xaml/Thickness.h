#pragma once

namespace Runtime::Xaml {

// Space around an element (margin) or inside a frame (padding, nine-grid), in
// device-independent pixels.
struct Thickness {
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;

    static constexpr Thickness Uniform(double all) { return {all, all, all, all}; }
    bool operator==(const Thickness&) const = default;
};

} // namespace Runtime::Xaml
