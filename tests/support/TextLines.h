#pragma once

// Reading multi-line texts (logs, stack traces) in tests.

#include <sstream>
#include <string>
#include <vector>

namespace TestSupport {

// The lines of `text`, without their line breaks.
inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The index of the first line that holds `text`; -1 when none does.
inline int LineWith(const std::vector<std::string>& lines, const std::string& text)
{
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find(text) != std::string::npos)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace TestSupport
