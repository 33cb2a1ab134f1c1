#pragma once

#include "platform/WinUtils/Web/RestResponse.h"
#include "platform/WinUtils/Web/Url.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstddef>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Veltrix::WinUtils::Web {

// HTTP requests that never throw for a failed request: the outcome, whatever it is, comes
// back as a RestResponse (see there). Calls may run at the same time on any threads; a
// call reuses the connection an earlier call left open to the same server (keep-alive),
// and the DNS answers and TLS sessions of earlier calls (CurlHandlePool).
//
// Only http and https are fetched, redirects included (at most 10); TLS certificates and
// host names are verified; compressed responses (gzip, deflate) are accepted and
// decoded; a request that has not completed within Timeout() fails. A user agent holding
// control characters (which would end the header) fails the request before anything is
// sent. Every response body is limited while it arrives: to DefaultMaxBodyBytes unless the
// caller names another limit; a larger one fails with ResponseTooLarge and is not kept.
//
// The blocking forms run on any thread but the UI thread (the analytics queue calls them
// on its pool thread). The ...Async forms run the request on the pool and complete on the
// UI thread.
class RestCall {
public:
    static constexpr std::string_view Tag = "RestCall";
    static constexpr std::chrono::milliseconds DefaultTimeout = std::chrono::seconds(100);
    // The largest body (after decoding) a call takes when its caller names no limit.
    static constexpr size_t DefaultMaxBodyBytes = 8 * 1024 * 1024;

    // Request headers beyond the user agent: (name, value). A name or value holding a
    // control character (or a name holding ":") fails the request before anything is sent.
    using HeaderList = std::vector<std::pair<std::string, std::string>>;

    // GET; the body as text in ResponseData.
    static RestResponse GetString(const Url& requestUrl, std::string_view userAgent);
    // GET with further headers (credentials, say: never put those in the address).
    static RestResponse GetString(const Url& requestUrl, std::string_view userAgent, const HeaderList& headers);
    // GET; the body in ResponseStream.
    static RestResponse GetStream(const Url& requestUrl, std::string_view userAgent);
    // The same for a body of at most `maxBodyBytes` (after decoding): a larger one fails
    // with ResponseTooLarge as soon as it grows past the limit, and is not kept.
    static RestResponse GetString(const Url& requestUrl, std::string_view userAgent, size_t maxBodyBytes);
    static RestResponse GetStream(const Url& requestUrl, std::string_view userAgent, size_t maxBodyBytes);
    // The same, ended early (OperationCanceledException) once `stop` is requested; curl
    // notices within about a second while the server sends nothing.
    static RestResponse GetStream(const Url& requestUrl, std::string_view userAgent, size_t maxBodyBytes,
                                  std::stop_token stop);
    // POST of `postData` as "application/json" UTF-8 text; an empty postData sends no body.
    // The response body as text in ResponseData.
    static RestResponse Post(const Url& requestUrl, std::string_view userAgent, std::string_view postData);

    static QCoro::Task<RestResponse> GetStringAsync(Url requestUrl, std::string userAgent);
    static QCoro::Task<RestResponse> GetStreamAsync(Url requestUrl, std::string userAgent);
    static QCoro::Task<RestResponse> PostAsync(Url requestUrl, std::string userAgent, std::string postData);

    // The longest a request may take, connecting and redirects included. Any thread;
    // tests shorten it.
    static std::chrono::milliseconds Timeout();
    static void SetTimeout(std::chrono::milliseconds timeout);
};

} // namespace Veltrix::WinUtils::Web
