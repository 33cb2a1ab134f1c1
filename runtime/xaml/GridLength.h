#pragma once

#include <string_view>

namespace Runtime::Xaml {

// The size of one grid row or column: fixed pixels, the size of its content (Auto), or a
// weighted share of the space left over (Star).
struct GridLength {
    enum class Unit { Pixel, Auto, Star };

    double Value = 1;
    Unit Type = Unit::Star;

    static constexpr GridLength Pixels(double value) { return {value, Unit::Pixel}; }
    static constexpr GridLength Auto() { return {1, Unit::Auto}; }
    static constexpr GridLength Star(double weight = 1) { return {weight, Unit::Star}; }

    // Markup text: "Auto", "*", "2*", "40" (case-insensitive, spaces ignored).
    // ArgumentException for anything else, or for a negative value.
    static GridLength Parse(std::string_view text);

    bool IsAuto() const { return Type == Unit::Auto; }
    bool IsStar() const { return Type == Unit::Star; }
    bool IsAbsolute() const { return Type == Unit::Pixel; }
    bool operator==(const GridLength&) const = default;
};

} // namespace Runtime::Xaml
