#pragma once

namespace Veltrix::Utils {

// The popups the game shows once at start-up: the push-notification notice and the
// child-mode question. Whether each was shown is kept in the local settings
// ("didShowPushNotification", "didShowChildMode").
class UIUtils {
public:
    UIUtils() = delete;

    // Not shown yet and child mode is off.
    static bool CanShowChildModesPopup();
    // Online and not shown yet.
    static bool CanShowPushNotifications();
    // The notice can be shown when asked for, else the child-mode question when asked for.
    static bool CanShowStartupPopups(bool notifications, bool childMode);
};

} // namespace Veltrix::Utils
