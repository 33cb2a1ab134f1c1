/*
 * Wraps OpenSSL's EVP_EncodeBlock and EVP_DecodeBlock, adding range checks, the URL-safe alphabet
 * by character swapping, and optional padding. Decode maps either alphabet to the standard one and
 * restores any missing padding. CheckedPaddingCount then rejects input that OpenSSL would accept,
 * and the padding count is subtracted from OpenSSL's byte count.
 */
#include "platform/Utils/Base64.h"

#include "runtime/Ascii.h"
#include "runtime/Exceptions.h"

#include <openssl/evp.h>

#include <algorithm>

namespace Veltrix::Utils {

namespace {

[[noreturn]] void ThrowInvalid()
{
    throw Runtime::FormatException(
        "The input is not a valid Base-64 string as it contains a non-base 64 character, more than two padding "
        "characters, or an illegal character among the padding characters.");
}

bool IsStandardBase64Character(char c)
{
    return Runtime::Ascii::IsAlphaNumeric(c) || c == '+' || c == '/';
}

// Checks what EVP_DecodeBlock lets through (padding anywhere, surrounding white space)
// and returns the number of padding characters.
size_t CheckedPaddingCount(std::string_view text)
{
    if (text.size() % 4 != 0)
        ThrowInvalid();
    // For text made only of "=", find_last_not_of gives npos, which wraps to 0 when 1 is added.
    // Everything then counts as padding, and more than two characters throws.
    const size_t dataEnd = text.find_last_not_of('=') + 1;
    const size_t paddingCount = text.size() - dataEnd;
    // Padding may stand only at the end, two characters at most. Every character before it must be
    // a letter, a digit, "+" or "/", so spaces and inner "=" fail.
    if (paddingCount > 2 || !std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(dataEnd), IsStandardBase64Character))
        ThrowInvalid();
    return paddingCount;
}

} // namespace

std::string Base64::Encode(std::span<const uint8_t> source, size_t offset, size_t length, Alphabet alphabet, bool addPadding)
{
    if (offset > source.size())
        throw Runtime::ArgumentOutOfRangeException("offset");
    // Written as a subtraction so it cannot overflow, since the check above ensures offset <=
    // size.
    if (length > source.size() - offset)
        throw Runtime::ArgumentOutOfRangeException("length");
    // EVP_EncodeBlock writes 4 characters per started 3 bytes plus a terminating NUL.
    std::string text(4 * ((length + 2) / 3) + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), source.data() + offset,
                                        static_cast<int>(length));
    // The returned count excludes the terminating NUL, so the resize drops it.
    text.resize(static_cast<size_t>(written));
    if (alphabet == Alphabet::WebSafe) {
        std::replace(text.begin(), text.end(), '+', '-');
        std::replace(text.begin(), text.end(), '/', '_');
    }
    if (!addPadding)
        text.erase(text.find_last_not_of(padding) + 1);
    return text;
}

std::string Base64::Encode(std::span<const uint8_t> source, bool addPadding)
{
    return Encode(source, 0, source.size(), Alphabet::Standard, addPadding);
}

std::string Base64::EncodeWebSafe(std::span<const uint8_t> source, bool addPadding)
{
    return Encode(source, 0, source.size(), Alphabet::WebSafe, addPadding);
}

std::vector<uint8_t> Base64::Decode(std::string_view source)
{
    std::string text(source);
    std::replace(text.begin(), text.end(), '_', '/');
    std::replace(text.begin(), text.end(), '-', '+');
    // Unpadded input of length 4n+2 or 4n+3 gets its two or one "=". Input of length 4n+1 is left
    // as it is and fails the length check.
    if (text.size() % 4 == 2)
        text += "==";
    else if (text.size() % 4 == 3)
        text += "=";
    const size_t paddingCount = CheckedPaddingCount(text);

    // Three bytes per four characters is the most EVP_DecodeBlock writes, padding included.
    std::vector<uint8_t> bytes(text.size() / 4 * 3);
    const int decoded = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                        static_cast<int>(text.size()));
    if (decoded < 0)
        ThrowInvalid();
    // EVP_DecodeBlock counts the zero bytes that padding stands for.
    bytes.resize(static_cast<size_t>(decoded) - paddingCount);
    return bytes;
}

} // namespace Veltrix::Utils
