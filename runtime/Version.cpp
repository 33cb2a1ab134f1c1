/*
 * Parses dotted version text into a Version and formats it back; parts that are not given keep
 * their defaults, so "12" parses as 12.0.
 */
#include "runtime/Version.h"

#include <array>
#include <charconv>

namespace Runtime {

std::optional<Version> Version::Parse(std::string_view text)
{
    std::array<int32_t, 4> parts{0, 0, -1, -1};
    size_t count = 0;
    while (true) {
        // This is reached with all four slots filled only when a fifth part follows, as in
        // "1.2.3.4.5".
        if (count == parts.size())
            return std::nullopt;
        const size_t dot = text.find('.');
        const std::string_view part = text.substr(0, dot);
        int32_t value = 0;
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        // The leading-digit test rejects a sign that from_chars accepts ("-1"), and the end test
        // rejects trailing text ("2a"); empty parts, as in "1..2" or "1.", fail too.
        if (part.empty() || part.front() < '0' || part.front() > '9' || error != std::errc()
            || end != part.data() + part.size())
            return std::nullopt;
        parts[count++] = value;
        if (dot == std::string_view::npos)
            break;
        text.remove_prefix(dot + 1);
    }
    return Version{parts[0], parts[1], parts[2], parts[3]};
}

std::string Version::ToString() const
{
    std::string text = std::to_string(Major) + "." + std::to_string(Minor);
    if (Build >= 0) {
        text += "." + std::to_string(Build);
        if (Revision >= 0)
            text += "." + std::to_string(Revision);
    }
    return text;
}

} // namespace Runtime
