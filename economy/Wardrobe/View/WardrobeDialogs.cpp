/*
 * Passes the wardrobe's dialog and system requests on to shared utilities: connection and
 * child-mode checks, launching addresses, and posting work to the main thread. Both dialog methods
 * start a coroutine that is not awaited and then return at once. The close callback runs later,
 * after the dialog ends.
 */
#include "economy/Wardrobe/View/WardrobeDialogs.h"

#include "Parlora/Veltrix/XAML/SystemDialog.h"
#include "platform/Parlora/ParloraApplicationSettings.h"
#include "platform/Utils/CommonUtils.h"
#include "platform/WinUtils/Launcher.h"
#include "runtime/tasks/TaskPolicies.h"

namespace Veltrix::Parlora::Wardrobe::View {

bool WardrobeDialogs::IsInternetAvailable() const { return Utils::CommonUtils::IsInternetConnectionAvailable(); }

bool WardrobeDialogs::IsChildMode() const { return ParloraApplicationSettings::IsChildMode(); }

void WardrobeDialogs::ShowNoInternetDialog(std::function<void()> closed)
{
    // The coroutine takes a weak copy of m_alive and checks it after the dialog, so the callback
    // is skipped once that owner is gone.
    Runtime::Forget([](std::weak_ptr<void> alive, std::function<void()> closed) -> QCoro::Task<> {
        co_await Utils::CommonUtils::ShowNoInternetDialogAsync();
        if (!alive.expired() && closed)
            closed();
    }(m_alive, std::move(closed)));
}

void WardrobeDialogs::ShowSystemDialog(std::string message, std::vector<std::string> buttons,
                                       std::function<void(std::int32_t)> closed)
{
    Runtime::Forget([](std::weak_ptr<void> alive, std::string message, std::vector<std::string> buttons,
                       std::function<void(std::int32_t)> closed) -> QCoro::Task<> {
        // pressed is the value the dialog reports for the chosen button, and it is passed to the
        // callback as is.
        const std::int32_t pressed = co_await Veltrix::XAML::SystemDialog::ShowAsync({}, std::move(message), std::move(buttons));
        if (!alive.expired() && closed)
            closed(pressed);
    }(m_alive, std::move(message), std::move(buttons), std::move(closed)));
}

void WardrobeDialogs::LaunchUri(const std::string& uri) { WinUtils::Launcher::LaunchUri(uri); }

void WardrobeDialogs::RunOnUiThread(std::function<void()> action) { Utils::CommonUtils::RunOnMainThreadAsync(std::move(action)); }

} // namespace Veltrix::Parlora::Wardrobe::View
