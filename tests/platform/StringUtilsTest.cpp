/*
 * Pins the string helpers' behaviour: blank checks that count Unicode spaces, culture-independent
 * number and boolean text, joining collections with null entries, Base64 of text in two encodings,
 * stripping the outer characters and a quote-aware split. Many inputs share one check through
 * tables, and each failing row reports its input.
 */
#include "platform/WinUtils/Utils/StringUtils.h"
#include "runtime/Exceptions.h"

#include <gtest/gtest.h>

#include <limits>
#include <list>
#include <memory>
#include <optional>
#include <vector>

using Veltrix::WinUtils::Utils::StringUtils;
using Veltrix::WinUtils::Utils::TextEncoding;
using Strings = std::vector<std::string>;

TEST(StringUtils, HasTextTrimsUnicodeWhiteSpace)
{
    EXPECT_TRUE(StringUtils::HasText(" a "));
    EXPECT_FALSE(StringUtils::HasText(""));
    EXPECT_FALSE(StringUtils::HasText(" \t\r\n"));
    EXPECT_FALSE(StringUtils::HasText("\u00A0\u3000")); // no-break and ideographic space
    EXPECT_TRUE(StringUtils::HasText("\u00E9"));
    EXPECT_TRUE(StringUtils::HasLength(" "));
    EXPECT_FALSE(StringUtils::HasLength(""));
}

TEST(StringUtils, ToUniStringIsCultureIndependentRoundTripText)
{
    EXPECT_EQ(StringUtils::ToUniString(true), "true");
    EXPECT_EQ(StringUtils::ToUniString(false), "false");
    EXPECT_EQ(StringUtils::ToUniString(int64_t{1234567}), "1234567");
    // The minimum 32-bit value has no positive counterpart, so it shows the sign is not produced
    // by negating first.
    EXPECT_EQ(StringUtils::ToUniString(std::numeric_limits<int32_t>::min()), "-2147483648");

    // Each row pairs a double with its exact expected text. 1234567890123456 stays fixed while the
    // smaller 1e15 becomes "1E+15", so the choice between fixed and exponent form depends on the
    // digits, not on magnitude alone. Exponents are written with at least two digits, as in
    // "1E-05".
    const struct {
        double value;
        const char* text;
    } doubles[] = {
        {0.1, "0.1"},
        {720.0, "720"},
        {-2.5, "-2.5"},
        {0.0, "0"},
        {-0.0, "-0"},
        {0.1 + 0.2, "0.30000000000000004"},
        {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1234567890123456"},   // 16 digits stay fixed
        {12345678901234567.0, "12345678901234568"}, // shortest text of the nearest double
        {1e15, "1E+15"},
        {1e16, "1E+16"},
        {1.5e300, "1.5E+300"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {-1.5e-7, "-1.5E-07"},
        {std::numeric_limits<double>::max(), "1.7976931348623157E+308"},
        {std::numeric_limits<double>::denorm_min(), "5E-324"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
    };
    for (const auto& d : doubles)
        EXPECT_EQ(StringUtils::ToUniString(d.value), d.text) << d.text;
}

TEST(StringUtils, CollectionToDelimitedString)
{
    const std::vector<std::shared_ptr<int>> withNull{std::make_shared<int>(1), nullptr, std::make_shared<int>(3)};
    // The null element prints as empty text between delimiters, giving "1; ; 3".
    EXPECT_EQ(StringUtils::CollectionToDelimitedString(withNull, "; "), "1; ; 3");
    EXPECT_EQ(StringUtils::CollectionToCommaDelimitedString(std::list<std::string>{"a", "b"}), "a,b");
    EXPECT_EQ(StringUtils::CollectionToCommaDelimitedString(std::vector<int>{}), "");
    // A null pointer to the whole collection prints "null", unlike a null element.
    EXPECT_EQ(StringUtils::CollectionToCommaDelimitedString(std::shared_ptr<std::vector<int>>()), "null");
    // An engaged optional bool prints as "True", and an empty optional prints as nothing.
    EXPECT_EQ(StringUtils::CollectionToCommaDelimitedString(std::vector<std::optional<bool>>{true, std::nullopt}), "True,");
}

TEST(StringUtils, ToBase64OfText)
{
    EXPECT_EQ(StringUtils::ToBase64(""), "");
    EXPECT_EQ(StringUtils::ToBase64("Man"), "TWFu");
    EXPECT_EQ(StringUtils::ToBase64("\u00E9"), "w6k=");
    // The same character gives different Base64 with and without the UTF-16LE argument, since the
    // bytes being encoded differ.
    EXPECT_EQ(StringUtils::ToBase64("\u00E9", TextEncoding::Utf16LE), "6QA=");
}

TEST(StringUtils, StripFirstAndLastCharacter)
{
    EXPECT_EQ(StringUtils::StripFirstAndLastCharacter("[abc]"), "abc");
    EXPECT_EQ(StringUtils::StripFirstAndLastCharacter("\"\""), "");
    EXPECT_EQ(StringUtils::StripFirstAndLastCharacter("\u00ABx\u00BB"), "x"); // whole characters, not bytes
    // Fewer than two characters throws rather than giving empty text; exactly two give empty text,
    // as above.
    EXPECT_THROW(StringUtils::StripFirstAndLastCharacter("a"), Runtime::ArgumentOutOfRangeException);
    EXPECT_THROW(StringUtils::StripFirstAndLastCharacter(""), Runtime::ArgumentOutOfRangeException);
}

TEST(StringUtils, SplitHonoursQuotesTrimmingAndEmptyTokens)
{
    const struct {
        const char* s;
        const char* delimiters;
        bool trim;
        bool ignoreEmpty;
        const char* quotes;
        Strings expected;
    } cases[] = {
        {"a,(b,c),d", ",", false, false, "()", {"a", "(b,c)", "d"}},
        {"(a,(b)),c", ",", false, false, "()", {"(a,(b))", "c"}},
        {"a;(b,c);d,e", ",;", false, false, "()", {"a", "(b,c)", "d", "e"}},
        // A pair of equal characters never closes: the rest is one token.
        {"a,'b',c,d", ",", false, false, "''", {"a", "'b',c,d"}},
        {"a,b,", ",", false, false, "", {"a", "b", ""}},
        {"a,b,", ",", false, true, "", {"a", "b"}},
        {" a , ,b ", ",", true, false, "", {"a", "", "b"}},
        {" a , ,b ", ",", true, true, "", {"a", "b"}},
        {"a,(b,c)", ",", false, false, "", {"a", "(b", "c)"}},
        {" a,b ", "", true, true, "", {" a,b "}},
    };
    // Quote characters are taken in pairs as opener and closer, and the second row shows nesting
    // is tracked. The last row shows that an empty delimiter set returns the input whole,
    // untrimmed even with trimming on.
    for (const auto& c : cases)
        EXPECT_EQ(StringUtils::Split(c.s, c.delimiters, c.trim, c.ignoreEmpty, c.quotes), c.expected) << c.s;

    // Leaving out the quote argument behaves like passing no quotes.
    EXPECT_EQ(StringUtils::Split("a,b", ",", false, false), (Strings{"a", "b"}));
    try {
        // A single quote character cannot form an opener and closer pair, so the call is refused
        // with the message checked below.
        StringUtils::Split("a", ",", false, false, "(");
        FAIL() << "an odd number of quote characters was accepted";
    } catch (const Runtime::ArgumentException& e) {
        EXPECT_STREQ(e.what(), "the number of quote characters must be even");
    }
}
