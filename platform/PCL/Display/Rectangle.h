#pragma once

#include "platform/PCL/Display/Point.h"

#include <cstdint>
#include <functional>
#include <string>

namespace PlatformPCL::Display {

// An integer rectangle: left, top, width, height. Right (X + Width) and bottom
// (Y + Height) are exclusive: the left and top edges belong to the rectangle, the right
// and bottom ones do not. Edges are computed with wrap-around 32-bit arithmetic.
struct Rectangle {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Width = 0;
    int32_t Height = 0;

    static const Rectangle Empty;

    constexpr Rectangle() = default;
    constexpr Rectangle(int32_t x, int32_t y, int32_t width, int32_t height)
        : X(x), Y(y), Width(width), Height(height) {}

    int32_t Left() const { return X; }
    int32_t Top() const { return Y; }
    int32_t Right() const;
    int32_t Bottom() const;
    Point Center() const;
    Point Location() const { return {X, Y}; }
    void SetLocation(Point location);
    bool IsEmpty() const { return *this == Empty; }

    void Offset(int32_t offsetX, int32_t offsetY);
    void Offset(Point amount) { Offset(amount.X, amount.Y); }
    // Grows the rectangle by the amounts on every side (shrinks it for negative ones).
    void Inflate(int32_t horizontalAmount, int32_t verticalAmount);

    bool Contains(int32_t x, int32_t y) const;
    bool Contains(Point value) const { return Contains(value.X, value.Y); }
    bool Contains(const Rectangle& value) const;

    // Strict: rectangles that only touch do not intersect.
    bool Intersects(const Rectangle& value) const;
    void Intersects(const Rectangle& value, bool& result) const { result = Intersects(value); }
    // The overlap of the two, or all zeros when they do not intersect.
    static Rectangle Intersect(const Rectangle& value1, const Rectangle& value2);
    static void Intersect(const Rectangle& value1, const Rectangle& value2, Rectangle& result) { result = Intersect(value1, value2); }
    // The smallest rectangle that holds both.
    static Rectangle Union(const Rectangle& value1, const Rectangle& value2);
    static void Union(const Rectangle& value1, const Rectangle& value2, Rectangle& result) { result = Union(value1, value2); }

    friend constexpr bool operator==(const Rectangle& a, const Rectangle& b) = default;

    bool Equals(const Rectangle& other) const { return *this == other; }
    int32_t GetHashCode() const { return X ^ Y ^ Width ^ Height; }
    // "{X:0 Y:0 Width:10 Height:10}"
    std::string ToString() const;
};

inline const Rectangle Rectangle::Empty{};

} // namespace PlatformPCL::Display

template <>
struct std::hash<PlatformPCL::Display::Rectangle> {
    size_t operator()(const PlatformPCL::Display::Rectangle& r) const noexcept { return std::hash<int32_t>{}(r.GetHashCode()); }
};
