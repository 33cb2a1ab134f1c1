/*
 * Tests the reader behind the how-to-play page with a table of cases. Each PageCase gives a page,
 * the recording flag, and the expected subtitle, items and heading, and one parameterised test
 * compares all three fields of Parse's result. The cases pin down which list is read and how
 * recording comments, seal items, blank items and inner tags are treated. They also fix when the
 * subtitle marker and the h1 heading count. Two further tests check the fixed failure message for
 * pages without a complete list and how StripTags treats unmatched brackets.
 */
#include "Parlora/Veltrix/XAML/HowToPlayParser.h"
#include "runtime/Exceptions.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace UiTests {
namespace {

using Veltrix::XAML::HowToPlayParser;
using Items = std::vector<std::string>;

// name becomes the generated test name through the lambda at the end of the instantiation. It must
// therefore be unique and made only of letters, digits and underscores.
struct PageCase {
    const char* name;
    std::string html;
    bool recording;
    std::optional<std::string> subtitle;
    Items items;
    std::optional<std::string> heading;
};

class HowToPlayParserTable : public testing::TestWithParam<PageCase> {};

TEST_P(HowToPlayParserTable, ReadsThePage)
{
    const PageCase& c = GetParam();
    const auto content = HowToPlayParser::Parse(c.html, c.recording);
    EXPECT_EQ(content.Subtitle, c.subtitle);
    EXPECT_EQ(content.Items, c.items);
    EXPECT_EQ(content.Heading, c.heading);
}

// The SubtitleAndHeading case shows two different rules. The subtitle keeps only the text before
// its first inner tag, giving "Play ", while the heading has its tags stripped, giving "Have fun".
// The seal cases show that matching ignores case and the word's position in the item.
INSTANTIATE_TEST_SUITE_P(
    Pages, HowToPlayParserTable,
    testing::Values(
        PageCase{"RecordingItemShownWithRecording",
                 "<ul><li>a</li><!-- recording --><li>b</li><li>c</li></ul>", true, std::nullopt, {"a", "b", "c"}, std::nullopt},
        // The comment hides only the item right after it.
        PageCase{"RecordingItemHiddenWithout",
                 "<ul><li>a</li><!-- recording --><li>b</li><li>c</li></ul>", false, std::nullopt, {"a", "c"}, std::nullopt},
        PageCase{"OtherConditionsAreIgnored", "<ul><!--tablet--><li>a</li></ul>", false, std::nullopt, {"a"}, std::nullopt},
        PageCase{"PrivacySealItemsNeverShown", "<ul><li>x privo y</li><li>PRIVO</li><li>ok</li></ul>", true, std::nullopt, {"ok"},
                 std::nullopt},
        PageCase{"OrderedListReadLikeUnordered", "<ol>\n\t<li> one </li>\r\n<li>two</li></ol>", true, std::nullopt, {"one", "two"},
                 std::nullopt},
        // A skipped blank item still uses up the condition.
        PageCase{"ConditionUsedUpByBlankItem", "<ul><!--recording--><li> </li><li>b</li></ul>", false, std::nullopt, {"b"},
                 std::nullopt},
        PageCase{"TagsInsideItemsStay", "<ul><li>a <b>bold</b></li></ul>", true, std::nullopt, {"a <b>bold</b>"}, std::nullopt},
        PageCase{"SubtitleAndHeading",
                 "<p class=\"veltrixabout\">Play <i>more</i></p><ul><li>a</li></ul><h1>Have <b>fun</b></h1>", true,
                 std::string("Play "), {"a"}, std::string("Have fun")},
        PageCase{"MarkerAtTheVeryStartIsNoSubtitle", "veltrixabout>x<ul><li>a</li></ul>", true, std::nullopt, {"a"}, std::nullopt},
        PageCase{"MarkerWithoutTagEndIsNoSubtitle", "<ul><li>a</li></ul> veltrixabout", true, std::nullopt, {"a"}, std::nullopt},
        PageCase{"HeadingBeforeTheListOrEmptyIgnored", "<h1>before</h1><ul><li>a</li></ul><h1> <br> </h1>", true, std::nullopt,
                 {"a"}, std::nullopt},
        PageCase{"FirstListOnly", "<ul><li>a</li></ul><ul><li>b</li></ul>", true, std::nullopt, {"a"}, std::nullopt}),
    [](const testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

TEST(HowToPlayParserTest, PagesWithoutAListFailWithTheFixedMessage)
{
    // Each page lacks a complete list. The cases are empty, a list-free paragraph, an opening ul
    // tag with no close, a close before the open, an empty list, and an unclosed ol.
    for (const char* page : {"", "<p>no list</p>", "<ul>", "</ul><ul><li>a</li>", "<ul></ul>", "<ol><li>a</li>"}) {
        try {
            // A page that parses is reported as a failure. Any other exception type escapes the
            // catch and also fails the test.
            HowToPlayParser::Parse(page, true);
            ADD_FAILURE() << "read a list from: " << page;
        } catch (const Runtime::InvalidOperationException& e) {
            EXPECT_STREQ(e.what(), HowToPlayParser::NoListMessage) << page;
        }
    }
}

TEST(HowToPlayParserTest, StripTags_KeepsAnUnclosedBracket)
{
    // A tag runs from a < to the next >. In "a>b<c" the > comes first and the < never closes, so
    // both characters stay. In "<<>x" the whole run "<<>" goes, leaving "x".
    EXPECT_EQ(HowToPlayParser::StripTags("a<b>c</b>d"), "acd");
    EXPECT_EQ(HowToPlayParser::StripTags("a>b<c"), "a>b<c");
    EXPECT_EQ(HowToPlayParser::StripTags("<<>x"), "x");
}

} // namespace
} // namespace UiTests
