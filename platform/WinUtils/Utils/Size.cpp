#include "platform/WinUtils/Utils/Size.h"

namespace Veltrix::WinUtils::Utils {

size_t Size::GetHashCode() const
{
    const size_t widthHash = std::hash<double>{}(width);
    // Boost's hash_combine step, so that (a, b) and (b, a) differ.
    return widthHash ^ (std::hash<double>{}(height) + 0x9e3779b97f4a7c15ULL + (widthHash << 6) + (widthHash >> 2));
}

} // namespace Veltrix::WinUtils::Utils
