#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Veltrix::XAML {

// What the how-to-play page shows of a packaged HTML page: the subtitle next to the
// "veltrixabout" marker, the items of the first list (<ul>, else <ol>) and the heading
// after that list.
struct HowToPlayContent {
    std::optional<std::string> Subtitle;
    std::vector<std::string> Items;
    std::optional<std::string> Heading;
};

// Reads the how-to-play pages with plain text searches, not as a document: the pages are
// ours and follow one layout. Any thread.
class HowToPlayParser {
public:
    static constexpr const char* NoListMessage = "The HTML file in HowTo does not contain any proper data to parse";

    HowToPlayParser() = delete;

    // The page's rows. A list item after a comment "<!-- recording -->" is kept only when
    // recordingAvailable; items that mention the privacy seal ("privo", "PRIVO") never
    // are. Throws InvalidOperationException with NoListMessage when the page has no list.
    static HowToPlayContent Parse(std::string_view html, bool recordingAvailable);
    // The text without its tags ("<...>"); a "<" with no ">" after it stays.
    static std::string StripTags(std::string_view text);
};

} // namespace Veltrix::XAML
