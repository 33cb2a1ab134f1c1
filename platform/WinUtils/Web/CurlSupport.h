#pragma once

#include "platform/WinUtils/Web/HttpRequestException.h"

#include <curl/curl.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
    // Throws for a transfer that ended with `code` (not CURLE_OK), `errorText` curl's words
    // for it: OperationCanceledException when the app's quit ended it (CurlSockets), which
    // is no failure of the network or the server, else HttpRequestException.
    [[noreturn]] static void ThrowTransferFailure(CURLcode code, const char* errorText);

    // A request's header lines, freed with their owner.
    struct ListFree {
        void operator()(curl_slist* list) const { curl_slist_free_all(list); }
    };
    using HeaderLines = std::unique_ptr<curl_slist, ListFree>;

    // Whether the text holds a control character (a tab excepted): such a method, header
    // name or value would let a caller's text start a header line of its own.
    static bool HasControlCharacters(std::string_view text);
    // Whether a request header may be sent: a name without a colon, and neither part
    // holding a control character.
    static bool IsSafeHeader(std::string_view name, std::string_view value);

    // A response's header fields in arrival order, as received.
    using Fields = std::vector<std::pair<std::string, std::string>>;
    // One header line of a response as a field: name and value without the white space
    // around them; none for a line that is no field (a status line, the blank end line).
    static std::optional<std::pair<std::string, std::string>> ParseField(std::string_view line);
    // The value of the field `name` (any case). Every field the app reads (Location,
    // Range, Content-Range, ETag, Last-Modified) is a single-value one, which a sender
    // may not repeat: a value repeated alike counts once, and lines that disagree leave
    // none, since no one of them can be trusted over the others.
    static std::optional<std::string> FieldValue(const Fields& fields, std::string_view name);

    // A response body collected in memory, up to MaxBytes; a larger one ends the transfer
    // (Overflowed tells why). Pass AppendBody as the write function and the sink as its data.
    struct BodySink {
        std::string* Body;
        std::size_t MaxBytes;
        bool Overflowed = false;
    };
    // On the transfer's thread.
    static std::size_t AppendBody(char* data, std::size_t size, std::size_t count, void* sink);
};

} // namespace Veltrix::WinUtils::Web
