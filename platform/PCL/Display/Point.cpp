/*
 * Implements Point arithmetic: addition, subtraction and multiplication wrap each component modulo
 * 2^32, while division checks each component and throws rather than divide by zero or overflow.
 */
#include "platform/PCL/Display/Point.h"

#include "runtime/Exceptions.h"
#include "runtime/Format.h"

#include <limits>

namespace PlatformPCL::Display {

namespace {

// Unsigned arithmetic wraps where signed overflow would be undefined.
int32_t WrapMul(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }

int32_t CheckedDiv(int32_t a, int32_t b)
{
    if (b == 0)
        throw Runtime::DivideByZeroException();
    // INT32_MIN / -1 would be 2^31, one above INT32_MAX, so it cannot be represented.
    if (a == std::numeric_limits<int32_t>::min() && b == -1)
        throw Runtime::OverflowException();
    return a / b;
}

} // namespace

Point operator+(Point value1, Point value2) { return {WrapAdd(value1.X, value2.X), WrapAdd(value1.Y, value2.Y)}; }
Point operator-(Point value1, Point value2) { return {WrapSub(value1.X, value2.X), WrapSub(value1.Y, value2.Y)}; }
Point operator*(Point value1, Point value2) { return {WrapMul(value1.X, value2.X), WrapMul(value1.Y, value2.Y)}; }

Point operator/(Point source, Point divisor)
{
    // X is divided first, so for {5, INT32_MIN} / {0, -1} the divide-by-zero on X is thrown before
    // the Y overflow is checked.
    const int32_t x = CheckedDiv(source.X, divisor.X);
    return {x, CheckedDiv(source.Y, divisor.Y)};
}

std::string Point::ToString() const { return Runtime::Format("{{X:{0} Y:{1}}}", X, Y); }

} // namespace PlatformPCL::Display
