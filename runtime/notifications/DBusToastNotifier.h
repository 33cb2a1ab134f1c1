#pragma once

#include "runtime/notifications/IToastNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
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
// bus), carrying the app's icon and its desktop entry (QGuiApplication::desktopFileName;
// none when the application names none). Each toast offers the
// "default" action; when the user activates it, Activated is raised with the toast's
// launch text. Show returns at once, from any thread: the call is made from the UI
// thread, which also takes the answer; without a session bus or notification service the
// toast is logged and dropped. The object lives on the UI thread (Create moves it there),
// where the service's signals arrive.
class DBusToastNotifier final : public QObject, public IToastNotifier {
    Q_OBJECT

public:
    static constexpr const char* Service = "org.freedesktop.Notifications";
    static constexpr const char* Path = "/org/freedesktop/Notifications";
    static constexpr const char* Interface = "org.freedesktop.Notifications";

    // A notifier on the session bus (or on `connection`, for tests). `appIcon` is an icon
    // name or a file URL.
    static std::shared_ptr<DBusToastNotifier> Create();
    static std::shared_ptr<DBusToastNotifier> Create(const QDBusConnection& connection, QString appName,
                                                     QString appIcon = DefaultIcon());
    // The app's icon, named after the application's desktop entry: the package's
    // "Assets/Icons/<entry>_256.png" as a URL, else the icon theme's name; empty (no icon)
    // when the application names no desktop entry.
    static QString DefaultIcon();

    void Show(const ToastContent& toast) override;

    // Shows the toast before it returns (or gives up after the notify timeout): for a
    // message shown just before the process ends, when no event loop will send it.
    void ShowAndWait(const ToastContent& toast);

    // The longest a Notify call may take: a service that hangs is given up on rather than
    // waited for the bus's default 25 seconds. 2 seconds unless set.
    void SetNotifyTimeout(std::chrono::milliseconds timeout);

private:
    DBusToastNotifier(const QDBusConnection& connection, QString appName, QString appIcon);

    QDBusMessage NotifyCall(const ToastContent& toast) const;
    void Send(const QDBusMessage& call, const std::string& launch);
    void Remember(std::uint32_t id, std::string launch);

private slots:
    void OnActionInvoked(uint id, const QString& actionKey);
    void OnNotificationClosed(uint id, uint reason);

private:
    QDBusConnection m_connection;
    QString m_appName;
    QString m_appIcon;
    std::atomic<std::chrono::milliseconds> m_notifyTimeout {std::chrono::milliseconds(2000)};
    std::mutex m_mutex;
    // Launch texts of the toasts on screen, by notification id.
    std::map<std::uint32_t, std::string> m_launches;
};

} // namespace Runtime
