#pragma once

#include "platform/WinUtils/Log/Logger.h"
#include "runtime/Exceptions.h"
#include "runtime/tasks/TaskPolicies.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace Veltrix::Sharing {

// Logs that `what` failed, under `tag`: as an error with its stack, unless it was
// cancelled, which is no fault (the app's close ends what waits on its timers), and one
// line says so.
inline void LogFailure(const std::exception& failure, std::string_view tag, std::string_view what)
{
    if (dynamic_cast<const Runtime::OperationCanceledException*>(&failure))
        WinUtils::Log::Logger::InfoT(tag, "{0}: cancelled ({1})", what, failure.what());
    else
        WinUtils::Log::Logger::ErrorT(tag, failure, what);
}

// Runs an action that nobody awaits (a button's): a failure is logged (LogFailure) under
// `tag` with `what`, never lost in the event loop.
inline void RunLogged(QCoro::Task<> action, std::string tag, std::string what)
{
    Runtime::Forget([](QCoro::Task<> task, std::string tag, std::string what) -> QCoro::Task<> {
        try {
            co_await std::move(task);
        } catch (const std::exception& e) {
            LogFailure(e, tag, what);
        }
    }(std::move(action), std::move(tag), std::move(what)));
}

} // namespace Veltrix::Sharing
