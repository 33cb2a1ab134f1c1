/*
 * A width and height pair with subtraction, exact equality and a hash. The std::hash
 * specialization lets it serve as a key in unordered containers.
 */
#pragma once

#include <cstdint>
#include <functional>

namespace Veltrix::WinUtils::Utils {

// A width and a height in double precision.
class Size {
public:
    static const Size Empty;

    constexpr Size() = default;
    constexpr Size(double width, double height) : width(width), height(height) {}

    constexpr double Width() const { return width; }
    constexpr double Height() const { return height; }

    friend constexpr Size operator-(const Size& a, const Size& b) { return {a.width - b.width, a.height - b.height}; }
    // Exact comparison of both components.
    friend constexpr bool operator==(const Size& a, const Size& b) = default;
    bool Equals(const Size& other) const { return *this == other; }
    size_t GetHashCode() const;

private:
    double width = 0.0;
    double height = 0.0;
};

// Empty is (0, 0), the default-constructed value.
inline const Size Size::Empty{};

} // namespace Veltrix::WinUtils::Utils

// Lets std::unordered_map and std::unordered_set key on Size, hashing through GetHashCode.
template <>
struct std::hash<Veltrix::WinUtils::Utils::Size> {
    size_t operator()(const Veltrix::WinUtils::Utils::Size& size) const noexcept { return size.GetHashCode(); }
};
