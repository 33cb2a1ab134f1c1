#pragma once

#include "platform/WinUtils/DeviceManager.h"
#include "runtime/tasks/OneShot.h"

#include <QCoro/QCoroTask>

#include <concepts>
#include <functional>
#include <type_traits>

namespace Veltrix::WinUtils::Utils {

// The UI-thread checks and dispatch of the device manager (DeviceManager::Current()).
class ThreadingExtensions {
public:
    ThreadingExtensions() = delete;

    static bool IsUiThread() { return DeviceManager::Current()->IsUiThread(); }
    static void EnsureUiThread() { DeviceManager::Current()->EnsureUiThread(); }
    static void EnsureNotUiThread() { DeviceManager::Current()->EnsureNotUiThread(); }

    // Runs the action at once on the UI thread, else queues it there and returns.
    static void CallOnUI(std::function<void()> action) { DeviceManager::Current()->CallOnUI(std::move(action)); }

    // Runs the function on the UI thread as CallOnUI does and completes with its result
    // (or its exception); the awaiting coroutine continues on the UI thread.
    template <std::invocable Function>
        requires(!std::is_void_v<std::invoke_result_t<Function&>>)
    static QCoro::Task<std::decay_t<std::invoke_result_t<Function&>>> CallOnUI(Function valueCall)
    {
        using Result = std::decay_t<std::invoke_result_t<Function&>>;
        Runtime::OneShot<Result> result;
        DeviceManager::Current()->CallOnUI([result, call = std::move(valueCall)]() mutable {
            try {
                result.TrySetResult(call());
            } catch (...) {
                result.TrySetException(std::current_exception());
            }
        });
        co_return co_await result;
    }
};

} // namespace Veltrix::WinUtils::Utils
