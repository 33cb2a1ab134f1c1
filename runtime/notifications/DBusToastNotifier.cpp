#include "runtime/notifications/DBusToastNotifier.h"

#include "runtime/storage/StorageRoots.h"
#include "runtime/threading/UnhandledException.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <QtDebug>

#include <filesystem>

namespace Runtime {

namespace {

// The notifier's warnings reach the app's log under this tag (Qt's messages are routed
// there).
Q_LOGGING_CATEGORY(ToastLog, "Toast")

// The action a notification service invokes when the notification itself is clicked.
constexpr const char* DefaultAction = "default";

QString Text(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

} // namespace

QString DBusToastNotifier::DefaultIcon()
{
    // The app's icon is named after its desktop entry, in the icon theme and in the
    // package (found beside the program both installed and in a build tree), whose own
    // picture is taken when it is there.
    const QString name = QGuiApplication::desktopFileName();
    if (name.isEmpty())
        return {};
    std::error_code error;
    const auto icon = StorageRoots::PackageFolder() / "Assets" / "Icons" / (name.toStdString() + "_256.png");
    if (std::filesystem::exists(icon, error))
        return QUrl::fromLocalFile(QString::fromStdString(icon.string())).toString();
    return name;
}

std::shared_ptr<DBusToastNotifier> DBusToastNotifier::Create()
{
    // The name people know the app by ("Mimblet"), not the program's.
    const QString appName = QCoreApplication::instance() ? QGuiApplication::applicationDisplayName() : QStringLiteral("Mimblet");
    return Create(QDBusConnection::sessionBus(), appName, DefaultIcon());
}

std::shared_ptr<DBusToastNotifier> DBusToastNotifier::Create(const QDBusConnection& connection, QString appName, QString appIcon)
{
    std::shared_ptr<DBusToastNotifier> notifier(new DBusToastNotifier(connection, std::move(appName), std::move(appIcon)),
                                                [](DBusToastNotifier* object) { object->deleteLater(); });
    if (auto* app = QCoreApplication::instance())
        notifier->moveToThread(app->thread());
    return notifier;
}

DBusToastNotifier::DBusToastNotifier(const QDBusConnection& connection, QString appName, QString appIcon)
    : m_connection(connection), m_appName(std::move(appName)), m_appIcon(std::move(appIcon))
{
    if (!m_connection.isConnected())
        return;
    m_connection.connect(Service, Path, Interface, "ActionInvoked", this, SLOT(OnActionInvoked(uint, QString)));
    m_connection.connect(Service, Path, Interface, "NotificationClosed", this, SLOT(OnNotificationClosed(uint, uint)));
}

QDBusMessage DBusToastNotifier::NotifyCall(const ToastContent& toast) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, "Notify");
    const QStringList actions{DefaultAction, Text(toast.Title)};
    // The application's desktop entry ties the notification to the app's name and icon in
    // the desktop's notification settings and history.
    QVariantMap hints;
    if (const QString entry = QGuiApplication::desktopFileName(); !entry.isEmpty())
        hints.insert(QStringLiteral("desktop-entry"), entry);
    call << m_appName << 0u << m_appIcon << Text(toast.Title) << Text(toast.Body) << actions << hints << -1;
    return call;
}

// Any thread.
void DBusToastNotifier::Show(const ToastContent& toast)
{
    if (!m_connection.isConnected()) {
        qCWarning(ToastLog, "Toast not shown: no session bus");
        return;
    }
    // Sent from the object's thread, where the answer arrives: the caller does not wait.
    QMetaObject::invokeMethod(this, [this, call = NotifyCall(toast), launch = toast.Launch] { Send(call, launch); },
                              Qt::QueuedConnection);
}

// Any thread.
void DBusToastNotifier::ShowAndWait(const ToastContent& toast)
{
    if (!m_connection.isConnected()) {
        qCWarning(ToastLog, "Toast not shown: no session bus");
        return;
    }
    const QDBusMessage reply = m_connection.call(NotifyCall(toast), QDBus::Block, static_cast<int>(m_notifyTimeout.load().count()));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        qCWarning(ToastLog, "Toast not shown: %s", qUtf8Printable(reply.errorMessage()));
        return;
    }
    Remember(reply.arguments().first().toUInt(), toast.Launch);
}

// UI thread.
void DBusToastNotifier::Send(const QDBusMessage& call, const std::string& launch)
{
    // Owned by this object until it has answered.
    const int timeoutMs = static_cast<int>(m_notifyTimeout.load().count());
    auto* watcher = std::make_unique<QDBusPendingCallWatcher>(m_connection.asyncCall(call, timeoutMs), this).release();
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, launch](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<uint> reply = *finished;
        if (reply.isError()) {
            qCWarning(ToastLog, "Toast not shown: %s", qUtf8Printable(reply.error().message()));
            return;
        }
        Remember(reply.value(), launch);
    });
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
