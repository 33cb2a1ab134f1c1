#pragma once

#include <stdexcept>
#include <string>

namespace Veltrix::WinUtils::Web {

// Why an HTTP request got no complete response. RestCall stores it in
// RestResponse::Exception; it is never thrown at its callers.
class HttpRequestException : public std::runtime_error {
public:
    enum class Reason {
        InvalidRequest,     // the request could not be made (a bad address or header value)
        RefusedScheme,      // an address or a redirect to a scheme other than http or https
        ConnectFailed,      // no connection (unknown host, refused, TLS failure)
        Timeout,            // no complete response within the time allowed
        NoResponse,         // the server closed the connection without sending a response
        ResponseIncomplete, // the connection failed while the response was arriving
        ResponseTooLarge,   // the body grew past the limit the caller set
        HttpStatus,         // the server answered with a status other than success
        Other,              // anything else: a library call that failed, a request refused here
    };

    HttpRequestException(Reason reason, const std::string& message) : std::runtime_error(message), m_reason(reason) {}
    Reason GetReason() const noexcept { return m_reason; }

private:
    Reason m_reason;
};

} // namespace Veltrix::WinUtils::Web
