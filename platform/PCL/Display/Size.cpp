/*
 * Holds a non-negative width and height, rejects a negative side when constructed, and gives a
 * hash and a brace-wrapped text form.
 */
#include "platform/PCL/Display/Size.h"

#include "runtime/Exceptions.h"
#include "runtime/Format.h"

#include <functional>

namespace PlatformPCL::Display {

Size::Size(double width, double height) : Width(width), Height(height)
{
    // A NaN side passes both checks, since every comparison with NaN is false.
    if (width < 0)
        throw Runtime::ArgumentException("The width value is less than 0.", "width");
    if (height < 0)
        throw Runtime::ArgumentException("The height value is less than 0.", "height");
}

int32_t Size::GetHashCode() const
{
    return static_cast<int32_t>(std::hash<double>{}(Width) ^ std::hash<double>{}(Height));
}

std::string Size::ToString() const { return Runtime::Format("{{Width:{0} Height:{1}}}", Width, Height); }

} // namespace PlatformPCL::Display
