/*
 * Shows a file in the desktop's file manager by sending ShowItems over D-Bus, else opens the
 * file's folder. Ask wraps Qt's pending call in a one-shot that the watcher completes, so ShowItem
 * can await the reply. A missing bus connection, an error reply or a timeout all lead to opening
 * the parent folder, and that fallback is logged.
 */
#include "recording/Sharing/FileManager.h"

#include "platform/WinUtils/Launcher.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/tasks/OneShot.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QUrl>

#include <memory>

namespace Veltrix::Sharing {

namespace {

constexpr const char* Tag = "FileManager";

// The reply to `call`, or the error message that stands for it.
Runtime::OneShot<QDBusMessage> Ask(QDBusConnection& connection, const QDBusMessage& call, int timeoutMs)
{
    Runtime::OneShot<QDBusMessage> answered;
    // The watcher lives until its answer, then goes with the event loop.
    auto* watcher = std::make_unique<QDBusPendingCallWatcher>(connection.asyncCall(call, timeoutMs)).release();
    // The lambda holds its own copy of `answered`, so the one-shot outlives Ask's return. An error
    // reply or a timeout also arrives here as an ErrorMessage, so the awaiting caller always gets
    // an answer.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [answered](QDBusPendingCallWatcher* self) mutable {
        self->deleteLater();
        answered.TrySetResult(self->reply());
    });
    return answered;
}

} // namespace

QCoro::Task<bool> FileManager::ShowItem(std::filesystem::path file, QDBusConnection connection)
{
    if (connection.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, "ShowItems");
        // ShowItems takes a list of URIs: FullyEncoded percent-encodes the path, so a space
        // becomes %20.
        call << QStringList{QUrl::fromLocalFile(QString::fromStdString(file.string())).toString(QUrl::FullyEncoded)}
             << QString();   // no start-up notification id
        auto answer = Ask(connection, call, TimeoutMs);
        const QDBusMessage reply = co_await answer;
        // Any other type, such as an ErrorMessage for an absent service or for no answer within
        // TimeoutMs, falls through to opening the folder.
        if (reply.type() == QDBusMessage::ReplyMessage)
            co_return true;
        WinUtils::Log::Logger::InfoT(Tag, "No file manager showed the file ({0}); its folder is opened",
                                     reply.errorMessage().toStdString());
    }
    // Also reached at once when the bus is not connected.
    const bool opened = co_await WinUtils::Launcher::LaunchFileAsync(file.parent_path());
    if (opened)
        co_return true;
    WinUtils::Log::Logger::WarnT(Tag, "The folder of the file could not be opened");
    co_return false;
}

} // namespace Veltrix::Sharing
