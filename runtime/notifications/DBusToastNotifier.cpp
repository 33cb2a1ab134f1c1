#include "runtime/notifications/DBusToastNotifier.h"

#include "runtime/threading/UnhandledException.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>
#include <QtDebug>

namespace Runtime {

namespace {

// The action a notification service invokes when the notification itself is clicked.
constexpr const char* DefaultAction = "default";

QString Text(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

} // namespace

std::shared_ptr<DBusToastNotifier> DBusToastNotifier::Create()
{
    const QString appName = QCoreApplication::instance() ? QCoreApplication::applicationName() : QStringLiteral("mimblet");
    return Create(QDBusConnection::sessionBus(), appName);
}

std::shared_ptr<DBusToastNotifier> DBusToastNotifier::Create(const QDBusConnection& connection, QString appName)
{
    std::shared_ptr<DBusToastNotifier> notifier(new DBusToastNotifier(connection, std::move(appName)),
                                                [](DBusToastNotifier* object) { object->deleteLater(); });
    if (auto* app = QCoreApplication::instance())
        notifier->moveToThread(app->thread());
    return notifier;
}

DBusToastNotifier::DBusToastNotifier(const QDBusConnection& connection, QString appName)
    : m_connection(connection), m_appName(std::move(appName))
{
    if (!m_connection.isConnected())
        return;
    m_connection.connect(Service, Path, Interface, "ActionInvoked", this, SLOT(OnActionInvoked(uint, QString)));
    m_connection.connect(Service, Path, Interface, "NotificationClosed", this, SLOT(OnNotificationClosed(uint, uint)));
}

// Any thread.
void DBusToastNotifier::Show(const ToastContent& toast)
{
    if (!m_connection.isConnected()) {
        qWarning("Toast not shown: no session bus");
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, "Notify");
    const QStringList actions{DefaultAction, Text(toast.Title)};
    call << m_appName << 0u << QString() << Text(toast.Title) << Text(toast.Body) << actions << QVariantMap() << -1;
    const QDBusMessage reply = m_connection.call(call, QDBus::Block, static_cast<int>(m_notifyTimeout.load().count()));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        qWarning("Toast not shown: %s", qUtf8Printable(reply.errorMessage()));
        return;
    }
    Remember(reply.arguments().first().toUInt(), toast.Launch);
}

void DBusToastNotifier::SetNotifyTimeout(std::chrono::milliseconds timeout) { m_notifyTimeout = timeout; }

void DBusToastNotifier::Remember(std::uint32_t id, std::string launch)
{
    std::lock_guard lock(m_mutex);
    m_launches[id] = std::move(launch);
}

// UI thread.
void DBusToastNotifier::OnActionInvoked(uint id, const QString& actionKey)
{
    std::string launch;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_launches.find(id);
        // Another program's notification, or another action of ours.
        if (it == m_launches.end() || actionKey != QLatin1String(DefaultAction))
            return;
        launch = std::move(it->second);
        m_launches.erase(it);
    }
    // A handler that throws must not unwind into the event loop.
    InvokeReportingFailure([&] { Activated(launch); });
}

// UI thread.
void DBusToastNotifier::OnNotificationClosed(uint id, uint)
{
    std::lock_guard lock(m_mutex);
    m_launches.erase(id);
}

} // namespace Runtime
