#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Veltrix::Utils {

// Base64 with the standard alphabet or the URL-safe one ("-" and "_" in place of "+"
// and "/"), with or without the trailing "=" padding.
class Base64 {
public:
    enum class Alphabet { Standard, WebSafe };

    // The characters trimmed when no padding is wanted.
    static constexpr std::string_view padding = "=";

    // The byte range [offset, offset + length) of `source`; a range outside it is an
    // ArgumentOutOfRangeException.
    static std::string Encode(std::span<const uint8_t> source, size_t offset, size_t length, Alphabet alphabet,
                              bool addPadding);
    static std::string Encode(std::span<const uint8_t> source, bool addPadding);
    static std::string EncodeWebSafe(std::span<const uint8_t> source, bool addPadding);

    // Decodes either alphabet, with or without padding. Text that is not Base64 (a
    // stray character, misplaced padding, a length that is 1 modulo 4) is a
    // FormatException.
    static std::vector<uint8_t> Decode(std::string_view source);
};

} // namespace Veltrix::Utils
