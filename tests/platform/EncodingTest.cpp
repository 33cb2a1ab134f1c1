/*
 * Tests SHA-1 hex digests of UTF-8 text, and Base64 with both alphabets, optional padding, byte
 * sub-ranges and rejection of malformed input.
 */
#include "platform/Utils/Base64.h"
#include "platform/WinUtils/Utils/CryptoUtils.h"
#include "runtime/Exceptions.h"

#include <gtest/gtest.h>

using Veltrix::Utils::Base64;
using Veltrix::WinUtils::Utils::CryptoUtils;
using Bytes = std::vector<uint8_t>;

TEST(CryptoUtils, Sha1IsLowerCaseHexOfTheUtf8Bytes)
{
    EXPECT_EQ(CryptoUtils::Sha1(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(CryptoUtils::Sha1("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // U+00E9 is non-ASCII, so UTF-8 hashes it as two bytes.
    EXPECT_EQ(CryptoUtils::Sha1("\u00E9"), "bf15be717ac1b080b4f1c456692825891ff5073d");
}

TEST(Base64, EncodesWithEitherAlphabetAndOptionalPadding)
{
    // 16 one-bits plus two zero pad bits give the 6-bit groups 63, 63, 60; the web-safe alphabet
    // writes 63 as '_'.
    const Bytes slashes{0xFF, 0xFF}; // standard text "//8="
    EXPECT_EQ(Base64::Encode(slashes, true), "//8=");
    EXPECT_EQ(Base64::Encode(slashes, false), "//8");
    EXPECT_EQ(Base64::EncodeWebSafe(slashes, false), "__8");
    EXPECT_EQ(Base64::EncodeWebSafe(slashes, true), "__8=");
    // These bits split into 62, 63, 62, 63, the two values whose letters differ between the
    // alphabets.
    EXPECT_EQ(Base64::EncodeWebSafe(Bytes{0xFB, 0xFF, 0xBF}, true), "-_-_");
    EXPECT_EQ(Base64::Encode(Bytes{}, true), "");

    const Bytes text{'x', 'M', 'a', 'n', 'x'};
    // Start 1 with length 3 selects "Man"; start 5 with length 0 is the empty tail; start 6, or
    // start 2 with length 4, runs past the five bytes.
    EXPECT_EQ(Base64::Encode(text, 1, 3, Base64::Alphabet::Standard, true), "TWFu");
    EXPECT_EQ(Base64::Encode(text, 5, 0, Base64::Alphabet::Standard, true), "");
    EXPECT_THROW(Base64::Encode(text, 6, 0, Base64::Alphabet::Standard, true), Runtime::ArgumentOutOfRangeException);
    EXPECT_THROW(Base64::Encode(text, 2, 4, Base64::Alphabet::Standard, true), Runtime::ArgumentOutOfRangeException);
}

TEST(Base64, DecodesEitherAlphabetWithOrWithoutPadding)
{
    EXPECT_EQ(Base64::Decode("__8"), (Bytes{0xFF, 0xFF}));
    EXPECT_EQ(Base64::Decode("//8="), (Bytes{0xFF, 0xFF}));
    EXPECT_EQ(Base64::Decode("-_-_"), (Bytes{0xFB, 0xFF, 0xBF}));
    EXPECT_EQ(Base64::Decode("TQ"), (Bytes{'M'}));
    EXPECT_EQ(Base64::Decode("TQ=="), (Bytes{'M'}));
    EXPECT_EQ(Base64::Decode(""), Bytes{});
}

TEST(Base64, RefusesWhatIsNotBase64)
{
    for (const char* bad : {"TWFuT", "TW!u", "TQ=A", "T===", "====", "TW u"})
        EXPECT_THROW(Base64::Decode(bad), Runtime::FormatException) << bad;
}
