#pragma once

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Veltrix::Utils {

// The framework's dialogs and the game's playback switch as the platform base reaches
// them. The UI library and the app framework sit above this library, so the app installs
// its calls once at start-up (AppManager::BeforeAppInit). A call made before that is
// logged: a dialog answers -1, a notification counts as closed at once and the playback
// switch goes nowhere. UI thread only.
class PopupHost {
public:
    // The themed dialog: its title, message, buttons (answered by index, -1 for the close
    // button or the back key), whether it has a close button, buttons at the top.
    struct DialogRequest {
        std::string title;
        std::string message;
        std::vector<std::string> buttons;
        bool showCloseButton = false;
        bool buttonsTopAlignment = false;
    };

    struct Calls {
        std::function<QCoro::Task<std::int32_t>(DialogRequest request)> showDialog;
        // The text bubble; completes once it is on screen. durationMs <= 0: until closed.
        std::function<QCoro::Task<bool>(std::string text, std::int32_t durationMs)> showNotification;
        // The same, completing when the bubble has gone.
        std::function<QCoro::Task<>(std::string text, std::int32_t durationMs)> showNotificationUntilClosed;
        std::function<void(const std::string& reason)> preventGamePlayback;
        std::function<void(const std::string& reason)> allowGamePlayback;
    };

    PopupHost() = delete;

    // Replaces the installed calls (empty ones: none).
    static void Install(Calls calls);

    static QCoro::Task<std::int32_t> ShowDialogAsync(DialogRequest request);
    static QCoro::Task<bool> ShowNotificationAsync(std::string text, std::int32_t durationMs);
    static QCoro::Task<> ShowNotificationUntilClosedAsync(std::string text, std::int32_t durationMs);
    static void PreventGamePlayback(const std::string& reason);
    static void AllowGamePlayback(const std::string& reason);
};

} // namespace Veltrix::Utils
