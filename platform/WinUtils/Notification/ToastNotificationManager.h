#pragma once

#include "platform/WinUtils/Notification/ToastDocument.h"
#include "runtime/notifications/IToastNotifier.h"
#include "runtime/notifications/ToastSchedule.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace Veltrix::WinUtils::Notification {

// Builds toasts and shows them at once (desktop notifications) or schedules them (kept
// by the app and shown when due while it runs). Every operation does nothing until Init
// found the notifier. Any thread: one lock guards every use of the notifier.
class ToastNotificationManager {
public:
    static constexpr const char* Tag = "ToastNotificationManager";
    using TimePoint = std::chrono::system_clock::time_point;

    void Init();
    std::shared_ptr<Runtime::IToastNotifier> ToastNotifier() const;

    void SetNotification(const std::string& text, const std::string& imgUri, const std::string& payload,
                         std::optional<TimePoint> deliveryTime, bool playSound);
    void RemoveNotifications();

    static ToastDocument GetToastOutputScheme(const std::string& text, const std::string& imgUri, const std::string& payload,
                                              bool playSound);
    // What the desktop shows of a toast: the app's name as title, the text as body.
    static Runtime::ToastContent ToContent(const ToastDocument& document);

private:
    void SetNotification(const ToastDocument& content, std::optional<TimePoint> deliveryTime);

    mutable std::mutex m_lock;
    std::shared_ptr<Runtime::IToastNotifier> m_toastNotifier;
    std::shared_ptr<Runtime::ToastSchedule> m_schedule;
};

} // namespace Veltrix::WinUtils::Notification
