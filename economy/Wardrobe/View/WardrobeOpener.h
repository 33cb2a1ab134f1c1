#pragma once

#include <chrono>
#include <functional>

namespace Veltrix::Parlora::Wardrobe::View {

// Opens the wardrobe page, one at a time: a request while a page is open (or already on
// its way) does nothing. The app supplies how the page is shown and what happens around
// it, so this needs nothing above the economy.
class WardrobeOpener {
public:
    static constexpr std::chrono::milliseconds DelayBeforeShowing{200};
    static constexpr const char* PlaybackReason = "Wardrobe";

    struct Hooks {
        // Runs an action later on the UI thread. Any thread.
        std::function<void(std::function<void()>)> RunOnUiThread;
        // The currency and add-on managers are ready with their catalogue.
        std::function<bool()> IsReady;
        std::function<void(const char* reason)> PreventGamePlayback;
        std::function<void(const char* reason)> AllowGamePlayback;
        // Creates and shows the page as a popup; `closed` runs once it has closed.
        std::function<void(std::function<void()> closed)> ShowPage;
        std::function<void()> ClearImageCache;
    };

    // Queues the opening on the UI thread and returns at once. Any thread.
    static void OpenWardrobe(Hooks hooks);
    // The same with the app's own hooks: the page over the process-wide add-on manager and
    // gold coins, shown as a popup that handles the back key itself. Does nothing while
    // the app has no add-ons. Any thread.
    static void OpenWardrobe();
    // The app's hooks used by OpenWardrobe().
    static Hooks AppHooks();
    static bool IsOpen();

private:
    // UI thread.
    static void OpenOnUiThread(const Hooks& hooks);
};

} // namespace Veltrix::Parlora::Wardrobe::View
