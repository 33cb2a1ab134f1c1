/*
 * Hands a share's subject, body and files to an e-mail program. It first tries the desktop
 * portal's ComposeEmail call over D-Bus, with the files sent as read-only descriptors. When the
 * bus is not connected, a file cannot be opened or the portal answers with an error, it starts
 * xdg-email with the same content instead. Content::Of builds that content from a share package,
 * and the launcher given at construction can replace the detached process start.
 */
#include "recording/Sharing/EmailComposer.h"

#include "platform/WinUtils/Log/Logger.h"
#include "runtime/tasks/OneShot.h"
#include "runtime/xaml/Window.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QProcess>

#include <memory>
#include <vector>

namespace Veltrix::Sharing {

namespace {

constexpr const char* Tag = "EmailComposer";

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Leaves the deletion to the object's event loop, so the watcher can be released from inside its
// own finished handler.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

} // namespace

EmailComposer::Content EmailComposer::Content::Of(const DataPackage& package)
{
    Content content;
    content.subject = package.Title;
    // The link follows the text on a line of its own: text "Hi" and link L give "Hi\nL", and no
    // text gives just L.
    content.body = package.Text.value_or("");
    if (package.WebLink)
        content.body += (content.body.empty() ? "" : "\n") + *package.WebLink;
    content.attachments = package.StorageItems;
    return content;
}

EmailComposer::EmailComposer(QDBusConnection connection, Launcher launcher)
    : m_connection(std::move(connection)), m_launcher(std::move(launcher))
{
    // An empty launcher falls back to starting the program detached, which returns whether the
    // process started.
    if (!m_launcher)
        m_launcher = [](const QString& program, const QStringList& arguments) { return QProcess::startDetached(program, arguments); };
}

QStringList EmailComposer::EmailArguments(const Content& content)
{
    QStringList arguments;
    arguments << "--utf8";
    // xdg-email refuses the whole e-mail when an option's text is empty.
    if (content.subject && !content.subject->empty())
        arguments << "--subject" << Q(*content.subject);
    if (!content.body.empty())
        arguments << "--body" << Q(content.body);
    for (const auto& item : content.attachments)
        arguments << "--attach" << QString::fromStdString(item.string());
    return arguments;
}

QCoro::Task<bool> EmailComposer::Compose(Content content)
{
    auto portal = AskPortal(content);
    const bool viaPortal = co_await portal;
    if (viaPortal)
        co_return true;
    // Reached only when the portal answered false; true here means only that xdg-email started,
    // not that a mail was composed.
    if (m_launcher("xdg-email", EmailArguments(content)))
        co_return true;
    WinUtils::Log::Logger::WarnT(Tag, "No e-mail program took the share");
    co_return false;
}

Runtime::OneShot<bool> EmailComposer::AskPortal(const Content& content)
{
    Runtime::OneShot<bool> answered;
    // With no bus connection the answer is false at once, so Compose moves on to xdg-email.
    if (!m_connection.isConnected()) {
        answered.TrySetResult(false);
        return answered;
    }
    // Registers the descriptor list type so that a QVariant in the options map can carry it.
    qDBusRegisterMetaType<QList<QDBusUnixFileDescriptor>>();
    QVariantMap options;
    if (content.subject)
        options.insert("subject", Q(*content.subject));
    if (!content.body.empty())
        options.insert("body", Q(content.body));
    // The files go as descriptors open for reading: the portal needs no access to our
    // folders. The message holds its own copies of them once made.
    std::vector<std::unique_ptr<QFile>> files;
    QList<QDBusUnixFileDescriptor> descriptors;
    for (const auto& item : content.attachments) {
        auto file = std::make_unique<QFile>(QString::fromStdString(item.string()));
        // One unreadable attachment fails the whole portal attempt; the files opened so far close
        // when the vector goes out of scope.
        if (!file->open(QIODevice::ReadOnly)) {
            answered.TrySetResult(false);
            return answered;
        }
        descriptors << QDBusUnixFileDescriptor(file->handle());
        files.push_back(std::move(file));
    }
    if (!descriptors.isEmpty())
        options.insert("attachment_fds", QVariant::fromValue(descriptors));

    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, "ComposeEmail");
    // The composer belongs to the app's window.
    call << QString::fromStdString(Runtime::Xaml::Window::CurrentPortalHandle()) << options;
    // The watcher lives until its answer, then goes with the event loop.
    auto watcher = std::make_shared<std::unique_ptr<QDBusPendingCallWatcher, DeleteLater>>(
        std::make_unique<QDBusPendingCallWatcher>(m_connection.asyncCall(call, PortalTimeoutMs)).release());
    // The lambda's copy of the shared pointer keeps the watcher alive until it finishes; resetting
    // it there hands the watcher to deleteLater and breaks the cycle.
    QObject::connect(watcher->get(), &QDBusPendingCallWatcher::finished, [answered, watcher](QDBusPendingCallWatcher* self) mutable {
        if (self->isError())
            WinUtils::Log::Logger::InfoT(Tag, "The e-mail portal did not answer: {0}", self->error().message().toStdString());
        // An error reply, including one for the timeout, resolves the answer as false.
        answered.TrySetResult(!self->isError());
        watcher->reset();
    });
    return answered;
}

} // namespace Veltrix::Sharing
