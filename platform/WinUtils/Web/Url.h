#pragma once

#include "platform/WinUtils/Utils/StringUtils.h"
#include "runtime/Format.h"

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Veltrix::WinUtils::Web {

// A request address: a base address and query parameters in the order they were set.
//
//     Url url("{0}/rest/parlora/v3/{1}/", serverBase, appId);
//     url.SetParameter("uid", uid).SetParameter("w", 720.0).SetParameter("debug", false);
//     url.GetUri();   // ".../rest/parlora/v3/app/?uid=...&w=720&debug=false"
//
// Values are written culture-independently: booleans "true"/"false", integers in decimal,
// floating point as the shortest text that reads back to the same number. Names and values
// are percent-escaped as UTF-8 (all but letters, digits and "-._~"), so the server reads
// every value back unchanged. Values placed into the base address are not escaped.
// Not synchronised: each request builds its own.
class Url {
public:
    // The base is `urlFormat` with its "{0}"-style slots filled by args.
    template <typename... Args>
    explicit Url(std::string_view urlFormat, const Args&... args) : m_urlString(Runtime::Format(urlFormat, args...))
    {
    }
    // The base is `baseUrl` with every "{name}" replaced by its value, for each
    // replacement in order.
    Url(std::string_view baseUrl, const std::vector<std::pair<std::string, std::string>>& replacements);

    // Adds a parameter; a name already present throws ArgumentException. Returns *this.
    Url& SetParameter(std::string_view name, std::string_view value);
    Url& SetParameter(std::string_view name, const std::string& value) { return SetParameter(name, std::string_view(value)); }
    Url& SetParameter(std::string_view name, const char* value) { return SetParameter(name, std::string_view(value)); }
    Url& SetParameter(std::string_view name, bool value) { return SetParameter(name, Utils::StringUtils::ToUniString(value)); }
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char>)
    Url& SetParameter(std::string_view name, T value)
    {
        return SetParameter(name, Utils::StringUtils::ToUniString(value));
    }
    Url& SetParameter(std::string_view name, double value) { return SetParameter(name, Utils::StringUtils::ToUniString(value)); }

    // The value's text; none when the name is absent.
    std::optional<std::string> GetParameterAsString(std::string_view name) const;
    // "true" or "false" in any case (blanks around ignored); none otherwise or when absent.
    std::optional<bool> GetParameterAsBool(std::string_view name) const;
    // A decimal integer with an optional sign (blanks around ignored); none otherwise.
    std::optional<int64_t> GetParameterAsLong(std::string_view name) const;

    // The base address, then "?" and the escaped "name=value" pairs joined by "&" when
    // there are parameters. Throws FormatException unless the result is an absolute address.
    std::string GetUri() const;
    std::string ToString() const { return GetUri(); }

    // The base address without parameters.
    const std::string& UrlString() const { return m_urlString; }
    const std::vector<std::pair<std::string, std::string>>& Parameters() const { return m_parameters; }

    // Percent-escapes every byte of the UTF-8 text but letters, digits and "-._~".
    static std::string Escape(std::string_view text);

    // Marks the address, its body and its reply as holding a secret (a capability
    // address, say): request logs then show only HostOnly of it, and no body or reply.
    Url& SetConfidential()
    {
        m_confidential = true;
        return *this;
    }
    bool IsConfidential() const { return m_confidential; }
    // The address with everything after its host replaced by "/..." and without the user
    // information before the host.
    static std::string HostOnly(std::string_view address);
    // The address without the user information before the host: what request logs show of
    // an address that is not confidential.
    static std::string WithoutUserInfo(std::string_view address);
    // True for an absolute http or https address with a host: one a web view may be
    // pointed at (never a local file or a script address).
    static bool IsWebPageAddress(std::string_view text);

private:
    std::vector<std::pair<std::string, std::string>> m_parameters;
    std::string m_urlString;
    bool m_confidential = false;
};

} // namespace Veltrix::WinUtils::Web
