#pragma once

#include "runtime/notifications/IToastNotifier.h"

#include <memory>

namespace Runtime {

// The process-wide toast notifier: freedesktop notifications over the session bus
// unless something else was installed (tests install a recording one). Any thread.
class ToastNotifier {
public:
    ToastNotifier() = delete;

    // Never null; the desktop notifier is made on first use.
    static std::shared_ptr<IToastNotifier> Current();
    // Installs `notifier`; null puts back the desktop notifier on the next Current().
    static void SetCurrent(std::shared_ptr<IToastNotifier> notifier);
};

} // namespace Runtime
