#pragma once

#include <QColor>

#include <cstddef>
#include <cstdint>
#include <string>

namespace Veltrix::Utils {

// The key of the nine-patch caches: a picture, the size it is stretched to (0 x 0 for
// the unstretched nine-patch) and its tint. Equal when all four are equal.
class NinePatchInfo {
public:
    std::string Filename;   // the picture's content address
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    QColor TintColor{0, 0, 0, 0};

    bool operator==(const NinePatchInfo& other) const;
    // Hash of the name + width + height + hash of the tint, wrapping at 32 bits.
    std::uint32_t GetHashCode() const;
};

} // namespace Veltrix::Utils

template <>
struct std::hash<Veltrix::Utils::NinePatchInfo> {
    std::size_t operator()(const Veltrix::Utils::NinePatchInfo& info) const noexcept { return info.GetHashCode(); }
};
