/*
 * Gathers the helpers the curl transfers share. These are a one-time global initialisation, the
 * common request options (http and https only, at most 10 redirects, peer and host verification,
 * socket tracking), and the mapping of curl result codes to HttpRequestException reasons. They
 * also cover header checking and parsing, and a write callback that appends the body up to a byte
 * ceiling.
 */
#include "platform/WinUtils/Web/CurlSupport.h"

#include "platform/WinUtils/Web/CurlSockets.h"
#include "runtime/Ascii.h"
#include "runtime/Exceptions.h"

#include <algorithm>

namespace Veltrix::WinUtils::Web {

using Reason = HttpRequestException::Reason;

void CurlSupport::EnsureInitialised()
{
    // A function-local static, so curl_global_init runs once, thread-safely, on the first call. A
    // failure is kept, so every later call throws the same error.
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (initialised != CURLE_OK)
        throw HttpRequestException(Reason::Other, std::string("curl_global_init: ") + curl_easy_strerror(initialised));
}

void CurlSupport::SetRequest(CURL* easy, const std::string& uri, char* errorText)
{
    SetOption(easy, CURLOPT_URL, uri.c_str());
    // curl keeps this pointer and writes into it, so errorText must stay valid until the transfer
    // ends and hold CURL_ERROR_SIZE bytes.
    SetOption(easy, CURLOPT_ERRORBUFFER, errorText);
    SetOption(easy, CURLOPT_NOSIGNAL, 1L); // time-outs without SIGALRM: we run on worker threads
    // Both the first request and any redirect are limited to http and https.
    SetOption(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    SetOption(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    SetOption(easy, CURLOPT_FOLLOWLOCATION, 1L);
    SetOption(easy, CURLOPT_MAXREDIRS, 10L);
    SetOption(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // A value of 2 requires the certificate to match the host name.
    SetOption(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    CurlSockets::Track(easy);   // the app's quit ends the transfer at once
}

void CurlSupport::ThrowTransferFailure(CURLcode code, const char* errorText)
{
    // After EndAll, any failure is reported as a cancellation whatever the curl code, since it is
    // the shut-down socket that failed.
    if (CurlSockets::Ended())
        throw Runtime::OperationCanceledException("The app's quit ended the request");
    // curl's detailed error-buffer text is used when it holds any; otherwise the generic text for
    // the code.
    throw HttpRequestException(ReasonOf(code), std::string("curl_easy_perform: ") + (errorText[0] ? errorText : curl_easy_strerror(code)));
}

Reason CurlSupport::ReasonOf(CURLcode code)
{
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
        return Reason::RefusedScheme;
    case CURLE_URL_MALFORMAT:
        return Reason::InvalidRequest;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return Reason::ConnectFailed;
    case CURLE_OPERATION_TIMEDOUT:
        return Reason::Timeout;
    case CURLE_GOT_NOTHING:
        return Reason::NoResponse;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_BAD_CONTENT_ENCODING:
        return Reason::ResponseIncomplete;
    default:
        return Reason::Other;
    }
}

bool CurlSupport::HasControlCharacters(std::string_view text)
{
    return std::ranges::any_of(text, [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        // Tab is allowed, but other control characters below 0x20 and DEL are not, which keeps CR
        // and LF out of header lines.
        return (byte < 0x20 && c != '\t') || byte == 0x7F;
    });
}

bool CurlSupport::IsSafeHeader(std::string_view name, std::string_view value)
{
    // A name must be non-empty and contain no colon, so a name such as "X-A: b" is refused.
    return !name.empty() && name.find(':') == std::string_view::npos && !HasControlCharacters(name) && !HasControlCharacters(value);
}

std::optional<std::pair<std::string, std::string>> CurlSupport::ParseField(std::string_view line)
{
    const auto colon = line.find(':');
    if (line.starts_with("HTTP/") || colon == std::string_view::npos)
        return std::nullopt;
    return std::pair<std::string, std::string>{Runtime::Ascii::Trim(line.substr(0, colon)), Runtime::Ascii::Trim(line.substr(colon + 1))};
}

std::optional<std::string> CurlSupport::FieldValue(const Fields& fields, std::string_view name)
{
    // Names match ignoring case. A field repeated with the same value counts once; differing
    // values give none, as does a missing field.
    std::optional<std::string> found;
    for (const auto& [key, value] : fields) {
        if (!Runtime::Ascii::EqualsIgnoreCase(key, name))
            continue;
        if (found && *found != value)
            return std::nullopt;
        found = value;
    }
    return found;
}

std::size_t CurlSupport::AppendBody(char* data, std::size_t size, std::size_t count, void* sink)
{
    auto& target = *static_cast<BodySink*>(sink);
    const std::size_t bytes = size * count;
    // Comparing against the remaining room avoids overflow in size + bytes. With MaxBytes 10, a
    // body of 8 and a 3-byte chunk, 3 > 2 marks Overflowed.
    if (bytes > target.MaxBytes - target.Body->size()) {
        target.Overflowed = true;
        // Returning less than the chunk size makes curl abort the transfer with a write error.
        return 0;
    }
    target.Body->append(data, bytes);
    return bytes;
}

} // namespace Veltrix::WinUtils::Web
