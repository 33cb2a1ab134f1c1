// Feeds arbitrary bytes to the Base64 decoder as text, and encodes them as data in both
// alphabets, with and without padding. Text that is not Base64 may only fail with
// FormatException; what decodes encodes back to text that decodes to the same bytes, and
// every encoding of the input decodes back to it.

#include "platform/Utils/Base64.h"
#include "runtime/Exceptions.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

namespace {

using Veltrix::Utils::Base64;

void ExpectDecodesTo(std::string_view text, std::span<const uint8_t> bytes)
{
    const std::vector<uint8_t> decoded = Base64::Decode(text);
    if (!std::equal(decoded.begin(), decoded.end(), bytes.begin(), bytes.end()))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    try {
        const std::vector<uint8_t> decoded = Base64::Decode(std::string_view(reinterpret_cast<const char*>(data), size));
        ExpectDecodesTo(Base64::Encode(decoded, true), decoded);
    } catch (const Runtime::FormatException&) {
    }
    for (const bool padding : {true, false}) {
        ExpectDecodesTo(Base64::Encode(bytes, padding), bytes);
        ExpectDecodesTo(Base64::EncodeWebSafe(bytes, padding), bytes);
    }
    // A part of the input: the first byte picks where it starts.
    const size_t offset = size > 0 ? data[0] % (size + 1) : 0;
    ExpectDecodesTo(Base64::Encode(bytes, offset, size - offset, Base64::Alphabet::WebSafe, false), bytes.subspan(offset));
    return 0;
}
