#pragma once

#include "platform/WinUtils/Web/HttpRequestException.h"

#include <curl/curl.h>

#include <string>

namespace Veltrix::WinUtils::Web {

// What the HTTP clients over libcurl share. Any thread.
class CurlSupport {
public:
    CurlSupport() = delete;

    // Initialises libcurl once per process; HttpRequestException when it cannot.
    static void EnsureInitialised();

    // Sets one option; HttpRequestException (InvalidRequest) when curl refuses it.
    template <typename Value>
    static void SetOption(CURL* easy, CURLoption option, Value value)
    {
        const CURLcode result = curl_easy_setopt(easy, option, value);
        if (result != CURLE_OK)
            throw HttpRequestException(HttpRequestException::Reason::InvalidRequest,
                                       std::string("curl_easy_setopt: ") + curl_easy_strerror(result));
    }

    // The address, the error text buffer (CURL_ERROR_SIZE bytes) and what every request of
    // ours has: http and https only, redirects included (at most 10), TLS certificates and
    // host names verified, no signals (time-outs on any thread), its sockets in
    // CurlSockets (ended when the app quits).
    static void SetRequest(CURL* easy, const std::string& uri, char* errorText);

    // Why a transfer that ended with `code` got no complete response.
    static HttpRequestException::Reason ReasonOf(CURLcode code);
};

} // namespace Veltrix::WinUtils::Web
