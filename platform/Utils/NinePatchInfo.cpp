/*
 * Compares and hashes nine-patch cache keys over the same four fields, so equal keys always hash
 * alike.
 */
#include "platform/Utils/NinePatchInfo.h"

#include <functional>

namespace Veltrix::Utils {

bool NinePatchInfo::operator==(const NinePatchInfo& other) const
{
    return Filename == other.Filename && Width == other.Width && Height == other.Height &&
           TintColor.rgba() == other.TintColor.rgba();
}

std::uint32_t NinePatchInfo::GetHashCode() const
{
    const auto nameHash = static_cast<std::uint32_t>(std::hash<std::string>{}(Filename));
    // The tint enters through rgba() here and in operator==; e.g. a name hash of 100, size 20 x 30
    // and rgba 0 give 150.
    return nameHash + static_cast<std::uint32_t>(Width) + static_cast<std::uint32_t>(Height) +
           static_cast<std::uint32_t>(TintColor.rgba());
}

} // namespace Veltrix::Utils
