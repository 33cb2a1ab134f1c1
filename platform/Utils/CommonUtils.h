#pragma once

#include <QCoro/QCoroTask>
#include <QQuickItem>

#include <functional>
#include <optional>
#include <string>

namespace Veltrix::Utils {

// Static helpers of the UI layer: the ways onto the UI thread, package addresses,
// connectivity and the app window's geometry.
class CommonUtils {
public:
    CommonUtils() = delete;

    // Queues the action on the UI thread and returns at once; never runs it inline, also
    // when called on the UI thread. Actions run in the order they were queued. What the
    // action throws goes to the app's unhandled-exception handler on the UI thread; it
    // never unwinds through the event loop. Without an application object (no UI thread)
    // the action is dropped. May be called from any thread.
    static void RunOnMainThreadAsync(std::function<void()> action);

    // Runs the action at once on the UI thread; from any other thread queues it and
    // blocks until it has run (rethrowing what it threw). Never call it from a thread
    // the UI thread may be waiting for.
    static void RunOnUIThread(const std::function<void()>& action);

    // The package address of a path: one leading "/" removed, then
    // "ms-appx:///<libName>/<path>" or, without a library name, "ms-appx:///<path>".
    // ArgumentException "Path cannot be null" without a path.
    static std::string CreatePlatformUri(const std::optional<std::string>& path,
                                         const std::optional<std::string>& libName = std::nullopt);

    // Shows the localized "no internet" notification until the user closes it and
    // completes when it has gone, so a caller can hold the game until then. UI thread.
    static QCoro::Task<> ShowNoInternetDialogAsync();

    // The device is online; false on any failure to find out. Any thread.
    static bool IsInternetConnectionAvailable();

    // The device manager reports a phone (never on the desktop; test doubles may).
    static bool IsPhone();
    static bool IsInDesignMode() { return false; }

    // The app window's size in view pixels: truncated, as it is, their ratio, and in
    // physical pixels. 0 without a window. UI thread.
    static int ScreenWidth();
    static int ScreenHeight();
    static double PreciseScreenWidth();
    static double PreciseScreenHeight();
    static float ScreenRatio();
    static int RealScreenWidth();
    static int RealScreenHeight();

    // Never on a phone; a full-screen window is landscape when wider than high; any
    // other window counts as landscape. UI thread.
    static bool IsApplicationLandscape();
    // The window is not full screen. UI thread.
    static bool IsApplicationSnapped();

    // The app's display name, read once.
    static std::string AppName();

    // The nearest of `start` and its visual ancestors that is a T, or null.
    template <typename T>
    static T* GetDependencyObjectFromVisualTree(QQuickItem* start)
    {
        for (QQuickItem* item = start; item; item = item->parentItem())
            if (auto* found = dynamic_cast<T*>(item))
                return found;
        return nullptr;
    }
};

} // namespace Veltrix::Utils
