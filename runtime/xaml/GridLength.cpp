/*
 * Turns the markup text of a row or column size into a GridLength: spaces anywhere are dropped,
 * "auto" in any case is Auto, a trailing star makes a weighted share, and any other text must be,
 * in full, a non-negative number of pixels.
 */
#include "runtime/xaml/GridLength.h"

#include "runtime/Ascii.h"
#include "runtime/Exceptions.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace Runtime::Xaml {

namespace {

// Removes every space, not only those at the ends: "2 *" becomes "2*".
std::string Trimmed(std::string_view text)
{
    std::string out;
    std::copy_if(text.begin(), text.end(), std::back_inserter(out),
                 [](char c) { return !Ascii::IsSpace(c); });
    return out;
}

double ParseNumber(std::string_view number, std::string_view whole)
{
    double value = 0;
    const auto* end = number.data() + number.size();
    const auto [ptr, error] = std::from_chars(number.data(), end, value);
    // The number must fill the text: "40px" stops early and is refused, as is "-1"; the message
    // quotes the text as given.
    if (error != std::errc() || ptr != end || value < 0)
        throw ArgumentException("Invalid grid length: '" + std::string(whole) + "'", "text");
    return value;
}

} // namespace

GridLength GridLength::Parse(std::string_view text)
{
    const std::string compact = Trimmed(text);
    if (Ascii::EqualsIgnoreCase(compact, "auto"))
        return Auto();
    if (!compact.empty() && compact.back() == '*') {
        const std::string_view weight(compact.data(), compact.size() - 1);
        // A bare "*" leaves an empty weight, which means 1; "2*" gives weight 2.
        return Star(weight.empty() ? 1.0 : ParseNumber(weight, text));
    }
    if (compact.empty())
        throw ArgumentException("Invalid grid length: ''", "text");
    return Pixels(ParseNumber(compact, text));
}

} // namespace Runtime::Xaml
