#pragma once

// Formats the "{0}"-style templates the app's messages are written in: "{n}" is replaced
// by the text of argument n, "{{" and "}}" stand for literal braces. Anything else inside
// braces, or an index without an argument, is a FormatException.

#include <concepts>
#include <ranges>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Runtime {

// Culture-independent text of a value as a "{0}" placeholder shows it.
std::string ToText(std::string_view value);
std::string ToText(const char* value);
std::string ToText(bool value);
std::string ToText(double value);
std::string ToText(float value);
std::string ToText(long long value);
std::string ToText(unsigned long long value);
inline std::string ToText(const std::string& value) { return std::string(value); }
template <std::signed_integral T>
    requires(!std::same_as<T, bool>)
std::string ToText(T value) { return ToText(static_cast<long long>(value)); }
template <std::unsigned_integral T>
    requires(!std::same_as<T, bool>)
std::string ToText(T value) { return ToText(static_cast<unsigned long long>(value)); }
// Types with a ToString() member (the geometry types and others) print through it.
template <typename T>
    requires requires(const T& t) { { t.ToString() } -> std::convertible_to<std::string>; }
std::string ToText(const T& value) { return value.ToString(); }

std::string FormatList(std::string_view format, const std::vector<std::string>& args);

template <typename... Args>
std::string Format(std::string_view format, const Args&... args)
{
    return FormatList(format, std::vector<std::string>{ToText(args)...});
}

// The texts of `items` in their order, `separator` between each two.
template <std::ranges::input_range R>
std::string Join(const R& items, std::string_view separator)
{
    std::string text;
    bool first = true;
    for (const auto& item : items) {
        if (!std::exchange(first, false))
            text += separator;
        text += item;
    }
    return text;
}

} // namespace Runtime
