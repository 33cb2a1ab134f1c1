// Feeds arbitrary bytes to the how-to-play page reader. A page without a list may only
// fail with InvalidOperationException; a page that reads never yields an item that
// mentions the privacy seal, and without video recording it yields the items it yields
// with recording, less the conditional ones, in the same order.

#include "Parlora/Veltrix/XAML/HowToPlayParser.h"
#include "runtime/Exceptions.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Veltrix::XAML::HowToPlayParser;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool IsOrderedSubset(const std::vector<std::string>& fewer, const std::vector<std::string>& more)
{
    auto at = more.begin();
    for (const auto& item : fewer) {
        at = std::find(at, more.end(), item);
        if (at == more.end())
            return false;
        ++at;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view html(reinterpret_cast<const char*>(data), size);
    try {
        const auto withRecording = HowToPlayParser::Parse(html, true);
        const auto withoutRecording = HowToPlayParser::Parse(html, false);
        for (const auto& item : withRecording.Items) {
            Check(!item.empty());
            Check(item.find("privo") == std::string::npos && item.find("PRIVO") == std::string::npos);
        }
        Check(IsOrderedSubset(withoutRecording.Items, withRecording.Items));
        Check(withRecording.Subtitle == withoutRecording.Subtitle && withRecording.Heading == withoutRecording.Heading);
        if (withRecording.Heading) {
            const auto open = withRecording.Heading->find('<');
            Check(open == std::string::npos || withRecording.Heading->find('>', open) == std::string::npos);
        }
    } catch (const Runtime::InvalidOperationException&) {
        Check(true);
    }
    Check(HowToPlayParser::StripTags(html).size() <= html.size());
    return 0;
}
