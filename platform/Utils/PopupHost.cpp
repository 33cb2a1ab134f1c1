/*
 * Forwards dialog, notification and playback requests to calls the app installs into one
 * function-local Calls record. Each request reads the record at the moment it is made. When the
 * call it needs is empty, it logs a warning and answers a fixed fallback instead.
 */
#include "platform/Utils/PopupHost.h"

#include "platform/WinUtils/Log/Logger.h"

namespace Veltrix::Utils {

namespace {

PopupHost::Calls& Installed()
{
    static PopupHost::Calls calls;   // UI thread only
    return calls;
}

void LogLost(const char* name)
{
    WinUtils::Log::Logger::WarnT("PopupHost", "No app installed; {0} goes nowhere", std::string(name));
}

} // namespace

// Replaces all five calls at once, so a later Install drops every earlier call, including ones it
// leaves empty.
void PopupHost::Install(Calls calls) { Installed() = std::move(calls); }

QCoro::Task<std::int32_t> PopupHost::ShowDialogAsync(DialogRequest request)
{
    // A copy: the call must outlive a re-installation while the dialog shows.
    const auto show = Installed().showDialog;
    // An empty std::function means nothing was installed, or Install was given an empty call.
    if (!show) {
        LogLost("ShowDialog");
        // -1 is also the answer for the close button, so a caller cannot tell a missing app from a
        // dismissal.
        co_return -1;
    }
    co_return co_await show(std::move(request));
}

QCoro::Task<bool> PopupHost::ShowNotificationAsync(std::string text, std::int32_t durationMs)
{
    const auto show = Installed().showNotification;
    if (!show) {
        LogLost("ShowNotification");
        // false: no bubble was shown.
        co_return false;
    }
    co_return co_await show(std::move(text), durationMs);
}

QCoro::Task<> PopupHost::ShowNotificationUntilClosedAsync(std::string text, std::int32_t durationMs)
{
    const auto show = Installed().showNotificationUntilClosed;
    if (!show) {
        LogLost("ShowNotificationUntilClosed");
        co_return;
    }
    co_await show(std::move(text), durationMs);
}

void PopupHost::PreventGamePlayback(const std::string& reason)
{
    if (const auto& call = Installed().preventGamePlayback)
        call(reason);
    else
        LogLost("PreventGamePlayback");
}

void PopupHost::AllowGamePlayback(const std::string& reason)
{
    if (const auto& call = Installed().allowGamePlayback)
        call(reason);
    else
        LogLost("AllowGamePlayback");
}

} // namespace Veltrix::Utils
