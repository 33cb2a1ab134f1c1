#pragma once

#include <cstdint>
#include <string>

namespace PlatformPCL::Display {

// A size in double precision (screen resolutions). Neither side may be negative.
struct Size {
    double Width = 0.0;
    double Height = 0.0;

    constexpr Size() = default;
    // Throws ArgumentException "The width value is less than 0." or "The height value is
    // less than 0." (width checked first).
    Size(double width, double height);

    friend bool operator==(const Size& a, const Size& b) = default;

    int32_t GetHashCode() const;
    // "{Width:1280 Height:720}"
    std::string ToString() const;
};

} // namespace PlatformPCL::Display
