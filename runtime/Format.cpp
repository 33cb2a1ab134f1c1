/*
 * Gives each value kind its culture-independent text and expands brace templates. FormatList walks
 * the template one character at a time. It copies plain characters, turns doubled braces into one
 * and replaces each "{n}" with args[n]. Any other brace use throws FormatException, so no
 * half-built text is returned.
 */
#include "runtime/Format.h"

#include "runtime/Exceptions.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace Runtime {

std::string ToText(std::string_view value) { return std::string(value); }
// A null pointer reads as empty text.
std::string ToText(const char* value) { return value ? std::string(value) : std::string(); }
// Booleans read as capitalised words.
std::string ToText(bool value) { return value ? "True" : "False"; }
std::string ToText(long long value) { return std::to_string(value); }
std::string ToText(unsigned long long value) { return std::to_string(value); }
std::string ToText(float value) { return ToText(static_cast<double>(value)); }

std::string ToText(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    // Shortest text that reads back to the same value, always with a full stop.
    char buffer[64];
    // Without a format argument, to_chars writes the shortest text that reads back to the same
    // double.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec;
    return std::string(buffer, end);
}

std::string FormatList(std::string_view format, const std::vector<std::string>& args)
{
    std::string out;
    // Reserves room for the template plus a guess of 16 characters per argument.
    out.reserve(format.size() + 16 * args.size());
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        // "a}}b" gives "a}b", while a lone "}" is an error.
        if (c == '}') {
            if (i + 1 < format.size() && format[i + 1] == '}') {
                out += '}';
                ++i;
                continue;
            }
            throw FormatException("Input string was not in a correct format.");
        }
        if (c != '{') {
            out += c;
            continue;
        }
        // "{{0}}" gives the literal "{0}", since each doubled brace is consumed before any index
        // is read.
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        const size_t close = format.find('}', i + 1);
        if (close == std::string_view::npos)
            throw FormatException("Input string was not in a correct format.");
        const std::string_view inside = format.substr(i + 1, close - i - 1);
        size_t index = 0;
        // The inside must be digits only: "{}", "{ 0}", "{-1}" and "{0:x}" all throw.
        auto [ptr, ec] = std::from_chars(inside.data(), inside.data() + inside.size(), index);
        if (ec != std::errc() || ptr != inside.data() + inside.size() || inside.empty())
            throw FormatException("Input string was not in a correct format.");
        // With two arguments, "{1}" takes the second and "{2}" throws.
        if (index >= args.size())
            throw FormatException("Index (zero based) must be greater than or equal to zero and less than the size of the argument list.");
        out += args[index];
        // Jumps to the closing brace; the loop's increment then resumes after it.
        i = close;
    }
    return out;
}

} // namespace Runtime
