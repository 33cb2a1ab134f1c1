/*
 * Builds request addresses from a base text and ordered query parameters, and answers questions
 * about address text. The constructor fills named placeholders, and SetParameter appends pairs,
 * refusing a repeated name. GetUri escapes each pair with Escape, joins them to the base and has
 * curl's URL parser check the result. The getters read parameters back as text, boolean or
 * integer. WithoutUserInfo and HostOnly shorten addresses for logs, and IsWebPageAddress uses Qt's
 * strict parser to accept only absolute http and https addresses with a host.
 */
#include "platform/WinUtils/Web/Url.h"

#include "runtime/Ascii.h"
#include "runtime/Exceptions.h"

#include <QString>
#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <memory>

namespace Veltrix::WinUtils::Web {

namespace {

bool IsUnreserved(char c)
{
    return Runtime::Ascii::IsAlphaNumeric(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

struct CurlUrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

} // namespace

Url::Url(std::string_view baseUrl, const std::vector<std::pair<std::string, std::string>>& replacements)
    : m_urlString(baseUrl)
{
    for (const auto& [name, value] : replacements) {
        const std::string placeholder = "{" + name + "}";
        // The search resumes after the inserted value, so a value that itself holds the
        // placeholder is not replaced again: for name id with value {id} the loop ends after one
        // replacement.
        for (size_t at = m_urlString.find(placeholder); at != std::string::npos;
             at = m_urlString.find(placeholder, at + value.size()))
            m_urlString.replace(at, placeholder.size(), value);
    }
}

Url& Url::SetParameter(std::string_view name, std::string_view value)
{
    // Names compare exactly, so "Id" and "id" count as two parameters.
    const bool present = std::ranges::any_of(m_parameters, [&](const auto& parameter) { return parameter.first == name; });
    if (present)
        throw Runtime::ArgumentException("An item with the same key has already been added. Key: " + std::string(name));
    m_parameters.emplace_back(name, value);
    return *this;
}

std::optional<std::string> Url::GetParameterAsString(std::string_view name) const
{
    for (const auto& [key, value] : m_parameters)
        if (key == name)
            return value;
    return std::nullopt;
}

std::optional<bool> Url::GetParameterAsBool(std::string_view name) const
{
    const std::optional<std::string> text = GetParameterAsString(name);
    if (!text)
        return std::nullopt;
    // " TRUE " gives true, and "yes" gives none.
    const std::string_view word = Runtime::Ascii::Trim(*text);
    if (Runtime::Ascii::EqualsIgnoreCase(word, "true"))
        return true;
    if (Runtime::Ascii::EqualsIgnoreCase(word, "false"))
        return false;
    return std::nullopt;
}

std::optional<int64_t> Url::GetParameterAsLong(std::string_view name) const
{
    const std::optional<std::string> text = GetParameterAsString(name);
    if (!text)
        return std::nullopt;
    // " +42 " gives 42 and "-7" gives -7; "4x", an empty text and a value beyond int64_t all give
    // none.
    std::string_view digits = Runtime::Ascii::Trim(*text);
    if (digits.starts_with('+'))
        digits.remove_prefix(1);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty())
        return std::nullopt;
    return value;
}

std::string Url::Escape(std::string_view text)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (IsUnreserved(c)) {
            escaped += c;
        } else {
            escaped += '%';
            // High nibble first, then low: a space (0x20) becomes %20, and é, the UTF-8 bytes 0xC3
            // 0xA9, becomes %C3%A9.
            escaped += Hex[byte >> 4];
            escaped += Hex[byte & 0x0F];
        }
    }
    return escaped;
}

std::string Url::GetUri() const
{
    std::string uri = m_urlString;
    for (size_t i = 0; i < m_parameters.size(); ++i) {
        uri += i == 0 ? "?" : "&";
        uri += Escape(m_parameters[i].first) + "=" + Escape(m_parameters[i].second);
    }
    // Any scheme parses; which ones may be fetched is the HTTP client's decision.
    const std::unique_ptr<CURLU, CurlUrlDeleter> parsed(curl_url());
    // The parse only validates; the text returned is the one built above, not curl's normalised
    // form.
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, uri.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        throw Runtime::FormatException("Invalid URI: The format of the URI could not be determined: '" + uri + "'");
    return uri;
}

std::string Url::WithoutUserInfo(std::string_view address)
{
    const size_t scheme = address.find("://");
    const size_t hostStart = scheme == std::string_view::npos ? 0 : scheme + 3;
    const size_t pathStart = std::min(address.find_first_of("/?#", hostStart), address.size());
    // The user information ("user:password@") before the host is a secret.
    const size_t at = address.substr(hostStart, pathStart - hostStart).rfind('@');
    if (at == std::string_view::npos)
        return std::string(address);
    return std::string(address.substr(0, hostStart)) + std::string(address.substr(hostStart + at + 1));
}

std::string Url::HostOnly(std::string_view address)
{
    std::string shown = WithoutUserInfo(address);
    const size_t scheme = shown.find("://");
    const size_t pathStart = shown.find_first_of("/?#", scheme == std::string::npos ? 0 : scheme + 3);
    if (pathStart != std::string::npos)
        shown.replace(pathStart, std::string::npos, "/...");
    return shown;
}

bool Url::IsWebPageAddress(std::string_view text)
{
    // Strict mode rejects malformed text instead of repairing it, so such text is never treated as
    // a web page address.
    const QUrl url(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

} // namespace Veltrix::WinUtils::Web
