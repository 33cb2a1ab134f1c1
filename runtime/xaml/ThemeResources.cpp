/*
 * Holds six theme colours in one fixed array. The property getters reach them by position, and
 * SetColor and Color reach them by resource key, mapping each key to its position in Keys.
 */
#include "runtime/xaml/ThemeResources.h"

#include <algorithm>
#include <array>

namespace Runtime::Xaml {

namespace {

// In the order of the colours' storage.
constexpr std::array<std::string_view, 6> Keys = {"DefaultDarkTextColor", "DefaultLightTextColor",
                                                  "DarkerTextThemeColor", "DarkTextThemeColor",
                                                  "DarkAccentThemeColor", "LightAccentThemeColor"};

std::optional<std::size_t> IndexOf(std::string_view key)
{
    // Linear search. A key's position in Keys is its index into m_colors, so the two orders must
    // stay matched.
    const auto it = std::find(Keys.begin(), Keys.end(), key);
    if (it == Keys.end())
        return std::nullopt;
    return static_cast<std::size_t>(it - Keys.begin());
}

} // namespace

ThemeResources& ThemeResources::Instance()
{
    static ThemeResources instance;
    return instance;
}

bool ThemeResources::SetColor(std::string_view key, QColor color)
{
    const auto index = IndexOf(key);
    if (!index)
        return false;
    // Setting the colour already stored returns true without emitting ColorsChanged.
    if (m_colors[*index] != color) {
        m_colors[*index] = color;
        emit ColorsChanged();
    }
    return true;
}

std::optional<QColor> ThemeResources::Color(std::string_view key) const
{
    const auto index = IndexOf(key);
    if (!index)
        return std::nullopt;
    return m_colors[*index];
}

} // namespace Runtime::Xaml
