#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace Runtime {

// Character classes and case of ASCII text, the same whatever the process locale (the C
// library's functions follow the locale once one is set: in a Turkish one "I" lowers to
// a dotless i). Bytes above 0x7F belong to no class and keep their case. Thread-safe.
class Ascii {
public:
    Ascii() = delete;

    // Blank, tab, line feed, vertical tab, form feed, carriage return.
    static constexpr bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    static constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    static constexpr bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
    static constexpr bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
    static constexpr bool IsAlpha(char c) { return IsUpper(c) || IsLower(c); }
    static constexpr bool IsAlphaNumeric(char c) { return IsAlpha(c) || IsDigit(c); }
    // The value of a hexadecimal digit of either case; -1 for any other character.
    static constexpr int HexValue(char c)
    {
        if (IsDigit(c))
            return c - '0';
        const char lower = ToLower(c);
        return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
    }

    static constexpr char ToLower(char c) { return IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }
    static constexpr char ToUpper(char c) { return IsLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }
    static std::string ToLower(std::string_view text)
    {
        std::string out(text);
        std::ranges::transform(out, out.begin(), [](char c) { return ToLower(c); });
        return out;
    }
    static std::string ToUpper(std::string_view text)
    {
        std::string out(text);
        std::ranges::transform(out, out.begin(), [](char c) { return ToUpper(c); });
        return out;
    }

    // The text without the white space (IsSpace) at both ends.
    static constexpr std::string_view Trim(std::string_view text)
    {
        while (!text.empty() && IsSpace(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && IsSpace(text.back()))
            text.remove_suffix(1);
        return text;
    }

    static constexpr bool EqualsIgnoreCase(std::string_view a, std::string_view b)
    {
        return std::ranges::equal(a, b, [](char x, char y) { return ToLower(x) == ToLower(y); });
    }
    static constexpr bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix)
    {
        return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
    }
};

} // namespace Runtime
