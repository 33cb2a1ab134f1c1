#pragma once

#include "platform/WinUtils/Web/RestResponse.h"

#include <exception>
#include <string_view>

namespace Veltrix::WinUtils::Web {

// How a failed HTTP request reaches the log. A server that cannot be reached, does not
// answer in time, answers with an error status, or sends a reply that is empty, cut short
// or too large is an ordinary condition of the network or the server: one WARN line with
// the reason and no stack. A request stopped here (cancelled, or ended by the app's quit)
// is no condition of either: one INFO line. Anything else (a request that could not be
// made, a library call that failed, any other exception) is a fault of the program: an
// ERROR with its stack.
class RequestFailure {
public:
    RequestFailure() = delete;

    // Whether `error` is an ordinary outcome of a request: an HttpRequestException whose
    // reason is the network's or the server's doing (ConnectFailed, Timeout,
    // ResponseIncomplete, ResponseTooLarge, HttpStatus), or a request that was stopped
    // (OperationCanceledException).
    static bool IsExpected(const std::exception_ptr& error) noexcept;

    // Logs `what` under `tag` with the exception: information for a stopped request, a
    // warning for another expected one, otherwise an error with its stack.
    static void Log(std::string_view tag, const std::exception_ptr& error, std::string_view what);
    // The same for a response that failed: its exception, else its status, which is always
    // a warning.
    static void Log(std::string_view tag, const RestResponse& response, std::string_view what);
};

} // namespace Veltrix::WinUtils::Web
