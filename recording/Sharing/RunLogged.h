#pragma once

#include "platform/WinUtils/Log/FailureLog.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/tasks/TaskPolicies.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace Veltrix::Sharing {

// Runs an action that nobody awaits (a button's): a failure is logged under `tag` with
// `what` (an error, or one INFO line for a cancellation), never lost in the event loop.
inline void RunLogged(QCoro::Task<> action, std::string tag, std::string what)
{
    Runtime::Forget([](QCoro::Task<> task, std::string tag, std::string what) -> QCoro::Task<> {
        try {
            co_await std::move(task);
        } catch (const std::exception& e) {
            WinUtils::Log::FailureLog::Write(WinUtils::Log::Logger::LogLevel::ERROR, tag, e, what);
        }
    }(std::move(action), std::move(tag), std::move(what)));
}

} // namespace Veltrix::Sharing
