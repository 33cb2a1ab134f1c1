#pragma once

#include <limits>

namespace Veltrix::Parlora::Addons {

// Where an add-on image goes, in the pixels of a character frame 1024 pixels high.
struct AddonAnimationCoords {
    // Marks a frame that takes the add-on's default frame.
    static constexpr double NegativeInfinity = -std::numeric_limits<double>::infinity();
    static constexpr AddonAnimationCoords PlaceholderForDefault() { return {NegativeInfinity, NegativeInfinity, NegativeInfinity}; }

    bool operator==(const AddonAnimationCoords&) const = default;

    double X = 0;
    double Y = 0;
    double Z = 0;
};

} // namespace Veltrix::Parlora::Addons
