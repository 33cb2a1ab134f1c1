#pragma once

#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Web/RestResponse.h"

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

namespace Veltrix::WinUtils::Web {

// How a failed HTTP request reaches the log, in words an operator understands. A server
// that cannot be reached, does not answer in time, closes the connection without a reply,
// answers with an error status, or sends a reply that is cut short or too large, and an
// address (configured, or a server's redirect) of a scheme other than http or https, is an
// ordinary condition of the network, the server or the configuration: one WARN line that
// says what happened, the library's own text after it, and no stack. A request stopped here (cancelled, or
// ended by the app's quit) is no failure: one INFO line that says so. Anything else (a
// request that could not be made, a library call that failed, any other exception) is a
// fault of the program: an ERROR with its stack. Any thread.
class RequestFailure {
public:
    RequestFailure() = delete;

    // What the log says of one failed request, for a caller that picks its own level (a
    // poller that warns once, say).
    struct Description {
        Log::Logger::LogLevel Level = Log::Logger::LogLevel::ERROR;
        // A sentence about the request that `what` names ("Grid request"):
        //   WARN:  "Grid request failed: the server closed the connection without a reply (<library text>)"
        //   INFO:  "Grid request ended by the app's quit" or "Grid request cancelled"
        //   ERROR: "Grid request failed"; log it with the exception, which brings its stack.
        std::string Text;
    };

    // Whether `error` is an ordinary outcome of a request: an HttpRequestException whose
    // reason is the network's, the server's or the configuration's doing (RefusedScheme,
    // ConnectFailed, Timeout, NoResponse, ResponseIncomplete, ResponseTooLarge, HttpStatus),
    // or a request that was stopped (OperationCanceledException).
    static bool IsExpected(const std::exception_ptr& error) noexcept;

    static Description Describe(std::string_view what, const std::exception_ptr& error);
    // The same for a response that failed: its exception, else its status, which is
    // always a warning.
    static Description Describe(std::string_view what, const RestResponse& response);

    // The most of a reply's text that a log line carries, one short line whatever the
    // server sent (a whole HTML error page, a page in another encoding, bytes at random):
    // every run of spaces, control characters (C0, DEL, C1 as U+0080 to U+009F, line ends
    // included), line and paragraph separators (U+2028, U+2029) and bytes that are no
    // well-formed UTF-8 is made one space (none at either end); then at most
    // `maxCharacters` characters are kept whole, "..." after a cut. Each character kept is
    // well-formed UTF-8 of at most 4 bytes, so the excerpt is at most 4 * `maxCharacters`
    // bytes and the "...".
    static constexpr std::size_t ExcerptCharacters = 200;
    static std::string Excerpt(std::string_view text, std::size_t maxCharacters = ExcerptCharacters);

    // Logs the description under `tag`, an error with the exception and its stack.
    static void Log(std::string_view tag, const std::exception_ptr& error, std::string_view what);
    static void Log(std::string_view tag, const RestResponse& response, std::string_view what);
};

} // namespace Veltrix::WinUtils::Web
