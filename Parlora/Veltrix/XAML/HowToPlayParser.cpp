/*
 * Pulls the how-to-play content out of an HTML page with plain substring searches. Parse first
 * removes line breaks and tabs, then finds the first list. It takes the subtitle by its marker
 * anywhere in the page, the items from inside the list, and the first non-blank heading after the
 * list's closing tag. Items are split on the item tags, while comment pieces set a condition for
 * the piece after them. All offsets are positions in the stripped copy, so every search runs on
 * that one string.
 */
#include "Parlora/Veltrix/XAML/HowToPlayParser.h"

#include "runtime/Exceptions.h"

#include <algorithm>

namespace Veltrix::XAML {

namespace {

constexpr std::string_view SubtitleMarker = "veltrixabout";
constexpr std::string_view ItemOpen = "<li>";
constexpr std::string_view ItemClose = "</li>";
constexpr std::string_view CommentOpen = "<!--";
constexpr std::string_view CommentClose = "-->";
constexpr std::string_view RecordingCondition = "recording";

std::string WithoutLineBreaksAndTabs(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // Only these three characters go; spaces stay, so indentation made of spaces survives into the
    // pieces and is trimmed later.
    std::copy_if(text.begin(), text.end(), std::back_inserter(out), [](char c) { return c != '\n' && c != '\t' && c != '\r'; });
    return out;
}

std::string_view Trim(std::string_view text)
{
    constexpr std::string_view Space = " \f\v\n\r\t";
    const auto first = text.find_first_not_of(Space);
    if (first == std::string_view::npos)
        return {};
    // Example: "  ab \r" gives first 2 and last 3, so substr(2, 2) is "ab"; an all-space text
    // returns empty.
    return text.substr(first, text.find_last_not_of(Space) - first + 1);
}

struct ListBounds {
    std::size_t Start;   // just after the opening tag
    std::size_t End;     // at the closing tag
};

std::optional<ListBounds> FindList(std::string_view text, std::string_view open, std::string_view close)
{
    const auto openAt = text.find(open);
    const auto closeAt = text.find(close);
    // Either tag missing means no list; the caller turns that into the exception.
    if (openAt == std::string_view::npos || closeAt == std::string_view::npos)
        return std::nullopt;
    // Start skips the opening tag and End stays on the closing one, so the range holds only the
    // list's inside.
    return ListBounds{openAt + open.size(), closeAt};
}

// The list's bounds: the first <ul>, or the first <ol> when the page closes no <ul>.
ListBounds FindList(std::string_view text)
{
    // The choice rests only on whether a closing "</ul>" appears anywhere; a page with "<ul>" but
    // no "</ul>" is searched for "<ol>".
    const bool hasUnordered = text.find("</ul>") != std::string_view::npos;
    const auto list = hasUnordered ? FindList(text, "<ul>", "</ul>") : FindList(text, "<ol>", "</ol>");
    // A closing tag found before the opening one, or a list with nothing inside, gives Start >=
    // End and throws as well.
    if (!list || list->Start >= list->End)
        throw Runtime::InvalidOperationException(HowToPlayParser::NoListMessage);
    return *list;
}

// The text between the first ">" after the marker and the next "<"; none when the
// marker is missing or stands at the very start.
std::optional<std::string> FindSubtitle(std::string_view text)
{
    const auto marker = text.find(SubtitleMarker);
    // A marker at offset 0 counts as absent.
    if (marker == std::string_view::npos || marker == 0)
        return std::nullopt;
    const auto open = text.find('>', marker);
    if (open == std::string_view::npos)
        return std::nullopt;
    const auto close = text.find('<', open + 1);
    if (close == std::string_view::npos)
        return std::nullopt;
    // Example: in 'a veltrixabout">Hi<b>' the piece between the first ">" after the marker and the
    // next "<" is "Hi".
    return HowToPlayParser::StripTags(text.substr(open + 1, close - open - 1));
}

std::optional<std::string> FindHeadingAfter(std::string_view text, std::size_t from)
{
    constexpr std::string_view Open = "<h1>";
    // The search starts at the list's end, so a heading before the list is never taken.
    const auto open = text.find(Open, from);
    if (open == std::string_view::npos)
        return std::nullopt;
    const auto close = text.find("</h1>", open + Open.size());
    if (close == std::string_view::npos)
        return std::nullopt;
    std::string heading = HowToPlayParser::StripTags(text.substr(open + Open.size(), close - open - Open.size()));
    // A heading that is blank once tags are stripped counts as none; otherwise the untrimmed text
    // is returned.
    if (Trim(heading).empty())
        return std::nullopt;
    return heading;
}

// The non-empty pieces between the item tags.
std::vector<std::string_view> SplitItems(std::string_view list)
{
    std::vector<std::string_view> pieces;
    std::size_t at = 0;
    // Example: "<li>A</li><li>B</li>" yields "A" and then "B"; the empty spans at each tag are
    // skipped because end equals at.
    while (at < list.size()) {
        const auto open = list.find(ItemOpen, at);
        const auto close = list.find(ItemClose, at);
        // Whichever tag comes first ends the current piece, so text between a closing tag and the
        // next opening tag becomes a piece too.
        const auto next = std::min(open, close);
        const auto end = next == std::string_view::npos ? list.size() : next;
        if (end > at)
            pieces.push_back(list.substr(at, end - at));
        if (next == std::string_view::npos)
            break;
        // Steps past the tag just found; comparing next with open tells which of the two it was.
        at = next + (next == open ? ItemOpen.size() : ItemClose.size());
    }
    return pieces;
}

bool IsCondition(std::string_view piece)
{
    // The length check keeps a short "<!-->" from counting, since its opening and closing markers
    // would overlap.
    return piece.size() >= CommentOpen.size() + CommentClose.size() && piece.starts_with(CommentOpen) &&
           piece.ends_with(CommentClose);
}

bool MentionsPrivacySeal(std::string_view piece)
{
    // Only these two spellings match; mixed case such as "Privo" does not.
    return piece.find("privo") != std::string_view::npos || piece.find("PRIVO") != std::string_view::npos;
}

std::vector<std::string> PickItems(std::string_view list, bool recordingAvailable)
{
    std::vector<std::string> items;
    std::string_view condition;
    for (const auto raw : SplitItems(list)) {
        const auto piece = Trim(raw);
        if (IsCondition(piece)) {
            // The comment's trimmed text becomes the condition for the following piece only.
            condition = Trim(piece.substr(CommentOpen.size(), piece.size() - CommentOpen.size() - CommentClose.size()));
            continue;
        }
        // Example: pieces "<!-- recording -->" and "Record a video" keep the second only when
        // recordingAvailable; an empty piece is dropped.
        const bool shown = !piece.empty() && !MentionsPrivacySeal(piece) && (condition != RecordingCondition || recordingAvailable);
        if (shown)
            items.emplace_back(piece);
        // Every non-comment piece, shown or not, even an empty one, clears the condition.
        condition = {};
    }
    return items;
}

} // namespace

HowToPlayContent HowToPlayParser::Parse(std::string_view html, bool recordingAvailable)
{
    // All searches and offsets below refer to this copy, not to the input.
    const std::string text = WithoutLineBreaksAndTabs(html);
    const ListBounds list = FindList(text);
    HowToPlayContent content;
    content.Subtitle = FindSubtitle(text);
    // Items come only from inside the list bounds found above.
    content.Items = PickItems(std::string_view(text).substr(list.Start, list.End - list.Start), recordingAvailable);
    content.Heading = FindHeadingAfter(text, list.End);
    return content;
}

std::string HowToPlayParser::StripTags(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const auto open = text.find('<', at);
        // With no "<" left, close is npos as well, and the rest is appended.
        const auto close = open == std::string_view::npos ? open : text.find('>', open + 1);
        // Example: "a<b>c<d" keeps "a", skips "<b>", then finds no ">" after the last "<", so the
        // result is "ac<d".
        if (close == std::string_view::npos) {
            out.append(text.substr(at));
            break;
        }
        out.append(text.substr(at, open - at));
        at = close + 1;
    }
    return out;
}

} // namespace Veltrix::XAML
