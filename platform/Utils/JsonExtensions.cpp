/*
 * Selects a token in a JSON document by a path string and converts tokens leniently to booleans,
 * whole numbers, floating-point numbers and texts. SelectToken has ParsePath split the path into
 * member names and array indexes, with ParseBracket reading each bracketed part, then walks the
 * document one segment at a time. A malformed path throws an ArgumentException; a failed
 * conversion throws a FormatException built from Describe's short rendering; a value out of range
 * throws an OverflowException. ToUInt64 hands every token except unsigned numbers to ToInt64. No
 * state is shared between calls.
 */
#include "platform/Utils/JsonExtensions.h"

#include "platform/WinUtils/Utils/StringUtils.h"
#include "runtime/Ascii.h"
#include "runtime/Format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>
#include <variant>

namespace Veltrix::Utils {

namespace {

using Segment = std::variant<std::string, size_t>; // a member name or an array index

[[noreturn]] void ThrowBadPath(std::string_view path, std::string_view why)
{
    throw Runtime::ArgumentException("Invalid JSON path '" + std::string(path) + "': " + std::string(why), "propertyName");
}

// One "[...]" segment starting at path[i] == '['; advances i past the closing bracket.
Segment ParseBracket(std::string_view path, size_t& i)
{
    // Kept so that the error message can point at the bracket where the bad index starts.
    const size_t open = i;
    ++i;
    if (i < path.size() && (path[i] == '\'' || path[i] == '"')) {
        const char quote = path[i];
        // A quoted name ends at the next matching quote, with no escapes, and "]" must follow at
        // once: for "['a.b'][0]" close is 5, the name is "a.b" and i becomes 7.
        const size_t close = path.find(quote, i + 1);
        if (close == std::string_view::npos || close + 1 >= path.size() || path[close + 1] != ']')
            ThrowBadPath(path, "unterminated quoted name");
        std::string name(path.substr(i + 1, close - i - 1));
        i = close + 2;
        return name;
    }
    const size_t close = path.find(']', i);
    if (close == std::string_view::npos)
        ThrowBadPath(path, "unterminated index");
    const std::string_view digits = path.substr(i, close - i);
    size_t index = 0;
    // from_chars for size_t accepts no sign or spaces, so "[-1]", "[ 2]" and an index too large
    // for size_t are all reported as not a number.
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
        ThrowBadPath(path, "the index at " + std::to_string(open) + " is not a number");
    i = close + 1;
    return index;
}

std::vector<Segment> ParsePath(std::string_view path)
{
    std::vector<Segment> segments;
    size_t i = 0;
    // A leading "$", and one "." after it, are skipped; "$" alone yields no segments and so
    // selects the root.
    if (!path.empty() && path[0] == '$') {
        i = 1;
        if (i < path.size() && path[i] == '.')
            ++i;
    }
    bool expectName = false; // just after a "."
    while (i < path.size()) {
        if (path[i] == '[') {
            if (expectName)
                ThrowBadPath(path, "a name must follow '.'");
            segments.push_back(ParseBracket(path, i));
            continue;
        }
        if (path[i] == '.') {
            // A "." with nothing before it, or a second "." in a row, is an empty name: ".a",
            // "$..a" and "a..b" are all rejected.
            if (segments.empty() || expectName)
                ThrowBadPath(path, "empty member name");
            expectName = true;
            ++i;
            continue;
        }
        // A plain name runs up to the next "." or "[": "items[2].name" yields "items", then 2 from
        // the bracket, then "name".
        const size_t end = std::min(path.find_first_of(".[", i), path.size());
        const std::string_view name = path.substr(i, end - i);
        // A "]" outside brackets, as in "a]", is rejected instead of being kept as part of the
        // name.
        if (name.find(']') != std::string_view::npos)
            ThrowBadPath(path, "unexpected ']'");
        segments.emplace_back(std::string(name));
        expectName = false;
        i = end;
    }
    if (expectName)
        ThrowBadPath(path, "empty member name");
    return segments;
}

// Reads a whole number text (white space around it and a leading "+" allowed):
// std::errc() on success, result_out_of_range when it does not fit, invalid_argument
// for anything else.
template <typename T>
std::errc ParseNumberText(const std::string& raw, T& value)
{
    std::string_view text = Runtime::Ascii::Trim(raw);
    // from_chars rejects a leading "+", so it is removed here; " +42 " reads as 42.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::errc::invalid_argument;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc())
        return ec;
    // Trailing characters make the whole text invalid: "12abc" is not read as 12.
    return end == text.data() + text.size() ? std::errc() : std::errc::invalid_argument;
}

[[noreturn]] void ThrowOverflow()
{
    throw Runtime::OverflowException("Value was either too large or too small for the requested integer type.");
}

} // namespace

const nlohmann::json* JsonExtensions::SelectToken(const nlohmann::json& root, std::string_view path)
{
    // A missing member, an index past the end, or a segment applied to a token of the wrong kind
    // gives nullptr, not an exception; only a malformed path throws.
    const nlohmann::json* token = &root;
    for (const Segment& segment : ParsePath(path)) {
        if (const auto* name = std::get_if<std::string>(&segment)) {
            if (!token->is_object())
                return nullptr;
            const auto it = token->find(*name);
            if (it == token->end())
                return nullptr;
            token = &*it;
        } else {
            const size_t index = std::get<size_t>(segment);
            if (!token->is_array() || index >= token->size())
                return nullptr;
            token = &(*token)[index];
        }
    }
    return token;
}

// The token as a message shows it: a scalar as its JSON text, cut after a few dozen
// characters; an array or object only by its size, since writing out a value of any
// depth would recurse once per level.
std::string JsonExtensions::Describe(const nlohmann::json& token)
{
    constexpr size_t MaxChars = 64;
    if (token.is_array() || token.is_object())
        return "JSON " + std::string(token.type_name()) + " of " + std::to_string(token.size()) + " entries";
    // The replace handler keeps invalid UTF-8 in a string from throwing while the error message is
    // being built.
    std::string text = token.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (text.size() > MaxChars) {
        size_t cut = MaxChars;
        // Bytes of the form 10xxxxxx continue a multi-byte character; stepping back to its lead
        // byte leaves that character out instead of splitting it.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut; // not inside a UTF-8 sequence
        text = text.substr(0, cut) + "...";
    }
    return "JSON " + std::string(token.type_name()) + " " + text;
}

void JsonExtensions::ThrowCannotConvert(const nlohmann::json& token, std::string_view typeName)
{
    throw Runtime::FormatException("Cannot convert the " + Describe(token) + " to " + std::string(typeName) + ".");
}

bool JsonExtensions::ToBool(const nlohmann::json& token)
{
    if (token.is_boolean())
        return token.get<bool>();
    // Any non-zero number is true, so 0.5 reads as true.
    if (token.is_number())
        return token.get<double>() != 0.0;
    if (token.is_string()) {
        const std::string_view text = Runtime::Ascii::Trim(token.get_ref<const std::string&>());
        if (Runtime::Ascii::EqualsIgnoreCase(text, "true"))
            return true;
        if (Runtime::Ascii::EqualsIgnoreCase(text, "false"))
            return false;
    }
    ThrowCannotConvert(token, "a boolean");
}

int64_t JsonExtensions::ToInt64(const nlohmann::json& token, int64_t min, int64_t max)
{
    // cmp_less and cmp_greater compare across signedness, so an unsigned 2^63 is correctly found
    // to be above an int64 max.
    const auto checked = [&](auto value) {
        if (std::cmp_less(value, min) || std::cmp_greater(value, max))
            ThrowOverflow();
        return static_cast<int64_t>(value);
    };
    if (token.is_number_unsigned())
        return checked(token.get<uint64_t>());
    if (token.is_number_integer())
        return checked(token.get<int64_t>());
    if (token.is_number_float()) {
        // For example, 2.5 becomes 2, 3.5 becomes 4 and -0.5 becomes -0.
        const double rounded = std::nearbyint(token.get<double>()); // halves to even
        // 2^63 is exactly representable; anything at or beyond it does not fit.
        if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0))
            ThrowOverflow();
        // A NaN fails both comparisons above, so it overflows before this cast.
        return checked(static_cast<int64_t>(rounded));
    }
    if (token.is_boolean())
        return token.get<bool>() ? 1 : 0;
    if (token.is_string()) {
        int64_t value = 0;
        const std::errc ec = ParseNumberText(token.get_ref<const std::string&>(), value);
        // A decimal text too large for int64, such as "99999999999999999999", is an overflow
        // rather than a format error.
        if (ec == std::errc::result_out_of_range)
            ThrowOverflow();
        if (ec == std::errc())
            return checked(value);
    }
    ThrowCannotConvert(token, "an integer");
}

uint64_t JsonExtensions::ToUInt64(const nlohmann::json& token, uint64_t max)
{
    // Unsigned tokens are checked directly, because values above the int64 maximum would not pass
    // ToInt64's range.
    if (token.is_number_unsigned()) {
        const uint64_t value = token.get<uint64_t>();
        if (value > max)
            ThrowOverflow();
        return value;
    }
    // Everything else fits in the signed range or is refused there.
    const int64_t value = ToInt64(token, 0, std::numeric_limits<int64_t>::max());
    // value is non-negative here; with max 255, a token of 300 or -1 overflows.
    if (static_cast<uint64_t>(value) > max)
        ThrowOverflow();
    return static_cast<uint64_t>(value);
}

double JsonExtensions::ToDouble(const nlohmann::json& token)
{
    // Integers above 2^53 may lose precision in this conversion.
    if (token.is_number())
        return token.get<double>();
    if (token.is_boolean())
        return token.get<bool>() ? 1.0 : 0.0;
    if (token.is_string()) {
        double value = 0;
        // Exponent forms are accepted too: "1e3" reads as 1000.
        if (ParseNumberText(token.get_ref<const std::string&>(), value) == std::errc())
            return value;
    }
    ThrowCannotConvert(token, "a number");
}

std::string JsonExtensions::ToString(const nlohmann::json& token)
{
    using WinUtils::Utils::StringUtils;
    switch (token.type()) {
    case nlohmann::json::value_t::string:
        return token.get<std::string>();
    case nlohmann::json::value_t::boolean:
        return Runtime::ToText(token.get<bool>());
    case nlohmann::json::value_t::number_integer:
        return StringUtils::ToUniString(token.get<int64_t>());
    case nlohmann::json::value_t::number_unsigned:
        return StringUtils::ToUniString(token.get<uint64_t>());
    case nlohmann::json::value_t::number_float:
        return StringUtils::ToUniString(token.get<double>());
    // Arrays, objects and binary values reach this branch; null never does through Convert, which
    // handles null before calling this.
    default:
        ThrowCannotConvert(token, "a text");
    }
}

} // namespace Veltrix::Utils
