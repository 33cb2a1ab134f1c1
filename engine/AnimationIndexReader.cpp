/*
 * Parses the animation index line by line into shared descriptions keyed by name. Each
 * description's start frame is the sum of the frame counts of the lines before it. Split cuts a
 * line at every colon, and ParseCount turns a field into a non-negative count. Any malformed line
 * ends the read with a FormatException.
 */
#include "engine/AnimationIndexReader.h"

#include "runtime/Exceptions.h"

#include <charconv>
#include <limits>
#include <string_view>
#include <vector>

namespace Veltrix::Core {

namespace {

// Keeps empty fields, so "a::b" gives three fields and a line with no colon gives one.
std::vector<std::string> Split(std::string_view line)
{
    std::vector<std::string> fields;
    for (;;) {
        const auto colon = line.find(':');
        fields.emplace_back(line.substr(0, colon));
        if (colon == std::string_view::npos)
            return fields;
        line.remove_prefix(colon + 1);
    }
}

// A non-negative decimal count; surrounding blanks are allowed, as in a hand-edited index.
int32_t ParseCount(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t");
    if (first != std::string_view::npos)
        text = text.substr(first, last - first + 1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Rejects a field that is empty or all blanks, has a non-digit or trailing character (as in
    // "12x"), exceeds int32_t, or is negative (such as "-3").
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < 0)
        throw Runtime::FormatException("Index parse error.");
    return value;
}

} // namespace

void AnimationIndexReader::Read(std::istream& input, AnimationDescriptionMap& descriptions, const LineHandler& onLine)
{
    int32_t startFrame = 0;
    std::string line;
    while (std::getline(input, line)) {
        // Strips the carriage return of a CRLF line ending, so such files parse like LF ones.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty()) {
            onLine("", 0);
            continue;
        }
        const auto fields = Split(line);
        if (fields.size() < 2)
            throw Runtime::FormatException("Index parse error.");
        const int32_t frameCount = ParseCount(fields[1]);
        // Guards the running start frame against overflow: with startFrame at INT32_MAX - 10, a
        // count of 11 throws.
        if (frameCount > std::numeric_limits<int32_t>::max() - startFrame)
            throw Runtime::FormatException("Index parse error.");

        auto description = std::make_shared<Animations::VideoAnimationDescription>(fields[0], startFrame, frameCount);
        descriptions[fields[0]] = description;
        onLine(fields[0], frameCount);
        if (fields.size() >= 4)
            description->Sounds()[ParseCount(fields[3])] = fields[2];
        if (fields.size() == 6)
            description->Sounds()[ParseCount(fields[5])] = fields[4];
        startFrame += frameCount;
    }
}

} // namespace Veltrix::Core
