#include "network/Mail/EmailComposer.h"

#include "platform/WinUtils/Launcher.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/xaml/Window.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusUnixFileDescriptor>
#include <QDirIterator>
#include <QFile>
#include <QSet>
#include <QStandardPaths>

#include <memory>
#include <vector>

namespace Veltrix::Gleamnet::Mail {

using WinUtils::Log::Logger;

namespace {

constexpr const char* Tag = "EmailComposer";

QString Q(const std::string& text) { return QString::fromStdString(text); }

struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

// A desktop entry that is not hidden and names the mailto scheme among its types.
bool TakesMailto(const QString& entryPath)
{
    QFile file(entryPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    bool mailto = false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith("Hidden=") && line.mid(7) == "true")
            return false;
        if (line.startsWith("MimeType=") && line.split('=').value(1).split(';').contains("x-scheme-handler/mailto"))
            mailto = true;
    }
    return mailto;
}

} // namespace

EmailComposer::EmailComposer(QDBusConnection connection, Runner runner)
    : m_connection(std::move(connection)),
      m_runner(runner ? std::move(runner) : Runner([](QString program, QStringList arguments) {
          return WinUtils::Launcher::RunProgram(std::move(program), std::move(arguments), XdgEmailWaitMs);
      }))
{
}

QStringList EmailComposer::XdgEmailArguments(const EmailMessage& message)
{
    QStringList arguments{QStringLiteral("--utf8")};
    if (!message.Subject.empty())
        arguments << QStringLiteral("--subject") << Q(message.Subject);
    if (!message.Body.empty())
        arguments << QStringLiteral("--body") << Q(message.Body);
    for (const std::string& attachment : message.Attachments)
        arguments << QStringLiteral("--attach") << Q(attachment);
    if (!message.To.empty())
        arguments << Q(message.To);
    return arguments;
}

bool EmailComposer::HandlerAvailable()
{
    // An entry's id is its path below the folder with "-" for "/"; the first folder that
    // holds an id hides the same id in the later ones (the user's own hides the system's).
    QSet<QString> seen;
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        const QDir root(folder);
        QDirIterator entries(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (entries.hasNext()) {
            const QString path = entries.next();
            const QString id = root.relativeFilePath(path).replace('/', '-');
            if (seen.contains(id))
                continue;
            seen.insert(id);
            if (TakesMailto(path))
                return true;
        }
    }
    return false;
}

QCoro::Task<bool> EmailComposer::Compose(EmailMessage message)
{
    // The recipient is xdg-email's last argument: one that starts with "-" would be read
    // as an option.
    if (!message.To.empty() && message.To.front() == '-') {
        Logger::WarnT(Tag, "Not a mail address; the composer was not opened");
        co_return false;
    }
    auto portal = AskPortal(message);
    const bool viaPortal = co_await portal;
    if (viaPortal)
        co_return true;
    const std::optional<int> exitCode = co_await m_runner(QStringLiteral("xdg-email"), XdgEmailArguments(message));
    if (!exitCode || *exitCode == 0)
        co_return true;
    if (*exitCode < 0)
        Logger::WarnT(Tag, "No e-mail program could be started (xdg-email)");
    else
        Logger::WarnT(Tag, "xdg-email opened no e-mail (exit code {0})", *exitCode);
    co_return false;
}

Runtime::OneShot<bool> EmailComposer::AskPortal(const EmailMessage& message)
{
    Runtime::OneShot<bool> answered;
    if (!m_connection.isConnected()) {
        answered.TrySetResult(false);
        return answered;
    }
    qDBusRegisterMetaType<QList<QDBusUnixFileDescriptor>>();
    QVariantMap options;
    if (!message.To.empty())
        options.insert("address", Q(message.To));
    if (!message.Subject.empty())
        options.insert("subject", Q(message.Subject));
    if (!message.Body.empty())
        options.insert("body", Q(message.Body));
    // The files go as descriptors open for reading: the portal needs no access to our
    // folders. The message holds its own copies of them once made.
    std::vector<std::unique_ptr<QFile>> files;
    QList<QDBusUnixFileDescriptor> descriptors;
    for (const std::string& path : message.Attachments) {
        auto file = std::make_unique<QFile>(Q(path));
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
    QObject::connect(watcher->get(), &QDBusPendingCallWatcher::finished, [answered, watcher](QDBusPendingCallWatcher* self) mutable {
        if (self->isError())
            Logger::InfoT(Tag, "The e-mail portal did not answer: {0}", self->error().message().toStdString());
        answered.TrySetResult(!self->isError());
        watcher->reset();
    });
    return answered;
}

} // namespace Veltrix::Gleamnet::Mail
