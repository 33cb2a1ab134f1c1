/*
 * Checks the value types Point, Rectangle and Size through their public operators and static
 * helpers, pinning exact numbers at the edges. Point arithmetic is expected to wrap like unsigned
 * 32-bit math and to throw only for a zero divisor or the one quotient that cannot fit. Rectangle
 * tests fix half-open bounds: the right and bottom edges lie outside. They also check the
 * out-parameter and returning forms of Intersect and Union. Size tests fix which negative side is
 * reported first.
 */
#include "platform/PCL/Display/Point.h"
#include "platform/PCL/Display/Rectangle.h"
#include "platform/PCL/Display/Size.h"
#include "runtime/Exceptions.h"

#include <gtest/gtest.h>

#include <limits>

using PlatformPCL::Display::Point;
using PlatformPCL::Display::Rectangle;
using PlatformPCL::Display::Size;

namespace {
constexpr int32_t Int32Min = std::numeric_limits<int32_t>::min();
// Int32Max + 1 wraps to Int32Min in the overflow case below.
constexpr int32_t Int32Max = std::numeric_limits<int32_t>::max();
} // namespace

TEST(Point, ArithmeticIsComponentWiseAndWrapsLikeUncheckedInt32)
{
    EXPECT_EQ(Point(1, 2) + Point(10, -20), Point(11, -18));
    EXPECT_EQ(Point(1, 2) - Point(10, -20), Point(-9, 22));
    EXPECT_EQ(Point(3, -4) * Point(5, 6), Point(15, -24));
    // 7 / 2 = 3.5 becomes 3, and -7 / 2 = -3.5 becomes -3, so each component is truncated toward
    // zero, not floored.
    EXPECT_EQ(Point(7, -7) / Point(2, 2), Point(3, -3)); // truncated toward zero
    // Overflow wraps instead of being undefined.
    EXPECT_EQ(Point(Int32Max, Int32Min) + Point(1, -1), Point(Int32Min, Int32Max));
    // 0x7FFFFFFF * 2 is 0xFFFFFFFE as a bit pattern, which reads back as -2.
    EXPECT_EQ(Point(Int32Max, 0) * Point(2, 0), Point(-2, 0));
}

TEST(Point, DivisionRefusesZeroAndTheOneOverflowingQuotient)
{
    EXPECT_THROW(Point(5, 5) / Point(0, 1), Runtime::DivideByZeroException);
    EXPECT_THROW(Point(5, 5) / Point(1, 0), Runtime::DivideByZeroException);
    // Int32Min / -1 would be 2^31, one past Int32Max, so it throws instead of wrapping; each
    // component is checked on its own, as the next line shows.
    EXPECT_THROW(Point(Int32Min, 4) / Point(-1, 2), Runtime::OverflowException);
    EXPECT_THROW(Point(4, Int32Min) / Point(2, -1), Runtime::OverflowException);
}

TEST(Point, EqualityHashAndText)
{
    EXPECT_TRUE(Point(1, 2) == Point(1, 2));
    EXPECT_TRUE(Point(1, 2) != Point(2, 1));
    EXPECT_TRUE(Point(1, 2).Equals(Point(1, 2)));
    // The hash is X xor Y, so 6 ^ 3 = 5, and Point(3, 6) would collide with it.
    EXPECT_EQ(Point(6, 3).GetHashCode(), 6 ^ 3);
    EXPECT_EQ(Point::Zero, Point(0, 0));
    EXPECT_EQ(Point(3, -4).ToString(), "{X:3 Y:-4}");
}

TEST(Rectangle, ContainsCoordinatesOnLeftAndTopEdgesOnly)
{
    const Rectangle r(0, 0, 10, 10);
    EXPECT_TRUE(r.Contains(0, 0));
    EXPECT_TRUE(r.Contains(9, 9));
    // X + Width = 10 is the first column outside, so x = 10 is excluded while x = 0 is included.
    EXPECT_FALSE(r.Contains(10, 5));
    EXPECT_FALSE(r.Contains(5, 10));
    EXPECT_FALSE(r.Contains(-1, 5));
}

TEST(Rectangle, ContainsRectangles)
{
    const Rectangle r(0, 0, 10, 10);
    EXPECT_TRUE(r.Contains(r));
    EXPECT_TRUE(r.Contains(Rectangle(2, 2, 8, 8)));
    // The inner right edge is 2 + 9 = 11, which passes the outer right edge of 10.
    EXPECT_FALSE(r.Contains(Rectangle(2, 2, 9, 8)));
    EXPECT_FALSE(r.Contains(Rectangle(-1, 0, 5, 5)));
}

TEST(Rectangle, TouchingRectanglesDoNotIntersect)
{
    // Given two rectangles that share only an edge
    const Rectangle a(0, 0, 10, 10);
    const Rectangle b(10, 0, 5, 5);
    // Then they do not intersect, their intersection is empty and their union spans both
    EXPECT_FALSE(a.Intersects(b));
    bool result = true;
    a.Intersects(b, result);
    EXPECT_FALSE(result);
    Rectangle intersection(1, 1, 1, 1);
    // The out rectangle starts as (1, 1, 1, 1) so the test shows Intersect overwrites it with an
    // all-zero rectangle when nothing overlaps.
    Rectangle::Intersect(a, b, intersection);
    EXPECT_EQ(intersection, Rectangle(0, 0, 0, 0));
    Rectangle unionResult;
    Rectangle::Union(a, b, unionResult);
    // Union spans x from 0 to 10 + 5 = 15 and keeps a's height of 10, because b's y range from 0
    // to 5 lies inside a's.
    EXPECT_EQ(unionResult, Rectangle(0, 0, 15, 10));
    EXPECT_EQ(Rectangle::Union(a, b), Rectangle(0, 0, 15, 10));
}

TEST(Rectangle, OverlappingRectanglesIntersect)
{
    const Rectangle a(0, 0, 10, 10);
    const Rectangle b(5, -5, 10, 8);
    EXPECT_TRUE(a.Intersects(b));
    EXPECT_TRUE(b.Intersects(a));
    // x runs from max(0, 5) = 5 to min(10, 15) = 10, width 5; y runs from max(0, -5) = 0 to
    // min(10, 3) = 3, height 3.
    EXPECT_EQ(Rectangle::Intersect(a, b), Rectangle(5, 0, 5, 3));
    // The union runs from y = -5 to y = 10, giving height 15, and from x = 0 to x = 15.
    EXPECT_EQ(Rectangle::Union(a, b), Rectangle(0, -5, 15, 15));
}

TEST(Rectangle, OffsetEqualityHashAndText)
{
    Rectangle r(1, 2, 3, 4);
    r.Offset(10, -20);
    EXPECT_EQ(r, Rectangle(11, -18, 3, 4));
    EXPECT_NE(r, Rectangle(11, -18, 3, 5));
    EXPECT_TRUE(Rectangle::Empty.IsEmpty());
    // The hash xors all four fields: 1 ^ 2 ^ 4 ^ 8 = 15.
    EXPECT_EQ(Rectangle(1, 2, 4, 8).GetHashCode(), 1 ^ 2 ^ 4 ^ 8);
    EXPECT_EQ(Rectangle(0, 0, 10, 10).ToString(), "{X:0 Y:0 Width:10 Height:10}");
}

TEST(Size, RefusesNegativeSidesWidthFirst)
{
    // Returns the ArgumentException text, or "no error" when construction succeeds, so that both
    // the throw and its message are compared.
    const auto messageOf = [](double width, double height) {
        try {
            Size(width, height);
        } catch (const Runtime::ArgumentException& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(messageOf(-1, 5), "The width value is less than 0.");
    EXPECT_EQ(messageOf(5, -1), "The height value is less than 0.");
    // With both sides negative, width is checked first and its message wins.
    EXPECT_EQ(messageOf(-1, -1), "The width value is less than 0.");
    // Zero is allowed; only values below 0 are refused.
    EXPECT_EQ(messageOf(0, 0), "no error");
}

TEST(Size, Text)
{
    EXPECT_EQ(Size(1280, 720).ToString(), "{Width:1280 Height:720}");
    EXPECT_EQ(Size(0.5, 2.25).ToString(), "{Width:0.5 Height:2.25}");
}
