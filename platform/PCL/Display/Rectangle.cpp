/*
 * Implements Rectangle geometry: right and bottom edges are X + Width and Y + Height with
 * wrap-around, containment and intersection tests compare these edges, and Intersect and Union
 * build results from the max and min of the edges.
 */
#include "platform/PCL/Display/Rectangle.h"

#include "runtime/Format.h"

#include <algorithm>

namespace PlatformPCL::Display {

int32_t Rectangle::Right() const { return WrapAdd(X, Width); }
int32_t Rectangle::Bottom() const { return WrapAdd(Y, Height); }

// Width / 2 truncates toward zero: {0,0,5,3} has center {2,1}.
Point Rectangle::Center() const { return {WrapAdd(X, Width / 2), WrapAdd(Y, Height / 2)}; }

void Rectangle::SetLocation(Point location)
{
    X = location.X;
    Y = location.Y;
}

void Rectangle::Offset(int32_t offsetX, int32_t offsetY)
{
    X = WrapAdd(X, offsetX);
    Y = WrapAdd(Y, offsetY);
}

void Rectangle::Inflate(int32_t horizontalAmount, int32_t verticalAmount)
{
    X = WrapSub(X, horizontalAmount);
    Y = WrapSub(Y, verticalAmount);
    // Both sides move, so the width gains twice the amount: Inflate(2,1) on {10,10,4,4} gives
    // {8,9,8,6}.
    Width = WrapAdd(Width, WrapAdd(horizontalAmount, horizontalAmount));
    Height = WrapAdd(Height, WrapAdd(verticalAmount, verticalAmount));
}

bool Rectangle::Contains(int32_t x, int32_t y) const
{
    return X <= x && x < Right() && Y <= y && y < Bottom();
}

bool Rectangle::Contains(const Rectangle& value) const
{
    // Edge comparisons are inclusive here, so a rectangle contains itself.
    return X <= value.X && value.Right() <= Right() && Y <= value.Y && value.Bottom() <= Bottom();
}

bool Rectangle::Intersects(const Rectangle& value) const
{
    // {0,0,10,10} and {10,0,5,5} touch at x = 10; value.X < Right() is 10 < 10, false, so they do
    // not intersect.
    return value.X < Right() && X < value.Right() && value.Y < Bottom() && Y < value.Bottom();
}

Rectangle Rectangle::Intersect(const Rectangle& value1, const Rectangle& value2)
{
    if (!value1.Intersects(value2))
        return Empty;
    const int32_t x = std::max(value1.X, value2.X);
    const int32_t y = std::max(value1.Y, value2.Y);
    // For {0,0,10,10} and {5,5,10,10}: x = y = 5, width min(10,15) - 5 = 5, height 5, giving
    // {5,5,5,5}.
    return {x, y, WrapSub(std::min(value1.Right(), value2.Right()), x), WrapSub(std::min(value1.Bottom(), value2.Bottom()), y)};
}

Rectangle Rectangle::Union(const Rectangle& value1, const Rectangle& value2)
{
    const int32_t x = std::min(value1.X, value2.X);
    const int32_t y = std::min(value1.Y, value2.Y);
    // An all-zero rectangle is not skipped: the union of {0,0,0,0} and {5,5,2,2} is {0,0,7,7}.
    return {x, y, WrapSub(std::max(value1.Right(), value2.Right()), x), WrapSub(std::max(value1.Bottom(), value2.Bottom()), y)};
}

std::string Rectangle::ToString() const
{
    return Runtime::Format("{{X:{0} Y:{1} Width:{2} Height:{3}}}", X, Y, Width, Height);
}

} // namespace PlatformPCL::Display
