#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Veltrix::WinUtils::Utils {

// The name-value pairs of an address's query or fragment, as a form decoder reads them:
// pairs split at "&", name and value at the first "=", "%XX" escapes and "+" (a blank)
// decoded. A name that occurs twice throws ArgumentException.
class UriExtensions {
public:
    // None for an empty text; a leading "?" is optional.
    static std::optional<std::map<std::string, std::string>> UriQueryToDictionary(std::string_view query);
    // None for an empty text; leading "#" characters are dropped.
    static std::optional<std::map<std::string, std::string>> UriFragmentToDictionary(std::string_view fragment);
    // The same for the query or the fragment part of a whole address.
    static std::optional<std::map<std::string, std::string>> QueryToDictionary(std::string_view uri);
    static std::optional<std::map<std::string, std::string>> FragmentToDictionary(std::string_view uri);
};

} // namespace Veltrix::WinUtils::Utils
