#pragma once

#include "platform/WinUtils/Utils/Detail/Nullable.h"

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Veltrix::WinUtils::Utils {

// Byte encodings a text can be converted to (texts are UTF-8 in memory).
enum class TextEncoding { Utf8, Utf16LE };

class StringUtils {
public:
    inline static const std::vector<std::string> EmptyStrings{};
    static constexpr TextEncoding DEFAULT_ENCODING = TextEncoding::Utf8;

    // Not empty.
    static bool HasLength(std::string_view target) { return !target.empty(); }
    // Not empty after trimming white space (Unicode white space included).
    static bool HasText(std::string_view target);

    // Culture-independent text of a value, as stored and sent: "true"/"false"; integers in
    // plain decimal digits; doubles as the shortest text that reads back to the same
    // value, in fixed notation from 0.0001 up to 15 integer digits (more when the
    // shortest text has more digits), as "1E+15" or "1E-05" beyond.
    static std::string ToUniString(bool value) { return value ? "true" : "false"; }
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    static std::string ToUniString(T value) { return std::to_string(value); }
    static std::string ToUniString(double value);

    // The elements' texts joined by `delimiter`; "null" for a null collection; a null
    // element contributes the empty text.
    template <typename C>
    static std::string CollectionToDelimitedString(const C& c, std::string_view delimiter)
    {
        const auto* range = Detail::RangeOf(c);
        if (!range)
            return "null";
        std::string text;
        bool first = true;
        for (const auto& element : *range) {
            if (!first)
                text += delimiter;
            first = false;
            text += Detail::TextOf(element);
        }
        return text;
    }
    template <typename C>
    static std::string CollectionToCommaDelimitedString(const C& c) { return CollectionToDelimitedString(c, ","); }

    // Standard Base64 of the text's bytes in `encoding`; the empty text for an empty one.
    static std::string ToBase64(std::string_view plainString, TextEncoding encoding = DEFAULT_ENCODING);

    // The text without its first and last character (code point); a text of fewer than
    // two characters is an ArgumentOutOfRangeException.
    static std::string StripFirstAndLastCharacter(std::string_view text);

    // Splits `s` at every character of `delimiters` that is not inside a quoted part.
    // `quoteChars` holds pairs of opening and closing characters (an odd length is an
    // ArgumentException); quoted parts nest, and a pair of two equal characters never
    // closes. Tokens are trimmed when `trimTokens`, empty ones dropped when
    // `ignoreEmptyTokens`; a text ending in a delimiter ends with an empty token.
    // Empty `delimiters` give `s` unchanged as the only token.
    static std::vector<std::string> Split(std::string_view s, std::string_view delimiters, bool trimTokens,
                                          bool ignoreEmptyTokens, std::string_view quoteChars = {});
};

} // namespace Veltrix::WinUtils::Utils
