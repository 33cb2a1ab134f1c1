#include "recording/Sharing/PortalFolderPicker.h"

#include "platform/WinUtils/Log/Logger.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QUrl>
#include <QUuid>

#include <memory>

namespace Veltrix::Sharing {

namespace {

constexpr const char* Tag = "FolderPicker";
constexpr const char* RequestInterface = "org.freedesktop.portal.Request";

// The portal makes its request object at a path built from our bus name and a token of
// ours, so we can listen on it before asking and never miss a quick answer.
QString RequestPath(const QDBusConnection& connection, const QString& token)
{
    QString sender = connection.baseService().mid(1);
    sender.replace('.', '_');
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

} // namespace

PortalFolderPicker::PortalFolderPicker(QDBusConnection connection) : m_connection(std::move(connection)) {}

QCoro::Task<std::optional<std::filesystem::path>> PortalFolderPicker::PickFolder(std::string title)
{
    if (!m_connection.isConnected()) {
        WinUtils::Log::Logger::WarnT(Tag, "No session bus: no folder can be chosen");
        co_return std::nullopt;
    }
    m_answer = {};
    const QString token = QStringLiteral("mimblet%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    m_requestPath = RequestPath(m_connection, token);
    Subscribe();
    QVariantMap options{{"handle_token", token}, {"directory", true}, {"modal", true}};
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, "OpenFile");
    call << QString() << QString::fromStdString(title) << options;
    // The call's reply only names the request; the choice comes with its Response.
    // Owned by the picker until its answer, then let go with the event loop.
    auto* watcher = std::make_unique<QDBusPendingCallWatcher>(m_connection.asyncCall(call), this).release();
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* self) {
        self->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *self;
        if (reply.isError()) {
            WinUtils::Log::Logger::WarnT(Tag, "The file-chooser portal did not answer: {0}", reply.error().message().toStdString());
            Unsubscribe();
            m_answer.TrySetResult(std::nullopt);
            return;
        }
        // Older portals name the request object their own way: listen there instead.
        const QString path = reply.value().path();
        if (path != m_requestPath) {
            Unsubscribe();
            m_requestPath = path;
            Subscribe();
        }
    });
    const auto answer = m_answer;
    co_return co_await answer;
}

// By path alone: the path holds our own token, and a sender filter would make Qt look up
// the portal's owner first, dropping an answer that comes before that lookup does.
void PortalFolderPicker::Subscribe()
{
    m_connection.connect(QString(), m_requestPath, RequestInterface, "Response", this, SLOT(OnResponse(uint, QVariantMap)));
}

void PortalFolderPicker::Unsubscribe()
{
    m_connection.disconnect(QString(), m_requestPath, RequestInterface, "Response", this, SLOT(OnResponse(uint, QVariantMap)));
}

void PortalFolderPicker::OnResponse(uint response, const QVariantMap& results)
{
    Unsubscribe();
    const QStringList uris = results.value("uris").toStringList();
    if (response != 0 || uris.isEmpty()) {
        m_answer.TrySetResult(std::nullopt);
        return;
    }
    const QUrl url(uris.front());
    m_answer.TrySetResult(url.isLocalFile() ? std::optional<std::filesystem::path>(url.toLocalFile().toStdString()) : std::nullopt);
}

} // namespace Veltrix::Sharing
