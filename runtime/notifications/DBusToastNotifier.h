#pragma once

#include "runtime/notifications/IToastNotifier.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace Runtime {

// Toasts as freedesktop notifications (org.freedesktop.Notifications on the session
// bus). Each toast offers the "default" action; when the user activates it, Activated is
// raised with the toast's launch text. Show sends without waiting for the reply, from
// any thread; without a session bus or notification service the toast is logged and
// dropped. The object lives on the UI thread (Create moves it there), where the service's
// signals arrive.
class DBusToastNotifier final : public QObject, public IToastNotifier {
    Q_OBJECT

public:
    static constexpr const char* Service = "org.freedesktop.Notifications";
    static constexpr const char* Path = "/org/freedesktop/Notifications";
    static constexpr const char* Interface = "org.freedesktop.Notifications";

    // A notifier on the session bus (or on `connection`, for tests).
    static std::shared_ptr<DBusToastNotifier> Create();
    static std::shared_ptr<DBusToastNotifier> Create(const QDBusConnection& connection, QString appName);

    void Show(const ToastContent& toast) override;

    // The longest Show waits for the service: one that hangs must not hold the calling
    // thread for the bus's default 25 seconds. 2 seconds unless set.
    void SetNotifyTimeout(std::chrono::milliseconds timeout);

private:
    DBusToastNotifier(const QDBusConnection& connection, QString appName);

    void Remember(std::uint32_t id, std::string launch);

private slots:
    void OnActionInvoked(uint id, const QString& actionKey);
    void OnNotificationClosed(uint id, uint reason);

private:
    QDBusConnection m_connection;
    QString m_appName;
    std::atomic<std::chrono::milliseconds> m_notifyTimeout {std::chrono::milliseconds(2000)};
    std::mutex m_mutex;
    // Launch texts of the toasts on screen, by notification id.
    std::map<std::uint32_t, std::string> m_launches;
};

} // namespace Runtime
