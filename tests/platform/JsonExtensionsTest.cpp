/*
 * Tests JsonExtensions::ParseProperty, which reads a value at a text path from a JSON document and
 * converts it to the requested type. The path uses dot members, [n] indexes, quoted ['key']
 * members and an optional leading "$". Any miss returns the default, a malformed path throws
 * ArgumentException, and a value that cannot be converted throws FormatException or
 * OverflowException. AsList is checked too: it turns an array, or a single token, into a vector.
 */
#include "platform/Utils/JsonExtensions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

using Veltrix::Utils::JsonExtensions;
using nlohmann::json;

namespace {
// Shared by all tests. "a.b" has a dot inside the key for the quoted-bracket form, "nothing" is a
// JSON null, and "texts" holds strings and numbers for the conversion cases; 3000000000 is above
// the int32 maximum of 2147483647.
const json grid = json::parse(R"({
    "ageScreen": true,
    "nUB": {"id": 7, "t": "Privacy", "u": ""},
    "items": [{"name": "hat"}, {"name": "cap"}],
    "a.b": {"c": 1},
    "nothing": null,
    "texts": {"count": "12", "flag": "True", "ratio": "0.5", "big": 3000000000, "half": 2.5, "neg": -1}
})");
} // namespace

TEST(JsonExtensions, PathsSelectNestedMembersAndIndexes)
{
    EXPECT_EQ(JsonExtensions::ParseProperty<bool>(grid, "ageScreen"), true);
    EXPECT_EQ(JsonExtensions::ParseProperty<int32_t>(grid, "nUB.id"), 7);
    EXPECT_EQ(JsonExtensions::ParseProperty<std::string>(grid, "nUB.t"), "Privacy");
    EXPECT_EQ(JsonExtensions::ParseProperty<std::string>(grid, "items[1].name"), "cap");
    // The "$" root and the ['name'] form reach the same member as "items[0].name".
    EXPECT_EQ(JsonExtensions::ParseProperty<std::string>(grid, "$.items[0]['name']"), "hat");
    // Inside quotes the dot belongs to the key, so this reads member "a.b" and then "c"; "a.b.c"
    // would look for a member "a".
    EXPECT_EQ(JsonExtensions::ParseProperty<int>(grid, "['a.b'].c"), 1);
    EXPECT_EQ(JsonExtensions::ParseProperty<json>(grid, "nUB"), grid["nUB"]);
    // The empty path selects the whole document.
    EXPECT_EQ(JsonExtensions::ParseProperty<json>(grid, ""), grid);
}

TEST(JsonExtensions, WhatThePathMissesGivesTheDefault)
{
    // Each path misses in its own way: an absent key, an absent nested key, index 2 of a two-entry
    // array, a member of an array, an index into an object, a member of a bool, and a null value.
    for (const char* path : {"missing", "nUB.missing", "items[2].name", "items.name", "nUB[0]", "ageScreen.x", "nothing"}) {
        EXPECT_EQ(JsonExtensions::ParseProperty<int>(grid, path, 42), 42) << path;
        // Without a default the result is the value-initialized int, 0.
        EXPECT_EQ(JsonExtensions::ParseProperty<int>(grid, path), 0) << path;
    }
    EXPECT_EQ(JsonExtensions::ParseProperty<std::string>(grid, "sendCrashReport", ""), "");
    // An optional target reports a miss as nullopt, not as 0.
    EXPECT_EQ(JsonExtensions::ParseProperty<std::optional<int>>(grid, "missing"), std::nullopt);
    EXPECT_EQ(JsonExtensions::ParseProperty<int>(json(), "a"), 0);
}

TEST(JsonExtensions, MalformedPathsAreRefused)
{
    // These are broken paths, not misses, so they throw instead of returning the default: an
    // unclosed bracket, a non-numeric index, an empty segment, a leading or trailing dot, an
    // unclosed quote and a stray bracket.
    for (const char* path : {"items[", "items[x]", "a..b", ".a", "a.", "['a", "a]"})
        EXPECT_THROW(JsonExtensions::ParseProperty<int>(grid, path), Runtime::ArgumentException) << path;
}

TEST(JsonExtensions, ConversionIsLenientAsDocumented)
{
    // Strings are parsed into the target type. The capitalized "True" is accepted as a bool.
    EXPECT_EQ(JsonExtensions::ParseProperty<int>(grid, "texts.count"), 12);
    EXPECT_EQ(JsonExtensions::ParseProperty<bool>(grid, "texts.flag"), true);
    EXPECT_EQ(JsonExtensions::ParseProperty<double>(grid, "texts.ratio"), 0.5);
    EXPECT_EQ(JsonExtensions::ParseProperty<int>(grid, "texts.half"), 2); // halves to even
    EXPECT_EQ(JsonExtensions::ParseProperty<int64_t>(grid, "texts.big"), 3000000000);
    // Converting to a string renders numbers as text and a bool as "True".
    EXPECT_EQ(JsonExtensions::ParseProperty<std::string>(grid, "nUB.id"), "7");
    EXPECT_EQ(JsonExtensions::ParseProperty<std::string>(grid, "texts.half"), "2.5");
    EXPECT_EQ(JsonExtensions::ParseProperty<std::string>(grid, "ageScreen"), "True");

    // The value 3000000000 does not fit int32, -1 does not fit uint32, and the 20-digit string is
    // above the int64 maximum of about 9.22e18. All three overflow rather than wrap.
    EXPECT_THROW(JsonExtensions::ParseProperty<int32_t>(grid, "texts.big"), Runtime::OverflowException);
    EXPECT_THROW(JsonExtensions::ParseProperty<uint32_t>(grid, "texts.neg"), Runtime::OverflowException);
    EXPECT_THROW(JsonExtensions::ParseProperty<int64_t>(json{{"v", "99999999999999999999"}}, "v"), Runtime::OverflowException);
    // Trailing characters after the digits make the whole text a format error.
    EXPECT_THROW(JsonExtensions::ParseProperty<int>(json{{"v", "12abc"}}, "v"), Runtime::FormatException);
    EXPECT_THROW(JsonExtensions::ParseProperty<int>(grid, "nUB.t"), Runtime::FormatException);
    EXPECT_THROW(JsonExtensions::ParseProperty<bool>(grid, "nUB.t"), Runtime::FormatException);
    EXPECT_THROW(JsonExtensions::ParseProperty<std::string>(grid, "nUB"), Runtime::FormatException);
}

TEST(JsonExtensions, AsListTakesArraysAndSingleTokens)
{
    EXPECT_EQ(JsonExtensions::AsList<std::string>(json::parse(R"(["a", "b"])")), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(JsonExtensions::AsList<int>(json::parse(R"([1, "2", 3.0])")), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(JsonExtensions::AsList<std::string>(json("one")), (std::vector<std::string>{"one"}));
    EXPECT_EQ(JsonExtensions::AsList<int>(json()), std::vector<int>{});
    EXPECT_EQ(JsonExtensions::AsList<json>(grid["items"]).size(), 2u);
}

TEST(JsonExtensions, RefusalsNameArraysAndObjectsBySizeAndCutLongTexts)
{
    // A value nested far deeper than any stack could write out: named by its size only.
    const size_t levels = 100000;
    // The message names the outer array only by its entry count, here 1, so the 100000 levels are
    // never walked or printed.
    const json deep = json::parse(R"({"v":)" + std::string(levels, '[') + std::string(levels, ']') + "}");
    try {
        JsonExtensions::ParseProperty<std::int64_t>(deep, "v");
        FAIL() << "expected a FormatException";
    } catch (const Runtime::FormatException& e) {
        EXPECT_STREQ(e.what(), "Cannot convert the JSON array of 1 entries to an integer.");
    }
    try {
        // The cut falls inside the two bytes of "\u00e9": the whole character goes.
        JsonExtensions::ParseProperty<int>(json{{"v", std::string(62, 'x') + "\u00e9" + std::string(40, 'y')}}, "v");
        FAIL() << "expected a FormatException";
    } catch (const Runtime::FormatException& e) {
        // Only the 62 x's survive before the "...", and no closing quote follows them.
        EXPECT_STREQ(e.what(), ("Cannot convert the JSON string \"" + std::string(62, 'x') + "... to an integer.").c_str());
    }
}
