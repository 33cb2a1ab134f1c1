#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace PlatformPCL::Display {

// Addition and subtraction as unchecked 32-bit arithmetic: unsigned arithmetic wraps where
// signed overflow would be undefined, and the conversion back to int32_t is modular in C++20.
constexpr int32_t WrapAdd(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
constexpr int32_t WrapSub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }

// An integer point: touch positions and other pixel coordinates. Addition, subtraction
// and multiplication wrap around like unchecked 32-bit arithmetic.
struct Point {
    int32_t X = 0;
    int32_t Y = 0;

    static const Point Zero;

    constexpr Point() = default;
    constexpr Point(int32_t x, int32_t y) : X(x), Y(y) {}

    friend Point operator+(Point value1, Point value2);
    friend Point operator-(Point value1, Point value2);
    friend Point operator*(Point value1, Point value2);
    // Component-wise integer division, truncated toward zero. A zero component of the
    // divisor is a DivideByZeroException; INT32_MIN / -1 an OverflowException.
    friend Point operator/(Point source, Point divisor);
    friend constexpr bool operator==(Point a, Point b) = default;

    bool Equals(Point other) const { return *this == other; }
    int32_t GetHashCode() const { return X ^ Y; }
    // "{X:3 Y:-4}"
    std::string ToString() const;
};

inline const Point Point::Zero{};

} // namespace PlatformPCL::Display

template <>
struct std::hash<PlatformPCL::Display::Point> {
    size_t operator()(PlatformPCL::Display::Point p) const noexcept { return std::hash<int32_t>{}(p.GetHashCode()); }
};
