#include "platform/WinUtils/Web/RequestFailure.h"

#include "platform/WinUtils/Web/CurlSockets.h"
#include "platform/WinUtils/Web/HttpRequestException.h"
#include "runtime/Exceptions.h"

namespace Veltrix::WinUtils::Web {

using Log::Logger;

namespace {

using Reason = HttpRequestException::Reason;

// What happened, in an operator's words, when `reason` is the network's or the server's
// doing; nothing for a reason of ours (InvalidRequest, RefusedScheme, Other: a request
// that could not be made or was refused here, or a library call that failed).
std::string_view NetworkOrServerWords(Reason reason) noexcept
{
    switch (reason) {
    case Reason::ConnectFailed: return "no connection to the server";
    case Reason::Timeout: return "the server did not answer in time";
    case Reason::NoResponse: return "the server closed the connection without a reply";
    case Reason::ResponseIncomplete: return "the reply ended early";
    case Reason::ResponseTooLarge: return "the reply is too large";
    case Reason::HttpStatus: return "the server answered with an error status";
    case Reason::InvalidRequest:
    case Reason::RefusedScheme:
    case Reason::Other:
        return {};
    }
    return {};
}

// "<what> failed", then ": <words>" and " (<detail>)" where given.
RequestFailure::Description Failed(std::string_view what, Logger::LogLevel level, std::string_view words = {},
                                   std::string_view detail = {})
{
    std::string text(what);
    text += " failed";
    if (!words.empty()) {
        text += ": ";
        text += words;
    }
    if (!detail.empty()) {
        text += " (";
        text += detail;
        text += ')';
    }
    return {level, std::move(text)};
}

// A request stopped here: by the app's quit, which ends every transfer, or cancelled.
RequestFailure::Description Stopped(std::string_view what)
{
    std::string text(what);
    text += CurlSockets::Ended() ? " ended by the app's quit" : " cancelled";
    return {Logger::LogLevel::INFO, std::move(text)};
}

} // namespace

bool RequestFailure::IsExpected(const std::exception_ptr& error) noexcept
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const HttpRequestException& e) {
        return !NetworkOrServerWords(e.GetReason()).empty();
    } catch (const Runtime::OperationCanceledException&) {
        return true;
    } catch (...) {
        return false;
    }
}

RequestFailure::Description RequestFailure::Describe(std::string_view what, const std::exception_ptr& error)
{
    if (!error)
        return Failed(what, Logger::LogLevel::ERROR);
    try {
        std::rethrow_exception(error);
    } catch (const HttpRequestException& e) {
        const std::string_view words = NetworkOrServerWords(e.GetReason());
        if (words.empty())
            return Failed(what, Logger::LogLevel::ERROR);
        return Failed(what, Logger::LogLevel::WARN, words, e.what());
    } catch (const Runtime::OperationCanceledException&) {
        return Stopped(what);
    } catch (...) {
        return Failed(what, Logger::LogLevel::ERROR);
    }
}

RequestFailure::Description RequestFailure::Describe(std::string_view what, const RestResponse& response)
{
    if (response.Exception)
        return Describe(what, response.Exception);
    return Failed(what, Logger::LogLevel::WARN, "the server answered with error status " + std::to_string(response.StatusCode.value_or(0)));
}

void RequestFailure::Log(std::string_view tag, const std::exception_ptr& error, std::string_view what)
{
    const Description description = Describe(what, error);
    if (description.Level == Logger::LogLevel::ERROR) {
        const Logger::ExceptionArg exception(error);
        Logger::Log(description.Level, tag, description.Text, &exception);
    } else {
        Logger::Log(description.Level, tag, description.Text);
    }
}

void RequestFailure::Log(std::string_view tag, const RestResponse& response, std::string_view what)
{
    if (response.Exception)
        Log(tag, response.Exception, what);
    else
        Logger::Log(Logger::LogLevel::WARN, tag, Describe(what, response).Text);
}

} // namespace Veltrix::WinUtils::Web
