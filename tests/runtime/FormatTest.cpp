/*
 * Tests Runtime::Format: indexed placeholders, doubled braces as escapes, and how each value type
 * is rendered. It also checks the malformed templates Format rejects with FormatException, and how
 * Runtime::Join places separators.
 */
#include "runtime/Exceptions.h"
#include "runtime/Format.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using Runtime::Format;

TEST(Format, ReplacesPlaceholdersAndEscapes)
{
    EXPECT_EQ(Format("Argument '{0}' cannot be null", "name"), "Argument 'name' cannot be null");
    EXPECT_EQ(Format("{{X:{0} Y:{1}}}", 3, -4), "{X:3 Y:-4}");
    EXPECT_EQ(Format("{1}{0}{1}", "a", "b"), "bab");
    EXPECT_EQ(Format("{0} {1} {2}", 0.1, true, 1234567LL), "0.1 True 1234567");
    EXPECT_EQ(Format("no placeholders"), "no placeholders");
}

TEST(Format, RejectsMalformedTemplates)
{
    // Each template is malformed in a different way: a lone brace, a non-numeric index, index 1
    // with only one argument, an unclosed placeholder and an empty one.
    for (const char* bad : {"{", "}", "{x}", "{1}", "{0", "{}"})
        EXPECT_THROW(Format(bad, "only"), Runtime::FormatException) << bad;
}

TEST(Format, JoinPutsTheSeparatorBetweenEachTwoItems)
{
    EXPECT_EQ(Runtime::Join(std::vector<std::string>{}, ", "), "");
    EXPECT_EQ(Runtime::Join(std::vector<std::string>{"a"}, ", "), "a");
    EXPECT_EQ(Runtime::Join(std::set<std::string>{"b", "a"}, ","), "a,b");
    EXPECT_EQ(Runtime::Join(std::vector<std::string>{"", "a", ""}, "; "), "; a; ") << "empty items keep their place";
}
