#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Veltrix::WinUtils::Web {

// One HTTP request of any method, for clients that speak a protocol over HTTP and need
// what RestCall hides: the method, the request body's type, every response header and
// redirects left to the caller (a 308 that means "resume here" is not followed).
// Addresses, bodies and headers are never logged: they carry tokens and codes; only the
// host, method and status are. Only http and https; TLS verified as in RestCall.
class HttpExchange {
public:
    using HeaderList = std::vector<std::pair<std::string, std::string>>;

    struct Request {
        std::string Method = "GET";
        std::string Uri;
        HeaderList Headers;
        // Sent for every method but GET, also when empty (then "Content-Length: 0").
        std::string Body;
        std::chrono::milliseconds Timeout{std::chrono::seconds(100)};
        // A response body larger than this ends the transfer (ResponseTooLarge).
        std::size_t MaxResponseBytes = 1024 * 1024;
    };

    struct Response {
        int StatusCode = 0;
        HeaderList Headers;
        std::string Body;

        // The value of the header of that name (any case), without surrounding blanks;
        // none when it is missing or its lines disagree (CurlSupport::FieldValue).
        std::optional<std::string> Header(std::string_view name) const;
    };

    // Called on the transfer's thread with the bytes of the request body sent so far;
    // returning false aborts the transfer.
    using UploadProgress = std::function<bool(std::int64_t sentBytes)>;

    HttpExchange() = delete;

    // Blocks until the whole response has arrived: any thread but the UI thread.
    // HttpRequestException when none did (a bad header value fails before anything is
    // sent; a body past MaxResponseBytes is ResponseTooLarge), OperationCanceledException
    // when `progress` returned false.
    static Response Send(const Request& request, const UploadProgress& progress = {});
};

} // namespace Veltrix::WinUtils::Web
