#include "recording/Sharing/PortalFolderPicker.h"

#include "platform/WinUtils/Log/Logger.h"
#include "runtime/Exceptions.h"
#include "runtime/xaml/Window.h"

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

// The folder a chooser's answer names: a file: URI on this machine with an absolute path,
// decoded to the bytes the file system knows (a name need not be UTF-8). Anything else
// (another host, a relative path, ".." or "." steps, a NUL that would cut the path short)
// names no folder.
std::optional<std::filesystem::path> LocalFolder(const QString& uri)
{
    const QUrl url(uri, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0 || url.hasQuery()
        || url.hasFragment())
        return std::nullopt;
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (!path.startsWith('/') || path.contains('\0'))
        return std::nullopt;
    for (const QByteArray& step : path.split('/'))
        if (step == "." || step == "..")
            return std::nullopt;
    return std::filesystem::path(path.toStdString());
}

} // namespace

PortalFolderPicker::PortalFolderPicker(QDBusConnection connection)
    : m_connection(std::move(connection)),
      m_portalWatcher(Service, m_connection, QDBusServiceWatcher::WatchForUnregistration)
{
    connect(&m_portalWatcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
        if (!m_open)
            return;
        Fail("The desktop's folder chooser went away before it answered", true);
    });
}

PortalFolderPicker::~PortalFolderPicker() { Cancel(); }

void PortalFolderPicker::Cancel()
{
    if (!m_open)
        return;
    // The portal takes the chooser away; its answer is not waited for.
    m_connection.send(QDBusMessage::createMethodCall(Service, m_requestPath, RequestInterface, "Close"));
    Answer(std::nullopt);
}

QCoro::Task<std::optional<std::filesystem::path>> PortalFolderPicker::PickFolder(std::string title, std::string acceptLabel)
{
    if (!m_connection.isConnected())
        throw Runtime::NotSupportedException("No folder can be chosen without a session bus");
    if (m_open) {
        WinUtils::Log::Logger::WarnT(Tag, "A folder is being chosen already");
        co_return std::nullopt;
    }
    m_open = true;
    m_answer = {};
    const quint64 request = ++m_requests;
    const QString token = QStringLiteral("mimblet%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    m_requestPath = RequestPath(m_connection, token);
    Subscribe();
    QVariantMap options{{"handle_token", token}, {"directory", true}, {"modal", true},
                        {"accept_label", QString::fromStdString(acceptLabel)}};
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, "OpenFile");
    // The portal's dialog belongs to the app's window (stacked above it, modal to it).
    call << QString::fromStdString(Runtime::Xaml::Window::CurrentPortalHandle()) << QString::fromStdString(title) << options;
    // The call's reply only names the request; the choice comes with its Response.
    // Owned by the picker until its answer, then let go with the event loop.
    auto* watcher = std::make_unique<QDBusPendingCallWatcher>(m_connection.asyncCall(call), this).release();
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, request](QDBusPendingCallWatcher* self) {
        self->deleteLater();
        // A reply that comes after its choice ended belongs to no open choice.
        if (!m_open || request != m_requests)
            return;
        const QDBusPendingReply<QDBusObjectPath> reply = *self;
        if (reply.isError()) {
            Fail("The desktop's folder chooser cannot be shown: " + reply.error().message().toStdString(), true);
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
    // 1: the user cancelled; 2: the portal ended the choice itself, so the user saw no
    // chooser to choose in (a backend that cannot show one).
    if (response == 2) {
        Fail("The desktop's folder chooser ended without a choice", true);
        return;
    }
    const QStringList uris = results.value("uris").toStringList();
    if (response != 0 || uris.isEmpty()) {
        Answer(std::nullopt);
        return;
    }
    if (const auto folder = LocalFolder(uris.front()))
        Answer(folder);
    else
        Fail("The place chosen is no folder on this computer: " + uris.front().toStdString(), false);
}

void PortalFolderPicker::Answer(std::optional<std::filesystem::path> folder)
{
    if (!m_open)
        return;
    End();
    m_answer.TrySetResult(std::move(folder));
}

void PortalFolderPicker::Fail(const std::string& error, bool unavailable)
{
    if (!m_open)
        return;
    WinUtils::Log::Logger::WarnT(Tag, "{0}", error);
    End();
    m_answer.TrySetException(unavailable ? std::make_exception_ptr(Runtime::NotSupportedException(error))
                                         : std::make_exception_ptr(Runtime::IOException(error)));
}

void PortalFolderPicker::End()
{
    Unsubscribe();
    m_open = false;
}

} // namespace Veltrix::Sharing
