#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Runtime {

// A version number of two to four parts ("12.0", "6.1.0.3"). Build and Revision are -1
// when the version has fewer parts. Ordered part by part, an absent part before 0.
struct Version {
    int32_t Major = 0;
    int32_t Minor = 0;
    int32_t Build = -1;
    int32_t Revision = -1;

    // "major[.minor[.build[.revision]]]", each part a non-negative decimal number that
    // fits 32 bits; a missing minor part reads as 0. Anything else is nullopt.
    static std::optional<Version> Parse(std::string_view text);

    // The parts that are set, joined with ".": "12.0", "6.1.0".
    std::string ToString() const;

    friend auto operator<=>(const Version&, const Version&) = default;
};

} // namespace Runtime
