/*
 * Text helpers for UTF-8 held in string views: trimming and stripping step by whole code points,
 * found from the lead-byte and continuation-byte pattern. White space is judged by Qt's
 * QChar::isSpace on the decoded code point. ToUniString prints a double from the shortest
 * round-trip digits of std::to_chars and then picks fixed or exponent notation. Split first finds
 * the delimiters that lie outside quoted parts, then cuts tokens between them.
 */
#include "platform/WinUtils/Utils/StringUtils.h"

#include "platform/Utils/Base64.h"
#include "platform/WinUtils/Utils/Assert.h"

#include <QChar>
#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <span>

namespace Veltrix::WinUtils::Utils {

namespace {

// Continuation bytes have the bit pattern 10xxxxxx.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Length in bytes of the UTF-8 sequence that starts `text`; a stray byte counts as one.
size_t FirstCodePointLength(std::string_view text)
{
    // Counts the first byte plus up to three continuation bytes after it: "é" (C3 A9) gives 2, and
    // a stray byte gives 1.
    size_t length = 1;
    while (length < text.size() && length < 4 && IsContinuationByte(text[length]))
        ++length;
    return length;
}

// Walks back from the last byte while the bytes are continuations: for E2 80 83 the bytes 83 and
// 80 are continuations and E2 is not, giving 3.
size_t LastCodePointLength(std::string_view text)
{
    size_t length = 1;
    while (length < text.size() && length < 4 && IsContinuationByte(text[text.size() - length]))
        ++length;
    return length;
}

char32_t DecodeCodePoint(std::string_view sequence)
{
    const auto lead = static_cast<unsigned char>(sequence[0]);
    if (sequence.size() == 1)
        return lead;
    // The lead byte keeps 7 minus the length bits: for 2 bytes 0x7F >> 2 = 0x1F, so C3 A9 gives
    // (0x03 << 6) | 0x29 = 0xE9.
    char32_t codePoint = lead & (0x7F >> sequence.size());
    for (size_t i = 1; i < sequence.size(); ++i)
        codePoint = (codePoint << 6) | (static_cast<unsigned char>(sequence[i]) & 0x3F);
    return codePoint;
}

// Because the decoded code point is tested, Unicode space characters count as white space, not
// only ASCII ones.
bool IsWhiteSpace(std::string_view sequence) { return QChar::isSpace(DecodeCodePoint(sequence)); }

std::string_view Trim(std::string_view text)
{
    // Drops whole code points from the front and then from the back while they are white space.
    // The result views the input, and an all-space text ends empty.
    while (!text.empty()) {
        const size_t length = FirstCodePointLength(text);
        if (!IsWhiteSpace(text.substr(0, length)))
            break;
        text.remove_prefix(length);
    }
    while (!text.empty()) {
        const size_t length = LastCodePointLength(text);
        if (!IsWhiteSpace(text.substr(text.size() - length)))
            break;
        text.remove_suffix(length);
    }
    return text;
}

// Positions of the delimiters that stand outside quoted parts (see Split).
std::vector<size_t> DelimiterPositions(std::string_view s, std::string_view delimiters, std::string_view quoteChars)
{
    std::vector<size_t> positions;
    // depth counts open quoted parts, and a delimiter is recorded only while it is 0. The pair
    // that opened the outer part decides which characters raise and lower depth inside it.
    int depth = 0;
    char opening = 0;
    char closing = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        for (const char delimiter : delimiters) {
            if (c == delimiter && depth == 0) {
                positions.push_back(i);
                break;
            }
            if (depth == 0) {
                // Openers stand at even positions, each followed by its closer.
                for (size_t q = 0; q + 1 < quoteChars.size(); q += 2) {
                    if (quoteChars[q] == c) {
                        depth = 1;
                        opening = quoteChars[q];
                        closing = quoteChars[q + 1];
                        break;
                    }
                }
                continue;
            }
            // Tested first, so a pair of equal characters only ever opens.
            if (c == opening)
                ++depth;
            else if (c == closing)
                --depth;
        }
    }
    return positions;
}

// Digits and decimal exponent of the shortest text that reads back to `value`.
struct ShortestDigits {
    // Sign, kept apart so digits holds only decimal digits.
    bool negative = false;
    std::string digits;
    int exponent = 0; // value = d.ddd x 10^exponent
};

ShortestDigits ShortestOf(double value)
{
    char buffer[64];
    // Scientific format with no precision gives the shortest round-trip digits: 1234.5 becomes
    // "1.2345e+03", so digits is "12345" and exponent is 3.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
    ShortestDigits shortest;
    size_t i = 0;
    if (text[i] == '-') {
        shortest.negative = true;
        ++i;
    }
    const size_t e = text.find('e');
    for (; i < e; ++i) {
        if (text[i] != '.')
            shortest.digits += text[i];
    }
    const char* exponentStart = text.data() + e + 1;
    // from_chars rejects a leading '+', so it is skipped; a '-' is read as part of the number.
    if (*exponentStart == '+')
        ++exponentStart;
    std::from_chars(exponentStart, text.data() + text.size(), shortest.exponent);
    return shortest;
}

std::string ExponentText(int exponent)
{
    // At least two exponent digits: 5 gives "E+05", -5 gives "E-05" and 123 gives "E+123".
    std::string text = exponent < 0 ? "E-" : "E+";
    const std::string digits = std::to_string(std::abs(exponent));
    if (digits.size() < 2)
        text += '0';
    return text + digits;
}

} // namespace

bool StringUtils::HasText(std::string_view target) { return !Trim(target).empty(); }

std::string StringUtils::ToUniString(double value)
{
    // NaN and the infinities are handled first, because they have no digits or exponent for
    // ShortestOf to parse.
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";

    const ShortestDigits shortest = ShortestOf(value);
    const std::string& digits = shortest.digits;
    const int digitCount = static_cast<int>(digits.size());
    // Position of the decimal point relative to the first digit, and the widest number
    // still written in fixed notation: 15 significant digits, or all of them when the
    // shortest text has more.
    const int scale = shortest.exponent + 1;
    const int maxDigits = std::max(digitCount, 15);

    std::string text = shortest.negative ? "-" : "";
    // For 1e15, scale is 16 > 15, giving "1E+15". For 0.00001, scale is -4 < -3, giving "1E-05".
    // For 0.0001, scale is -3 and it stays fixed.
    if (scale > maxDigits || scale < -3) {
        text += digits[0];
        if (digitCount > 1)
            text.append(".").append(digits, 1);
        return text + ExponentText(shortest.exponent);
    }
    // Zeros after the point: 0.012 has digits "12" and scale -1, giving "0.0" + "12".
    if (scale <= 0)
        return text + "0." + std::string(static_cast<size_t>(-scale), '0') + digits;
    // All digits come before the point, padded with zeros and with no fraction: 1500 has digits
    // "15" and scale 4, giving "1500".
    if (scale >= digitCount)
        return text + digits + std::string(static_cast<size_t>(scale - digitCount), '0');
    // The point falls inside the digits: 1234.5 has scale 4, giving "1234" + "." + "5".
    return text + digits.substr(0, static_cast<size_t>(scale)) + "." + digits.substr(static_cast<size_t>(scale));
}

std::string StringUtils::ToBase64(std::string_view plainString, TextEncoding encoding)
{
    if (plainString.empty())
        return {};
    if (encoding == TextEncoding::Utf8)
        return Veltrix::Utils::Base64::Encode(
            std::span(reinterpret_cast<const uint8_t*>(plainString.data()), plainString.size()), true);
    // UTF-16LE goes through QString, and each 16-bit unit is written low byte first; a character
    // outside the BMP stays as two surrogate units.
    const QString utf16 = QString::fromUtf8(plainString.data(), static_cast<qsizetype>(plainString.size()));
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(utf16.size()) * 2);
    for (const QChar unit : utf16) {
        bytes.push_back(static_cast<uint8_t>(unit.unicode() & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit.unicode() >> 8));
    }
    return Veltrix::Utils::Base64::Encode(bytes, true);
}

std::string StringUtils::StripFirstAndLastCharacter(std::string_view text)
{
    // An empty text is rejected here. A text that is empty after dropping its first code point had
    // one character and is rejected below, so "ab" gives "".
    if (text.empty())
        throw Runtime::ArgumentOutOfRangeException("text");
    const size_t first = FirstCodePointLength(text);
    text.remove_prefix(first);
    if (text.empty())
        throw Runtime::ArgumentOutOfRangeException("text");
    text.remove_suffix(LastCodePointLength(text));
    return std::string(text);
}

std::vector<std::string> StringUtils::Split(std::string_view s, std::string_view delimiters, bool trimTokens,
                                            bool ignoreEmptyTokens, std::string_view quoteChars)
{
    // This returns before the quote check, so with no delimiters an odd quoteChars is not
    // rejected.
    if (delimiters.empty())
        return {std::string(s)};
    Assert::IsTrue(quoteChars.size() % 2 == 0, "the number of quote characters must be even");

    std::vector<std::string> tokens;
    // Trimming comes before the emptiness test, so with both flags set a white-space-only token is
    // dropped.
    const auto addToken = [&](std::string_view token) {
        if (trimTokens)
            token = Trim(token);
        if (token.empty() && ignoreEmptyTokens)
            return;
        tokens.emplace_back(token);
    };
    size_t start = 0;
    // Each token runs from the previous cut to the delimiter: for "a,b" the cut at 1 gives "a",
    // and the rest from 2 gives "b".
    for (const size_t position : DelimiterPositions(s, delimiters, quoteChars)) {
        addToken(s.substr(start, position - start));
        start = position + 1;
    }
    // The rest after the last delimiter: empty when `s` ends with one.
    addToken(s.substr(start));
    return tokens;
}

} // namespace Veltrix::WinUtils::Utils
