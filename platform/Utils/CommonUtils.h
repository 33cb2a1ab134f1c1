#pragma once

#include <functional>

namespace Veltrix::Utils {

// Static helpers of the UI layer.
class CommonUtils {
public:
    CommonUtils() = delete;

    // Queues the action on the UI thread and returns at once; never runs it inline, also
    // when called on the UI thread. Actions run in the order they were queued. What the
    // action throws goes to the app's unhandled-exception handler on the UI thread; it
    // never unwinds through the event loop. Without an application object (no UI thread)
    // the action is dropped. May be called from any thread.
    static void RunOnMainThreadAsync(std::function<void()> action);
};

} // namespace Veltrix::Utils
