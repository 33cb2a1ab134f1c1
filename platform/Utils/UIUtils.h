#pragma once

#include <QCoro/QCoroTask>

namespace Veltrix::Utils {

// The popups the game shows once at start-up: the push-notification notice and the
// child-mode question. Whether each was shown is kept in the local settings
// ("didShowPushNotification", "didShowChildMode"). They are shown through the app's
// PopupHost.
class UIUtils {
public:
    static constexpr const char* StartupPopupsReason = "StartupPopups";
    static constexpr int PauseAfterNoticeMilliseconds = 300;
    static constexpr int ChildModeBubbleMilliseconds = 10000;

    UIUtils() = delete;

    // Not shown yet and child mode is off.
    static bool CanShowChildModesPopup();
    // Online and not shown yet.
    static bool CanShowPushNotifications();
    // The notice can be shown when asked for, else the child-mode question when asked for.
    static bool CanShowStartupPopups(bool notifications, bool childMode);

    // Asks what is asked for and not asked yet, one call at a time (a second call waits
    // for the first): the push-notification notice (its Ok turns push notifications on,
    // closing it turns them off), then the child-mode question (Yes turns child mode on
    // and shows the child-mode bubble). With pauseApp the game's playback is held while
    // they show. Each is remembered as shown once answered. UI thread.
    static QCoro::Task<> ShowStartupPopupsAsync(bool notifications, bool childMode, bool pauseApp);
};

} // namespace Veltrix::Utils
