// Feeds arbitrary bytes to the query and fragment readers as an address, its query and
// its fragment, and to the request address's typed parameter readers. A name that occurs
// twice may only fail with ArgumentException; the pairs a query holds, set on a request
// address, come back unchanged from that address's query.

#include "platform/WinUtils/Utils/UriExtensions.h"
#include "platform/WinUtils/Web/Url.h"
#include "runtime/Exceptions.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace {

using Veltrix::WinUtils::Utils::UriExtensions;
using Veltrix::WinUtils::Web::Url;
using Pairs = std::optional<std::map<std::string, std::string>>;

template <typename Read>
Pairs Try(Read read)
{
    try {
        return read();
    } catch (const Runtime::ArgumentException&) {
        return std::nullopt;
    }
}

void CheckRoundTrip(const std::map<std::string, std::string>& pairs)
{
    Url url("https://example.invalid/path/");
    for (const auto& [name, value] : pairs) {
        url.SetParameter(name, value);
        static_cast<void>(url.GetParameterAsBool(name));
        if (const auto number = url.GetParameterAsLong(name); number && value.find_first_of("0123456789") == std::string::npos)
            std::abort();
    }
    const std::string uri = url.GetUri();
    if (pairs.empty() ? UriExtensions::QueryToDictionary(uri).has_value() : UriExtensions::QueryToDictionary(uri) != pairs)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Try([&] { return UriExtensions::QueryToDictionary(text); });
    Try([&] { return UriExtensions::FragmentToDictionary(text); });
    Try([&] { return UriExtensions::UriFragmentToDictionary(text); });
    if (const Pairs pairs = Try([&] { return UriExtensions::UriQueryToDictionary(text); }))
        CheckRoundTrip(*pairs);
    return 0;
}
