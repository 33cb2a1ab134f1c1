#include "platform/WinUtils/Web/RequestFailure.h"

#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Web/HttpRequestException.h"
#include "runtime/Exceptions.h"

namespace Veltrix::WinUtils::Web {

using Log::Logger;

namespace {

// An empty reply is ResponseIncomplete (curl's CURLE_GOT_NOTHING). InvalidRequest,
// RefusedScheme and Other are ours: a request that could not be made or was refused here,
// or a library call that failed.
bool IsNetworkOrServerReason(HttpRequestException::Reason reason) noexcept
{
    using Reason = HttpRequestException::Reason;
    switch (reason) {
    case Reason::ConnectFailed:
    case Reason::Timeout:
    case Reason::ResponseIncomplete:
    case Reason::ResponseTooLarge:
    case Reason::HttpStatus:
        return true;
    case Reason::InvalidRequest:
    case Reason::RefusedScheme:
    case Reason::Other:
        return false;
    }
    return false;
}

// Whether the request was stopped here (cancelled, or ended by the app's quit).
bool IsStopped(const std::exception_ptr& error) noexcept
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const Runtime::OperationCanceledException&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

bool RequestFailure::IsExpected(const std::exception_ptr& error) noexcept
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const HttpRequestException& e) {
        return IsNetworkOrServerReason(e.GetReason());
    } catch (const Runtime::OperationCanceledException&) {
        return true;
    } catch (...) {
        return false;
    }
}

void RequestFailure::Log(std::string_view tag, const std::exception_ptr& error, std::string_view what)
{
    const Logger::ExceptionArg exception(error);
    const auto level = IsStopped(error) ? Logger::LogLevel::INFO : IsExpected(error) ? Logger::LogLevel::WARN : Logger::LogLevel::ERROR;
    Logger::Log(level, tag, what, &exception);
}

void RequestFailure::Log(std::string_view tag, const RestResponse& response, std::string_view what)
{
    if (response.Exception)
        Log(tag, response.Exception, what);
    else
        Logger::WarnT(tag, "{0}: HTTP status {1}", what, response.StatusCode.value_or(0));
}

} // namespace Veltrix::WinUtils::Web
