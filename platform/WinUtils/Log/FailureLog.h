#pragma once

#include "platform/WinUtils/Log/Logger.h"
#include "runtime/Exceptions.h"
#include "runtime/Format.h"
#include "runtime/storage/SystemError.h"

#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace Veltrix::WinUtils::Log {

// Logs the failure of awaited work (a popup, a fade, a delay, a web page, a request, a save)
// that a cancellation may end: the app's close cancels every wait, which is no failure. Any
// thread.
class FailureLog {
public:
    FailureLog() = delete;

    // Writes `message` (a template over `args`, as Logger's writers take it) with `failure`,
    // a caught exception or an exception_ptr, at `level`: an ERROR with its stack for a fault
    // of the program, a WARN line for a condition outside it. A disk without room for what
    // was written (Runtime::IsNoRoomFailure) is such a condition: one WARN line at most. A
    // cancellation (Runtime::OperationCanceledException) is one INFO line instead, the
    // message after CancelledPrefix. Never throws.
    template <typename Failure, typename... Args>
    static void Write(Logger::LogLevel level, std::string_view tag, const Failure& failure, std::string_view message,
                      const Args&... args) noexcept
    {
        const bool cancelled = IsCancellation(failure);
        const Logger::LogLevel written = cancelled                                             ? Logger::LogLevel::INFO
                                         : level == Logger::LogLevel::ERROR && IsNoRoom(failure) ? Logger::LogLevel::WARN
                                                                                               : level;
        if (!Logger::Writes(written))
            return;
        try {
            const std::vector<std::string> texts{Runtime::ToText(args)...};
            const std::string format = cancelled ? std::string(CancelledPrefix).append(message) : std::string(message);
            const Logger::ExceptionArg exception(failure);
            Logger::Log(written, tag, format, &exception, sizeof...(Args) == 0 ? nullptr : &texts);
        } catch (...) {
            // Out of memory for the line: it is lost, the caller goes on.
        }
    }

    static constexpr std::string_view CancelledPrefix = "Cancelled: ";

    // Whether `failure` is a cancellation (Runtime::OperationCanceledException), such as the
    // app's close ending a wait or a transfer.
    static bool IsCancellation(const std::exception& failure) noexcept
    {
        return dynamic_cast<const Runtime::OperationCanceledException*>(&failure) != nullptr;
    }
    static bool IsCancellation(const std::exception_ptr& failure) noexcept
    {
        return Holds(failure, [](const std::exception& e) { return IsCancellation(e); });
    }

    // Whether `failure` says the disk had no room for what was written.
    static bool IsNoRoom(const std::exception& failure) noexcept
    {
        try {
            return Runtime::IsNoRoomFailure(failure);
        } catch (...) {
            return false;
        }
    }
    static bool IsNoRoom(const std::exception_ptr& failure) noexcept
    {
        return Holds(failure, [](const std::exception& e) { return IsNoRoom(e); });
    }

private:
    // Whether `failure` holds an exception that `test` accepts.
    template <typename Test>
    static bool Holds(const std::exception_ptr& failure, Test test) noexcept
    {
        if (!failure)
            return false;
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            return test(e);
        } catch (...) {
            return false;
        }
    }
};

} // namespace Veltrix::WinUtils::Log
