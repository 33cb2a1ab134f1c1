/*
 * Shows the start-up push-notification notice and the child-mode question through PopupHost, each
 * at most once. A process-wide async semaphore lets only one ShowStartupPopupsAsync run at a time.
 * When the coroutine ends, a PlaybackHold lets playback go again and then a PopupsSlot releases
 * the semaphore. The Can… checks read the "didShow…" flags from freshly made settings properties,
 * and the showing writes them after each answer.
 */
#include "platform/Utils/UIUtils.h"

#include "platform/Parlora/ParloraApplicationSettings.h"
#include "platform/Parlora/Localization/LocalizationManager.h"
#include "platform/Utils/CommonUtils.h"
#include "platform/Utils/PopupHost.h"
#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"
#include "runtime/tasks/AsyncSemaphore.h"
#include "runtime/tasks/Delay.h"

#include <chrono>

namespace Veltrix::Utils {

namespace {

using Parlora::Localization::LocalizationManager;
using WinUtils::Storage::IsolatedStorageProperty;

// Made for each use, so they follow the settings store in use.
IsolatedStorageProperty<bool> DidShowChildModeProperty() { return {"didShowChildMode", false}; }
IsolatedStorageProperty<bool> DidShowPushNotificationsProperty() { return {"didShowPushNotification", false}; }

bool DidShowChildMode() { return DidShowChildModeProperty().Value(); }
bool DidShowPushNotifications() { return DidShowPushNotificationsProperty().Value(); }

// Created on first use and shared by every call, so a second ShowStartupPopupsAsync waits in
// WaitAsync until the first one's slot is released.
Runtime::AsyncSemaphore& PopupsLock()
{
    static Runtime::AsyncSemaphore lock;
    return lock;
}

// Holds the game's playback from the first popup shown until it is let go; only when
// asked to pause the app.
class PlaybackHold {
public:
    explicit PlaybackHold(bool pauseApp) : m_pauseApp(pauseApp) {}
    PlaybackHold(const PlaybackHold&) = delete;
    PlaybackHold& operator=(const PlaybackHold&) = delete;
    ~PlaybackHold()
    {
        // Only a hold that was taken is let go, so every PreventGamePlayback is matched by exactly
        // one AllowGamePlayback.
        if (m_held)
            PopupHost::AllowGamePlayback(UIUtils::StartupPopupsReason);
    }
    void Hold()
    {
        // When both popups show in one call, the second Hold does nothing.
        if (!m_pauseApp || m_held)
            return;
        PopupHost::PreventGamePlayback(UIUtils::StartupPopupsReason);
        m_held = true;
    }

private:
    bool m_pauseApp;
    bool m_held = false;
};

// Ok is button 0 and a close button is shown, so the answer is 0 or -1.
PopupHost::DialogRequest PushNoticeRequest()
{
    PopupHost::DialogRequest request;
    request.title = LocalizationManager::NotificationsTitle();
    request.message = LocalizationManager::NotificationsSummary();
    request.buttons.push_back(LocalizationManager::Ok());
    request.showCloseButton = true;
    request.buttonsTopAlignment = false;
    return request;
}

// Yes is button 0 and No is 1; there is no close button, but the back key can still answer -1.
PopupHost::DialogRequest ChildModeQuestionRequest()
{
    PopupHost::DialogRequest request;
    request.title = LocalizationManager::ChildmodeTitle();
    request.message = LocalizationManager::ChildmodeEnableDialog();
    request.buttons.push_back(LocalizationManager::CapsYes());
    request.buttons.push_back(LocalizationManager::CapsNo());
    request.showCloseButton = false;
    request.buttonsTopAlignment = true;
    return request;
}

// Releases the start-up popups' slot however the showing ends.
class PopupsSlot {
public:
    PopupsSlot() = default;
    PopupsSlot(const PopupsSlot&) = delete;
    PopupsSlot& operator=(const PopupsSlot&) = delete;
    // Built only after WaitAsync has returned, so it never releases a slot that was not taken.
    ~PopupsSlot() { PopupsLock().Release(); }
};

} // namespace

bool UIUtils::CanShowChildModesPopup()
{
    return !DidShowChildMode() && !Parlora::ParloraApplicationSettings::IsChildMode();
}

bool UIUtils::CanShowPushNotifications()
{
    return CommonUtils::IsInternetConnectionAvailable() && !DidShowPushNotifications();
}

bool UIUtils::CanShowStartupPopups(bool notifications, bool childMode)
{
    // Short-circuits: when the notice qualifies, the child-mode check is not made.
    if (notifications && CanShowPushNotifications())
        return true;
    return childMode && CanShowChildModesPopup();
}

} // namespace Veltrix::Utils

namespace Veltrix::Utils {

QCoro::Task<> UIUtils::ShowStartupPopupsAsync(bool notifications, bool childMode, bool pauseApp)
{
    co_await PopupsLock().WaitAsync();
    // Declared before playback so it is destroyed after it: playback is allowed again before the
    // next waiting call gets the slot.
    const PopupsSlot slot;
    PlaybackHold playback(pauseApp);

    if (notifications && CanShowPushNotifications()) {
        playback.Hold();
        // With no app installed the answer is -1, which, like closing the notice, turns push
        // notifications off.
        const std::int32_t result = co_await PopupHost::ShowDialogAsync(PushNoticeRequest());
        Parlora::ParloraApplicationSettings::SetPushNotifications(result == 0);
        // Marked shown whatever the answer, so an answered notice does not come back.
        DidShowPushNotificationsProperty().SetValue(true);
        // A 300 ms gap before the child-mode question may follow.
        co_await Runtime::Delay(std::chrono::milliseconds(PauseAfterNoticeMilliseconds));
    }

    if (childMode && CanShowChildModesPopup()) {
        playback.Hold();
        const std::int32_t result = co_await PopupHost::ShowDialogAsync(ChildModeQuestionRequest());
        // Only 0 (Yes) turns child mode on; 1 (No) and -1 turn it off.
        if (result == 0) {
            Parlora::ParloraApplicationSettings::SetIsChildMode(true);
            // Awaiting keeps the slot held until the bubble is on screen, not for its whole 10000
            // ms.
            co_await PopupHost::ShowNotificationAsync(LocalizationManager::ChildmodeBubble(), ChildModeBubbleMilliseconds);
        } else {
            Parlora::ParloraApplicationSettings::SetIsChildMode(false);
        }
        DidShowChildModeProperty().SetValue(true);
    }
}

} // namespace Veltrix::Utils
