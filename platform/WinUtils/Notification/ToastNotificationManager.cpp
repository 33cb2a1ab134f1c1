/*
 * Builds toast documents from text, an image, a launch payload and a sound choice. It then shows
 * them through the current notifier or adds them to the app's toast schedule. Init fetches both
 * under m_lock, and each public call returns early while the notifier is null and then works under
 * the same lock. ToContent keeps only title, text and launch text, so image and audio never reach
 * the notifier or schedule.
 */
#include "platform/WinUtils/Notification/ToastNotificationManager.h"

#include "platform/Utils/CommonUtils.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/notifications/ToastNotifier.h"

namespace Veltrix::WinUtils::Notification {

using Log::Logger;

void ToastNotificationManager::Init()
{
    Logger::DebugT(Tag, "Init()");
    std::lock_guard lock(m_lock);
    m_toastNotifier = Runtime::ToastNotifier::Current();
    m_schedule = Runtime::ToastSchedule::Current();
}

std::shared_ptr<Runtime::IToastNotifier> ToastNotificationManager::ToastNotifier() const
{
    std::lock_guard lock(m_lock);
    return m_toastNotifier;
}

ToastDocument ToastNotificationManager::GetToastOutputScheme(const std::string& text, const std::string& imgUri,
                                                             const std::string& payload, bool playSound)
{
    ToastDocument document;
    document.Text = text;
    if (!imgUri.empty())
        document.ImageSrc = imgUri;
    if (!payload.empty())
        document.Launch = payload;
    // Silent is the inverse of playSound, and no sound source is ever set.
    document.AudioElement = ToastDocument::Audio{!playSound, std::nullopt};
    return document;
}

Runtime::ToastContent ToastNotificationManager::ToContent(const ToastDocument& document)
{
    // A missing launch text becomes the empty string.
    return {Utils::CommonUtils::AppName(), document.Text, document.Launch.value_or(std::string())};
}

void ToastNotificationManager::SetNotification(const std::string& text, const std::string& imgUri, const std::string& payload,
                                               std::optional<TimePoint> deliveryTime, bool playSound)
{
    std::lock_guard lock(m_lock);
    if (!m_toastNotifier)
        return;
    SetNotification(GetToastOutputScheme(text, imgUri, payload, playSound), deliveryTime);
}

// Under m_lock. The desktop has no per-app switch for notifications, so an immediate toast
// is always shown; one it cannot show is logged by the notifier (it never throws).
void ToastNotificationManager::SetNotification(const ToastDocument& content, std::optional<TimePoint> deliveryTime)
{
    // A delivery time sends the toast to the schedule only, never to the notifier.
    if (deliveryTime) {
        m_schedule->Add(ToContent(content), *deliveryTime);
        Logger::DebugT(Tag, "Toast added to schedule @ {0}",
                       std::chrono::duration_cast<std::chrono::milliseconds>(deliveryTime->time_since_epoch()).count());
        return;
    }
    Logger::DebugT(Tag, "Showing toast notification");
    m_toastNotifier->Show(ToContent(content));
}

void ToastNotificationManager::RemoveNotifications()
{
    Logger::DebugT(Tag, "Removing scheduled toast notifications");
    std::lock_guard lock(m_lock);
    if (!m_toastNotifier)
        return;
    // Only scheduled toasts are cleared; toasts already shown are left alone.
    m_schedule->Clear();
}

} // namespace Veltrix::WinUtils::Notification
